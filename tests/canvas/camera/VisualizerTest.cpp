// The document-camera item on the test frame source: made by name, dragged
// open and fitted to the camera, its device list and index, pausing, the
// members that do nothing, the picture saved, the text of the picture put
// in a text box, its stored form, copies, and its tool (module 29).
#include "CameraTestKit.h"

#include "canvas/camera/KpCameraStrings.h"
#include "canvas/camera/KpModuleCamera.h"
#include "helpers/KpHelperSystem.h"
#include "helpers/KpHelperXml.h"
#include "interfaces/IKpItemTextBox.h"
#include "interfaces/IKpStorage.h"
#include "platform/xml/KpXml.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace kptest;

namespace {
// The item painted alone on white (at a zoom).
QImage painted(CKpVisualizer* c, QSize size = {400, 300}, qreal zoom = 1) {
    // The white fill covers the whole image, so a dark pixel counted later can only come from the
    // item. With zoom 2 and an 800 x 600 image, a 400 x 300 item at the origin covers the picture
    // exactly.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(zoom, zoom);
    static_cast<IKpPrimitiveItem*>(c)->PerformItemPaint(&painter, 0, 0, float(size.width()), float(size.height()));
    // Ends painting before the image is handed back, so that no painter is still active on it when
    // it is copied or compared.
    painter.end();
    return image;
}
// Counts pixels with a grey value below 128. The bound is exclusive: the outline colour
// 0x80,0x80,0x80 has the grey value 128 and is not counted, while black text and bars are.
int darkPixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += qGray(image.pixel(x, y)) < 128;
    return n;
}
} // namespace

// A new item that has not been dragged is in its creating state and does not capture. The
// configuration path is compared with the fixture's, because the device index is read from that
// file and written back to it.
TEST(Visualizer, MadeByNameWithItsInterfaceLessonAndDataFolder) {
    CameraFixture f;
    kp::ComPtr<CKpVisualizer> c = f.camera();
    ASSERT_TRUE(c);
    QString type;
    static_cast<IKpPrimitiveItem*>(c.get())->get_Type(&type);
    EXPECT_EQ(type, "KpVisualizer");
    EXPECT_TRUE(kp::query<IKpVisualizer>(static_cast<IKpPrimitiveItem*>(c.get())));
    EXPECT_EQ(c->ConfigFile(), f.configFile());
    EXPECT_TRUE(c->Creating());
    EXPECT_FALSE(c->Capturing());
}

// The width is taken first, raised to at least 160, and the height is then worked out from the
// camera's format. 100 x 40 becomes 160 wide and 160 * 1200 / 1600 = 120 high; 320 x 400 becomes
// 320 * 720 / 1280 = 180 high, so the dragged height is dropped.
TEST(Visualizer, ADragGivesAtLeast160By80ThenFollowsTheCamerasAspect) {
    // A drag is held as a start point with a signed width and height, so right() and bottom() give
    // the point of release. For {300, 200, -200, -50} that is (100, 150), which becomes the top
    // left corner; the fitted height of 150 then reaches down to 300, below the starting point.
    struct Case {
        const char* devices;
        QRectF drag;
        QRectF placed;
    } cases[] = {
        // 1280, 1600, 1024 wide: 1600 x 1200 is chosen.
        {"Cam:1280x720,1600x1200,1024x768", {10, 20, 100, 40}, {10, 20, 160, 120}},
        // 1280 and 1024 only: the first, 1280 x 720.
        {"Cam:1280x720,1024x768", {10, 20, 320, 400}, {10, 20, 320, 180}},
        // Dragged up and left: the smaller corner.
        {"Cam:1600x1200", {300, 200, -200, -50}, {100, 150, 200, 150}},
    };
    for (const Case& k : cases) {
        CameraFixture f;
        f.devices = QString::fromLatin1(k.devices);
        // Starts as a code the test does not expect, so the check fails if the drag leaves the
        // result unset.
        HRESULT hr = E_UNEXPECTED;
        kp::ComPtr<CKpVisualizer> c = f.dragged(float(k.drag.x()), float(k.drag.y()), float(k.drag.right()),
                                                float(k.drag.bottom()), &hr);
        EXPECT_EQ(hr, S_OK) << k.devices;
        EXPECT_FALSE(c->Creating());
        EXPECT_TRUE(c->Capturing());
        EXPECT_EQ(rectOf(c.get()), k.placed) << k.devices;
    }
}

