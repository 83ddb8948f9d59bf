// The camera plug-in's camera item on the test frame source in a real
// lesson: made by the module by its two type names, dragged open and fitted
// to the camera's proportions, its devices, formats and remembered index,
// the photos beside it, the saved image, its stored BMP picture through a
// saved and reopened lesson, what it refuses to read, and frames arriving
// on the capture thread.
#include "CameraPluginKit.h"

#include "interfaces/IKpItemPic.h"
#include "interfaces/IKpStorage.h"
#include "plugins/camera/KpToolBarDlg.h"
#include "platform/xml/KpXml.h"
#include "platform/zip/KpZip.h"
#include "tests/support/Waits.h"

#include <QToolButton>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <set>

using namespace kptest;

namespace {
// Paints the item alone on a white ground, so every dark pixel counted afterwards comes from the
// item itself. The size has to cover the area that is examined later.
QImage painted(IKpPrimitiveItem* item, QSize size = {600, 500}) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    item->PerformItemPaint(&painter, 0, 0, float(size.width()), float(size.height()));
    painter.end();
    return image;
}
// Counts the pixels whose grey value is below 128. QRect's bottom() and right() are the last row
// and column inside the area, hence the <= in both loops. The area must lie within the image,
// since pixel() is not valid outside it.
int darkPixels(const QImage& image, const QRect& area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) n += qGray(image.pixel(x, y)) < 128;
    return n;
}
IKpPrimitiveItem* itemOf(CKpVisualizerNew* c) { return static_cast<IKpPrimitiveItem*>(c); }
// The BMP entries of a saved lesson.
QStringList bmpEntries(const QString& lesson) {
    kp::zip::Archive archive;
    if (!archive.open(lesson, kp::zip::Archive::Mode::ReadOnly)) return {QStringLiteral("(no archive)")};
    QStringList names;
    for (int64_t i = 0; i < archive.count(); ++i) {
        const QString name = archive.entry(i).name;
        // Only the part after the last slash is kept, so a name can be compared directly with the
        // file name of the camera's picture, whatever folder the entry has in the archive.
        if (name.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive)) names << name.section(u'/', -1);
    }
    return names;
}
// With the default option the text names the stored picture by its full path, which the refusal
// test below relies on when it swaps that path for another.
QString xmlOf(IKpPrimitiveItem* item, SaveFileOption option = saveBaseInformation) {
    QString xml;
    kp::query<IKpStorage>(item)->ToString(option, &xml);
    return xml;
}
} // namespace

TEST(CameraItem, TheModuleBuildsItForBothTypeNamesInTheirExactLetterCase) {
    CameraKit kit;
    kit.registerModule();
    // The last three refused names differ from the accepted ones by letter case, by one trailing
    // space, or by being empty, so neither folding nor trimming may creep into the lookup.
    const struct {
        const char* name;
        bool made;
    } cases[] = {{"KpVisualizerNew", true}, {"KpVisualizer", true}, {"kpvisualizernew", false},
                 {"KPVISUALIZER", false},   {"KpVisualizerNew ", false}, {"", false}};
    for (const auto& c : cases) {
        kp::ComPtr<IKpPrimitiveItem> item;
        const HRESULT hr = static_cast<IKpItemBuilder*>(kit.module.get())->GetSupportItem(QString::fromLatin1(c.name), item.put());
        EXPECT_EQ(SUCCEEDED(hr), c.made) << c.name;
        EXPECT_EQ(bool(item), c.made) << c.name;
        if (!item) continue;
        QString type;
        item->get_Type(&type);
        // The older name is an alias for creation only: asked for its type, the item made from it
        // answers with the new name.
        EXPECT_EQ(type, "KpVisualizerNew") << c.name;
        EXPECT_TRUE(kp::query<IKpVisualizerNew>(item.get()));
        // The item already belongs to the module's presentation when it is handed out, without a
        // further call by the test.
        EXPECT_EQ(CameraKit::cameraOf(item.get())->Presentation(), static_cast<IKpPresentation*>(kit.presentation.get()));
    }
}

// The height is the dragged width times the frame's height over its width: 400 x 480 / 640 = 300,
// and 90 x 1280 / 720 = 160 for an upright frame. The third row tells which format was chosen,
// since 640x480 or 1280x960 would give 512 x 3 / 4 = 384 instead of 288.
TEST(CameraItem, TheDraggedHeightFollowsTheFramesProportions) {
    const struct {
        const char* devices;
        float width;
        float height;
    } cases[] = {
        {"Document camera:640x480,1600x1200", 400, 300},
        {"Wide camera:1280x720", 320, 180},
        {"Wide camera:640x480,1024x576,1280x960", 512, 288}, // 1024 chosen before 1280
        {"Tall camera:720x1280", 90, 160},
        {"Square:1280x1280", 3, 3},
    };
    for (const auto& c : cases) {
        CameraKit kit;
        kit.devices = QString::fromLatin1(c.devices);
        HRESULT hr = E_FAIL;
        // The drag ends at y 500 in every row, so an item that simply followed the mouse would be
        // 480 high and fail the comparison below.
        kp::ComPtr<CKpVisualizerNew> camera = kit.dragged(10, 20, 10 + c.width, 500, &hr);
        ASSERT_EQ(hr, S_OK) << c.devices;
        EXPECT_TRUE(camera->Capturing());
        EXPECT_EQ(camera->ItemRect(), QRectF(10, 20, c.width, c.height)) << c.devices;
    }
}

