// The camera toolbar and the camera-control library's binding, with control
// libraries of the tests' own (every call logged): each button's exact call,
// the focus steps merged while one moves, a library without an entry or
// without any, garbage records; the bar's buttons, its enable rules, its
// icons, Play without a device, a camera unplugged while it runs, and the
// text of the picture read into a text box beside the item.
#include "CameraPluginKit.h"

#include "interfaces/IKpItemTextBox.h"
#include "plugins/camera/KpToolBarDlg.h"
#include "plugins/camera/KpVisualizerApi.h"
#include "tests/support/KpQuestionPartFakes.h"
#include "tests/support/Waits.h"

#include <QFont>
#include <QKeyEvent>
#include <QPointer>
#include <QPainter>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace kptest;
using kp::oculane::CKpToolBarDlg;
using kp::oculane::CVisualizerApi;

namespace {

// A control library of the tests' own, its log, and the camera it names.
struct FakeLibrary {
    // Declared before the log path, whose initialiser calls dir.filePath: members are initialised
    // in declaration order, so swapping the two would use an unbuilt directory.
    QTemporaryDir dir;
    QString log = dir.filePath(QStringLiteral("calls.log"));
    std::unique_ptr<CVisualizerApi> api;
    // The variables are set before the binding is built, because building it already calls
    // Tev_InitDll and Tev_GetCurConNumber; a log path set later would miss those two lines.
    // SetVisualizerApi then puts this binding in the place the camera items take theirs from.
    explicit FakeLibrary(const char* path = KP_FAKE_LUMIVEX, const char* camera = "vid_2757&pid_1105 Desk") {
        qputenv("KP_FAKE_LUMIVEX_LOG", log.toLocal8Bit());
        qputenv("KP_FAKE_LUMIVEX_CAMERA", camera);
        api = std::make_unique<CVisualizerApi>(QString::fromUtf8(path));
        kp::oculane::SetVisualizerApi(api.get());
    }
    // The installed pointer is taken away before the binding it points to is destroyed, so nothing
    // can reach a freed object through it. The variables go last, so a call made while the binding
    // is torn down still finds its log.
    ~FakeLibrary() {
        kp::oculane::SetVisualizerApi(nullptr);
        api.reset();
        qunsetenv("KP_FAKE_LUMIVEX_LOG");
        qunsetenv("KP_FAKE_LUMIVEX_CAMERA");
    }
    // The calls made; the questions of which controls the camera has only when asked.
    QStringList calls(bool withControlQuestions = false) const {
        // The fake creates the file with its first logged call, so a file that cannot be opened
        // reads as no calls made.
        QFile f(log);
        if (!f.open(QIODevice::ReadOnly)) return {};
        QStringList lines = QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (!withControlQuestions)
            lines.removeIf([](const QString& line) { return line.startsWith(QLatin1String("LumivexDrives(")); });
        return lines;
    }
    // The fake opens the log for appending and closes it again for each line, so removing the file
    // between two calls is enough: the next call starts a new one.
    void clear() const { QFile::remove(log); }
};

// Devices with USB ids: the first is the one the fake library names.
void installCameras(CameraKit& kit, int count) {
    // The factory keeps a reference to the kit and a copy of the count, and builds a new source
    // with the same device list each time it runs. It must be set before the item is dragged out,
    // since a new item is expected to be capturing at once.
    kp::capture::SetFrameSourceFactory([&kit, count] {
        QList<kp::capture::CaptureDevice> devices;
        for (int i = 0; i < count; ++i)
            devices.append({QByteArray("/dev/video") + QByteArray::number(i), QStringLiteral("Camera %1").arg(i),
                            {{QSize(1600, 1200), 15}}, i == 0 ? QStringLiteral("vid_2757") : QStringLiteral("vid_1111"),
                            i == 0 ? QStringLiteral("pid_1105") : QStringLiteral("pid_2222")});
        auto source = std::make_unique<kp::capture::TestFrameSource>(devices);
        // The kit only notes the raw pointer for the test to look at; ownership goes to the caller
        // with the returned unique_ptr.
        kit.sources << source.get();
        return source;
    });
}

// The flags come in the order of ButtonIds(), so the expected lists are read by position: Play,
// Stop, the button that needs a second device, and so on to the thirteenth.
QList<bool> enabledOf(CKpToolBarDlg* bar) {
    QList<bool> list;
    for (int id : bar->ButtonIds()) list << bar->Button(id)->isEnabled();
    return list;
}

// A picture with one line of large English text.
QImage textPicture(const QString& line) {
    // An empty line leaves the picture plain white, which serves as the picture without text.
    QImage image(1600, 1200, QImage::Format_RGB888);
    image.fill(Qt::white);
    QPainter p(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(110);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QRect(0, 0, 1600, 1200), Qt::AlignCenter, line);
    p.end();
    return image;
}

// The frame only points at the picture's pixels and the lambda holds the picture by reference, so
// the picture must stay alive until the lambda has run on the capture thread.
void deliverPicture(CKpVisualizerNew* camera, const QImage& picture) {
    camera->RunOnCaptureThread([&](kp::capture::FrameSource* s) {
        kp::capture::FrameBuffer frame{picture.constBits(), picture.sizeInBytes(), picture.width(), picture.height(),
                                       picture.bytesPerLine(), kp::capture::PixelLayout::Rgb24, false};
        // The cast holds only while the installed factory makes TestFrameSource objects; Deliver
        // is not part of the FrameSource interface used here.
        static_cast<kp::capture::TestFrameSource*>(s)->Deliver(frame);
    });
}

} // namespace

