// A lesson's interactions in the standard frame's slide show on a real
// display (FrameInteractionsUnderXvfb): the built effects plug-in connected
// over the frame, a slide whose tag makes a click on one picture play an
// entrance of another and an "enter" action hide a third. In the show the
// target and the third are off the slide; a click on the trigger with the X
// server's own pointer fades the target in through the workspace movie and
// leaves it there; a link to an address that is no web address shows why it
// is not opened. Screenshots in editing, before, half-way and after the
// click, and of the refusal.
#include "frame/commands/XTestBackend.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpPluginMgr.h"
#include "interfaces/IKpSelection.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpSlides.h"
#include "interfaces/IKpTags.h"
#include "platform/input/KpInput.h"
#include "tests/frame/window/FrameTestFixture.h"
#include "tests/support/KpFakeApplication.h"
#include "support/TestOutput.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>

#include "support/Waits.h"
#include "tests/frame/window/XInputKit.h"

using namespace kp::frame;

namespace {

// The events posted so far handled, and those they post in turn.
void settle() { kptest::eventsDrained(); }

// What the program's XTest backend sent, processed and taken.
void taken(const QPoint& at, unsigned buttons) {
    EXPECT_TRUE(kptest::backendInputTaken(at, buttons)) << "the pointer's input was not taken";
}

QImage screenAtRest() { return kptest::screenAtRest(30000, 300); }

kp::ComPtr<IKpSlide> activeSlide(IKpPresentation* p) {
    kp::ComPtr<IKpSlides> slides;
    kp::ComPtr<IKpSlide> slide;
    if (p && SUCCEEDED(p->get_Slides(slides.put())) && slides) slides->get_ActiveSlide(slide.put());
    return slide;
}

QList<uint64_t> shownIds(IKpPresentation* p) {
    QList<uint64_t> ids;
    kp::ComPtr<IKpSlide> slide = activeSlide(p);
    kp::ComPtr<IKpPrimitiveItems> items;
    if (!slide || FAILED(slide->get_PrimitiveItems(items.put())) || !items) return ids;
    ULONG count = 0;
    items->get_Count(&count);
    for (ULONG i = 0; i < count; ++i) {
        kp::ComPtr<IKpPrimitiveItem> item;
        uint64_t id = 0;
        if (SUCCEEDED(items->Item(KpVariant(int32_t(i)), item.put())) && item && SUCCEEDED(item->get_NetID(&id))) ids << id;
    }
    return ids;
}

// Pixels of the colour (within a small distance) in the screen rectangle.
int pixelsOf(const QImage& shot, const QRect& area, QRgb colour) {
    int n = 0;
    const QRect r = area.intersected(shot.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = shot.pixel(x, y);
            if (std::abs(qRed(p) - qRed(colour)) < 12 && std::abs(qGreen(p) - qGreen(colour)) < 12 &&
                std::abs(qBlue(p) - qBlue(colour)) < 12)
                ++n;
        }
    return n;
}

class InteractionsFrame : public kptest::FrameFixture {
protected:
    void SetUp() override {
        kptest::FrameFixture::SetUp();
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    }
    // The built plug-ins connected over an application with the lesson as
    // its presentation; false when the effects plug-in is not among them.
    bool connectPlugins(IKpPresentation* lesson) {
        m_app = kptest::FakeApplication::create();
        m_app->mainFrame = kp::ComPtr<IKpMainFrame>(m_object.get());
        m_app->keepsPresentation = true;
        m_app->current = kp::ComPtr<IKpPresentation>(lesson);
        IKpPluginMgr* manager = m_object->pluginManager();
        const QString folder = QFileInfo(QStringLiteral(KP_MARMALO)).absolutePath() + QStringLiteral("/Plugin");
        if (!manager || manager->Init(6, m_app.get(), pluginMsgRegisterAll, folder) != S_OK) return false;
        return QFileInfo::exists(folder + QStringLiteral("/Glamorel.so"));
    }
    // The standard frame at the screen's corner, at a size the tests place by.
    CKpMFCMainFrame* showFrame() {
        CKpMFCMainFrame* frame = makeFrame();
        frame->window()->move(0, 0);
        frame->window()->resize(1280, 860);
        frame->window()->activateWindow();
        EXPECT_TRUE(kptest::waitUntilPlaced(frame->window())) << "the window is not where it was put";
        settle();
        return frame;
    }
    // A picture file of one colour in the test's folder.
    QString picture(const QString& name, const QColor& colour, QSize size = QSize(160, 120)) {
        QDir().mkpath(file("pictures"));
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = file("pictures/" + name);
        image.save(path, "PNG");
        return path;
    }
    kp::ComPtr<kptest::FakeApplication> m_app;
};

} // namespace