TEST(CameraItem, WithoutADeviceTheWarningShowsAndNoItemIsLeft) {
    CameraKit kit;
    kit.registerModule();
    // Replaces the factory with one whose sources are given no devices. This has to come before
    // the drag, because the drag is what tries to start a capture.
    kp::capture::SetFrameSourceFactory([] { return std::make_unique<kp::capture::TestFrameSource>(); });
    ASSERT_EQ(kit.modules->ProcessSwitchModule(29, 0, KpVariant(QString()), -1), S_OK);
    kp::ComPtr<IKpModule> tool;
    kit.modules->FindModules(29, VARIANT_TRUE, tool.put());
    ASSERT_TRUE(dynamic_cast<CKpModuleVisualizer*>(tool.get())) << "the plug-in's module takes over from the canvas's";
    const int before = kit.shownItems();
    // The three mouse steps go straight to the tool found above instead of through the router, so
    // it is certain which module handled them.
    tool->PerformLButtonDown(0, 50, 60, 0, 0);
    tool->PerformDrag(0, 250, 160, 0, 0);
    tool->PerformLButtonUp(0, 450, 360, 0, 0);
    EXPECT_EQ(kit.shownItems(), before);
    // The failed drag must also end the module's creating state, or the next press would meet a
    // half-made item.
    EXPECT_FALSE(static_cast<CKpModuleVisualizer*>(tool.get())->CreatingItem());
    EXPECT_EQ(kit.warnings, QStringList{QStringLiteral("Warning: Please connect visualizer device!")});
    // The two requests must come as a pair even when no camera results; without the second one the
    // frame's UI would stay disabled.
    EXPECT_EQ(kit.frame->requests, (QStringList{QStringLiteral("disableUI"), QStringLiteral("enableUI")}));
}

TEST(CameraItem, TheModuleDragsACameraOntoTheSlideAsOneStepAndFreezesTheOthers) {
    CameraKit kit;
    kit.registerModule();
    ASSERT_EQ(kit.modules->ProcessSwitchModule(29, 0, KpVariant(QString()), -1), S_OK);
    // The steps take the route of real mouse messages, so the switch to module 29 decides who
    // receives them. The mouse ends 320 right and 200 down of where it started.
    const auto drag = [&](int x) {
        kit.route(CKpModules::MouseDown, mouseText(x, 50));
        kit.route(CKpModules::MouseMove, mouseText(x + 100, 150));
        kit.route(CKpModules::MouseUp, mouseText(x + 320, 250));
        return CameraKit::cameraOf(kit.lastShown());
    };
    const qsizetype undo = kit.undoCount();
    CKpVisualizerNew* first = drag(40);
    ASSERT_TRUE(first);
    EXPECT_EQ(kit.undoCount(), undo + 1);
    EXPECT_TRUE(first->Capturing());
    // The width is the 320 dragged; the height is 320 x 3 / 4 = 240 from the frame, not the 200
    // the mouse moved down.
    EXPECT_EQ(first->ItemRect(), QRectF(40, 50, 320, 240));
    // Starts as a different state, so StateSelect can only have come from the call.
    StateType state = StateStatic;
    itemOf(first)->get_StateType(&state);
    EXPECT_EQ(state, StateSelect);
    ASSERT_EQ(kit.modules->ProcessSwitchModule(29, 0, KpVariant(QString()), -1), S_OK);
    CKpVisualizerNew* second = drag(400);
    // Had the second drag made nothing, the last shown item would still be the first camera, and
    // the checks below would be about the wrong object.
    ASSERT_NE(second, first);
    EXPECT_FALSE(first->Capturing()) << "a new camera stops the others first";
    EXPECT_TRUE(second->Capturing());
}

// Stop and Play on a camera's own bar, then a new camera drawn: Play froze
// the camera it started too, and the new camera's freeze still stops it, so
// only the camera last started captures.
TEST(CameraItem, AfterPlayOnACameraANewCameraStopsIt) {
    CameraKit kit;
    kit.registerModule();
    // Module 29 is chosen again before each drag, so both cameras are drawn from the same starting
    // point.
    const auto drag = [&](int x) {
        EXPECT_EQ(kit.modules->ProcessSwitchModule(29, 0, KpVariant(QString()), -1), S_OK);
        kit.route(CKpModules::MouseDown, mouseText(x, 50));
        kit.route(CKpModules::MouseMove, mouseText(x + 100, 150));
        kit.route(CKpModules::MouseUp, mouseText(x + 320, 250));
        return CameraKit::cameraOf(kit.lastShown());
    };
    CKpVisualizerNew* first = drag(40);
    ASSERT_TRUE(first && first->ToolBar());
    // Pressing the real buttons takes the path a user takes, through the bar to the item, which
    // calling StopCapture directly would skip.
    first->ToolBar()->Button(kp::oculane::CKpToolBarDlg::kStop)->click();
    ASSERT_FALSE(first->Capturing());
    first->ToolBar()->Button(kp::oculane::CKpToolBarDlg::kPlay)->click();
    ASSERT_TRUE(first->Capturing());
    CKpVisualizerNew* second = drag(400);
    ASSERT_TRUE(second);
    ASSERT_NE(second, first);
    EXPECT_TRUE(second->Capturing());
    EXPECT_FALSE(first->Capturing()) << "the camera played before still captures";
    // The freeze has to reach the bar as well as the capture, or it would show a playing camera
    // that stands still.
    EXPECT_TRUE(first->ToolBar()->Stopped());
}

