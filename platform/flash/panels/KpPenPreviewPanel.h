// The pen preview panel ("PenPreview.swf") of the pen property pages: one
// sample stroke of the pen, drawn as the pen draws (colour, transparency,
// width, dash, texture and the cap of each end). Call in: "onPreview" with
// a pen text ("<kind>;<RenderProperty .../>"); a text that is no pen keeps
// the last sample (with a log line). The panel sends no command. Its data
// file PenPreview.xml gives the background colour and the margin around the
// stroke.
#pragma once

#include "platform/flash/panels/KpControlPanel.h"
#include "platform/flash/panels/KpPenTubePanel.h"

#include <optional>

namespace kp::flash {

void RegisterPenPreviewPanel();

class CKpPenPreviewPanel : public CKpControlPanel {
    Q_OBJECT
public:
    explicit CKpPenPreviewPanel(QWidget* parent = nullptr);

    QString CallFunction(const QString& request) override;
    const std::optional<KpPenSample>& pen() const { return m_pen; }
    // The sample stroke in the panel's coordinates: a wave from the left
    // end to the right end.
    QPainterPath samplePath() const;
    QPointF startPoint() const;
    QPointF endPoint() const;

protected:
    bool ReadData(const pugi::xml_node& root) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent*) override {}

private:
    std::optional<KpPenSample> m_pen;
    QColor m_background = QColor(255, 255, 255);
    int m_margin = 16;
};

} // namespace kp::flash
