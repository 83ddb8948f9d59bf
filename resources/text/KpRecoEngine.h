// The text server's hold on the handwriting recognition engine: the engine
// library "Scrivane.so" loaded from the program folder, one engine for the
// process shared by reference count, and the language rule for spaces
// between recognised words.
#pragma once

#include "platform/scrivane/Scrivane.h"

#include <QString>

#include <cstdint>

namespace kp::stowery {

// The engine, made on first use; every call takes one reference, which
// ReleaseRecoEngine gives back. Null when the library or its exports are
// missing.
scrivane::Engine* GetRecoEngine();
// Gives back one reference; the last one destroys the engine, and the next
// GetRecoEngine makes a fresh one. Without a reference nothing happens.
void ReleaseRecoEngine();
// The references held now (0 when no engine exists).
int RecoEngineUseCount();
// The library's GetDefaultEngineType; 0 when the library is missing.
int32_t GetDefaultRecoEngineType();
// The library another file is loaded from (tests); empty: the program
// folder's "Scrivane.so". Takes effect for the next engine made.
void SetRecoEngineLibrary(const QString& path);

// Whether recognised words are written with spaces between them: not for a
// language whose primary part is Chinese, Japanese, Korean, Hebrew or Thai,
// nor for any language of an engine of type 3.
bool UsesWordSpacing(uint16_t language, int32_t engineType);

} // namespace kp::stowery

#include "resources/text/KpHwInputStroke.h"

namespace kp::stowery {
// A stroke's raw points as the engine reads them; with withTime off every
// time is 0 (ink read from the slide).
scrivane::Stroke ToEngineStroke(const TevInputStroke::Points& points, bool withTime);
} // namespace kp::stowery
