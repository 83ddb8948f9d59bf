// The injection backends: the recorder keeps contacts straight, and the
// uinput backend's devices deliver what was written (read back from the
// kernel's event node; skipped where the machine has no uinput).
#include "platform/input/KpInput.h"

#include <gtest/gtest.h>

#include <libevdev/libevdev.h>
#include <linux/input-event-codes.h>

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>

using namespace kp::input;

// Checks touch and key injection at three levels: a recorder in memory, the lookup from virtual
// keys to Linux key codes, and the uinput backend against the running kernel. The recorder is
// driven and then drained with take, so a refused call shows as an absent event. The uinput tests
// exclude each other: one needs /dev/uinput to be absent, the other needs a working backend and a
// readable event node, so at least one is skipped on a given machine.
TEST(RecordingBackend, ContactsNeedAValidIdAndALiftNeedsAContact) {
    RecordingBackend r;
    EXPECT_FALSE(r.contact(0, 1, 1, 1, 1, 1));
    EXPECT_FALSE(r.contact(30, 1, 1, 1, 1, 1));
    EXPECT_FALSE(r.liftoff(3)); // never set
    EXPECT_TRUE(r.contact(29, 10, 20, 18000, 20, 20));
    EXPECT_TRUE(r.hasContact(29));
    EXPECT_TRUE(r.liftoff(29));
    EXPECT_FALSE(r.liftoff(29)); // lifted already
    const QList<InputEvent> ev = r.take();
    // Of the six contact and liftoff calls above, only the two accepted ones for id 29 leave an
    // event.
    ASSERT_EQ(ev.size(), 2);
    EXPECT_EQ(ev[0].type, InputEvent::Type::Contact);
    EXPECT_EQ(ev[0].pressure, 18000);
    EXPECT_EQ(ev[1].type, InputEvent::Type::Liftoff);
    EXPECT_TRUE(r.events().isEmpty());
}

TEST(VirtualKeys, ShortcutKeysHaveLinuxCodes) {
    // Letter keys have their uppercase ASCII value as virtual-key code; the last row expects 0 for
    // a code without a Linux key.
    const struct { int vk, code; } table[] = {
        {0x11, KEY_LEFTCTRL}, {0x12, KEY_LEFTALT}, {0x22, KEY_PAGEDOWN}, {0x21, KEY_PAGEUP},
        {'Z', KEY_Z}, {'Y', KEY_Y}, {'C', KEY_C}, {'X', KEY_X}, {'V', KEY_V}, {'P', KEY_P},
        {'A', KEY_A}, {'D', KEY_D}, {0x0D, KEY_ENTER}, {0x09, KEY_TAB}, {0x1B, KEY_ESC},
        {0x08, KEY_BACKSPACE}, {0x73, KEY_F4}, {0x5B, KEY_LEFTMETA}, {0xAF, KEY_VOLUMEUP},
        {0xAE, KEY_VOLUMEDOWN}, {0xFF, 0}};
    for (const auto& t : table)
        EXPECT_EQ(linuxKeyOfVirtualKey(t.vk), t.code) << "vk " << t.vk;
}

TEST(UinputBackend, WithoutUinputCreationFailsWithAReason) {
    if (::access("/dev/uinput", F_OK) == 0)
        GTEST_SKIP() << "this machine has /dev/uinput";
    QString why;
    EXPECT_EQ(createUinputBackend(QRect(0, 0, 800, 600), &why), nullptr);
    EXPECT_TRUE(why.contains(QStringLiteral("/dev/uinput")));
}

namespace {
// Opens the newest event node whose name matches.
libevdev* openDevice(const char* name, int* fdOut) {
    // Device nodes are neither plain files nor folders, so QDir lists them only with the System
    // filter.
    const QStringList nodes = QDir(QStringLiteral("/dev/input")).entryList({QStringLiteral("event*")}, QDir::System);
    for (const QString& n : nodes) {
        // Without O_NONBLOCK the reading loop of the test below would block on an idle device
        // instead of getting -EAGAIN.
        const int fd = ::open(QFile::encodeName(QStringLiteral("/dev/input/") + n).constData(), O_RDONLY | O_NONBLOCK);
        if (fd < 0)
            continue;
        libevdev* dev = nullptr;
        if (libevdev_new_from_fd(fd, &dev) == 0 && std::strcmp(libevdev_get_name(dev), name) == 0) {
            *fdOut = fd;
            // The caller now owns both the device and the descriptor; libevdev_free does not close
            // the latter.
            return dev;
        }
        if (dev)
            libevdev_free(dev);
        ::close(fd);
    }
    return nullptr;
}
} // namespace

TEST(UinputBackend, PointerAndTouchEventsReachTheKernelDevices) {
    QString why;
    auto backend = createUinputBackend(QRect(0, 0, 800, 600), &why);
    if (!backend)
        GTEST_SKIP() << "no uinput here: " << why.toStdString();
    // The kernel publishes the device's node a moment after it is made.
    int fd = -1;
    libevdev* touch = nullptr;
    for (QDeadlineTimer published(10000); !touch && !published.hasExpired(); ::usleep(20000))
        touch = openDevice("Whiteboard touch screen", &fd);
    if (!touch)
        GTEST_SKIP() << "the touch device node cannot be read here";
    // The node must be open by now: the kernel hands events only to readers that already have it
    // open.
    ASSERT_TRUE(backend->contact(3, 100, 200, 500, 20, 10));
    ASSERT_TRUE(backend->liftoff(3));
    bool sawSlot = false, sawX = false, sawLift = false;
    input_event ev;
    // Bounded so that a missing lift fails the test: 200 idle passes of 5 ms take about a second.
    for (int i = 0; i < 200; ++i) {
        const int rc = libevdev_next_event(touch, LIBEVDEV_READ_FLAG_NORMAL, &ev);
        if (rc == -EAGAIN) {
            ::usleep(5000);
            continue;
        }
        if (rc != LIBEVDEV_READ_STATUS_SUCCESS)
            continue;
        // Contact ids count from 1 and slots from 0, so id 3 arrives in slot 2.
        if (ev.type == EV_ABS && ev.code == ABS_MT_SLOT && ev.value == 2)
            sawSlot = true;
        if (ev.type == EV_ABS && ev.code == ABS_MT_POSITION_X && ev.value == 100)
            sawX = true;
        // In the kernel's multitouch protocol a tracking id of -1 ends the contact in the current
        // slot.
        if (ev.type == EV_ABS && ev.code == ABS_MT_TRACKING_ID && ev.value == -1)
            sawLift = true;
        if (sawLift)
            break;
    }
    libevdev_free(touch);
    ::close(fd);
    EXPECT_TRUE(sawSlot);
    EXPECT_TRUE(sawX);
    EXPECT_TRUE(sawLift);
}
