// The units a recognition pass makes from the engine's results, one per
// recognised word or character (and a space unit between words where the
// language puts spaces), and the word and line alternatives kept beside
// them, from which the candidate menu is filled when the user taps a
// recognised word or after ink on the slide was read.
#pragma once

#include "platform/scrivane/Scrivane.h"
#include "resources/text/KpHwInputStroke.h"

#include <QPoint>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QWidget;
class CKpItemText;

class CRecoResultUnit {
public:
    CRecoResultUnit() = default;
    CRecoResultUnit(const CRecoResultUnit&) = delete;
    CRecoResultUnit& operator=(const CRecoResultUnit&) = delete;
    virtual ~CRecoResultUnit() = default;

    virtual void SetText(const QString& text) { m_text = text; }
    // A dotted green frame for an empty text, a blue bracket for a space,
    // else the text, in the layout rectangle.
    virtual void Draw(QPainter& painter);
    virtual int Reset();
    virtual bool ContainsRect(float x, float y, float width, float height) const;
    virtual bool ContainsPoint(float x, float y) const;
    virtual bool ContainsPoint(int x, int y) const;
    virtual bool IntersectsRect(float x, float y, float width, float height) const;
    virtual void GetBounds(QRectF& out) const;
    virtual void GetLayoutRect(QRectF& out) const;

    bool IsSpace() const { return m_text == QLatin1String(" "); }

    int id = 0;
    QString m_text;
    QStringList candidates;
    int firstStroke = -1;
    int lastStroke = -1;
    QRectF layoutPosition;
    QRectF layoutSize;
    QRectF inkBox;
};

class CRecoResult : public CRecoResultUnit {};

// Owns its units.
using RecoResultList = std::vector<std::unique_ptr<CRecoResultUnit>>;

struct WordAlternatives {
    QString word;
    QStringList alternatives;
};
using WordAlternativesList = std::vector<WordAlternatives>;

namespace kp::stowery {

// The engine's "|$|"-joined candidates, in order, empty pieces dropped.
void SplitCandidateText(const QString& text, QStringList& list);

// Appends the unit; with spacing a space unit goes in first when the list
// ends in a word.
void AppendResultUnit(RecoResultList& list, std::unique_ptr<CRecoResultUnit> unit, bool spacing);

// The union of the bounds of strokes first .. last (last cut to the last
// stroke, first below 0 taken as 0); an empty rectangle at 0, 0 when no
// stroke is left.
QRectF UnionStrokeBounds(const std::vector<TevInputStroke*>& strokes, int first, int last);

// Makes the units of one pass: results whose text gives candidates and
// whose strokes lie within the pass (0 .. passCount - 1, first <= last) become
// units; others are skipped. A unit's id is idBase + the result's position,
// its strokes the result's plus offset, its ink box inkBox(first, last) of
// those. The number of units appended (space units not counted).
int MakeResultUnits(const std::vector<scrivane::Result>& results, int passCount, int offset, int idBase, bool spacing,
                    const std::function<QRectF(int, int)>& inkBox, RecoResultList& units);

// After a pen pass, for an inserted unit: a record for its text is
// appended; the first record of that word then receives each of the unit's
// candidates it does not hold yet.
void AddWordAlternatives(WordAlternativesList& list, const CRecoResultUnit& unit);

// After a pass over slide ink: the list is replaced by the lines built from
// the units' candidates, line j joining each word unit's candidate j (a
// space unit gives " "), for j below the smallest candidate count less one.
void BuildLineAlternatives(WordAlternativesList& list, const RecoResultList& units);

// The window the menus belong to (the main window); null by default.
void SetAlternativesParent(QWidget* parent);

// A tap on a recognised word: offers the first record's alternatives after
// the word itself at the cursor; a choice replaces characters start .. end
// of the text box. True when an entry was chosen.
bool ShowWordAlternatives(CKpItemText* textBox, const WordAlternativesList& list, const QString& word, int start,
                          int end);

// The line alternatives after reading slide ink: lines 1 .. n-1 and
// "Cancel" (a command entry) at the point. 3: no text box or no lines; 2:
// "Cancel" (told by its place, so a line reading "Cancel" stays a line);
// 1: a line chosen and put in; 0: dismissed.
int ShowLineAlternatives(CKpItemText* textBox, const WordAlternativesList& list, std::optional<QPoint> at, int start,
                         int end);

} // namespace kp::stowery
