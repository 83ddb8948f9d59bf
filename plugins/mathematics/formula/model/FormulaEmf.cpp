// Kept apart from the rest of the model: libEMF brings its own Windows types.
#include "plugins/mathematics/formula/model/FormulaMetafile.h"

#include <libEMF/emf.h>

#include <cstdio>
#include <vector>

namespace kp::formula {

namespace {

// Rounds to the nearest whole number instead of truncating: mulDiv(125, 96, 720) is 12000 + 360
// over 720, so 17 where plain division gives 16. A zero divisor answers 0. The product is formed
// in long and has to fit there.
long mulDiv(long a, long b, long c) { return c == 0 ? 0 : (a * b + (a * b >= 0 ? c / 2 : -c / 2)) / c; }

COLORREF colorref(Colour c) { return COLORREF(c); }

class EmfCanvas final : public IFormulaCanvas {
public:
    // Text is placed by its top left corner without a background, which is the corner drawText
    // works out for each string.
    explicit EmfCanvas(HDC dc) : m_dc(dc), m_measure(MakeMeasureCanvas()) {
        SetBkMode(m_dc, TRANSPARENT);
        SetTextAlign(m_dc, TA_TOP | TA_LEFT | TA_NOUPDATECP);
    }
    // Created pens, brushes and fonts are held until the canvas goes, because the device context
    // may still have them selected while drawing continues.
    ~EmfCanvas() override {
        for (HGDIOBJ o : m_objects) DeleteObject(o);
    }
    void setFont(const FormulaFont& font) override {
        // The flag matters for the first call: a font equal to the default-constructed m_font
        // would otherwise be skipped and never selected.
        if (m_hasFont && font == m_font) return;
        m_font = font;
        m_hasFont = true;
        m_measure->setFont(font);
        LOGFONTW lf{};
        // Turns tenths of a point into pixels at 96 dpi: 180 (18 points) becomes 24. The minus
        // sign asks for character height instead of cell height.
        lf.lfHeight = -LONG(mulDiv(font.height, 96, 720));
        lf.lfWidth = font.width;
        lf.lfWeight = font.weight;
        lf.lfItalic = font.italic;
        // Symbol faces are swapped for a Unicode face here because drawText converts their text to
        // Unicode before output. Both changes have to stay together.
        lf.lfCharSet = IsSymbolFace(font.faceName) ? 0 : font.charSet;
        lf.lfOutPrecision = font.outPrecision;
        lf.lfClipPrecision = font.clipPrecision;
        lf.lfQuality = font.quality;
        lf.lfPitchAndFamily = font.pitchAndFamily;
        const QString face = IsSymbolFace(font.faceName) ? QStringLiteral("DejaVu Sans") : font.faceName;
        // The face array holds 32 characters; stopping at 31 keeps the zero set by the initialiser
        // as terminator.
        const int n = std::min<int>(int(face.size()), 31);
        for (int i = 0; i < n; ++i) lf.lfFaceName[i] = face[i].unicode();
        HFONT f = CreateFontIndirectW(&lf);
        keep(f);
        SelectObject(m_dc, f);
    }
    TextSize measureText(const QString& text) override { return m_measure->measureText(text); }
    void drawText(const QString& text, const FormulaRect& r, unsigned align) override {
        // The size comes from the original text, as in measureText, so the placement agrees with
        // the layout even when the converted text differs. A text 30 wide in a rectangle from 10
        // to 50 starts at 15 when centred.
        const TextSize t = m_measure->measureText(text);
        int x = r.left, y = r.top;
        if (align & AlignHCentre) x = r.left + (r.width() - t.width) / 2;
        else if (align & AlignRight) x = r.right - t.width;
        if (align & AlignVCentre) y = r.top + (r.height() - t.height) / 2;
        else if (align & AlignBottom) y = r.bottom - t.height;
        const QString shown = SymbolTextToUnicode(m_font.faceName, text);
        if (shown.isEmpty()) return;
        TextOutW(m_dc, x, y, reinterpret_cast<LPCWSTR>(shown.utf16()), INT(shown.size()));
    }
    void setTextColour(Colour c) override { SetTextColor(m_dc, colorref(c)); }
    // The colour is remembered because fillRect replaces the pen and later restores it from m_pen.
    void setPenColour(Colour c) override {
        HPEN p = CreatePen(PS_SOLID, 1, colorref(c));
        keep(p);
        SelectObject(m_dc, p);
        m_pen = c;
    }
    void line(int x1, int y1, int x2, int y2) override {
        MoveToEx(m_dc, x1, y1, nullptr);
        LineTo(m_dc, x2, y2);
    }
    void fillRect(const FormulaRect& r, Colour c) override {
        if (r.width() <= 0 || r.height() <= 0) return;
        HBRUSH b = CreateSolidBrush(colorref(c));
        keep(b);
        SelectObject(m_dc, GetStockObject(NULL_PEN));
        SelectObject(m_dc, b);
        // A rectangle without pen fills one unit short on the right and bottom.
        Rectangle(m_dc, r.left, r.top, r.right + 1, r.bottom + 1);
        SelectObject(m_dc, GetStockObject(NULL_BRUSH));
        setPenColour(m_pen);
    }
    void rectangle(const FormulaRect& r) override {
        // With an empty brush only the outline is drawn and whatever lies inside stays visible.
        SelectObject(m_dc, GetStockObject(NULL_BRUSH));
        Rectangle(m_dc, r.left, r.top, r.right, r.bottom);
    }
    void hatchedRect(const FormulaRect& r, Colour c) override {
        HPEN p = CreatePen(PS_SOLID, 1, colorref(c));
        LOGBRUSH lb{};
        lb.lbStyle = BS_HATCHED;
        lb.lbColor = colorref(c);
        lb.lbHatch = HS_BDIAGONAL;
        HBRUSH b = CreateBrushIndirect(&lb);
        keep(p);
        keep(b);
        SelectObject(m_dc, p);
        SelectObject(m_dc, b);
        Rectangle(m_dc, r.left, r.top, r.right, r.bottom);
        SelectObject(m_dc, GetStockObject(NULL_BRUSH));
    }

private:
    void keep(HGDIOBJ o) {
        if (o) m_objects.push_back(o);
    }
    HDC m_dc;
    std::unique_ptr<IFormulaCanvas> m_measure;
    FormulaFont m_font;
    bool m_hasFont = false;
    Colour m_pen = 0;
    std::vector<HGDIOBJ> m_objects;
};

} // namespace

// Gives the frame in hundredths of a millimetre at 96 dpi, with the origin dropped: a width of 96
// becomes 9600 * 254 / 960 = 2540, one inch.
FormulaRect MetafileFrame(const FormulaRect& rect) {
    return {0, 0, int(mulDiv(long(rect.width()) * 100, 254, 960)), int(mulDiv(long(rect.height()) * 100, 254, 960))};
}

// Answers the metafile's bytes, or an empty array when the temporary file, the device context, the
// closing or the reading back fails.
QByteArray RecordFormulaMetafile(const FormulaRect& rect, const std::function<void(IFormulaCanvas&)>& draw) {
    FILE* fp = std::tmpfile();
    if (!fp) return {};
    const FormulaRect frame = MetafileFrame(rect);
    RECT size{frame.left, frame.top, frame.right, frame.bottom};
    static const char16_t description[] = u"Formula\0\0";
    HDC dc = CreateEnhMetaFileWithFILEW(0, fp, &size, reinterpret_cast<LPCWSTR>(description));
    if (!dc) {
        std::fclose(fp);
        return {};
    }
    SetMapMode(dc, MM_TEXT);
    {
        // The inner scope ends the canvas, and with it its drawing objects, while the device
        // context still exists.
        EmfCanvas canvas(dc);
        draw(canvas);
    }
    HENHMETAFILE emf = CloseEnhMetaFileWithFILE(dc);
    QByteArray bytes;
    if (emf) {
        // The file is still open after the metafile is closed, so its length and content can be
        // read back through the same handle.
        std::fflush(fp);
        std::fseek(fp, 0, SEEK_END);
        const long n = std::ftell(fp);
        std::fseek(fp, 0, SEEK_SET);
        if (n > 0) {
            bytes.resize(n);
            if (std::fread(bytes.data(), 1, size_t(n), fp) != size_t(n)) bytes.clear();
        }
        DeleteEnhMetaFile(emf);
    }
    std::fclose(fp);
    return bytes;
}

} // namespace kp::formula
