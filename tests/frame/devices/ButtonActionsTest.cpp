// Function keys and pen buttons (message 1426): lookups in the solutions,
// captions beside the board edge, and what each action kind runs.
#include "DeviceTestKit.h"

#include "support/TempRoot.h"

#include <QFile>
#include <QTemporaryDir>

using namespace devtest;

namespace {

// The device reads its key solutions from the test data folder, and tests press keys through
// press() and compare the frame's log. A test that changes the configuration files has to call
// ReloadSolutions again.
class ButtonActionsTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        // The folder must be set before ReloadSolutions below, which reads the solutions from it.
        frame.configFolder = QStringLiteral(KP_DEVICE_TEST_DATA "/");
        service = std::make_unique<FakeService>();
        dev = std::make_unique<KpUnifiedDevice>(&frame, client);
        ASSERT_TRUE(dev->Open());
        dev->ReloadSolutions();
        sink = RecordingSink::create();
    }
    void TearDown() override {
        dev.reset();
        service.reset();
        DeviceTest::TearDown();
    }
    // wParam: solution * 2 (+1 when only touched); lParam: key * 10000 + position.
    QStringList press(int solution, int key, int position, bool touch, HRESULT* result = nullptr) {
        frame.log.clear();
        // Touching key 51 of solution 2 at position 300 gives wParam 5 and lParam 510300. The
        // position has to stay below 10000, or it would spill into the key number.
        const HRESULT hr = dev->OnButtonMessage(WPARAM(solution * 2 + (touch ? 1 : 0)), LPARAM(key * 10000 + position), sink.get());
        if (result) *result = hr;
        return frame.log;
    }

    std::unique_ptr<FakeService> service;
    std::unique_ptr<KpUnifiedDevice> dev;
    kp::ComPtr<RecordingSink> sink;
};

} // namespace

// Keys 1, 51 and 151 lead to the same action and differ only in where it runs: x is 0 for keys 1
// and 151 and 1820 for key 51. Only tool commands bring the frame to the foreground first; key
// strokes, addresses and files do not. A key without a usable action returns E_FAIL and logs
// nothing.
TEST_F(ButtonActionsTest, PressedKeysRunTheirActions) {
    const struct {
        int solution, key;
        bool mouse;
        HRESULT result;
        QStringList log;
    } cases[] = {
        {2, 1, false, S_OK, {"Foreground", "Command 36100 '' 5 (0,540)"}},
        {2, 51, false, S_OK, {"Foreground", "Command 36100 '' 5 (1820,540)"}},
        {2, 151, false, S_OK, {"Foreground", "Command 36100 '' 5 (0,540)"}}, // the second board's keys
        {2, 1, true, S_OK, {"Keys 'Keyboard|PageUp|Previous page|'"}},
        {2, 3, true, S_OK, {"Open 'http://example.org/board'"}},
        {2, 5, false, S_OK, {"Open '/tmp/lesson.tev'"}},
        {2, 103, false, E_FAIL, {}}, // no action for the application
        {2, 77, false, E_FAIL, {}},
        {6, 17, false, E_FAIL, {}},  // "NULL" action
        {2, 0, false, S_OK, {"Foreground", "Command 36300 '' 5 (0,540)"}},
    };
    for (const auto& c : cases) {
        // Selects which of a key's actions applies: key 1 runs a tool when this is false and sends
        // PageUp when it is true.
        frame.desktopMouse = c.mouse;
        HRESULT hr = 0;
        EXPECT_EQ(press(c.solution, c.key, 300, false, &hr), c.log) << c.solution << " " << c.key;
        EXPECT_EQ(hr, c.result) << c.key;
    }
}

// With twin boards the captions span two areas 1920 wide. Key 201 is at the right edge of the left
// board (1870), key 151 at the left edge of the right board (1920), and key 51 at the far right,
// 1920 + 1870 = 3790. A key without an action shows no caption.
TEST_F(ButtonActionsTest, TouchedKeysShowTheirCaptionBesideTheEdge) {
    const struct {
        const char* twin;
        int key;
        QStringList log;
    } cases[] = {
        {"", 1, {"Tip 'Previous page' (0,285)"}},
        {"", 51, {"Tip 'Previous page' (10000,285)"}},
        {"1", 51, {"Tip 'Previous page' (3790,285)"}},
        {"1", 201, {"Tip 'Previous page' (1870,285)"}},
        {"1", 151, {"Tip 'Previous page' (1920,285)"}},
        {"", 77, {}},
    };
    for (const auto& c : cases) {
        frame.options[QStringLiteral("BO_Twinpane")] = QLatin1String(c.twin);
        EXPECT_EQ(press(2, c.key, 300, true), c.log) << c.twin << " " << c.key;
    }
    // The young pupil frame shows no caption, even for key 1, which had one in the first row.
    frame.kind = KpFrameKind::YoungPupil;
    EXPECT_EQ(press(2, 1, 300, true), QStringList{});
}

