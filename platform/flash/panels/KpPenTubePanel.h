// The pen-tube panel ("Pentube.swf"): the user's pens drawn as samples in
// their colour, width and caps, side by side in the pen area of Pentube.xml
// (a `Pens` element with its place), and the buttons of that file (more
// pens, close). Calls in: "setPenList" (every pen's text followed by "|"; a
// pen text is its kind, ";" and its render property) and "onUpdatePen" (an
// optional pen index, ";" and the pen's text: the pen at the index, or the
// selected one without an index, takes the text). Commands out:
// "onSelectPen" with the index of the pen clicked (from 0), and the buttons'
// commands ("onCustomPen", "onPentubeClose").
#pragma once

#include "platform/flash/panels/KpControlPanel.h"

#include <QColor>

#include <optional>

namespace kp::flash {

void RegisterPenTubePanel();

// What the panel draws of one pen.
struct KpPenSample {
    QString kind;
    QColor colour = QColor(255, 0, 0);
    double width = 5;
    Qt::PenCapStyle startCap = Qt::RoundCap;
    Qt::PenCapStyle endCap = Qt::RoundCap;
};

// One pen text ("<kind>;<RenderProperty .../>"); none for a text without a
// kind or whose render property is not one element of that name. Missing
// attributes keep the render property's defaults (red, 5 pixels, round caps).
std::optional<KpPenSample> ParsePenText(QStringView text);
// The pen texts of a tube text: split at each "|" outside quoted values.
QStringList SplitPenList(QStringView text);

class CKpPenTubePanel : public CKpControlPanel {
    Q_OBJECT
public:
    // More pens than this in one tube are not shown.
    static constexpr int kMaxPens = 32;

    explicit CKpPenTubePanel(QWidget* parent = nullptr);

    QString CallFunction(const QString& request) override;
    const QList<KpPenSample>& pens() const { return m_pens; }
    int selected() const { return m_selected; }
    QRect penArea() const { return m_penArea; }
    QRect penRect(int index) const;

protected:
    bool ReadData(const pugi::xml_node& root) override;
    QRegion ExtraInput() const override;
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setPens(QStringView text);
    void updatePen(QStringView text);

    QRect m_penArea;
    QList<KpPenSample> m_pens;
    int m_selected = 0;
};

} // namespace kp::flash
