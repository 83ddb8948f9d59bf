// The drawing surface of formula nodes: a font from a LOGFONT-like record,
// one-line text measure, text aligned in a rectangle, 1-pixel lines,
// rectangles and a hatched rectangle. Device units are pixels at 96 DPI;
// font heights are tenths of a point.
#pragma once

#include <QImage>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class QPainter;

namespace kp::formula {

using Colour = uint32_t; // 0x00BBGGRR

// Integer rectangle: left and top inclusive, right and bottom exclusive.
struct FormulaRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    void moveTo(int x, int y) { right += x - left; bottom += y - top; left = x; top = y; }
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool operator==(const FormulaRect&) const = default;
};

// The font description a node carries (the fields of a LOGFONT that drawing reads).
struct FormulaFont {
    int32_t height = 180;   // tenths of a point
    int32_t width = 0;      // average character width in device units, 0 for the face's own
    int32_t weight = 400;   // 700 bold
    uint8_t italic = 1;
    uint8_t charSet = 0;
    uint8_t outPrecision = 2;
    uint8_t clipPrecision = 0;
    uint8_t quality = 4;
    uint8_t pitchAndFamily = 0x50;
    QString faceName = QStringLiteral("Times New Roman");
    bool operator==(const FormulaFont&) const = default;
};

// The system colours the formula picture uses (the classic Windows defaults).
struct FormulaSystemColours {
    static constexpr Colour WindowText = 0x000000;
    static constexpr Colour Window = 0xFFFFFF;
    static constexpr Colour Highlight = 0xD77800;
    static constexpr Colour HighlightText = 0xFFFFFF;
};

struct TextSize {
    int width = 0;
    int height = 0;
    bool operator==(const TextSize&) const = default;
};

enum TextAlign : unsigned {
    AlignLeft = 0x0, AlignHCentre = 0x1, AlignRight = 0x2,
    AlignTop = 0x0, AlignVCentre = 0x4, AlignBottom = 0x8,
};

class IFormulaCanvas {
public:
    virtual ~IFormulaCanvas() = default;
    virtual void setFont(const FormulaFont& font) = 0;
    // Size of one line of text in the current font (an empty text: width 0,
    // the font's line height).
    virtual TextSize measureText(const QString& text) = 0;
    virtual void drawText(const QString& text, const FormulaRect& rect, unsigned align) = 0;
    virtual void setTextColour(Colour c) = 0;
    virtual void setPenColour(Colour c) = 0;
    virtual void line(int x1, int y1, int x2, int y2) = 0;
    virtual void fillRect(const FormulaRect& rect, Colour c) = 0;
    // Outline of the rectangle (right and bottom exclusive) with the pen.
    virtual void rectangle(const FormulaRect& rect) = 0;
    // Outline with the pen and backward-diagonal hatch inside, both in the colour.
    virtual void hatchedRect(const FormulaRect& rect, Colour c) = 0;
};

// Text of the symbol faces ("Symbol", "MT Extra") as Unicode; other faces unchanged.
QString SymbolTextToUnicode(const QString& face, const QString& text);
// True for the faces whose codes are mapped by SymbolTextToUnicode.
bool IsSymbolFace(const QString& face);

// Canvas over a QPainter at 96 DPI. Symbol faces draw in DejaVu Sans.
class PainterCanvas final : public IFormulaCanvas {
public:
    explicit PainterCanvas(QPainter* painter);
    ~PainterCanvas() override;
    void setFont(const FormulaFont& font) override;
    TextSize measureText(const QString& text) override;
    void drawText(const QString& text, const FormulaRect& rect, unsigned align) override;
    void setTextColour(Colour c) override;
    void setPenColour(Colour c) override;
    void line(int x1, int y1, int x2, int y2) override;
    void fillRect(const FormulaRect& rect, Colour c) override;
    void rectangle(const FormulaRect& rect) override;
    void hatchedRect(const FormulaRect& rect, Colour c) override;

private:
    struct State;
    std::unique_ptr<State> d;
};

// A canvas that only measures with the metrics of PainterCanvas (no drawing).
std::unique_ptr<IFormulaCanvas> MakeMeasureCanvas();

// Fixed metrics for layout checks: with p = height / 10 and w = the font's
// width or else p / 2, a text measures w * length by p. Drawing calls are
// counted as text lines in calls().
class StubCanvas final : public IFormulaCanvas {
public:
    void setFont(const FormulaFont& font) override { m_font = font; }
    TextSize measureText(const QString& text) override;
    void drawText(const QString& text, const FormulaRect& rect, unsigned align) override;
    void setTextColour(Colour c) override { m_text = c; }
    void setPenColour(Colour c) override { m_pen = c; }
    void line(int x1, int y1, int x2, int y2) override;
    void fillRect(const FormulaRect& rect, Colour c) override;
    void rectangle(const FormulaRect& rect) override;
    void hatchedRect(const FormulaRect& rect, Colour c) override;

    struct Call {
        QString what;     // "text", "line", "fill", "rect", "hatch"
        QString text;     // drawn text
        QString face;     // face of the font at the call
        Colour colour = 0;
        FormulaRect rect; // text or fill rectangle; line end points as left/top, right/bottom
    };
    const std::vector<Call>& calls() const { return m_calls; }
    void clear() { m_calls.clear(); }
    const FormulaFont& font() const { return m_font; }

private:
    FormulaFont m_font;
    Colour m_text = 0, m_pen = 0;
    std::vector<Call> m_calls;
};

} // namespace kp::formula
