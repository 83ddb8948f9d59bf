// The screen capture tool on the offscreen platform with an injected
// screenshot, clock and save dialog, a frame that gives the capture folder
// and its UI state, and a presentation whose module list records the
// picture tool's switches: the destinations, the desktop state, the hidden
// parent window's restriction, the shared settings, a language change, the
// Region and Irregular overlays, Esc, and a screen that cannot be read.
#include "plugins/tools/capture/KpToolsCaptureImg.h"

#include "platform/ui/KpWindowRegistry.h"
#include "platform/win/KpScreenInfo.h"
#include "plugins/tools/shell/KpGizmarkManager.h"
#include "tests/support/KpDocumentStubs.h"
#include "tests/support/KpFakeApplication.h"
#include "tests/support/KpFakeModules.h"
#include "tests/support/KpMainFrameStub.h"
#include "tests/support/KpTestApp.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <memory>

using namespace kp::gizmark;

namespace {

// A frame that stands in for the application's: the fixture keeps its own pointer to it, so a test
// can change the folder or the state between captures and the next query answers with the new
// value.
class CaptureFrame : public kp::ComObject<CaptureFrame, kptest::MainFrameStub> {
public:
    QString folder;
    LONG state = 1;
    bool answersState = true; // a frame without these states leaves the value alone
    HRESULT GetDiverseInfo(LONG category, QString* text) override {
        // Other categories fail and leave the text untouched, so a request for the wrong category
        // would not get the folder.
        if (category != 5) return E_FAIL;
        *text = folder;
        return S_OK;
    }
    HRESULT get_UIState(LONG* out) override {
        // The call succeeds even when nothing is written, so the caller cannot tell from the
        // return code and goes on with whatever its variable held before.
        if (answersState) *out = state;
        return S_OK;
    }
};

class Show : public kp::ComObject<Show, kptest::PresentationStub> {
public:
    // The fake list records each switch as a string; the tests read and clear that record through
    // this pointer while the tool uses the same object.
    kp::ComPtr<kptest::FakeModules> modules = kptest::FakeModules::create();
    // The number must match the one SetUp registers for the main widget and the one open() passes
    // to CreateTool; the three together lead the tool to that widget.
    HRESULT get_RootWnd(LONG* out) override {
        *out = 77;
        return S_OK;
    }
    HRESULT get_Modules(IKpModules** out) override {
        *out = modules.get();
        // The caller receives a counted reference of its own. Without this AddRef its Release
        // would use up the one held by the member, and the tests would read a destroyed list.
        modules->AddRef();
        return S_OK;
    }
};

// Each pixel holds its position modulo 256, so a cut can be checked by colour: (200, 220) is red
// 200, green 220, while x = 300 gives red 44. The size equals the fixed screen's, so screen and
// picture coordinates are the same.
QImage screenshot() {
    QImage picture(1920, 1080, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgb(x % 256, y % 256, 90));
    return picture;
}

// Surrounds each test with the global state the tool reads: screen info, application, window
// registry, shared settings and seams. Several of these hold pointers into the fixture, so
// TearDown has to clear them before its members are destroyed.
class CaptureTool : public ::testing::Test {
protected:
    void SetUp() override {
        kptest::ensureWidgetApp();
        screens.setScreens({{QRect(0, 0, 1920, 1080), true, QRect(0, 0, 1920, 1040)}});
        kp::win::setScreenInfo(&screens);
        ASSERT_TRUE(temp.isValid());
        frame->folder = temp.path() + QStringLiteral("/Temp\\");
        // The folder must exist beforehand, because a capture into a missing one writes no file.
        QDir(temp.path()).mkpath(QStringLiteral("Temp"));
        app->mainFrame = kp::ComPtr<IKpMainFrame>(static_cast<IKpMainFrame*>(frame.get()));
        app->keepsPresentation = true;
        app->current = kp::ComPtr<IKpPresentation>(static_cast<IKpPresentation*>(show.get()));
        moduleApplication() = kp::ComPtr<IKpApplication>(app.get());
        main = std::make_unique<QWidget>();
        kp::ui::registerWindow(77, main.get()); // the canvas window's widget
        main->resize(400, 300);
        // The main window has to be visible before a tool is shown; with it hidden, ShowTool
        // restricts the destinations to Save.
        main->show();
        captureSettings() = CaptureSettings{};
        CaptureSeams& seams = captureSeams();
        // With no waits, a capture finishes within a few turns of the event loop, which lets
        // settle() count turns instead of measuring time.
        seams.firstWait = seams.hiddenWait = seams.overlayWait = 0;
        seams.grabScreen = [this] {
            // Visibility is noted at the moment of the grab, since by the time settle() returns
            // the main window is normally back and a later look would show nothing.
            mainVisibleAtGrab = main->isVisible();
            return screen;
        };
        // The clock stands still, so file names are predictable and two captures in one test
        // always compete for the same name.
        seams.now = [] { return QDateTime(QDate(2026, 12, 28), QTime(9, 1, 2)); };
        // An empty answer plays the cancelled dialog, which is also what a test gets when it never
        // sets chosen.
        seams.saveAs = [this](QWidget*, const QString& name) {
            offered << name;
            return chosen;
        };
        seams.notice = [this](QWidget*, const QString& text) { notices << text; };
    }
    void TearDown() override {
        // The seams hold lambdas that capture this fixture, so they must not outlive it.
        resetCaptureSeams();
        captureSettings() = CaptureSettings{};
        moduleApplication().reset();
        kp::win::setScreenInfo(nullptr);
    }
    kp::ComPtr<CKpToolsCaptureImg> open() {
        kp::ComPtr<CKpToolsCaptureImg> tool = CKpToolsCaptureImg::create();
        tool->SetResetRange(0, 0, 1920, 1080);
        tool->SetLocaleID(1033);
        // EXPECT rather than ASSERT, because an ASSERT returns without a value and cannot stand in
        // a function that returns one.
        EXPECT_EQ(tool->CreateTool(77, 5, nullptr), S_OK);
        tool->ShowTool(1);
        return tool;
    }
    // Runs the event loop until the capture is over (bounded).
    void settle(CKpToolsCaptureImg& tool) {
        // Runs at least 5 rounds, so work that is only queued gets a chance to start, and at most
        // 200, so a capture that never ends fails the test instead of hanging it.
        for (int i = 0; i < 200 && (tool.capturing() || i < 5); ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            // With an overlay up the capture waits for the pointer, and further rounds would not
            // finish it; the test has to act next.
            if (tool.overlay()) return;
        }
    }
    QStringList written() const { return QDir(temp.path() + QStringLiteral("/Temp")).entryList(QDir::Files); }