// Clicks go through the real buttons of a selected item and the result is read from the fake's
// log, so the whole way from button to library entry is covered, arguments included.
TEST(CameraControl, EachButtonMakesItsExactCall) {
    CameraKit kit;
    FakeLibrary fake;
    EXPECT_TRUE(fake.api->Loaded());
    EXPECT_TRUE(fake.api->Initialised());
    // Building the binding makes exactly these two calls in this order; the count of 1 in the
    // second is what ConnectedCount() reports.
    EXPECT_EQ(fake.calls(), (QStringList{QStringLiteral("Tev_InitDll()=0"), QStringLiteral("Tev_GetCurConNumber()=1")}));
    EXPECT_EQ(fake.api->ConnectedCount(), 1);
    installCameras(kit, 1);
    kp::ComPtr<CKpVisualizerNew> camera = kit.dragged(10, 10, 410, 310);
    ASSERT_TRUE(camera->Capturing());
    EXPECT_TRUE(camera->Controllable()) << "the library names this camera's ids";
    static_cast<IKpPrimitiveItem*>(camera.get())->put_StateType(StateSelect);
    CKpToolBarDlg* bar = camera->ToolBar();
    ASSERT_TRUE(bar);
    // The first argument is camera 0. Attribute 9 holds the lights (2 bottom, 1 arm, 0 off),
    // attribute 17 the mode (1 text, 0 picture), and auto focus is function 3 rather than an
    // attribute.
    const struct {
        int id;
        const char* call;
    } cases[] = {
        {CKpToolBarDlg::kAutoFocus, "Tev_ExecuteFunc(0,3)=0"},
        {CKpToolBarDlg::kBottomLight, "Tev_SetAttrIntValue(0,9,2)=0"},
        {CKpToolBarDlg::kArmLight, "Tev_SetAttrIntValue(0,9,1)=0"},
        {CKpToolBarDlg::kLightsOff, "Tev_SetAttrIntValue(0,9,0)=0"},
        {CKpToolBarDlg::kTextMode, "Tev_SetAttrIntValue(0,17,1)=0"},
        {CKpToolBarDlg::kPictureMode, "Tev_SetAttrIntValue(0,17,0)=0"},
    };
    for (const auto& c : cases) {
        // With the log emptied before each click, comparing the whole list also proves that the
        // click made no second call.
        fake.clear();
        ASSERT_TRUE(bar->Button(c.id)->isEnabled()) << c.id;
        bar->Button(c.id)->click();
        EXPECT_EQ(fake.calls(), QStringList{QString::fromLatin1(c.call)}) << c.id;
    }
    // Zoom in twice in quick succession: one movement of 300 ms, then its stop.
    fake.clear();
    bar->Button(CKpToolBarDlg::kZoomIn)->click();
    bar->Button(CKpToolBarDlg::kZoomIn)->click();
    // A zoom out pressed while the zoom in is still moving is dropped, not queued: the log below
    // has no step 5, only the start (4) and the stop (6).
    bar->Button(CKpToolBarDlg::kZoomOut)->click();
    EXPECT_TRUE(fake.api->FocusBusy());
    // The stop is sent later than the click, so the log may be read only after this wait; before
    // it, the line with step 6 could still be missing.
    fake.api->WaitForFocus();
    EXPECT_FALSE(fake.api->FocusBusy());
    EXPECT_EQ(fake.calls(), (QStringList{QStringLiteral("Tev_SetAttrAdjustValue(0,7,4)=0"),
                                         QStringLiteral("Tev_SetAttrAdjustValue(0,7,6)=0")}));
    bar->Button(CKpToolBarDlg::kZoomOut)->click();
    fake.api->WaitForFocus();
    // The log was not cleared, so the first two lines are the earlier zoom in. What follows is a
    // zoom out of its own: start 5, stop 6.
    EXPECT_EQ(fake.calls().mid(2), (QStringList{QStringLiteral("Tev_SetAttrAdjustValue(0,7,5)=0"),
                                                QStringLiteral("Tev_SetAttrAdjustValue(0,7,6)=0")}));
}

