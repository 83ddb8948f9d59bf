#include "platform/flash/KpMoviePanel.h"

#include <QBitmap>

namespace kp::flash {

CKpMoviePanel::CKpMoviePanel(QWidget* parent) : QWidget(parent) {
    SetWindowForm(true, false);
}

CKpMoviePanel::~CKpMoviePanel() = default;

void CKpMoviePanel::SetWindowForm(bool layered, bool topmost) {
    m_layered = layered;
    Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus;
    if (topmost) flags |= Qt::WindowStaysOnTopHint;
    setWindowFlags(flags);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground, layered);
    setAttribute(Qt::WA_NoSystemBackground, layered);
    setAutoFillBackground(!layered);
}

void CKpMoviePanel::RequestFrame() {
    if (!frameGate || frameGate()) update();
}

QString CKpMoviePanel::CallFunction(const QString&) {
    return QString();
}

void CKpMoviePanel::SetInputShape(const QImage& drawn) {
    if (!m_layered) return;
    if (drawn.isNull()) {
        clearMask();
        return;
    }
    QImage alpha = drawn.convertToFormat(QImage::Format_ARGB32);
    // Pixels with any alpha take input; the rest is left to the windows below.
    QBitmap shape = QBitmap::fromImage(alpha.createAlphaMask(Qt::ThresholdAlphaDither));
    SetInputRegion(QRegion(shape));
}

void CKpMoviePanel::SetInputRegion(const QRegion& region) {
    if (!m_layered) return;
    // An empty region would mean "no shape" and take input everywhere: a
    // panel that draws nothing keeps one corner pixel.
    const QRegion shape = region.isEmpty() ? QRegion(0, 0, 1, 1) : region;
    if (mask() != shape) setMask(shape);
}

} // namespace kp::flash
