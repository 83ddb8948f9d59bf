// Parts for the device tests: a recording pen sink (the routing's
// IKpMessageMgr), a module list that records what the devices ask of it, a
// presentation with a canvas window and a slide, a frame that answers the
// state questions from settable fields and records the commands it is asked
// to run, and a stand-in service window on the message layer that answers
// requests from a table and records them.
#pragma once

#include "frame/devices/KpDevices.h"
#include "frame/devices/KpUnifiedDevice.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpPrimitiveItem.h"
#include "platform/com/KpObject.h"
#include "platform/win/KpScreenInfo.h"
#include "renderproperty/KpRenderProperty.h"
#include "tests/support/KpDocumentStubs.h"
#include "tests/support/KpFakeModules.h"
#include "tests/support/KpTestApp.h"
#include "tests/support/TempRoot.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QStringList>

#include <gtest/gtest.h>

namespace devtest {

// Both fixtures call this first in SetUp, because spinUntil and the message windows are used with
// an application object in place.
inline QApplication* ensureApp() { return kptest::ensureWidgetApp("test_frame_devices"); }

// The predicate is tested before the clock, so a condition that already holds returns true without
// handling events. A predicate that never holds turns the call into a plain wait that still
// handles events, as in spinUntil([] { return false; }, 300).
template <typename Pred> bool spinUntil(Pred pred, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > ms) return false;
        // Handles pending events for at most 5 ms and returns early when there are none, so the
        // loop polls. The limit is checked between these slices, and one slow handler can make the
        // wait longer than ms.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Every routed text as "<message>:<text>".
class RecordingSink : public kp::ComObject<RecordingSink, IKpMessageMgr> {
public:
    QStringList routed;
    HRESULT MessageRouting(UINT message, const QString& text) override {
        // The first field of an entry holds both the message and the pen. In
        // "513:3;10.500000;20.250000;100;0.750000;0;", splitting at the semicolons gives "513:3"
        // as part 0, x and y as parts 1 and 2, the time as part 3 and the pressure as part 4.
        routed << QStringLiteral("%1:%2").arg(message).arg(text);
        return S_OK;
    }
    // Routed texts with the time field (the fourth) replaced by "T".
    QStringList withoutTimes() const {
        QStringList out;
        for (const QString& r : routed) {
            QStringList f = r.split(u';');
            // Texts of fewer than five parts have no time followed by another field and stay as
            // they are. "514:3;13.000000;23.000000;103;0.000000;0;" splits into seven parts, the
            // last one empty, and becomes "514:3;13.000000;23.000000;T;0.000000;0;", with the
            // closing semicolon kept by the join.
            if (f.size() > 4) f[3] = QStringLiteral("T");
            out << f.join(u';');
        }
        return out;
    }
};

// Only module switches, pre-commands, SetPensSame and SetDeviceType are recorded in calls. The
// other methods answer without a trace, so an empty list does not mean that the devices asked
// nothing.
class RecModules : public kp::ComObject<RecModules, IKpModules> {
public:
    QStringList calls;
    ULONG module = 1;
    bool writing = false;
    kp::ComPtr<kptest::FakeSelection> selection = kptest::FakeSelection::create();
    kp::ComPtr<CKpRenderProperty> render = CKpRenderProperty::create();

