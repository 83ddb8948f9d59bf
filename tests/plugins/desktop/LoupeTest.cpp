// The screen loupe over a known screen picture: what it shows and where,
// its cross and labels, resizing limits, its menu, and the close message.
#include "plugins/desktop/loupe/KpToolsZoom.h"

#include "platform/win/KpScreenCapture.h"
#include "platform/win/KpScreenInfo.h"
#include "platform/win/KpWindowMessages.h"
#include "tests/support/KpTestApp.h"

#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

using namespace kp::tramble;

namespace {

// A screen whose pixel (x, y) is (x % 256, y % 256, 90): every place is known.
class PatternScreen : public kp::win::ScreenCapture {
public:
    int grabs = 0;
    // One entry for each grab: whether the loupe was visible at that moment, and so would have
    // been in a real screen picture.
    QList<bool> loupeShownAtGrab;
    // Set only after CreateTool has returned; a grab made during creation finds it null and is
    // logged as not shown.
    QWidget* loupe = nullptr;
    void waitForHiddenWindows() override {}
    QImage grabPrimaryScreen() override {
        ++grabs;
        loupeShownAtGrab << (loupe && loupe->isVisible());
        QImage img(1280, 800, QImage::Format_ARGB32);
        for (int y = 0; y < img.height(); ++y) {
            // An ARGB32 row is an array of QRgb, so pixels can be written straight into it,
            // without a setPixel call for each.
            auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x) row[x] = qRgb(x % 256, y % 256, 90);
        }
        return img;
    }
};

class Loupe : public ::testing::Test {
protected:
    void SetUp() override {
        kptest::ensureWidgetApp();
        screens.setScreens({{QRect(0, 0, 1280, 800), true}});
        kp::win::setScreenInfo(&screens);
        kp::win::setScreenCapture(&screen);
        tool->SetResetRange(0, 0, 1280, 800);
        // A fatal failure in SetUp keeps the test body from running, so the tests may use loupe()
        // without checking it.
        ASSERT_EQ(tool->CreateTool(0, 5, nullptr), S_OK);
        screen.loupe = tool->loupe();
    }
    void TearDown() override {
        // The tool goes first, while the screen picture and screen info it was created with are
        // still set.
        tool.reset();
        kp::win::setScreenCapture(nullptr);
        kp::win::setScreenInfo(nullptr);
    }
    // Paints straight into an image, without the window system. The image is not filled
    // beforehand, so a pixel means something only where paintLoupe has drawn.
    QImage shown() {
        QImage out(tool->loupe()->size(), QImage::Format_ARGB32);
        QPainter p(&out);
        tool->loupe()->paintLoupe(p);
        return out;
    }
    kp::win::FixedScreenInfo screens;
    PatternScreen screen;
    kp::ComPtr<CKpToolsZoom> tool = CKpToolsZoom::create();
};

} // namespace

TEST_F(Loupe, ShowsTheAreaUnderItMagnifiedAndNeverItself) {
    CKpLoupeWindow* l = tool->loupe();
    // Centred in the range given in SetUp: (1280 - 200) / 2 = 540 and (800 - 200) / 2 = 300, which
    // puts the loupe's centre at (640, 400).
    EXPECT_EQ(l->geometry(), QRect(540, 300, 200, 200));
    EXPECT_GE(screen.grabs, 1);
    for (bool shownAtGrab : screen.loupeShownAtGrab) EXPECT_FALSE(shownAtGrab) << "the loupe was in its own picture";
    // At 2 times, the 200 pixel window shows 100 screen pixels around (640, 400): 640 - 50 = 590.
    // At 4 times it shows 50, from 640 - 25 = 615.
    EXPECT_EQ(l->sourceRect(), QRect(590, 350, 100, 100));
    l->command(loupecmd::FourTimes);
    EXPECT_EQ(l->sourceRect(), QRect(615, 375, 50, 50));
    // The centre of the window shows the screen pixel at the loupe's centre.
    const QColor c = shown().pixelColor(100, 100);
    EXPECT_NEAR(c.red(), 640 % 256, 2);
    EXPECT_NEAR(c.green(), 400 % 256, 2);
    // Past the screen's edge: dark grey, no crash.
    l->move(-100, -100); // centred on the screen's corner
    const QImage edge = shown();
    EXPECT_EQ(edge.pixelColor(20, 20), QColor(64, 64, 64));
    // The area now starts at -25. Window pixel 20 is screen pixel -25 + 5 = -20, off the screen
    // and grey; pixel 180 is -25 + 45 = 20, where the pattern's red is 20.
    EXPECT_NEAR(edge.pixelColor(180, 180).red(), -25 + 180 / 4, 3);
}

