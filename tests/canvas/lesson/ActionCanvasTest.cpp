// What the user sees: on the canvas a button gets "Turn to slide" 3 through
// the selection's operations menu and its dialog, a click on it shows slide
// 3, and after the lesson was saved and opened again the click does the
// same. Under Xvfb the pictures are saved ("action-*.png" in the test output folder).
#include "../window/CanvasTestKit.h"
#include "LessonTestKit.h"

#include "canvas/lesson/KpItemActionMenu.h"
#include "interfaces/IKpActionSettings.h"
#include "tests/support/TempRoot.h"
#include "support/TestOutput.h"
#include "tests/support/Waits.h"

#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace kptest;

namespace {
// One colour for each slide, written as alpha, red, green, blue. They differ so that a single
// background pixel tells which slide is shown.
constexpr uint32_t kSlideColors[] = {0xFFFFFFFFu, 0xFFD8ECFFu, 0xFFFFF0A0u};

// Does nothing unless the picture folder is set and Qt runs on xcb, so an offscreen run passes
// through the same steps without saving a screen.
void screen(const QString& name) {
    const QByteArray dir = qgetenv("KP_TEST_PICTURES");
    if (dir.isEmpty() || QGuiApplication::platformName() != QLatin1String("xcb")) return;
    kptest::screenAtRest().save(QDir(QString::fromLocal8Bit(dir)).filePath(name + ".png"));
}

// A click in the slide show (while the lesson is edited a click selects).
void clickCanvas(CanvasFixture& f, QPoint p) {
    // Has to come before the press, because it takes the lesson out of editing; otherwise the
    // click would select the button and the slide would stay.
    f.presentation()->OnProjectChanged(1);
    QTest::mousePress(f.canvas, Qt::LeftButton, {}, p);
    QTest::mouseRelease(f.canvas, Qt::LeftButton, {}, p);
    QCoreApplication::processEvents();
}

// The index counts from 0, so slide 3 is 2.
int shownSlide(CanvasFixture& f) { return f.presentation()->slides()->activeIndex(); }
} // namespace

TEST(ActionCanvas, AButtonTurnsToSlideThreeBeforeAndAfterSaveAndOpen) {
    TempRoot root;
    const QString file = root.file("button.tev");
    {
        // This canvas lives only inside the block and is gone before the second one opens the
        // file. The temporary folder is declared outside so that the file outlives it.
        CanvasFixture f({640, 480}, 0);
        for (uint32_t color : kSlideColors)
            f.presentation()->slides()->AddSlide(-1, QStringLiteral("Normal"), color, QString(), nullptr);
        f.presentation()->slides()->SlideChangeShow(0, nullptr);
        kp::ComPtr<IKpPrimitiveItem> button;
        f.presentation()->CreateItemByName("KpActionButton", button.put());
        button->Initialization(200, 150, 64, 64);
        f.items()->AddPrimitiveItem(-1, button.get(), 1);
        ASSERT_EQ(f.control->modules()->ProcessSwitchModule(6, 0, KpVariant(), 0), S_OK);
        EXPECT_TRUE(QTest::qWaitFor([&] { return inkedPixels(f.picture(), QRect(200, 150, 64, 64)) > 1000; }, 30000))
            << "the button shows on slide 1";

        // The operations menu: "Turn to slide..." and its dialog.
        QMenu* menu = kp::lesson::MakeSelectionActionMenu(f.presentation(), {button}, f.canvas);
        // popup returns at once, where exec would wait for a choice and stop the test here.
        menu->popup(f.canvas->mapToGlobal(QPoint(270, 150)));
        screen("action-menu-screen");
        // value() gives a null pointer when the menu has fewer than three entries, which the
        // assertion below turns into a failure instead of a crash.
        QAction* turn = menu->actions().value(2);
        ASSERT_TRUE(turn && turn->isEnabled());
        // An assertion that fails inside the timer's lambda leaves only the lambda. This flag
        // tells the test itself that OK was really reached.
        bool confirmed = false;
        // The timer must be started before trigger(), which opens the modal dialog and does not
        // return until it closes. It fires from the dialog's own event loop.
        QTimer::singleShot(100, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_TRUE(dialog);
            dialog->findChild<QComboBox*>("ctl_214")->setCurrentIndex(2);
            screen("action-dialog-screen");
            QTest::mouseClick(dialog->findChild<QPushButton*>("ctl_1"), Qt::LeftButton);
            confirmed = true;
        });
        turn->trigger();
        menu->close();
        ASSERT_TRUE(QTest::qWaitFor([&] { return confirmed; }, 5000));
        int32_t count = 0;
        kp::query<IKpActionSettings>(button.get())->GetActionCount(0, &count);
        ASSERT_EQ(count, 1);
        savePictures(f.canvas, "action-before-click");

        // (230, 180) lies inside the button, which covers 200 to 264 across and 150 to 214 down.
        clickCanvas(f, QPoint(230, 180));
        EXPECT_EQ(shownSlide(f), 2);
        f.canvas->repaint();
        // (20, 20) is far from the button, so the pixel shows the bare background of the slide.
        EXPECT_EQ(f.picture().pixel(20, 20), QColor::fromRgba(kSlideColors[2]).rgb()) << "slide 3 is what the canvas shows";
        savePictures(f.canvas, "action-after-click");
        f.presentation()->slides()->SlideChangeShow(0, nullptr);
        ASSERT_EQ(static_cast<IKpPresentation*>(f.presentation())->FileSaveAs(file), S_OK);
    }
    CanvasFixture g({640, 480}, 0);
    ASSERT_EQ(static_cast<IKpPresentation*>(g.presentation())->FileOpen(file), S_OK);
    // Starts from slide 1 again, since a lesson that opened on slide 3 would pass the check below
    // without any click.
    g.presentation()->slides()->SlideChangeShow(0, nullptr);
    ASSERT_EQ(g.control->modules()->ProcessSwitchModule(6, 0, KpVariant(), 0), S_OK);
    g.canvas->repaint();
    savePictures(g.canvas, "action-reopened");
    clickCanvas(g, QPoint(230, 180));
    EXPECT_EQ(shownSlide(g), 2) << "the reopened button turns to slide 3";
    g.canvas->repaint();
    savePictures(g.canvas, "action-reopened-after-click");
}

TEST(ActionCanvas, ScreenshotsUnderXvfb) {
    const QString out = kptest::testOutputFolder();
    // Runs the test above by its full name in a process of its own, so renaming that test means
    // changing this string too.
    const XvfbRun run = runUnderXvfb(QStringLiteral("ActionCanvas.AButtonTurnsToSlideThreeBeforeAndAfterSaveAndOpen"), out);
    if (!run.available) GTEST_SKIP() << "Xvfb is not installed";
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    // Loading the picture shows that it was written and can be read, which the exit code alone
    // does not tell.
    EXPECT_FALSE(QImage(QDir(out).filePath("action-after-click.png")).isNull());
}