    // The member has the concrete fake type so that tests can reach its own fields; the temporary
    // ComPtr of the interface type makes copyTo fit the out parameter. The getters below use the
    // same pattern.
    HRESULT get_Selection(LONG, IKpSelection** s) override { return kp::ComPtr<IKpSelection>(selection.get()).copyTo(s); }
    HRESULT AddModule(IKpModule*) override { return S_OK; }
    HRESULT ProcessSwitchModule(ULONG m, ULONG b, const KpVariant& p, LONG pen) override {
        // A variant without text is logged as an empty string, which leaves two spaces in a row:
        // module 3, b 0, no text and pen 1 give "Switch 3 0  1".
        calls << QStringLiteral("Switch %1 %2 %3 %4").arg(m).arg(b).arg(p.toText().value_or(QString())).arg(pen);
        return S_OK;
    }
    HRESULT FindModules(ULONG, VARIANT_BOOL, IKpModule** m) override { *m = nullptr; return E_FAIL; }
    HRESULT GetModuleRenderProperty(IKpModule*, IKpRenderProperty**) override { return E_FAIL; }
    HRESULT AddDrawItem(IKpPrimitiveItem*) override { return S_OK; }
    HRESULT RemoveDrawItem(IKpPrimitiveItem*) override { return S_OK; }
    // The pen number is ignored, so a change made to this one object through one pen is seen by
    // the others.
    HRESULT GetPenRenderProperty(LONG, IKpRenderProperty** p) override {
        return kp::ComPtr<IKpRenderProperty>(render.get()).copyTo(p);
    }
    // Reports the same module for whichever pen is asked about; a test changes the field `module`
    // to move them together.
    HRESULT GetPenModuleID(LONG, ULONG* m, ULONG* b) override {
        *m = module;
        *b = 0;
        return S_OK;
    }
    HRESULT GetDevicePenCount(int32_t* c) override { *c = 10; return S_OK; }
    HRESULT Switch2PreCommand(LONG pen, PreCommandType t, const KpVariant&) override {
        calls << QStringLiteral("Pre %1 %2").arg(pen).arg(int(t));
        return S_OK;
    }
    HRESULT GetPenModulePreviewBitmap(int32_t, int32_t, ULONG, ULONG, IKpRenderProperty*, QImage*) override { return E_NOTIMPL; }
    HRESULT ModuleEditPrimitiveItem(IKpPrimitiveItem*) override { return S_OK; }
    HRESULT SetPenCursor(LONG, intptr_t) override { return S_OK; }
    HRESULT GetActionPool(IKpActionPool** p) override { *p = nullptr; return E_FAIL; }
    // VARIANT_TRUE is -1, not 1, so the flag is mapped instead of assigned.
    HRESULT IsWriting(VARIANT_BOOL* w) override { *w = writing ? VARIANT_TRUE : VARIANT_FALSE; return S_OK; }
    // Logs 1 for any nonzero value, so VARIANT_TRUE appears as "PensSame 1" and not as -1.
    HRESULT SetPensSame(VARIANT_BOOL same) override { calls << QStringLiteral("PensSame %1").arg(same ? 1 : 0); return S_OK; }
    HRESULT SetPenRenderProperty(LONG, IKpRenderProperty*) override { return S_OK; }
    HRESULT SetDeviceType(int32_t t) override { calls << QStringLiteral("DeviceType %1").arg(t); return S_OK; }
};

class TestSlide : public kp::ComObject<TestSlide, kptest::SlideStub> {
public:
    // White reads the same in either byte order, so a test of red and blue handling has to set
    // another colour.
    uint32_t oleColour = 0xFFFFFF;
    HRESULT get_SlideColor(uint32_t* c) override { *c = oleColour; return S_OK; }
};

class TestSlides : public kp::ComObject<TestSlides, kptest::SlidesStub> {
public:
    kp::ComPtr<TestSlide> active = TestSlide::create();
    bool hasActive = true;
    HRESULT get_ActiveSlide(IKpSlide** s) override {
        *s = nullptr;
        // Having no active slide is reported as success with a null pointer, so a caller has to
        // check the pointer as well as the result.
        if (!hasActive) return S_OK;
        return kp::ComPtr<IKpSlide>(active.get()).copyTo(s);
    }
};

class TestPresentation : public kp::ComObject<TestPresentation, kptest::PresentationStub> {
public:
    kp::ComPtr<RecModules> modules = RecModules::create();
    kp::ComPtr<TestSlides> slides = TestSlides::create();
    // Just a number that tests can recognise; no window is created for it here. Setting it to 0
    // makes get_CanvasWnd write 0 and fail.
    LONG canvas = 4242;
    HRESULT get_Modules(IKpModules** m) override { return kp::ComPtr<IKpModules>(modules.get()).copyTo(m); }
    HRESULT get_CanvasWnd(LONG* w) override {
        *w = canvas;
        return canvas ? S_OK : E_FAIL;
    }
    HRESULT get_Slides(IKpSlides** s) override { return kp::ComPtr<IKpSlides>(slides.get()).copyTo(s); }
};

// The frame as the devices see it; every command and call is logged.
class TestFrame : public IKpDeviceFrame {
public:
    QStringList log;
    // The state fields are independent and are read at the moment of the question. A test can
    // change them midway, but must itself set every flag that its situation needs.
    bool suspended = false;
    KpFrameKind kind = KpFrameKind::Standard;
    bool desktopMouse = false, desktopAnnotating = false, officeAnnotating = false, officeMouse = false;
    bool playback = false, officeDoc = false, messageBox = false, twinLayout = false;
    QMap<QString, QString> options;
    int uiState = 0;
    QString slideType = QStringLiteral("Normal");
    bool overPresentation = false;
    kp::ComPtr<TestPresentation> presentation = TestPresentation::create();
    QMap<QString, int> commandIds{{"ID_SLIDE_TRANSFORMER_ROVE", 36521}, {"ID_ITEM_SELECT", 37371},
                                  {"ID_SLIDE_PRE", 36100},           {"ID_SLIDE_NEXT", 36101},
                                  {"ID_DOCPROCESS_PPT_PREVIOUS", 36200}, {"ID_DOCPROCESS_PPT_NEXT", 36201},
                                  {"ID_ITEM_STROKE_PRESET_PROPERTY", 37118}, {"ID_SLIDE_NEW_WHITE", 36300}};
    // Only this command has a caption by default. For other names LoadCommandStrings empties both
    // strings and returns false, even when commandIds knows the name.
    QMap<QString, QString> captions{{"ID_SLIDE_PRE", "Previous page"}};
    QString configFolder, userConfig;
    QString penChoice; // the pen-button dialog's answer (empty: cancelled)

