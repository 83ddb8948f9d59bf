// The standard frame's tool tray: entering the tray state makes the tray over
// the whole screen, writes Tray.xml and hands the items to the tray; a click
// on the tray's pen selects the pen; leaving the state hides the tray; a
// frame without the tray's movie refuses the state. Under Xvfb the click
// goes through the X server and the screen is kept as a picture when asked
// (KP_TRAY_SHOT names the file).
#include "frame/KpCommandNames.h"
#include "frame/UIBuilder.h"
#include "frame/commands/BuiltinCommands.h"
#include "frame/tray/KpTray.h"
#include "frame/tray/KpTrayPanel.h"
#include "frame/window/KpMFCMainFrame.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpPresentation.h"
#include "tests/frame/window/FrameTestFixture.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "tests/frame/window/XInputKit.h"

using namespace kp::frame;

namespace {

void settle() {
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

ULONG penModule(IKpPresentation* lesson) {
    kp::ComPtr<IKpModules> modules;
    if (lesson) lesson->get_Modules(modules.put());
    ULONG module = 0, branch = 0;
    if (modules) modules->GetPenModuleID(-1, &module, &branch);
    return module;
}

class TrayFrame : public kptest::FrameFixture {
protected:
    QString movie() const { return m_builder->interfaceFolder + QStringLiteral("Neutrality/Tray.swf"); }
    void shipMovie() {
        QDir().mkpath(QFileInfo(movie()).absolutePath());
        QFile::remove(movie());
        ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/Image/Interface/Neutrality/Tray.swf"), movie()));
    }
};

} // namespace

TEST_F(TrayFrame, WithoutItsMovieTheTrayStateIsRefused) {
    CKpMFCMainFrame* frame = makeFrame();
    QFile::remove(movie());
    EXPECT_EQ(frame->SetUIState(35338, false), 0);
    EXPECT_NE(frame->GetUIStateId(), 35338);
    EXPECT_EQ(frame->trayWindow(), nullptr);
}

TEST_F(TrayFrame, TheTrayStateShowsTheTrayAndItsPenSelectsThePen) {
    shipMovie();
    CKpMFCMainFrame* frame = makeFrame();
    frame->window()->resize(1100, 760);
    settle();
    IKpPresentation* lesson = frame->currentPresentation();
    ASSERT_TRUE(lesson);
    ASSERT_TRUE(frame->OnFrameCommand(cmd::ID_ITEM_SELECT));
    ASSERT_EQ(penModule(lesson), 6u);

    ASSERT_EQ(m_object->put_UIState(5), S_OK);
    settle();
    EXPECT_EQ(frame->GetUIStateId(), 35338);
    auto* tray = qobject_cast<tray::CKpTrayPanel*>(frame->trayWindow());
    ASSERT_TRUE(tray);
    ASSERT_TRUE(kptest::waitFor([&] { return tray->isVisible(); }));
    EXPECT_EQ(tray->geometry(), QGuiApplication::primaryScreen()->geometry());
    // Tray.xml was written in the configuration folder and its items reached the tray.
    QFile file(QDir(m_builder->configFolder).filePath(QStringLiteral("Tray.xml")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("<Items StateGroup=\"ID_DOCPROCESS_MOUSE_MODE;"));
    ASSERT_TRUE(kptest::waitFor([&] { return tray->mapToGlobal(QPoint(0, 0)) == QPoint(0, 0); }));
    settle();
    const int pen = tray->ShownItem(QStringLiteral("ID_ITEM_STROKE_SMOOTH"));
    ASSERT_GE(pen, 0);
    const QPoint at = tray->items()[pen].rect.center();

    if (QGuiApplication::platformName() == u"xcb") {
        kptest::XInput input;
        ASSERT_TRUE(input.ok());
        input.click(tray->mapToGlobal(at));
    } else {
        QTest::mouseClick(tray, Qt::LeftButton, {}, at);
    }
    EXPECT_TRUE(kptest::waitFor([&] { return penModule(lesson) == 1u; }, 5000)) << penModule(lesson);
    // The status poll marks the pen on the tray.
    frame->trayRules()->StatusPoll();
    EXPECT_EQ(tray->activeItem(), u"ID_ITEM_STROKE_SMOOTH");
    if (const QByteArray shot = qgetenv("KP_TRAY_SHOT"); !shot.isEmpty() && QGuiApplication::platformName() == u"xcb") {
        settle();
        QTest::qWait(300);
        kptest::XInput input;
        input.screen().save(QString::fromLocal8Bit(shot));
    }

    // ShowTray(-1) twice gives the first visibility back.
    frame->ShowTray(-1);
    EXPECT_FALSE(tray->isVisible());
    frame->ShowTray(-1);
    EXPECT_TRUE(tray->isVisible());
    // Another state hides the tray; the tray state shows the same tray again.
    ASSERT_EQ(m_object->put_UIState(1), S_OK);
    settle();
    EXPECT_FALSE(tray->isVisible());
    ASSERT_EQ(m_object->put_UIState(5), S_OK);
    settle();
    EXPECT_EQ(frame->trayWindow(), tray);
    EXPECT_TRUE(tray->isVisible());
}
