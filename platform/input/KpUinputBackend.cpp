// Injection through virtual input devices of the kernel (uinput), made with
// libevdev: one absolute pointer with left and right buttons, a wheel and the
// keys of the shortcuts, and one direct multi-touch screen that uses the
// multi-touch protocol B (one slot per contact id, tracking ids per contact).
#include "platform/input/KpInput.h"

#include <QLoggingCategory>

#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>
#include <linux/input-event-codes.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcInput, "kp.input")

namespace kp::input {

// Serves both makePointer, which declares the keys, and key(), which sends them, so a key added
// here is declared and sent without further changes.
int linuxKeyOfVirtualKey(int vk) {
    if (vk >= 'A' && vk <= 'Z') {
        // Linux numbers letters by their place on the keyboard, not by the alphabet (KEY_A is 30,
        // KEY_B 48), so they need a table.
        static const int letters[26] = {KEY_A, KEY_B, KEY_C, KEY_D, KEY_E, KEY_F, KEY_G, KEY_H, KEY_I,
                                        KEY_J, KEY_K, KEY_L, KEY_M, KEY_N, KEY_O, KEY_P, KEY_Q, KEY_R,
                                        KEY_S, KEY_T, KEY_U, KEY_V, KEY_W, KEY_X, KEY_Y, KEY_Z};
        return letters[vk - 'A'];
    }
    // KEY_1 to KEY_9 are consecutive: '3' gives KEY_1 + 2, which is KEY_3. KEY_0 comes after
    // KEY_9, hence its own case.
    if (vk >= '1' && vk <= '9')
        return KEY_1 + (vk - '1');
    if (vk == '0')
        return KEY_0;
    // F1 to F10 are consecutive in Linux too, but F11 and F12 are numbered apart and stand in the
    // switch.
    if (vk >= 0x70 && vk <= 0x79) // F1..F10
        return KEY_F1 + (vk - 0x70);
    switch (vk) {
    case 0x08: return KEY_BACKSPACE;
    case 0x09: return KEY_TAB;
    case 0x0D: return KEY_ENTER;
    case 0x10: return KEY_LEFTSHIFT;
    case 0x11: return KEY_LEFTCTRL;
    case 0x12: return KEY_LEFTALT;
    case 0x1B: return KEY_ESC;
    case 0x20: return KEY_SPACE;
    case 0x21: return KEY_PAGEUP;
    case 0x22: return KEY_PAGEDOWN;
    case 0x23: return KEY_END;
    case 0x24: return KEY_HOME;
    case 0x25: return KEY_LEFT;
    case 0x26: return KEY_UP;
    case 0x27: return KEY_RIGHT;
    case 0x28: return KEY_DOWN;
    case 0x2E: return KEY_DELETE;
    case 0x5B: return KEY_LEFTMETA;
    case 0x5C: return KEY_RIGHTMETA;
    case 0x7A: return KEY_F11;
    case 0x7B: return KEY_F12;
    case 0xAD: return KEY_MUTE;
    case 0xAE: return KEY_VOLUMEDOWN;
    case 0xAF: return KEY_VOLUMEUP;
    default: return 0;
    }
}

namespace {

// Drives two kernel devices: m_pointer takes moves, buttons, wheel and keys, m_touch the contacts.
// Each call writes its events and one closing report under m_lock, so events of two threads do not
// mix within a report.
class Uinput final : public InputBackend {
public:
    // The devices are destroyed before their descriptors are closed, because libevdev still uses
    // the descriptor to destroy a device and leaves closing it to the caller. The checks let this
    // run after an open() that failed halfway.
    ~Uinput() override {
        if (m_touch)
            libevdev_uinput_destroy(m_touch);
        if (m_pointer)
            libevdev_uinput_destroy(m_pointer);
        for (int fd : m_fds)
            if (fd >= 0)
                ::close(fd);
    }

    bool open(const QRect& desktop, QString* error) {
        // An invalid rectangle has no positive size and would give axes with a maximum below 0, so
        // a 1920 by 1080 desktop at the origin replaces it.
        m_desktop = desktop.isValid() ? desktop : QRect(0, 0, 1920, 1080);
        if (!makePointer(error) || !makeTouch(error))
            return false;
        return true;
    }

    bool available() const override { return true; }
    int touchDeviceCount() const override { return m_touch ? 1 : 0; }