// With no frame format there is no aspect to fit to, so just the minimum applies: the drag of 100
// x 40 grows to 160 x 80 and stays there. The item still exists after the failure and can be asked
// for its rectangle.
TEST(Visualizer, WithoutACameraTheDragFailsAndKeepsItsRectangle) {
    CameraFixture f;
    f.devices = QStringLiteral("none");
    // Hands out a source built without a device list. This has to happen before the drag, because
    // the drag is what starts capture.
    kp::capture::SetFrameSourceFactory([] { return std::make_unique<kp::capture::TestFrameSource>(); });
    HRESULT hr = S_OK;
    kp::ComPtr<CKpVisualizer> c = f.dragged(10, 10, 110, 50, &hr);
    EXPECT_EQ(hr, E_FAIL);
    EXPECT_EQ(rectOf(c.get()), QRectF(10, 10, 160, 80));
    EXPECT_FALSE(c->Capturing());
}

namespace {
// A source whose frames have no known size until they come.
class SizelessSource : public kp::capture::TestFrameSource {
public:
    using TestFrameSource::TestFrameSource;
    // A default QSize is not valid, so the item gets no width and height to form an aspect from,
    // although the device itself is listed and starts.
    QSize FrameSize() const override { return {}; }
};
} // namespace

// Capture succeeds here, unlike the case without a camera, yet the rectangle stays as dragged.
// Fitted to the 1600 x 1200 format of the device, a width of 300 would have given a height of 225
// instead of 250.
TEST(Visualizer, AnUnknownFrameSizeKeepsTheDraggedHeight) {
    CameraFixture f;
    kp::capture::SetFrameSourceFactory(
        [] { return std::make_unique<SizelessSource>(kp::capture::TestFrameSource::ParseDevices("Cam:1600x1200")); });
    HRESULT hr = E_FAIL;
    kp::ComPtr<CKpVisualizer> c = f.dragged(0, 0, 300, 250, &hr);
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(rectOf(c.get()), QRectF(0, 0, 300, 250));
}

// Covers two limits on devices: the list is cut at five, and a stored index past the end is
// brought into range when capture starts, not when it is read.
TEST(Visualizer, AtMostFiveDevicesAndTheIndexWrapsIntoTheConfiguration) {
    CameraFixture f;
    f.devices = QStringLiteral("A:640x480;B:640x480;C:640x480;D:640x480;E:640x480;F:640x480");
    kp::ComPtr<CKpVisualizer> six = f.dragged(0, 0, 200, 200);
    EXPECT_EQ(six->DeviceCount(), 5) << "a sixth device is not listed";

    // The file is written before the item is made, since the item takes its index from it. The
    // extra element is there to show that writing the index back changes the file in place rather
    // than replacing its content.
    f.writeConfig("<?xml version=\"1.0\"?><Configuration><Other a=\"1\"/><Visualizer Index=\"7\"/></Configuration>");
    f.devices = QStringLiteral("A:640x480;B:640x480;C:640x480");
    kp::ComPtr<CKpVisualizer> c = f.camera();
    // The stored value stands unchanged at this point, as no devices have been counted yet.
    EXPECT_EQ(c->DeviceIndex(), 7);
    ASSERT_EQ(c->StartCapture(), S_OK);
    // Three devices are listed, so 7 wraps to 7 % 3 = 1. The source must be started with the
    // wrapped number as well, and the same number goes back to the file.
    EXPECT_EQ(c->DeviceIndex(), 1);
    EXPECT_EQ(CameraFixture::source(c.get())->startedIndex(), 1);
    kp::xml::Document written;
    ASSERT_TRUE(written.loadFile(f.configFile()));
    EXPECT_EQ(KpHelperXml::GetAttrInt(written.documentElement().firstChildElement("Visualizer"), "Index", -1), 1);
    EXPECT_FALSE(written.documentElement().firstChildElement("Other").isNull()) << "the rest of the file stays";
}

// Switching steps to the next device and wraps at the end. With one device it succeeds without
// touching the source, so the running picture is not interrupted.
TEST(Visualizer, SwitchDeviceMovesOnOnlyWithTwoOrMoreAndKeepsTheIndex) {
    CameraFixture f;
    f.devices = QStringLiteral("Only:1600x1200");
    kp::ComPtr<CKpVisualizer> one = f.dragged(0, 0, 200, 200);
    kp::capture::TestFrameSource* source = CameraFixture::source(one.get());
    // The counts are taken after the drag, which has already started the source once, so any
    // further start or stop comes from the switch.
    const int starts = source->starts(), stops = source->stops();
    EXPECT_EQ(one->SwitchDevice(), S_OK);
    EXPECT_EQ(source->starts(), starts) << "one camera: no restart";
    EXPECT_EQ(source->stops(), stops);
    EXPECT_TRUE(one->Capturing());

    // The file has to exist before the switch, because a missing configuration is not created and
    // there would be nothing to read back.
    f.writeConfig("<?xml version=\"1.0\"?><Configuration/>");
    f.devices = QStringLiteral("A:1600x1200;B:1024x768");
    kp::ComPtr<CKpVisualizer> two = f.dragged(0, 0, 200, 200);
    EXPECT_EQ(two->SwitchDevice(), S_OK);
    EXPECT_EQ(two->DeviceIndex(), 1);
    EXPECT_EQ(CameraFixture::source(two.get())->startedIndex(), 1);
    EXPECT_TRUE(two->Capturing());
    EXPECT_TRUE(f.readConfig().contains("<Visualizer Index=\"1\"")) << f.readConfig().toStdString();
    // The second switch goes from 1 to 2, which wraps to 0 with two devices. The element stays in
    // the file and just loses its attribute, so a missing index and index 0 mean the same.
    EXPECT_EQ(two->SwitchDevice(), S_OK);
    EXPECT_EQ(two->DeviceIndex(), 0);
    EXPECT_TRUE(f.readConfig().contains("<Visualizer/>")) << "the index 0 is left out: " << f.readConfig().toStdString();
}

