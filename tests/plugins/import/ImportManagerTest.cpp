// The import plug-in object between a frame that fires its events: the
// import command, the filter the options give, the importer by extension,
// the presentation sink and the button's proxy.
#include "plugins/import/shell/KpIWBRelatedManager.h"

#include "ImportFakes.h"
#include "support/KpTestApp.h"

#include <gtest/gtest.h>

using namespace kp::tiberel;

namespace {

// Drives the import plug-in from the outside: the fixture connects it to a fake application, tests
// fire frame events and then look at what it did. The importer table, the file dialog and the
// message hook are shared by the whole process, and the fixture puts recorders in their place, so
// no document is read and no dialog opens. A command thus runs from the fired event through the
// dialog's prepared answer to an importer that only notes its name and path. The presentation with
// events gives the plug-in's second sink something to attach to.
class PresentationWithEvents
    : public kp::ComObject<PresentationWithEvents, kptest::PresentationStub, kp::ConnectionPointContainerImpl> {
public:
    kp::DispatchConnectionPoint events{this, kp::iidOf<_IPresentationEvents>()};
};

// `answer` is the path the dialog returns, with an empty text standing for a dialog closed without
// a choice. `manager` is declared after the objects it connects to, so it is destroyed before
// them.
struct Manager : ::testing::Test {
    kp::ComPtr<importtest::TestFrame> frame = importtest::TestFrame::create();
    kp::ComPtr<kptest::FakeApplication> application = kptest::FakeApplication::create();
    kp::ComPtr<PresentationWithEvents> presentation = PresentationWithEvents::create();
    kp::ComPtr<CIWBRelatedManager> manager = CIWBRelatedManager::create();
    QStringList imported;  // "<extension importer>:<path>"
    QStringList filters;
    QString answer;

