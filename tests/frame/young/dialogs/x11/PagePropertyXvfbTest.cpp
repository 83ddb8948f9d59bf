// The page property dialog on a real X display: it opens with the loading
// icons, the close box is refused until the pictures are in, and XTest
// clicks on a colour cell and an animation cell reach the lesson and the
// plug-ins. Screenshots are left in the temporary folder.
#include "frame/young/dialogs/PagePropertyDlgNew.h"
#include "platform/flash/panels/KpPlaceholderPanel.h"
#include "tests/frame/young/dialogs/PageBackgroundKit.h"
#include "support/XvfbWidgetApp.h"
#include "tests/frame/young/dialogs/x11/CloseRequest.h"
#include "tests/support/Waits.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QScreen>
#include <QTest>

using namespace kp::young;

namespace {

QString shot(const char* name) {
    const QString file = QDir::temp().filePath(QString::fromUtf8(name));
    QGuiApplication::primaryScreen()->grabWindow(0).save(file);
    return file;
}

void clickAt(kptest::XTestPointer& pointer, QWidget* w, QPoint local) {
    const QPoint g = w->mapToGlobal(local);
    pointer.moveTo(g.x(), g.y());
    pointer.press();
    pointer.release();
}

// Notes whether the pictures were in when a close request arrived.
class CloseWatch : public QObject {
public:
    explicit CloseWatch(CPageBGImageDlg* page) : m_page(page) {}
    int closes = 0;
    bool loadedAtClose = false;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Close) {
            ++closes;
            loadedAtClose = m_page->loaded();
        }
        return false;
    }

private:
    CPageBGImageDlg* m_page;
};

} // namespace

TEST(PagePropertyXvfb, OpensClicksAndClosesOnARealDisplay) {
    if (!kptest::xvfbWidgetApp(QSize(1024, 768))) GTEST_SKIP() << "no Xvfb";
    kptest::XTestPointer pointer;
    if (!pointer.ok()) GTEST_SKIP() << "no XTest on the display";
    PageBgKit kit;
    const QColor fills[] = {Qt::red, Qt::darkGreen, Qt::blue, Qt::magenta, Qt::darkCyan, Qt::darkYellow, Qt::gray};
    for (int i = 0; i < 7; ++i)
        ASSERT_TRUE(PageBgKit::picture(kit.env.backgroundFolder + QStringLiteral("bg%1.jpg").arg(i), {2400, 1600}, fills[i], "JPG"));
    const QString folder = kit.env.backgroundFlashFolder + u"Animals/"_qs;
    for (const char* n : {"cat.swf", "dog.swf"})
        ASSERT_TRUE(PageBgKit::write(folder + QString::fromUtf8(n), QByteArray::fromHex("4657530a1a0000002800c800c80000000c0100")));
    ASSERT_TRUE(SaveCustomColors(kit.env.settingsPath(), {0x0000C0u, std::nullopt, std::nullopt, std::nullopt, std::nullopt}));
    // Five large custom pictures in PNG (decoded whole): the loader takes a while.
    CustomPictures large;
    for (int i = 0; i < kCustomCells; ++i) {
        large[size_t(i)] = kit.path(QStringLiteral("mine/large%1.png").arg(i));
        ASSERT_TRUE(PageBgKit::picture(large[size_t(i)], {5000, 4000}, fills[i], "PNG"));
    }
    ASSERT_TRUE(SaveCustomPictures(kit.env.settingsPath(), large));
    kit.env.folderCaption = [](const QString& f) { return f; };

    CPagePropertyDlgNew dlg(kit.env);
    dlg.move(20, 20);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg, 30000));
    CPageBGImageDlg* pictures = dlg.imageTab()->imagePage();
    shot("kp-pagebg-opening.png");
    // The close box as the window manager sends it: refused while loading.
    CloseWatch watch(pictures);
    dlg.installEventFilter(&watch);
    ASSERT_TRUE(kptest::sendCloseRequest(dlg.winId()));
    ASSERT_TRUE(waitUntil([&] { return watch.closes > 0; }, 5000)) << "the request reached the dialog";
    qInfo() << "close request while the pictures load:" << !watch.loadedAtClose;
    if (!watch.loadedAtClose) EXPECT_TRUE(dlg.isVisible()) << "the close box waits for the pictures";
    else dlg.show();  // the pictures were in first: it closed as it should
    dlg.removeEventFilter(&watch);
    ASSERT_TRUE(waitUntil([&] { return pictures->loaded(); }));
    kptest::screenAtRest();
    shot("kp-pagebg-pictures.png");

    // A preset picture through XTest.
    CStyleButton* preset = pictures->cell(CPageBGImageDlg::kPresetCells[1]);
    clickAt(pointer, preset, preset->rect().center());
    ASSERT_TRUE(waitUntil([&] { return !kit.triple().picture.isEmpty(); }, 5000));
    EXPECT_EQ(kit.triple().picture, pictures->presetPaths().value(1));

    // The colour tab, then the filled custom colour.
    QTabBar* bar = dlg.imageTab()->tabBar();
    clickAt(pointer, bar, bar->tabRect(1).center());
    ASSERT_TRUE(waitUntil([&] { return dlg.imageTab()->colorPage()->isVisible(); }, 5000));
    CStyleButton* custom = dlg.imageTab()->colorPage()->cell(CPageBGColorDlg::kFirstCustom);
    clickAt(pointer, custom, QPoint(10, custom->height() - 10));
    ASSERT_TRUE(waitUntil([&] { return kit.triple().color == 0x0000C0u; }, 5000));
    kptest::screenAtRest();
    shot("kp-pagebg-colours.png");

    // An animation cell: applied and announced.
    CPageBGFlashDlg* animals = dlg.flashTab()->page(0);
    ASSERT_TRUE(waitUntil([&] { return animals->playersOpen(); })) << "the movies are described on a worker";
    ASSERT_NE(animals->cell(2)->player(), nullptr);
    clickAt(pointer, animals->cell(2)->player(), QPoint(10, 10));
    ASSERT_TRUE(waitUntil([&] { return !kit.notes.isEmpty(); }, 5000));
    EXPECT_EQ(kit.notes.last(), qMakePair(int32_t(103), animals->path(2)));
    EXPECT_EQ(kit.triple().animation, animals->path(2));
    kptest::screenAtRest();
    shot("kp-pagebg-animation.png");

    // The close box ends it once the pictures are in.
    ASSERT_TRUE(kptest::sendCloseRequest(dlg.winId()));
    EXPECT_TRUE(waitUntil([&] { return !dlg.isVisible(); }, 5000));
    // Opened again, Escape ends it.
    CPagePropertyDlgNew again(kit.env);
    again.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&again, 30000));
    ASSERT_TRUE(waitUntil([&] { return again.imageTab()->imagePage()->loaded(); }));
    again.activateWindow();
    QTest::keyClick(&again, Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !again.isVisible(); }, 5000));
}
