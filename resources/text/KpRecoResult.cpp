/*
 * Turns the engine's results into units that can be drawn and hit-tested, and offers the other
 * readings in a menu. MakeResultUnits checks and splits each result and passes the unit to
 * AppendResultUnit, which puts in the spaces. The finished units then feed one of two alternatives
 * lists: AddWordAlternatives for single words, BuildLineAlternatives for whole lines. The matching
 * Show function reads that list, opens the menu and writes the choice into the text box. Both
 * menus share the parent window kept by SetAlternativesParent.
 */
#include "resources/text/KpRecoResult.h"

#include "platform/corvent/KpCorvent.h"
#include "resources/KpStoweryStrings.h"
#include "resources/text/KpCandidateMenu.h"
#include "resources/text/KpItemText.h"

#include <QPainter>

#include <algorithm>
#include <limits>

// --- CRecoResultUnit -------------------------------------------------------------------------

void CRecoResultUnit::Draw(QPainter& painter) {
    const QRectF r = layoutPosition;
    painter.save();
    if (m_text.isEmpty()) {
        QPen pen(QColor::fromRgba(0xFF008000u), 1.0, Qt::DotLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // The pen is 1 wide and reaches 0.5 to each side of its path, so the half-unit inset keeps
        // the frame inside r.
        painter.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
    } else if (IsSpace()) {
        painter.setPen(QPen(QColor::fromRgba(0xFF0000FFu), 1.0));
        // The bracket lies a quarter of the height above the bottom: for r from 0 to 40, b is 30
        // and the two ends rise to 25.
        const double b = r.bottom() - r.height() / 4.0;
        const QPointF line[4] = {{r.left() + 2, b - 5}, {r.left() + 2, b}, {r.right() - 2, b}, {r.right() - 2, b - 5}};
        painter.drawPolyline(line, 4);
    } else {
        painter.setPen(Qt::black);
        painter.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, m_text);
    }
    painter.restore();
}

// A stroke index of -1 means no strokes. id and inkBox keep their values, and the return value is
// the constant -1.
int CRecoResultUnit::Reset() {
    m_text.clear();
    candidates.clear();
    layoutPosition = layoutSize = QRectF();
    firstStroke = lastStroke = -1;
    return -1;
}

bool CRecoResultUnit::ContainsRect(float x, float y, float w, float h) const {
    QRectF r;
    GetLayoutRect(r);
    return r.contains(QRectF(x, y, w, h));
}

bool CRecoResultUnit::ContainsPoint(float x, float y) const {
    QRectF r;
    GetLayoutRect(r);
    // Right and bottom edges are outside, so of two units that touch at x = 10 just the right-hand
    // one contains that point.
    return x >= r.left() && x < r.right() && y >= r.top() && y < r.bottom();
}

bool CRecoResultUnit::ContainsPoint(int x, int y) const { return ContainsPoint(float(x), float(y)); }

bool CRecoResultUnit::IntersectsRect(float x, float y, float w, float h) const {
    QRectF r;
    GetLayoutRect(r);
    return r.intersects(QRectF(x, y, w, h));
}

void CRecoResultUnit::GetBounds(QRectF& out) const {
    out = QRectF();
    GetLayoutRect(out);
}

// Combines two fields: the corner comes from layoutPosition, moved down by layoutSize.y(), and the
// size from layoutSize. A position of (10, 100) with a layoutSize of (0, 5, 40, 20) gives (10,
// 105, 40, 20). The hit tests and GetBounds all go through here.
void CRecoResultUnit::GetLayoutRect(QRectF& out) const {
    out = QRectF(layoutPosition.x(), layoutPosition.y() + layoutSize.y(), layoutSize.width(), layoutSize.height());
}

