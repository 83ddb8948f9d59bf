// Templates in the standard frame on a real display (FrameTemplateDropUnderXvfb):
// two pictures of a page kept as an item template and the kit dropped on
// another page appear there, fitted into the page and undone in one step;
// Page > "Add to slide templates" keeps the page's background as a kst file.
// What is checked is read back from the screen.
#include "frame/window/KpFrameWnd.h"
#include "interfaces/IKpDocumentServices.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpSlides.h"
#include "interfaces/IKpTemplatesOperation.h"
#include "tests/frame/window/FrameTestFixture.h"
#include "tests/frame/window/ScriptedStandardFrameQuestions.h"
#include "support/TestOutput.h"
#include "tests/support/Waits.h"

#include <QDir>
#include <QDropEvent>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QTest>
#include <QUrl>

using namespace kp::frame;

namespace {

// The events posted so far handled, and those they post in turn.
void settle() { kptest::eventsDrained(); }

// Each step runs only if the one before it succeeded, so a null presentation, a failed call or a
// missing active slide gives a null pointer. The test uses the result unchecked only where countOf
// has just returned 2, which proves that the pointer is there.
kp::ComPtr<IKpPrimitiveItems> itemsOfActive(IKpPresentation* p) {
    kp::ComPtr<IKpSlides> slides;
    kp::ComPtr<IKpSlide> slide;
    kp::ComPtr<IKpPrimitiveItems> items;
    if (p && SUCCEEDED(p->get_Slides(slides.put())) && slides && SUCCEEDED(slides->get_ActiveSlide(slide.put())) &&
        slide)
        slide->get_PrimitiveItems(items.put());
    return items;
}

// Gives 0 for an empty page and also when no page can be reached, because n keeps its start value.
int countOf(IKpPresentation* p) {
    ULONG n = 0;
    if (auto items = itemsOfActive(p)) items->get_Count(&n);
    return int(n);
}

// A pixel counts when its three channel differences add up to less than 40. Against (220, 30, 30),
// a pixel of (210, 40, 45) differs by 10 + 10 + 15 = 35 and counts; the test's blue differs by 190
// + 30 + 190 = 410 and does not. Edge pixels strongly blended with the background drop out too.
int colourIn(const QImage& image, QColor colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                         std::abs(c.blue() - colour.blue()) < 40;
        }
    return n;
}

// Posted work is handled first, so the grab does not show an older state. The grabbed image starts
// at (0, 0) while the canvas rectangle is in desktop coordinates, so the screen's own corner is
// subtracted: on a screen at (1920, 0), a canvas at (2000, 100) is cut out at (80, 100).
QImage canvasOnScreen(CKpMFCMainFrame* frame) {
    settle();
    const QRect canvas = frame->canvasScreenRect();
    const QImage screen = frame->window()->screen()->grabWindow(0).toImage();
    return screen.copy(canvas.translated(-frame->window()->screen()->geometry().topLeft()));
}

void saveShot(const QImage& image, const QString& name) {
    image.save(kptest::testOutputFile(QStringLiteral("templates-%1.png").arg(name)));
}

// At 60 by 40 the file has the 3:2 shape of the boxes it is inserted into (240 by 160 and 180 by
// 120). One plain colour fills it, so the pixels of that colour can be compared with the area of
// the box.
QString picture(const QString& path, QColor colour) {
    QImage image(60, 40, QImage::Format_ARGB32);
    image.fill(colour);
    image.save(path);
    return path;
}

class TemplateDrop : public kptest::FrameFixture {
protected:
    // A skip in SetUp keeps the test body from running; the body grabs the screen, which needs an
    // X server behind it.
    void SetUp() override {
        kptest::FrameFixture::SetUp();
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    }
};

} // namespace