TEST_F(InteractionsFrame, ATriggerClickInTheSlideShowBringsTheTargetOn) {
    CKpMFCMainFrame* frame = showFrame();
    IKpPresentation* lesson = frame->currentPresentation();
    ASSERT_TRUE(lesson);
    ASSERT_TRUE(connectPlugins(lesson)) << "the effects plug-in is not built";

    // Two pictures: a blue trigger and a red target that fades in.
    const QColor blue(30, 80, 200), red(210, 40, 40);
    kp::ComPtr<IKpSlide> slide = activeSlide(lesson);
    ASSERT_TRUE(slide);
    kp::ComPtr<IKpPrimitiveItems> items;
    ASSERT_EQ(slide->get_PrimitiveItems(items.put()), S_OK);
    kp::ComPtr<IKpPrimitiveItem> trigger, target;
    ASSERT_EQ(items->AddImageAccordName(picture("trigger.png", blue), 100, 100, 160, 120, -1, trigger.put()), S_OK);
    ASSERT_EQ(items->AddImageAccordName(picture("target.png", red), 400, 100, 160, 120, -1, target.put()), S_OK);
    // A green note that an "enter" action takes away when the slide starts.
    const QColor green(40, 170, 60);
    kp::ComPtr<IKpPrimitiveItem> note;
    ASSERT_EQ(items->AddImageAccordName(picture("note.png", green), 700, 100, 160, 120, -1, note.put()), S_OK);
    // A yellow link whose address is no web address.
    const QColor yellow(230, 200, 30);
    kp::ComPtr<IKpPrimitiveItem> link;
    ASSERT_EQ(items->AddImageAccordName(picture("link.png", yellow), 100, 400, 160, 120, -1, link.put()), S_OK);
    uint64_t triggerId = 0, targetId = 0, noteId = 0, linkId = 0;
    trigger->get_NetID(&triggerId);
    target->get_NetID(&targetId);
    note->get_NetID(&noteId);
    link->get_NetID(&linkId);
    const QString text = QStringLiteral(
                             "<interactive><activeItem value=\"%1\" loopState=\"0\" uuid=\"7001\"><targetItem value=\"%2\" "
                             "uuid=\"7002\"><activeMode value=\"click\"/><interactiveType value=\"ANIMATION_FADE_IN\"/>"
                             "<reservation value=\"\"/><executeState value=\"0\"/><speed value=\"1.000000\"/>"
                             "<scale value=\"\"/></targetItem></activeItem><activeItem value=\"\" loopState=\"0\" "
                             "uuid=\"7003\"><targetItem value=\"%3\" uuid=\"7004\"><activeMode value=\"enter\"/>"
                             "<interactiveType value=\"ACTION_HIDE\"/><reservation value=\"\"/><executeState value=\"0\"/>"
                             "<speed value=\"\"/><scale value=\"\"/></targetItem></activeItem><activeItem value=\"%4\" "
                             "loopState=\"0\" uuid=\"7005\"><targetItem value=\"\" uuid=\"7006\"><activeMode value=\"click\"/>"
                             "<interactiveType value=\"ACTION_OPENWEB\"/><reservation value=\"file:///etc/passwd\"/>"
                             "<executeState value=\"0\"/><speed value=\"\"/><scale value=\"\"/></targetItem></activeItem>"
                             "</interactive>")
                             .arg(qint64(triggerId))
                             .arg(qint64(targetId))
                             .arg(qint64(noteId))
                             .arg(qint64(linkId));
    ASSERT_EQ(kp::query<IKpTags>(slide.get())->SetTag(QStringLiteral("EDU_ITEM_INTERACTIVE"), text), S_OK);
    settle();

    QGuiApplication::primaryScreen()->grabWindow(0).save(
        kptest::testOutputFile(QStringLiteral("interactions-editing.png")));

    // The slide show: the target waits off the slide, the note's "enter"
    // action took it away. The teacher takes the
    // selection arrow to click the trigger (a pen would write on it).
    frame->OnFrameCommand(36624);
    settle();
    frame->OnFrameCommand(37371);
    kptest::waitFor([&] { return shownIds(lesson) == QList<uint64_t>({triggerId, linkId}); });
    EXPECT_EQ(shownIds(lesson), QList<uint64_t>({triggerId, linkId}));
    const QImage before = screenAtRest();
    before.save(kptest::testOutputFile(QStringLiteral("interactions-show-before.png")));

    // Where the pictures stand on the screen, through the show's placement.
    QWidget* canvasWidget = frame->currentCanvasWidget();
    ASSERT_TRUE(canvasWidget);
    const QTransform view = canvasWidget->property("kpPageTransform").value<QTransform>();
    const QPoint origin = canvasWidget->mapToGlobal(QPoint(0, 0));
    const QRect triggerOnScreen = view.mapRect(QRectF(100, 100, 160, 120)).translated(origin).toAlignedRect();
    const QRect targetOnScreen = view.mapRect(QRectF(400, 100, 160, 120)).translated(origin).toAlignedRect();
    const QRect inner = targetOnScreen.adjusted(10, 10, -10, -10);
    EXPECT_GT(pixelsOf(before, triggerOnScreen.adjusted(10, 10, -10, -10), blue.rgb()), 100) << "the trigger is shown";
    EXPECT_EQ(pixelsOf(before, inner, red.rgb()), 0) << "the target is not shown yet";
    const QRect noteOnScreen = view.mapRect(QRectF(700, 100, 160, 120)).translated(origin).toAlignedRect();
    EXPECT_EQ(pixelsOf(before, noteOnScreen, green.rgb()), 0) << "the note went at the slide's start";

    QString why;
    std::unique_ptr<kp::input::InputBackend> pointer = createXTestBackend(&why);
    if (!pointer) GTEST_SKIP() << why.toStdString();
    using kp::input::Button;
    using kp::input::Source;
    pointer->moveTo(Source::System, triggerOnScreen.center().x(), triggerOnScreen.center().y());
    taken(triggerOnScreen.center(), 0);
    pointer->button(Source::System, Button::Left, true);
    taken(triggerOnScreen.center(), Button1Mask);
    pointer->button(Source::System, Button::Left, false);
    taken(triggerOnScreen.center(), 0);
    // The entrance plays in the workspace movie over the slide (a picture
    // half-way, to look at; how far it got depends on the machine) and ends
    // with the target on the slide.
    kptest::letTimePass(450); // part-way through, for the picture
    QGuiApplication::primaryScreen()->grabWindow(0).save(
        kptest::testOutputFile(QStringLiteral("interactions-show-fading.png")));
    kptest::waitFor([&] { return shownIds(lesson).contains(targetId); });
    const QImage after = screenAtRest(); // the entrance played out
    after.save(kptest::testOutputFile(QStringLiteral("interactions-show-after.png")));
    EXPECT_TRUE(shownIds(lesson).contains(targetId));
    EXPECT_GT(pixelsOf(after, inner, red.rgb()), inner.width() * inner.height() / 2) << "the target is shown";
    // The click only fired the trigger: it is not selected and shows no handles.
    kp::ComPtr<IKpModules> modules;
    kp::ComPtr<IKpSelection> selection;
    LONG selected = -1;
    if (SUCCEEDED(lesson->get_Modules(modules.put())) && modules &&
        SUCCEEDED(modules->get_Selection(-1, selection.put())) && selection)
        selection->Count(&selected);
    EXPECT_EQ(selected, 0) << "the trigger stays selected";
    const QRect aroundTrigger = triggerOnScreen.adjusted(-30, -30, 30, 30);
    EXPECT_EQ(pixelsOf(after, aroundTrigger, qRgb(0, 160, 80)) + pixelsOf(after, aroundTrigger, qRgb(0, 120, 215)), 0)
        << "handles around the trigger";
    // The action ran once: a second click changes nothing.
    pointer->button(Source::System, Button::Left, true);
    taken(triggerOnScreen.center(), Button1Mask);
    pointer->button(Source::System, Button::Left, false);
    taken(triggerOnScreen.center(), 0);
    kptest::letTimePass(400); // a second run of the action has had its chance
    EXPECT_TRUE(shownIds(lesson).contains(targetId));

    // The link's address is refused: nothing starts, a tip says why.
    const QRect linkOnScreen = view.mapRect(QRectF(100, 400, 160, 120)).translated(origin).toAlignedRect();
    pointer->moveTo(Source::System, linkOnScreen.center().x(), linkOnScreen.center().y());
    taken(linkOnScreen.center(), 0);
    pointer->button(Source::System, Button::Left, true);
    taken(linkOnScreen.center(), Button1Mask);
    pointer->button(Source::System, Button::Left, false);
    QWidget* tip = nullptr;
    kptest::waitFor([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("QTipLabel") && w->isVisible()) tip = w;
        return tip != nullptr;
    });
    QGuiApplication::primaryScreen()->grabWindow(0).save(
        kptest::testOutputFile(QStringLiteral("interactions-refused.png")));
    ASSERT_TRUE(tip) << "the refusal is shown";
    EXPECT_TRUE(tip->property("text").toString().contains("not opened")) << tip->property("text").toString().toStdString();

    // A save keeps the slide's interactions in its tag.
    ASSERT_EQ(lesson->FileSaveAs(file("interactions.tev")), S_OK);
    QString stored;
    kp::query<IKpTags>(slide.get())->GetTag(QStringLiteral("EDU_ITEM_INTERACTIVE"), &stored);
    EXPECT_TRUE(stored.contains("uuid=\"7002\"")) << stored.toStdString();
    m_object->pluginManager()->Uninit(KpVariant(int32_t(0)));
}

