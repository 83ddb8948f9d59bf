// The maths item classes' table, their registry of factories and their
// registry keys.
#include "plugins/mathematics/framework/KpMathClassTable.h"

#include "interfaces/IKpPrimitiveItem.h"
#include "interfaces/IKpStorage.h"
#include "interfaces/IKpTransform.h"
#include "platform/com/KpModule.h"
#include "plugins/mathematics/framework/KpMathLog.h"

#include <QHash>
#include <QMutex>

namespace kp::numerion {

namespace {


// Keeps a process-wide map from type name to factory and optional prepare step, next to lookups in
// the constant class table. Kinds fill the map through RegisterMathClass during static
// initialisation, so a kind must be linked in before CreateMathItem can build it.
// CreateMathItemLike adds the canvas window and creating painter of a source item on top of that,
// and CopyThroughStoredText then loads the source's text and moves or flips the result. The mutex
// guards the map alone; the table is read without a lock. MathClassKeys works from the table's
// rows and ignores what is registered.
struct Factories {
    QMutex lock;
    struct Entry {
        MathItemFactory make = nullptr;
        // May stay null: the item is then created without being given a context. A null `make`, by
        // contrast, marks a type that was not found.
        MathItemPrepare prepare = nullptr;
    };
    QHash<QString, Entry> byType;
};
// Built on the first call, because registrations run from static initialisers in other object
// files, whose order relative to this one is not fixed. A namespace-level object could be used
// before its constructor ran.
Factories& factories() {
    static Factories f;
    return f;
}

// The extra keys of the control form of a class key: the application id,
// "Control", "Insertable", the toolbox bitmap, the miscellaneous status and
// the version.
void addControlKeys(kp::win::RegistryKeyScript& classKey, const GUID& appId, const QString& modulePath) {
    using kp::win::registryKey;
    using kp::win::registryText;
    classKey.values << registryText(QStringLiteral("AppID"), kp::formatGuid(appId));
    classKey.keys << registryKey(QStringLiteral("Control")) << registryKey(QStringLiteral("Insertable"))
                  << registryKey(QStringLiteral("ToolboxBitmap32"), {registryText({}, modulePath + QStringLiteral(", 104"))})
                  << registryKey(QStringLiteral("MiscStatus"), {registryText({}, QStringLiteral("0"))},
                                 {registryKey(QStringLiteral("1"), {registryText({}, QStringLiteral("131473"))})})
                  << registryKey(QStringLiteral("Version"), {registryText({}, QStringLiteral("1.0"))});
}

} // namespace

std::span<const MathClassRow> MathClassTable() { return kMathClassRows; }

// The pointer refers into the constant table, so it stays valid for the whole run and is not to be
// freed.
const MathClassRow* FindMathClass(QStringView typeName) {
    for (const MathClassRow& row : kMathClassRows)
        if (typeName == QStringView(row.typeName)) return &row;
    return nullptr;
}

MathFamily FamilyOf(const MathClassRow& row) {
    if (row.kind == MathKind::ArcTool) return MathFamily::ArcTool;
    if (row.kind == MathKind::Formula || row.kind == MathKind::WhiteboardShape) return MathFamily::ArtObject;
    // Plane figures, solids and plots end here, as would a newly added MathKind without a test of
    // its own above.
    return MathFamily::Discipline;
}

const MathClassRow& CoclassRowOf(const MathClassRow& row) {
    // A zero class id marks a subclass. Its baseName is matched against className, not typeName:
    // KpMath2DNormalPentagon names CKpMath2DPolygon and so gets the KpMath2DPolygon row.
    if (row.clsid != GUID{}) return row;
    for (const MathClassRow& base : kMathClassRows)
        if (QStringView(base.className) == QStringView(row.baseName)) return base;
    return row;
}

// Compares whole names, so KpMath2DTriangle matches but KpMath2DGeoTriangle does not. The last
// name in the list has no row in the class table, which is why the test works on text and not on
// rows.
bool IsSolidOnlyType(QStringView typeName) {
    static constexpr const char16_t* kSolidOnly[] = {u"KpMath2DCircle",   u"KpMath2DAngle",      u"KpMath2DRectangle",
                                                      u"KpMath2DEllipse",  u"KpMath2DSegment",    u"KpMath2DGeoSegment",
                                                      u"KpMath2DTriangle", u"KpShapeZhixianjiantou"};
    for (const char16_t* name : kSolidOnly)
        if (typeName == QStringView(name)) return true;
    return false;
}

LONG MathModuleLockCount() { return kp::comModule().lockCount(); }

bool RegisterMathClass(const QString& typeName, MathItemFactory factory, MathItemPrepare prepare) {
    if (typeName.isEmpty() || !factory) {
        qCWarning(mathLog) << "a maths class without type name or factory is not registered";
        return false;
    }
    Factories& f = factories();
    QMutexLocker locker(&f.lock);
    // The first registration wins; without this test QHash::insert would replace the earlier
    // factory.
    if (f.byType.contains(typeName)) {
        qCWarning(mathLog) << "maths class" << typeName << "is registered already";
        return false;
    }
    f.byType.insert(typeName, {factory, prepare});
    return true;
}

bool IsMathClassRegistered(const QString& typeName) {
    Factories& f = factories();
    QMutexLocker locker(&f.lock);
    return f.byType.contains(typeName);
}

HRESULT CreateMathItem(const QString& typeName, const IID& iid, void** out, const MathItemContext* context) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    Factories::Entry entry;
    {
        Factories& f = factories();
        QMutexLocker locker(&f.lock);
        // Copies the entry so that the lock is released before the factory runs; QMutex is not
        // recursive, and a factory that came back to the registry would deadlock. An unknown name
        // yields a default entry with a null `make`.
        entry = f.byType.value(typeName);
    }
    if (!entry.make) {
        qCWarning(mathLog) << "no maths item class is built for type" << typeName;
        return E_FAIL;
    }
    const HRESULT hr = entry.make(iid, out);
    if (FAILED(hr) || !*out || !context || !entry.prepare) return hr;
    // The prepare step casts its pointer back to the concrete class, so it needs the object
    // GetCOMObj answers, not the interface pointer in `*out`. If that object cannot be had, the
    // item is still returned with the factory's result, only without the context.
    kp::ComPtr<IKpPrimitiveItem> item = kp::query<IKpPrimitiveItem>(static_cast<IUnknown*>(*out));
    void* object = nullptr;
    if (item && SUCCEEDED(item->GetCOMObj(&object)) && object) entry.prepare(object, *context);
    return hr;
}

