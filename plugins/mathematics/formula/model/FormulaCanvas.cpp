/*
 * Gives formula nodes one drawing surface with two implementations: one that paints and measures
 * through Qt, and one that computes fixed metrics and records its drawing calls. In the Qt canvas,
 * setFont picks a font and its metrics from a small cache, and measuring and drawing then use that
 * selection. Both turn the codes of the symbol faces into Unicode first, so measured and drawn
 * text agree. Without a painter the same canvas still measures, and its drawing calls do nothing.
 */
#include "plugins/mathematics/formula/model/FormulaCanvas.h"

#include <QFont>
#include <QHash>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>

#include <array>
#include <optional>
#include <vector>

namespace kp::formula {

namespace {

// Unicode of the Symbol face's codes that the node kinds use; letters are Greek.
char16_t symbolCode(char16_t c) {
    // Indexed by the Latin letter's place, in the Symbol face's own order and not that of the
    // Greek alphabet, so the entries must not be sorted: 'G' is 71 - 65 = 6, which gives Γ.
    static const char16_t upper[26] = {u'Α', u'Β', u'Χ', u'Δ', u'Ε', u'Φ', u'Γ', u'Η', u'Ι',
                                       u'ϑ', u'Κ', u'Λ', u'Μ', u'Ν', u'Ο', u'Π', u'Θ', u'Ρ',
                                       u'Σ', u'Τ', u'Υ', u'ς', u'Ω', u'Ξ', u'Ψ', u'Ζ'};
    static const char16_t lower[26] = {u'α', u'β', u'χ', u'δ', u'ε', u'φ', u'γ', u'η', u'ι',
                                       u'ϕ', u'κ', u'λ', u'μ', u'ν', u'ο', u'π', u'θ', u'ρ',
                                       u'σ', u'τ', u'υ', u'ϖ', u'ω', u'ξ', u'ψ', u'ζ'};
    if (c >= 65 && c < 65 + 26) return upper[c - 65];
    if (c >= 97 && c < 97 + 26) return lower[c - 97];
    switch (c) {
    case '"': return u'∀';
    case '$': return u'∃';
    case '\'': return u'∋';
    case '@': return u'≅';
    case '^': return u'⊥';
    case '~': return u'∼';
    case '*': return u'∗';
    case 163: return u'≤';
    case 165: return u'∞';
    case 171: return u'↔';
    case 172: return u'←';
    case 173: return u'↑';
    case 174: return u'→';
    case 175: return u'↓';
    case 177: return u'±';
    case 179: return u'≥';
    case 180: return u'×';
    case 181: return u'∝';
    case 182: return u'∂';
    case 184: return u'÷';
    case 185: return u'≠';
    case 186: return u'≡';
    case 187: return u'≈';
    case 190: return u'⎯';
    case 196: return u'⊗';
    case 197: return u'⊕';
    case 199: return u'∩';
    case 200: return u'∪';
    case 201: return u'⊃';
    case 202: return u'⊇';
    case 203: return u'⊄';
    case 204: return u'⊂';
    case 205: return u'⊆';
    case 206: return u'∈';
    case 207: return u'∉';
    case 209: return u'∇';
    case 214: return u'√';
    case 215: return u'⋅';
    case 216: return u'¬';
    case 217: return u'∧';
    case 218: return u'∨';
    case 219: return u'⇔';
    case 220: return u'⇐';
    case 221: return u'⇑';
    case 222: return u'⇒';
    case 223: return u'⇓';
    case 225: return u'⟨';
    case 229: return u'∑';
    case 241: return u'⟩';
    case 242: return u'∫';
    case 248: return u'⎠';
    // Codes without an entry, such as digits, pass through unchanged.
    default: return c;
    }
}

// Case matters here: 'D' is mapped but 'd' is not.
char16_t extraCode(char16_t c) {
    switch (c) {
    case 'h': return u'ℏ';
    case 'D': return u'ƛ';
    case 'b': return u'⇌';
    case 'c': return u'⇋';
    default: return c;
    }
}

// 720 is ten tenths times 72 points per inch, and adding 360 rounds to the nearest pixel. The
// default height 180 (18 points) gives 17640 / 720 = 24. The lower bound of 1 is there because Qt
// rejects a pixel size of zero.
int pixelsOf(int tenthsOfPoint) { return qMax(1, (tenthsOfPoint * 96 + 360) / 720); }

QFont qtFont(const FormulaFont& f) {
    QFont q;
    // Symbol text has become Unicode by the time it is drawn, so it needs a face with those
    // Unicode glyphs, not the named symbol face.
    if (IsSymbolFace(f.faceName)) {
        q.setFamily(QStringLiteral("DejaVu Sans"));
    } else {
        q.setFamilies({f.faceName, QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")});
    }
    // The sign of the height is ignored; a negative LOGFONT-style height gives the same size.
    q.setPixelSize(pixelsOf(qAbs(f.height)));
    q.setWeight(f.weight >= 600 ? QFont::Bold : QFont::Normal);
    q.setItalic(f.italic != 0);
    q.setStyleStrategy(f.quality == 3 ? QFont::NoAntialias : QFont::PreferAntialias);
    if (f.width > 0) {
        // Measured before the stretch is set, so the average is the face's natural width. A wanted
        // width of 6 against an average of 8 gives a stretch of 75 percent; the bounds are the
        // range Qt accepts.
        QFontMetrics fm(q);
        const int avg = qMax(1, fm.averageCharWidth());
        q.setStretch(qBound(1, f.width * 100 / avg, 4000));
    }
    return q;
}

// Red is in the lowest byte: 0xD77800 becomes red 0, green 120, blue 215.
QColor qtColour(Colour c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

void registerFaceAliases() {
    // The static's initialiser runs once per process, when the first canvas is made.
    static const bool once = [] {
        // The simplified-Chinese song face of the stored formulas has its
        // metric stand-in in the WenQuanYi face.
        QFont::insertSubstitutions(QStringLiteral("宋体"), {QStringLiteral("WenQuanYi Zen Hei"),
                                                            QStringLiteral("DejaVu Sans")});
        QFont::insertSubstitution(QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Zen Hei"));
        return true;
    }();
    (void)once;
}

} // namespace

bool IsSymbolFace(const QString& face) {
    return face.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0 ||
           face.compare(QLatin1String("MT Extra"), Qt::CaseInsensitive) == 0;
}

// Maps one code unit to one code unit, so the result has the same length as the input. The face
// names tested here must stay in step with IsSymbolFace, which qtFont uses to choose the drawing
// face.
QString SymbolTextToUnicode(const QString& face, const QString& text) {
    const bool symbol = face.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0;
    const bool extra = face.compare(QLatin1String("MT Extra"), Qt::CaseInsensitive) == 0;
    if (!symbol && !extra) return text;
    QString out(text.size(), QChar());
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = QChar(symbol ? symbolCode(text[i].unicode()) : extraCode(text[i].unicode()));
    return out;
}

struct PainterCanvas::State {
    QPainter* painter = nullptr;
    FormulaFont font;
    QFont qfont;
    // Optional because QFontMetrics has no default constructor; the canvas constructor fills it
    // through select.
    std::optional<QFontMetrics> metrics;
    QColor text, pen;
    // Formulas alternate between a handful of fonts; keep the last few made.
    struct Made {
        FormulaFont font;
        QFont qfont;
        QFontMetrics metrics;
        // Kept per font, since the same text measures differently in another one.
        QHash<QString, TextSize> sizes; // measured texts
    };
    std::vector<Made> made;
    size_t current = 0;
    // Makes f the current font, reusing a made one when every field matches. With 16 entries held,
    // the one made first is dropped, even if it was used recently. The erase shifts the indices,
    // so current is set after the push.
    void select(const FormulaFont& f) {
        for (size_t i = 0; i < made.size(); ++i) {
            if (made[i].font == f) {
                font = f;
                qfont = made[i].qfont;
                metrics.emplace(made[i].metrics);
                current = i;
                return;
            }
        }
        font = f;
        qfont = qtFont(f);
        metrics.emplace(qfont);
        if (made.size() >= 16) made.erase(made.begin());
        made.push_back({f, qfont, *metrics, {}});
        current = made.size() - 1;
    }
};

PainterCanvas::PainterCanvas(QPainter* painter) : d(std::make_unique<State>()) {
    // The aliases must be registered before the first font is made and measured below.
    registerFaceAliases();
    d->painter = painter;
    // Puts the default font in the cache, so measureText has a valid entry before setFont is
    // called; setFont also returns early for that font.
    d->select(d->font);
}

PainterCanvas::~PainterCanvas() = default;

void PainterCanvas::setFont(const FormulaFont& font) {
    if (font == d->font) return;
    d->select(font);
}

// The key is the text as passed in, so a repeated text skips the symbol mapping as well. Once a
// font holds 4096 texts, further ones are still measured but no longer stored.
TextSize PainterCanvas::measureText(const QString& text) {
    auto& sizes = d->made[d->current].sizes;
    if (auto it = sizes.constFind(text); it != sizes.constEnd()) return *it;
    const QString shown = SymbolTextToUnicode(d->font.faceName, text);
    const TextSize t{d->metrics->horizontalAdvance(shown), d->metrics->height()};
    if (sizes.size() < 4096) sizes.insert(text, t);
    return t;
}

void PainterCanvas::drawText(const QString& text, const FormulaRect& r, unsigned align) {
    if (!d->painter) return;
    // Text wider or higher than the rectangle is drawn in full, not cut at its edges.
    int flags = Qt::TextSingleLine | Qt::TextDontClip;
    // Centre wins when both centre and right are set; with neither, text goes left. The vertical
    // flags work the same way, with top as the fallback.
    flags |= (align & AlignHCentre) ? Qt::AlignHCenter : (align & AlignRight) ? Qt::AlignRight : Qt::AlignLeft;
    flags |= (align & AlignVCentre) ? Qt::AlignVCenter : (align & AlignBottom) ? Qt::AlignBottom : Qt::AlignTop;
    d->painter->setFont(d->qfont);
    d->painter->setPen(d->text);
    d->painter->drawText(QRect(r.left, r.top, r.width(), r.height()), flags,
                         SymbolTextToUnicode(d->font.faceName, text));
}

void PainterCanvas::setTextColour(Colour c) { d->text = qtColour(c); }
void PainterCanvas::setPenColour(Colour c) { d->pen = qtColour(c); }

// Width 0 is Qt's cosmetic pen, one pixel wide under any painter scale. Antialiasing is off so the
// line is not smeared over neighbouring pixels; save and restore keep both settings from reaching
// later text.
void PainterCanvas::line(int x1, int y1, int x2, int y2) {
    if (!d->painter) return;
    d->painter->save();
    d->painter->setRenderHint(QPainter::Antialiasing, false);
    d->painter->setPen(QPen(d->pen, 0));
    d->painter->drawLine(x1, y1, x2, y2);
    d->painter->restore();
}

void PainterCanvas::fillRect(const FormulaRect& r, Colour c) {
    if (d->painter && r.width() > 0 && r.height() > 0)
        d->painter->fillRect(QRect(r.left, r.top, r.width(), r.height()), qtColour(c));
}

void PainterCanvas::rectangle(const FormulaRect& r) {
    if (!d->painter || r.width() <= 0 || r.height() <= 0) return;
    d->painter->save();
    d->painter->setRenderHint(QPainter::Antialiasing, false);
    d->painter->setPen(QPen(d->pen, 0));
    d->painter->setBrush(Qt::NoBrush);
    // drawRect's outline reaches one pixel past the given width and height. For left 0 and right
    // 10 the width passed is 9, and the outline covers columns 0 to 9, inside the exclusive edge.
    d->painter->drawRect(QRect(r.left, r.top, r.width() - 1, r.height() - 1));
    d->painter->restore();
}

// The colour passed in serves for both outline and hatch; the pen colour set on the canvas is not
// used.
void PainterCanvas::hatchedRect(const FormulaRect& r, Colour c) {
    if (!d->painter || r.width() <= 0 || r.height() <= 0) return;
    d->painter->save();
    d->painter->setRenderHint(QPainter::Antialiasing, false);
    d->painter->setPen(QPen(qtColour(c), 0));
    d->painter->setBrush(QBrush(qtColour(c), Qt::BDiagPattern));
    d->painter->drawRect(QRect(r.left, r.top, r.width() - 1, r.height() - 1));
    d->painter->restore();
}

std::unique_ptr<IFormulaCanvas> MakeMeasureCanvas() { return std::make_unique<PainterCanvas>(nullptr); }

// The default font (height 180, width 0) gives p = 18 and w = 9, so "abc" measures 27 by 18.
// Symbol codes are not mapped, which makes no difference to the length.
TextSize StubCanvas::measureText(const QString& text) {
    const int p = m_font.height / 10;
    const int w = m_font.width > 0 ? m_font.width : p / 2;
    return {w * int(text.size()), p};
}

// The alignment is not recorded; the rectangle is stored as passed, not the place where the text
// would land.
void StubCanvas::drawText(const QString& text, const FormulaRect& rect, unsigned) {
    m_calls.push_back({QStringLiteral("text"), text, m_font.faceName, m_text, rect});
}

// The rectangle holds the two end points, so its width or height can be zero or negative.
void StubCanvas::line(int x1, int y1, int x2, int y2) {
    m_calls.push_back({QStringLiteral("line"), {}, m_font.faceName, m_pen, {x1, y1, x2, y2}});
}

void StubCanvas::fillRect(const FormulaRect& rect, Colour c) {
    m_calls.push_back({QStringLiteral("fill"), {}, m_font.faceName, c, rect});
}

void StubCanvas::rectangle(const FormulaRect& rect) {
    m_calls.push_back({QStringLiteral("rect"), {}, m_font.faceName, m_pen, rect});
}

void StubCanvas::hatchedRect(const FormulaRect& rect, Colour c) {
    m_calls.push_back({QStringLiteral("hatch"), {}, m_font.faceName, c, rect});
}

} // namespace kp::formula
