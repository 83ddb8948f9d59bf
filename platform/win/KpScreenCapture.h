// The one source of screen pictures (slide backgrounds, the screen capture
// tool, the loupe). The real provider grabs the primary screen with Qt (X11,
// Xvfb); tests install one that returns a known picture.
#pragma once

#include <QImage>

namespace kp::win {

class ScreenCapture {
public:
    virtual ~ScreenCapture() = default;
    // Gives the application's windows time to disappear after they were
    // asked to hide (the real provider waits 300 ms).
    virtual void waitForHiddenWindows() = 0;
    // The whole primary screen; null when it cannot be copied.
    virtual QImage grabPrimaryScreen() = 0;
};

class QtScreenCapture final : public ScreenCapture {
public:
    void waitForHiddenWindows() override;
    QImage grabPrimaryScreen() override;
};

// The provider in use (Qt's unless one was installed).
ScreenCapture& currentScreenCapture();
// Installs a provider (null restores Qt's); the caller keeps it alive.
void setScreenCapture(ScreenCapture* capture);

} // namespace kp::win
