/*
 * Shares one recognition engine across the process by counting its users. The first request loads
 * the library, creates the engine and keeps the matching destroy function; later requests only
 * raise the count, so each successful one needs its own release. The remaining functions work
 * without holding an engine.
 */
#include "resources/text/KpRecoEngine.h"

#include "platform/win/KpKnownFolders.h"
#include "platform/win/KpModuleLoader.h"

#include <QDir>
#include <QLoggingCategory>

namespace kp::stowery {

namespace {

Q_LOGGING_CATEGORY(lcReco, "kp.stowery.recognition")

struct EngineLibrary {
    scrivane::CreateEngineFn create = nullptr;
    scrivane::DestroyEngineFn destroy = nullptr;
    scrivane::GetDefaultEngineTypeFn defaultType = nullptr;
};

// engine, destroyEngine and uses change together: no engine means a count of 0. The destroy
// function is kept from the library that made the engine, so a later change of path cannot
// mismatch them.
struct EngineState {
    QString libraryPath;
    scrivane::Engine* engine = nullptr;
    scrivane::DestroyEngineFn destroyEngine = nullptr;
    int uses = 0;
};

EngineState& state() {
    static EngineState s;
    return s;
}

EngineLibrary loadEngineLibrary() {
    EngineLibrary lib;
    QString path = state().libraryPath;
    if (path.isEmpty()) path = QDir(kp::win::programFolder()).filePath(QStringLiteral("Scrivane.so"));
    HMODULE module = kp::win::loadLibrary(path);
    if (!module) {
        qCWarning(lcReco) << "the recognition engine library cannot be loaded:" << path;
        return lib;
    }
    lib.create = reinterpret_cast<scrivane::CreateEngineFn>(kp::win::getProcAddress(module, "CreateEngine"));
    lib.destroy = reinterpret_cast<scrivane::DestroyEngineFn>(kp::win::getProcAddress(module, "DestroyEngine"));
    lib.defaultType =
        reinterpret_cast<scrivane::GetDefaultEngineTypeFn>(kp::win::getProcAddress(module, "GetDefaultEngineType"));
    // One missing export empties the whole set, so callers need to test only one pointer.
    if (!lib.create || !lib.destroy || !lib.defaultType) {
        qCWarning(lcReco) << "the recognition engine library lacks its exports:" << path;
        return {};
    }
    return lib;
}

} // namespace

scrivane::Engine* GetRecoEngine() {
    EngineState& s = state();
    if (s.engine) {
        ++s.uses;
        return s.engine;
    }
    // A failure here or in creation leaves the count at 0, and the next call tries again.
    const EngineLibrary lib = loadEngineLibrary();
    if (!lib.create) return nullptr;
    s.engine = lib.create(0);
    if (!s.engine) return nullptr;
    s.destroyEngine = lib.destroy;
    s.uses = 1;
    return s.engine;
}

void ReleaseRecoEngine() {
    EngineState& s = state();
    if (!s.engine || s.uses <= 0) return;
    // After two requests the first release goes from 2 to 1 and stops; the second reaches 0 and
    // destroys the engine.
    if (--s.uses > 0) return;
    scrivane::Engine* engine = s.engine;
    s.engine = nullptr;
    if (s.destroyEngine) s.destroyEngine(engine);
    s.destroyEngine = nullptr;
}

int RecoEngineUseCount() { return state().engine ? state().uses : 0; }

int32_t GetDefaultRecoEngineType() {
    // Loads the library just to ask, without creating an engine or taking a reference.
    const EngineLibrary lib = loadEngineLibrary();
    return lib.defaultType ? lib.defaultType() : 0;
}

void SetRecoEngineLibrary(const QString& path) { state().libraryPath = path; }

bool UsesWordSpacing(uint16_t language, int32_t engineType) {
    if (engineType == 3) return false;
    // The low ten bits hold the primary language: 0x0411 gives 0x11, no spaces; 0x0409 gives 0x09,
    // spaces.
    switch (language & 0x3FF) {
    case 0x04: // Chinese
    case 0x11: // Japanese
    case 0x12: // Korean
    case 0x0D: // Hebrew
    case 0x1E: // Thai
        return false;
    default:
        return true;
    }
}

} // namespace kp::stowery

namespace kp::stowery {
scrivane::Stroke ToEngineStroke(const TevInputStroke::Points& points, bool withTime) {
    scrivane::Stroke out;
    out.reserve(points.size());
    for (const KpInkPoint& p : points) out.push_back({p.x, p.y, withTime ? p.time : 0});
    return out;
}
} // namespace kp::stowery
