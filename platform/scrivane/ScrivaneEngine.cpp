/*
 * Turns pen strokes into text with two kinds of reader, picked by the current language. Recognize
 * sends Chinese and Japanese ink through stroke grouping to a zinnia model, and Latin ink through
 * DrawInk to Tesseract, whose word boxes are mapped back to canvas coordinates so that strokes can
 * be matched to words. Both paths end in JoinCandidates and append to the caller's results. The
 * readers load their model on first use and remember a failure until a new path is set, so that
 * cost falls on IsAvailable or Recognize.
 */
#include "platform/scrivane/ScrivaneEngine.h"

#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>

#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>
#include <zinnia.h>

#include <algorithm>
#include <cmath>
#include <set>

Q_LOGGING_CATEGORY(lcScrivane, "kp.scrivane")

namespace scrivane {

namespace {

// Besides NaN and infinity this refuses coordinates of 1e7 and beyond, which keeps later sizes
// within an int: ink nearly 2e7 wide at DrawInk's largest scale of 8 gives about 1.6e8 pixels.
bool finitePoint(const InkPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x) < 1e7f && std::fabs(p.y) < 1e7f; }

QRectF unite(const QRectF& a, const QRectF& b) {
    if (a.isNull()) return b;
    if (b.isNull()) return a;
    return a.united(b);
}

QRectF boundsOf(const std::vector<Stroke>& strokes, int first, int last) {
    QRectF r;
    for (int i = first; i <= last; ++i) r = unite(r, StrokeBounds(strokes[size_t(i)]));
    return r;
}

constexpr const char* kInstalledChinese = "/usr/share/tegaki/models/zinnia/handwriting-zh_CN.model";
constexpr const char* kInstalledJapanese = "/usr/share/tegaki/models/zinnia/handwriting-ja.model";

} // namespace

// A null result is reserved for strokes with no finite point, so the far edge is pushed out by at
// least 0.001: a dot at (500, 300) gives a box 0.001 wide and high, which callers still count as
// ink.
QRectF StrokeBounds(const Stroke& stroke) {
    bool any = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (const InkPoint& p : stroke) {
        if (!finitePoint(p)) continue;
        if (!any) {
            x0 = x1 = p.x;
            y0 = y1 = p.y;
            any = true;
        } else {
            x0 = std::min(x0, double(p.x));
            x1 = std::max(x1, double(p.x));
            y0 = std::min(y0, double(p.y));
            y1 = std::max(y1, double(p.y));
        }
    }
    if (!any) return {};
    // A dot or a straight line still has an extent.
    return QRectF(QPointF(x0, y0), QPointF(std::max(x1, x0 + 1e-3), std::max(y1, y0 + 1e-3)));
}

// One pass in writing order keeps the box of the open group and closes it when the next stroke
// lies too far off. With a line height of 100 and a group spanning 0 to 80, a stroke starting at
// 121 passes the gap limit of 120; a stroke from 60 to 130 passes the width limit of 125 and
// starts right of the middle, 40.
std::vector<std::pair<int, int>> GroupStrokesIntoCharacters(const std::vector<Stroke>& strokes) {
    std::vector<std::pair<int, int>> groups;
    if (strokes.empty()) return groups;
    QRectF all;
    for (const Stroke& s : strokes) all = unite(all, StrokeBounds(s));
    // The line height; a flat line (a row of dashes) counts as at least a
    // twentieth of its length.
    const double height = all.isNull() ? 1.0 : std::max({all.height(), all.width() / 20.0, 1.0});
    QRectF current;
    int start = 0;
    for (int i = 0; i < int(strokes.size()); ++i) {
        const QRectF b = StrokeBounds(strokes[size_t(i)]);
        // A stroke without bounds never splits, and i > start keeps a group from being closed
        // while it is empty.
        if (i > start && !b.isNull() && !current.isNull()) {
            const bool gap = b.left() > current.right() + 0.4 * height;
            const bool tooWide = b.right() - current.left() > 1.25 * height && b.left() > current.center().x();
            if (gap || tooWide) {
                groups.emplace_back(start, i - 1);
                start = i;
                current = QRectF();
            }
        }
        current = unite(current, b);
    }
    groups.emplace_back(start, int(strokes.size()) - 1);
    return groups;
}

