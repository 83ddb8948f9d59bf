// The handwriting recognition engine, loaded at run time from "Scrivane.so"
// in the program folder. Its three exports make, destroy and describe one
// engine object; callers reach the engine only through the positions of its
// table of virtual operations below, so a better engine built against this
// header can replace the library.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#define SCRIVANE_EXPORT extern "C" __attribute__((visibility("default")))

namespace scrivane {

// One pen point in canvas pixels with its time in milliseconds.
struct InkPoint {
    float x = 0.0f;
    float y = 0.0f;
    int32_t time = 0;
};
using Stroke = std::vector<InkPoint>;

// One recognised unit: its candidates joined by "|$|", best first (UTF-8),
// and the strokes it was read from, counted from 0 at the first stroke
// passed, both ends inclusive.
struct Result {
    std::string text;
    int32_t firstStroke = -1;
    int32_t lastStroke = -1;
};

// Which model SetModelPath names.
enum ModelKind : int32_t {
    ModelChinese = 0,  // a zinnia model for 0x804
    ModelJapanese = 1, // a zinnia model for 0x411
    ModelLatin = 2,    // a Tesseract data folder for the Latin languages
};

constexpr int32_t kEngineType = 2;
constexpr const char* kCandidateSeparator = "|$|";

class Engine {
public:
    // 1.
    virtual int32_t Initialize() = 0;
    // 2. Nonzero on success; results are appended.
    virtual int32_t Recognize(const std::vector<Stroke>& strokes, std::vector<Result>& results) = 0;
    // 3.
    virtual int32_t Reset() = 0;
    // 4. 0 when the current language has no model.
    virtual int32_t IsAvailable() = 0;
    // 5.
    virtual int32_t GetEngineType() = 0;
    // 6. Whether the engine reads several characters per pass.
    virtual int32_t SupportsMultipleCharacters() = 0;
    // 7.
    virtual void SetRecoMode(int32_t mode) = 0;
    // 8. The current language as a LANGID; 0 for none.
    virtual uint16_t GetRecoLanguage() = 0;
    // 9. A language without a model leaves the current one.
    virtual void SetRecoLanguage(uint16_t language) = 0;
    // 10. to 12.
    virtual int32_t GetRecoMode() = 0;
    virtual uint32_t GetRecoRange() = 0;
    virtual int32_t GetCandidateCount() = 0;
    // 13.
    virtual void SetRecoRange(uint32_t mask) = 0;
    // 14. Points a model at another file or folder (tests, installs);
    // empty restores the installed one.
    virtual void SetModelPath(int32_t kind, const char* path) = 0;

protected:
    ~Engine() = default;
};

using CreateEngineFn = Engine* (*)(int32_t);
using DestroyEngineFn = void (*)(Engine*);
using GetDefaultEngineTypeFn = int32_t (*)();

} // namespace scrivane

SCRIVANE_EXPORT scrivane::Engine* CreateEngine(int32_t kind);
SCRIVANE_EXPORT void DestroyEngine(scrivane::Engine* engine);
SCRIVANE_EXPORT int32_t GetDefaultEngineType();