    kp::win::FixedScreenInfo screens;
    QTemporaryDir temp;
    QImage screen = screenshot();
    kp::ComPtr<CaptureFrame> frame = CaptureFrame::create();
    kp::ComPtr<Show> show = Show::create();
    kp::ComPtr<kptest::FakeApplication> app = kptest::FakeApplication::create();
    std::unique_ptr<QWidget> main;
    // Starts true, so a false can come only from a grab that ran while the main window was hidden.
    bool mainVisibleAtGrab = true;
    QStringList offered, notices;
    QString chosen;
};

} // namespace

TEST_F(CaptureTool, TheDialogOpensCentredWithTheSharedSettings) {
    captureSettings().destination = CaptureDestination::ImportAndSave;
    captureSettings().writingContent = true;
    kp::ComPtr<CKpToolsCaptureImg> tool = open();
    QDialog* d = tool->dialog();
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(d->windowFlags() & Qt::Tool);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Image capture"));
    // One pixel of tolerance because QRect::center rounds down for even sizes: the centre of 0 to
    // 1919 is 959, not 960.
    EXPECT_NEAR(d->geometry().center().x(), 960, 1);
    EXPECT_NEAR(d->geometry().center().y(), 540, 1);
    QStringList texts;
    // The ids run in the order of the expected texts: three capture buttons, the check box, then
    // the three destinations.
    for (int id = 10301; id <= 10307; ++id) {
        ASSERT_TRUE(tool->control(id)) << id;
        texts << tool->control(id)->text();
    }
    // The space at the end of the fourth label belongs to the text and must match.
    EXPECT_EQ(texts, (QStringList{"Screen", "Region", "Irregular", "Capture writing content ", "Save", "Import",
                                  "Import and save"}));
    EXPECT_TRUE(tool->control(10304)->isChecked());
    EXPECT_TRUE(tool->control(10307)->isChecked());
    EXPECT_EQ(tool->captureFolder(), temp.path() + QStringLiteral("/Temp\\"));
    // A second tool shares the settings; a change in one is the other's.
    kp::ComPtr<CKpToolsCaptureImg> other = open();
    EXPECT_TRUE(other->control(10307)->isChecked());
    other->control(10305)->click();
    EXPECT_EQ(captureSettings().destination, CaptureDestination::Save);
    // A range beside the first screen: the dialog is centred in it.
    kp::ComPtr<CKpToolsCaptureImg> right = CKpToolsCaptureImg::create();
    // Position and size, not two corners: the centre is 1920 + 1600 / 2 = 2720 across and 100 +
    // 900 / 2 = 550 down.
    right->SetResetRange(1920, 100, 1600, 900);
    right->CreateTool(77, 0, nullptr);
    EXPECT_NEAR(right->dialog()->geometry().center().x(), 1920 + 800, 1);
    EXPECT_NEAR(right->dialog()->geometry().center().y(), 100 + 450, 1);
    // An arbitrary value that shows the call reports success without writing to its argument.
    LONG untouched = 42;
    EXPECT_EQ(tool->GetCapturedBitmap(&untouched), S_OK);
    EXPECT_EQ(untouched, 42);
    // Esc or the close box only hides the dialog.
    tool->onCaptureCommand(2);
    EXPECT_FALSE(d->isVisible());
    VARIANT_BOOL hidden = 0;
    tool->IsHide(&hidden);
    // The answer is a plain 1, not COM's VARIANT_TRUE, which is -1.
    EXPECT_EQ(hidden, 1);
}