// Covers the ways a library can fall short: one entry missing, no library at all, and a camera
// record that holds no usable text.
TEST(CameraControl, AMissingEntryOrLibraryAndGarbageRecords) {
    {
        // This build lacks Tev_GetAttrDetail. The binding loads it but does not count as
        // initialised, and then must not call Tev_InitDll, although that entry exists.
        FakeLibrary partial(KP_FAKE_LUMIVEX_PARTIAL);
        EXPECT_TRUE(partial.api->Loaded());
        EXPECT_FALSE(partial.api->Initialised());
        EXPECT_TRUE(partial.calls().isEmpty()) << "no initialisation call";
        EXPECT_EQ(partial.api->Tev_SetAttrIntValue(0, 9, 2), 0);
        EXPECT_EQ(partial.calls(), QStringList{QStringLiteral("Tev_SetAttrIntValue(0,9,2)=0")}) << "lights still reach theirs";
    }
    // An absolute path to no file, a bare file name and a null string all end in a binding without
    // a library, whose entries answer -1 instead of calling through a null pointer.
    for (const QString& path : {QStringLiteral("/nonexistent/Videocontrol/Lumivex.so"), QStringLiteral("Lumivex.so"),
                                QString()}) {
        CVisualizerApi none(path);
        EXPECT_FALSE(none.Loaded());
        std::vector<char> record(CVisualizerApi::kCamInfoSize, 0);
        EXPECT_EQ(none.Tev_InitDll(), -1);
        EXPECT_EQ(none.Tev_GetCurConNumber(), -1);
        EXPECT_EQ(none.Tev_GetCamInfo(1, record.data()), -1);
        EXPECT_EQ(none.Tev_SetAttrIntValue(0, 9, 2), -1);
        EXPECT_EQ(none.Tev_SetAttrAdjustValue(0, 7, 4), -1);
        EXPECT_EQ(none.Tev_ExecuteFunc(0, 3), -1);
        // There is nothing to compare for these two: the check is that they return, with no
        // library to move and no stop to wait for.
        none.AddFocusBySetup();
        none.WaitForFocus();
    }
    // A record without a zero byte is read to its end only.
    std::vector<char> record(CVisualizerApi::kCamInfoSize, 'v');
    // In the fake's layout the record has 392 bytes and its text starts at offset 136, so 256
    // characters remain. Reading on for a zero byte would run past the vector.
    EXPECT_EQ(CVisualizerApi::CamInfoText(record.data()).size(), CVisualizerApi::kCamInfoSize - CVisualizerApi::kCamInfoTextOffset);
    EXPECT_FALSE(CVisualizerApi::NamesCamera(record.data(), QStringLiteral("vid_2757"), QStringLiteral("pid_1105")));
    // The text has 17 characters and the copy takes 18, so its zero byte ends the text before the
    // remaining 'v's. The ids are in capitals here and in small letters below, so the match must
    // ignore case.
    std::memcpy(record.data() + 136, "VID_2757&PID_1105", 18);
    EXPECT_TRUE(CVisualizerApi::NamesCamera(record.data(), QStringLiteral("vid_2757"), QStringLiteral("pid_1105")));
    EXPECT_FALSE(CVisualizerApi::NamesCamera(record.data(), QString(), QString())) << "no ids: never the driven camera";
    // For this name the fake fills the whole record with 'v'. The device has the right ids, but
    // the library does not name them, so the camera is not controllable.
    FakeLibrary garbage(KP_FAKE_LUMIVEX, "garbage");
    CameraKit kit;
    installCameras(kit, 1);
    kp::ComPtr<CKpVisualizerNew> camera = kit.dragged(10, 10, 410, 310);
    EXPECT_FALSE(camera->Controllable());
}