// The index held by the item moves on whether or not it can be stored, so switching keeps working
// with an unusable file. The one item c is carried through all three stages: its index goes 0, 1,
// 0, 1.
TEST(Visualizer, AMissingReadOnlyOrBrokenConfigurationIsLeftAsItIs) {
    CameraFixture f;
    f.devices = QStringLiteral("A:1600x1200;B:1024x768");
    // Missing: nothing is made.
    kp::ComPtr<CKpVisualizer> c = f.dragged(0, 0, 200, 200);
    EXPECT_EQ(c->SwitchDevice(), S_OK);
    EXPECT_EQ(c->DeviceIndex(), 1);
    EXPECT_FALSE(QFileInfo::exists(f.configFile()));
    // Broken: not overwritten.
    const QByteArray broken = "<Configuration><Visualizer Index=";
    // The text ends inside an attribute, so it does not parse. A new item then starts at index 0,
    // and the switch must not replace the bytes with a fresh document.
    f.writeConfig(broken);
    EXPECT_EQ(f.camera()->DeviceIndex(), 0);
    EXPECT_EQ(c->SwitchDevice(), S_OK);
    EXPECT_EQ(c->DeviceIndex(), 0);
    EXPECT_EQ(f.readConfig(), broken);
    // Read-only: the file keeps what it held.
    const QByteArray kept = "<?xml version=\"1.0\"?><Configuration><Visualizer Index=\"1\"/></Configuration>";
    f.writeConfig(kept);
    // The write bits are taken from both the file and its folder. A file can also be replaced by
    // renaming another one over it, and that is governed by the folder's permission rather than
    // the file's.
    ASSERT_EQ(::chmod(QFile::encodeName(f.configFile()).constData(), 0444), 0);
    // The folder's bits are put back further down, because entries cannot be removed from a 0555
    // folder by an ordinary user.
    ASSERT_EQ(::chmod(QFile::encodeName(f.root.path() + "/Data/Config").constData(), 0555), 0);
    EXPECT_EQ(c->SwitchDevice(), S_OK);
    EXPECT_EQ(c->DeviceIndex(), 1);
    EXPECT_TRUE(c->Capturing());
    ::chmod(QFile::encodeName(f.root.path() + "/Data/Config").constData(), 0755);
    // Root is not held back by permission bits, so under root the write may go through and the
    // content proves nothing.
    if (::geteuid() != 0) EXPECT_EQ(f.readConfig(), kept);
}

// Pausing and setting the static state are two ways to the same result, so the whole sequence runs
// once for each: no frame, one frame, stopped, played again. Playing resumes on the source that is
// already there.
TEST(Visualizer, FramesArePaintedAndPauseOrStateZeroStopAndKeepTheLastFrame) {
    for (const bool byState : {false, true}) {
        CameraFixture f;
        kp::ComPtr<CKpVisualizer> c = f.dragged(0, 0, 400, 300);
        EXPECT_EQ(darkPixels(painted(c.get())), 0) << "nothing before the first frame";
        kp::capture::TestFrameSource* source = CameraFixture::source(c.get());
        source->DeliverFrame();
        ASSERT_FALSE(c->CurrentFrame().isNull());
        const QImage shown = painted(c.get());
        EXPECT_GT(darkPixels(shown), 400) << "the words and the bar";
        // Doubling both directions gives four times the area, and so about four times the dark
        // pixels. The tolerance of 0.4 leaves room for edges that scale unevenly.
        const double ratio = double(darkPixels(painted(c.get(), {800, 600}, 2))) / darkPixels(shown);
        EXPECT_NEAR(ratio, 4.0, 0.4) << "at 200% the picture fills the doubled rectangle";
        if (byState) static_cast<IKpPrimitiveItem*>(c.get())->put_StateType(StateStatic);
        else EXPECT_EQ(c->Pause(), S_OK);
        EXPECT_FALSE(c->Capturing());
        // Delivered while capture is stopped, so it must not count: the total stays at 1 and the
        // painted picture stays the same pixel for pixel.
        source->DeliverFrame();
        EXPECT_EQ(source->framesDelivered(), 1);
        EXPECT_EQ(painted(c.get()), shown) << "the last frame stays painted";
        EXPECT_EQ(c->Play(), S_OK);
        EXPECT_TRUE(c->Capturing());
        source->DeliverFrame();
        EXPECT_NE(painted(c.get()), shown) << "a new frame, the bar moved";
    }
}

