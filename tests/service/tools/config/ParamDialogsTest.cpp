// The IR and LAN parameter dialogs over a fixture serverconfig.dat: Default
// and Set, a board layer that refuses, Set with each LAN mode, the address
// fields made anew on a mode switch, and Check against a LAN module played
// on 127.0.0.1.
#include "ShellFixture.h"

#include "service/device/LANDEV.h"
#include "service/device/LANSocket.h"
#include "service/shell/AboutInfo.h"
#include "service/shell/MainWindow.h"
#include "service/tools/config/ParamDialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSlider>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUdpSocket>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

using namespace shelltest;

namespace {

int freeUdpPort() {
    QUdpSocket s;
    s.bind(QHostAddress::LocalHost, 0);
    return s.localPort();
}

// A serial-to-Ethernet module on 127.0.0.1: answers the search with its
// address and MAC, the port query for its MAC with its TCP port, and accepts
// the connection test.
class FakeLanModule {
public:
    explicit FakeLanModule(const uint8_t mac[6]) {
        std::memcpy(m_mac, mac, 6);
        const kp::device::LanNetwork& net = kp::device::lanNetwork();
        m_searchPort = net.searchTargetPort;
        m_queryPort = net.queryTargetPort;
        m_thread = std::thread([this] { run(); });
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cv.wait_for(lock, std::chrono::seconds(5), [this] { return m_ready; });
    }
    ~FakeLanModule() {
        m_run = false;
        m_thread.join();
    }

private:
    QByteArray searchAnswer() const {
        QByteArray a(94, 0);
        a[0] = char(0xFE);
        a[1] = char(0x5E);
        const uint8_t ip[4] = {127, 0, 0, 1};
        std::memcpy(a.data() + 5, ip, 4);
        std::memcpy(a.data() + 83, m_mac, 6);
        uint8_t sum = 0;
        for (int i = 0; i <= 92; ++i) sum = uint8_t(sum + uint8_t(a[i]));
        a[93] = char(sum);
        return a;
    }
    QByteArray portAnswer(int port) const {
        QByteArray a(255, 0);
        a[0] = 0x61;
        a[1] = char(0xFF);
        std::memcpy(a.data() + 2, m_mac, 6);
        a[126] = char(port & 0xFF);
        a[127] = char(port >> 8);
        return a;
    }
    void run() {
        QUdpSocket search, query, out;
        QTcpServer server;
        search.bind(QHostAddress::LocalHost, quint16(m_searchPort));
        query.bind(QHostAddress::LocalHost, quint16(m_queryPort));
        out.bind(QHostAddress::LocalHost, 0);
        server.listen(QHostAddress::LocalHost, 0);
        std::vector<std::unique_ptr<QTcpSocket>> clients;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_ready = true;
        }
        m_cv.notify_all();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (m_run && std::chrono::steady_clock::now() < deadline) {
            for (QUdpSocket* sock : {&search, &query}) {
                sock->waitForReadyRead(1);
                while (sock->hasPendingDatagrams()) {
                    QHostAddress from;
                    quint16 fromPort = 0;
                    QByteArray d(int(sock->pendingDatagramSize()), 0);
                    sock->readDatagram(d.data(), d.size(), &from, &fromPort);
                    QByteArray answer;
                    if (sock == &search && d == QByteArray("\xFF\x04\x02\x05", 4)) answer = searchAnswer();
                    else if (sock == &query && d.size() == 9 && std::memcmp(d.constData() + 2, m_mac, 6) == 0)
                        answer = portAnswer(server.serverPort());
                    if (!answer.isEmpty()) out.writeDatagram(answer, from, fromPort);
                }
            }
            if (server.waitForNewConnection(1))
                while (QTcpSocket* c = server.nextPendingConnection()) clients.emplace_back(c);
        }
    }
    uint8_t m_mac[6];
    int m_searchPort = 0, m_queryPort = 0;
    std::thread m_thread;
    std::atomic<bool> m_run{true};
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_ready = false;
};

class ParamDialogTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(QFile::copy(KP_SHIPPED_LANG, cfgDir + "/lang.dat"));
        ASSERT_EQ(WriteDefaultCfgFile(defaultFile().constData()), 0);
        QByteArray body = readAll(fixture("config/serverconfig.dat"));
        body.replace("@VERSION@", DriverVersionText().toLatin1());
        writeFile(QString::fromLocal8Bit(userFile()), body);
        ASSERT_EQ(ReadCfgValue(), 0);
        g_nPageOpen = 1;
        device.setIRParamRate = [this](uint32_t r, uint32_t e) {
            asked << QStringLiteral("%1/%2").arg(r).arg(e);
            return refuse ? 1 : 0;
        };
        device.lanDetect = [this](const LANPARAMINFO* p, int) {
            detected << QString::fromLatin1(p->IP);
            return found ? 0 : 1;
        };
    }
    QString stored(const char* key) const {
        QSettings s(QString::fromLocal8Bit(userFile()), QSettings::IniFormat);
        const QVariant v = s.value(QLatin1String(key));
        return v.isValid() ? v.toString() : QStringLiteral("<absent>");
    }
    QByteArray fileBytes() const { return readAll(QString::fromLocal8Bit(userFile())); }
    static void click(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }

    ParamDialogDevice device;
    QStringList asked, detected;
    bool refuse = false, found = true;
};

