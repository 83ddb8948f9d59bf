/*
 * Draws one sample stroke of a pen handed in by a call. CallFunction parses the text into m_pen
 * and asks for a frame; paintEvent then strokes samplePath, which runs between startPoint and
 * endPoint. These are worked out anew from the panel's size, the margin and the pen's width, so a
 * resize needs no extra step. Until a first good pen arrives, only the background and the border
 * are painted.
 */
#include "platform/flash/panels/KpPenPreviewPanel.h"

#include "platform/flash/KpFlashInvoke.h"
#include "platform/flash/KpMovieHost.h"

#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>

#include <pugixml.hpp>

#include <mutex>

Q_LOGGING_CATEGORY(lcPenPreview, "kp.flash.penpreview")

namespace kp::flash {

namespace {
// Wider samples do not fit the preview.
constexpr double kMaxPreviewWidth = 60;
}

void RegisterPenPreviewPanel() {
    static std::once_flag once;
    std::call_once(once, [] {
        KpMovieHost::RegisterPanel(QStringLiteral("PenPreview.swf"),
                                   [](QWidget* parent) { return new CKpPenPreviewPanel(parent); });
    });
}

CKpPenPreviewPanel::CKpPenPreviewPanel(QWidget* parent) : CKpControlPanel(parent) {
    SetWindowForm(false, false);
}

bool CKpPenPreviewPanel::ReadData(const pugi::xml_node& root) {
    CKpControlPanel::ReadData(root);
    const pugi::xml_node sample = root.child("Sample");
    const auto margin = ReadNumber(sample, "margin", 0, 200, 16);
    // Checked before the first field is set, so a refused margin leaves margin and background as
    // they were.
    if (!margin) {
        qCInfo(lcPenPreview) << "pen preview data with a bad margin";
        return false;
    }
    m_margin = *margin;
    const QColor back(QString::fromUtf8(root.attribute("background").value()));
    if (back.isValid()) m_background = back;
    return true;
}

QPointF CKpPenPreviewPanel::startPoint() const {
    // Without a pen, 5 stands in, the default width of KpPenSample. In a panel 300 wide with
    // margin 16, a pen of width 10 runs from x 26 to x 274.
    const double w = m_pen ? std::min(m_pen->width, kMaxPreviewWidth) : 5;
    return QPointF(m_margin + w, height() / 2.0);
}

QPointF CKpPenPreviewPanel::endPoint() const {
    const double w = m_pen ? std::min(m_pen->width, kMaxPreviewWidth) : 5;
    return QPointF(width() - m_margin - w, height() / 2.0);
}

QPainterPath CKpPenPreviewPanel::samplePath() const {
    const QPointF a = startPoint();
    const QPointF b = endPoint();
    const double span = b.x() - a.x();
    // The last term is 40, two thirds of the widest stroke. Height 120 and margin 16 give 60 - 16
    // - 40 + 10 = 14; a low panel still gets 10. The curve itself leaves the middle line by only
    // about 0.29 of this, here some 4 pixels.
    const double lift = std::max(0.0, height() / 2.0 - m_margin - 2 * kMaxPreviewWidth / 3) + 10;
    QPainterPath path(a);
    // Flat at both ends, so that each cap faces straight out.
    path.cubicTo(QPointF(a.x() + span * 0.35, a.y() - lift), QPointF(b.x() - span * 0.35, b.y() + lift), b);
    return path;
}

QString CKpPenPreviewPanel::CallFunction(const QString& request) {
    const std::optional<KpRawInvoke> call = ReadRawInvoke(request);
    if (!call) {
        qCInfo(lcPenPreview) << "not a call:" << request.left(80);
        return QString();
    }
    if (call->name != u"onPreview") {
        qCInfo(lcPenPreview) << "no function" << call->name.left(60);
        return QString();
    }
    const std::optional<KpPenSample> pen = ParsePenText(call->argument);
    if (!pen) {
        qCInfo(lcPenPreview) << "pen text ignored:" << call->argument.left(80);
        return QString();
    }
    // Set only after the parse succeeded, so a bad text leaves the shown pen alone.
    m_pen = pen;
    RequestFrame();
    return QString();
}

void CKpPenPreviewPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), m_background);
    p.setPen(QPen(QColor(160, 160, 160), 1));
    p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    if (!m_pen) return;
    // Switched on after the border, which is drawn without smoothing.
    p.setRenderHint(QPainter::Antialiasing);
    DrawPenStroke(p, *m_pen, samplePath(), kMaxPreviewWidth);
}

} // namespace kp::flash