    void moveTo(Source, int x, int y) override {
        std::lock_guard<std::mutex> lock(m_lock);
        write(m_pointer, EV_ABS, ABS_X, clampX(x));
        write(m_pointer, EV_ABS, ABS_Y, clampY(y));
        // Both axes go out in one report, so readers see the new position at once and not a corner
        // between old and new.
        sync(m_pointer);
    }
    void button(Source, Button b, bool down) override {
        std::lock_guard<std::mutex> lock(m_lock);
        write(m_pointer, EV_KEY, b == Button::Left ? BTN_LEFT : BTN_RIGHT, down ? 1 : 0);
        sync(m_pointer);
    }
    void wheel(Source, int delta) override {
        std::lock_guard<std::mutex> lock(m_lock);
        write(m_pointer, EV_REL, REL_WHEEL, delta);
        sync(m_pointer);
    }
    bool contact(int id, int x, int y, int pressure, int width, int height) override {
        if (id < 1 || id > kMaxContactId)
            return false;
        std::lock_guard<std::mutex> lock(m_lock);
        // A tracking number of 0 means the contact is up, so this call sets it down; otherwise it
        // moves a contact that is already there.
        const bool first = !m_tracking[id];
        // The slot comes first because the multi-touch values after it apply to the selected slot.
        // Id 1 uses slot 0, id 29 slot 28.
        write(m_touch, EV_ABS, ABS_MT_SLOT, id - 1);
        if (first) {
            m_tracking[id] = m_nextTracking;
            // After 65535 the numbers start again at 1, since 0 marks a contact that is up.
            m_nextTracking = m_nextTracking >= 65535 ? 1 : m_nextTracking + 1;
            write(m_touch, EV_ABS, ABS_MT_TRACKING_ID, m_tracking[id]);
        }
        write(m_touch, EV_ABS, ABS_MT_POSITION_X, clampX(x));
        write(m_touch, EV_ABS, ABS_MT_POSITION_Y, clampY(y));
        write(m_touch, EV_ABS, ABS_MT_PRESSURE, qBound(0, pressure, 65535));
        // Major is the longer side, whichever it is: width 12 and height 30 give major 30 and
        // minor 12.
        write(m_touch, EV_ABS, ABS_MT_TOUCH_MAJOR, qBound(0, qMax(width, height), 65535));
        write(m_touch, EV_ABS, ABS_MT_TOUCH_MINOR, qBound(0, qMin(width, height), 65535));
        // The count rises only for a new contact, and BTN_TOUCH is pressed only when it goes from
        // 0 to 1; a second finger does not press it again.
        if (first && ++m_contacts == 1)
            write(m_touch, EV_KEY, BTN_TOUCH, 1);
        // The single-touch axes follow the contact written last, for readers that do not use the
        // slots.
        write(m_touch, EV_ABS, ABS_X, clampX(x));
        write(m_touch, EV_ABS, ABS_Y, clampY(y));
        sync(m_touch);
        return true;
    }
    bool liftoff(int id) override {
        if (id < 1 || id > kMaxContactId)
            return false;
        std::lock_guard<std::mutex> lock(m_lock);
        // Without this check a repeated liftoff would push m_contacts below the true number, and
        // BTN_TOUCH would be released at the wrong time.
        if (!m_tracking[id])
            return false;
        m_tracking[id] = 0;
        write(m_touch, EV_ABS, ABS_MT_SLOT, id - 1);
        // In protocol B a tracking id of -1 ends the contact in the selected slot.
        write(m_touch, EV_ABS, ABS_MT_TRACKING_ID, -1);
        if (--m_contacts == 0)
            write(m_touch, EV_KEY, BTN_TOUCH, 0);
        sync(m_touch);
        return true;
    }
    void key(int vk, bool down, bool) override {
        const int code = linuxKeyOfVirtualKey(vk);
        // A key without a Linux code is dropped silently.
        if (!code)
            return;
        std::lock_guard<std::mutex> lock(m_lock);
        write(m_pointer, EV_KEY, code, down ? 1 : 0);
        sync(m_pointer);
    }

    QString pointerNode() const { return QString::fromLocal8Bit(libevdev_uinput_get_devnode(m_pointer)); }

private:
    // Device axes start at 0, while the desktop may not. With left 1920 and width 1280, x 2000
    // becomes 80 and x 5000 is held at 1279.
    int clampX(int x) const { return qBound(0, x - m_desktop.left(), m_desktop.width() - 1); }
    int clampY(int y) const { return qBound(0, y - m_desktop.top(), m_desktop.height() - 1); }
    void write(libevdev_uinput* dev, unsigned type, unsigned code, int value) {
        if (dev)
            libevdev_uinput_write_event(dev, type, code, value);
    }
    // Readers treat the events up to SYN_REPORT as one change, so each group of writes has to end
    // with it.
    void sync(libevdev_uinput* dev) { write(dev, EV_SYN, SYN_REPORT, 0); }