// No FakeLibrary is installed here: Instance() gives the binding of the program's own library,
// which the build must have put into Videocontrol beside the executable.
TEST(CameraControl, TheProgramsOwnLibraryIsTheOneBuiltOverV4l2) {
    EXPECT_EQ(QDir::cleanPath(QString::fromUtf8(KP_BUILT_LUMIVEX)),
              QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/Videocontrol/Lumivex.so")));
    CVisualizerApi& api = CVisualizerApi::Instance();
    ASSERT_TRUE(api.Loaded());
    EXPECT_TRUE(api.Initialised()) << "all twelve entries";
    // Having all entries and being able to drive a control are separate matters: the library is
    // initialised, yet setting the light fails with -1 and Drives() says no beforehand.
    EXPECT_EQ(api.Tev_SetAttrIntValue(0, CVisualizerApi::kAttrLight, CVisualizerApi::kLightBottom), -1)
        << "no standard control for the lights";
    EXPECT_FALSE(api.Drives(CVisualizerApi::Control::Attribute, CVisualizerApi::kAttrLight)) << "so its buttons are greyed";
    EXPECT_FALSE(api.Drives(CVisualizerApi::Control::Attribute, CVisualizerApi::kAttrMode));
}

// The option removes the text recognition button only when its value, with spaces trimmed, is 0.
// An empty value and a word such as "no" leave it in, as does a missing option.
TEST(CameraToolBar, ItsButtonsAndTheOcrOption) {
    const struct {
        const char* option; // null: no option
        bool ocr;
    } cases[] = {{nullptr, true}, {"0", false}, {"1", true}, {"", true}, {"no", true}, {" 0 ", false}};
    for (const auto& c : cases) {
        CameraKit kit;
        // A null option leaves the switch unset, which is a different case from a switch set to
        // the empty string. It is set before the item exists, so the bar is built with it.
        if (c.option) kit.application->switches[QStringLiteral("BO_Shellward_Visualizer_OCR")] = QString::fromLatin1(c.option);
        kp::ComPtr<CKpVisualizerNew> camera = kit.dragged(10, 10, 410, 310);
        static_cast<IKpPrimitiveItem*>(camera.get())->put_StateType(StateSelect);
        ASSERT_TRUE(camera->ToolBar());
        // The order counts as well as the set. The ids run on except for 43062, which the bar does
        // not have; 43064 is the text recognition button.
        QList<int> expected{43059, 43060, 43061, 43063};
        if (c.ocr) expected << 43064;
        expected << 43065 << 43066 << 43067 << 43068 << 43069 << 43070 << 43071 << 43072;
        EXPECT_EQ(camera->ToolBar()->ButtonIds(), expected) << (c.option ? c.option : "(none)");
    }
}

// Follows one bar through stopped, playing and stopped again, and with two devices on to the
// camera the library does not drive.
TEST(CameraToolBar, EnableRulesStoppedPlayingAndControllable) {
    // Stopped, playing (a camera the library does not drive), playing the driven one; one and two devices.
    for (int devices : {1, 2}) {
        CameraKit kit;
        // Declared before the camera, so it is destroyed after the test's reference to the camera
        // is released, and the binding is still installed at that moment.
        FakeLibrary fake;
        installCameras(kit, devices);
        kp::ComPtr<CKpVisualizerNew> camera = kit.dragged(10, 10, 410, 310);
        IKpPrimitiveItem* item = static_cast<IKpPrimitiveItem*>(camera.get());
        item->put_StateType(StateSelect);
        // Selecting starts the capture and going to static ends it, which leaves an item that has
        // a bar but is stopped.
        item->put_StateType(StateStatic);
        CKpToolBarDlg* bar = camera->ToolBar();
        ASSERT_TRUE(bar);
        ASSERT_TRUE(bar->Stopped());
        const bool T = true, F = false;
        EXPECT_EQ(enabledOf(bar), (QList<bool>{T, F, F, F, F, F, F, F, F, F, F, F, F})) << "stopped: only Play";
        bar->Button(CKpToolBarDlg::kPlay)->click();
        ASSERT_FALSE(bar->Stopped());
        ASSERT_TRUE(camera->Capturing());
        // Play and Stop have changed places. The third button needs another device to switch to,
        // so it is on with two devices and off with one; the remaining ten are on because camera 0
        // is the driven one.
        EXPECT_EQ(enabledOf(bar), (QList<bool>{F, T, devices > 1, T, T, T, T, T, T, T, T, T, T})) << devices;
        bar->Button(CKpToolBarDlg::kStop)->click();
        EXPECT_TRUE(bar->Stopped());
        EXPECT_FALSE(camera->Capturing());
        if (devices == 2) {
            // The bar was stopped just above, and in that state only Play is enabled, so Switch
            // can be clicked only after playing again.
            bar->Button(CKpToolBarDlg::kPlay)->click();
            bar->Button(CKpToolBarDlg::kSwitch)->click();
            EXPECT_EQ(camera->DeviceIndex(), 1);
            EXPECT_FALSE(camera->Controllable()) << "the second camera is not the driven one";
            // Device 1 has ids the library does not name. The eight control buttons go grey, and
            // the text recognition button with them; Stop, Switch and the fourth button stay on.
            EXPECT_EQ(enabledOf(bar), (QList<bool>{F, T, T, T, F, F, F, F, F, F, F, F, F}));
        }
    }
}

// The fake's LumivexDrives answers 0 for the listed controls, and each button must follow the
// control it uses: attribute 7 for zoom, function 3 for auto focus, attribute 9 for the lights and
// 17 for the modes.
TEST(CameraToolBar, ControlsTheDrivenCameraLacksAreGreyed) {
    // Zoom in, zoom out, auto focus, three lights, two modes.
    const bool T = true, F = false;
    // The fake compares whole words, so "a90" does not list attribute 9. The partial library has
    // no LumivexDrives at all, and a control it cannot answer for counts as driven, whatever the
    // list says.
    const struct {
        const char* library;
        const char* undriven;
        QList<bool> enabled;
    } cases[] = {
        {KP_FAKE_LUMIVEX, "", {T, T, T, T, T, T, T, T}},
        {KP_FAKE_LUMIVEX, "a9 a17", {T, T, T, F, F, F, F, F}},
        {KP_FAKE_LUMIVEX, "a7 f3", {F, F, F, T, T, T, T, T}},
        {KP_FAKE_LUMIVEX, "a1 a90 f30", {T, T, T, T, T, T, T, T}}, // no prefix matches
        {KP_FAKE_LUMIVEX_PARTIAL, "a9 a17", {T, T, T, T, T, T, T, T}}, // a library that cannot tell
    };
    for (const auto& c : cases) {
        // Set before the camera is made, because the answers are asked for once and kept; a list
        // changed later would not reach the bar.
        qputenv("KP_FAKE_LUMIVEX_UNDRIVEN", c.undriven);
        CameraKit kit;
        FakeLibrary fake(c.library);
        installCameras(kit, 1);
        kp::ComPtr<CKpVisualizerNew> camera = kit.dragged(10, 10, 410, 310);
        ASSERT_TRUE(camera->Controllable());
        static_cast<IKpPrimitiveItem*>(camera.get())->put_StateType(StateSelect);
        CKpToolBarDlg* bar = camera->ToolBar();
        ASSERT_TRUE(bar);
        bar->UpdateButtons();
        QList<bool> enabled;
        // The loop relies on the ids from zoom in to picture mode being consecutive. They give the
        // eight flags in the order of the table.
        for (int id = CKpToolBarDlg::kZoomIn; id <= CKpToolBarDlg::kPictureMode; ++id)
            enabled << bar->Button(id)->isEnabled();
        EXPECT_EQ(enabled, c.enabled) << c.library << " / " << c.undriven;
        EXPECT_TRUE(bar->Button(CKpToolBarDlg::kOcr)->isEnabled()) << "text recognition needs no control";
        // Asked once a camera, not at every refresh of the bar.
        const qsizetype asked = fake.calls(true).size();
        // The count includes the LumivexDrives questions, which calls() leaves out by default. Two
        // more refreshes must not add a line of any kind.
        bar->UpdateButtons();
        bar->UpdateButtons();
        EXPECT_EQ(fake.calls(true).size(), asked);
    }
    // The environment belongs to the whole process, so a list left behind would grey buttons in
    // the tests that run after this one.
    qunsetenv("KP_FAKE_LUMIVEX_UNDRIVEN");
}

// The camera vanishes while it plays; the item must fall back to the stopped state by itself and
// keep its last picture, and Play must then cope with having no device.
TEST(CameraToolBar, PlayWithoutADeviceAndAnUnpluggedCamera) {
    CameraKit kit;
    FakeLibrary fake;
    installCameras(kit, 1);
    kp::ComPtr<CKpVisualizerNew> camera = kit.dragged(10, 10, 410, 310);
    IKpPrimitiveItem* item = static_cast<IKpPrimitiveItem*>(camera.get());
    item->put_StateType(StateSelect);
    CKpToolBarDlg* bar = camera->ToolBar();
    ASSERT_FALSE(bar->Stopped());
    // One frame is delivered first, so that there is a picture to compare after the camera is
    // gone.
    CameraKit::deliver(camera.get());
    const QImage last = camera->Picture();
    // Vanish runs on the capture thread, while the bar changes some time afterwards, hence the
    // wait for Stopped() rather than a direct check.
    camera->RunOnCaptureThread([](kp::capture::FrameSource* s) { static_cast<kp::capture::TestFrameSource*>(s)->Vanish(); });
    ASSERT_TRUE(waitFor([&] { return bar->Stopped(); }));
    EXPECT_FALSE(camera->Capturing());
    EXPECT_FALSE(camera->Controllable());
    EXPECT_EQ(camera->Picture(), last) << "the picture freezes";
    EXPECT_EQ(enabledOf(bar).count(true), 1);
    EXPECT_TRUE(bar->Button(CKpToolBarDlg::kPlay)->isEnabled());
    // Play with no device left: the warning, still stopped.
    bar->Button(CKpToolBarDlg::kPlay)->click();
    EXPECT_TRUE(bar->Stopped());
    // The list covers the whole test, so it also shows that the unplugging itself raised no
    // warning; the one entry comes from the click on Play.
    EXPECT_EQ(kit.warnings, QStringList{QStringLiteral("Warning: Please connect visualizer device!")});
}

// Both items are on the slide, but only the first is capturing when Play is pressed on the second.
// The capture must move over, and the first item's bar must show that it stopped.
TEST(CameraToolBar, TwoCamerasPlayOnOneFreezesTheOther) {
    CameraKit kit;
    kp::ComPtr<CKpVisualizerNew> first = kit.dragged(10, 10, 410, 310);
    kit.items()->AddPrimitiveItem(-1, static_cast<IKpPrimitiveItem*>(first.get()), 0);
    kp::ComPtr<CKpVisualizerNew> second = kit.dragged(500, 10, 900, 310);
    kit.items()->AddPrimitiveItem(-1, static_cast<IKpPrimitiveItem*>(second.get()), 0);
    static_cast<IKpPrimitiveItem*>(first.get())->put_StateType(StateSelect);
    static_cast<IKpPrimitiveItem*>(second.get())->put_StateType(StateSelect);
    // Selecting and then going to static gives the second item its bar without leaving it
    // capturing.
    static_cast<IKpPrimitiveItem*>(second.get())->put_StateType(StateStatic);
    ASSERT_TRUE(first->Capturing());
    ASSERT_FALSE(second->Capturing());
    second->ToolBar()->Button(CKpToolBarDlg::kPlay)->click();
    EXPECT_TRUE(second->Capturing());
    EXPECT_FALSE(first->Capturing()) << "Play freezes the other camera items first";
    EXPECT_TRUE(first->ToolBar()->Stopped());
}

// The size text gives the icon size by its first two numbers, so "48_48_L" is 48 x 48 whatever
// follows. Text without numbers falls back to 32 x 32, but the folder is still looked up under the
// text as it stands.
TEST(CameraToolBar, IconsFromTheIconSetsSizeFolder) {
    QTemporaryDir interface;
    const struct {
        const char* size;
        QSize expected;
        bool fromFile;
    } cases[] = {{"48_48_L", {48, 48}, true}, {"32_32", {32, 32}, true}, {"ab_cd", {32, 32}, true}, {"", {32, 32}, true}};
    for (const auto& c : cases) {
        CameraKit kit;
        // The frame's information 2 (interface folder), 20 (icon set) and 21 (size).
        const QString folder = interface.path() + QStringLiteral("/Blue/") + QString::fromLatin1(c.size) + u'/';
        QDir().mkpath(folder);
        for (const CKpToolBarDlg::Command& command : CKpToolBarDlg::Commands()) {
            // The files are 64 x 64, larger than either shown size, so they have to be scaled
            // down. One plain colour survives the scaling, which lets a single pixel in the middle
            // identify the file.
            QImage icon(64, 64, QImage::Format_ARGB32);
            icon.fill(QColor(200, 30, 30));
            icon.save(folder + QString::fromLatin1(command.name) + QStringLiteral(".png"), "PNG");
        }
        // One file that is no PNG keeps the drawn picture.
        QFile bad(folder + QStringLiteral("ID_VISUALIZER_STOP.png"));
        // The loop above has just written a good icon under this name; truncating it leaves only
        // the false content.
        bad.open(QIODevice::WriteOnly | QIODevice::Truncate);
        bad.write("GIF89a not a png");
        bad.close();
        // The folder, the files and the frame's information are all ready before the item is
        // dragged out, since its bar reads them when it is built.
        kit.frame->diverse[2] = interface.path() + u'/';
        kit.frame->diverse[20] = QStringLiteral("Blue");
        kit.frame->diverse[21] = QString::fromLatin1(c.size);
        kp::ComPtr<CKpVisualizerNew> camera = kit.dragged(10, 10, 410, 310);
        static_cast<IKpPrimitiveItem*>(camera.get())->put_StateType(StateSelect);
        CKpToolBarDlg* bar = camera->ToolBar();
        ASSERT_TRUE(bar);
        EXPECT_EQ(bar->IconSize(), c.expected) << c.size;
        QToolButton* play = bar->Button(CKpToolBarDlg::kPlay);
        EXPECT_EQ(play->iconSize(), c.expected) << c.size;
        EXPECT_EQ(play->property("kpIconFromFile").toBool(), c.fromFile) << c.size;
        EXPECT_FALSE(bar->Button(CKpToolBarDlg::kStop)->property("kpIconFromFile").toBool()) << "no PNG: drawn";
        const QImage shown = play->icon().pixmap(c.expected).toImage();
        if (c.fromFile) EXPECT_EQ(shown.pixelColor(c.expected.width() / 2, c.expected.height() / 2), QColor(200, 30, 30));
    }
}

// Goes through everything that shows or hides the bar: editing, unselecting, Escape, a language
// change, the item leaving the slide and the item's end.
TEST(CameraToolBar, ItShowsTwoPixelsBelowTheEditedItemAndEscapeHidesIt) {
    CameraKit kit;
    kp::ComPtr<CKpVisualizerNew> camera = kit.dragged(10, 10, 410, 310);
    IKpPrimitiveItem* item = static_cast<IKpPrimitiveItem*>(camera.get());
    item->put_StateType(StateSelect);
    item->put_StateType(StateEdit);
    CKpToolBarDlg* bar = camera->ToolBar();
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->isVisible());
    // The item spans 10 to 410 across and 10 to 310 down, so the bar starts at its left edge, x
    // 10, and two pixels under its lower edge, y 312.
    EXPECT_EQ(bar->pos(), QPoint(10, 310 + 2)) << "no canvas window: the page's own coordinates";
    EXPECT_TRUE(bar->windowFlags() & Qt::Tool);
    EXPECT_TRUE(bar->windowFlags() & Qt::FramelessWindowHint);
    item->put_StateType(StateUnselect);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(camera->Capturing()) << "unselected keeps capturing";
    item->put_StateType(StateEdit);
    ASSERT_TRUE(bar->isVisible());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &escape);
    EXPECT_FALSE(bar->isVisible());
    // Taken off the slide (deleted), the item's bar goes too.
    kit.items()->AddPrimitiveItem(-1, item, 0);
    // Escape hid the bar but left the item in its edit state, so the item leaves that state and
    // enters it again to bring the bar back.
    item->put_StateType(StateUnselect);
    item->put_StateType(StateEdit);
    ASSERT_TRUE(bar->isVisible());
    kptest::letTimePass(300); // a bar that must not go has its chance to
    EXPECT_TRUE(bar->isVisible()) << "still on the slide";
    // The test still holds a reference, so the item lives on after the erase. The bar must notice
    // that its item left the slide; it cannot rely on the item's destruction.
    ASSERT_EQ(kit.items()->ShowVectorItemsErase(0), S_OK);
    EXPECT_TRUE(waitFor([&] { return !bar->isVisible(); }, 3000)) << "the bar goes with its item";
    // An item's end ends its bar.
    kp::ComPtr<CKpVisualizerNew> other = kit.dragged(10, 10, 410, 310);
    static_cast<IKpPrimitiveItem*>(other.get())->put_StateType(StateEdit);
    // A QPointer turns null when the widget is destroyed, so the end of the bar can be checked
    // without touching freed memory.
    QPointer<CKpToolBarDlg> gone(other->ToolBar());
    ASSERT_FALSE(gone.isNull());
    other->ChangeLanguage();
    EXPECT_TRUE(gone->isVisible()) << "a language change keeps it shown";
    // This item was never put on the slide, so the test's reference is expected to be the last
    // one, and dropping it ends the item.
    other = nullptr;
    EXPECT_TRUE(gone.isNull()) << "the bar goes with its item";
}