    bool IsBoardInputSuspended() override { return suspended; }
    KpFrameKind FrameKind() override { return kind; }
    bool IsDesktopMouseMode() override { return desktopMouse; }
    bool IsDesktopAnnotating() override { return desktopAnnotating; }
    bool IsOfficeAnnotating() override { return officeAnnotating; }
    bool IsOfficeMouseMode() override { return officeMouse; }
    bool IsRecordingPlayback() override { return playback; }
    bool HasOfficeDocument() override { return officeDoc; }
    bool IsMessageBoxShown() override { return messageBox; }
    bool IsTwinBoardLayout() override { return twinLayout; }
    QString QueryFunFromConf(const QString& name) override { return options.value(name); }
    int GetUIStateId() override { return uiState; }
    void SwitchUIState(int id) override { log << QStringLiteral("SwitchUIState %1").arg(id); }
    QString GetActiveSlideType() override { return slideType; }
    bool ExecuteDeviceCommand(int id, const QString& p, int mode, QPoint pt) override {
        // The quotes make an empty parameter visible: command 36100 without a parameter, mode 0,
        // at (5,6) is logged as "Command 36100 '' 0 (5,6)".
        log << QStringLiteral("Command %1 '%2' %3 (%4,%5)").arg(id).arg(p).arg(mode).arg(pt.x()).arg(pt.y());
        return true;
    }
    void ExecuteTwinBoardCommand(int id, int board, int x, int y) override {
        log << QStringLiteral("Twin %1 board %2 (%3,%4)").arg(id).arg(board).arg(x).arg(y);
    }
    bool PresentationFromPoint(QPoint) override { return overPresentation; }
    HRESULT GetPresentation(IKpPresentation** p) override {
        return presentation ? kp::ComPtr<IKpPresentation>(presentation.get()).copyTo(p) : E_FAIL;
    }
    void BringToForeground() override { log << QStringLiteral("Foreground"); }
    void ShowKeyTip(const QString& text, QPoint pt) override {
        log << QStringLiteral("Tip '%1' (%2,%3)").arg(text).arg(pt.x()).arg(pt.y());
    }
    void ShowNotice(const QString& text) override { log << QStringLiteral("Notice '%1'").arg(text); }
    // Unknown names give -1, which no entry of the default table uses.
    int GetCommandIdByName(const QString& name) override { return commandIds.value(name, -1); }
    bool LoadCommandStrings(const QString& name, QString* caption, QString* tooltip) override {
        *caption = captions.value(name);
        *tooltip = *caption;
        return !caption->isEmpty();
    }
    void ExecuteShortcutText(const QString& a) override { log << QStringLiteral("Keys '%1'").arg(a); }
    bool OpenExternal(const QString& t) override {
        log << QStringLiteral("Open '%1'").arg(t);
        return true;
    }
    // Counted rather than logged, so opening the editor does not change what a test expects in
    // log.
    void ShowFunctionKeyEditor(KpUnifiedDevice*) override { ++keyEditorsOpened; }
    int keyEditorsOpened = 0;
    bool ChoosePenButtonAction(const QString& current, QString* chosen) override {
        // The log shows the action the dialog was opened with; the answer goes out through chosen,
        // which is overwritten with an empty string on cancel too.
        log << QStringLiteral("PenDialog '%1'").arg(current);
        *chosen = penChoice;
        return !penChoice.isEmpty();
    }
    QString ConfigFolder() override { return configFolder; }
    QString CurrentUserConfigPath() override { return userConfig; }
};

// A stand-in for the service window "Tev-Quillpost" in this process:
// answers each request code from `answers` (1 when absent) and records
// "code value" of every request.
class FakeService {
public:
    // Looked up when a request arrives, so a test can change an answer while the service runs:
    // answers[100] = 0 refuses registrations, and setting it to 1 later accepts the next one.
    QMap<int, LRESULT> answers;
    QStringList requests;

