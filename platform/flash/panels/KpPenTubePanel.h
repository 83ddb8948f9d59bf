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
#include <QPen>

#include <functional>
#include <optional>

class QPainter;
class QPainterPath;

namespace kp::flash {

void RegisterPenTubePanel();

// What the pen panels draw of one pen.
struct KpPenSample {
    QString kind;
    QColor colour = QColor(255, 0, 0);
    double width = 5;
    // Qt's nearest cap of each end (flat for the caps Qt lacks).
    Qt::PenCapStyle startCap = Qt::RoundCap;
    Qt::PenCapStyle endCap = Qt::RoundCap;
    // The render property's own values: caps (0 flat, 1 square, 2 round,
    // 3 triangle, 17-20 the square, round, diamond and arrow anchors), dash
    // style, transparency (255 opaque) and texture path.
    int32_t startCapCode = 2;
    int32_t endCapCode = 2;
    int32_t dash = 0;
    int transparency = 255;
    QString texture;
    // The render property text as the pen text carried it.
    QString renderProperty;
};

// The render property's drawing pen for a render property text (colour and
// transparency, width, dash, texture brush); none when it cannot be made.
// The frame sets it, so that the panels draw textures as the ink does.
using KpDrawPenMaker = std::function<std::optional<QPen>(const QString& renderPropertyText)>;
void SetDrawPenMaker(KpDrawPenMaker maker);

// Strokes the path as the pen draws: its colour (or the maker's pen), width,
// dash and its own cap at each end, anchors and arrows included.
void DrawPenStroke(QPainter& painter, const KpPenSample& pen, const QPainterPath& path, double maxWidth);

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

    // The data, then the buttons' pictures from beside the movie.
    bool LoadData() override;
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
