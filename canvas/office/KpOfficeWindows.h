// The desktop windows the Office link looks at: the window at a screen
// point, its class (X11 WM_CLASS) and rectangle, the stacking order, and
// raising an office frame just below the frame window. The application's own
// windows are never reported (the see-through canvas lies over the point).
//
// The window classes of LibreOffice ("libreoffice-impress", "-writer",
// "-calc") stand for the Office windows; a full-screen Impress window is the
// show window, whose class is LibreOffice's product name and version
// ("LibreOffice 7.4").
#pragma once

#include "canvas/office/KpOfficeBridge.h"

#include <QRect>
#include <QString>

#include <cstdint>
#include <vector>

namespace kp::office {

struct DesktopWindow {
    uint64_t id = 0;  // 0: no window
    QString windowClass;
    QRect rect;       // screen pixels
    explicit operator bool() const { return id != 0; }
};

class KpOfficeWindows {
public:
    virtual ~KpOfficeWindows() = default;
    // The topmost viewable window of another program at the point.
    virtual DesktopWindow windowAt(const QPoint& point) = 0;
    // The viewable windows of other programs, topmost first.
    virtual std::vector<DesktopWindow> topDown() = 0;
    virtual bool isWindow(uint64_t id) = 0;
    // Puts the window just below the frame window (`anchor`, 0: on top).
    virtual void raiseBelow(uint64_t id, uint64_t anchor) = 0;
};

// The office program of a window class (None for any other program's).
OfficeKind KindOfWindowClass(const QString& windowClass);
// The topmost office frame of the stacking (id 0 when none).
DesktopWindow TopOfficeFrame(KpOfficeWindows& windows);

// The X server's windows when the application shows on X, else none.
KpOfficeWindows& DesktopOfficeWindows();

} // namespace kp::office
