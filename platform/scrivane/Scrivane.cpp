/*
 * Creates and frees the concrete engine for callers, who cannot delete it through the interface's
 * protected destructor.
 */
#include "platform/scrivane/Scrivane.h"

#include "platform/scrivane/ScrivaneEngine.h"

SCRIVANE_EXPORT scrivane::Engine* CreateEngine(int32_t) { return new scrivane::ScrivaneEngine(); }

SCRIVANE_EXPORT void DestroyEngine(scrivane::Engine* engine) { delete static_cast<scrivane::ScrivaneEngine*>(engine); }

SCRIVANE_EXPORT int32_t GetDefaultEngineType() { return scrivane::kEngineType; }
