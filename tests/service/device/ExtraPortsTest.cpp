// Extra serial device nodes of SCANSET/extraports: which paths of the setting
// are kept and under which COM numbers, and how the serial port list takes
// them after the bridge ports (nodes that are missing or no terminal are
// skipped, at most eight ports in all).
#include "BoardSims.h"

#include "service/device/COM.h"
#include "service/device/DeviceScan.h"
#include "service/device/ExtraPorts.h"

using namespace devtest;
using kp::device::SerialPortEntry;

namespace {

// Setting texts and port lists are pushed through the process-wide setters, and the outcome is
// read back through the COM functions. A text goes through parseExtraPortList into
// setExtraSerialPorts, after which COM_GetComName and COM_NumberForDeviceNode translate between a
// path and 81 plus its place. For the port list a fake lister stands in for the bridge ports,
// COM_GetValidWBCom counts the ports, and listed() then reads the slots.
class ExtraPortsTest : public DeviceFixture {
protected:
    // The extra ports and the lister outlive the test object, so they are reset here; otherwise
    // the next test would still see fake bridges. The device lists are initialised after both
    // resets and before the base fixture clears up.
    void TearDown() override {
        kp::device::setExtraSerialPorts({});
        kp::device::setSerialPortLister(nullptr);
        InitDeviceLists();
        DeviceFixture::TearDown();
    }
    // Asks slots 0 to 7 and keeps those with a positive COM number, in slot order. The caller runs
    // COM_GetValidWBCom first, so that the slots match the current setting.
    std::vector<std::pair<int, std::string>> listed() {
        std::vector<std::pair<int, std::string>> v;
        for (int i = 0; i < 8; ++i) {
            char name[256] = {};
            const int com = COM_GetValidComName(i, name);
            if (com > 0)
                v.emplace_back(com, name);
        }
        return v;
    }
};

} // namespace