// The point stays local to the board: keys 51 and 201 both run at x 1820, though their captions
// are 1920 apart. The board number is what tells them apart. Without the option, the same keys run
// a plain command with no board.
TEST_F(ButtonActionsTest, TwinBoardsRunToolsOnTheBoardOfTheKey) {
    frame.options[QStringLiteral("BO_Twinpane")] = QStringLiteral("1");
    EXPECT_EQ(press(2, 51, 300, false), (QStringList{"Foreground", "Twin 36100 board 1 (1820,540)"}));
    EXPECT_EQ(press(2, 201, 300, false), (QStringList{"Foreground", "Twin 36100 board 4 (1820,540)"}));
    EXPECT_EQ(press(2, 1, 300, false), (QStringList{"Foreground", "Twin 36100 board 0 (0,540)"}));
    frame.twinLayout = true;
    EXPECT_EQ(press(2, 151, 300, false), (QStringList{"Foreground", "Twin 36100 board 3 (0,540)"}));
}

// A document turns keys 4 and 5 into 36200 and 36201 instead of the tool command. Office
// annotation comes before that: the fourth row has a document too, yet nothing runs.
TEST_F(ButtonActionsTest, SolutionSixFollowsDesktopAnnotationAndOfficeDocuments) {
    const struct {
        bool desktop, annotating, office, doc;
        int key;
        QStringList log;
    } cases[] = {
        {true, true, false, false, 4, {}},                                              // previous: nothing
        {true, true, false, true, 4, {"Foreground", "Command 36200 '' 5 (0,540)"}},     // PowerPoint previous
        {false, false, false, true, 5, {"Foreground", "Command 36201 '' 5 (0,540)"}},   // PowerPoint next
        {false, false, true, true, 5, {}},                                              // office annotation: no tools
        {false, false, false, false, 4, {"Foreground", "Command 36100 '' 5 (0,540)"}},
        {true, true, false, false, 2, {}},                                              // background colour
    };
    for (const auto& c : cases) {
        // All four frame states are written for each row, so none carries over from the row
        // before.
        frame.uiState = c.desktop ? 35334 : 0;
        frame.desktopAnnotating = c.annotating;
        frame.officeAnnotating = c.office;
        frame.officeDoc = c.doc;
        EXPECT_EQ(press(6, c.key, 300, false), c.log) << c.key << " " << c.doc;
    }
}

// Three states refuse a key: an open message box, an open pen contact and office annotation. Each
// is undone before the next is tried, and the same key works at the end, so a refusal leaves
// nothing locked.
TEST_F(ButtonActionsTest, RefusalsAndTheNextKeyWorks) {
    HRESULT hr = 0;
    frame.messageBox = true;
    EXPECT_EQ(press(2, 1, 300, false, &hr), QStringList{});
    EXPECT_EQ(hr, E_FAIL);
    frame.messageBox = false;
    // High word 4 opens a contact; the message with 3 further down closes it. Without that, the
    // later checks would fail because of the contact and not for their own reason.
    dev->OnPenPointMessage(WPARAM((4 << 16) + 1), 1, sink.get());
    EXPECT_EQ(press(2, 1, 300, false, &hr), QStringList{});
    EXPECT_EQ(hr, E_FAIL);
    dev->OnPenPointMessage(WPARAM((3 << 16) + 1), 1, sink.get());
    frame.officeAnnotating = true;
    EXPECT_EQ(press(2, 1, 300, false, &hr), QStringList{});
    EXPECT_EQ(hr, E_FAIL);
    frame.officeAnnotating = false;
    // The two entries are the foreground call and the command.
    EXPECT_EQ(press(2, 1, 300, false, &hr).size(), 2);
    EXPECT_EQ(hr, S_OK);
    // A negative key code from a bad sender is dropped.
    EXPECT_EQ(dev->OnButtonMessage(4, -5, sink.get()), E_FAIL);
}