TEST_F(TemplateDrop, TwoPicturesKeptAsAKitAndDroppedOnAnotherPageAppearThereFitted) {
    CKpMFCMainFrame* frame = makeFrame();
    frame->window()->resize(1280, 860);
    frame->window()->activateWindow();
    settle();
    IKpPresentation* lesson = frame->currentPresentation();
    QWidget* canvas = frame->currentCanvasWidget();
    ASSERT_TRUE(lesson && canvas);
    const QColor red(220, 30, 30), blue(30, 60, 220);
    // The insert positions are built from the canvas corner in global coordinates. From that
    // corner red covers x 100 to 340 and blue x 400 to 580, so neither hides the other and each
    // colour can be counted alone.
    const QPoint origin = canvas->mapToGlobal(QPoint(0, 0));
    ASSERT_EQ(frame->InsertResourceItem(picture(file(QStringLiteral("red.png")), red), u"KpImagePic"_qs,
                                        origin.x() + 100, origin.y() + 200, 240, 160),
              1);
    ASSERT_EQ(frame->InsertResourceItem(picture(file(QStringLiteral("blue.png")), blue), u"KpImagePic"_qs,
                                        origin.x() + 400, origin.y() + 280, 180, 120),
              1);
    ASSERT_EQ(countOf(lesson), 2);
    saveShot(canvasOnScreen(frame), QStringLiteral("source-page"));

    // Both pictures as a kit in the user's item-template folder.
    kp::ComPtr<IKpPrimitiveItemRange> range;
    ASSERT_EQ(lesson->GetCommandItemRange(range.put()), S_OK);
    auto items = itemsOfActive(lesson);
    // Red goes in before blue. The check after the drop relies on that order when it takes item 0
    // for red and item 1 for blue.
    for (int32_t i = 0; i < 2; ++i) {
        kp::ComPtr<IKpPrimitiveItem> item;
        items->Item(KpVariant(i), item.put());
        range->AddPrimitiveItem(VARIANT_TRUE, item.get());
    }
    QString data;
    kp::query<IKpDocumentServices>(lesson)->GetDataFolder(&data);
    if (data.isEmpty()) data = dataFolder();  // the frame's, which the lesson takes
    ASSERT_FALSE(data.isEmpty());
    const QString folder = data + QStringLiteral("/Users/Default/Template/ObjectTemplate/");
    ASSERT_TRUE(QDir().mkpath(folder));
    kp::ComPtr<IKpSlides> slides;
    lesson->get_Slides(slides.put());
    kp::ComPtr<IKpTemplatesOperation> templates;
    ASSERT_EQ(slides->get_TemplatesOperation(templates.put()), S_OK);
    const QString kit = folder + QStringLiteral("pair.kit");
    ASSERT_EQ(templates->AddItemsTemplate(kit, range.get()), S_OK);
    // The thumbnail is expected beside the kit under the same base name. QImage is null for a file
    // that is absent or unreadable, so the next check covers both.
    const QImage thumbnail(folder + QStringLiteral("pair.png"));
    ASSERT_FALSE(thumbnail.isNull());
    saveShot(thumbnail, QStringLiteral("kit-thumbnail"));

    // Another page; the kit dropped near its right edge.
    kp::ComPtr<IKpSlide> added;
    ASSERT_EQ(slides->AddSlide(-1, u"Normal"_qs, 0xFFFFFFFFu, QString(), added.put()), S_OK);
    frame->OnFrameCommand(36505);  // next page
    settle();
    // The first page holds two items, so 0 shows that the new page is now the active one, and the
    // 2 after the drop can only come from the kit.
    ASSERT_EQ(countOf(lesson), 0);
    EXPECT_EQ(colourIn(canvasOnScreen(frame), red), 0);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(kit)});
    // The pictures span 480 as inserted (100 to 580). At that size neither their left edge nor
    // their centre could sit 150 from the right edge without part of them running off, so the drop
    // has to fit them in.
    const QPointF at(canvas->width() - 150, 200);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers at once and takes no ownership, so the accepted flag can be read on the
    // next line, while the events and the mime data stay on the stack.
    QCoreApplication::sendEvent(canvas, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas, &drop);
    EXPECT_TRUE(drop.isAccepted());
    ASSERT_EQ(countOf(lesson), 2) << "both pictures on the new page";
    const QImage dropped = canvasOnScreen(frame);
    saveShot(dropped, QStringLiteral("kit-dropped"));
    // Fitted: each picture lies whole on the page in view, and all of it shows.
    const QTransform view = canvas->property("kpPageTransform").value<QTransform>();
    const QRectF page = QRectF(canvas->rect());
    auto dropItems = itemsOfActive(lesson);
    for (int32_t i = 0; i < 2; ++i) {
        kp::ComPtr<IKpPrimitiveItem> item;
        dropItems->Item(KpVariant(i), item.put());
        float x = 0, y = 0, w = 0, h = 0;
        item->GetBoundingBox(&x, &y, &w, &h);
        const QRectF shown = view.mapRect(QRectF(x, y, w, h));
        // One pixel of slack on each side absorbs rounding in the view transform.
        EXPECT_TRUE(page.adjusted(-1, -1, 1, 1).contains(shown)) << i;
        const int pixels = colourIn(dropped, i == 0 ? red : blue);
        // A picture shown at 240 by 160 should give about 38400 pixels, give or take 3840.
        // Clipping or covering lowers the count, and a second copy in view raises it.
        EXPECT_NEAR(pixels, shown.width() * shown.height(), shown.width() * shown.height() * 0.1) << i;
    }

    // One undo step takes both away.
    QTest::keyClick(canvas, Qt::Key_Z, Qt::ControlModifier);
    settle();
    EXPECT_EQ(countOf(lesson), 0);
    EXPECT_EQ(colourIn(canvasOnScreen(frame), red), 0);

    // Redone, saved and opened again: the pictures came along in the lesson.
    QTest::keyClick(canvas, Qt::Key_Y, Qt::ControlModifier);
    settle();
    ASSERT_EQ(countOf(lesson), 2);
    const QString saved = file(QStringLiteral("dropped.tev"));
    ASSERT_EQ(lesson->FileSaveAs(saved), S_OK);

    // Page > "Add to slide templates" keeps this page's background.
    kp::ComPtr<IKpSlide> active;
    slides->get_ActiveSlide(active.put());
    // Set after the lesson was saved, so the file opened again below was written without this
    // colour.
    active->put_SlideColor(0x00A0E0A0u);
    QAction* keep = frame->commandAction(36602);
    ASSERT_TRUE(keep);
    EXPECT_TRUE(keep->isEnabled());
    EXPECT_EQ(keep->text(), QStringLiteral("Add to slide templates"));
    QMenu* pageMenu = nullptr;
    for (QObject* o : keep->associatedObjects())
        if (auto* m = qobject_cast<QMenu*>(o)) pageMenu = m;
    ASSERT_TRUE(pageMenu) << "on the Page menu";
    // popup returns at once, where exec would block until the menu closed. The menu has to be open
    // before the click, which is aimed at the entry's place in it.
    pageMenu->popup(frame->window()->mapToGlobal(QPoint(300, 120)));
    settle();
    kptest::screenAtRest();
    saveShot(frame->window()->screen()->grabWindow(0).toImage(), QStringLiteral("page-menu"));
    QTest::mouseClick(pageMenu, Qt::LeftButton, Qt::NoModifier, pageMenu->actionGeometry(keep).center());
    settle();
    const QStringList kept = QDir(data + QStringLiteral("/Users/Default/Template/SlideTemplate"))
                                 .entryList({QStringLiteral("*.kst")}, QDir::Files);
    // A missing folder lists as empty and fails here as 0; a background stored twice fails as 2.
    EXPECT_EQ(kept.size(), 1);

    CKpMFCMainFrame* again = makeFrame();
    again->window()->resize(1280, 860);
    again->window()->activateWindow();
    // The answer has to be in place before the Open command asks for a file. The path is captured
    // by value, and a question about saving gets an empty path.
    kptest::scriptedQuestions(*again).file = [saved](bool save, const QString&) { return save ? QString() : saved; };
    again->OnFrameCommand(35356);  // File > Open
    settle();
    IKpPresentation* reopened = again->currentPresentation();
    ASSERT_TRUE(reopened);
    again->OnFrameCommand(36505);  // the second page
    settle();
    ASSERT_EQ(countOf(reopened), 2);
    const QImage shown = canvasOnScreen(again);
    saveShot(shown, QStringLiteral("reopened"));
    // A looser bound than after the drop: 1000 pixels is a patch of 25 by 40, enough to show that
    // the picture's content was loaded, whatever the scale of the view.
    EXPECT_GT(colourIn(shown, red), 1000) << "the red picture after the reopen";
    EXPECT_GT(colourIn(shown, blue), 1000) << "the blue picture after the reopen";
}