// The text is read in the background: RecognizeText returns at once and Recognizing() stays true
// until the result has been handled, so each check of the slide comes after a wait.
TEST(CameraText, AKnownLineBecomesATrimmedTextBoxBesideTheItemTwiceAtOnePlace) {
    CameraKit kit;
    kit.application->switches[QStringLiteral("BO_Shellward_Visualizer_Languages")] = QStringLiteral("eng");
    kp::ComPtr<QuestionPartBuilder> texts = QuestionPartBuilder::create();
    // The recognised text becomes an item made by a text box builder, so one has to be registered
    // with the presentation before the first recognition.
    kit.presentation->AddItemBuilder(static_cast<IKpItemBuilder*>(texts.get()));
    kp::ComPtr<CKpVisualizerNew> camera = kit.dragged(20, 30, 420, 330);
    kit.items()->AddPrimitiveItem(-1, static_cast<IKpPrimitiveItem*>(camera.get()), 0);
    const int before = kit.shownItems();
    camera->RecognizeText();
    EXPECT_FALSE(camera->Recognizing()) << "no picture: nothing";
    deliverPicture(camera.get(), textPicture(QStringLiteral("  CAMERA TEXT 42  ")));
    const qsizetype undo = kit.undoCount();
    // The second round starts only when the first has finished. It must add a box of its own, not
    // replace or move the first.
    for (int round = 0; round < 2; ++round) {
        camera->RecognizeText();
        ASSERT_TRUE(waitFor([&] { return !camera->Recognizing(); }, 60000));
    }
    ASSERT_EQ(kit.shownItems(), before + 2);
    EXPECT_EQ(kit.undoCount(), undo + 2) << "one step each";
    for (int i = 0; i < 2; ++i) {
        // New items are appended to the shown list, so the two boxes sit right behind the items
        // counted before.
        IKpPrimitiveItem* box = kit.items()->items(CKpPrimitiveItems::List::Shown)[size_t(before + i)];
        QString text;
        kp::query<IKpItemTextBox>(box)->GetString(&text);
        EXPECT_EQ(text, QStringLiteral("CAMERA TEXT 42")) << "trimmed";
        float x = 0, y = 0, w = 0, h = 0;
        box->GetBoundingBox(&x, &y, &w, &h);
        // The camera starts at x 20 and is 400 wide; the box follows 23 further on, at x 443, with
        // the camera's top and size. Both rounds give the same place.
        EXPECT_EQ(QRectF(x, y, w, h), QRectF(20 + 400 + 23, 30, 400, 300));
    }
    // A picture without text: no box.
    deliverPicture(camera.get(), textPicture(QString()));
    camera->RecognizeText();
    ASSERT_TRUE(waitFor([&] { return !camera->Recognizing(); }, 60000));
    EXPECT_EQ(kit.shownItems(), before + 2);
    // The item taken off the slide while the text is read: no box.
    deliverPicture(camera.get(), textPicture(QStringLiteral("GONE")));
    camera->RecognizeText();
    ASSERT_EQ(kit.items()->ShowVectorItemsErase(0), S_OK); // the camera, first on the slide
    ASSERT_TRUE(waitFor([&] { return !camera->Recognizing(); }, 60000));
    // Two boxes were added and the camera was taken away: before + 2 - 1. A box made for the
    // erased item would bring the count back to before + 2.
    EXPECT_EQ(kit.shownItems(), before + 1);
}

