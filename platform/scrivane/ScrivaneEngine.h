// The engine behind Scrivane.so. Chinese (0x804) and Japanese (0x411) ink is
// cut into characters where the strokes leave a horizontal gap and each
// character is classified by zinnia, one result per character. Ink in a
// Latin language is drawn as a picture of the line and read by Tesseract's
// LSTM model, one result per word, the alternatives from its per-character
// choices, the strokes given to the words by their horizontal extent.
#pragma once

#include "platform/scrivane/Scrivane.h"

#include <QImage>
#include <QRectF>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace scrivane {

// Consecutive strokes that belong to one character: index ranges, both ends
// inclusive. A stroke starts a new character when it begins more than 0.4
// line heights right of the character so far, or when it lies right of the
// character's middle and the character would grow over 1.25 line heights wide. Strokes without a finite point join their neighbour.
std::vector<std::pair<int, int>> GroupStrokesIntoCharacters(const std::vector<Stroke>& strokes);

// The bounds of a stroke's finite points; a null rectangle when it has none.
QRectF StrokeBounds(const Stroke& stroke);

// The ink drawn black on white, scaled so the line is about lineHeight
// pixels high, with the transform back to canvas coordinates: canvas x =
// picture x / scale + origin.x().
struct InkPicture {
    QImage image;
    double scale = 1.0;
    QPointF origin;
};
InkPicture DrawInk(const std::vector<Stroke>& strokes, int lineHeight = 40);

// Gives each stroke to the word whose horizontal extent (canvas x, left and
// right) holds the middle of the stroke, else to the nearest word; answers
// each word's first and last stroke (-1, -1 for a word that got none).
std::vector<std::pair<int, int>> AssignStrokesToWords(const std::vector<Stroke>& strokes,
                                                      const std::vector<std::pair<double, double>>& wordExtents);

// Joins candidates with "|$|" after dropping empty and repeated ones.
std::string JoinCandidates(const std::vector<std::string>& candidates);

class ZinniaReader;
class TesseractReader;

class ScrivaneEngine final : public Engine {
public:
    ScrivaneEngine();
    ~ScrivaneEngine();
    ScrivaneEngine(const ScrivaneEngine&) = delete;
    ScrivaneEngine& operator=(const ScrivaneEngine&) = delete;

    int32_t Initialize() override { return 1; }
    int32_t Recognize(const std::vector<Stroke>& strokes, std::vector<Result>& results) override;
    int32_t Reset() override { return 1; }
    int32_t IsAvailable() override;
    int32_t GetEngineType() override { return kEngineType; }
    int32_t SupportsMultipleCharacters() override { return 1; }
    void SetRecoMode(int32_t mode) override { m_mode = mode; }
    uint16_t GetRecoLanguage() override { return m_language; }
    void SetRecoLanguage(uint16_t language) override;
    int32_t GetRecoMode() override { return m_mode; }
    uint32_t GetRecoRange() override { return m_range; }
    int32_t GetCandidateCount() override { return kCandidates; }
    void SetRecoRange(uint32_t mask) override { m_range = mask; }
    void SetModelPath(int32_t kind, const char* path) override;

    static constexpr int kCandidates = 10;
    // Whether the language is read by Tesseract (a Latin script).
    static bool IsLatinLanguage(uint16_t language);

private:
    ZinniaReader* zinniaFor(uint16_t language);

    uint16_t m_language = 0x409;
    int32_t m_mode = 0;
    uint32_t m_range = 0xF;
    std::unique_ptr<ZinniaReader> m_chinese;
    std::unique_ptr<ZinniaReader> m_japanese;
    std::unique_ptr<TesseractReader> m_latin;
};

} // namespace scrivane
