// The richer controls of the bars as a teacher uses them on the frame's
// real lesson: the colour, width, line and texture popups of the main
// toolbar and the combo boxes, sliders and zoom bar of other bars, each
// notification reaching the pens through the frame's gate.
#include "frame/KpConfigUser.h"
#include "frame/commands/RenderPropertyCommands.h"
#include "frame/window/KpCommandControls.h"
#include "frame/window/KpZoomControls.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpRenderProperty.h"
#include "interfaces/IKpSlides.h"
#include "tests/frame/window/FrameTestFixture.h"
#include "support/TestOutput.h"

#include <QFontComboBox>
#include <QImage>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSlider>
#include <QToolBar>
#include <QToolButton>

using namespace kp::frame;

namespace {

// The helpers read the pens back through the lesson rather than from the widgets, so a control
// that changed only its own look would fail these tests.
class CommandBarControls : public kptest::FrameFixture {
protected:
    // Fetched anew for each check. The frame must already have a current lesson, which is used
    // here without a test for null.
    kp::ComPtr<IKpRenderProperty> pens(CKpMFCMainFrame* frame) {
        kp::ComPtr<IKpModules> modules;
        kp::ComPtr<IKpRenderProperty> p;
        frame->currentPresentation()->get_Modules(modules.put());
        modules->GetPenRenderProperty(-1, p.put());
        return p;
    }
    // Null stands both for an unknown command and for one without a popup, so a single check at
    // the caller covers the two.
    QMenu* popupOf(CKpMFCMainFrame* frame, int32_t id) {
        QAction* a = frame->commandAction(id);
        return a ? a->menu() : nullptr;
    }
    // Sends the signal a menu gives just before it opens, so the popup refreshes its controls from
    // the pens without a window appearing.
    static void show(QMenu* menu) { emit menu->aboutToShow(); }
};

TEST_F(CommandBarControls, TheColourPopupOfTheMainToolbarColoursThePens) {
    CKpMFCMainFrame* frame = makeFrame();
    QToolBar* main = frame->toolBar(13002);
    ASSERT_NE(main, nullptr);
    QAction* colour = frame->commandAction(37545);
    ASSERT_NE(colour, nullptr);
    ASSERT_TRUE(main->actions().contains(colour));
    auto* button = qobject_cast<QToolButton*>(main->widgetForAction(colour));
    ASSERT_NE(button, nullptr);
    // In this mode the button's face runs the command and only its arrow opens the popup.
    EXPECT_EQ(button->popupMode(), QToolButton::MenuButtonPopup);
    QMenu* popup = popupOf(frame, 37545);
    ASSERT_NE(popup, nullptr);
    // Controls inside a popup are found by object name, "Control" followed by the command id.
    QWidget* selector = popup->findChild<QWidget*>(u"Control37547"_qs);
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->findChildren<QToolButton*>().size(), 40);
    EXPECT_NE(popup->findChild<QAction*>(u"Control37548"_qs), nullptr) << "more colours";
    auto* transparency = popup->findChild<QSlider*>(u"Control37533"_qs);
    ASSERT_NE(transparency, nullptr);
    EXPECT_EQ(transparency->maximum(), 255);
    EXPECT_EQ(transparency->width(), 150);

    // A colour: the pens take it, and the popup shows it checked next time.
    auto* blue = selector->findChild<QToolButton*>(u"Colorff0000"_qs); // 0x00BBGGRR
    ASSERT_NE(blue, nullptr);
    blue->click();
    ULONG argb = 0;
    pens(frame)->GetDrawColor(&argb);
    // The same blue in the other byte order: the button's name ff0000 has blue in the high byte,
    // while the pens answer with alpha FF, red 00, green 00, blue FF.
    EXPECT_EQ(argb, 0xFF0000FFu);
    // The check mark is looked at only after this, since the popup takes its state from the pens
    // when it opens.
    show(popup);
    EXPECT_TRUE(blue->isChecked());
    popup->adjustSize();
    EXPECT_TRUE(popup->grab().save(kptest::testOutputFile(QStringLiteral("colour-popup.png"))));
    EXPECT_FALSE(selector->findChild<QToolButton*>(u"Color000000"_qs)->isChecked());

    // The slider: the pens' transparency, shown again when the popup opens.
    int32_t before = -1, after = -1;
    // Both values start at -1, so if neither call wrote a result they would be equal and the
    // comparison below would fail.
    pens(frame)->GetDrawColorTransparency(&before);
    transparency->setValue(100);
    pens(frame)->GetDrawColorTransparency(&after);
    EXPECT_NE(before, after) << "the slider reached the pens";
    transparency->setValue(0);
    {
        // With its signals blocked the slider moves to 7 and the pens stay at 0. The two now
        // disagree, so the 0 expected after the refresh can only have come from the pens.
        const QSignalBlocker quiet(transparency);
        transparency->setValue(7);
    }
    show(popup);
    EXPECT_EQ(transparency->value(), 0) << "the popup shows the pens' value";

