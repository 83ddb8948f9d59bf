/*
 * Loads the engine library, keeps its entry point and wraps the COM calls that make and drive an
 * engine. CreateEngine gets the entry from LibraryEntry, takes a class factory from it and returns
 * the object that Init and Recognize then call through Invoke. The entry point is the state shared
 * by callers and is kept behind a lock. Recognize hands the caller's image over as an interface,
 * so the drawing lands directly in that image.
 */
#include "platform/formwell/Formwell.h"

#include "platform/com/KpObject.h"
#include "platform/com/KpVariant.h"
#include "platform/win/KpKnownFolders.h"
#include "platform/win/KpModuleLoader.h"

#include <QDir>
#include <QLoggingCategory>
#include <QMutex>

Q_LOGGING_CATEGORY(lcFormwell, "kp.formwell")

namespace kp::formwell {

namespace {

// The lock guards the other three fields. The tried flag tells "not loaded yet" from "failed",
// which a null entry alone could not.
struct LibraryState {
    QMutex lock;
    QString overridePath;
    bool tried = false;
    GetClassObjectFn entry = nullptr;
};
LibraryState& library() {
    static LibraryState s;
    return s;
}

// Borrows the image: it must stay alive as long as anyone holds a reference to this object and may
// call Image().
class Picture final : public kp::ComObject<Picture, IFormwellPicture> {
public:
    QImage* Image() override { return m_image; }
    QImage* m_image = nullptr;
};

} // namespace

QString LibraryPath() { return QDir(kp::win::programFolder()).filePath(QStringLiteral("Formwell.so")); }

// Clearing the tried flag makes the next LibraryEntry call load again. An entry pointer already
// handed out is not changed by this.
void SetLibraryPathForTests(const QString& fullPath) {
    LibraryState& s = library();
    QMutexLocker guard(&s.lock);
    s.overridePath = fullPath;
    s.tried = false;
    s.entry = nullptr;
}

// The lock is held during the load, so a second thread waits for the outcome instead of loading
// too.
GetClassObjectFn LibraryEntry() {
    LibraryState& s = library();
    QMutexLocker guard(&s.lock);
    if (s.tried) return s.entry;
    // Set before the checks so that each failure below is final: later calls return null at once,
    // without another load or log line.
    s.tried = true;
    const QString path = s.overridePath.isEmpty() ? LibraryPath() : s.overridePath;
    // Only an absolute path is loaded: a library named without one would be
    // looked for in the working folder.
    if (!QDir::isAbsolutePath(path)) {
        qCWarning(lcFormwell) << "the formula engine path is not absolute:" << path;
        return nullptr;
    }
    HMODULE module = kp::win::loadLibrary(path);
    if (!module) {
        qCWarning(lcFormwell) << "no formula engine: cannot load" << path;
        return nullptr;
    }
    s.entry = reinterpret_cast<GetClassObjectFn>(kp::win::getProcAddress(module, "DllGetClassObject"));
    if (!s.entry) qCWarning(lcFormwell) << "the formula engine" << path << "has no DllGetClassObject";
    return s.entry;
}

kp::ComPtr<IDispatch> CreateEngine(bool chemistry) {
    GetClassObjectFn entry = LibraryEntry();
    if (!entry) return {};
    kp::ComPtr<IClassFactory> factory;
    // The pointer is tested beside the result code, so a call that reports success but delivers
    // nothing still counts as a failure.
    if (FAILED(entry(chemistry ? kChemClsid : kMathClsid, kp::iidOf<IClassFactory>(), factory.putVoid())) ||
        !factory) {
        qCWarning(lcFormwell) << "the formula engine has no class factory for" << (chemistry ? "chemistry" : "maths");
        return {};
    }
    kp::ComPtr<IDispatch> engine;
    if (FAILED(factory->CreateInstance(nullptr, chemistry ? kChemIid : kMathIid, engine.putVoid())) || !engine) {
        qCWarning(lcFormwell) << "the formula engine object could not be made";
        return {};
    }
    return engine;
}

bool Init(IDispatch* engine, const QString& text) {
    if (!engine) return false;
    // A by-reference argument needs a writable string that lives until Invoke returns; the
    // caller's text is const.
    QString value = text;
    KpVariant args[1] = {KpVariant::byRef(VT_BSTR, &value)};
    DISPPARAMS params;
    params.rgvarg = args;
    params.cArgs = 1;
    KpVariant result;
    const HRESULT hr = engine->Invoke(kDispInit, kp::iidOf<IUnknown>(), 0, DISPATCH_METHOD, &params, &result,
                                      nullptr, nullptr);
    if (FAILED(hr)) qCWarning(lcFormwell) << "the formula engine refused its start:" << Qt::hex << uint32_t(hr);
    return SUCCEEDED(hr);
}

kp::ComPtr<IFormwellPicture> MakePicture(QImage* image) {
    kp::ComPtr<Picture> picture = Picture::create();
    if (!picture) return {};
    picture->m_image = image;
    return kp::ComPtr<IFormwellPicture>(static_cast<IFormwellPicture*>(picture.get()));
}

// The points, the out text and the picture object are locals that the arguments refer to, so they
// have to outlive the Invoke call. The engine's out text is dropped; the caller gets the drawing
// in its image and a success flag judged by the result code alone.
bool Recognize(IDispatch* engine, bool chemistry, const std::vector<int32_t>& points, QImage* picture) {
    if (!engine || !picture) return false;
    QList<KpVariant> array;
    array.reserve(qsizetype(points.size()));
    for (int32_t v : points) array.append(KpVariant(v));
    kp::ComPtr<IFormwellPicture> target = MakePicture(picture);
    if (!target) return false;
    QString text;
    // The arguments last first.
    std::vector<KpVariant> args;
    args.push_back(KpVariant(kMode));
    args.push_back(KpVariant(kKeyColour));
    args.push_back(KpVariant(0.0f));
    args.push_back(KpVariant(0.0f));
    // The picture lands at index 4 for both classes. The points come last, at index 7 for maths
    // and 5 for chemistry.
    args.push_back(KpVariant(static_cast<IUnknown*>(target.get())));
    if (!chemistry) {
        args.push_back(KpVariant(true));
        args.push_back(KpVariant::byRef(VT_BSTR, &text));
    }
    args.push_back(KpVariant::byRef(VARTYPE(VT_ARRAY | VT_I4), &array));
    DISPPARAMS params;
    params.rgvarg = args.data();
    params.cArgs = UINT(args.size());
    KpVariant result;
    const HRESULT hr = engine->Invoke(chemistry ? kDispChem : kDispMath, kp::iidOf<IUnknown>(), 0, DISPATCH_METHOD,
                                      &params, &result, nullptr, nullptr);
    if (FAILED(hr)) qCWarning(lcFormwell) << "the formula engine failed:" << Qt::hex << uint32_t(hr);
    return SUCCEEDED(hr);
}

} // namespace kp::formwell
