// CKpTranslateWnd: a topmost, never-activated window that mouse input passes
// through, showing one picture at a constant opacity of 133/255. The
// selection shows the items it drags in it.
#pragma once

#include "interfaces/IKpTranslateWnd.h"
#include "platform/com/KpObject.h"

#include <QImage>
#include <QRasterWindow>
#include <memory>

class CKpTranslateWnd : public kp::ComObject<CKpTranslateWnd, IKpTranslateWnd> {
public:
    static constexpr int kOpacity = 133;

    CKpTranslateWnd();
    ~CKpTranslateWnd() override;

    HRESULT ShowWnd(int32_t cmdShow) override;
    HRESULT MoveWnd(int32_t x, int32_t y, int32_t width, int32_t height, int32_t, int32_t) override;
    HRESULT Reserved() override { return S_OK; }

    // Takes the picture over and shows it; E_FAIL without a window or a GUI.
    HRESULT ShowPicture(QImage picture);
    // Drops the picture (the owner hides the window first).
    void DropPicture() { m_picture = QImage(); }
    bool hasPicture() const { return !m_picture.isNull(); }
    // What the window shows at its current size: the picture at (0, 0) at the
    // window's opacity over full transparency.
    QImage Composed() const;
    QWindow* window() const;

private:
    class Window;
    std::unique_ptr<Window> m_window;
    QImage m_picture;
};