TEST_F(ButtonActionsTest, ThePenButtonCommandIsChosenSavedAndLoaded) {
    kptest::TempRoot& root = m_root;
    const QString user = root.file("Teacher.Config.xml");
    {
        // The inner scope closes the file, so its text is on disk before the device reads or
        // rewrites it. The root element is empty, so saving has to create the Devices and
        // DevicePenButton elements.
        QFile f(user);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<User/>");
    }
    frame.userConfig = user;
    // This changes on a device that is already open and still takes effect, so the board type is
    // asked for at each setup and not kept from Open.
    service->answers[224] = 2; // not an EM board: no setup, and the teacher is told
    dev->ShowPenButtonSetup();
    EXPECT_EQ(frame.log, QStringList{"Notice 'Only the pen of an electromagnetic board has a button to set up'"});
    frame.log.clear();
    service->answers[224] = 1;
    // The text the fake dialog hands back as the teacher's choice. Only its second field, the
    // command id, is kept and saved.
    frame.penChoice = QStringLiteral("Tools|ID_ITEM_SELECT|Select|");
    dev->ShowPenButtonSetup();
    // The dialog is opened with the current command, which is the default here because the user
    // file holds none.
    EXPECT_EQ(frame.log, QStringList{"PenDialog 'Tools|ID_SLIDE_TRANSFORMER_ROVE|PenFunction|'"});
    EXPECT_EQ(dev->penButtonCommand(), QStringLiteral("ID_ITEM_SELECT"));
    // Reads the file back from disk, which shows that the choice was saved and not just held by
    // the device.
    const kp::xml::Document saved = kp::xml::Document::fromFile(user);
    EXPECT_EQ(saved.documentElement().firstChildElement("Devices").firstChildElement("DevicePenButton")
                  .attributeOr("PenButtonFunction", {}),
              QStringLiteral("ID_ITEM_SELECT"));
    // Event 22 runs it.
    frame.log.clear();
    // In the board event tests this event runs 36521, the default; here it has to follow the new
    // choice.
    dev->OnBoardEventMessage(22, LPARAM(7 * 65536 + 8), sink.get());
    EXPECT_EQ(frame.log, QStringList{"Command 37371 '' 5 (7,8)"});
    // Back to the default removes the attribute; a fresh device reads it.
    frame.penChoice = QStringLiteral("Tools|ID_SLIDE_TRANSFORMER_ROVE|x|");
    dev->ShowPenButtonSetup();
    // The default is stored as no attribute at all, so a missing attribute and the default mean
    // the same.
    EXPECT_FALSE(kp::xml::Document::fromFile(user).documentElement().firstChildElement("Devices")
                     .firstChildElement("DevicePenButton").hasAttribute("PenButtonFunction"));
    frame.userConfig = QStringLiteral(KP_DEVICE_TEST_DATA "/User.Config.xml");
    // The command was back at the default before this call, so the value checked next can only
    // have come from the other user file.
    dev->ReloadSolutions();
    EXPECT_EQ(dev->penButtonCommand(), QStringLiteral("ID_ITEM_SELECT"));
    // The user's override of solution 2 button 0 in mouse mode.
    frame.desktopMouse = true;
    EXPECT_EQ(press(2, 0, 300, false), QStringList{"Keys 'Keyboard|Ctrl+Z|Undo|'"});
}

TEST_F(ButtonActionsTest, WebAddressesAreLowerCasedAndGetAScheme) {
    const struct {
        const char* content;
        const char* opened;
    } cases[] = {{"Example.ORG/board", "http://example.org/board"},
                 {"HTTP://Board.Example/Page", "http://board.example/page"},
                 {"https://Secure.Example/", "https://secure.example/"}};
    // The address is stored as the key's MouseMode action, so the frame has to be in mouse mode
    // for the key to open it.
    frame.desktopMouse = true;
    for (const auto& c : cases) {
        // The address becomes the second field of the action text. The change applies to the next
        // press without a reload.
        ASSERT_TRUE(dev->solutions()->SetButtonAction(2, 3, QStringLiteral("MouseMode"),
                                                      QStringLiteral("Internet|%1|Site|").arg(QLatin1String(c.content))));
        EXPECT_EQ(press(2, 3, 300, false), QStringList{QStringLiteral("Open '%1'").arg(QLatin1String(c.opened))});
    }
}

// A file name or address holding "|" in a stored key (the separator of the
// action text's fields) never runs as the text before it: the key does
// nothing, and the keys beside it keep their actions.
TEST_F(ButtonActionsTest, AStoredFieldHoldingTheSeparatorRunsNothing) {
    QTemporaryDir config;
    // The file is copied under the name the device loads from its config folder.
    ASSERT_TRUE(QFile::copy(QStringLiteral(KP_KEY_SOLUTION_CRASHES "/bar-in-file-name.xml"),
                            config.filePath(QStringLiteral("UnifiedDevice.xml"))));
    // QTemporaryDir gives its path without a trailing slash, but the config folder is set with
    // one.
    frame.configFolder = config.path() + QLatin1Char('/');
    dev->ReloadSolutions();
    // Starts as S_OK, so the E_FAIL checked below has to come from the press itself.
    HRESULT hr = S_OK;
    EXPECT_EQ(press(2, 5, 300, false, &hr), QStringList{});
    EXPECT_EQ(hr, E_FAIL);
    EXPECT_EQ(press(2, 6, 300, false, &hr), QStringList{});
    EXPECT_EQ(hr, E_FAIL);
    EXPECT_EQ(press(2, 0, 300, false), (QStringList{"Foreground", "Command 36300 '' 5 (0,540)"}));
    // Nor can the editor give a key such an action.
    EXPECT_FALSE(dev->solutions()->SetButtonAction(2, 0, QStringLiteral("WriteMode"),
                                                   QStringLiteral("Run|/tmp/a|b.pdf|/tmp/a|b.pdf|")));
    // The refused edit must leave the earlier action of the key in place, not an empty one.
    EXPECT_EQ(press(2, 0, 300, false), (QStringList{"Foreground", "Command 36300 '' 5 (0,540)"}));
}
