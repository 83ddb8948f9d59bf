// The young-pupil dialogs' flat button: icons at the size asked, the check
// box mode, the hover and pressed edges and the dialog codes.
#include "frame/young/StyleButton.h"
#include "support/KpTestApp.h"

#include <gtest/gtest.h>

#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

using kp::young::CStyleButton;

namespace {

// Builds an icon from one solid-coloured pixmap, so that any drawn pixel can be compared with the
// fill. QIcon does not enlarge a pixmap by itself, so a 64 x 64 picture from a 32 x 32 source
// shows that the button scaled it.
QIcon squareIcon(int side, QColor colour) {
    QPixmap picture(side, side);
    picture.fill(colour);
    return QIcon(picture);
}

// Delivers the move synchronously and leaves the real cursor alone. The changed button is
// NoButton, as for a real move, and `held` carries the buttons that are down. Qt drops a move with
// no button held unless the widget tracks the mouse, so the hover checks depend on tracking too.
void moveOver(CStyleButton& button, QPoint at, Qt::MouseButtons held) {
    QMouseEvent move(QEvent::MouseMove, at, button.mapToGlobal(at), Qt::NoButton, held, Qt::NoModifier);
    QApplication::sendEvent(&button, &move);
}

// GoogleTest builds a new fixture for each test, so no check state or icon carries over. Members
// are initialised in declaration order: `app` has to stay above `button`, because a QWidget needs
// a running QApplication.
class StyleButtonTest : public ::testing::Test {
protected:
    // The expected coordinates below follow from this size: the last pixel is (119, 89), and a
    // centred 64 x 64 icon starts at (28, 13).
    void SetUp() override { button.resize(120, 90); }
    QApplication* app = kptest::ensureWidgetApp();  // before the first widget
    CStyleButton button;
};

} // namespace

TEST_F(StyleButtonTest, SetIconShowsTheIconAtTheSizeAskedAndRefusesNoIcon) {
    EXPECT_EQ(button.SetIcon(squareIcon(32, Qt::blue), 64, 64), 0);
    EXPECT_EQ(button.iconPicture().size(), QSize(64, 64));
    // (120 - 64) / 2 = 28 and (90 - 64) / 2 = 13.
    EXPECT_EQ(button.iconRect(), QRect(28, 13, 64, 64));  // no text: centred
    const QImage shown = button.grab().toImage();
    // The corners of the icon are inclusive: 28 + 64 - 1 = 91 and 13 + 64 - 1 = 76. The two checks
    // after them look one pixel outside. Widget and image coordinates agree at a device pixel
    // ratio of 1.
    EXPECT_EQ(shown.pixelColor(28, 13), QColor(Qt::blue));
    EXPECT_EQ(shown.pixelColor(91, 76), QColor(Qt::blue));
    EXPECT_NE(shown.pixelColor(27, 13), QColor(Qt::blue));
    EXPECT_NE(shown.pixelColor(92, 76), QColor(Qt::blue));

    // A null icon or a size of 0 x 0 keeps the old icon.
    EXPECT_EQ(button.SetIcon(squareIcon(16, Qt::red), 0, 0), 5);
    EXPECT_EQ(button.SetIcon(QIcon(), 16, 16), 5);
    EXPECT_EQ(button.iconPicture().size(), QSize(64, 64));
    // Blue shows that the red icon refused above did not replace the picture, which a check of the
    // size alone could miss.
    EXPECT_EQ(button.iconPicture().toImage().pixelColor(0, 0), QColor(Qt::blue));

    // With a text the icon sits at the left.
    button.setText(u"Go"_qs);
    EXPECT_EQ(button.SetIcon(squareIcon(16, Qt::red), 16, 16), 0);
    // The left margin is 3, and the height is still centred: (90 - 16) / 2 = 37.
    EXPECT_EQ(button.iconRect().topLeft(), QPoint(3, 37));
}

TEST_F(StyleButtonTest, ACheckBoxTogglesOnEveryClickAndTakesCheckStates) {
    CStyleButton push;
    push.resize(40, 20);
    push.SetCheck(1);
    EXPECT_EQ(push.GetCheck(), 0);  // a push button has no check state
    QTest::mouseClick(&push, Qt::LeftButton);
    EXPECT_EQ(push.GetCheck(), 0);

    button.PreSubclassWindow(3);  // an automatic check box
    ASSERT_TRUE(button.isCheckBox());
    int clicks = 0;
    QObject::connect(&button, &QAbstractButton::clicked, [&] { ++clicks; });
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(button.GetCheck(), 1);
    // The checked state is drawn as pressed although the mouse button is up again.
    EXPECT_TRUE(button.drawnPressed());
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(button.GetCheck(), 0);
    EXPECT_EQ(clicks, 2);  // the owner still gets every click
    // Each row starts from the opposite check state, left by the row before it or by the second
    // click. So {5, 0} shows that an unknown state clears the check and does not just leave it
    // alone; state 2 counts as checked.
    struct Case {
        int state, check;
    } cases[] = {{2, 1}, {0, 0}, {1, 1}, {5, 0}};
    for (const Case& c : cases) {
        button.SetCheck(c.state);
        EXPECT_EQ(button.GetCheck(), c.check) << c.state;
    }
}

TEST_F(StyleButtonTest, TheEdgeRisesUnderTheMouseAndSinksWhenPressed) {
    // A known background makes a missing edge testable: the corner pixel must then have this very
    // colour.
    button.SetBackgroundColor(QColor(200, 220, 240));
    button.show();
    const QImage flat = button.grab().toImage();
    EXPECT_EQ(flat.pixelColor(0, 0), QColor(200, 220, 240));  // no edge

    // With the left button held the edge does not rise.
    moveOver(button, QPoint(10, 10), Qt::LeftButton);
    EXPECT_FALSE(button.hovered());
    moveOver(button, QPoint(10, 10), Qt::NoButton);
    EXPECT_TRUE(button.hovered());
    const QImage raised = button.grab().toImage();
    // The light comes from the top left, so a raised edge is light at (0, 0) and dark at the
    // opposite corner.
    EXPECT_EQ(raised.pixel(0, 0), button.palette().color(QPalette::Light).rgb());
    EXPECT_EQ(raised.pixel(119, 89), button.palette().color(QPalette::Dark).rgb());

    // The button is still hovered here, so this also shows that the pressed edge wins over the
    // raised one; the two colours change places.
    button.setDown(true);
    const QImage sunken = button.grab().toImage();
    EXPECT_EQ(sunken.pixel(0, 0), button.palette().color(QPalette::Dark).rgb());
    EXPECT_EQ(sunken.pixel(119, 89), button.palette().color(QPalette::Light).rgb());
    button.setDown(false);

    // The leave event is sent by hand because the earlier moves did not involve the real cursor.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    EXPECT_FALSE(button.hovered());
    button.SetTooltipText(QString());
    EXPECT_TRUE(button.toolTip().isEmpty());
    button.SetTooltipText(u"Texture"_qs);
    EXPECT_EQ(button.toolTip(), u"Texture"_qs);
}

TEST_F(StyleButtonTest, ADefaultPushButtonKeepsItsDialogCode) {
    // Before PreSubclassWindow the button already answers as an ordinary push button; style 1 then
    // changes both the default flag and the code.
    EXPECT_EQ(button.GetDlgCode(), CStyleButton::kUndefPushCode);
    button.PreSubclassWindow(1);
    EXPECT_TRUE(button.isDefault());
    EXPECT_FALSE(button.isCheckBox());
    EXPECT_EQ(button.GetDlgCode(), CStyleButton::kDefPushCode);
}
