/*
 * Keeps a small see-through tool window and the one picture it shows. ShowWnd makes the window on
 * its first call, MoveWnd places and sizes it, and ShowPicture hands over the image; each paint
 * asks Composed for a fresh, window-sized image.
 */
#include "canvas/input/KpTranslateWnd.h"

#include <QGuiApplication>
#include <QPainter>

class CKpTranslateWnd::Window : public QRasterWindow {
public:
    explicit Window(CKpTranslateWnd* owner) : m_owner(owner) {
        setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput |
                 Qt::WindowDoesNotAcceptFocus);
        QSurfaceFormat format = this->format();
        format.setAlphaBufferSize(8);
        setFormat(format);
        setGeometry(0, 0, 1, 1);
    }

protected:
    // Only the picture is painted; there is no background of its own.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Source mode replaces the old pixels with their alpha; blending would let translucent
        // pictures build up over one another.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, m_owner->Composed());
    }

private:
    CKpTranslateWnd* m_owner;
};

CKpTranslateWnd::CKpTranslateWnd() = default;
CKpTranslateWnd::~CKpTranslateWnd() = default;

QWindow* CKpTranslateWnd::window() const { return m_window.get(); }

HRESULT CKpTranslateWnd::ShowWnd(int32_t cmdShow) {
    // A hide keeps both window and picture, so a later show needs no new picture.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return E_FAIL;
    if (!m_window) m_window = std::make_unique<Window>(this);
    m_window->setVisible(cmdShow != 0);
    return S_OK;
}

HRESULT CKpTranslateWnd::MoveWnd(int32_t x, int32_t y, int32_t width, int32_t height, int32_t, int32_t) {
    // Before the first ShowWnd the position is not remembered, though the call succeeds.
    if (!m_window) return S_OK;
    m_window->setGeometry(x, y, std::max(width, 1), std::max(height, 1));
    m_window->requestUpdate();
    return S_OK;
}

QImage CKpTranslateWnd::Composed() const {
    const QSize size = m_window ? m_window->geometry().size() : QSize(1, 1);
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (!m_picture.isNull()) {
        QPainter painter(&image);
        painter.setOpacity(kOpacity / 255.0);
        painter.drawImage(0, 0, m_picture);
    }
    return image;
}

HRESULT CKpTranslateWnd::ShowPicture(QImage picture) {
    // The picture is kept even when E_FAIL follows, and appears once a window is made.
    m_picture = std::move(picture);
    if (!m_window) return E_FAIL;
    m_window->show();
    m_window->requestUpdate();
    return S_OK;
}