// Losing the device ends capture and empties the device list, but the last picture remains.
// Playing lists the devices afresh: of the two, one is left, hence the count of 1.
TEST(Visualizer, AVanishingCameraStopsCaptureAndKeepsTheLastFrame) {
    CameraFixture f;
    f.devices = QStringLiteral("A:1600x1200;B:1024x768");
    kp::ComPtr<CKpVisualizer> c = f.dragged(0, 0, 400, 300);
    CameraFixture::source(c.get())->DeliverFrame();
    // Keeps the frame from before the loss. Comparing two QImage values compares their pixels, so
    // the later check is about content and not about identity.
    const QImage frame = c->CurrentFrame();
    CameraFixture::source(c.get())->Vanish();
    EXPECT_FALSE(c->Capturing());
    EXPECT_EQ(c->CurrentFrame(), frame);
    EXPECT_EQ(c->DeviceCount(), 0);
    EXPECT_EQ(c->Play(), S_OK) << "the other camera is found again";
    EXPECT_TRUE(c->Capturing());
    EXPECT_EQ(c->DeviceCount(), 1);
}

// The stored form, the painted picture and the number of starts are recorded first and compared
// after the calls, so a hidden change in any of them shows. The calls still answer S_OK, so a
// caller sees no error.
TEST(Visualizer, RecordingAndZoomMembersChangeNothing) {
    CameraFixture f;
    kp::ComPtr<CKpVisualizer> c = f.dragged(5, 5, 305, 305);
    CameraFixture::source(c.get())->DeliverFrame();
    const QString xml = xmlOf(static_cast<IKpPrimitiveItem*>(c.get()));
    const QImage shown = painted(c.get());
    const int starts = CameraFixture::source(c.get())->starts();
    EXPECT_EQ(c->StartRecord(), S_OK);
    EXPECT_EQ(c->StopRecord(1, f.root.file("clip.avi")), S_OK);
    EXPECT_EQ(c->ZoomIn(2.0f), S_OK);
    EXPECT_EQ(c->ZoomOut(0.5f), S_OK);
    EXPECT_EQ(c->ZoomRestore(), S_OK);
    EXPECT_EQ(xmlOf(static_cast<IKpPrimitiveItem*>(c.get())), xml);
    EXPECT_EQ(painted(c.get()), shown);
    EXPECT_TRUE(c->Capturing());
    EXPECT_EQ(CameraFixture::source(c.get())->starts(), starts);
    // The path was handed to StopRecord, which must not create the file.
    EXPECT_FALSE(QFileInfo::exists(f.root.file("clip.avi")));
}

// The ending of the name chooses the format without regard to case. An ending that is not
// supported, or none, is refused as E_INVALIDARG, while a supported one in a folder that does not
// exist fails on writing with E_FAIL. A refused save leaves no file behind.
TEST(Visualizer, ThePictureIsSavedAsJpegOrBmpOnly) {
    CameraFixture f;
    kp::ComPtr<CKpVisualizer> c = f.dragged(0, 0, 400, 300);
    EXPECT_EQ(c->SaveToImageFile(f.root.file("before.jpg")), E_FAIL) << "no frame yet";
    EXPECT_FALSE(QFileInfo::exists(f.root.file("before.jpg")));
    CameraFixture::source(c.get())->DeliverFrame();
    struct Case {
        QString name;
        HRESULT result;
        QByteArray format; // what the written file holds; empty: no file
    } cases[] = {
        {"shot.jpg", S_OK, "jpeg"},   {"shot2.JPG", S_OK, "jpeg"}, {"shot3.jpeg", S_OK, "jpeg"},
        {"shot4.Bmp", S_OK, "bmp"},   {"shot5.png", E_INVALIDARG, {}}, {"shot6", E_INVALIDARG, {}},
        {"missing/folder/shot.jpg", E_FAIL, {}},
    };
    for (const Case& k : cases) {
        const QString path = f.root.file(k.name);
        EXPECT_EQ(c->SaveToImageFile(path), k.result) << k.name.toStdString();
        EXPECT_EQ(QFileInfo::exists(path), !k.format.isEmpty()) << k.name.toStdString();
        if (k.format.isEmpty()) continue;
        QImageReader reader(path);
        EXPECT_EQ(reader.format(), k.format) << k.name.toStdString();
        // The saved picture has the size of the camera's frame, not the 400 x 300 of the item on
        // the slide.
        EXPECT_EQ(reader.size(), QSize(1600, 1200));
    }
    // Hidden files are listed too, so that a leftover whose name begins with a dot is found as
    // well. The pattern ends in a star to catch anything appended after the ending.
    EXPECT_TRUE(QDir(f.root.path()).entryList(QStringList{"*.bmp*", "*.jpg*", "*.jpeg*"}, QDir::Files | QDir::Hidden)
                    .filter(QStringLiteral("~")).isEmpty())
        << "no temporary file is left";
}

