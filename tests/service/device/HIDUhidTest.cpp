// The HID transport over the real hidapi backend and a virtual HID board made
// through /dev/uhid: an input report of the board reaches the ring and a
// written report reaches the board. Skipped where the kernel offers no uhid.
#include "HIDTestSupport.h"

#include <linux/uhid.h>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

using namespace hidtest;

namespace {

// A vendor collection with report 2: 63 bytes in and 63 bytes out, so that
// reports are 64 bytes with the report-kind byte first, as the boards send.
const uint8_t kDescriptor[] = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x02, 0x15, 0x00, 0x26, 0xFF,
                               0x00, 0x75, 0x08, 0x95, 0x3F, 0x09, 0x01, 0x81, 0x02, 0x09, 0x01, 0x91, 0x02,
                               0xC0};

// Owns the /dev/uhid descriptor for the life of the virtual board. The kernel keeps the board as
// long as the descriptor stays open, so the object must outlive the device that talks to it.
class UhidBoard {
public:
    bool create(std::string* why) {
        m_fd = ::open("/dev/uhid", O_RDWR | O_CLOEXEC);
        if (m_fd < 0) {
            *why = std::string("/dev/uhid cannot be opened: ") + std::strerror(errno);
            return false;
        }
        // Zeroing the whole event matters, because the kernel reads the full structure and the
        // fields not set here must be 0.
        uhid_event ev{};
        ev.type = UHID_CREATE2;
        std::strcpy(reinterpret_cast<char*>(ev.u.create2.name), "test board");
        std::memcpy(ev.u.create2.rd_data, kDescriptor, sizeof kDescriptor);
        ev.u.create2.rd_size = sizeof kDescriptor;
        ev.u.create2.bus = 0x03; // USB
        ev.u.create2.vendor = 0x2757;
        ev.u.create2.product = 0x0100;
        if (::write(m_fd, &ev, sizeof ev) != ssize_t(sizeof ev)) {
            *why = std::string("uhid create failed: ") + std::strerror(errno);
            return false;
        }
        return true;
    }
    ~UhidBoard() {
        if (m_fd >= 0) {
            uhid_event ev{};
            ev.type = UHID_DESTROY;
            (void)!::write(m_fd, &ev, sizeof ev);
            ::close(m_fd);
        }
    }
    // The first byte of the report is its report number, 2 in the descriptor. The size is not
    // checked here, so a report must fit the event's data field.
    bool send(const Bytes& report) {
        uhid_event ev{};
        ev.type = UHID_INPUT2;
        ev.u.input2.size = uint16_t(report.size());
        std::memcpy(ev.u.input2.data, report.data(), report.size());
        return ::write(m_fd, &ev, sizeof ev) == ssize_t(sizeof ev);
    }
    // The next output report the host wrote, within a bounded wait.
    Bytes nextOutput(int timeoutMs) {
        // The kernel also queues events such as start and open, which are read and dropped until
        // an output report comes. Polling in 50 ms slices keeps the overrun past the deadline
        // small; a timeout or a failed read gives an empty result.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            uhid_event ev{};
            if (::read(m_fd, &ev, sizeof ev) <= 0)
                break;
            if (ev.type == UHID_OUTPUT)
                return Bytes(ev.u.output.data, ev.u.output.data + ev.u.output.size);
        }
        return {};
    }

private:
    // Stays -1 until the open succeeds, which tells the destructor that there is nothing to
    // destroy or close.
    int m_fd = -1;
};

class HidUhid : public HidFixture {
protected:
    void SetUp() override {
        HidFixture::SetUp();
        // Must follow the base SetUp, which installs the fake backend. The inherited TearDown
        // unsets the backend before this member is destroyed.
        kp::hid::setHidBackend(real.get());
    }
    std::unique_ptr<kp::hid::IHidBackend> real = kp::hid::makeHidapiBackend();
};

TEST_F(HidUhid, AVirtualBoardsReportsTravelBothWays) {
    UhidBoard board;
    std::string why;
    if (!board.create(&why))
        GTEST_SKIP() << why;
    std::string path;
    // The hidraw node appears some time after the create event, so the list is refreshed for up to
    // 200 * 10 ms, about two seconds.
    for (int i = 0; i < 200 && path.empty(); ++i) {
        HID_FindAllDevice();
        for (const std::string& p : HID_PathList())
            if (p.find("vid_2757&pid_0100") != std::string::npos)
                path = p;
        if (path.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (path.empty())
        GTEST_SKIP() << "the virtual board got no hidraw node (hidraw not loaded?)";
    HIDDevice device;
    const int length = device.OpenHID(path.c_str());
    ASSERT_GT(length, 0);
    Bytes answer = padded({2, 0xF3, 0x21, 0, 0, 'S', 'U', 'B'}, 64);
    ASSERT_TRUE(board.send(answer));
    uint8_t buf[64] = {};
    int got = -1;
    // One read may spend its budget before the kernel delivers the report, hence up to 40 tries.
    for (int i = 0; i < 40 && got < 0; ++i)
        got = device.ReadHID(buf, length);
    ASSERT_EQ(got, length);
    // The length follows from the path, which may give 32 or 64, so the comparison covers just
    // that many bytes.
    EXPECT_EQ(Bytes(buf, buf + length), Bytes(answer.begin(), answer.begin() + length));

    const Bytes request = padded({2, 4, 1}, length);
    ASSERT_EQ(device.WriteHID(request.data(), length), length);
    const Bytes out = board.nextOutput(2000);
    ASSERT_GE(out.size(), 3u);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 3), (Bytes{2, 4, 1}));
    device.CloseHID();
}

} // namespace
