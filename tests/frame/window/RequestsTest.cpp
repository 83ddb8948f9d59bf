// Requests that reach the running frame as window messages: a second
// launcher's document hand-over, plug-in commands and documents named in
// the user's registry, the application requests 27 to 36 and the frame
// requests 11 to 39 of the frame's own parts.
#include "frame/KpCommandNames.h"
#include "launcher/KpHandOver.h"
#include "platform/win/KpRegistry.h"
#include "platform/win/KpWindowMessages.h"
#include "tests/frame/window/FrameTestFixture.h"
#include "tests/frame/window/FrameTestItem.h"
#include "tests/frame/window/ScriptedStandardFrameQuestions.h"
#include "tests/support/Waits.h"

#include <QDir>
#include <QRegularExpression>
#include <QToolBar>

using namespace kp::frame;

namespace {

// The events posted so far handled, and those they post in turn.
void settle() { kptest::eventsDrained(); }

class Requests : public kptest::FrameFixture {
protected:
    HWND hwnd() const { return reinterpret_cast<HWND>(m_frame->handle()); }
    void setUserValue(const QString& key, const QString& name, const std::optional<QString>& value) {
        ASSERT_TRUE(kp::win::updateRegistry(kp::win::Hive::CurrentUser, [&](kp::win::RegistryHive& hive) {
            if (value) return hive.setString(key, name, *value);
            hive.deleteValue(key, name);
            return true;
        }));
    }
    // The launcher's hand-over: the path as copy data, then the posted open request.
    LRESULT handOver(const QString& path, ULONG_PTR kind = kp::launcher::kCopyDataDocumentPath) {
        // An empty path is what a broken launcher could send: a block of zeros.
        QByteArray block = path.isEmpty() ? QByteArray(kp::launcher::kHandOverBytes, '\0') : *kp::launcher::handOverBlock(path);
        COPYDATASTRUCT data;
        data.dwData = kind;
        data.cbData = kp::launcher::kHandOverBytes;
        data.lpData = block.data();
        return kp::win::SendMessage(hwnd(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    }
    QString savedLesson(const QString& name) {
        const QString path = file(name);
        kp::ComPtr<IKpPresentation> doc;
        EXPECT_EQ(createPresentation(doc.put()), S_OK);
        EXPECT_EQ(doc->FileNew(), S_OK);
        EXPECT_EQ(doc->FileSaveAs(path), S_OK);
        doc->FileClose();
        return path;
    }
    bool toolBarShown(int32_t id) const {
        auto* bar = m_frame->window()->findChild<QToolBar*>(subjectBarName(id));
        return bar && bar->isVisible();
    }
    static QString subjectBarName(int32_t id) {
        QString name;
        GetCommandNameTable().GetKey(id, &name);
        return name;
    }
};

TEST_F(Requests, PluginCommandsFromTheRegistryMustBeKnownCommands) {
    makeFrame();
    const QString key = u"SOFTWARE\\kpmsg"_qs;
    const struct {
        const char* name;
        std::optional<QString> value;
        QStringList sent;
    } cases[] = {
        {"a plug-in's command", u"MathematicsPlugIn.ID_TOOL_RULER"_qs, {"plugin:1:MathematicsPlugIn.ID_TOOL_RULER"}},
        {"no value: an empty command", std::nullopt, {"plugin:1:"}},
        {"256 characters: empty", u"MathematicsPlugIn."_qs + QString(238, u'A'), {"plugin:1:"}},
        {"a command nobody registered", u"MathematicsPlugIn.ID_NOT_A_COMMAND"_qs, {}},
        {"no plug-in name", u".ID_TOOL_RULER"_qs, {}},
        {"a plug-in name with other characters", u"$(rm -rf ~).ID_TOOL_RULER"_qs, {}},
    };
    for (const auto& c : cases) {
        setUserValue(key, u"msgbody"_qs, c.value);
        m_events->plugin.clear();
        EXPECT_EQ(kp::win::SendMessage(hwnd(), kWmPluginCommandRequest, 0, 0), 1) << c.name;
        EXPECT_EQ(m_events->plugin, c.sent) << c.name;
    }
    // The frame only reads the value.
    EXPECT_TRUE(kp::win::readRegistry(kp::win::Hive::CurrentUser).string(key, u"msgbody"_qs).has_value());
}

TEST_F(Requests, OpenFileRequestOpensTheNamedDocumentOnly) {
    CKpMFCMainFrame* frame = makeFrame();
    const QString lesson = savedLesson(u"Cloud.tev"_qs);
    const QString key = u"SOFTWARE\\BrevCloud"_qs;
    setUserValue(key, u"FilePath"_qs, QString());
    EXPECT_EQ(kp::win::SendMessage(hwnd(), kWmOpenFileRequest, 0, 0), 0);
    EXPECT_TRUE(frame->currentDocumentPath().isEmpty());
    setUserValue(key, u"FilePath"_qs, std::nullopt);
    EXPECT_EQ(kp::win::SendMessage(hwnd(), kWmOpenFileRequest, 0, 0), 0);
    EXPECT_TRUE(frame->currentDocumentPath().isEmpty());
    setUserValue(key, u"FilePath"_qs, lesson);
    EXPECT_EQ(kp::win::SendMessage(hwnd(), kWmOpenFileRequest, 0, 0), 0);
    EXPECT_EQ(QFileInfo(frame->currentDocumentPath()).canonicalFilePath(), QFileInfo(lesson).canonicalFilePath());
}

TEST_F(Requests, HandedOverDocumentsOpenOnceInTabs) {
    CKpMFCMainFrame* frame = makeFrame(true);
    const QString lesson = savedLesson(u"Fractions.tev"_qs);
    // Request 27 before any hand-over: nothing.
    kp::win::PostMessage(hwnd(), kWmAppRequest, 27, 0);
    settle();
    EXPECT_EQ(frame->documentCount(), 1);
    // Copy data of another kind is not kept.
    handOver(lesson, 26);
    EXPECT_TRUE(frame->passedPath().isEmpty());
    handOver(lesson);
    EXPECT_EQ(frame->passedPath(), lesson);
    EXPECT_EQ(frame->documentCount(), 1) << "the copy alone opens nothing";
    kp::win::PostMessage(hwnd(), kWmAppRequest, 27, 0);
    settle();
    EXPECT_EQ(frame->documentCount(), 2);
    EXPECT_EQ(frame->currentDocumentPath(), lesson);
    EXPECT_EQ(frame->documentTitles().at(1), u"Fractions");
    EXPECT_EQ(frame->uiStateCommand(), 35335) << "an opened lesson shows in the state the frame was in";
    // Besides the "FileChange" of each tab that became current, one opening.
    QStringList opened = m_events->fileEvents;
    opened.removeAll(u"FileChange|"_qs);
    EXPECT_EQ(opened, QStringList{u"FileOpen|"_qs + lesson});
    // The same document again: its tab comes forward, nothing opens twice.
    frame->activateDocument(0);
    handOver(lesson);
    kp::win::PostMessage(hwnd(), kWmAppRequest, 27, 0);
    settle();
    EXPECT_EQ(frame->documentCount(), 2);
    EXPECT_EQ(frame->currentDocument(), 1);
    // A file that is gone: its new tab is closed again.
    kptest::scriptedQuestions(*frame).file = [](bool, const QString&) { return QString(); };
    QFile::remove(lesson);
    handOver(file(u"Gone.tev"_qs));
    kp::win::PostMessage(hwnd(), kWmAppRequest, 27, 0);
    settle();
    EXPECT_EQ(frame->documentCount(), 2);
}

TEST_F(Requests, ApplicationRequestsByCode) {
    CKpMFCMainFrame* frame = makeFrame();
    // 36: the device-command block, only 0 and 1 count.
    const struct { LPARAM argument; bool blocked; } blocks[] = {{1, true}, {2, true}, {0, false}, {-1, false}, {1, true}};
    for (const auto& b : blocks) {
        kp::win::SendMessage(hwnd(), kWmAppRequest, 36, b.argument);
        EXPECT_EQ(frame->deviceCommandsBlocked(), b.blocked) << b.argument;
    }
    // 31: save as the menu does; a new lesson asks for a name (a dated one is proposed).
    QString proposed;
    const QString target = file(u"Saved.tev"_qs);
    kptest::scriptedQuestions(*frame).file = [&](bool save, const QString& name) {
        EXPECT_TRUE(save);
        proposed = name;
        return target;
    };
    EXPECT_EQ(kp::win::SendMessage(hwnd(), kWmAppRequest, 31, 0), 0);
    EXPECT_TRUE(QFileInfo(target).size() > 0);
    EXPECT_TRUE(QRegularExpression(u"^\\d{4}(-\\d{1,2}){5}\\.tev$"_qs).match(proposed).hasMatch()) << proposed.toStdString();
    // 30 with 0: a new lesson as the menu's new.
    EXPECT_EQ(kp::win::SendMessage(hwnd(), kWmAppRequest, 30, 0), 0);
    EXPECT_TRUE(frame->currentDocumentPath().isEmpty());
    EXPECT_EQ(m_events->fileEvents.last(), u"FileNew|");
    // 28: subject toolbars by mask, through the main-frame object.
    EXPECT_EQ(kp::win::SendMessage(hwnd(), kWmAppRequest, 28, 0x18), 0);
    settle();
    EXPECT_TRUE(toolBarShown(13056));
    EXPECT_TRUE(toolBarShown(13057));
    EXPECT_FALSE(toolBarShown(13052));
    // Unknown codes: nothing, answer 0.
    EXPECT_EQ(kp::win::SendMessage(hwnd(), kWmAppRequest, 12345, 7), 0);
    // While the main interface is off every request is dropped.
    kp::win::SendMessage(hwnd(), kWmAppRequest, 36, 0);
    m_builder->mainUIEnabled = false;
    kp::win::SendMessage(hwnd(), kWmAppRequest, 36, 1);
    EXPECT_FALSE(frame->deviceCommandsBlocked());
    m_builder->mainUIEnabled = true;
    // 33: the frame closes as for WM_CLOSE.
    EXPECT_EQ(kp::win::SendMessage(hwnd(), kWmAppRequest, 33, 0), 0);
    EXPECT_FALSE(frame->window()->isVisible());
}

TEST_F(Requests, SubjectBarsNewLessonsAndClosingByRequest) {
    CKpMFCMainFrame* frame = makeFrame();
    // 28 then 29 with the same mask: shown, then hidden again.
    kp::win::SendMessage(hwnd(), kWmAppRequest, 28, 0x18);
    settle();
    ASSERT_TRUE(toolBarShown(13057));
    kp::win::SendMessage(hwnd(), kWmAppRequest, 29, 0x10);
    settle();
    EXPECT_TRUE(toolBarShown(13056));
    EXPECT_FALSE(toolBarShown(13057));
    // 30 with an argument: the lesson is replaced by a new one, and desktop mode gives the desktop back.
    const QString lesson = savedLesson(u"Weather.tev"_qs);
    ASSERT_EQ(frame->FileOpen(nullptr, lesson), S_OK);
    m_builder->orvaneMode = true; // the edition that annotates over the desktop
    frame->OnFrameCommand(35334);
    frame->OnFrameCommand(37028); // annotating over the desktop
    ASSERT_TRUE(frame->IsDesktopAnnotating());
    EXPECT_EQ(kp::win::SendMessage(hwnd(), kWmAppRequest, 30, 1), 0);
    EXPECT_TRUE(frame->currentDocumentPath().isEmpty());
    EXPECT_TRUE(frame->IsDesktopMouseMode());
    // 32: every document closed (the one lesson is emptied).
    ASSERT_EQ(frame->FileOpen(nullptr, lesson), S_OK);
    EXPECT_EQ(kp::win::SendMessage(hwnd(), kWmAppRequest, 32, 0), 0);
    EXPECT_TRUE(frame->currentDocumentPath().isEmpty());
    // 34 and 35 belong to an office document, which this frame does not annotate: nothing happens.
    m_events->fileEvents.clear();
    EXPECT_EQ(kp::win::SendMessage(hwnd(), kWmAppRequest, 34, 1), 0);
    EXPECT_EQ(kp::win::SendMessage(hwnd(), kWmAppRequest, 35, 0), 0);
    EXPECT_TRUE(m_events->fileEvents.isEmpty());
    // 27 after an empty hand-over: nothing is opened (not even the path handed over before).
    handOver(lesson);
    handOver(QString());
    EXPECT_TRUE(frame->passedPath().isEmpty());
    kp::win::PostMessage(hwnd(), kWmAppRequest, 27, 0);
    settle();
    EXPECT_TRUE(m_events->fileEvents.isEmpty());
    EXPECT_EQ(frame->documentCount(), 1);
}

TEST_F(Requests, FrameRequestsOfTheFramesOwnParts) {
    CKpMFCMainFrame* frame = makeFrame();
    // 11: the font name, cut to 31 characters; only this process's parts may pass a text's
    // address (another process's request is refused: ForeignRequests).
    const QString longName = u"A font name of exactly forty characters!"_qs;
    ASSERT_EQ(longName.size(), 40);
    const QString other = u"Other"_qs;
    kp::win::SendMessage(hwnd(), kWmFrameRequest, 11, reinterpret_cast<LPARAM>(&other));
    EXPECT_EQ(frame->frameFontName(), other) << "a module of this process sends through the message layer";
    frame->sendMessage(kWmFrameRequest, 11, reinterpret_cast<intptr_t>(&longName));
    EXPECT_EQ(frame->frameFontName(), longName.left(31));
    frame->sendMessage(kWmFrameRequest, 11, 0);
    EXPECT_EQ(frame->frameFontName(), longName.left(31));
    frame->sendMessage(kWmFrameRequest, 12, 28);
    EXPECT_EQ(frame->frameFontHeight(), 28);

    // 32 / 33: subject toolbars by mask; 0x18 is the Chinese and English bars only.
    frame->sendMessage(kWmFrameRequest, 32, 0x18);
    for (int32_t id : {13052, 13053, 13054}) EXPECT_FALSE(toolBarShown(id)) << id;
    EXPECT_TRUE(toolBarShown(13056));
    EXPECT_TRUE(toolBarShown(13057));
    frame->sendMessage(kWmFrameRequest, 33, 0x10 | 0x100);
    EXPECT_TRUE(toolBarShown(13056));
    EXPECT_FALSE(toolBarShown(13057));

    // 39: the text box being edited (posted by the text tool); other items leave it as it was.
    auto box = kptest::SlideItem::make(1, u"KpTextBoard"_qs);
    box->put_StateType(StateEdit);
    auto stroke = kptest::SlideItem::make(2);
    frame->postMessage(kWmFrameRequest, 39, reinterpret_cast<intptr_t>(static_cast<IKpPrimitiveItem*>(box.get())));
    settle();
    EXPECT_EQ(frame->editedTextBox(), static_cast<IKpPrimitiveItem*>(box.get()));
    EXPECT_TRUE(frame->textBoxEditing());
    frame->postMessage(kWmFrameRequest, 39, reinterpret_cast<intptr_t>(static_cast<IKpPrimitiveItem*>(stroke.get())));
    settle();
    EXPECT_EQ(frame->editedTextBox(), static_cast<IKpPrimitiveItem*>(box.get()));
    frame->postMessage(kWmFrameRequest, 39, 0);
    settle();
    EXPECT_EQ(frame->editedTextBox(), nullptr);
    // The text tool of the loaded server posts it through the message layer: taken.
    kp::win::PostMessage(hwnd(), kWmFrameRequest, 39, reinterpret_cast<LPARAM>(static_cast<IKpPrimitiveItem*>(box.get())));
    settle();
    EXPECT_EQ(frame->editedTextBox(), static_cast<IKpPrimitiveItem*>(box.get()));
    frame->postMessage(kWmFrameRequest, 39, 0);
    settle();
}

} // namespace
