/*
 * Shows the pens of a list as scrolling rows and lets named calls edit them. CallFunction takes a
 * request apart, changes m_pens and m_selected, then has keepSelectedShown adjust m_first before
 * it asks for a new frame. Painting and clicking both place rows through rowRect, so what is drawn
 * and what is hit agree. m_selected is -1 or an index into m_pens, and m_first is the index of the
 * top row. A click reports its pen through FsCommand, while the wheel changes m_first alone.
 */
#include "platform/flash/panels/KpPenListPanel.h"

#include "platform/flash/KpFlashInvoke.h"
#include "platform/flash/KpMovieHost.h"

#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <pugixml.hpp>

#include <algorithm>
#include <mutex>

Q_LOGGING_CATEGORY(lcPenList, "kp.flash.penlist")

namespace kp::flash {

namespace {
// Limits both the stroke and the room samplePath leaves at its ends; 14 stays below 16, the least
// row height ReadData asks for.
constexpr double kMaxListWidth = 14;
}

void RegisterPenListPanel() {
    static std::once_flag once;
    std::call_once(once, [] {
        KpMovieHost::RegisterPanel(QStringLiteral("PenList.swf"),
                                   [](QWidget* parent) { return new CKpPenListPanel(parent); });
    });
}

CKpPenListPanel::CKpPenListPanel(QWidget* parent) : CKpControlPanel(parent) {
    SetWindowForm(false, false);
}

bool CKpPenListPanel::ReadData(const pugi::xml_node& root) {
    CKpControlPanel::ReadData(root);
    const pugi::xml_node rows = root.child("Rows");
    const auto height = ReadNumber(rows, "height", 16, 200, 36);
    // Fails the load before m_rowHeight changes. visibleRows divides by that field, so it must
    // never become 0.
    if (!height) {
        qCInfo(lcPenList) << "pen list data with a bad row height";
        return false;
    }
    m_rowHeight = *height;
    // A missing or unreadable colour makes an invalid QColor, and the default from the header then
    // stays.
    const QColor back(QString::fromUtf8(root.attribute("background").value()));
    if (back.isValid()) m_background = back;
    const QColor mark(QString::fromUtf8(rows.attribute("selected").value()));
    if (mark.isValid()) m_mark = mark;
    return true;
}

// Counts whole rows only: a height of 200 with rows of 36 gives 5. The floor of 1 serves a panel
// lower than one row.
int CKpPenListPanel::visibleRows() const {
    return std::max(1, height() / m_rowHeight);
}

QRect CKpPenListPanel::rowRect(int index) const {
    if (index < 0 || index >= m_pens.size()) return QRect();
    // The rectangle may lie outside the panel: with m_first 3 and rows of 36, index 2 starts at y
    // -36.
    return QRect(0, (index - m_first) * m_rowHeight, width(), m_rowHeight);
}

QPainterPath CKpPenListPanel::samplePath(int index) const {
    const QRect r = rowRect(index);
    if (r.isEmpty()) return QPainterPath();
    // The ends move in by the drawn width, which leaves room for caps that reach past the path.
    const double w = std::min(m_pens[index].width, kMaxListWidth);
    const QPointF a(r.left() + 10 + w, r.center().y() + 0.5);
    const QPointF b(r.right() - 10 - w, r.center().y() + 0.5);
    QPainterPath path(a);
    path.lineTo(b);
    return path;
}

void CKpPenListPanel::keepSelectedShown() {
    const int rows = visibleRows();
    // The inner max keeps the upper bound at 0 or more, which std::clamp needs: 3 pens in 5 rows
    // would give -2.
    m_first = std::clamp(m_first, 0, std::max(0, int(m_pens.size()) - rows));
    if (m_selected < 0) return;
    if (m_selected < m_first) m_first = m_selected;
    // Scrolls just far enough to make the selected row the last whole one: selected 7 with 5 rows
    // gives m_first 3.
    if (m_selected >= m_first + rows) m_first = m_selected - rows + 1;
}

bool CKpPenListPanel::addPen(QStringView text) {
    const std::optional<KpPenSample> pen = ParsePenText(text);
    if (!pen) {
        qCInfo(lcPenList) << "pen text ignored:" << text.left(80).toString();
        return false;
    }
    if (m_pens.size() >= kMaxPens) {
        qCInfo(lcPenList) << "pens beyond" << kMaxPens << "not shown";
        return false;
    }
    m_pens.append(*pen);
    return true;
}

// addPen fails for a bad text and for a full list alike, so the loop checks the size too: a bad
// text is passed over, a full list ends the loop after one log line.
void CKpPenListPanel::setPens(QStringView text) {
    m_pens.clear();
    for (const QString& piece : SplitPenList(text))
        if (!addPen(piece) && m_pens.size() >= kMaxPens) break;
    m_selected = m_pens.isEmpty() ? -1 : 0;
    m_first = 0;
}

void CKpPenListPanel::moveSelected(int offset) {
    const int target = m_selected + offset;
    if (m_selected < 0 || m_selected >= m_pens.size() || target < 0 || target >= m_pens.size()) {
        qCInfo(lcPenList) << "no pen to move";
        return;
    }
    m_pens.move(m_selected, target);
    // The selection follows the pen, so repeated calls carry the same pen further.
    m_selected = target;
}

QString CKpPenListPanel::CallFunction(const QString& request) {
    const std::optional<KpRawInvoke> call = ReadRawInvoke(request);
    if (!call) {
        qCInfo(lcPenList) << "not a call:" << request.left(80);
        return QString();
    }
    const QString& name = call->name;
    const QStringView argument(call->argument);
    // The single-pen calls carry ";" before the pen text.
    const QStringView penText = argument.startsWith(u';') ? argument.sliced(1) : argument;
    if (name == u"setPenList") {
        setPens(argument);
    } else if (name == u"onAddPen") {
        addPen(penText);
    } else if (name == u"onDelPen") {
        if (m_selected >= 0 && m_selected < m_pens.size()) {
            m_pens.removeAt(m_selected);
            m_selected = m_pens.isEmpty() ? -1 : 0;
        } else {
            qCInfo(lcPenList) << "no pen to delete";
        }
    } else if (name == u"onUpMovePen") {
        moveSelected(-1);
    } else if (name == u"onDownMovePen") {
        moveSelected(+1);
    } else if (name == u"onUpdatePen") {
        const std::optional<KpPenSample> pen = ParsePenText(penText);
        if (!pen || m_selected < 0 || m_selected >= m_pens.size())
            qCInfo(lcPenList) << "pen update ignored:" << penText.left(80).toString();
        else
            m_pens[m_selected] = *pen;
    } else {
        qCInfo(lcPenList) << "no function" << name.left(60);
        return QString();
    }
    // Known names get here even when their text was refused; an unknown one has returned already.
    // Deleting or moving may have left m_first out of range, so this comes before the frame.
    keepSelectedShown();
    RequestFrame();
    return QString();
}

void CKpPenListPanel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint p = event->position().toPoint();
    // The extra row takes in the one cut off at the bottom edge: at height 200 and rows of 36, the
    // sixth row shows 20 pixels and can be clicked.
    for (int i = m_first; i < m_pens.size() && i < m_first + visibleRows() + 1; ++i)
        if (rowRect(i).contains(p)) {
            m_selected = i;
            update();
            emit FsCommand(QStringLiteral("onSelectPen"), QString::number(i));
            return;
        }
}

void CKpPenListPanel::wheelEvent(QWheelEvent* event) {
    // Qt reports 120 for one notch of a common wheel, positive when turned away from the user.
    // Smaller turns round to 0 and are dropped, not added up.
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0) return;
    // The selected pen may scroll out of sight here; the next accepted call brings it back.
    m_first = std::clamp(m_first - steps, 0, std::max(0, int(m_pens.size()) - visibleRows()));
    update();
}

void CKpPenListPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), m_background);
    p.setRenderHint(QPainter::Antialiasing);
    const int last = std::min<int>(m_pens.size(), m_first + visibleRows() + 1);
    for (int i = m_first; i < last; ++i) {
        const QRect r = rowRect(i);
        if (i == m_selected) p.fillRect(r.adjusted(1, 1, -1, -1), m_mark);
        p.setPen(QPen(QColor(220, 220, 220), 1));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        DrawPenStroke(p, m_pens[i], samplePath(i), kMaxListWidth);
    }
    // The frame comes last, so that row marks and strokes do not cover it.
    p.setPen(QPen(QColor(160, 160, 160), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

} // namespace kp::flash
