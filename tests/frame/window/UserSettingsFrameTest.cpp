// A user's settings reaching the standard frame and its open lesson, and
// the user manager's command in the frame's menu.
#include "tests/frame/window/FrameTestFixture.h"

#include "frame/KpConfigUser.h"
#include "frame/users/KpUserManagerFrame.h"
#include "interfaces/IKpDataOptions.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpRenderProperty.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <QToolBar>

using kp::frame::CKpMFCMainFrame;
using kp::frame::KpConfigUser;

namespace {
// Applies a user's settings to the lesson of a built frame and reads the outcome back through the
// lesson's own interfaces. The first two tests change one user object row by row, so a row also
// shows that its values replace those of the row before. Callbacks handed in with the apply
// options count what the settings ask of the frame, and the frame's own favourites control is
// tried separately. The last test loads configuration and users before the frame is made, then
// follows the user manager from its menu entry to its closing.
class UserSettingsFrame : public kptest::FrameFixture {};

// The option texts each setting gives the lesson.
TEST_F(UserSettingsFrame, TheSettingsGiveTheLessonTheirOptionTexts) {
    CKpMFCMainFrame* frame = makeFrame();
    IKpPresentation* lesson = frame->currentPresentation();
    ASSERT_NE(lesson, nullptr);
    kp::ComPtr<IKpDataOptions> options;
    ASSERT_EQ(lesson->get_DataOptions(options.put()), S_OK);
    // Reads through the one options object fetched above, so a text changes between rows only if
    // the settings wrote to that lesson.
    auto option = [&](DataOptionsType type) {
        QString v;
        options->GetProperty(type, &v);
        return v;
    };
    // Transparency is a percentage and its text an opacity from 0 to 255 with the fraction
    // dropped: 35 leaves 65% of 255, 165.75, so "165"; 50 gives 127.5, so "127". The other three
    // are plain numbers with six decimals.
    const struct {
        float transparency, dot, fluorescent, smooth;
        const char *trans, *dotText, *fluorescentText, *smoothText;
    } table[] = {
        {35.f, 1.f, 3.f, 2.f, "165", "1.000000", "3.000000", "2.000000"},
        {100.f, 0.5f, 1.25f, 0.f, "0", "0.500000", "1.250000", "0.000000"},
        {0.f, 2.f, 4.f, 3.5f, "255", "2.000000", "4.000000", "3.500000"},
        {50.f, 1.f, 3.f, 2.f, "127", "1.000000", "3.000000", "2.000000"},
    };
    KpConfigUser user(u"Anna"_qs, m_builder->configFolder);
    for (const auto& row : table) {
        user.fluorescentTransparency = row.transparency;
        user.dotEraserScale = row.dot;
        user.fluorescentScale = row.fluorescent;
        user.smoothness = row.smooth;
        user.ApplySettings(lesson, {});
        EXPECT_EQ(option(dataOptionsFlurescentInitTrans), QString::fromLatin1(row.trans)) << row.transparency;
        EXPECT_EQ(option(dataOptionsPixelWidthRatio), QString::fromLatin1(row.dotText));
        EXPECT_EQ(option(dataOptionsFlurescentWidthRatio), QString::fromLatin1(row.fluorescentText));
        EXPECT_EQ(option(dataOptionsFitError), QString::fromLatin1(row.smoothText));
    }
}

// With the pens reset, missing textures stop the settings after the pen
// defaults: the device keeps its keys and the favourites menu stays; with
// the textures both follow the user (the device only when it is the
// board-service client).
TEST_F(UserSettingsFrame, MissingTexturesStopTheSettingsAfterThePenDefaults) {
    CKpMFCMainFrame* frame = makeFrame();
    IKpPresentation* lesson = frame->currentPresentation();
    ASSERT_NE(lesson, nullptr);
    kp::ComPtr<IKpModules> modules;
    ASSERT_EQ(lesson->get_Modules(modules.put()), S_OK);
    kp::ComPtr<IKpRenderProperty> pen;
    ASSERT_EQ(modules->GetPenRenderProperty(-1, pen.put()), S_OK);
    kptest::TempRoot textures;
    KpConfigUser user(u"Anna"_qs, m_builder->configFolder);
    user.favoriteResource = {u"/lessons/maths"_qs, u"/lessons/art"_qs};
    // The last row has no textures either, yet expects both calls: only a pen reset makes the
    // textures matter. The third differs from the second in the device name alone, which costs the
    // reload but not the menu.
    const struct {
        bool resetPens, textures;
        const char* device;
        int reloads, menus;
    } table[] = {
        {true, false, "UnifiedDevice", 0, 0},
        {true, true, "UnifiedDevice", 1, 1},
        {true, true, "Device", 0, 1},
        {false, false, "UnifiedDevice", 1, 1},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(testing::Message() << row.resetPens << row.textures << row.device);
        // Emptied for each row, or the tiles written for an earlier row would still be there for
        // the last one.
        QDir(textures.path()).removeRecursively();
        QDir().mkpath(textures.path());
        if (row.textures) {
            QImage tile(4, 4, QImage::Format_RGB32);
            tile.fill(Qt::gray);
            ASSERT_TRUE(tile.save(textures.path() + u"/TE01.bmp"_qs));
            ASSERT_TRUE(tile.save(textures.path() + u"/TE02.bmp"_qs));
        }
        // A width unlike the default of 5, set anew each time; otherwise the 5 left by the third
        // row would make the last look reset.
        pen->SetWidth(12.f);
        KpConfigUser::ApplyOptions apply = m_builder->applyOptions(row.resetPens);
        apply.textureFolder = textures.path() + u'/';
        // The callbacks hold these counters by reference, so the options must not outlive this
        // round of the loop.
        int reloads = 0, menus = 0;
        apply.currentDeviceName = [&] { return QString::fromLatin1(row.device); };
        apply.reloadDeviceSolutions = [&] { ++reloads; };
        QStringList favourites;
        apply.setFavouritesMenu = [&](const QStringList& list) {
            ++menus;
            favourites = list;
        };
        user.ApplySettings(lesson, apply);
        float width = 0;
        pen->GetWidth(&width);
        // The first row expects 5 as well, since the pen defaults are applied before the missing
        // textures stop the rest.
        EXPECT_EQ(width, row.resetPens ? 5.f : 12.f);
        EXPECT_EQ(reloads, row.reloads);
        EXPECT_EQ(menus, row.menus);
        // Compared only after a call; in the first row the list stays empty while the user has two
        // favourites.
        if (menus) EXPECT_EQ(favourites, user.favoriteResource);
    }
    // The frame's favourites control gets the menu of the user's favourites.
    QAction* control = frame->commandAction(12282);
    ASSERT_NE(control, nullptr);
    // The callback in the loop only recorded its list, so the frame's method is called directly
    // here.
    frame->setFavouritesMenu(user.favoriteResource);
    ASSERT_NE(control->menu(), nullptr);
    QStringList entries;
    for (QAction* a : control->menu()->actions()) entries << a->toolTip();
    EXPECT_EQ(entries, user.favoriteResource);
}

// Tools > User management is enabled once the frame serves it, opens the
// user manager over a disabled main window, and Escape closes it again.
TEST_F(UserSettingsFrame, TheUserManagerIsOnTheToolsMenuAndOpensItsWindow) {
    ASSERT_EQ(m_builder->LoadConfiguration(), 0);
    ASSERT_EQ(m_builder->LoadUsers(), 1);
    CKpMFCMainFrame* frame = makeFrame();
    frame->window()->show();
    frame->idleUpdate();
    auto* tools = frame->window()->findChild<QMenu*>(u"Menu12251"_qs);
    ASSERT_NE(tools, nullptr);
    QAction* entry = nullptr;
    for (QAction* a : tools->actions())
        if (a->data().toInt() == 38437) entry = a;
    ASSERT_NE(entry, nullptr) << "the user manager is on no menu";
    EXPECT_TRUE(entry->isEnabled()) << entry->toolTip().toStdString();
    EXPECT_EQ(entry->text(), u"User management"_qs);
    // The checks below run while the manager is open, so the trigger has to return without waiting
    // for it to close.
    entry->trigger();
    kp::frame::KpUserManagerFrame* manager = kp::frame::KpUserManagerFrame::current();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->isVisible());
    EXPECT_FALSE(frame->window()->isEnabled()) << "the main window waits";
    EXPECT_EQ(manager->view()->count(), 1) << "the default user alone";
    // Escape destroys the window, not just hides it. The guarded pointer turns null then, where
    // the plain one would dangle.
    QPointer<kp::frame::KpUserManagerFrame> alive(manager);
    QTest::keyClick(manager, Qt::Key_Escape);
    // The deletion may need the event loop, so it gets up to five seconds before the main window
    // is checked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, 5000));
    EXPECT_TRUE(frame->window()->isEnabled());
}

} // namespace