TEST_F(ExtraPortsTest, TheSettingKeepsAbsoluteDistinctPathsUpToEightInItsOrder) {
    // The slash and 255 letters make 256 characters, which with the terminator would not fit the
    // 256-byte name buffers used below.
    const std::string longPath = "/" + std::string(255, 'x');
    // A dropped entry uses up no number: in "dev/a ./b /dev/c ~/d" only /dev/c is kept, and it
    // becomes COM 81. A repeated path keeps its first place, so /dev/b after two /dev/a is COM 82.
    struct Row {
        std::string text;
        std::vector<std::string> kept;
    } rows[] = {
        {"", {}},
        {" ,; \t", {}},
        {"/dev/rfcomm0", {"/dev/rfcomm0"}},
        {"/dev/rfcomm0,/dev/pts/3; /dev/pts/4\n/dev/pts/5", {"/dev/rfcomm0", "/dev/pts/3", "/dev/pts/4", "/dev/pts/5"}},
        {"/dev/a,/dev/a,/dev/b,/dev/a", {"/dev/a", "/dev/b"}},
        {"dev/a ./b /dev/c ~/d", {"/dev/c"}},
        {"/1 /2 /3 /4 /5 /6 /7 /8 /9 /10", {"/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8"}},
        {longPath + " /dev/ok", {"/dev/ok"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        // The setter returns how many paths it holds, and each row replaces the list of the row
        // before.
        EXPECT_EQ(kp::device::setExtraSerialPorts(kp::device::parseExtraPortList(r.text)), int(r.kept.size()));
        EXPECT_EQ(kp::device::extraSerialPorts(), r.kept);
        // Each kept path has the COM number of its place, both ways round.
        for (size_t k = 0; k < r.kept.size(); ++k) {
            char name[256] = {};
            EXPECT_EQ(COM_GetComName(81 + int(k), name), 0);
            EXPECT_EQ(std::string(name), r.kept[k]);
            EXPECT_EQ(COM_NumberForDeviceNode(r.kept[k].c_str()), 81 + int(k));
        }
        // COM_GetComName returns 0 for unknown numbers too, so the emptied buffer is the only
        // sign. It starts as "x" to prove that it was cleared. With eight kept paths the number
        // asked for is 89.
        char name[256] = "x";
        EXPECT_EQ(COM_GetComName(81 + int(r.kept.size()), name), 0);
        EXPECT_STREQ(name, "") << "a COM number past the list names no node";
    }
    // The bridge numbering is untouched.
    char name[256] = {};
    EXPECT_EQ(COM_GetComName(1, name), 0);
    EXPECT_STREQ(name, "/dev/ttyUSB0");
    EXPECT_EQ(COM_NumberForDeviceNode("/dev/ttyACM0"), 41);
}

TEST_F(ExtraPortsTest, ThePortListTakesPresentTerminalsAfterTheBridgePorts) {
    // Real pseudo-terminals are needed, because the port list looks at the nodes themselves and
    // drops what is no terminal.
    Pty a, b;
    ASSERT_TRUE(a.ok() && b.ok());
    kptest::TempRoot root;
    QFile plain(root.file("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const std::string plainPath = root.file("plain").toStdString();

    // The COM number follows the place in the setting and not the place in the resulting list. In
    // the second row a.path() comes sixth after five skipped nodes, so it is COM 86 although it is
    // the second port listed.
    struct Row {
        const char* what;
        int bridges;                     // cp210x ports /dev/ttyUSB0..
        std::vector<std::string> extra;  // the setting
        std::vector<std::pair<int, std::string>> expected;
    } rows[] = {
        {"two terminals", 0, {a.path(), b.path()}, {{81, a.path()}, {82, b.path()}}},
        {"missing node, plain file, folder, other devices skipped", 1,
         {"/dev/kp-no-such-node", plainPath, "/tmp", "/dev/null", "/dev/zero", a.path()},
         {{1, "/dev/ttyUSB0"}, {86, a.path()}}},
        {"a bridge node named again", 2, {"/dev/ttyUSB1", b.path()}, {{1, "/dev/ttyUSB0"}, {2, "/dev/ttyUSB1"}, {82, b.path()}}},
        {"eight bridge ports leave no room", 8, {a.path()},
         {{1, "/dev/ttyUSB0"}, {2, "/dev/ttyUSB1"}, {3, "/dev/ttyUSB2"}, {4, "/dev/ttyUSB3"},
          {5, "/dev/ttyUSB4"}, {6, "/dev/ttyUSB5"}, {7, "/dev/ttyUSB6"}, {8, "/dev/ttyUSB7"}}},
        {"seven bridge ports and two terminals", 7, {a.path(), b.path()},
         {{1, "/dev/ttyUSB0"}, {2, "/dev/ttyUSB1"}, {3, "/dev/ttyUSB2"}, {4, "/dev/ttyUSB3"},
          {5, "/dev/ttyUSB4"}, {6, "/dev/ttyUSB5"}, {7, "/dev/ttyUSB6"}, {81, a.path()}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        std::vector<SerialPortEntry> present;
        for (int k = 0; k < r.bridges; ++k)
            present.push_back({1 + k, "/dev/ttyUSB" + std::to_string(k), "cp210x"});
        // The lambda holds its own copy of the ports, because the setter keeps it beyond this
        // round of the loop.
        kp::device::setSerialPortLister([present] { return present; });
        kp::device::setExtraSerialPorts(r.extra);
        // The count has to be asked for before listed() reads the slots.
        EXPECT_EQ(COM_GetValidWBCom(), int(r.expected.size()));
        EXPECT_EQ(listed(), r.expected);
    }
    // The skipped nodes were said in the log.
    const std::string log = deviceLog().toStdString();
    EXPECT_NE(log.find("extra port [/dev/kp-no-such-node] not present"), std::string::npos) << log;
    EXPECT_NE(log.find("extra port [" + plainPath + "] is no character device"), std::string::npos) << log;
    EXPECT_NE(log.find("extra port [/dev/null] is no terminal"), std::string::npos) << log;
    EXPECT_NE(log.find("is a bridge port already"), std::string::npos) << log;
    EXPECT_NE(log.find("more than 8 ports"), std::string::npos) << log;
}