HRESULT CreateMathItemLike(IKpPrimitiveItem* source, const QString& typeName, IKpPrimitiveItem** out,
                           const MathItemContext* context) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    kp::ComPtr<IKpPrimitiveItem> copy;
    // Any creation error becomes E_FAIL here, whatever the factory answered.
    if (FAILED(CreateMathItem(typeName, kp::iidOf<IKpPrimitiveItem>(), copy.putVoid(), context)) || !copy)
        return E_FAIL;
    // A null source is allowed and gives a plain new item.
    if (source) {
        LONG wnd = 0;
        source->get_CanvasWnd(&wnd);
        copy->put_CanvasWnd(wnd);
        kp::ComPtr<IKpCreatingPainter> painter;
        source->get_DefaultCreatingPainter(painter.put());
        copy->put_DefaultCreatingPainter(painter.get());
    }
    *out = copy.detach();
    return S_OK;
}

// `a` and `b` are an offset for a clone and the position of the flip axis for a mirror. `*out` is
// written only on success.
HRESULT CopyThroughStoredText(IKpPrimitiveItem* source, const QString& copyType, bool mirror, DirectionType direction,
                              float a, float b, IKpPrimitiveItem** out) {
    if (!source) return E_FAIL;
    kp::ComPtr<IKpStorage> sourceStorage = kp::query<IKpStorage>(source);
    if (!sourceStorage) return E_FAIL;
    QString text;
    sourceStorage->ToString(SaveFileOption(saveBaseInformation | savePasteInformation), &text);
    kp::ComPtr<IKpPrimitiveItem> copy;
    if (FAILED(CreateMathItemLike(source, copyType, copy.put())) || !copy) return E_FAIL;
    if (!out) return E_FAIL;
    kp::ComPtr<IKpStorage> storage = kp::query<IKpStorage>(copy.get());
    kp::ComPtr<IKpTransform> transform = kp::query<IKpTransform>(copy.get());
    if (!storage || !transform) return E_FAIL;
    // Loading comes before the transform, which has to act on the geometry read from the text.
    storage->FromString(text, loadBaseInformation);
    if (!mirror) {
        transform->Translate(a, b, 0);
        // Only a clone is made static; the mirror branches leave the state as it is after loading.
        copy->put_StateType(StateStatic);
    } else if (direction == Left || direction == Right) {
        transform->Flip(VARIANT_TRUE, VARIANT_FALSE, a, b, 0);
    } else if (direction == Top || direction == Bottom) {
        // Any other direction matches neither branch: the copy is returned unflipped with S_OK.
        transform->Flip(VARIANT_FALSE, VARIANT_FALSE, a, b, 0);
    }
    *out = copy.detach();
    return S_OK;
}

QList<kp::win::RegistryKeyScript> MathClassKeys(const QString& server, const GUID& appId, const QString& modulePath,
                                                const GUID& typeLib) {
    using kp::win::registryKey;
    QList<kp::win::RegistryKeyScript> keys;
    for (const MathClassRow& row : kMathClassRows) {
        // Skips the subclasses, which have no class id of their own, and also coclasses such as
        // KpMath2DRhombus that have one but are marked None.
        if (row.registration == MathRegistration::None) continue;
        const QString type = QString::fromUtf16(row.typeName);
        QList<kp::win::RegistryKeyScript> classKeys = kp::win::inprocClassKeys(
            server, type, row.clsid, type + QStringLiteral(" Class"), modulePath, typeLib, true);
        // ProgID, version-independent ProgID, CLSID\{id}.
        if (row.registration == MathRegistration::Control && classKeys.size() == 3) {
            classKeys[0].keys << registryKey(QStringLiteral("Insertable"));
            // Index 2 is the CLSID script and its first key is the class's {id} key, where the
            // control entries belong. This relies on the order in which inprocClassKeys returns
            // its scripts; Plain rows keep them unchanged.
            if (!classKeys[2].keys.isEmpty()) addControlKeys(classKeys[2].keys[0], appId, modulePath);
        }
        keys += classKeys;
    }
    return keys;
}

} // namespace kp::numerion