namespace kp::stowery {

namespace {
QWidget*& alternativesParent() {
    static QWidget* parent = nullptr;
    return parent;
}
} // namespace

void SetAlternativesParent(QWidget* parent) { alternativesParent() = parent; }

void SplitCandidateText(const QString& text, QStringList& list) {
    CDocHelper::CStringVectorFromStringWithoutNull(text, QString::fromLatin1(scrivane::kCandidateSeparator), list);
}

void AppendResultUnit(RecoResultList& list, std::unique_ptr<CRecoResultUnit> unit, bool spacing) {
    if (!unit) return;
    // The space goes in before the next word, so the list neither starts nor ends with one made
    // here, and a space already at the end is not doubled.
    if (spacing && !list.empty() && !list.back()->IsSpace()) {
        auto space = std::make_unique<CRecoResult>();
        space->SetText(QStringLiteral(" "));
        list.push_back(std::move(space));
    }
    list.push_back(std::move(unit));
}

QRectF UnionStrokeBounds(const std::vector<TevInputStroke*>& strokes, int first, int last) {
    last = std::min(last, int(strokes.size()) - 1);
    first = std::max(first, 0);
    // Also taken for an empty stroke list, where last has become -1.
    if (first > last) return QRectF(0, 0, 0, 0);
    QRectF r;
    for (int i = first; i <= last; ++i) {
        if (!strokes[size_t(i)]) continue;
        const QRectF b = strokes[size_t(i)]->GetBounds();
        // The first box replaces the null rectangle instead of being united with it; null entries
        // in the list add nothing.
        r = r.isNull() ? b : r.united(b);
    }
    return r;
}

int MakeResultUnits(const std::vector<scrivane::Result>& results, int passCount, int offset, int idBase, bool spacing,
                    const std::function<QRectF(int, int)>& inkBox, RecoResultList& units) {
    int made = 0;
    for (size_t i = 0; i < results.size(); ++i) {
        const scrivane::Result& r = results[i];
        // Strokes the pass did not hand over: the result is not trusted.
        if (r.firstStroke < 0 || r.lastStroke < r.firstStroke || r.lastStroke >= passCount) continue;
        QStringList candidates;
        SplitCandidateText(QString::fromUtf8(r.text.data(), qsizetype(r.text.size())), candidates);
        if (candidates.isEmpty()) continue;
        auto unit = std::make_unique<CRecoResult>();
        // i counts skipped results too, so with idBase 10 and the second of three results skipped
        // the ids are 10 and 12. The sum is made in 64 bits and then narrowed.
        unit->id = int(int64_t(idBase) + int64_t(i));
        unit->SetText(candidates.front());
        unit->candidates = candidates;
        // The engine numbers strokes within the pass; offset moves them to the caller's numbering,
        // which inkBox expects.
        unit->firstStroke = r.firstStroke + offset;
        unit->lastStroke = r.lastStroke + offset;
        if (inkBox) unit->inkBox = inkBox(unit->firstStroke, unit->lastStroke);
        AppendResultUnit(units, std::move(unit), spacing);
        ++made;
    }
    return made;
}

void AddWordAlternatives(WordAlternativesList& list, const CRecoResultUnit& unit) {
    // Appending first ensures that the loop finds a match. When the word was there already, the
    // older record takes the candidates and the new one stays empty; ShowWordAlternatives also
    // stops at the first match.
    list.push_back({unit.m_text, {}});
    for (WordAlternatives& record : list) {
        if (record.word != unit.m_text) continue;
        for (const QString& c : unit.candidates)
            if (!record.alternatives.contains(c)) record.alternatives.append(c);
        break;
    }
}

void BuildLineAlternatives(WordAlternativesList& list, const RecoResultList& units) {
    list.clear();
    int smallest = std::numeric_limits<int>::max();
    bool anyWord = false;
    for (const auto& u : units) {
        if (u->IsSpace()) continue;
        anyWord = true;
        smallest = std::min(smallest, int(u->candidates.size()));
    }
    if (!anyWord) return;
    const int m = smallest - 1;
    for (int j = 0; j < m; ++j) {
        QString line;
        for (const auto& u : units) line += u->IsSpace() ? QStringLiteral(" ") : u->candidates[j];
        list.push_back({line, {}});
    }
}

bool ShowWordAlternatives(CKpItemText* textBox, const WordAlternativesList& list, const QString& word, int start,
                          int end) {
    if (!textBox) return false;
    auto record = std::find_if(list.begin(), list.end(), [&](const WordAlternatives& r) { return r.word == word; });
    if (record == list.end()) return false;
    // The first alternative is the word as it was put in.
    const QStringList offered = record->alternatives.mid(1);
    if (offered.isEmpty()) return false;
    textBox->ClearGlyphList();
    const int chosen = ShowCandidateMenu(offered, alternativesParent(), std::nullopt, false);
    // The menu's answer counts from 1; anything outside the offered entries is taken as no choice.
    if (chosen < 1 || chosen > offered.size()) return false;
    textBox->ReplaceWithAlternative(offered[chosen - 1], start, end);
    return true;
}

int ShowLineAlternatives(CKpItemText* textBox, const WordAlternativesList& list, std::optional<QPoint> at, int start,
                         int end) {
    if (!textBox || list.empty()) return 3;
    textBox->ClearGlyphList();
    QStringList entries;
    for (size_t i = 1; i < list.size(); ++i) entries.append(list[i].word);
    entries.append(StoweryString(204));
    const int chosen = ShowCandidateMenu(entries, alternativesParent(), at, true);
    if (chosen == int(entries.size())) return 2;
    if (chosen < 1 || chosen > int(entries.size())) return 0;
    textBox->ReplaceWithAlternative(entries[chosen - 1], start, end);
    return 1;
}

} // namespace kp::stowery