TEST(CameraItem, ThreePhotosStepAlongAndAMoveStartsTheRowAgain) {
    CameraKit kit;
    kp::ComPtr<CKpVisualizerNew> camera = kit.dragged(100, 50, 500, 400);
    // The camera must be among the shown items, as the counts below include it: one camera and
    // three photos make 4, and photo i is found at i + 1.
    kit.items()->AddPrimitiveItem(-1, itemOf(camera.get()), 0);
    itemOf(camera.get())->put_CanvasWnd(7);
    camera->TakePhoto();
    EXPECT_EQ(kit.shownItems(), 1) << "no picture yet: no photo";
    CameraKit::deliver(camera.get());
    ASSERT_FALSE(camera->Picture().isNull());
    // Taken after the camera was added and its first frame delivered, so only the photos can raise
    // it.
    const qsizetype undo = kit.undoCount();
    QList<QRectF> placed;
    const auto photo = [&] {
        camera->TakePhoto();
        float x = 0, y = 0, w = 0, h = 0;
        // The bounding box may be a little larger than the picture. A margin that is equal on both
        // sides leaves the centre in place, so the centres are compared closely and the width more
        // loosely.
        kit.lastShown()->GetBoundingBox(&x, &y, &w, &h);
        placed << QRectF(x, y, w, h);
        return kit.lastShown();
    };
    for (int i = 0; i < 3; ++i) photo();
    EXPECT_EQ(kit.shownItems(), 4);
    EXPECT_EQ(kit.undoCount(), undo + 3) << "one undoable step each";
    // 400 x 300 from x 500 + 23, then 20 right and down each time.
    const QRectF expected[] = {{523, 50, 400, 300}, {543, 70, 400, 300}, {563, 90, 400, 300}};
    for (int i = 0; i < 3; ++i) {
        QString type;
        kit.items()->items(CKpPrimitiveItems::List::Shown)[size_t(i + 1)]->get_Type(&type);
        EXPECT_EQ(type, "KpImagePic");
        EXPECT_NEAR(placed[i].center().x(), expected[i].center().x(), 3) << i;
        EXPECT_NEAR(placed[i].center().y(), expected[i].center().y(), 3) << i;
        EXPECT_NEAR(placed[i].width(), expected[i].width(), 6) << i;
    }
    // The photo shows the camera's picture: the dark words and bar.
    const QImage shown = painted(kit.lastShown(), {1000, 420});
    EXPECT_GT(darkPixels(shown, QRect(563, 90, 400, 300)), 200);
    // Each photo has a picture file of its own. The camera has not been stored yet, so it adds
    // none.
    EXPECT_EQ(kit.tempPictures().size(), 3);

    // The camera's right edge moves from 500 to 510, so the new row starts at 510 + 23 = 533. Half
    // the photo's 400 x 300 then gives the expected centre.
    static_cast<IKpTransform*>(camera.get())->Translate(10, 0, 0);
    photo();
    EXPECT_NEAR(placed.back().center().x(), 533 + 200, 3) << "moved: offset 0 again";
    EXPECT_NEAR(placed.back().center().y(), 50 + 150, 3);
    // The photo after the move was step 0 of the new row, so this one is step 1: y 50 + 20 = 70.
    // Had the flip started the row again, it would be back at 50.
    static_cast<IKpTransform*>(camera.get())->Flip(VARIANT_TRUE, VARIANT_TRUE, 300, 0, 0);
    photo();
    EXPECT_NEAR(placed.back().center().y(), 70 + 150, 3) << "a flip keeps the row";
}

// The ending of the typed name chooses the format, in any letter case. An ending that is neither
// JPEG nor BMP, or none at all, is refused and leaves no file behind.
TEST(CameraItem, SaveImageWritesJpegOrBmpUnderTheTypedName) {
    CameraKit kit;
    kp::ComPtr<CKpVisualizerNew> camera = kit.dragged(0, 0, 400, 300);
    EXPECT_FALSE(camera->SaveImageAs(kit.root.file(QStringLiteral("early.jpg")))) << "no picture yet";
    CameraKit::deliver(camera.get());
    const struct {
        const char* name;
        const char* format; // empty: nothing written
    } cases[] = {{"Photo.JPG", "jpeg"}, {"photo.jpeg", "jpeg"}, {"photo.Bmp", "bmp"}, {"photo.png", ""}, {"photo", ""}};
    for (const auto& c : cases) {
        const QString path = kit.root.file(QString::fromLatin1(c.name));
        // An empty format text begins with its terminating zero, so the same expression gives both
        // the expected answer and whether the file may exist.
        EXPECT_EQ(camera->SaveImageAs(path), *c.format != 0) << c.name;
        EXPECT_EQ(QFileInfo::exists(path), *c.format != 0) << c.name;
        if (*c.format) {
            // Reads the format back from the written file, so a BMP saved under a JPEG name would
            // be noticed.
            EXPECT_EQ(QImageReader(path).format(), QByteArray(c.format)) << c.name;
        }
    }
    // The missing folders make the save fail, and that failure must be reported in the answer.
    EXPECT_FALSE(camera->SaveImageAs(kit.root.file(QStringLiteral("no/such/folder/x.jpg"))));
}