// RotateAngle starts the reading of text here. It returns before the result is there, so the test
// waits for recognition and then looks for the new box. The camera item itself is put on the slide
// first and the counts are taken after that.
TEST(Visualizer, TheTextOfThePictureBecomesOneTextBoxToTheRight) {
    CameraFixture f;
    f.application->switches[QString::fromLatin1(CKpVisualizer::kLanguagesSwitch)] = QStringLiteral("eng");
    kp::ComPtr<CKpVisualizer> c = f.dragged(20, 30, 420, 330);
    f.items()->AddPrimitiveItem(-1, static_cast<IKpPrimitiveItem*>(c.get()), 1);
    const int before = f.shownItems();
    const qsizetype undo = f.undoCount();
    EXPECT_EQ(c->RotateAngle(0.0f), E_FAIL) << "no frame yet";
    EXPECT_EQ(f.shownItems(), before);

    CameraFixture::source(c.get())->DeliverFrame();
    ASSERT_EQ(c->RotateAngle(0.0f), S_OK);
    // Without this wait the item count could be read before the text box has been added.
    ASSERT_TRUE(CameraFixture::waitForRecognition(c.get()));
    ASSERT_EQ(f.shownItems(), before + 1);
    EXPECT_EQ(f.undoCount(), undo + 1) << "one undo step";
    // The newest item is the last in the shown list, so this is the text box.
    IKpPrimitiveItem* box = f.items()->items(CKpPrimitiveItems::List::Shown).back();
    QString text;
    kp::query<IKpItemTextBox>(box)->GetString(&text);
    EXPECT_TRUE(text.contains(QStringLiteral("HELLO"))) << text.toStdString();
    float x = 0, y = 0, w = 0, h = 0;
    box->GetBoundingBox(&x, &y, &w, &h);
    // The camera's rectangle is 400 x 300 at (20, 30).
    EXPECT_EQ(QRectF(x, y, w, h), QRectF(20 + 400 + 23, 30, 400, 300));
    EXPECT_TRUE(QDir(f.root.path() + "/Data/Temp").entryList(QDir::Files).isEmpty()) << "no picture is left on disk";
    EXPECT_TRUE(f.messages.isEmpty());
    // One undo takes the box away again and leaves the camera on the slide.
    f.presentation->UndoCommand();
    EXPECT_EQ(f.shownItems(), before);
}

// The second value holds a step to a parent folder and is refused just like a language that has no
// data. Both are turned down in the call itself, so no recognition is left running.
TEST(Visualizer, LanguagesWithoutDataRefuseWithAMessageAndNoTextBox) {
    for (const QString languages : {QStringLiteral("xx_none"), QStringLiteral("../eng")}) {
        CameraFixture f;
        f.application->switches[QString::fromLatin1(CKpVisualizer::kLanguagesSwitch)] = languages;
        kp::ComPtr<CKpVisualizer> c = f.dragged(20, 30, 420, 330);
        f.items()->AddPrimitiveItem(-1, static_cast<IKpPrimitiveItem*>(c.get()), 1);
        CameraFixture::source(c.get())->DeliverFrame();
        const int before = f.shownItems();
        EXPECT_EQ(c->RotateAngle(0.0f), E_FAIL) << languages.toStdString();
        EXPECT_FALSE(c->Recognizing());
        // Lets queued events run first, so that a box added late would be seen by the count that
        // follows.
        QCoreApplication::processEvents();
        EXPECT_EQ(f.shownItems(), before);
        ASSERT_EQ(f.messages.size(), 1);
        // The message names the languages asked for, which its text takes in at a %1 placeholder.
        EXPECT_TRUE(f.messages[0].contains(languages)) << f.messages[0].toStdString();
    }
}