TEST_F(ParamDialogTest, IrDefaultThenSetStoresTheDefaultsAndSlidersAloneStoreNothing) {
    SetIRParam d(device);
    d.show();
    EXPECT_EQ(d.size(), QSize(300, 215));
    EXPECT_EQ(d.responseSlider()->value(), 254) << "stored 300 is shown at the end of the range";
    EXPECT_EQ(d.equableSlider()->value(), 55);
    EXPECT_EQ(d.smoothSlider()->value(), 5);
    const QByteArray before = fileBytes();
    d.equableSlider()->setValue(20);
    EXPECT_EQ(d.valueField(1)->text(), "20");
    click(d.defaultButton());
    EXPECT_EQ(d.valueField(0)->text(), "0");
    EXPECT_EQ(d.valueField(2)->text(), "4");
    EXPECT_EQ(fileBytes(), before);
    EXPECT_EQ(g_stIRParam.WDD, 55);
    EXPECT_TRUE(asked.isEmpty());

    click(d.setButton());
    EXPECT_EQ(asked, QStringList({"0/0"}));
    EXPECT_EQ(stored("IRPARAM/LMD"), "0");
    EXPECT_EQ(stored("IRPARAM/WDD"), "0");
    EXPECT_EQ(stored("COMMON/PHD"), "4");
    EXPECT_EQ(g_stIRParam.LMD, 0);
    EXPECT_EQ(ServerConfig.PHD, 4);
    EXPECT_TRUE(d.statusLabel()->text().contains(ShellText(513)));
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(g_nPageOpen, 0);
}

TEST_F(ParamDialogTest, IrSetRefusedByTheBoardLayerWritesNothing) {
    refuse = true;
    SetIRParam d(device);
    d.responseSlider()->setValue(10);
    d.equableSlider()->setValue(11);
    d.smoothSlider()->setValue(2);
    const QByteArray before = fileBytes();
    EXPECT_EQ(d.DealWithSet(), -1);
    EXPECT_EQ(fileBytes(), before);
    EXPECT_EQ(ServerConfig.PHD, 9);
    EXPECT_EQ(g_stIRParam.LMD, 300);
    EXPECT_TRUE(d.statusLabel()->text().contains(ShellText(514)));
    // The real board layer takes values inside the sliders' ranges.
    SetIRParam real;
    real.responseSlider()->setValue(254);
    EXPECT_EQ(real.DealWithSet(), 0);
    EXPECT_EQ(stored("IRPARAM/LMD"), "254");
}

TEST_F(ParamDialogTest, LanSetChecksFirstAndWritesModeAndAddressTogether) {
    const QByteArray before = fileBytes();
    {
        SetLanParam d(device);
        ASSERT_TRUE(d.macButton()->isChecked());
        EXPECT_EQ(d.shownAddressField(), d.macField());
        EXPECT_EQ(d.macField()->text(), "0A-1B-2C-3D-4E-5F");
        EXPECT_TRUE(d.checkButton()->isEnabled());
        d.ipButton()->setChecked(true);
        EXPECT_EQ(d.shownAddressField(), d.ipField());
        for (const char* bad : {"", "256.1.1.1", "1.2.3.4 "}) {
            d.ipField()->setText(bad);
            EXPECT_EQ(d.DealWithSet(), -1) << bad;
            EXPECT_TRUE(d.statusLabel()->text().contains(ShellText(*bad ? 511 : 509))) << bad;
        }
        EXPECT_EQ(fileBytes(), before) << "a refused address leaves the mode as stored too";
        EXPECT_EQ(g_stLanParam.enableLan, 2);
        d.ipField()->setText("10.0.0.9");
        EXPECT_EQ(d.DealWithSet(), 0);
        EXPECT_EQ(stored("LAN/enableLan"), "1");
        EXPECT_EQ(stored("LAN/IP"), "10.0.0.9");
        EXPECT_STREQ(g_stLanParam.IP, "10.0.0.9");

        d.macButton()->setChecked(true);
        d.macField()->setText("aa-bb-cc-dd-ee-0f");
        EXPECT_EQ(d.DealWithSet(), 0);
        EXPECT_EQ(stored("LAN/enableLan"), "2");
        EXPECT_EQ(stored("LAN/mac"), "AA-BB-CC-DD-EE-0F");
        EXPECT_EQ(g_stLanParam.mac[5], 0x0F);
    }
    {
        // "Not used" writes the mode only.
        SetLanParam d(device);
        d.notUsedButton()->setChecked(true);
        EXPECT_FALSE(d.checkButton()->isEnabled());
        EXPECT_EQ(d.shownAddressField(), nullptr);
        EXPECT_EQ(d.DealWithSet(), 0);
        EXPECT_EQ(stored("LAN/enableLan"), "0");
        EXPECT_EQ(stored("LAN/IP"), "10.0.0.9");
        EXPECT_EQ(stored("LAN/mac"), "AA-BB-CC-DD-EE-0F");
    }
}

