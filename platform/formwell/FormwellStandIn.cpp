// The stand-in formula engine this build ships as Formwell.so: the strokes
// are cut into symbols where they stop overlapping horizontally, each symbol
// is read by the character reader of the handwriting engine (zinnia with the
// Japanese model, which holds the ASCII digits and letters; 十, 一, 二 and 丨
// are read as +, -, = and 1), and the line is typeset as text that fills
// the picture's height. A symbol it cannot read is drawn as its strokes.
// Nothing is drawn in pure black, which the formula treats as transparent.
#include "platform/formwell/Formwell.h"
#include "platform/formwell/FormwellStandIn.h"
#include "platform/scrivane/ScrivaneEngine.h"

#include "platform/com/KpModule.h"
#include "platform/com/KpObject.h"
#include "platform/com/KpVariant.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <memory>

namespace kp::formwell {

// The array 10, 20, 11, 25, -1, 0, 30, 5, -1, 0, -1, -1 gives two strokes, one of two points and
// one of a single point. A stroke is added when its -1, 0 pair is met, so points without that pair
// are not returned. The loop reads whole pairs; an odd last value is ignored.
std::vector<std::vector<QPointF>> DecodePointArray(const std::vector<int32_t>& array) {
    std::vector<std::vector<QPointF>> strokes;
    std::vector<QPointF> current;
    for (size_t i = 0; i + 1 < array.size(); i += 2) {
        const int32_t x = array[i], y = array[i + 1];
        if (x == -1 && y == -1) break;
        if (x == -1 && y == 0) {
            strokes.push_back(std::move(current));
            current.clear();
            continue;
        }
        current.emplace_back(x, y);
    }
    return strokes;
}

// Strokes are taken in writing order and compared with the right edge of the latest symbol only. X
// ranges 0 to 10, 5 to 15 and 20 to 30 give the symbols (0, 1) and (2, 2). A stroke that just
// touches the edge, or lies left of it, joins the latest symbol.
std::vector<std::pair<int, int>> SplitSymbols(const std::vector<std::vector<QPointF>>& strokes) {
    std::vector<std::pair<int, int>> symbols;
    double right = 0;
    for (int i = 0; i < int(strokes.size()); ++i) {
        double l = 1e300, r = -1e300;
        for (const QPointF& p : strokes[size_t(i)]) {
            l = std::min(l, p.x());
            r = std::max(r, p.x());
        }
        // An empty stroke has no range of its own; set to the current edge it joins the symbol
        // without widening it, and the indexes stay unbroken.
        if (strokes[size_t(i)].empty()) l = r = right;
        if (symbols.empty() || l > right) {
            symbols.emplace_back(i, i);
            right = r;
        } else {
            symbols.back().second = i;
            right = std::max(right, r);
        }
    }
    return symbols;
}

// The candidates are separated by "|$|" and the first is used; without a separator find() gives
// npos and the whole string is taken. The replacements below compare the whole text, so they apply
// to a symbol read as that one character.
QString ReadSymbolText(const std::string& candidates) {
    const std::string best = candidates.substr(0, candidates.find("|$|"));
    QString text = QString::fromStdString(best);
    if (text == QStringLiteral("十")) return QStringLiteral("+");
    if (text == QStringLiteral("一") || text == QStringLiteral("ー")) return QStringLiteral("-");
    if (text == QStringLiteral("二")) return QStringLiteral("=");
    if (text == QStringLiteral("丨") || text == QStringLiteral("|")) return QStringLiteral("1");
    // Full-width digits and letters as ASCII.
    QString out;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // The full-width forms lie 0xFEE0 above their ASCII partners: U+FF11 becomes U+0031, the
        // digit 1.
        out += (u >= 0xFF01 && u <= 0xFF5E) ? QChar(char16_t(u - 0xFEE0)) : c;
    }
    return out;
}