// A trigger above its target, both wide and low: the click brings the
// target in, and the slide is drawn where it was, the trigger at its place
// and the target whole at its own (not the slide moved aside, the target's
// bottom cut off).
TEST_F(InteractionsFrame, ATriggerClickLeavesTheSlideWhereItWas) {
    CKpMFCMainFrame* frame = showFrame();
    IKpPresentation* lesson = frame->currentPresentation();
    ASSERT_TRUE(lesson);
    ASSERT_TRUE(connectPlugins(lesson)) << "the effects plug-in is not built";

    const QColor blue(30, 80, 200), red(210, 40, 40);
    kp::ComPtr<IKpSlide> slide = activeSlide(lesson);
    ASSERT_TRUE(slide);
    kp::ComPtr<IKpPrimitiveItems> items;
    ASSERT_EQ(slide->get_PrimitiveItems(items.put()), S_OK);
    kp::ComPtr<IKpPrimitiveItem> trigger, target;
    ASSERT_EQ(items->AddImageAccordName(picture("trigger.png", blue, QSize(200, 40)), 100, 100, 200, 40, -1, trigger.put()), S_OK);
    ASSERT_EQ(items->AddImageAccordName(picture("target.png", red, QSize(200, 40)), 100, 300, 200, 40, -1, target.put()), S_OK);
    uint64_t triggerId = 0, targetId = 0;
    trigger->get_NetID(&triggerId);
    target->get_NetID(&targetId);
    const QString text = QStringLiteral(
                             "<interactive><activeItem value=\"%1\" loopState=\"0\" uuid=\"7101\"><targetItem value=\"%2\" "
                             "uuid=\"7102\"><activeMode value=\"click\"/><interactiveType value=\"ANIMATION_FADE_IN\"/>"
                             "<reservation value=\"\"/><executeState value=\"0\"/><speed value=\"1.000000\"/>"
                             "<scale value=\"\"/></targetItem></activeItem></interactive>")
                             .arg(qint64(triggerId))
                             .arg(qint64(targetId));
    ASSERT_EQ(kp::query<IKpTags>(slide.get())->SetTag(QStringLiteral("EDU_ITEM_INTERACTIVE"), text), S_OK);
    settle();

    frame->OnFrameCommand(36624);
    settle();
    frame->OnFrameCommand(37371);
    kptest::waitFor([&] { return shownIds(lesson) == QList<uint64_t>({triggerId}); });
    EXPECT_EQ(shownIds(lesson), QList<uint64_t>({triggerId}));
    const QImage before = screenAtRest();
    before.save(kptest::testOutputFile(QStringLiteral("interactions-place-before.png")));

    QWidget* canvasWidget = frame->currentCanvasWidget();
    ASSERT_TRUE(canvasWidget);
    const QTransform view = canvasWidget->property("kpPageTransform").value<QTransform>();
    const QPoint origin = canvasWidget->mapToGlobal(QPoint(0, 0));
    const QRect triggerOnScreen = view.mapRect(QRectF(100, 100, 200, 40)).translated(origin).toAlignedRect();
    const QRect targetOnScreen = view.mapRect(QRectF(100, 300, 200, 40)).translated(origin).toAlignedRect();
    const auto inner = [](const QRect& r) { return r.adjusted(3, 3, -3, -3); };
    const auto area = [](const QRect& r) { return r.width() * r.height(); };
    ASSERT_GT(pixelsOf(before, inner(triggerOnScreen), blue.rgb()), area(inner(triggerOnScreen)) * 9 / 10)
        << "the trigger is shown";
    EXPECT_EQ(pixelsOf(before, inner(targetOnScreen), red.rgb()), 0) << "the target is not shown yet";

    QString why;
    std::unique_ptr<kp::input::InputBackend> pointer = createXTestBackend(&why);
    if (!pointer) GTEST_SKIP() << why.toStdString();
    using kp::input::Button;
    using kp::input::Source;
    pointer->moveTo(Source::System, triggerOnScreen.center().x(), triggerOnScreen.center().y());
    taken(triggerOnScreen.center(), 0);
    pointer->button(Source::System, Button::Left, true);
    taken(triggerOnScreen.center(), Button1Mask);
    pointer->button(Source::System, Button::Left, false);
    taken(triggerOnScreen.center(), 0);
    // Half-way through the fade the target's place shows the slide and the
    // target mixed, never a dark box (an X server without a compositor has
    // no translucent windows).
    kptest::letTimePass(400); // part-way through the fade
    const QImage fading = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    fading.save(kptest::testOutputFile(QStringLiteral("interactions-place-fading.png")));
    // A fade from the white slide to red keeps every pixel's red high.
    int dark = 0;
    const QRect place = inner(targetOnScreen).intersected(fading.rect());
    for (int y = place.top(); y <= place.bottom(); ++y)
        for (int x = place.left(); x <= place.right(); ++x) dark += qRed(fading.pixel(x, y)) < 170 ? 1 : 0;
    EXPECT_EQ(dark, 0) << "a dark box stands at the target's place during the fade";
    // Until the target is on the slide and the fade is over.
    kptest::waitFor([&] { return shownIds(lesson).contains(targetId); });
    const QImage after = screenAtRest();
    after.save(kptest::testOutputFile(QStringLiteral("interactions-place-after.png")));
    ASSERT_TRUE(shownIds(lesson).contains(targetId));
    EXPECT_EQ(canvasWidget->property("kpPageTransform").value<QTransform>(), view) << "the show's placement changed";
    EXPECT_GT(pixelsOf(after, inner(triggerOnScreen), blue.rgb()), area(inner(triggerOnScreen)) * 9 / 10)
        << "the trigger is not where it was";
    EXPECT_GT(pixelsOf(after, inner(targetOnScreen), red.rgb()), area(inner(targetOnScreen)) * 9 / 10)
        << "the target is not whole at its place";
    // Nothing red or blue beside them: the slide is not drawn a second time aside.
    const QRect around = triggerOnScreen.united(targetOnScreen).adjusted(-80, -80, 80, 80);
    EXPECT_LT(pixelsOf(after, around, blue.rgb()) + pixelsOf(after, around, red.rgb()),
              area(triggerOnScreen) + area(targetOnScreen) + 200)
        << "pictures stand beside their places";
    m_object->pluginManager()->Uninit(KpVariant(int32_t(0)));
}