TEST_F(ParamDialogTest, LanModeSwitchRebuildsTheFieldsFromMemory) {
    SetLanParam d(device);
    d.ipButton()->setChecked(true);
    d.ipField()->setText("1.1.1.1"); // typed, not taken
    d.macButton()->setChecked(true);
    d.macField()->setText("00-00-00-00-00-01");
    d.ipButton()->setChecked(true);
    EXPECT_EQ(d.ipField()->text(), "192.168.10.200");
    d.macButton()->setChecked(true);
    EXPECT_EQ(d.macField()->text(), "0A-1B-2C-3D-4E-5F");
    // A typed text the pattern refuses never reaches the field.
    QTest::keyClicks(d.macField(), "zz");
    EXPECT_EQ(d.macField()->text(), "0A-1B-2C-3D-4E-5F");
}

TEST_F(ParamDialogTest, LanStoredModeOutsideTheChoicesChoosesNothing) {
    for (int mode : {3, -1}) {
        SCOPED_TRACE(mode);
        g_stLanParam.enableLan = mode;
        SetLanParam d(device);
        EXPECT_FALSE(d.notUsedButton()->isChecked() || d.ipButton()->isChecked() || d.macButton()->isChecked());
        EXPECT_FALSE(d.checkButton()->isEnabled());
        const QByteArray before = fileBytes();
        EXPECT_EQ(d.DealWithSet(), -1);
        EXPECT_EQ(fileBytes(), before);
        EXPECT_EQ(g_stLanParam.enableLan, mode);
    }
}

TEST_F(ParamDialogTest, LanCheckFindsTheModuleOnLoopbackOrSaysNotFound) {
    kp::device::LanNetwork& net = kp::device::lanNetwork();
    net.broadcastAddress = "127.0.0.1";
    net.searchTargetPort = freeUdpPort();
    net.searchLocalPort = freeUdpPort();
    net.queryTargetPort = freeUdpPort();
    net.queryLocalPort = freeUdpPort();
    const uint8_t mac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x01};
    const QByteArray before = fileBytes();
    {
        FakeLanModule module(mac);
        SetLanParam d; // the real board layer
        d.ipButton()->setChecked(true);
        d.ipField()->setText("127.0.0.1");
        EXPECT_EQ(d.DealWithCheck(), 0);
        EXPECT_TRUE(d.statusLabel()->text().contains(ShellText(572))) << d.statusLabel()->text().toStdString();
        EXPECT_EQ(g_stLanParam.enableLan, 1);
        EXPECT_NE(g_stLanParam.port, 8234) << "the port found is kept";
        d.ipField()->setText("127.0.0.9");
        EXPECT_NE(d.DealWithCheck(), 0);
        EXPECT_TRUE(d.statusLabel()->text().contains(ShellText(574)));
        EXPECT_STREQ(g_stLanParam.IP, "127.0.0.9") << "the entered address is kept";
    }
    EXPECT_EQ(fileBytes(), before) << "Check changes memory only";
    kp::device::lanNetwork() = kp::device::LanNetwork{};
}

TEST_F(ParamDialogTest, ScreenshotsOfBothDialogs) {
    SetIRParam ir(device);
    ir.show();
    QDir().mkpath(KP_SHOT_DIR);
    EXPECT_TRUE(ir.grab().save(KP_SHOT_DIR "/setirparam.png"));
    SetLanParam lan(device);
    lan.show();
    lan.ipButton()->setChecked(true);
    lan.ipField()->setText("256.1.1.1");
    lan.DealWithSet();
    QCoreApplication::processEvents();
    // The address row sits below the mode buttons, not over them.
    EXPECT_GT(lan.ipField()->geometry().top(), lan.macButton()->geometry().bottom());
    EXPECT_TRUE(lan.statusLabel()->isVisible());
    EXPECT_TRUE(lan.grab().save(KP_SHOT_DIR "/setlanparam.png"));
}

} // namespace