    // Takes over dev and frees it on success and failure alike, so callers must not use it
    // afterwards. Each device gets its own descriptor, because one open of /dev/uinput carries one
    // device.
    bool create(libevdev* dev, libevdev_uinput** out, QString* error) {
        const int fd = ::open("/dev/uinput", O_RDWR | O_CLOEXEC);
        if (fd < 0) {
            // The message is built before libevdev_free, which could change errno.
            if (error)
                *error = QStringLiteral("/dev/uinput cannot be opened: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            libevdev_free(dev);
            return false;
        }
        const int rc = libevdev_uinput_create_from_device(dev, fd, out);
        libevdev_free(dev);
        // libevdev returns the error as a negative errno value, hence -rc in the message.
        if (rc != 0) {
            ::close(fd);
            if (error)
                *error = QStringLiteral("uinput device not created: %1").arg(QString::fromLocal8Bit(std::strerror(-rc)));
            return false;
        }
        // Kept open for the life of the device: closing it would remove the device. m_fds has room
        // for the two devices that open() makes.
        m_fds[m_fdCount++] = fd;
        return true;
    }

    void absAxis(libevdev* dev, unsigned code, int max, int resolution = 0) {
        input_absinfo a{};
        a.minimum = 0;
        // The maximum is inclusive, so callers pass the size less one.
        a.maximum = max;
        a.resolution = resolution;
        libevdev_enable_event_code(dev, EV_ABS, code, &a);
    }

    bool makePointer(QString* error) {
        libevdev* dev = libevdev_new();
        libevdev_set_name(dev, "Whiteboard pen pointer");
        libevdev_set_id_bustype(dev, BUS_VIRTUAL);
        libevdev_enable_event_type(dev, EV_ABS);
        absAxis(dev, ABS_X, m_desktop.width() - 1);
        absAxis(dev, ABS_Y, m_desktop.height() - 1);
        libevdev_enable_event_type(dev, EV_KEY);
        libevdev_enable_event_code(dev, EV_KEY, BTN_LEFT, nullptr);
        libevdev_enable_event_code(dev, EV_KEY, BTN_RIGHT, nullptr);
        // All keys are declared before the device is created, since the kernel drops events whose
        // code was not enabled by then.
        for (int vk = 0; vk < 256; ++vk)
            if (const int code = linuxKeyOfVirtualKey(vk))
                libevdev_enable_event_code(dev, EV_KEY, unsigned(code), nullptr);
        libevdev_enable_event_type(dev, EV_REL);
        libevdev_enable_event_code(dev, EV_REL, REL_WHEEL, nullptr);
        return create(dev, &m_pointer, error);
    }

    bool makeTouch(QString* error) {
        libevdev* dev = libevdev_new();
        libevdev_set_name(dev, "Whiteboard touch screen");
        libevdev_set_id_bustype(dev, BUS_VIRTUAL);
        // Marks a surface that is touched where the picture is, so desktops map its positions to
        // the screen instead of treating it as a touchpad.
        libevdev_enable_property(dev, INPUT_PROP_DIRECT);
        libevdev_enable_event_type(dev, EV_KEY);
        libevdev_enable_event_code(dev, EV_KEY, BTN_TOUCH, nullptr);
        libevdev_enable_event_type(dev, EV_ABS);
        absAxis(dev, ABS_X, m_desktop.width() - 1);
        absAxis(dev, ABS_Y, m_desktop.height() - 1);
        // The highest slot number, not the count: 29 contacts use slots 0 to 28.
        absAxis(dev, ABS_MT_SLOT, kMaxContactId - 1);
        absAxis(dev, ABS_MT_TRACKING_ID, 65535);
        absAxis(dev, ABS_MT_POSITION_X, m_desktop.width() - 1);
        absAxis(dev, ABS_MT_POSITION_Y, m_desktop.height() - 1);
        absAxis(dev, ABS_MT_PRESSURE, 65535);
        absAxis(dev, ABS_MT_TOUCH_MAJOR, 65535);
        absAxis(dev, ABS_MT_TOUCH_MINOR, 65535);
        return create(dev, &m_touch, error);
    }

    std::mutex m_lock;
    QRect m_desktop;
    libevdev_uinput* m_pointer = nullptr;
    libevdev_uinput* m_touch = nullptr;
    int m_fds[2] = {-1, -1};
    int m_fdCount = 0;
    // Indexed by contact id, entry 0 unused. m_contacts equals the number of entries that are not
    // 0.
    int m_tracking[kMaxContactId + 1] = {};
    int m_nextTracking = 1;
    int m_contacts = 0;
};

} // namespace

std::unique_ptr<InputBackend> createUinputBackend(const QRect& desktop, QString* error) {
    // Tests only that the node exists, so a missing uinput gets a different message from one that
    // cannot be opened.
    if (::access("/dev/uinput", F_OK) != 0) {
        if (error)
            *error = QStringLiteral("/dev/uinput is missing");
        return nullptr;
    }
    auto u = std::make_unique<Uinput>();
    // On failure the destructor releases a pointer device that was already made.
    if (!u->open(desktop, error))
        return nullptr;
    qCInfo(lcInput, "injecting through uinput (pointer %s)", qPrintable(u->pointerNode()));
    return u;
}

} // namespace kp::input
