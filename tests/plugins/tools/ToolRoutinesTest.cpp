// The routines the tools share: angles, feet, crossings, the shortened line,
// the skin loader, the texts by language, the error box and the forwarding
// window.
#include "plugins/tools/shell/KpToolRoutines.h"
#include "plugins/tools/shell/KpToolStrings.h"
#include "plugins/tools/shell/KpToolWindows.h"

#include "helpers/KpHelperGeometry.h"
#include "helpers/KpHelperPath.h"
#include "helpers/KpHelperSystem.h"
#include "tests/support/KpTestApp.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include <cmath>

using namespace kp::gizmark;

// PointAngle gives the direction from the first point to the second in radians, from 0 up to 2 pi
// and never negative in these cases. The flip turns the y axis round.
TEST(ToolRoutines, AnglesOfPointsAndVertices) {
    struct Case {
        float x2, y2;
        bool flip;
        float angle;
    };
    // (1, -1) gives 7 pi / 4 = 5.497787 and not -pi / 4. (0, 1) is pi / 2, and flipped it is 3 pi
    // / 2 = 4.712389. Two equal points give 0.
    const Case cases[] = {{1, 0, false, 0.0f},           {0, 1, false, 1.5707964f}, {0, 1, true, 4.712389f},
                          {-1, 0, false, 3.1415927f},    {0, 0, false, 0.0f},       {1, 1, false, 0.7853982f},
                          {-1, -1, false, 3.926991f},    {1, -1, false, 5.497787f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(KpHelperGeometry::PointAngle(0, 0, c.x2, c.y2, c.flip), c.angle) << c.x2 << "," << c.y2;
    // The vertex comes first, then the far end of each side. The sides here point to x = 1 and x =
    // -2, half a turn apart.
    EXPECT_FLOAT_EQ(VertexAngle(0, 0, 1, 0, -2, 0), 3.1415927f) << "opposite sides of one line";
    EXPECT_FLOAT_EQ(VertexAngle(0, 0, 1, 0, 2, 0), 0.0f) << "same side";
    // The sides are 1 and 3 long: the angle does not depend on their lengths. A small tolerance
    // allows for rounding.
    EXPECT_NEAR(VertexAngle(0, 0, 1, 0, 0, 3), 1.5707964f, 1e-6);
    EXPECT_FLOAT_EQ(VertexAngle(0, 0, 0, 0, 1, 1), 0.0f) << "a side of no length gives no number, not NaN";
}

TEST(ToolRoutines, LinesFeetAndCrossings) {
    // The coefficients make a * x + b * y + c zero on the line and signed beside it.
    const LineCoefficients l = LineCoefficientsOf(0, 0, 2, 2);
    EXPECT_FLOAT_EQ(l.a * 5 + l.b * 5 + l.c, 0.0f);
    // The value is not a distance, as the coefficients are not scaled to unit length. With a = 2,
    // b = -2 and c = 0, the point (1, -7) gives 16, while it lies 16 / sqrt(8), about 5.66, from
    // the line.
    EXPECT_FLOAT_EQ(l.a * 1 + l.b * -7 + l.c, 16.0f); // 2 - (-14)
    EXPECT_EQ(PerpendicularFoot(0, 0, 10, 0, 3, 7), QPointF(3, 0));
    // A vertical line has no finite slope, so this case would break a foot computed from one.
    EXPECT_EQ(PerpendicularFoot(0, 0, 0, 10, 4, 5), QPointF(0, 5));
    EXPECT_EQ(PerpendicularFoot(2, 3, 2, 3, 9, 9), QPointF(2, 3)) << "two equal points: the first";
    // A marker value, to show that parallel lines leave the output as it was.
    QPointF at(-1, -1);
    EXPECT_FALSE(LineIntersection(0, 0, 1, 0, 0, 1, 1, 1, &at)) << "parallel";
    EXPECT_EQ(at, QPointF(-1, -1));
    EXPECT_TRUE(LineIntersection(0, 0, 1, 0, 5, -1, 5, 1, &at)) << "lines cross beyond the segments";
    EXPECT_EQ(at, QPointF(5, 0));
    QPoint p(-1, -1);
    // The lines cross at x = 5.7, past the first segment's end at x = 1. The result is 0 but the
    // point is written all the same, so a caller must go by the result and not by the point. 5.7
    // becomes 5, not 6.
    EXPECT_EQ(SegmentIntersection(0, 0, 1, 0, 5.7f, -1, 5.7f, 1, &p), 0);
    EXPECT_EQ(p, QPoint(5, 0)) << "written, truncated, though the segments do not cross";
    EXPECT_EQ(SegmentIntersection(0, 0, 10, 10, 0, 10, 10, 0, &p), 1);
    EXPECT_EQ(p, QPoint(5, 5));
    // Set back to the marker, as the calls above wrote to it.
    p = QPoint(-1, -1);
    EXPECT_EQ(SegmentIntersection(0, 0, 1, 1, 0, 1, 1, 2, &p), 0);
    EXPECT_EQ(p, QPoint(-1, -1)) << "parallel: untouched";
}

TEST(ToolRoutines, TheShortenedLineStopsSixPixelsEarly) {
    QImage image(20, 5, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 1));
    // The flag takes 6 pixels off the end at the second point: 10 - 6 = 4. The returned line is
    // the one drawn.
    EXPECT_EQ(DrawLine(&painter, 0, 2, 10, 2, true), QLine(0, 2, 4, 2));
    // Both x values truncate to 0, which leaves no direction to shorten along, so there is no
    // line.
    EXPECT_EQ(DrawLine(&painter, 0.2f, 0, 0.7f, 0, true), std::nullopt) << "truncated points coincide";
    EXPECT_EQ(DrawLine(&painter, 0.2f, 0, 0.7f, 0, false), QLine(0, 0, 0, 0)) << "without the flag still drawn";
    // Truncation comes first: (10.9, 4.5) to (0.5, 4.2) becomes (10, 4) to (0, 4). The line then
    // stops 6 short of its second point, at x = 6, so shortening follows the direction of the
    // line.
    EXPECT_EQ(DrawLine(&painter, 10.9f, 4.5f, 0.5f, 4.2f, true), QLine(10, 4, 6, 4));
    // Painting is ended before the pixels are read back.
    painter.end();
    EXPECT_EQ(image.pixelColor(4, 2), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(5, 2), QColor(Qt::white)) << "the line ends at 4";
    EXPECT_EQ(image.pixelColor(10, 2), QColor(Qt::white));
    EXPECT_EQ(DrawLine(nullptr, 0, 0, 10, 0, true), QLine(0, 0, 4, 0)) << "no painter: nothing drawn, no crash";
}

TEST(ToolRoutines, HelpersKeepTheirMeaning) {
    EXPECT_EQ(KpHelperPath::GetExtension(QStringLiteral("a.b.c")), QStringLiteral("c"));
    EXPECT_EQ(KpHelperPath::GetExtension(QStringLiteral("a.")), QString());
    // A backslash ends a folder name too, so the dot in "folder.x" does not start an extension.
    EXPECT_EQ(KpHelperPath::GetExtension(QStringLiteral("folder.x\\name")), QString());
    // Only a marker that is compared and never followed: a failed call returns 1 and leaves the
    // output alone.
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(KpHelperSystem::CreateObjectFromModule(QStringLiteral("NoSuchModule.dll"), QStringLiteral("X.Y"), &out), 1);
    EXPECT_EQ(out, reinterpret_cast<void*>(0x1));
    // Starts as a real image, so the null image afterwards shows that a failed load clears what it
    // was given.
    QImage skin(3, 3, QImage::Format_ARGB32);
    EXPECT_EQ(LoadSkin(99999, &skin), 0) << "a skin the plug-in does not carry";
    EXPECT_TRUE(skin.isNull());
}

TEST(ToolRoutines, TextsFallBackToEnglish) {
    EXPECT_EQ(ToolString(IDS_OK, kEnglish), QStringLiteral("Ok"));
    EXPECT_EQ(ToolString(IDS_OPENFILE_ERROR_CAPTION, 1031), QStringLiteral("Fehler beim Öffnen der Datei"));
    // The fallback goes text by text: German has the caption above but not this one, so one
    // language can mix with English.
    EXPECT_EQ(ToolString(IDS_OK, 1031), QStringLiteral("Ok")) << "missing in German";
    EXPECT_EQ(ToolString(IDS_OPENFILE_ERROR_TEXT, 1041), QStringLiteral("File error or no corresponding decoder"));
    // An id without a text gives an empty string, not an error.
    EXPECT_EQ(ToolString(1), QString());
    // The form of ToolString without a language reads this shared setting.
    setToolLanguage(1031);
    EXPECT_EQ(ToolString(IDS_OPENFILE_ERROR_CAPTION), QStringLiteral("Fehler beim Öffnen der Datei"));
    setToolLanguage(0);
    EXPECT_EQ(toolLanguage(), 1031) << "no language: kept";
    // Later tests expect English texts, such as the title of the error box, so the shared setting
    // is restored.
    setToolLanguage(kEnglish);
}

TEST(ToolWindows, TheErrorBoxIsModelessAndMadeAgainAfterOk) {
    kptest::ensureWidgetApp();
    QWidget owner;
    owner.setGeometry(100, 100, 600, 400);
    owner.show();
    CKpMessageBox box;
    QDialog* shown = box.Show(&owner);
    ASSERT_TRUE(shown);
    // Modeless, so Show returns while the box is still open and the test can go on to press its
    // button.
    EXPECT_FALSE(shown->isModal());
    EXPECT_EQ(shown->windowTitle(), QStringLiteral("Open file error"));
    EXPECT_EQ(shown->findChild<QLabel*>(QStringLiteral("ctl_text"))->text(),
              QStringLiteral("File error or no corresponding decoder"));
    // The box is centred on the owner's inside area in screen coordinates, measured with the box's
    // own frame included.
    EXPECT_EQ(shown->frameGeometry().center(), QRect(owner.mapToGlobal(QPoint(0, 0)), owner.size()).center());
    shown->findChild<QPushButton*>(QStringLiteral("ctl_1"))->click();
    // A deferred delete waits for the event loop, which this test does not run, so it is delivered
    // by hand before the window is looked for.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(box.window(), nullptr) << "Ok destroys the window";
    EXPECT_NE(box.Show(&owner), nullptr) << "the object makes it again";
}

TEST(ToolWindows, TheForwardingWindowHandsMouseEventsOnThroughTheScreen) {
    kptest::ensureWidgetApp();
    // Records the type of each event and its position in the target's own coordinates. It does not
    // turn mouse tracking on, which the check of the move below relies on.
    struct Target : QWidget {
        QList<QPair<QEvent::Type, QPoint>> seen;
        void mousePressEvent(QMouseEvent* e) override { seen.append({e->type(), e->position().toPoint()}); }
        void mouseReleaseEvent(QMouseEvent* e) override { seen.append({e->type(), e->position().toPoint()}); }
        void mouseMoveEvent(QMouseEvent* e) override { seen.append({e->type(), e->position().toPoint()}); }
    };
    QWidget top;
    top.setGeometry(50, 60, 400, 300);
    Target target;
    target.setParent(&top);
    target.setGeometry(100, 0, 200, 200);
    CKpWindow window(&top);
    window.setGeometry(10, 20, 50, 50);
    // Shown after both children were added, since a child added to a window already showing stays
    // hidden until it is shown itself.
    top.show();
    // Builds the local and the screen position from the same point, so that they agree as in a
    // real event.
    const auto send = [&window](QEvent::Type type, QPoint at, Qt::MouseButton button) {
        QMouseEvent e(type, QPointF(at), window.mapToGlobal(QPointF(at)), button, button, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &e);
    };
    send(QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton);
    EXPECT_TRUE(window.pressed()) << "without a target the press is only noted";
    send(QEvent::MouseButtonRelease, {5, 5}, Qt::LeftButton);
    EXPECT_FALSE(window.pressed());
    window.setTarget(&target);
    send(QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton);
    send(QEvent::MouseMove, {6, 7}, Qt::NoButton);
    send(QEvent::MouseButtonRelease, {6, 7}, Qt::LeftButton);
    // A right press is neither handed on nor noted: four events are sent, three arrive, and
    // pressed() stays false.
    send(QEvent::MouseButtonPress, {6, 7}, Qt::RightButton);
    ASSERT_EQ(target.seen.size(), 3);
    EXPECT_EQ(target.seen.at(0).first, QEvent::MouseButtonPress);
    // The point (5, 5) is (15, 25) in the parent and (-85, 25) in the target. It lies outside the
    // target and is delivered all the same.
    EXPECT_EQ(target.seen.at(0).second, QPoint(10 + 5 - 100, 20 + 5));
    EXPECT_EQ(target.seen.at(1).first, QEvent::MouseMove) << "a move without a button reaches a window that does not track";
    EXPECT_EQ(target.seen.at(1).second, QPoint(10 + 6 - 100, 20 + 7));
    EXPECT_EQ(target.seen.at(2).first, QEvent::MouseButtonRelease);
    EXPECT_FALSE(window.pressed());
}