    // While the main interface is off, the colour does not reach the pens.
    m_builder->mainUIEnabled = false;
    selector->findChild<QToolButton*>(u"Color00ff00"_qs)->click();
    pens(frame)->GetDrawColor(&argb);
    // The pens still hold the blue chosen earlier, not the green just clicked. The alpha byte is
    // masked off so that only the colour is compared.
    EXPECT_EQ(argb & 0xFFFFFF, 0x0000FFu);
    m_builder->mainUIEnabled = true;
}

TEST_F(CommandBarControls, TheWidthAndLinePopupsSetWidthsCapsAndDashes) {
    CKpMFCMainFrame* frame = makeFrame();
    auto* user = new KpConfigUser(u"Anna"_qs, m_builder->configFolder); // the width presets are the user's
    ASSERT_EQ(m_builder->AddUser(user), 1);
    // Adding a user is not enough: the thick preset checked at the end is this user's, so the user
    // must also be the current one.
    ASSERT_EQ(m_builder->SwitchUser(user), 1);
    QMenu* widths = popupOf(frame, 37553);
    ASSERT_NE(widths, nullptr);
    auto* slider = widths->findChild<QSlider*>(u"Control37641"_qs);
    ASSERT_NE(slider, nullptr);
    // Setting the value in code emits the same change signal as a drag, which is how 15 gets to
    // the pens.
    slider->setValue(15);
    float width = 0;
    pens(frame)->GetWidth(&width);
    EXPECT_EQ(width, 15.f);
    show(widths);
    EXPECT_EQ(slider->value(), 15);
    QAction* thick = widths->findChild<QAction*>(u"Control37562"_qs);
    ASSERT_NE(thick, nullptr);
    EXPECT_FALSE(thick->icon().isNull());
    thick->trigger();
    pens(frame)->GetWidth(&width);
    // The expected width is read from the user's presets, so the test does not depend on what the
    // thick preset happens to be.
    EXPECT_EQ(width, float(UserWidthPresets(*user).thick));

    // Popups of commands not on a bar are made on demand: caps and dashes are commands of their own.
    EXPECT_TRUE(attachCommandPopup(*frame, 37593));
    // Looked up only after the popup has been attached, as the action gets its menu there.
    QMenu* dashes = popupOf(frame, 37593);
    ASSERT_NE(dashes, nullptr);
    EXPECT_EQ(dashes->actions().size(), 5);
    dashes->findChild<QAction*>(u"Control37597"_qs)->trigger();
    int32_t dash = -1;
    pens(frame)->GetDashStyle(&dash);
    EXPECT_EQ(dash, 2);
    EXPECT_TRUE(attachCommandPopup(*frame, 37573));
    EXPECT_EQ(popupOf(frame, 37573)->actions().size(), 7);
    EXPECT_FALSE(attachCommandPopup(*frame, 35353)) << "a plain command has no popup";
}

TEST_F(CommandBarControls, BoardKeysOpenTheColourAndWidthPopupsAtThePen) {
    CKpMFCMainFrame* frame = makeFrame();
    frame->window()->show();
    // Each pair is the board key's command and the command whose popup it must open. The call
    // returns with the menu still open, so visibility can be checked straight after it.
    for (const auto& [key, popup] : {std::pair{37568, 37545}, std::pair{37569, 37553}}) {
        EXPECT_TRUE(frame->ExecuteCommandWithArguments(key, QString(), 5, QPoint(300, 300))) << key;
        QMenu* menu = popupOf(frame, popup);
        ASSERT_NE(menu, nullptr) << key;
        EXPECT_TRUE(menu->isVisible()) << key;
        // Closed first, so that the refused call of another kind starts with no popup open.
        menu->close();
        EXPECT_FALSE(frame->ExecuteCommandWithArguments(key, QString(), 3, QPoint(300, 300))) << "only board keys (kind 5)";
    }
}

TEST_F(CommandBarControls, TheTexturePaletteOffersThePicturesThatLoad) {
    // The pictures are written before the frame and its palette exist, so they are there whenever
    // the folder is read.
    const QString folder = file(u"program/Image/Texture/"_qs);
    QDir().mkpath(folder);
    QImage chalk(8, 8, QImage::Format_RGB32);
    chalk.fill(Qt::white);
    ASSERT_TRUE(chalk.save(folder + u"TE01.bmp"_qs));
    ASSERT_TRUE(chalk.save(folder + u"TE02.png"_qs));
    QFile broken(folder + u"TE03.png"_qs);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The name fits the other textures but the content cannot be decoded, so three files give only
    // two buttons.
    broken.write("not a picture");
    broken.close();
    CKpMFCMainFrame* frame = makeFrame();
    ASSERT_TRUE(attachCommandPopup(*frame, 37571));
    QWidget* palette = popupOf(frame, 37571)->findChild<QWidget*>(u"Control37642"_qs);
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->findChildren<QToolButton*>().size(), 2);
    // The buttons are numbered from 0, so Texture1 is the second picture, TE02.png.
    palette->findChild<QToolButton*>(u"Texture1"_qs)->click();
    QString texture;
    pens(frame)->GetDrawTexture(&texture);
    EXPECT_EQ(QFileInfo(texture).fileName(), u"TE02.png"_qs);
}

