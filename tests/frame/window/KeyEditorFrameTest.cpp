// The standard frame opens the function-key editor for the board-service
// client: one editor at a time over a disabled main window, the user's file
// written when it closes; a solution it cannot show is told on the status bar.
#include "tests/frame/window/FrameTestFixture.h"

#include "frame/commands/BuiltinCommands.h"
#include "frame/commands/ShortcutText.h"
#include "frame/devices/KpDevices.h"
#include "frame/devices/KpUniSolutions.h"
#include "frame/devices/KpUnifiedDevice.h"
#include "frame/keys/KpUniFKCmdDlg.h"
#include "frame/keys/KpUniFunctionKeyEditor.h"
#include "frame/window/CustomizeCommandsDlg.h"
#include "platform/input/KpInput.h"
#include "platform/win/KpWindowMessages.h"
#include "tests/frame/window/ScriptedFrameDialogs.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

using kp::frame::CKpMFCMainFrame;
namespace cmd = kp::frame::cmd;
using kp::frame::KpUniFunctionKeyEditor;

namespace {

class KeyEditorFrame : public kptest::FrameFixture {
protected:
    void writeSolutions(int perRow) {
        QDir().mkpath(m_builder->configFolder);
        QFile f(m_builder->configFolder + u"UnifiedDevice.xml"_qs);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringLiteral("<UnifiedDevice><Solutions><Solution ID=\"3\" CustomizeBtnIndex=\"0,\" CustomizeBtnNumber=\"1\" "
                               "BtnNumPerRowInEditorDlg=\"%1\"><Button ID=\"0\" CanCustomize=\"1\">"
                               "<WriteMode Type=\"Keyboard\" Content=\"F5\" Tooltip=\"Show\"/></Button></Solution></Solutions></UnifiedDevice>")
                    .arg(perRow)
                    .toUtf8());
    }
};