// Scale and origin are set together so that callers can undo the drawing. Ink 1000 wide and 200
// high at a line height of 40 gets scale 0.2 and a margin of 20 pixels: the picture is 240 by 80
// and its origin lies 20 / 0.2 = 100 canvas units left of and above the ink. The image stays null
// when there is no ink or the size is out of range.
InkPicture DrawInk(const std::vector<Stroke>& strokes, int lineHeight) {
    InkPicture out;
    QRectF all;
    for (const Stroke& s : strokes) all = unite(all, StrokeBounds(s));
    if (all.isNull()) return out;
    const double h = std::max(all.height(), 1.0);
    out.scale = std::clamp(double(lineHeight) / h, 0.02, 8.0);
    const int pad = lineHeight / 2;
    const int width = int(std::ceil(all.width() * out.scale)) + 2 * pad;
    const int height = int(std::ceil(all.height() * out.scale)) + 2 * pad;
    if (width <= 0 || height <= 0 || width > 20000 || height > 4000) return out;
    out.origin = QPointF(all.left() - pad / out.scale, all.top() - pad / out.scale);
    out.image = QImage(width, height, QImage::Format_Grayscale8);
    out.image.fill(Qt::white);
    QPainter painter(&out.image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(Qt::black, std::max(2.0, lineHeight / 10.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (const Stroke& s : strokes) {
        QPainterPath path;
        bool started = false;
        for (const InkPoint& p : s) {
            if (!finitePoint(p)) continue;
            const QPointF q((p.x - out.origin.x()) * out.scale, (p.y - out.origin.y()) * out.scale);
            if (!started) {
                path.moveTo(q);
                // The tiny segment makes a stroke of a single point, such as the dot of an i, show
                // up as a round dot; a move alone draws nothing.
                path.lineTo(q + QPointF(0.01, 0.01));
                started = true;
            } else {
                path.lineTo(q);
            }
        }
        painter.drawPath(path);
    }
    return out;
}

// The distance is 0 inside a word's extent, and a tie goes to the earlier word because only a
// smaller distance replaces the best. With words at 0 to 50 and 70 to 120, a stroke centred at 58
// is 8 from the first and 12 from the second, so it goes to the first.
std::vector<std::pair<int, int>> AssignStrokesToWords(const std::vector<Stroke>& strokes,
                                                      const std::vector<std::pair<double, double>>& words) {
    std::vector<std::pair<int, int>> ranges(words.size(), {-1, -1});
    if (words.empty()) return ranges;
    for (int i = 0; i < int(strokes.size()); ++i) {
        const QRectF b = StrokeBounds(strokes[size_t(i)]);
        if (b.isNull()) continue;
        const double mid = b.center().x();
        size_t best = 0;
        double bestDistance = -1;
        for (size_t w = 0; w < words.size(); ++w) {
            const double d = mid < words[w].first ? words[w].first - mid : (mid > words[w].second ? mid - words[w].second : 0.0);
            if (bestDistance < 0 || d < bestDistance) {
                bestDistance = d;
                best = w;
            }
        }
        // A range runs from the lowest to the highest stroke given to the word, so a dot added at
        // the end of the line stretches it over strokes of other words, and ranges may overlap.
        auto& r = ranges[best];
        if (r.first < 0 || i < r.first) r.first = i;
        if (r.second < 0 || i > r.second) r.second = i;
    }
    return ranges;
}

// The first of several equal candidates keeps its place, so the ranking survives. A candidate that
// contains the separator is left out because the joined text could not be split correctly again.
std::string JoinCandidates(const std::vector<std::string>& candidates) {
    std::string out;
    std::set<std::string> seen;
    for (const std::string& c : candidates) {
        if (c.empty() || c.find(kCandidateSeparator) != std::string::npos || !seen.insert(c).second) continue;
        if (!out.empty()) out += kCandidateSeparator;
        out += c;
    }
    return out;
}

// --- zinnia ---------------------------------------------------------------------------------

class ZinniaReader {
public:
    explicit ZinniaReader(std::string path) : m_path(std::move(path)) {}
    void setPath(const std::string& path) {
        m_path = path;
        m_recognizer.reset();
        m_failed = false;
    }
    // Opens the model once. A failure is remembered, so a missing file is neither tried nor logged
    // again on each recognition.
    bool ready() {
        if (m_recognizer) return true;
        if (m_failed) return false;
        std::unique_ptr<zinnia::Recognizer> r(zinnia::Recognizer::create());
        if (!r || !r->open(m_path.c_str())) {
            qCWarning(lcScrivane) << "character model cannot be opened:" << m_path.c_str();
            m_failed = true;
            return false;
        }
        m_recognizer = std::move(r);
        return true;
    }
    // The candidates for strokes first .. last, best first.
    std::vector<std::string> classify(const std::vector<Stroke>& strokes, int first, int last, size_t nbest) {
        std::vector<std::string> out;
        if (!ready()) return out;
        const QRectF box = boundsOf(strokes, first, last);
        if (box.isNull()) return out;
        // The character centred in a square of its larger side, as the
        // models were trained on whole character cells.
        constexpr double kCell = 1000.0;
        // For a box 200 wide and 100 high with its corner at (0, 0), side is 230, scale about 4.35
        // and the origin (-15, -65), so x runs from 65 to 935 and y from 283 to 717, leaving a
        // margin all round.
        const double side = std::max(box.width(), box.height()) * 1.15;
        const double scale = kCell / std::max(side, 1e-3);
        const double ox = box.center().x() - side / 2, oy = box.center().y() - side / 2;
        std::unique_ptr<zinnia::Character> c(zinnia::Character::create());
        c->set_width(size_t(kCell));
        c->set_height(size_t(kCell));
        size_t id = 0;
        for (int i = first; i <= last; ++i) {
            bool any = false;
            for (const InkPoint& p : strokes[size_t(i)]) {
                if (!finitePoint(p)) continue;
                const int x = int(std::lround(std::clamp((p.x - ox) * scale, 0.0, kCell)));
                const int y = int(std::lround(std::clamp((p.y - oy) * scale, 0.0, kCell)));
                c->add(id, x, y);
                any = true;
            }
            if (any) ++id;
        }
        if (id == 0) return out;
        std::unique_ptr<zinnia::Result> result(m_recognizer->classify(*c, nbest));
        if (!result) return out;
        for (size_t i = 0; i < result->size(); ++i)
            if (result->value(i)) out.emplace_back(result->value(i));
        return out;
    }

private:
    std::string m_path;
    std::unique_ptr<zinnia::Recognizer> m_recognizer;
    bool m_failed = false;
};

// --- Tesseract ------------------------------------------------------------------------------

class TesseractReader {
public:
    void setFolder(const std::string& folder) {
        m_folder = folder;
        m_api.reset();
        m_failed = false;
    }
    bool ready() {
        if (m_api) return true;
        if (m_failed) return false;
        auto api = std::make_unique<tesseract::TessBaseAPI>();
        // Quiet: its messages would reach the program's standard error.
        api->SetVariable("debug_file", "/dev/null");
        if (api->Init(m_folder.empty() ? nullptr : m_folder.c_str(), "eng", tesseract::OEM_LSTM_ONLY) != 0) {
            qCWarning(lcScrivane) << "the Latin model cannot be loaded from" << (m_folder.empty() ? "its installed folder" : m_folder.c_str());
            m_failed = true;
            return false;
        }
        // wordCandidates takes its alternatives from the per-character choices that this mode has
        // the LSTM engine keep.
        api->SetVariable("lstm_choice_mode", "2");
        m_api = std::move(api);
        return true;
    }
    // False means that the model or the recognition failed; ink that gives no picture or no words
    // is a success that adds nothing.
    bool read(const std::vector<Stroke>& strokes, std::vector<Result>& results) {
        if (!ready()) return false;
        const InkPicture picture = DrawInk(strokes);
        if (picture.image.isNull()) return true;
        // The line recogniser opens a team of OpenMP threads for every step
        // of a line and each step waits for the whole team: on a machine busy
        // with other work a word that takes a second then takes minutes. One
        // thread (no parallel region active on this thread) reads the writing
        // at the same pace whatever the machine does.
        omp_set_max_active_levels(0);
        m_api->SetPageSegMode(tesseract::PSM_SINGLE_LINE);
        // Rows of a QImage are padded to a multiple of four bytes, so the row length is passed
        // apart from the width: 241 grey pixels take 244 bytes.
        m_api->SetImage(picture.image.constBits(), picture.image.width(), picture.image.height(), 1,
                        int(picture.image.bytesPerLine()));
        if (m_api->Recognize(nullptr) != 0) {
            m_api->Clear();
            return false;
        }
        struct Word {
            std::vector<std::string> candidates;
            std::pair<double, double> extent;
        };
        // The iterator reads data held by m_api, so each word's text and extent are copied out
        // here before Clear.
        std::vector<Word> words;
        std::unique_ptr<tesseract::ResultIterator> it(m_api->GetIterator());
        if (it) {
            do {
                // In a do-while loop, continue goes to the condition, so a skipped word still
                // advances the iterator.
                if (it->Empty(tesseract::RIL_WORD)) continue;
                int l = 0, t = 0, r = 0, b = 0;
                if (!it->BoundingBox(tesseract::RIL_WORD, &l, &t, &r, &b)) continue;
                Word w;
                // With scale 0.2 and an origin of -100, a box edge at pixel 20 becomes 20 / 0.2 -
                // 100 = 0 on the canvas.
                w.extent = {l / picture.scale + picture.origin.x(), r / picture.scale + picture.origin.x()};
                w.candidates = wordCandidates(*it);
                if (!w.candidates.empty()) words.push_back(std::move(w));
            } while (it->Next(tesseract::RIL_WORD));
        }
        m_api->Clear();
        std::vector<std::pair<double, double>> extents;
        for (const Word& w : words) extents.push_back(w.extent);
        const auto ranges = AssignStrokesToWords(strokes, extents);
        for (size_t i = 0; i < words.size(); ++i) {
            if (ranges[i].first < 0) continue;
            Result r;
            r.text = JoinCandidates(words[i].candidates);
            r.firstStroke = ranges[i].first;
            r.lastStroke = ranges[i].second;
            if (!r.text.empty()) results.push_back(std::move(r));
        }
        return true;
    }

private:
    // The word as read, then the word with one character replaced by its
    // next choice, the closest choices first.
    static std::vector<std::string> wordCandidates(const tesseract::ResultIterator& wordStart) {
        struct Symbol {
            std::string best;
            std::vector<std::pair<std::string, float>> others;
        };
        std::vector<Symbol> symbols;
        tesseract::ResultIterator it(wordStart);
        do {
            std::unique_ptr<char[]> text(it.GetUTF8Text(tesseract::RIL_SYMBOL));
            if (!text) continue;
            Symbol s;
            s.best = text.get();
            const float bestConfidence = it.Confidence(tesseract::RIL_SYMBOL);
            tesseract::ChoiceIterator choices(it);
            do {
                const char* c = choices.GetUTF8Text();
                if (c && s.best != c) s.others.emplace_back(c, bestConfidence - choices.Confidence());
            } while (choices.Next());
            // The loop condition tests for the word's last character before it moves, so the walk
            // does not run on into the next word.
            symbols.push_back(std::move(s));
        } while (!it.IsAtFinalElement(tesseract::RIL_WORD, tesseract::RIL_SYMBOL) && it.Next(tesseract::RIL_SYMBOL));
        std::string best;
        for (const Symbol& s : symbols) best += s.best;
        std::vector<std::string> out;
        if (best.empty()) return out;
        out.push_back(best);
        struct Variant {
            float gap;
            std::string text;
        };
        std::vector<Variant> variants;
        for (size_t i = 0; i < symbols.size(); ++i) {
            for (const auto& [text, gap] : symbols[i].others) {
                std::string v;
                for (size_t j = 0; j < symbols.size(); ++j) v += j == i ? text : symbols[j].best;
                variants.push_back({gap, v});
            }
        }
        // For "cat" with e for c at gap 12 and l for t at gap 5, the order becomes "cat", "cal",
        // "eat". Equal gaps keep the order of the characters in the word.
        std::stable_sort(variants.begin(), variants.end(), [](const Variant& a, const Variant& b) { return a.gap < b.gap; });
        for (const Variant& v : variants) {
            if (out.size() >= size_t(ScrivaneEngine::kCandidates)) break;
            if (std::find(out.begin(), out.end(), v.text) == out.end()) out.push_back(v.text);
        }
        return out;
    }

    std::string m_folder;
    std::unique_ptr<tesseract::TessBaseAPI> m_api;
    bool m_failed = false;
};

// --- the engine -----------------------------------------------------------------------------

ScrivaneEngine::ScrivaneEngine()
    : m_chinese(std::make_unique<ZinniaReader>(kInstalledChinese)),
      m_japanese(std::make_unique<ZinniaReader>(kInstalledJapanese)),
      m_latin(std::make_unique<TesseractReader>()) {}

// Defined here, where the reader types are complete, because the unique_ptr members must be able
// to delete them.
ScrivaneEngine::~ScrivaneEngine() = default;

// The low ten bits of a LANGID are the primary language, so regional variants count too: 0x409 and
// 0x809 both give 0x09.
bool ScrivaneEngine::IsLatinLanguage(uint16_t language) {
    switch (language & 0x3FF) {
    case 0x09: // English
    case 0x07: // German
    case 0x0C: // French
    case 0x0A: // Spanish
    case 0x10: // Italian
    case 0x13: // Dutch
    case 0x16: // Portuguese
    case 0x06: // Danish
    case 0x14: // Norwegian
    case 0x1D: // Swedish
    case 0x0B: // Finnish
    case 0x15: // Polish
    case 0x05: // Czech
    case 0x21: // Indonesian
    case 0x3E: // Malay
        return true;
    default:
        return false;
    }
}

// The whole LANGID has to match, unlike in the Latin test, so another Chinese variant such as
// 0x404 finds no model.
ZinniaReader* ScrivaneEngine::zinniaFor(uint16_t language) {
    if (language == 0x804) return m_chinese.get();
    if (language == 0x411) return m_japanese.get();
    return nullptr;
}

void ScrivaneEngine::SetRecoLanguage(uint16_t language) {
    if (zinniaFor(language) || IsLatinLanguage(language)) m_language = language;
    else qCInfo(lcScrivane) << "no model reads language" << Qt::hex << language << "- the language stays";
}

void ScrivaneEngine::SetModelPath(int32_t kind, const char* path) {
    const std::string p = path ? path : "";
    switch (kind) {
    case ModelChinese: m_chinese->setPath(p.empty() ? kInstalledChinese : p); break;
    case ModelJapanese: m_japanese->setPath(p.empty() ? kInstalledJapanese : p); break;
    case ModelLatin: m_latin->setFolder(p); break;
    default: break;
    }
}

int32_t ScrivaneEngine::IsAvailable() {
    if (ZinniaReader* z = zinniaFor(m_language)) return z->ready() ? 1 : 0;
    if (IsLatinLanguage(m_language)) return m_latin->ready() ? 1 : 0;
    return 0;
}

// No strokes is a success even without a model, while a model that cannot be loaded answers 0.
int32_t ScrivaneEngine::Recognize(const std::vector<Stroke>& strokes, std::vector<Result>& results) {
    if (strokes.empty()) return 1;
    if (ZinniaReader* z = zinniaFor(m_language)) {
        if (!z->ready()) return 0;
        // Results come in writing order, and a character without a candidate is skipped, so the
        // reported stroke ranges may have holes between them.
        for (const auto& [first, last] : GroupStrokesIntoCharacters(strokes)) {
            const std::string text = JoinCandidates(z->classify(strokes, first, last, size_t(kCandidates)));
            if (text.empty()) continue;
            results.push_back({text, first, last});
        }
        return 1;
    }
    if (IsLatinLanguage(m_language)) return m_latin->read(strokes, results) ? 1 : 0;
    return 0;
}

} // namespace scrivane