    explicit FakeService(const QString& title = QStringLiteral("Tev-Quillpost")) {
        // The handler captures this, so the object has to stay at its address for as long as the
        // window exists.
        m_window = kp::win::CreateMessageWindow(QStringLiteral("BestBoardComm"), title,
                                                [this](HWND, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
            // Requests to the service use the same message number as the board events that tests
            // hand to the device list. Other messages are answered with 0 and not recorded.
            if (msg != kKpMsgBoardEvent) return 0;
            // The code travels in WPARAM and the value in LPARAM. A registration is therefore "100
            // " followed by the registering window's handle in decimal.
            requests << QStringLiteral("%1 %2").arg(w).arg(l);
            return answers.value(int(w), 1);
        });
    }
    ~FakeService() { close(); }
    // May be called more than once: the handle is cleared after the window is destroyed, so the
    // destructor does nothing after an explicit close.
    void close() {
        if (m_window) kp::win::DestroyWindow(m_window);
        m_window = nullptr;
    }
    HWND window() const { return m_window; }
    QStringList codes() const {
        QStringList c;
        for (const QString& r : requests) c << r.section(u' ', 0, 0);
        return c;
    }

private:
    HWND m_window = nullptr;
};

// Fixed 1920 x 1080 screen for every test of this folder, and a data root
// of its own, so the message layer's folder (and with it every window a test
// can find) belongs to this test alone.
class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureApp();
        // Ends whatever message layer an earlier test left running, so that the next window is
        // created below the data root of m_root, which already exists when SetUp runs. The client
        // window must therefore come after this call.
        kp::win::shutdownMessageBus();
        kp::win::setScreenInfo(&m_screens);
        // This setting outlives a test, so it is reset here and again in TearDown.
        KpSetCompositeBoardKind(0);
        // The handler drops everything with 0, so nothing sent to this window reaches a device
        // list. Tests call OnDeviceMessage themselves to play the frame's part.
        client = kp::win::CreateMessageWindow(QStringLiteral("TevMainFrame"), QStringLiteral("Frame"),
                                              [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    }
    // Objects local to the test body, such as a FakeService or a device list, are already
    // destroyed here, so their windows close while the message layer still runs. The client window
    // likewise goes before the shutdown.
    void TearDown() override {
        kp::win::DestroyWindow(client);
        // The layer was given a pointer to the member m_screens, which must not stay registered
        // after the fixture is destroyed.
        kp::win::setScreenInfo(nullptr);
        KpSetCompositeBoardKind(0);
        kp::win::shutdownMessageBus();
    }
    // Dereferences frame.presentation, so it cannot be used once a test has cleared that pointer
    // to make GetPresentation fail.
    RecModules& modules() { return *frame.presentation->modules; }

    // Declared first, so it is destroyed last, after the frame and the screen data.
    kptest::TempRoot m_root;
    kp::win::FixedScreenInfo m_screens{{{QRect(0, 0, 1920, 1080), true}}};
    TestFrame frame;
    HWND client = nullptr;
};

} // namespace devtest