TEST_F(Loupe, TheCrossLabelsTicksInScreenPixels) {
    CKpLoupeWindow* l = tool->loupe();
    l->command(loupecmd::ShowStaff);
    ASSERT_TRUE(l->staff());
    const QList<CKpLoupeWindow::Label> labels = l->staffLabels();
    ASSERT_FALSE(labels.isEmpty());
    // Magnification 2: the first label is "1", at tick 2, 20 px right of the centre.
    EXPECT_EQ(labels.front().text, u"1"_qs);
    EXPECT_EQ(labels.front().box, QRect(100 + 20 - 5, 100, 60, 30));
    for (const CKpLoupeWindow::Label& label : labels) EXPECT_NE(label.text, u"0"_qs);
    l->command(loupecmd::FourTimes);
    // The label stands for the same 10 screen pixels, now 10 x 4 = 40 window pixels from the
    // centre; its box again starts 5 pixels before the tick.
    EXPECT_EQ(l->staffLabels().front().box, QRect(100 + 40 - 5, 100, 60, 30));
}

TEST_F(Loupe, ResizingKeepsTheTopLeftWithinItsLimits) {
    CKpLoupeWindow* l = tool->loupe();
    const QPoint topLeft = l->pos();
    const QPoint grip(195, 195);
    const struct {
        QSize asked;
        QSize kept;
    } cases[] = {{QSize(5, 5), QSize(200, 200)}, {QSize(1200, 800), QSize(200, 200)}, {QSize(300, 150), QSize(300, 150)}};
    for (const auto& c : cases) {
        l->resize(200, 200);
        QTest::mousePress(l, Qt::LeftButton, {}, grip);
        // The pointer moves by the change in size: for 300 x 150 it goes from (195, 195) to (295,
        // 145).
        const QPoint to = grip + QPoint(c.asked.width() - 200, c.asked.height() - 200);
        // Built by hand so that it carries the left button as held, which is what makes it a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(to), l->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(l, &move);
        QTest::mouseRelease(l, Qt::LeftButton, {}, to);
        EXPECT_EQ(l->size(), c.kept) << c.asked.width() << "x" << c.asked.height();
        EXPECT_EQ(l->pos(), topLeft);
    }
}

TEST_F(Loupe, AClickOpensTheMenuWithoutTopmost) {
    CKpLoupeWindow* l = tool->loupe();
    // Well away from the corner that the resizing test drags.
    QTest::mouseClick(l, Qt::LeftButton, {}, QPoint(60, 60));
    ASSERT_NE(l->menu(), nullptr);
    QStringList texts;
    for (QAction* a : l->menu()->actions())
        if (!a->isSeparator()) texts << a->text();
    EXPECT_EQ(texts, (QStringList{u"2 times"_qs, u"4 times"_qs, u"Show Staff"_qs, u"Exit"_qs}));
    l->menu()->close();
    // The command itself still toggles.
    EXPECT_TRUE(l->topmost());
    l->command(loupecmd::Topmost);
    EXPECT_FALSE(l->topmost());
}

TEST_F(Loupe, TheCloseMessageHidesItAndStopsRefreshes) {
    CKpLoupeWindow* l = tool->loupe();
    ASSERT_TRUE(l->isVisible());
    // Only the value 2 closes the loupe; the same message with 1 leaves it visible.
    kp::win::SendMessage(l->messageWindow(), kLoupeCloseMessage, 1, 0);
    EXPECT_TRUE(l->isVisible());
    const int before = screen.grabs;
    kp::win::SendMessage(l->messageWindow(), kLoupeCloseMessage, 2, 0);
    EXPECT_FALSE(l->isVisible());
    EXPECT_FALSE(l->active());
    EXPECT_TRUE(l->blank());
    ToolsStateType state = ToolsState_Show;
    tool->get_ToolsState(&state);
    EXPECT_EQ(state, ToolsState_Hide);
    EXPECT_EQ(tool->RefreshScreen(), S_FALSE);
    EXPECT_EQ(screen.grabs, before);
    // Shown again: a new picture, not blank, active.
    tool->put_ToolsState(ToolsState_Show);
    EXPECT_TRUE(l->isVisible());
    EXPECT_FALSE(l->blank());
    EXPECT_TRUE(l->active());
    EXPECT_EQ(screen.grabs, before + 1);
    EXPECT_EQ(tool->RefreshScreen(), S_OK);
    // Escape is Exit.
    QTest::keyClick(l, Qt::Key_Escape);
    EXPECT_FALSE(l->isVisible());
}