TEST_F(CaptureTool, TheScreenIsImportedOnceWithTheMainWindowHiddenWhileItIsTaken) {
    kp::ComPtr<CKpToolsCaptureImg> tool = open();
    tool->control(10301)->click();
    // Checked before the event loop runs, so the click itself must hide the dialog.
    EXPECT_FALSE(tool->dialog()->isVisible()) << "the dialog leaves the screen first";
    settle(*tool);
    EXPECT_FALSE(mainVisibleAtGrab) << "writing content off: the main window is hidden for the grab";
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(tool->dialog()->isVisible());
    EXPECT_EQ(written(), QStringList{"2026-12-28-9-1-2.png"});
    const QString path = tool->lastPicture();
    // One entry, carrying the path of the file just written: the picture placed is the one in the
    // capture folder.
    EXPECT_EQ(show->modules->switches, QStringList{QStringLiteral("10:0:%1:-1").arg(path)});
    EXPECT_TRUE(offered.isEmpty()) << "Import offers no save dialog";
    EXPECT_EQ(QImage(path).size(), QSize(1920, 1080));
    // The same second again: a second file beside the first.
    tool->control(10301)->click();
    settle(*tool);
    // The list is sorted by name, and "-" comes before ".", so the second file stands first.
    EXPECT_EQ(written(), (QStringList{"2026-12-28-9-1-2-2.png", "2026-12-28-9-1-2.png"}));
}

TEST_F(CaptureTool, SaveOffersTheNameAndImportAndSaveDoesBoth) {
    kp::ComPtr<CKpToolsCaptureImg> tool = open();
    // Set directly and not through the check box, so the capture has to go by the shared settings.
    captureSettings().writingContent = true;
    tool->control(10305)->click(); // Save
    chosen = temp.path() + QStringLiteral("/mine.png");
    tool->control(10301)->click();
    settle(*tool);
    EXPECT_TRUE(mainVisibleAtGrab) << "writing content on: the board stays in the picture";
    // The name is offered without an extension.
    EXPECT_EQ(offered, QStringList{"2026-12-28-9-1-2"});
    EXPECT_TRUE(show->modules->switches.isEmpty());
    EXPECT_EQ(QImage(chosen).size(), QSize(1920, 1080));
    // Both, with a cancelled save dialog: placed, kept only in the capture folder.
    tool->control(10307)->click();
    chosen.clear();
    tool->control(10301)->click();
    settle(*tool);
    EXPECT_EQ(show->modules->switches.size(), 1);
    EXPECT_EQ(offered.size(), 2);
    // One file from each capture: Save also leaves its picture in the capture folder. The chosen
    // mine.png lies one level up and is not counted.
    EXPECT_EQ(written().size(), 2);
}

TEST_F(CaptureTool, OnTheDesktopNothingIsPlacedAndTheMainWindowStays) {
    // The standard frame answers its state as an index (0: the desktop);
    // the desktop state's own id means the same.
    for (LONG desktop : {LONG(0), LONG(35334)}) {
        SCOPED_TRACE(desktop);
        frame->state = desktop;
        // The round before left the main window hidden.
        main->show();
        show->modules->switches.clear();
        // The folder lasts through both rounds, so files are counted from here: 0 in the first, 2
        // in the second.
        const qsizetype files = written().size();
        kp::ComPtr<CKpToolsCaptureImg> tool = open();
        tool->control(10301)->click();
        settle(*tool);
        EXPECT_TRUE(mainVisibleAtGrab) << "neither hidden";
        main->hide();
        tool->control(10301)->click();
        settle(*tool);
        EXPECT_FALSE(main->isVisible()) << "nor shown";
        EXPECT_TRUE(show->modules->switches.isEmpty());
        EXPECT_EQ(written().size(), files + 2) << "the files are written all the same";
        tool->ShowTool(0);
    }
}