// The device index belongs to the configuration file and not to the item, so it must not show up
// in the stored form. An item that is read back is finished, not in its creating state, and waits
// without a frame until capture is started.
TEST(Visualizer, StoredWithTheSharedAttributesOnlyAndReadBackWithoutCapture) {
    CameraFixture f;
    kp::ComPtr<CKpVisualizer> c = f.dragged(10, 10, 410, 310);
    CameraFixture::source(c.get())->DeliverFrame();
    const QString xml = xmlOf(static_cast<IKpPrimitiveItem*>(c.get()));
    EXPECT_TRUE(xml.startsWith(QStringLiteral("<KpVisualizer "))) << xml.toStdString();
    EXPECT_FALSE(xml.contains(QStringLiteral("Index"))) << xml.toStdString();

    // A second fixture has its own presentation, so whatever the item knows after reading has come
    // from the text.
    CameraFixture g;
    kp::ComPtr<IKpPrimitiveItem> back;
    g.presentation->CreateItemToRead(QStringLiteral("KpVisualizer"), back.put());
    ASSERT_TRUE(back);
    ASSERT_EQ(kp::query<IKpStorage>(back.get())->FromString(xml, loadBaseInformation), S_OK);
    EXPECT_EQ(xmlOf(back.get()), xml);
    void* object = nullptr;
    back->GetCOMObj(&object);
    // GetCOMObj gives an untyped pointer, so this cast holds only for an item known to be a
    // camera, as the one created by that name above.
    auto* read = static_cast<CKpVisualizer*>(object);
    EXPECT_FALSE(read->Capturing());
    EXPECT_TRUE(read->CurrentFrame().isNull()) << "no stale capture";
    EXPECT_FALSE(read->Creating());
    EXPECT_EQ(read->ItemRect(), QRectF(10, 10, 400, 300));
    // A hostile rectangle is refused.
    kp::ComPtr<IKpPrimitiveItem> hostile;
    g.presentation->CreateItemToRead(QStringLiteral("KpVisualizer"), hostile.put());
    // The numbers are x and y pairs of four corners, here a square with sides of 1e30. They parse
    // as numbers but are far too large for a rectangle on a slide.
    kp::xml::Document d = kp::xml::Document::fromXml(QStringLiteral("<KpVisualizer Bound=\"0,0,1e30,0,1e30,1e30,0,1e30,\"/>"));
    EXPECT_EQ(kp::query<IKpStorage>(hostile.get())->FromXmlElement(d, d.documentElement(), loadBaseInformation),
              E_INVALIDARG);
}

// A copy starts out like a stored item, with no frame and no capture, but it keeps the
// configuration path so that it can find its device when it is started.
TEST(Visualizer, CopiesKeepTheRectangleButNoPictureOrCapture) {
    CameraFixture f;
    kp::ComPtr<CKpVisualizer> c = f.dragged(10, 10, 410, 310);
    CameraFixture::source(c.get())->DeliverFrame();
    kp::ComPtr<IKpPrimitiveItem> clone, mirror;
    ASSERT_EQ(static_cast<IKpPrimitiveItem*>(c.get())->Clone(40, 40, clone.put()), S_OK);
    ASSERT_EQ(static_cast<IKpPrimitiveItem*>(c.get())->Mirror(Left, 0, 0, mirror.put()), S_OK);
    for (IKpPrimitiveItem* copy : {clone.get(), mirror.get()}) {
        void* object = nullptr;
        copy->GetCOMObj(&object);
        auto* camera = static_cast<CKpVisualizer*>(object);
        EXPECT_TRUE(camera->CurrentFrame().isNull());
        EXPECT_FALSE(camera->Capturing());
        EXPECT_EQ(camera->ConfigFile(), c->ConfigFile());
    }
    float x = 0, y = 0, w = 0, h = 0;
    clone->GetBoundingBox(&x, &y, &w, &h);
    // The bounding box reaches 2 beyond the rectangle on each side. The clone's rectangle is 400 x
    // 300 at (50, 50), so the box is 404 x 304 at (48, 48).
    EXPECT_EQ(QRectF(x, y, w, h), QRectF(10 + 40 - 2, 10 + 40 - 2, 404, 304));
}

// The rectangle runs from (100, 100) to (300, 250). The point (350, 150) is level with it but 50
// past its right edge, so only the horizontal position rules it out.
TEST(Visualizer, PickedInsideItsTurnedRectangle) {
    CameraFixture f;
    kp::ComPtr<CKpVisualizer> c = f.dragged(100, 100, 300, 250);
    IKpPrimitiveItem* item = static_cast<IKpPrimitiveItem*>(c.get());
    VARIANT_BOOL hit = VARIANT_FALSE;
    kp::query<IKpPickOperation>(item)->HitTest(150, 150, &hit);
    EXPECT_EQ(hit, VARIANT_TRUE);
    kp::query<IKpPickOperation>(item)->HitTest(350, 150, &hit);
    EXPECT_EQ(hit, VARIANT_FALSE);
    QPainterPath near, far;
    // This region overlaps the item's lower right corner by 10 x 10, which shows that a region
    // need not enclose an item to pick it.
    near.addRect(QRectF(290, 240, 30, 30));
    far.addRect(QRectF(500, 500, 30, 30));
    kp::query<IKpPickOperation>(item)->PickByRegion(&near, &hit);
    EXPECT_EQ(hit, VARIANT_TRUE);
    kp::query<IKpPickOperation>(item)->PickByRegion(&far, &hit);
    EXPECT_EQ(hit, VARIANT_FALSE);
}

