// The board service's tray on a desktop with a system tray (trayer) under
// openbox, with no board anywhere: Gallion is started as a teacher starts
// it, its icon is clicked in the tray through XTest, the menu that opens is
// read through the accessibility bus, and one of its entries is chosen.
#include "support/GallionProcess.h"
#include "support/KpTestMain.h"
#include "support/TempRoot.h"
#include "support/TestOutput.h"
#include "support/XvfbServer.h"
#include "e2e/AccessibilityKit.h"
#include "e2e/E2eKit.h"
#include "tests/frame/window/XInputKit.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

using namespace e2e;

[[maybe_unused]] const bool g_ownApplicationForTray = (kptest::ownsApplication() = true);

class ServiceTray : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(xServer().name().isEmpty()) << "Xvfb is needed (package xvfb)";
        ensureApplicationOnXServer();
        const QString runtime = m_root.file(QStringLiteral("run"));
        ASSERT_TRUE(QDir().mkpath(runtime));
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        m_input = std::make_unique<kptest::XInput>(xServer().name().toLocal8Bit());
        ASSERT_TRUE(m_input->ok());
        ASSERT_TRUE(kptest::startWindowManager(m_windowManager, xServer().name(), m_root.file(QStringLiteral("wm"))))
            << "openbox is needed (package openbox)";
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("trayer")).isEmpty()) << "trayer is needed (package trayer)";
        ASSERT_TRUE(kptest::startSystemTray(m_tray, m_input->display(), xServer().name(), m_root.file(QStringLiteral("wm")),
                                            QStringLiteral("bottom")))
            << "trayer did not take the system tray";

        m_gallion.setPlatform(QStringLiteral("xcb"), xServer().name());
        ASSERT_EQ(m_gallion.prepare(), "");
        {
            // Serial ports only, none of them there: no board is ever found.
            QSettings cfg(m_gallion.userConfig(), QSettings::IniFormat);
            cfg.setValue("SCANSET/scantype", 4);
            cfg.setValue("COMMON/remotediagnose", 1);
            cfg.setValue("COMMON/config", 1);
            cfg.sync();
            ASSERT_EQ(cfg.status(), QSettings::NoError);
        }
        QProcessEnvironment base = m_gallion.environment();
        base.insert(QStringLiteral("HOME"), m_root.path());
        base.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        const QString problem = m_access.start(base);
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    }

    void TearDown() override {
        if (HasFailure() && m_program) std::cerr << "On the screen:\n" << m_access.dump(*m_program).toStdString() << std::endl;
        if (m_service.state() != QProcess::NotRunning) {
            m_service.terminate();
            if (!m_service.waitForFinished(15000)) m_service.kill();
            m_service.waitForFinished(5000);
        }
        if (HasFailure()) std::cerr << "Gallion's output:\n" << m_service.readAll().toStdString() << std::endl;
        m_access.stop();
        for (QProcess* p : {&m_tray, &m_windowManager}) {
            p->terminate();
            if (!p->waitForFinished(5000)) p->kill();
            p->waitForFinished(3000);
        }
        m_input.reset();
    }

    QImage grab(const QString& label) {
        const QImage shot = m_input->screen();
        shot.save(kptest::testOutputFile(label + QStringLiteral(".png")));
        return shot;
    }

    kptest::TempRoot m_root;
    kptest::GallionProcess m_gallion{QStringLiteral(KP_GALLION_PROGRAM), m_root, kScreen};
    Accessibility m_access;
    std::unique_ptr<kptest::XInput> m_input;
    QProcess m_windowManager, m_tray, m_service;
    std::optional<AccessibleRef> m_program;
};

} // namespace

TEST_F(ServiceTray, WithNoBoardTheTrayOffersTheDiagnosisAndTheSettingsAndOpensThem) {
    m_service.setProcessEnvironment(m_access.environment());
    m_service.setProcessChannelMode(QProcess::MergedChannels);
    m_service.start(QStringLiteral(KP_GALLION_PROGRAM), {});
    ASSERT_TRUE(m_service.waitForStarted(10000));
    // Its icon, docked in the desktop's tray.
    QRect icon;
    ASSERT_TRUE(kptest::waitFor([&] {
        Window trayWindow = 0;
        for (const auto& [w, place] : kptest::viewableWindowsOfClass(m_input->display(), "Gallion"))
            if (place.width() <= 64 && place.height() <= 64 && place.width() > 4) {
                trayWindow = w;
                icon = place;
            }
        return trayWindow != 0;
    }, 30000)) << "the service's icon did not come into the tray";
    m_program = m_access.application(QStringLiteral("Gallion"), 30000);
    ASSERT_TRUE(m_program) << "the service is not on the accessibility bus";
    grab(QStringLiteral("service-tray-01-icon"));

    // A click on the icon opens its menu; the keys walk its entries as a
    // keyboard user does (greyed entries are passed over), so the n-th
    // entry that can be chosen is the n-th of the menu only when none before
    // it is greyed. (Popup menus are no windows of their own on the
    // accessibility bus: the windows the entries open are read there.)
    const struct {
        int downs;
        const char* window;
    } entries[] = {{1, "Remote diagnosis"}, {3, "IR parameters"}};
    bool first = true;
    for (const auto& entry : entries) {
        SCOPED_TRACE(entry.window);
        // The menu takes the keyboard once it is up: the screen changes beside
        // the icon, compared with the screen at rest before the click.
        const QImage before = m_input->screenAtRest();
        m_input->click(icon.center());
        const QRect beside(std::max(0, icon.x() - 400), std::max(0, icon.y() - 400), 400 + icon.width(), 400);
        const auto changedBeside = [&] {
            const QImage now = m_input->screen();
            int n = 0;
            for (int y = beside.top(); y <= beside.bottom(); y += 2)
                for (int x = beside.left(); x <= beside.right(); x += 2) n += now.pixel(x, y) != before.pixel(x, y);
            return n > 500;
        };
        ASSERT_TRUE(kptest::waitFor(changedBeside, 30000)) << "no menu came up at the icon";
        if (first) grab(QStringLiteral("service-tray-02-menu"));
        first = false;
        for (int i = 0; i < entry.downs; ++i) m_input->key(XK_Down);
        m_input->key(XK_Return);
        std::optional<AccessibleRef> window;
        ASSERT_TRUE(kptest::waitFor([&] {
            window = m_access.find(*m_program, QString(), QString::fromLatin1(entry.window), 3);
            return window.has_value();
        }, 30000)) << "the entry did not open its window";
        // Painted on the screen where it says it is.
        const QRect place = m_access.extents(*window) & QRect(QPoint(0, 0), kScreen);
        EXPECT_TRUE(kptest::waitFor([&] {
            const QImage now = m_input->screen();
            int n = 0;
            for (int y = place.top(); y <= place.bottom(); y += 4)
                for (int x = place.left(); x <= place.right(); x += 4) n += now.pixel(x, y) != before.pixel(x, y);
            return n > place.width() * place.height() / 64;
        }, 30000)) << "its window is not painted";
        grab(QStringLiteral("service-tray-03-") + QString::fromLatin1(entry.window).replace(u' ', u'-'));
        m_input->key(XK_Escape);
        EXPECT_TRUE(kptest::waitFor([&] { return !m_access.find(*m_program, QString(), QString::fromLatin1(entry.window), 3); },
                                    30000))
            << "Escape left it open";
    }
}