    Manager() {
        kptest::ensureWidgetApp();
        application->mainFrame = kp::ComPtr<IKpMainFrame>(static_cast<IKpMainFrame*>(frame.get()));
        application->keepsPresentation = true;
        application->current = kp::ComPtr<IKpPresentation>(static_cast<IKpPresentation*>(presentation.get()));
        // Tests here remove entries from the table, so it is brought back to its initial state
        // before the recorders go in.
        resetDocumentImporters();
        for (const char* kind : {"iwb", "ppt", "pptx", "doc", "docx", "xls", "xlsx", "pdf"}) {
            const QString k = QString::fromLatin1(kind);
            // `k` is captured by value because it ends with the loop step. `this` is captured too,
            // so these entries must not stay in the table longer than the fixture lives.
            documentImporters()[k] = [this, k](IKpApplication*, const QString& path) {
                imported << k + QLatin1Char(':') + path;
                return 1;
            };
        }
        // Each opening adds a filter, so an empty `filters` proves that no dialog was opened.
        openDocumentDialog() = [this](const QString&, const QString& filter) {
            filters << filter;
            return answer;
        };
        importMessage() = [](const QString&) {};
        // Connecting comes last, since the plug-in looks for the frame and the active presentation
        // at this point. EXPECT is used because a constructor cannot contain gtest's ASSERT.
        EXPECT_EQ(manager->OnConnection(static_cast<IKpApplication*>(application.get())), S_OK);
    }
    ~Manager() override {
        // The destructor body runs before the members go, so the frame and the presentation still
        // exist while the sinks are detached.
        manager->OnDisConnection();
        resetDocumentImporters();
    }
    void notify(int code, const QString& text) {
        frame->fire(kp::mainframe_events::PluginNotify, {KpVariant(int32_t(code)), KpVariant(text)});
    }
};

// The extension picks the importer whatever its case, while the path is passed on unchanged:
// "/d/Lesson.IWB" is recorded as "iwb:/d/Lesson.IWB". An unknown extension, a missing one and an
// empty path run nothing.
TEST_F(Manager, TheImportCommandRunsTheImporterOfTheExtension) {
    const struct {
        const char* chosen;
        const char* importer;
    } cases[] = {{"/d/Lesson.IWB", "iwb"}, {"/d/Deck.PPTX", "pptx"}, {"/d/old.ppt", "ppt"}, {"/d/typed.doc", "doc"},
                 {"/d/a.docx", "docx"},    {"/d/b.xls", "xls"},       {"/d/c.xlsx", "xlsx"},  {"/d/e.pdf", "pdf"},
                 {"/d/notes.txt", nullptr}, {"/d/noextension", nullptr}, {"", nullptr}};
    for (const auto& c : cases) {
        imported.clear();
        answer = QString::fromUtf8(c.chosen);
        notify(pluginExecute, kImportCommand);
        if (c.importer) EXPECT_EQ(imported, QStringList{QString::fromUtf8(c.importer) + QLatin1Char(':') + answer}) << c.chosen;
        else EXPECT_TRUE(imported.isEmpty()) << c.chosen;
    }
    // Other notifications do nothing.
    imported.clear();
    // A path that could be imported is ready, so an empty `imported` below comes from the
    // notification being ignored and not from a missing choice. `filters` is cleared because the
    // cases above opened the dialog.
    answer = QStringLiteral("/d/Lesson.iwb");
    filters.clear();
    notify(pluginUpdateUI, kImportCommand);
    // The command must match as a whole and in its case: a prefix or lower-case letters make it a
    // different one.
    notify(pluginExecute, QStringLiteral("Tiberel.") + kImportCommand);
    notify(pluginExecute, kImportCommand.toLower());
    EXPECT_TRUE(imported.isEmpty());
    EXPECT_TRUE(filters.isEmpty());
}

// "00", "false", an empty text and "1" all leave an import on. With both switched off the
// whiteboard filter is still offered, and no switch touches the PDF entry.
TEST_F(Manager, OnlyTheDigitZeroSwitchesAnImportOff) {
    // The PDF the import takes is offered with the others.
    const QString all = QStringLiteral("All Support Files(*.ppt,*.pptx,*.iwb,*.pdf)|*.ppt;*.pptx;*.iwb;*.pdf|PPT Files(*.ppt,*.pptx)|"
                                       "*.ppt;*.pptx;|IWB Files(*.iwb)|*.iwb|PDF Files(*.pdf)|*.pdf||");
    // A filter is a chain of label and pattern pairs split by "|" and closed by "||". The group
    // for all files appears only when both PowerPoint and whiteboard files are offered. The texts
    // are compared exactly, down to the semicolon after the last pattern.
    const QString iwbOnly = QStringLiteral("IWB Files(*.iwb)|*.iwb;|PDF Files(*.pdf)|*.pdf||");
    const QString pptOnly = QStringLiteral("PPT Files(*.ppt,*.pptx)|*.ppt;*.pptx;|PDF Files(*.pdf)|*.pdf||");
    const struct {
        const char* ppt;  // nullptr: absent
        const char* iwb;
        QString filter;
    } cases[] = {{nullptr, nullptr, all}, {"0", nullptr, iwbOnly}, {"0", "0", iwbOnly},   {nullptr, "0", pptOnly},
                 {"00", "false", all},    {"", "", all},           {"1", "0", pptOnly}};
    for (const auto& c : cases) {
        // A null in the table means the key is absent, which is a different case from a key with
        // an empty text, so keys of the previous case must go.
        application->switches.clear();
        if (c.ppt) application->switches[QStringLiteral("BO_Tiberel_SUPPORT_PPTIMPORT")] = QString::fromUtf8(c.ppt);
        if (c.iwb) application->switches[QStringLiteral("BO_Tiberel_SUPPORT_IWBIMPORT")] = QString::fromUtf8(c.iwb);
        EXPECT_EQ(importFilter(static_cast<IKpApplication*>(application.get())), c.filter)
            << (c.ppt ? c.ppt : "-") << " " << (c.iwb ? c.iwb : "-");
    }
    // Without a PowerPoint importer here, only whiteboard files are offered.
    application->switches.clear();
    // With the switches cleared, the importer table alone decides what is offered.
    documentImporters().remove(QStringLiteral("ppt"));
    documentImporters().remove(QStringLiteral("pptx"));
    EXPECT_EQ(importFilter(static_cast<IKpApplication*>(application.get())), iwbOnly);
    // Each label loses its bracket and gets one built from the patterns: "PPT Files(*.ppt,*.pptx)"
    // with "*.ppt;*.pptx;" becomes "PPT Files (*.ppt *.pptx)". The trailing semicolon leaves no
    // empty pattern behind.
    EXPECT_EQ(qtFilter(all), QStringLiteral("All Support Files (*.ppt *.pptx *.iwb *.pdf);;"
                                            "PPT Files (*.ppt *.pptx);;IWB Files (*.iwb);;PDF Files (*.pdf)"));
    // The two PowerPoint importers are still gone, so only the whiteboard entry is left.
    documentImporters().remove(QStringLiteral("pdf"));
    EXPECT_EQ(importFilter(static_cast<IKpApplication*>(application.get())), QStringLiteral("IWB Files(*.iwb)|*.iwb;||"))
        << "no PDF is offered without its importer";
}

TEST_F(Manager, SinksFollowTheFrameAndTheActivePresentation) {
    EXPECT_TRUE(manager->frameSinkConnected());
    EXPECT_TRUE(manager->presentationSinkConnected());
    frame->fire(kp::mainframe_events::ChangeActivePresentation, {KpVariant(QStringLiteral("before"))});
    EXPECT_TRUE(manager->presentationSinkConnected()); // the type text is exact
    // "Before" lets go of the presentation being left; "After" attaches to the one the application
    // then holds.
    frame->fire(kp::mainframe_events::ChangeActivePresentation, {KpVariant(QStringLiteral("Before"))});
    EXPECT_FALSE(manager->presentationSinkConnected());
    frame->fire(kp::mainframe_events::ChangeActivePresentation, {KpVariant(QStringLiteral("After"))});
    EXPECT_TRUE(manager->presentationSinkConnected());
    manager->OnDisConnection();
    EXPECT_FALSE(manager->frameSinkConnected());
    EXPECT_FALSE(manager->presentationSinkConnected());
    // The proxy goes with the connection, so a pointer fetched earlier must not be used after
    // this.
    EXPECT_EQ(manager->proxy(), nullptr);
    // Without a frame or lesson the connection still succeeds.
    kp::ComPtr<CIWBRelatedManager> loose = CIWBRelatedManager::create();
    kp::ComPtr<kptest::FakeApplication> bare = kptest::FakeApplication::create();
    EXPECT_EQ(loose->OnConnection(static_cast<IKpApplication*>(bare.get())), S_OK);
    EXPECT_FALSE(loose->frameSinkConnected());
    loose->OnDisConnection();
    // Connected again so that the fixture's destructor finds the plug-in in the state it was set
    // up in.
    manager->OnConnection(static_cast<IKpApplication*>(application.get()));
}

TEST_F(Manager, IdentityProxyAndCommand) {
    QString guid;
    EXPECT_EQ(manager->get_GUID(&guid), S_OK);
    EXPECT_EQ(guid, QStringLiteral("{704F0F50-85AB-4448-8DBB-18C98099D0E0}"));
    EXPECT_EQ(manager->get_GUID(nullptr), E_POINTER);
    // A mark to show that both getters report S_OK without writing to the text.
    QString name = QStringLiteral("kept");
    EXPECT_EQ(manager->get_Name(&name), S_OK);
    EXPECT_EQ(manager->get_Description(&name), S_OK);
    EXPECT_EQ(name, QStringLiteral("kept"));
    VARIANT_BOOL answers = VARIANT_FALSE;
    manager->AnswersCommand(kImportCommand, &answers);
    EXPECT_NE(answers, VARIANT_FALSE);
    // `answers` is still true from the call before, so this also shows that a refusal is written
    // and not just left out.
    manager->AnswersCommand(QStringLiteral("ID_TOOL_RULER"), &answers);
    EXPECT_EQ(answers, VARIANT_FALSE);

    CUIBtnSetParam* proxy = manager->proxy();
    ASSERT_NE(proxy, nullptr);
    // The proxy returns a text as a new QString whose address is packed into the number, and the
    // caller owns it; the unique_ptr deletes it. A value still 0 gives an empty text.
    auto text = [&](const char* key) {
        intptr_t v = 0;
        proxy->GetParameter(QString::fromLatin1(key), QString(), &v);
        std::unique_ptr<QString> owned(reinterpret_cast<QString*>(v));
        return owned ? *owned : QString();
    };
    EXPECT_EQ(text("ID"), kImportCommand);
    EXPECT_EQ(text("Caption"), QStringLiteral("Import external file"));
    // Starts at 5 so that the 0 below can only have been written by the proxy.
    intptr_t state = 5;
    proxy->GetParameter(QStringLiteral("UIEState"), QString(), &state);
    EXPECT_EQ(state, 0);
    // Pictures come as the address of a QImage too, but unlike the texts they are not deleted
    // here.
    intptr_t picture = 0;
    proxy->GetParameter(QStringLiteral("Image_Small"), QString(), &picture);
    ASSERT_NE(picture, 0);
    EXPECT_EQ(reinterpret_cast<QImage*>(picture)->size(), QSize(24, 24));
    // `picture` still points to the small image, so the size check fails if this call writes
    // nothing.
    proxy->GetParameter(QStringLiteral("Image_Large"), QString(), &picture);
    EXPECT_EQ(reinterpret_cast<QImage*>(picture)->size(), QSize(32, 32));
    EXPECT_EQ(proxy->GetParameter(QStringLiteral("ID"), QString(), nullptr), E_POINTER);
    // The frame's own `language` stays 0x0409, so the new caption follows from the event's
    // arguments. The proxy was fetched before the event, which shows that it changes in place.
    frame->fire(kp::mainframe_events::ChangeLanguage, {KpVariant(int32_t(0x0409)), KpVariant(int32_t(0x0804))});
    EXPECT_EQ(text("Caption"), QStringLiteral(u"导入外部文件"));
}

} // namespace