// Follows the tool through press, move and release. The item under construction belongs to the
// tool until the release, which places and selects it and clears the tool's pointer.
TEST(VisualizerTool, Module29DragsACameraOntoTheSlideAsOneStepAndSelectsIt) {
    CameraFixture f;
    ASSERT_EQ(f.modules->ProcessSwitchModule(29, 0, KpVariant(QString()), -1), S_OK);
    EXPECT_EQ(f.moduleOf(0), 29u);
    kp::ComPtr<IKpModule> tool;
    f.modules->FindModules(29, VARIANT_TRUE, tool.put());
    ASSERT_TRUE(tool);
    const int before = f.shownItems();
    const qsizetype undo = f.undoCount();
    tool->PerformLButtonDown(0, 50, 60, 0, 0);
    tool->PerformDrag(0, 150, 100, 0, 0);
    auto* module = static_cast<CKpModuleCamera*>(tool.get());
    ASSERT_TRUE(module->CreatingItem());
    // While dragging, the band follows the pointer exactly: 100 x 40 is below the minimum width of
    // 160 and is neither raised nor fitted to the camera yet.
    EXPECT_EQ(module->CreatingItem()->ItemRect(), QRectF(50, 60, 100, 40)) << "the rubber band";
    // The rubber band is a grey outline, not a picture.
    const QImage band = painted(module->CreatingItem());
    // (50, 80) lies on the left edge of the band and is grey; (100, 80) lies inside it and must
    // still show the white background.
    EXPECT_EQ(band.pixel(50, 80), qRgb(0x80, 0x80, 0x80));
    EXPECT_EQ(band.pixel(100, 80), qRgb(255, 255, 255));
    ASSERT_EQ(tool->PerformLButtonUp(0, 450, 360, 0, 0), S_OK);
    EXPECT_FALSE(module->CreatingItem());
    ASSERT_EQ(f.shownItems(), before + 1);
    EXPECT_EQ(f.undoCount(), undo + 1);
    IKpPrimitiveItem* made = f.items()->items(CKpPrimitiveItems::List::Shown).back();
    QString type;
    made->get_Type(&type);
    EXPECT_EQ(type, "KpVisualizer");
    kp::ComPtr<IKpSelection> selection;
    f.modules->get_Selection(0, selection.put());
    LONG count = 0;
    selection->Count(&count);
    EXPECT_EQ(count, 1);

    // Without a camera nothing is put on the slide and the user is told.
    f.devices = QStringLiteral("none");
    kp::capture::SetFrameSourceFactory([] { return std::make_unique<kp::capture::TestFrameSource>(); });
    // A press and a release with no move between them. The failed item must not be left on the
    // slide, and the single message counted below also shows that the successful drag before it
    // reported nothing.
    tool->PerformLButtonDown(0, 50, 60, 0, 0);
    EXPECT_EQ(tool->PerformLButtonUp(0, 450, 360, 0, 0), E_FAIL);
    EXPECT_EQ(f.shownItems(), before + 1);
    EXPECT_EQ(f.messages.size(), 1);
}

namespace {
// A registered module of id 29, as the camera plug-in's.
class CKpPluginCamera : public CKpModuleBase<CKpPluginCamera> {
public:
    // Claims the same id as the built-in camera tool, so the module list has two candidates for
    // 29.
    CKpPluginCamera() { m_moduleId = 29; }
};
} // namespace

// A module that has been added wins over the built-in one with the same id. Since the ids are
// equal, the class is what tells them apart.
TEST(VisualizerTool, ARegisteredModule29TakesOver) {
    CameraFixture f;
    kp::ComPtr<CKpPluginCamera> plugin = CKpPluginCamera::create();
    f.modules->AddModule(static_cast<IKpModule*>(plugin.get()));
    kp::ComPtr<IKpModule> tool;
    f.modules->FindModules(29, VARIANT_TRUE, tool.put());
    ASSERT_TRUE(tool);
    EXPECT_FALSE(dynamic_cast<CKpModuleCamera*>(tool.get()));
    EXPECT_TRUE(dynamic_cast<CKpPluginCamera*>(tool.get()));
}

// Creates the item through the built module and its class name, with no lesson around it. It must
// still answer for both interfaces and refuse to save without a frame rather than depend on a
// presentation.
TEST(VisualizerServer, TheBuiltCanvasServerMakesItByName) {
    void* out = nullptr;
    ASSERT_EQ(KpHelperSystem::CreateObjectFromModule("Slatewell.dll", "Slatewell.KpVisualizer", &out), S_OK);
    ASSERT_NE(out, nullptr);
    kp::ComPtr<IUnknown> unknown = kp::ComPtr<IUnknown>::adopt(static_cast<IUnknown*>(out));
    kp::ComPtr<IKpVisualizer> camera = kp::query<IKpVisualizer>(unknown.get());
    ASSERT_TRUE(camera);
    kp::ComPtr<IKpPrimitiveItem> item = kp::query<IKpPrimitiveItem>(unknown.get());
    QString type;
    item->get_Type(&type);
    EXPECT_EQ(type, "KpVisualizer");
    EXPECT_EQ(camera->SaveToImageFile(QStringLiteral("/tmp/never.jpg")), E_FAIL) << "no frame";
}