TEST(CameraItem, FormatsIndexAndSwitchFollowTheDeviceList) {
    CameraKit kit;
    // Six devices: five are offered. The first repeats a size.
    kit.devices = QStringLiteral("A:1280x720,1280x720,640x480;B:640x480;C:1600x1200;D:1280x720;E:1280x720;F:1280x720");
    // The remembered index lies beyond both the six devices present and the five offered. The
    // remainder is taken of the five, which leads to device C and its single format.
    kit.writeConfig("<Configuration><Visualizer Index=\"7\"/></Configuration>");
    kp::ComPtr<CKpVisualizerNew> camera = kit.dragged(0, 0, 400, 300);
    ASSERT_TRUE(camera->Capturing());
    EXPECT_EQ(camera->DeviceCount(), 5);
    EXPECT_EQ(camera->DeviceIndex(), 2) << "7 past five devices falls back to 7 mod 5";
    EXPECT_EQ(kit.sources.back()->startedIndex(), 2);
    EXPECT_EQ(kit.sources.back()->startedFormat(), 0) << "the 1600-wide format";
    EXPECT_EQ(camera->Resolutions(), QStringList{QStringLiteral("1600 x 1200")});
    EXPECT_TRUE(kit.readConfig().contains("Index=\"2\"")) << "the device used is remembered: " << kit.readConfig().toStdString();

    // SwitchDevice goes one device on, modulo the five offered. The index is written to the
    // configuration only when it wraps round to 0, so the file keeps 2 while devices 3 and 4 are
    // in use.
    camera->SwitchDevice(); // 3
    camera->SwitchDevice(); // 4
    EXPECT_TRUE(kit.readConfig().contains("Index=\"2\"")) << "a switch that does not wrap writes nothing";
    EXPECT_EQ(kit.sources.back()->startedIndex(), 4);
    camera->SwitchDevice(); // wraps to 0: written
    EXPECT_EQ(camera->DeviceIndex(), 0);
    // Index 0 is stored by removing the attribute, so a configuration without one and a wrapped
    // one look the same.
    EXPECT_FALSE(kit.readConfig().contains("Index")) << "0 is left out";
    EXPECT_EQ(camera->Resolutions(), (QStringList{QStringLiteral("1280 x 720"), QStringLiteral("640 x 480")}))
        << "a repeated size listed once";
    // Format numbers count the device's own list, with the repeated size included. Both 0 and 1
    // are 1280 x 720 here, and the earlier one is taken.
    EXPECT_EQ(kit.sources.back()->startedFormat(), 0) << "the first 1280 wide";
    camera->SwitchDevice(); // 1: only 640 wide, the device keeps its own format
    EXPECT_EQ(kit.sources.back()->startedFormat(), -1);
    EXPECT_FALSE(kit.readConfig().contains("Index"));
    // The choice is made by width. It restarts device B with its format 0, although the automatic
    // choice had passed that size over.
    camera->ChooseResolution(640);
    EXPECT_EQ(kit.sources.back()->startedFormat(), 0);
    // The file is set by hand to a value that differs from the device reached next, so a write
    // during the switch from 1 to 2 would replace the 1.
    kit.writeConfig("<Configuration><Visualizer Index=\"1\"/></Configuration>");
    camera->SwitchDevice(); // 2, not written
    EXPECT_TRUE(kit.readConfig().contains("Index=\"1\""));
}