// An unknown language is reported before any reading starts: one warning that names it, and no
// box. The rest covers pictures at both ends of the size range.
TEST(CameraText, MissingLanguageDataAndBoundedPictures) {
    CameraKit kit;
    kit.application->switches[QStringLiteral("BO_Shellward_Visualizer_Languages")] = QStringLiteral("xx_none");
    kp::ComPtr<CKpVisualizerNew> camera = kit.dragged(20, 30, 420, 330);
    kit.items()->AddPrimitiveItem(-1, static_cast<IKpPrimitiveItem*>(camera.get()), 0);
    CameraKit::deliver(camera.get());
    const int before = kit.shownItems();
    camera->RecognizeText();
    EXPECT_FALSE(camera->Recognizing());
    ASSERT_EQ(kit.warnings.size(), 1);
    EXPECT_TRUE(kit.warnings[0].contains(QStringLiteral("xx_none"))) << kit.warnings[0].toStdString();
    EXPECT_EQ(kit.shownItems(), before);
    // 1 x 1 reads nothing; 10 000 x 10 000 is read at a bounded size.
    kit.application->switches[QStringLiteral("BO_Shellward_Visualizer_Languages")] = QStringLiteral("eng");
    QImage tiny(1, 1, QImage::Format_RGB888);
    tiny.fill(Qt::black);
    deliverPicture(camera.get(), tiny);
    camera->RecognizeText();
    EXPECT_FALSE(camera->Recognizing());
    // At three bytes a pixel this picture takes 300 000 000 bytes. The item keeps it at full size,
    // as the next check shows; only the recognition works on a smaller one.
    QImage huge(10000, 10000, QImage::Format_RGB888);
    huge.fill(Qt::white);
    deliverPicture(camera.get(), huge);
    ASSERT_EQ(camera->Picture().size(), QSize(10000, 10000));
    camera->RecognizeText();
    ASSERT_TRUE(waitFor([&] { return !camera->Recognizing(); }, 120000));
    EXPECT_EQ(kit.shownItems(), before);
}