// Takes the item through a whole lesson file instead of a single element, so the item's binding to
// its new lesson is covered too.
TEST(Visualizer, ASavedLessonOpensWithTheCameraButNoStaleCapture) {
    QString xml, file;
    // Declared outside the block below, so the folder and the saved lesson outlive the first
    // fixture, which is gone by the time the file is opened.
    TempRoot keep;
    file = keep.file(QStringLiteral("camera.tev"));
    {
        CameraFixture f;
        kp::ComPtr<CKpVisualizer> c = f.dragged(10, 10, 410, 310);
        f.items()->AddPrimitiveItem(-1, static_cast<IKpPrimitiveItem*>(c.get()), 1);
        CameraFixture::source(c.get())->DeliverFrame();
        xml = xmlOf(static_cast<IKpPrimitiveItem*>(c.get()));
        ASSERT_EQ(static_cast<IKpPresentation*>(f.presentation.get())->FileSaveAs(file), S_OK);
    }
    CameraFixture g;
    ASSERT_EQ(static_cast<IKpPresentation*>(g.presentation.get())->FileOpen(file), S_OK);
    CKpVisualizer* read = nullptr;
    std::vector<IKpPrimitiveItem*> all;
    // Goes through the slides until GetSlideAt gives null, since the camera need not be on the
    // slide that is shown first.
    for (int i = 0; CKpSlide* slide = g.slides()->GetSlideAt(i); ++i)
        for (IKpPrimitiveItem* item : slide->itemList()->items(CKpPrimitiveItems::List::Shown)) all.push_back(item);
    for (IKpPrimitiveItem* item : all) {
        QString type;
        item->get_Type(&type);
        if (type != QLatin1String("KpVisualizer")) continue;
        void* object = nullptr;
        item->GetCOMObj(&object);
        // A plain pointer with no reference of its own: the item stays alive through the slides of
        // g.
        read = static_cast<CKpVisualizer*>(object);
    }
    ASSERT_TRUE(read);
    EXPECT_EQ(xmlOf(static_cast<IKpPrimitiveItem*>(read)), xml);
    EXPECT_TRUE(read->CurrentFrame().isNull());
    EXPECT_FALSE(read->Capturing());
    EXPECT_EQ(read->ConfigFile(), g.configFile()) << "bound to the lesson it was read into";
}

// The same drag as text messages through the module list, which has to pass them on to the tool
// that is switched on. The drag is 320 x 200, and on release the height becomes 320 * 1200 / 1600
// = 240.
TEST(VisualizerTool, PenMessagesThroughTheModuleListDragACameraOpen) {
    CameraFixture f;
    ASSERT_EQ(f.modules->ProcessSwitchModule(29, 0, KpVariant(QString()), -1), S_OK);
    const int before = f.shownItems();
    f.route(CKpModules::MouseDown, mouseText(40, 50));
    f.route(CKpModules::MouseMove, mouseText(200, 150));
    f.route(CKpModules::MouseMove, mouseText(360, 250));
    f.route(CKpModules::MouseUp, mouseText(360, 250));
    ASSERT_EQ(f.shownItems(), before + 1);
    IKpPrimitiveItem* made = f.items()->items(CKpPrimitiveItems::List::Shown).back();
    void* object = nullptr;
    made->GetCOMObj(&object);
    auto* camera = static_cast<CKpVisualizer*>(object);
    EXPECT_TRUE(camera->Capturing());
    EXPECT_EQ(camera->ItemRect(), QRectF(40, 50, 320, 240)) << "320 wide, 4:3 as the 1600 x 1200 format";
}

// Language 1031 has no table and falls back to English, while an unknown message id gives an empty
// text in place of some other message. The placeholder has to be in the Chinese text too, or the
// languages would be missing from the message.
TEST(VisualizerStrings, EveryMessageHasItsTextInEachTable) {
    for (uint32_t id : {kp::camera::kStrCaption, kp::camera::kStrNoCamera, kp::camera::kStrNoLanguages}) {
        const QString english = kp::camera::CameraString(id, 1033), chinese = kp::camera::CameraString(id, 2052);
        EXPECT_FALSE(english.isEmpty()) << id;
        EXPECT_FALSE(chinese.isEmpty()) << id;
        EXPECT_NE(english, chinese) << id;
        EXPECT_EQ(kp::camera::CameraString(id, 1031), english) << "a language without a table reads English";
    }
    EXPECT_TRUE(kp::camera::CameraString(kp::camera::kStrNoLanguages, 2052).contains(QStringLiteral("%1")));
    EXPECT_TRUE(kp::camera::CameraString(99, 1033).isEmpty());
}