TEST_F(CaptureTool, InTheWindowStatesAndWithoutAStateTheMainWindowHidesAndThePictureIsPlaced) {
    // Window, frame, full screen, the write panel (-1), and a frame that
    // answers no state at all.
    for (LONG state : {LONG(1), LONG(2), LONG(3), LONG(-1), LONG(777)}) {
        SCOPED_TRACE(state);
        frame->state = state;
        // 777 never reaches the tool; it only marks the round in which the frame leaves the
        // caller's value alone.
        frame->answersState = state != 777;
        main->show();
        show->modules->switches.clear();
        kp::ComPtr<CKpToolsCaptureImg> tool = open();
        tool->control(10301)->click();
        settle(*tool);
        EXPECT_FALSE(mainVisibleAtGrab) << "hidden for the picture";
        EXPECT_TRUE(main->isVisible()) << "and back";
        EXPECT_EQ(show->modules->switches.size(), 1);
        tool->ShowTool(0);
    }
}

TEST_F(CaptureTool, WithTheParentHiddenOnlySaveRemainsAndStaysChosen) {
    kp::ComPtr<CKpToolsCaptureImg> tool = open();
    main->hide();
    // The restriction is applied when the tool is shown, so hiding the parent alone is not enough
    // and ShowTool must run again.
    tool->ShowTool(1);
    EXPECT_TRUE(tool->control(10305)->isChecked());
    EXPECT_FALSE(tool->control(10306)->isChecked());
    EXPECT_FALSE(tool->control(10304)->isChecked());
    // Save is disabled too, although it is the one checked: there is nothing left to choose.
    for (int id : {10304, 10305, 10306, 10307}) EXPECT_FALSE(tool->control(id)->isEnabled()) << id;
    EXPECT_EQ(captureSettings().destination, CaptureDestination::Save);
    main->show();
    tool->ShowTool(1);
    for (int id : {10304, 10305, 10306, 10307}) EXPECT_TRUE(tool->control(id)->isEnabled()) << id;
    // The earlier Import does not come back, because the restriction wrote Save into the shared
    // settings.
    EXPECT_TRUE(tool->control(10305)->isChecked());
    EXPECT_EQ(captureSettings().destination, CaptureDestination::Save);
}

TEST_F(CaptureTool, ALanguageChangeRebuildsTheDialogHiddenWithTheSettings) {
    kp::ComPtr<CKpToolsCaptureImg> tool = open();
    tool->control(10307)->click();
    QDialog* before = tool->dialog();
    tool->SetLocaleID(1033);
    EXPECT_EQ(tool->dialog(), before) << "the same language keeps it";
    tool->SetLocaleID(1031);
    ASSERT_TRUE(tool->dialog());
    // The old pointer is compared as an address only; the dialog behind it may be gone.
    EXPECT_NE(tool->dialog(), before);
    EXPECT_FALSE(tool->dialog()->isVisible());
    EXPECT_TRUE(tool->control(10307)->isChecked());
    // Starts as the opposite of the expected answer, so the call must really write it.
    ToolsStateType state = ToolsState_Show;
    tool->get_ToolsState(&state);
    EXPECT_EQ(state, ToolsState_Hide);
    tool->put_ToolsState(ToolsState_Show);
    EXPECT_TRUE(tool->dialog()->isVisible());
}

