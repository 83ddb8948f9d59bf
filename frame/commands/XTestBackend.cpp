/*
 * Sends mouse and key events to an X display through the XTest extension. The factory opens the
 * display and checks for the extension, then hands the connection to the backend, which owns it
 * and closes it when destroyed. Each event is flushed at once, and keys go through the virtual-key
 * table before they are sent. In a build without XTest both public functions remain, but give no
 * backend and no keysym.
 */
#include "frame/commands/XTestBackend.h"

#include "platform/input/KpInput.h"

#include <QHash>

#if KP_HAVE_XTEST
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#endif

namespace kp::frame {

// Digits, letters and function keys run in step in both code sets, so an offset is enough: 0x74 is
// 0x70 + 4 and gives XK_F1 + 4, which is XK_F5.
unsigned long keysymOfVirtualKey(int vk) {
#if KP_HAVE_XTEST
    if (vk >= '0' && vk <= '9') return XK_0 + (vk - '0');
    // Letters map to the lower-case keysyms, because a virtual key names a key and not a
    // character; a capital needs a Shift key event of its own around it.
    if (vk >= 'A' && vk <= 'Z') return XK_a + (vk - 'A');
    if (vk >= 0x70 && vk <= 0x7F) return XK_F1 + (vk - 0x70);
    static const QHash<int, unsigned long> others = {
        {0xBB, XK_equal},     {0xDC, XK_backslash}, {0xC0, XK_grave},       {0xBD, XK_minus},
        {0xDB, XK_bracketleft}, {0xDD, XK_bracketright}, {0xBA, XK_semicolon}, {0xDE, XK_apostrophe},
        {0xBC, XK_comma},     {0xBE, XK_period},    {0xBF, XK_slash},       {0x5D, XK_Menu},
        {0x2E, XK_Delete},    {0x2D, XK_Insert},    {0x24, XK_Home},        {0x23, XK_End},
        {0x21, XK_Prior},     {0x22, XK_Next},      {0x11, XK_Control_L},   {0x10, XK_Shift_L},
        {0x25, XK_Left},      {0x27, XK_Right},     {0x26, XK_Up},          {0x28, XK_Down},
        {0x20, XK_space},     {0x1B, XK_Escape},    {0x08, XK_BackSpace},   {0x09, XK_Tab},
        {0x14, XK_Caps_Lock}, {0x5B, XK_Super_L},   {0x0D, XK_Return},      {0x13, XK_Pause},
        {0x2C, XK_Print},     {0x6B, XK_KP_Add},    {0x6D, XK_KP_Subtract}, {0x6A, XK_KP_Multiply},
        {0x6F, XK_KP_Divide}, {0x90, XK_Num_Lock},  {0x91, XK_Scroll_Lock}, {0x12, XK_Alt_L},
    };
    // The 0 for an unlisted code is X's NoSymbol, which key() takes as "send nothing".
    return others.value(vk, 0);
#else
    (void)vk;
    return 0;
#endif
}

#if KP_HAVE_XTEST
namespace {

class XTestBackend final : public kp::input::InputBackend {
public:
    explicit XTestBackend(Display* d) : m_display(d) {}
    ~XTestBackend() override { XCloseDisplay(m_display); }
    bool available() const override { return true; }
    int touchDeviceCount() const override { return 0; }
    void moveTo(kp::input::Source, int x, int y) override {
        // Screen -1 means the screen the pointer is on. CurrentTime is 0 and stands in the delay
        // argument, so the event goes out without delay.
        XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
        // Xlib buffers requests; without the flush the event could wait until some later call
        // sends the buffer.
        XFlush(m_display);
    }
    void button(kp::input::Source, kp::input::Button b, bool down) override {
        // X numbers the left button 1 and the right button 3; a button other than Right is sent as
        // 1.
        XTestFakeButtonEvent(m_display, b == kp::input::Button::Right ? 3 : 1, down ? True : False, CurrentTime);
        XFlush(m_display);
    }
    void wheel(kp::input::Source, int delta) override {
        // X reports wheel steps as clicks of button 4 (up) and 5 (down), one click for each unit
        // of delta: -3 gives three clicks of button 5, and 0 gives none.
        const unsigned int b = delta > 0 ? 4 : 5;
        for (int i = 0; i < (delta > 0 ? delta : -delta); ++i) {
            XTestFakeButtonEvent(m_display, b, True, CurrentTime);
            XTestFakeButtonEvent(m_display, b, False, CurrentTime);
        }
        XFlush(m_display);
    }
    bool contact(int, int, int, int, int, int) override { return false; }
    bool liftoff(int) override { return false; }
    void key(int virtualKey, bool down, bool) override {
        const KeySym sym = keysymOfVirtualKey(virtualKey);
        // XTest takes keycodes, so the keysym is looked up in the display's present keyboard
        // mapping. A key that the mapping lacks gives 0 and is dropped silently.
        const KeyCode code = sym ? XKeysymToKeycode(m_display, sym) : 0;
        if (!code) return;
        XTestFakeKeyEvent(m_display, code, down ? True : False, CurrentTime);
        XFlush(m_display);
    }

private:
    Display* m_display;
};

} // namespace
#endif

std::unique_ptr<kp::input::InputBackend> createXTestBackend(QString* why) {
#if KP_HAVE_XTEST
    // A null name makes Xlib use the DISPLAY environment variable.
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        if (why) *why = QStringLiteral("no X display");
        return nullptr;
    }
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(d, &event, &error, &major, &minor)) {
        // No backend owns the connection yet, so this path has to close it itself.
        XCloseDisplay(d);
        if (why) *why = QStringLiteral("the X display has no XTest extension");
        return nullptr;
    }
    return std::make_unique<XTestBackend>(d);
#else
    if (why) *why = QStringLiteral("built without XTest");
    return nullptr;
#endif
}

} // namespace kp::frame