TEST_F(KeyEditorFrame, TheBoardsKeyEditorOpensOverADisabledFrameAndSavesOnClose) {
    ASSERT_EQ(m_builder->LoadConfiguration(), 0);
    ASSERT_EQ(m_builder->LoadUsers(), 1);
    CKpMFCMainFrame* frame = makeFrame();
    frame->window()->show();
    HWND service = kp::win::CreateMessageWindow(u"BestBoardComm"_qs, u"Tev-Quillpost"_qs,
                                                [](HWND, UINT, WPARAM w, LPARAM) -> LRESULT { return w == 226 ? 3 : 1; });
    HWND client = kp::win::CreateMessageWindow(u"TevMainFrame"_qs, u"Client"_qs, [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    {
        writeSolutions(3);
        KpUnifiedDevice device(frame, client);
        ASSERT_TRUE(device.Open());
        device.setOpened(true);
        device.ReloadSolutions();
        device.ShowKeyEditor();
        KpUniFunctionKeyEditor* editor = frame->keyEditor();
        ASSERT_NE(editor, nullptr);
        EXPECT_TRUE(editor->isVisible());
        EXPECT_FALSE(frame->window()->isEnabled()) << "the main window waits while the editor is open";
        EXPECT_TRUE(editor->isEnabled());
        device.ShowKeyEditor(); // a second request: the first editor goes, saving
        ASSERT_NE(frame->keyEditor(), nullptr);
        EXPECT_TRUE(frame->keyEditor()->isVisible());
        EXPECT_FALSE(frame->window()->isEnabled()) << "the new editor keeps the main window waiting";
        frame->keyEditor()->reject();
        EXPECT_TRUE(frame->window()->isEnabled());
        QFile user(m_builder->currentUser()->configFile());
        ASSERT_TRUE(user.open(QIODevice::ReadOnly));
        EXPECT_TRUE(user.readAll().contains("<Devices><UnifiedDevice><Solutions><Solution ID=\"3\""));

        // Seven keys a row cannot be shown: told, no editor.
        writeSolutions(7);
        device.ReloadSolutions();
        frame->keyEditor()->hide();
        device.ShowKeyEditor();
        EXPECT_FALSE(frame->keyEditor()->isVisible());
        EXPECT_TRUE(frame->window()->statusBar()->currentMessage().contains(u"7 keys a row"_qs))
            << frame->window()->statusBar()->currentMessage().toStdString();
        EXPECT_TRUE(frame->window()->isEnabled());
    }
    kp::win::DestroyWindow(client);
    kp::win::DestroyWindow(service);
}

// The teacher reaches the board's setup through the Tools menu: Device
// customization and Electromagnetic pen customization are greyed while only
// the mouse is there, and enabled for a board of the service, where the one
// opens the editor and the other the key command dialog in pen mode, whose
// tool goes into the teacher's file; a solution the frame does not know is
// told instead of nothing happening.
TEST_F(KeyEditorFrame, TheBoardsSetupInTheToolsMenuWorksForABoardOfTheService) {
    ASSERT_EQ(m_builder->LoadConfiguration(), 0);
    ASSERT_EQ(m_builder->LoadUsers(), 1);
    writeSolutions(3);
    CKpMFCMainFrame* frame = makeFrame();
    frame->window()->show();
    QMenu* tools = frame->window()->menuBar()->findChild<QMenu*>(u"Menu12251"_qs);
    ASSERT_NE(tools, nullptr);
    QAction *entry = nullptr, *pen = nullptr;
    for (QAction* a : tools->actions()) {
        if (a->data().toInt() == cmd::ID_KP_DEVICE_SETUP) entry = a;
        if (a->data().toInt() == cmd::ID_ELE_PEN_SETUP) pen = a;
    }
    ASSERT_NE(entry, nullptr) << "the Tools menu has no Device customization";
    EXPECT_EQ(entry->text().remove(u'&'), u"Device customization"_qs);
    ASSERT_NE(pen, nullptr) << "the Tools menu has no Electromagnetic pen customization";
    EXPECT_EQ(pen->text().remove(u'&'), u"Electromagnetic pen customization"_qs);
    CKpDevices* devices = frame->devices();
    ASSERT_NE(devices, nullptr);
    const HWND frameWindow = reinterpret_cast<HWND>(frame->handle());

    // No service: the mouse only, and nothing to customise.
    devices->ClearDevices();
    devices->OpenDevices(frameWindow);
    ASSERT_NE(devices->currentDevice(), nullptr);
    ASSERT_NE(devices->currentDevice()->GetType(), int(kpDeviceUnified));
    frame->idleUpdate();
    EXPECT_FALSE(entry->isEnabled()) << "Device customization without a board";
    EXPECT_FALSE(pen->isEnabled()) << "Electromagnetic pen customization without a board";

    static int solution = 3;
    solution = 3;
    HWND service = kp::win::CreateMessageWindow(u"BestBoardComm"_qs, u"Tev-Quillpost"_qs,
                                                [](HWND, UINT, WPARAM w, LPARAM) -> LRESULT { return w == 226 ? solution : 1; });
    devices->ClearDevices();
    devices->OpenDevices(frameWindow);
    ASSERT_NE(devices->currentDevice(), nullptr);
    ASSERT_EQ(devices->currentDevice()->GetType(), int(kpDeviceUnified));
    devices->ReloadSolutions();
    frame->idleUpdate();
    EXPECT_TRUE(entry->isEnabled()) << "Device customization greyed for a board of the service";
    EXPECT_TRUE(pen->isEnabled()) << "Electromagnetic pen customization greyed for a board of the service";

    // The pen's button: the dialog in pen mode, Undo chosen from its tool list.
    kptest::ScriptedFrameDialogs dialogs;
    frame->setDialogs(&dialogs);
    bool penMode = false;
    dialogs.keyCommand = [&](kp::frame::KpUniFKCmdDlg& d) {
        penMode = d.keyBox()->isHidden() && d.toolButton()->isVisibleTo(&d);
        d.runCommandList = [](kp::frame::CCustomizeCommandsDlg& list) {
            list.initialise();
            QListWidget* commands = list.commandsList();
            for (int i = 0; i < commands->count(); ++i)
                if (commands->item(i)->text() == u"Undo") commands->setCurrentRow(i);
            list.show();
            const QRect place = commands->visualItemRect(commands->currentItem());
            QTest::mouseClick(commands->viewport(), Qt::LeftButton, {}, place.center());
            list.accept();
        };
        d.toolButton()->click();
        return true;
    };
    pen->trigger();
    frame->setDialogs(nullptr);
    EXPECT_TRUE(penMode) << "the pen's button is not set up in pen mode";
    {
        QFile user(m_builder->currentUser()->configFile());
        ASSERT_TRUE(user.open(QIODevice::ReadOnly));
        EXPECT_TRUE(user.readAll().contains("PenButtonFunction=\"ID_KP_EDIT_UNDO\"")) << "the pen's tool is not in the user's file";
    }

    entry->trigger();
    ASSERT_NE(frame->keyEditor(), nullptr) << "no editor";
    EXPECT_TRUE(frame->keyEditor()->isVisible());
    frame->keyEditor()->reject();
    EXPECT_TRUE(frame->window()->isEnabled());

    // A solution the frame does not know: told on the status bar, no editor.
    solution = 9;
    entry->trigger();
    EXPECT_FALSE(frame->keyEditor()->isVisible());
    EXPECT_TRUE(frame->window()->statusBar()->currentMessage().contains(u"solution 9 is not known"_qs))
        << frame->window()->statusBar()->currentMessage().toStdString();
    EXPECT_TRUE(frame->window()->isEnabled());
    devices->ClearDevices();
    kp::win::DestroyWindow(service);
}

// A board key's "Keyboard" action reaches the frame as the whole action text:
// its keys are typed on the desktop's input in order and let go in reverse,
// whatever command names the text may resemble.
TEST_F(KeyEditorFrame, AKeyboardActionOfABoardKeyTypesItsKeys) {
    ASSERT_EQ(m_builder->LoadConfiguration(), 0);
    CKpMFCMainFrame* frame = makeFrame();
    kp::input::RecordingBackend typed;
    kp::frame::setShortcutBackend(&typed);
    IKpDeviceFrame* device = frame;
    device->ExecuteShortcutText(u"Keyboard|Ctrl+Shift+S|Save as|"_qs);
    device->ExecuteShortcutText(u"Keyboard|NULL|NULL|"_qs);
    kp::frame::setShortcutBackend(nullptr);
    QStringList events;
    for (const kp::input::InputEvent& e : typed.events())
        events << QStringLiteral("%1%2").arg(QChar(e.type == kp::input::InputEvent::Type::KeyDown ? u'+' : u'-')).arg(e.key);
    EXPECT_EQ(events, (QStringList{u"+17"_qs, u"+16"_qs, u"+83"_qs, u"-83"_qs, u"-16"_qs, u"-17"_qs}));
}

} // namespace