namespace {

// One engine serves the whole process. The static flag's initializer sets the language exactly
// once, before the first caller gets the engine.
scrivane::ScrivaneEngine& reader() {
    static scrivane::ScrivaneEngine engine;
    static const bool set = [] {
        engine.SetRecoLanguage(0x411);
        return true;
    }();
    (void)set;
    return engine;
}

// An empty result means "not read" and makes drawLine fall back to the strokes. That covers a
// symbol without points, an unavailable reader and a reading without results. If the reader
// returns several results, their texts are joined.
QString readSymbol(const std::vector<std::vector<QPointF>>& strokes, int first, int last) {
    std::vector<scrivane::Stroke> ink;
    for (int i = first; i <= last; ++i) {
        scrivane::Stroke s;
        for (const QPointF& p : strokes[size_t(i)]) s.push_back({float(p.x()), float(p.y()), 0});
        if (!s.empty()) ink.push_back(std::move(s));
    }
    if (ink.empty() || !reader().IsAvailable()) return {};
    std::vector<scrivane::Result> results;
    if (reader().Recognize(ink, results) <= 0 || results.empty()) return {};
    QString text;
    for (const scrivane::Result& r : results) text += ReadSymbolText(r.text);
    return text;
}

// The ink colour: dark blue, never pure black.
const QColor kInk(0x10, 0x20, 0x80);

// The first pass finds the top of all the ink, the second walks the symbols with x as the pen
// position. Each symbol is read by itself, so one that fails does not affect its neighbours.
void drawLine(const std::vector<std::vector<QPointF>>& strokes, QImage* picture) {
    QPainter painter(picture);
    painter.setRenderHint(QPainter::Antialiasing);
    double left = 1e300, top = 1e300, bottom = -1e300;
    for (const auto& s : strokes)
        for (const QPointF& p : s) {
            left = std::min(left, p.x());
            top = std::min(top, p.y());
            bottom = std::max(bottom, p.y());
        }
    // The start value is still there, so no stroke had a point and there is nothing to draw.
    if (left > 1e299) return;
    QFont font(QStringLiteral("DejaVu Serif"));
    // A picture 200 pixels high gets a 120 pixel font. The lower limit keeps the size positive for
    // very low pictures, where the product would round down to 0.
    font.setPixelSize(std::max(8, int(picture->height() * 0.6)));
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    double x = 8;
    const double baseline = picture->height() / 2.0 + metrics.ascent() / 2.5;
    for (const auto& [first, last] : SplitSymbols(strokes)) {
        const QString text = readSymbol(strokes, first, last);
        if (!text.isEmpty()) {
            painter.setPen(kInk);
            painter.drawText(QPointF(x, baseline), text);
            x += metrics.horizontalAdvance(text) + 2;
            continue;
        }
        // Unread: the symbol's strokes as they were written, moved along the line.
        double l = 1e300, r = -1e300;
        for (int i = first; i <= last; ++i)
            for (const QPointF& p : strokes[size_t(i)]) {
                l = std::min(l, p.x());
                r = std::max(r, p.x());
            }
        painter.setPen(QPen(kInk, 2));
        for (int i = first; i <= last; ++i) {
            const auto& s = strokes[size_t(i)];
            // The shift puts the symbol's left edge at x and the top of the whole line at 0, so
            // heights relative to the other symbols are kept. With l = 100 and x = 40 a point at
            // 100 moves to 40. Nothing is scaled.
            for (size_t k = 1; k < s.size(); ++k)
                painter.drawLine(s[k - 1] - QPointF(l - x, top), s[k] - QPointF(l - x, top));
        }
        // Without points l and r still hold their start values, and their difference would throw x
        // far off the picture.
        if (r > l) x += r - l + 4;
    }
}

// Answers the same calls that Init and Recognize make. The chemistry flag is set by createEngine
// after construction and decides which DISPID and argument count Invoke accepts.
class StandInEngine final : public kp::ComObject<StandInEngine, IDispatch> {
public:
    bool chemistry = false;
    HRESULT GetTypeInfoCount(UINT* count) override {
        if (count) *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(const IID&, const QString*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID id, const IID&, LCID, WORD, DISPPARAMS* params, KpVariant* result, EXCEPINFO*,
                   UINT*) override {
        if (!params) return E_INVALIDARG;
        // The start call succeeds whatever its arguments are; the init text is not read.
        if (id == kDispInit) {
            if (result) *result = KpVariant(true);
            return S_OK;
        }
        const UINT expected = chemistry ? 6 : 8;
        if (id != (chemistry ? kDispChem : kDispMath)) return DISP_E_MEMBERNOTFOUND;
        if (params->cArgs != expected || !params->rgvarg) return DISP_E_BADPARAMCOUNT;
        // Arguments arrive last first, so the point array, the first one, has the highest index.
        // The picture is at index 4 in both forms, because the same four arguments follow it. The
        // array came by reference and is dereferenced before its elements are read.
        const KpVariant array = params->rgvarg[expected - 1].dereferenced();
        kp::ComPtr<IFormwellPicture> picture =
            kp::query<IFormwellPicture>(params->rgvarg[4].unknown());
        if (!picture || !picture->Image() || picture->Image()->isNull()) return E_INVALIDARG;
        std::vector<int32_t> values;
        // All values are converted before drawing begins, so a wrong element fails the call with
        // the picture untouched.
        for (const KpVariant& v : array.arrayElements()) {
            KpVariant n;
            if (FAILED(v.changeType(VT_I4, &n))) return DISP_E_TYPEMISMATCH;
            values.push_back(n.i4());
        }
        drawLine(DecodePointArray(values), picture->Image());
        if (result) *result = KpVariant(int32_t(1));
        return S_OK;
    }
};

// The template parameter yields two plain functions of the signature a class factory takes, each
// with its class fixed. The output is cleared before the checks, so a refused call leaves null
// there. On success detach() passes the reference on to the caller, who must release it.
template <bool Chemistry>
HRESULT createEngine(IUnknown* outer, const IID& iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    if (iid != (Chemistry ? kChemIid : kMathIid) && iid != kp::iidOf<IDispatch>()) return E_NOINTERFACE;
    kp::ComPtr<StandInEngine> engine = StandInEngine::create();
    if (!engine) return E_OUTOFMEMORY;
    engine->chemistry = Chemistry;
    *out = static_cast<IDispatch*>(engine.detach());
    return S_OK;
}

} // namespace

} // namespace kp::formwell

// C linkage keeps the name unmangled and the visibility attribute keeps it exported; LibraryEntry
// looks it up by exactly this name. Just the two formula classes are known, and only a class
// factory can be asked for, not the engine itself.
extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(const CLSID& clsid, const IID& iid,
                                                                            void** out) {
    using namespace kp::formwell;
    if (!out) return E_POINTER;
    *out = nullptr;
    if (clsid != kMathClsid && clsid != kChemClsid) return CLASS_E_CLASSNOTAVAILABLE;
    if (iid != kp::iidOf<IClassFactory>()) return E_NOINTERFACE;
    // The class id is turned into a creation function here; the factory needs no knowledge of it
    // afterwards.
    IClassFactory* factory = kp::ClassFactory::make(clsid == kChemClsid ? &createEngine<true> : &createEngine<false>);
    if (!factory) return E_OUTOFMEMORY;
    *out = factory;
    return S_OK;
}
