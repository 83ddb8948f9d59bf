// The pen list panel ("PenList.swf") of the pen list settings dialog: the
// pens of a tube one under the other, each a short sample stroke, the
// selected one marked. Calls in: "setPenList" (every pen's text followed by
// "|"), "onAddPen" (";" and the new pen's text, appended), "onDelPen" (the
// selected pen goes; the first one is selected then), "onUpMovePen" and
// "onDownMovePen" (the selected pen moves one place), "onUpdatePen" (";" and
// the selected pen's new text). Command out: "onSelectPen" with the index of
// the pen clicked (from 0). Its data file PenList.xml gives the row height
// and the colours.
#pragma once

#include "platform/flash/panels/KpControlPanel.h"
#include "platform/flash/panels/KpPenTubePanel.h"

namespace kp::flash {

void RegisterPenListPanel();

class CKpPenListPanel : public CKpControlPanel {
    Q_OBJECT
public:
    // More pens than this in one list are not shown.
    static constexpr int kMaxPens = 1000;

    explicit CKpPenListPanel(QWidget* parent = nullptr);

    QString CallFunction(const QString& request) override;
    const QList<KpPenSample>& pens() const { return m_pens; }
    // -1 for none.
    int selected() const { return m_selected; }
    int rowHeight() const { return m_rowHeight; }
    // Where a pen's row lies now (scrolled), empty for an index outside the list.
    QRect rowRect(int index) const;
    // Where a pen's sample stroke runs in its row.
    QPainterPath samplePath(int index) const;
    int firstRow() const { return m_first; }

protected:
    bool ReadData(const pugi::xml_node& root) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    bool addPen(QStringView text);
    void setPens(QStringView text);
    void moveSelected(int offset);
    void keepSelectedShown();
    int visibleRows() const;

    QList<KpPenSample> m_pens;
    int m_selected = -1;
    int m_first = 0;
    int m_rowHeight = 36;
    QColor m_background = QColor(255, 255, 255);
    QColor m_mark = QColor(255, 200, 80);
};

} // namespace kp::flash