TEST_F(CaptureTool, ARegionIsCutFromTheFrozenScreenAndEscEndsWithoutAFile) {
    kp::ComPtr<CKpToolsCaptureImg> tool = open();
    tool->control(10302)->click();
    settle(*tool);
    KpCaptureOverlay* overlay = tool->overlay();
    ASSERT_TRUE(overlay);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->geometry(), QRect(0, 0, 1920, 1080));
    EXPECT_FALSE(tool->dialog()->isVisible());
    overlay->pointerRelease(QPoint(5, 5)); // a release without a press: nothing
    EXPECT_TRUE(tool->overlay());
    overlay->pointerPress(QPoint(400, 300));
    overlay->pointerMove(QPoint(300, 250));
    // The band is ordered although the pointer moved up and left. QRect takes both corners as
    // inside, so it measures 101 by 51.
    EXPECT_EQ(overlay->band(), QRect(QPoint(300, 250), QPoint(400, 300)));
    // The release point ends the region, not the last move: from (400, 300) to (200, 220) is 200
    // by 80, where the move would have given 100 by 50.
    overlay->pointerRelease(QPoint(200, 220));
    settle(*tool);
    // The file and the dialog's return may need more turns after the release than settle() gives.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(tool->dialog()->isVisible());
    ASSERT_EQ(written().size(), 1);
    const QImage cut(tool->lastPicture());
    EXPECT_EQ(cut.size(), QSize(200, 80));
    // The cut starts at the smaller x and y, here the release point and not the press.
    EXPECT_EQ(cut.pixel(0, 0), screen.pixel(200, 220));
    // Esc: no file, dialog and main window back.
    tool->control(10302)->click();
    settle(*tool);
    ASSERT_TRUE(tool->overlay());
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(tool->overlay(), &esc);
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(tool->dialog()->isVisible());
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(written().size(), 1);
}

TEST_F(CaptureTool, AnIrregularOutlineGivesATransparentPictureOfItsArea) {
    kp::ComPtr<CKpToolsCaptureImg> tool = open();
    tool->control(10303)->click();
    settle(*tool);
    KpCaptureOverlay* overlay = tool->overlay();
    ASSERT_TRUE(overlay);
    overlay->pointerPress(QPoint(500, 500));
    // Draws a V, down to (650, 740) at i = 30 and up again to (800, 500) at i = 60. Its closing
    // line is the top edge at y = 500.
    for (int i = 1; i <= 60; ++i) overlay->pointerMove(QPoint(500 + 5 * i, 500 + (i < 30 ? 8 * i : 8 * (60 - i))));
    overlay->pointerRelease(QPoint(800, 500));
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    ASSERT_EQ(written().size(), 1);
    const QImage area(tool->lastPicture());
    ASSERT_FALSE(area.isNull());
    EXPECT_TRUE(area.hasAlphaChannel());
    // The area is about 300 by 240 from (500, 500), so this pixel is near (650, 505), between the
    // arms. The next one is near (503, 737), below the left arm.
    EXPECT_EQ(qAlpha(area.pixel(area.width() / 2, 5)), 255) << "inside, near the closing line";
    EXPECT_EQ(qAlpha(area.pixel(3, area.height() - 3)), 0) << "outside the outline";
    // An outline under 4 pixels both ways writes nothing.
    tool->control(10303)->click();
    settle(*tool);
    ASSERT_TRUE(tool->overlay());
    tool->overlay()->pointerPress(QPoint(10, 10));
    tool->overlay()->pointerMove(QPoint(11, 12));
    // The three points span 2 pixels each way.
    tool->overlay()->pointerRelease(QPoint(12, 11));
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(written().size(), 1);
}

TEST_F(CaptureTool, AScreenThatCannotBeReadSaysSoAndWritesNothing) {
    // The grab seam returns this member when called, so emptying it now makes the coming grab
    // fail.
    screen = QImage();
    kp::ComPtr<CKpToolsCaptureImg> tool = open();
    tool->control(10301)->click();
    settle(*tool);
    EXPECT_EQ(notices, QStringList{"Screen capture is not available on this desktop"});
    EXPECT_TRUE(written().isEmpty());
    EXPECT_TRUE(show->modules->switches.isEmpty());
    EXPECT_TRUE(tool->dialog()->isVisible());
    EXPECT_TRUE(main->isVisible());
    // An unwritable folder: no file, no import, no dialog.
    screen = screenshot();
    frame->folder = temp.path() + QStringLiteral("/missing/");
    kp::ComPtr<CKpToolsCaptureImg> second = open();
    // The destination asks for both import and save dialog, so the checks below show that a failed
    // write stops the two of them.
    captureSettings().destination = CaptureDestination::ImportAndSave;
    second->control(10301)->click();
    settle(*second);
    EXPECT_TRUE(show->modules->switches.isEmpty());
    EXPECT_TRUE(offered.isEmpty());
    // Without a presentation the buttons do nothing.
    app->current.reset();
    second->control(10301)->click();
    // No settle() is needed: the click returns without starting a capture, so the dialog was never
    // hidden.
    EXPECT_TRUE(second->dialog()->isVisible());
    EXPECT_FALSE(second->capturing());
}
