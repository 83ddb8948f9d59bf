#include "support/XvfbWidgetApp.h"

#include "support/KpTestMain.h"

#include <gtest/gtest.h>

#include "support/XInputTaken.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace kptest {

namespace {

// The cases make their widget application on their own X server
// (xvfbWidgetApp): the shared test main makes none.
[[maybe_unused]] const bool g_ownApplication = (ownsApplication() = true);

Display* display(void* d) {
    return static_cast<Display*>(d);
}

// The application has taken the events the X server made of the input so
// far before the next one: its windows answer a ping sent after them once
// its event loop got there (XInputTaken.h).
void settle(void* d) {
    if (!inputTaken(display(d), QCoreApplication::applicationPid(), 30000))
        ADD_FAILURE() << "the application did not take the X input within 30 s";
    QCoreApplication::processEvents();
}

} // namespace

XTestPointer::XTestPointer() : m_display(XOpenDisplay(nullptr)) {
    XSetErrorHandler(tolerateGoneWindows); // a window can go while it is asked about
}

XTestPointer::~XTestPointer() {
    if (m_display) XCloseDisplay(display(m_display));
}

bool XTestPointer::ok() const {
    int a, b, c, d;
    return m_display && XTestQueryExtension(display(m_display), &a, &b, &c, &d);
}

void XTestPointer::moveTo(int x, int y) {
    XTestFakeMotionEvent(display(m_display), -1, x, y, CurrentTime);
    settle(m_display);
}

void XTestPointer::press() {
    XTestFakeButtonEvent(display(m_display), 1, True, CurrentTime);
    settle(m_display);
}

void XTestPointer::release() {
    XTestFakeButtonEvent(display(m_display), 1, False, CurrentTime);
    settle(m_display);
}

} // namespace kptest