TEST_F(CommandBarControls, BarWidgetsAndTheZoomBar) {
    CKpMFCMainFrame* frame = makeFrame();
    // The canvas shows the page in its own pixels to begin with.
    QWidget* canvas = frame->currentCanvasWidget();
    ASSERT_TRUE(canvas);
    // This sets kpZoom, while the checks below read the resulting zoom from another property,
    // kpZoomPercent.
    canvas->setProperty("kpZoom", 100.0);
    QToolBar bar;
    frame->window()->addToolBar(&bar);
    ASSERT_TRUE(addCommandToBar(*frame, &bar, 13006, 37149));
    EXPECT_NE(bar.findChild<QFontComboBox*>(u"Control37149"_qs), nullptr);
    ASSERT_TRUE(addCommandToBar(*frame, &bar, 13006, 37150));
    // The size box shows a three-digit size whole.
    auto* sizes = bar.findChild<QComboBox*>(u"Control37150"_qs);
    ASSERT_NE(sizes, nullptr);
    sizes->setEditText(u"192"_qs);
    bar.show();
    // The layout has to run before the size box has its real width to measure.
    QCoreApplication::processEvents();
    // The text is measured in the box's own font, so the check holds for whatever font the machine
    // uses.
    EXPECT_GE(sizes->lineEdit()->width(), sizes->lineEdit()->fontMetrics().horizontalAdvance(u"192"_qs) + 4)
        << "the size box cuts 192";
    ASSERT_TRUE(addCommandToBar(*frame, &bar, 0, 37202));
    auto* picture = bar.findChild<QSlider*>(u"Control37202"_qs);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->maximum(), 255);
    EXPECT_EQ(picture->value(), 255);
    ASSERT_TRUE(addCommandToBar(*frame, &bar, 0, ID_ZOOM_PERCENT_PANE));
    ASSERT_TRUE(addCommandToBar(*frame, &bar, 0, ID_ZOOM_SCROLL_BAR));
    auto* zoom = bar.findChild<QScrollBar*>(u"Control43079"_qs);
    auto* percent = bar.findChild<QLabel*>(u"Control43078"_qs);
    ASSERT_TRUE(zoom && percent);
    EXPECT_EQ(percent->text(), u"100%"_qs);
    // The bar's positions are not percentages: 100% stands at position 400. Use
    // ZoomPercentToPosition to go from one to the other.
    EXPECT_EQ(zoom->value(), 400);

    // The bar zooms the canvas's view of the page; the lesson keeps its size.
    kp::ComPtr<IKpSlides> slides;
    ASSERT_EQ(frame->currentPresentation()->get_Slides(slides.put()), S_OK);
    const auto viewZoom = [&] { return canvas->property("kpZoomPercent").toDouble(); };
    float z = 0;
    // A triggered action takes the path of a click on the bar's trough; one page step goes from
    // 100 to 110.
    zoom->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_DOUBLE_EQ(viewZoom(), 110.0);
    // The slide ratio is read from the lesson and must stay at 100 although the view is now at
    // 110.
    slides->get_SlideRatioSize(&z);
    EXPECT_EQ(z, 100.f);
    EXPECT_EQ(percent->text(), u"110%"_qs);
    EXPECT_EQ(zoom->sliderPosition(), ZoomPercentToPosition(110));
    zoom->triggerAction(QAbstractSlider::SliderSingleStepSub); // line up: down to tens, minus 10
    EXPECT_DOUBLE_EQ(viewZoom(), 100.0);
    // The status-bar slider keeps the toolbar's zoom controls in step.
    frame->OnControlCommand(NotifyScroll, ID_ZOOM_SLIDER_PANE, ZoomBottom, 0);
    // The notification went straight to the frame and no widget was moved, so the label can only
    // have followed through the frame. This 400 is a percentage, unlike the scroll position 400
    // above.
    EXPECT_EQ(percent->text(), u"400%"_qs);
    // A plain command stands as its action.
    ASSERT_TRUE(addCommandToBar(*frame, &bar, 0, 35353));
    // The bar holds the frame's own action, not a copy, so a change to that action shows on the
    // bar as well.
    EXPECT_TRUE(bar.actions().contains(frame->commandAction(35353)));
    EXPECT_FALSE(addCommandToBar(*frame, &bar, 0, 1)) << "no such command";
    // The bar is a local object that ends with this test while the frame lives on in the fixture,
    // so it is taken out of the window's layout first.
    frame->window()->removeToolBar(&bar);
}

} // namespace