// The index used is the stored one modulo the number of devices: 7 mod 3 = 1 and 3 mod 3 = 0,
// while 2 is within the list and stays. The result replaces the stored value as soon as the camera
// starts.
TEST(CameraItem, AnIndexPastTheDevicesFoundIsTheOneUsedAndWrittenBack) {
    struct Case {
        const char* devices;
        const char* stored;
        int used;
        // Matched as a piece of the file's text. The rows with an index stop after that attribute
        // and leave open what follows, while the row for 0 demands an element without attributes.
        const char* written;  // the Visualizer element written back
    };
    const Case cases[] = {
        {"A:1280x720;B:1280x720;C:1280x720", "7", 1, "<Visualizer Index=\"1\""},
        {"A:1280x720;B:1280x720;C:1280x720", "3", 0, "<Visualizer/>"},
        {"A:1280x720;B:1280x720;C:1280x720", "2", 2, "<Visualizer Index=\"2\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        CameraKit kit;
        kit.devices = QString::fromLatin1(c.devices);
        kit.writeConfig(QByteArray("<Configuration><Visualizer Index=\"") + c.stored + "\"/></Configuration>");
        kp::ComPtr<CKpVisualizerNew> camera = kit.dragged(0, 0, 400, 300);
        ASSERT_TRUE(camera->Capturing());
        EXPECT_EQ(camera->DeviceIndex(), c.used);
        EXPECT_EQ(kit.sources.back()->startedIndex(), c.used);
        EXPECT_TRUE(kit.readConfig().contains(c.written)) << kit.readConfig().toStdString();
    }
}

TEST(CameraItem, OneDeviceNeverSwitchesAndABrokenConfigurationIsLeftAlone) {
    // The empty entry stands for no file at all, as it is not written below. The other two cannot
    // be parsed as a document: plain text, and two root elements side by side.
    const QByteArray broken[] = {QByteArray(), QByteArray("not xml <"), QByteArray("<a/><b/>")};
    for (const QByteArray& text : broken) {
        CameraKit kit;
        kit.devices = QStringLiteral("A:1280x720;B:1280x720");
        if (!text.isEmpty()) kit.writeConfig(text);
        kp::ComPtr<CKpVisualizerNew> camera = kit.dragged(0, 0, 400, 300);
        ASSERT_TRUE(camera->Capturing()) << text.constData();
        EXPECT_EQ(camera->DeviceIndex(), 0);
        // With two devices the first switch goes from 0 to 1 and the second wraps to 0, the one
        // moment at which a switch would write the configuration.
        camera->SwitchDevice();
        camera->SwitchDevice(); // wraps: the file cannot take it
        EXPECT_EQ(camera->DeviceIndex(), 0);
        EXPECT_EQ(kit.readConfig(), text) << "left as it was";
        // Checked apart from the text, because a missing file and an empty one both read as empty:
        // no file may have been created either.
        EXPECT_EQ(QFileInfo::exists(kit.configFile()), !text.isEmpty());
    }
    CameraKit kit;
    kit.devices = QStringLiteral("A:1280x720");
    kp::ComPtr<CKpVisualizerNew> camera = kit.dragged(0, 0, 400, 300);
    // Counting the starts tells a switch that did nothing from one that stopped and restarted the
    // same device, which would leave the index at 0 as well.
    const int starts = kit.sources.back()->starts();
    camera->SwitchDevice();
    EXPECT_EQ(kit.sources.back()->starts(), starts) << "one device: nothing happens";
}

TEST(CameraItem, FramesArriveOnTheCaptureThreadAndPaintUnderTheLock) {
    CameraKit kit;
    kp::ComPtr<CKpVisualizerNew> camera = kit.dragged(0, 0, 400, 300);
    kit.items()->AddPrimitiveItem(-1, itemOf(camera.get()), 0);
    ASSERT_TRUE(camera->CaptureThread());
    EXPECT_NE(camera->CaptureThread(), QThread::currentThread());
    QThread* deliveredOn = nullptr;
    // The lambda writes to a local by reference and the test reads it straight afterwards, so
    // RunOnCaptureThread must not return before the lambda has finished. The frame source is
    // touched only from inside such calls.
    camera->RunOnCaptureThread([&](kp::capture::FrameSource* s) {
        deliveredOn = QThread::currentThread();
        auto* t = static_cast<kp::capture::TestFrameSource*>(s);
        t->SetInterval(5); // generated on the capture thread from now on
    });
    EXPECT_EQ(deliveredOn, camera->CaptureThread());
    // The UI thread paints while the capture thread keeps replacing the picture.
    QImage first;
    int differing = 0;
    // Painting starts only once a frame is there; otherwise the reference image could be an empty
    // item, and the first frame alone would count as movement.
    ASSERT_TRUE(waitFor([&] { return !camera->Picture().isNull(); }));
    // Forty rounds of at least 3 ms each last well beyond the 5 ms between frames, so several
    // frames arrive while painting goes on. One image that differs from the first is enough, which
    // keeps the test independent of exact timing.
    for (int i = 0; i < 40; ++i) {
        const QImage shown = painted(itemOf(camera.get()), {400, 300});
        if (first.isNull()) first = shown;
        else differing += shown != first;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(3);
    }
    EXPECT_GT(differing, 0) << "the live pattern moves";
    EXPECT_GT(darkPixels(first, QRect(0, 0, 400, 300)), 500);
    camera->StopCapture();
    // Taken after StopCapture has returned, so a frame still under way at that point would show up
    // as a difference from this copy.
    const QImage still = camera->Picture();
    kptest::letTimePass(30); // longer than a frame of the source takes
    EXPECT_EQ(camera->Picture(), still) << "no frame after the stop";
    EXPECT_FALSE(camera->Capturing());
    camera->StopCapture(); // stopping a stopped item does nothing
}

// Frames are converted into the item's one picture while nobody holds a copy
// of it; a copy still held (a photo being written) is left as it was.
TEST(CameraItem, FramesFillTheItemsOnePictureAndLeaveACopyStillHeld) {
    CameraKit kit;
    kp::ComPtr<CKpVisualizerNew> camera = kit.dragged(0, 0, 400, 300);
    std::set<const uchar*> pictures;
    for (int i = 0; i < 6; ++i) {
        CameraKit::deliver(camera.get());
        // QImage copies share their pixels, so the address identifies the buffer. constBits() does
        // not detach, and the temporary is gone at the end of the statement, which lets the next
        // frame reuse the buffer.
        pictures.insert(camera->Picture().constBits()); // the copy goes at once
    }
    EXPECT_EQ(pictures.size(), 1u) << "every frame goes into the same picture";

    const QImage held = camera->Picture();
    // A deep copy is needed for the comparison: the held image shares its pixels with the item, so
    // if they were overwritten it would change along with them and still equal itself.
    const QImage heldBefore = held.copy();
    CameraKit::deliver(camera.get());
    EXPECT_EQ(held, heldBefore) << "a copy still held is never written";
    // While the copy is held, the item has to move to another buffer for the new frame.
    EXPECT_NE(camera->Picture().constBits(), held.constBits());
    EXPECT_NE(camera->Picture(), held) << "the next frame went into a picture of its own";
}

TEST(CameraItem, AVanishingDeviceStopsCaptureAndKeepsTheLastFrame) {
    CameraKit kit;
    kp::ComPtr<CKpVisualizerNew> camera = kit.dragged(0, 0, 400, 300);
    CameraKit::deliver(camera.get());
    const QImage last = camera->Picture();
    ASSERT_FALSE(last.isNull());
    camera->RunOnCaptureThread([](kp::capture::FrameSource* s) { static_cast<kp::capture::TestFrameSource*>(s)->Vanish(); });
    // The loss is reported from the capture thread, so the item's state is waited for instead of
    // being read at once.
    ASSERT_TRUE(waitFor([&] { return !camera->Capturing(); }));
    EXPECT_EQ(camera->Picture(), last);
    EXPECT_EQ(camera->StartCapture(), E_FAIL) << "its only device is gone";
    // The single warning belongs to the failed restart or to the loss, but not to both: the user
    // is told once.
    EXPECT_EQ(kit.warnings.size(), 1);
    EXPECT_EQ(camera->Picture(), last);
}

TEST(CameraItem, ShortOddAndZeroFramesAreRefusedAndKeepThePicture) {
    CameraKit kit;
    kp::ComPtr<CKpVisualizerNew> camera = kit.dragged(0, 0, 400, 300);
    CameraKit::deliver(camera.get());
    const QImage good = camera->Picture();
    // 64 x 48 pixels of 3 bytes make 9216 bytes, enough for each frame below. Frames that claim
    // less are refused for their stated length, not because the memory runs out.
    std::vector<uchar> bytes(64 * 48 * 3, 0x40);
    const struct {
        int width, height;
        qsizetype length;
    } bad[] = {{64, 48, 64 * 48 * 3 - 1}, {0, 48, 0}, {64, 0, 0}, {-3, 5, 100}, {63, 47, 10}};
    for (const auto& b : bad) {
        camera->RunOnCaptureThread([&](kp::capture::FrameSource* s) {
            kp::capture::FrameBuffer frame;
            frame.data = bytes.data();
            frame.length = b.length;
            frame.width = b.width;
            frame.height = b.height;
            static_cast<kp::capture::TestFrameSource*>(s)->Deliver(frame);
        });
        EXPECT_EQ(camera->Picture(), good) << b.width << "x" << b.height;
    }
    // An odd size with its full bytes is a picture.
    camera->RunOnCaptureThread([&](kp::capture::FrameSource* s) {
        // Each row is 63 x 3 = 189 bytes with no padding, 8883 in all. 189 is not a multiple of
        // four, so a conversion that assumed aligned rows would ask for more bytes than the frame
        // has.
        kp::capture::FrameBuffer frame{bytes.data(), qsizetype(63 * 47 * 3), 63, 47, 0, kp::capture::PixelLayout::Bgr24, true};
        static_cast<kp::capture::TestFrameSource*>(s)->Deliver(frame);
    });
    EXPECT_EQ(camera->Picture().size(), QSize(63, 47));
}

TEST(CameraStorage, SavedOverItselfKeepsOnlyThePictureItNamesAndOpensWithTheLast) {
    // Declared outside the block below, so the lesson file outlives the first kit and can be
    // opened by the second.
    TempRoot keep;
    const QString lesson = keep.file(QStringLiteral("camera.tev"));
    QImage lastPicture;
    QString xml;
    {
        CameraKit kit;
        kp::ComPtr<CKpVisualizerNew> camera = kit.dragged(10, 10, 410, 310);
        kit.items()->AddPrimitiveItem(-1, itemOf(camera.get()), 0);
        CameraKit::deliver(camera.get());
        ASSERT_EQ(static_cast<IKpPresentation*>(kit.presentation.get())->FileSaveAs(lesson), S_OK);
        EXPECT_EQ(bmpEntries(lesson).size(), 1);
        const QString firstFile = camera->PictureFile();
        ASSERT_TRUE(QFileInfo::exists(firstFile));
        EXPECT_EQ(QImageReader(firstFile).format(), "bmp");
        // A new frame between the saves makes the stored picture out of date, so the next save has
        // to write another file instead of keeping the first.
        CameraKit::deliver(camera.get());
        lastPicture = camera->Picture();
        ASSERT_EQ(static_cast<IKpPresentation*>(kit.presentation.get())->FileSaveAs(lesson), S_OK);
        EXPECT_NE(camera->PictureFile(), firstFile);
        EXPECT_TRUE(QFileInfo::exists(camera->PictureFile()));
        EXPECT_FALSE(QFileInfo::exists(firstFile)) << "the previous picture goes once the next is written";
        EXPECT_EQ(kit.tempPictures().size(), 1);
        int32_t count = 0;
        QString attached;
        // The attachment list is how the item names the files that belong to it. It must follow
        // the change of file, or it would still point at the deleted one.
        static_cast<IKpAttachFileInfo*>(camera.get())->GetAttachFileCount(&count);
        static_cast<IKpAttachFileInfo*>(camera.get())->GetAttachFile(0, &attached);
        EXPECT_EQ(count, 1);
        EXPECT_EQ(attached, camera->PictureFile());
        EXPECT_EQ(bmpEntries(lesson).size(), 1) << bmpEntries(lesson).join(u',').toStdString();
        // Saved over itself once more with a newer picture: still the one picture it names.
        CameraKit::deliver(camera.get());
        lastPicture = camera->Picture();
        ASSERT_EQ(static_cast<IKpPresentation*>(kit.presentation.get())->FileSaveAs(lesson), S_OK);
        EXPECT_EQ(bmpEntries(lesson), QStringList{QFileInfo(camera->PictureFile()).fileName()})
            << "the lesson keeps only the picture it refers to";
        // Kept for comparison with the reopened item, and taken after the last save so that it
        // describes the same state as the lesson file.
        xml = xmlOf(itemOf(camera.get()), SaveFileOption(0));
    }
    CameraKit kit;
    // Registered before the lesson is opened, because the item is built while the file is read,
    // and the module has to be there to build it.
    kit.registerModule();
    ASSERT_EQ(static_cast<IKpPresentation*>(kit.presentation.get())->FileOpen(lesson), S_OK);
    CKpVisualizerNew* read = nullptr;
    for (IKpPrimitiveItem* item : kit.everyItem()) {
        QString type;
        item->get_Type(&type);
        if (type == QLatin1String("KpVisualizerNew")) read = CameraKit::cameraOf(item);
    }
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->Capturing()) << "a read item captures only after Play";
    EXPECT_FALSE(read->CaptureThread());
    // Both sides are brought to one pixel format first: QImage's comparison also looks at the
    // format, and a picture read from a BMP need not have the one the live frames were converted
    // to.
    EXPECT_EQ(read->Picture().convertToFormat(QImage::Format_RGB32), lastPicture.convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(xmlOf(itemOf(read), SaveFileOption(0)), xml);
    EXPECT_GT(darkPixels(painted(itemOf(read)), QRect(10, 10, 400, 300)), 500) << "the still picture is painted";
}

TEST(CameraStorage, ALessonOfTheCanvasCameraOpensAsThePluginsItem) {
    TempRoot keep;
    const QString lesson = keep.file(QStringLiteral("canvas-camera.tev"));
    {
        CameraKit kit; // the canvas's own camera: no module 29 registered
        kp::ComPtr<IKpPrimitiveItem> item;
        kit.presentation->CreateItemByName(QStringLiteral("KpVisualizer"), item.put());
        ASSERT_TRUE(item);
        QString type;
        item->get_Type(&type);
        // Guards the premise of the test: the saved lesson must really hold the canvas's own type,
        // or reopening it would prove nothing about the change of type.
        ASSERT_EQ(type, "KpVisualizer");
        item->Initialization(30, 40, 320, 240);
        kit.items()->AddPrimitiveItem(-1, item.get(), 0);
        ASSERT_EQ(static_cast<IKpPresentation*>(kit.presentation.get())->FileSaveAs(lesson), S_OK);
    }
    CameraKit kit;
    kit.registerModule();
    ASSERT_EQ(static_cast<IKpPresentation*>(kit.presentation.get())->FileOpen(lesson), S_OK);
    // Exactly one item: the plug-in's camera takes the place of the stored one and is not added
    // beside it.
    ASSERT_EQ(kit.everyItem().size(), 1u);
    QString type;
    kit.everyItem().front()->get_Type(&type);
    EXPECT_EQ(type, "KpVisualizerNew");
    CKpVisualizerNew* read = CameraKit::cameraOf(kit.everyItem().front());
    EXPECT_EQ(read->ItemRect(), QRectF(30, 40, 320, 240));
    EXPECT_TRUE(read->Picture().isNull()) << "the canvas camera stored no picture";
    EXPECT_FALSE(read->Capturing());
}

TEST(CameraStorage, StoredPicturesThatAreMissingElsewhereOrNoBmpAreRefused) {
    CameraKit kit;
    kp::ComPtr<CKpVisualizerNew> camera = kit.dragged(10, 10, 410, 310);
    CameraKit::deliver(camera.get());
    const QString good = xmlOf(itemOf(camera.get()));
    const QString file = camera->PictureFile();
    // The cases below replace this path in the text. If it were not there, replace() would change
    // nothing and each of them would read the good picture.
    ASSERT_TRUE(good.contains(file));
    // Each text is read into a new camera, so a picture from an earlier case cannot hide a
    // refusal. The second value answered is true when the item has no picture.
    const auto readBack = [&](const QString& text, LoadFileOption option = loadBaseInformation) {
        kp::ComPtr<CKpVisualizerNew> other = kit.camera();
        const kp::xml::Document document = kp::xml::Document::fromXml(text);
        const HRESULT hr = kp::query<IKpStorage>(itemOf(other.get()))->FromXmlElement(document, document.documentElement(), option);
        return std::make_pair(hr, other->Picture().isNull());
    };
    auto [hr, empty] = readBack(good);
    EXPECT_EQ(hr, S_OK);
    EXPECT_FALSE(empty);

    // Files elsewhere: outside the lesson's folders, a folder, a link, a PNG, a missing one.
    const QString outside = kit.root.file(QStringLiteral("elsewhere.bmp"));
    // A copy of the good picture, so its place outside the lesson's folders is all that can be
    // held against it.
    QFile::copy(file, outside);
    const QString folder = kit.dataFolder() + QStringLiteral("Temp/folder.bmp");
    QDir().mkpath(folder);
    const QString link = kit.dataFolder() + QStringLiteral("Temp/link.bmp");
    // The link itself lies in the permitted folder and leads to a readable BMP outside it, so
    // looking at the folder part of the path is not enough.
    QFile::link(outside, link);
    const QString png = kit.dataFolder() + QStringLiteral("Temp/picture.bmp");
    // PNG data under a .bmp name: the content has to be examined, not just the ending.
    camera->Picture().save(png, "PNG");
    // This path leads to the very file that was accepted above. It is refused for its .. part, so
    // the path is judged as written and not by where it ends up.
    const QString dotted = kit.dataFolder() + QStringLiteral("Temp/../Temp/") + QFileInfo(file).fileName();
    const QString missing = kit.dataFolder() + QStringLiteral("Temp/missing.bmp");
    for (const QString& bad : {outside, folder, link, png, dotted, missing, QStringLiteral("relative.bmp")}) {
        QString text = good;
        text.replace(file, bad);
        auto [badHr, badEmpty] = readBack(text);
        EXPECT_EQ(badHr, E_FAIL) << bad.toStdString();
        // A refusal must also leave the item without a picture, not with one half taken over.
        EXPECT_TRUE(badEmpty) << bad.toStdString();
    }
    // Without base information nothing is read.
    auto [noBase, noBaseEmpty] = readBack(good, LoadFileOption(0));
    EXPECT_EQ(noBase, E_FAIL);
    EXPECT_TRUE(noBaseEmpty);
    // A peer's record names the file the network brought into Temp, by its name only.
    QString peer = good;
    // The folder in the peer's path does not exist here. With the network option it is dropped and
    // the bare file name is looked up in Temp, where the good picture lies.
    peer.replace(file, QStringLiteral("C:/elsewhere/") + QFileInfo(file).fileName());
    auto [peerHr, peerEmpty] = readBack(peer, loadNetworkInformation);
    EXPECT_EQ(peerHr, S_OK);
    EXPECT_FALSE(peerEmpty);
    // Dropping the folder does not excuse a missing file: a name that is not in Temp is still
    // refused.
    peer.replace(QFileInfo(file).fileName(), QStringLiteral("gone.bmp"));
    EXPECT_EQ(readBack(peer, loadNetworkInformation).first, E_FAIL);
    // No picture named at all: read without one, kept.
    QString none = good;
    none.replace(QRegularExpression(QStringLiteral(" MultiMediaFile=\"[^\"]*\"")), QString());
    // Makes sure the expression really removed the attribute; otherwise this would just repeat the
    // good case.
    ASSERT_FALSE(none.contains(QStringLiteral("MultiMediaFile")));
    auto [noneHr, noneEmpty] = readBack(none);
    // Naming no picture is valid, unlike naming one that cannot be read: the first gives an item
    // without a picture, the second fails the whole read.
    EXPECT_EQ(noneHr, S_OK);
    EXPECT_TRUE(noneEmpty);
}

TEST(CameraStorage, AnItemThatNeverHadAPictureStoresNoFile) {
    CameraKit kit;
    // Made without a drag and given no frame, so there is nothing to store. Saving must then leave
    // the attribute out instead of writing an empty one, and must not create a picture file.
    kp::ComPtr<CKpVisualizerNew> camera = kit.camera();
    itemOf(camera.get())->Initialization(0, 0, 100, 80);
    const QString xml = xmlOf(itemOf(camera.get()));
    EXPECT_FALSE(xml.contains("MultiMediaFile"));
    EXPECT_TRUE(kit.tempPictures().isEmpty());
}
