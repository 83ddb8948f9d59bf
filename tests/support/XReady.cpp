// Answers whether an X display is ready for a test (the x-session script asks
// it in a loop): "display" - the server takes connections; "wm" - a window
// manager announces itself on the root window (_NET_SUPPORTING_WM_CHECK names
// a window that names itself, as the window-manager conventions ask);
// "compositor" - the screen's compositing selection has an owner. Exit 0
// when all the named conditions hold now, 1 otherwise.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

Window windowProperty(Display* d, Window w, Atom name) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    Window out = 0;
    if (XGetWindowProperty(d, w, name, 0, 1, False, AnyPropertyType, &type, &format, &items, &after, &data) == Success &&
        items == 1 && format == 32 && data)
        out = *reinterpret_cast<Window*>(data);
    if (data) XFree(data);
    return out;
}

bool hasProperty(Display* d, Window w, const char* name) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const bool there = XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 4, False, AnyPropertyType, &type, &format,
                                          &items, &after, &data) == Success &&
                       items > 0;
    if (data) XFree(data);
    return there;
}

int ignoreErrors(Display*, XErrorEvent*) { return 0; }

} // namespace

int main(int argc, char** argv) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 1;
    XSetErrorHandler(ignoreErrors);
    bool ready = true;
    for (int i = 1; i < argc && ready; ++i) {
        if (!std::strcmp(argv[i], "wm")) {
            // The check window is set as the manager takes the screen, the
            // work area later in its start: a window mapped in between may
            // never show.
            const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
            const Window child = windowProperty(d, DefaultRootWindow(d), check);
            ready = child != 0 && windowProperty(d, child, check) == child && hasProperty(d, DefaultRootWindow(d), "_NET_WORKAREA");
        } else if (!std::strcmp(argv[i], "compositor")) {
            const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(d));
            ready = XGetSelectionOwner(d, XInternAtom(d, name.c_str(), False)) != None;
        } else if (std::strcmp(argv[i], "display") != 0) {
            std::fprintf(stderr, "kp_xready: unknown condition %s\n", argv[i]);
            ready = false;
        }
    }
    XCloseDisplay(d);
    return ready ? 0 : 1;
}
