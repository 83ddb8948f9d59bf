// The interface language switched while the frame runs (two languages
// offered, a German string table of the test's own): the plug-ins and the
// board devices are told once, the bars, menus, tabs and panes take the new
// texts and the bar layout survives; the current language again changes
// nothing. And the interface fonts over menu fonts, screens and Tibetan.
#include "frame/library/frames/PaneSubject.h"
#include "frame/library/frames/ResourceObjectTemplateFrame.h"
#include "frame/library/frames/ResourceLibFrame.h"
#include "frame/KpCommandNames.h"
#include "frame/LanguageManager.h"
#include "frame/devices/KpDevices.h"
#include "frame/window/KpFrameBars.h"
#include "frame/window/KpLanguageSwitch.h"
#include "frame/UIBuilder.h"
#include "frame/tray/KpTrayPanel.h"
#include "frame/voting/VotingDlg.h"
#include "frame/voting/VotingFiles.h"
#include "frame/voting/VotingPane.h"
#include "frame/voting/VotingQuestionFile.h"
#include "tests/frame/window/FrameTestFixture.h"
#include "support/TestOutput.h"

#include <QDir>
#include <QDockWidget>
#include <QTreeWidget>
#include <QFile>
#include <QMenu>
#include <QLabel>
#include <QMenuBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

using namespace kp::frame;

namespace {

constexpr uint16_t kEnglish = 1033, kGerman = 1031, kTibetan = 1105;

class RecordingDevice : public CKpDevice {
public:
    RecordingDevice(IKpDeviceFrame* frame, HWND window, QStringList* log) : CKpDevice(frame, window), m_log(log) {}
    int GetType() const override { return kpDeviceTablet; }
    void SendCommand(int code, intptr_t value) override { *m_log << QStringLiteral("%1=%2").arg(code).arg(value); }

private:
    QStringList* m_log;
};

class LanguageSwitch : public kptest::FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        m_savedManager = languageManager();
        const QString configure = file(u"Languages/Configure.xml"_qs);
        QDir().mkpath(QFileInfo(configure).absolutePath());
        QFile f(configure);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<Configuration><ResLanguages DefaultLangID=\"1033\" LangIDs=\"1033;1031;1105\"/></Configuration>");
        f.close();
        languageManager().LoadLanguageID(configure);
        ASSERT_EQ(languageManager().GetLangID(), kEnglish);
        m_strings = file(u"Strings"_qs);
        QDir().mkpath(m_strings);
        setCommandStringsFolder(m_strings);
        GetCommandNameTable().applyLanguage(m_strings, kEnglish);
    }
    void TearDown() override {
        GetCommandNameTable().applyLanguage(m_strings, kEnglish);
        setCommandStringsFolder({});
        languageManager() = m_savedManager;
        QLocale::setDefault(QLocale::c());
        FrameFixture::TearDown();
    }
    // The German strings: "prompt\ntext\ntip" of each id.
    void writeGerman(const QList<std::pair<int32_t, QString>>& strings) {
        QFile f(m_strings + u"/1031.xml"_qs);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QString xml = u"<Strings>"_qs;
        for (const auto& [id, text] : strings)
            xml += QStringLiteral("<String id=\"%1\">%2&#10;%2&#10;%2</String>").arg(id).arg(text);
        f.write((xml + u"</Strings>"_qs).toUtf8());
    }
    void recordDevices(CKpMFCMainFrame* frame) {
        CKpDevices* devices = frame->devices();
        ASSERT_TRUE(devices);
        devices->ClearDevices();
        devices->setDeviceMaker([this, frame](int type, HWND window) -> std::unique_ptr<CKpDevice> {
            if (type != kpDeviceTablet) return nullptr;
            return std::make_unique<RecordingDevice>(frame, window, &m_deviceLog);
        });
        devices->OpenDevices(reinterpret_cast<HWND>(frame->handle()));
    }
    void choose(CKpMFCMainFrame* frame, uint16_t language) {
        EXPECT_TRUE(frame->OnFrameCommand(languageManager().GetLangCommandID(language)));
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
    static QString menuTitle(CKpMFCMainFrame* frame, int32_t id) {
        QMenu* menu = frame->window()->menuBar()->findChild<QMenu*>(QStringLiteral("Menu%1").arg(id));
        return menu ? menu->title() : QString();
    }

    CLanguageMangerEx m_savedManager;
    QString m_strings;
    QStringList m_deviceLog;
};

TEST_F(LanguageSwitch, TheRunningFrameTakesTheNewTextsOnceAndKeepsItsLayout) {
    CKpMFCMainFrame* frame = makeFrame();
    recordDevices(frame);
    QTabWidget* tabs = frameBarsOf(*frame) ? frameBarsOf(*frame)->tabs(13107) : nullptr;
    ASSERT_TRUE(tabs && tabs->count() > 0);
    const int32_t tabId = tabs->tabBar()->tabData(0).toInt();
    QDockWidget* thumbnails = frame->pane(u"ID_TABS_THUMBNAIL"_qs);
    ASSERT_TRUE(thumbnails);
    writeGerman({{12251, u"Werkzeuge"_qs}, {37952, u"Taschenrechner"_qs}, {38429, u"Seiten"_qs}, {tabId, u"Start"_qs},
                 {37932, u"Scheinwerfer"_qs}});
    const QString englishTools = menuTitle(frame, 12251), englishTab = tabs->tabText(0);
    ASSERT_NE(englishTools, u"Werkzeuge"_qs);

    // The layout file with a bar hidden by the teacher.
    const QString layout = file(u"Layout/Interface.xml"_qs);
    ASSERT_TRUE(frame->saveUIState(layout, {}));
    ASSERT_TRUE(frame->loadUIState(layout, {}));
    QToolBar* hidden = nullptr;
    for (QToolBar* bar : frame->window()->findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly))
        if (bar->isVisibleTo(frame->window()) && !bar->objectName().isEmpty()) hidden = bar;
    ASSERT_TRUE(hidden);
    hidden->hide();
    m_events->languages.clear();
    // The shown window's news for the board (the watch's first tick after a show) goes out first.
    frame->WatchMinimiseRestore();
    m_deviceLog.clear();

    choose(frame, kGerman);
    EXPECT_EQ(languageManager().GetLangID(), kGerman);
    EXPECT_EQ(m_events->languages, QStringList{u"1033,1031"_qs});
    EXPECT_EQ(m_deviceLog, QStringList{u"228=1031"_qs});
    EXPECT_EQ(menuTitle(frame, 12251), u"Werkzeuge"_qs);
    EXPECT_EQ(frame->commandAction(37952)->text(), u"Taschenrechner"_qs);
    EXPECT_EQ(frame->commandAction(37952)->statusTip(), u"Taschenrechner"_qs);
    // A greyed command keeps saying why, in the new language, and gets its new tip back once it works.
    QAction* spotlight = frame->commandAction(37932);
    ASSERT_TRUE(spotlight);
    EXPECT_FALSE(spotlight->isEnabled());
    EXPECT_TRUE(spotlight->toolTip().startsWith(u"Scheinwerfer - "_qs)) << qPrintable(spotlight->toolTip());
    EXPECT_EQ(spotlight->property("kpOwnToolTip").toString(), u"Scheinwerfer"_qs);
    EXPECT_EQ(thumbnails->windowTitle(), u"Seiten"_qs);
    EXPECT_EQ(tabs->tabText(0), u"Start"_qs);
    EXPECT_EQ(QLocale().language(), QLocale::German);
    EXPECT_TRUE(hidden->isHidden()) << "the layout is saved before and loaded after";
    frame->window()->show();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(frame->window()->grab().save(kptest::testOutputFile(QStringLiteral("language-switched.png"))));

    // The current language again, a language never offered, ids of no language: nothing at all.
    QFile::remove(layout);
    m_events->languages.clear();
    // The shown window's news for the board (the watch's first tick after a show) goes out first.
    frame->WatchMinimiseRestore();
    m_deviceLog.clear();
    choose(frame, kGerman);
    for (int32_t value : {1036, 0, -1, 70000, 43801, 57000}) frame->ChangeLanguage(value);
    EXPECT_EQ(languageManager().GetLangID(), kGerman);
    EXPECT_TRUE(m_events->languages.isEmpty());
    EXPECT_TRUE(m_deviceLog.isEmpty());
    EXPECT_FALSE(QFile::exists(layout)) << "no save, no reload";

    // An offered language id works as its menu command does.
    ASSERT_TRUE(frame->saveUIState(layout, {}));
    frame->ChangeLanguage(kEnglish);
    EXPECT_EQ(m_events->languages, QStringList{u"1031,1033"_qs});
    EXPECT_EQ(menuTitle(frame, 12251), englishTools);
    EXPECT_EQ(tabs->tabText(0), englishTab);
    EXPECT_NE(thumbnails->windowTitle(), u"Seiten"_qs);
}

TEST(InterfaceFonts, SizeAndHeightFollowTheMenuFontTheOptionAndTheScreen) {
    const struct {
        int menuHeight;
        bool large;
        int screenWidth;
        int size, height;
    } cases[] = {
        {-20, false, 1920, 15, -20}, // the larger character height wins
        {-12, false, 1920, 15, -15},
        {-15, false, 1920, 15, -15},
        {-12, true, 1366, 15, -15},  // the large option needs a wide screen
        {-12, true, 1440, 17, -17},
        {-20, true, 1440, 17, -20},
        {-12, false, 1440, 15, -15},
        {12, false, 1920, 15, 15},   // a cell height becomes the size
        {30, true, 2560, 17, 17},
        {0, false, 0, 15, 15},       // a system font of size 0
    };
    for (const auto& c : cases) {
        const InterfaceFont f = interfaceFontFor(kEnglish, u"Menu Sans"_qs, c.menuHeight, c.large, c.screenWidth);
        EXPECT_EQ(f.size, c.size) << c.menuHeight << " " << c.large << " " << c.screenWidth;
        EXPECT_EQ(f.height, c.height) << c.menuHeight << " " << c.large << " " << c.screenWidth;
        EXPECT_EQ(f.face, u"Menu Sans"_qs);
        EXPECT_FALSE(f.forced);
    }
    const InterfaceFont tibetan = interfaceFontFor(kTibetan, u"Menu Sans"_qs, -12, false, 1920);
    EXPECT_EQ(tibetan.face, u"BZDBT"_qs);
    EXPECT_TRUE(tibetan.forced);
    EXPECT_TRUE(isTibetanLanguage(0x0451)) << "any Tibetan sublanguage";
    EXPECT_FALSE(isTibetanLanguage(0x0452));
    QFont pixels;
    pixels.setPixelSize(13);
    EXPECT_EQ(menuFontHeight(pixels), -13);
}

TEST_F(LanguageSwitch, TibetanSetsTheForcedFaceOnTheBarsAndLeavingItClearsIt) {
    CKpMFCMainFrame* frame = makeFrame();
    QToolBar* bar = frame->window()->findChild<QToolBar*>();
    ASSERT_TRUE(bar);
    const QString ownFace = bar->font().family();
    EXPECT_TRUE(forcedInterfaceFontName().isEmpty());
    choose(frame, kGerman); // between two other languages the fonts stay
    EXPECT_EQ(bar->font().family(), ownFace);
    const int ownSize = bar->font().pixelSize();
    choose(frame, kTibetan);
    EXPECT_EQ(forcedInterfaceFontName(), u"BZDBT"_qs);
    EXPECT_EQ(bar->font().family(), u"BZDBT"_qs);
    EXPECT_EQ(frame->window()->menuBar()->font().family(), u"BZDBT"_qs);
    for (QToolButton* button : bar->findChildren<QToolButton*>()) EXPECT_EQ(button->font().family(), u"BZDBT"_qs);
    choose(frame, kEnglish);
    EXPECT_TRUE(forcedInterfaceFontName().isEmpty());
    EXPECT_EQ(bar->font().family(), ownFace) << qPrintable(bar->font().family());
    EXPECT_EQ(bar->font().pixelSize(), ownSize) << "the command-bar theme keeps the bars' size";
}

// The open resource strip and the subject pane follow the language: the
// strip's bar gets the new texts with its folder kept, the pane's tabs too.
TEST_F(LanguageSwitch, TheOpenResourceStripAndTheSubjectPaneTakeTheNewTexts) {
    CKpMFCMainFrame* frame = makeFrame();
    frame->window()->show();
    const QString annotation = m_builder->imageLibFolder + u"Annotation"_qs;
    ASSERT_TRUE(QDir().mkpath(annotation));
    writeGerman({{35310, u"Schliessen"_qs}, {38454, u"Werkzeuge der Facher"_qs}, {38446, u"Eigene Dateien"_qs},
                 {38455, u"Vorlagen der F\u00E4cher"_qs}, {14815, u"Eigene Vorlagen"_qs}});
    frame->ShowResourceLibrary(1, QString());
    CResourceLibFrame* strip = frame->resourceLibFrame();
    ASSERT_TRUE(strip && strip->isVisible());
    QAction* exit = strip->commandAction(ID_RESOURCE_EXIT);
    ASSERT_TRUE(exit);
    EXPECT_NE(exit->text(), u"Schliessen"_qs);

    choose(frame, kGerman);
    exit = strip->commandAction(ID_RESOURCE_EXIT);
    ASSERT_TRUE(exit);
    EXPECT_EQ(exit->text(), u"Schliessen"_qs);
    EXPECT_EQ(exit->toolTip(), u"Schliessen"_qs);
    EXPECT_TRUE(exit->isVisible());
    EXPECT_TRUE(strip->isVisible());
    EXPECT_EQ(strip->GetFolder(), annotation) << "the folder stays";
    CPaneSubject* pane = frame->subjectPane();
    ASSERT_TRUE(pane);
    EXPECT_EQ(pane->tabText(FindPaneTab(pane, ID_PANE_SUBJECT_TOOLS)), u"Werkzeuge der Facher"_qs);
    ASSERT_TRUE(pane->material());
    EXPECT_EQ(pane->material()->tabText(FindPaneTab(pane->material(), ID_PANE_LOCAL_RESOURCES)), u"Eigene Dateien"_qs);
    EXPECT_EQ(pane->tabText(FindPaneTab(pane, ID_PANE_SUBJECT_TEMPLATES)), u"Vorlagen der F\u00E4cher"_qs);
    ASSERT_TRUE(pane->templates());
    QTreeWidgetItem* own = pane->templates()->findCategory(ID_USER_OBJECT_TEMPLATE);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->text(0), u"Eigene Vorlagen"_qs);
}

// The resource pane docked on its own (no subject pane) follows the language too.
TEST_F(LanguageSwitch, TheResourcePaneOnItsOwnTakesTheNewTexts) {
    m_builder->configurationHidden.insert(12044);
    CKpMFCMainFrame* frame = makeFrame();
    writeGerman({{38446, u"Eigene Dateien"_qs}});
    CPaneResource* resource = frame->resourcePane();
    ASSERT_TRUE(resource);
    const int local = FindPaneTab(resource, ID_PANE_LOCAL_RESOURCES);
    ASSERT_GE(local, 0);
    EXPECT_NE(resource->tabText(local), u"Eigene Dateien"_qs);
    choose(frame, kGerman);
    EXPECT_EQ(resource->tabText(local), u"Eigene Dateien"_qs);
}

// The tool tray's captions follow the language: Tray.xml is read again with
// the new strings and the tray takes its items again.
TEST_F(LanguageSwitch, TheToolTrayTakesTheNewCaptions) {
    const QString movie = m_builder->interfaceFolder + u"Neutrality/Tray.swf"_qs;
    QDir().mkpath(QFileInfo(movie).absolutePath());
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + u"/Image/Interface/Neutrality/Tray.swf"_qs, movie));
    CKpMFCMainFrame* frame = makeFrame();
    ASSERT_EQ(frame->SetUIState(35338, false), 1);
    auto* tray = qobject_cast<kp::frame::tray::CKpTrayPanel*>(frame->trayWindow());
    ASSERT_TRUE(tray);
    const auto caption = [&] {
        for (const auto& item : tray->items())
            if (item.id == u"ID_ITEM_STROKE_SMOOTH") return item.caption;
        return QString();
    };
    ASSERT_FALSE(caption().isEmpty());
    ASSERT_NE(caption(), u"Stift & Tinte"_qs);
    writeGerman({{37028, u"Stift &amp; Tinte"_qs}});
    choose(frame, kGerman);
    EXPECT_EQ(caption(), u"Stift & Tinte"_qs);
    QFile stored(QDir(m_builder->configFolder).filePath(u"Tray.xml"_qs));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_TRUE(stored.readAll().contains("Caption=\"Stift &amp; Tinte\""));
}

} // namespace

// The voting pane: the voting commands as buttons that work as the Voting
// menu's entries do, the language handed over as decimal text after a
// switch (its captions follow), and the receiver the settings name.
TEST_F(LanguageSwitch, TheVotingPaneTakesTheLanguageAsTextAndItsButtonsRunTheVotingCommands) {
    CKpMFCMainFrame* frame = makeFrame();
    frame->window()->show();
    kp::voting::CKpVotingPane* pane = frame->votingPane();
    ASSERT_TRUE(pane);
    ASSERT_TRUE(frame->pane(u"ID_TABS_VOTING"_qs));
    ASSERT_TRUE(frame->votingHolder() && frame->votingHolder()->dialog);
    pane->Relabel();
    for (int32_t id : kp::voting::CKpVotingPane::commands()) {
        ASSERT_TRUE(pane->button(id));
        EXPECT_EQ(pane->button(id)->isEnabled(), frame->votingCommandWorks(id)) << id;
        EXPECT_FALSE(pane->button(id)->text().isEmpty()) << id;
    }
    // The question manager from its button, as from Voting > Question manager.
    ASSERT_TRUE(pane->button(42911)->isEnabled());
    pane->button(42911)->click();
    EXPECT_TRUE(frame->votingHolder()->dialog->isVisible());
    frame->votingHolder()->dialog->hide();

    EXPECT_TRUE(pane->receiverLine()->text().startsWith(u"No handset receiver"_qs)) << qPrintable(pane->receiverLine()->text());
    kp::voting::VotingSettings settings;
    settings.receiverNode = u"/dev/ttyUSB0"_qs;
    ASSERT_TRUE(kp::voting::saveSettings(settings, kp::voting::votingFolder(m_builder->dataFolder)));
    pane->Relabel();
    EXPECT_TRUE(pane->receiverLine()->text().contains(u"/dev/ttyUSB0"_qs)) << qPrintable(pane->receiverLine()->text());

    writeGerman({{42906, u"Antworten"_qs}, {42911, u"Fragenverwaltung"_qs}});
    choose(frame, kGerman);
    EXPECT_EQ(pane->language(), kGerman);
    EXPECT_EQ(pane->button(42906)->text(), u"Antworten"_qs);
    EXPECT_EQ(pane->button(42911)->text(), u"Fragenverwaltung"_qs);
    // Text that is no language id changes nothing.
    for (const QString& text : {u"abc"_qs, u""_qs, u"-1"_qs, u"70000"_qs}) EXPECT_FALSE(pane->SetLanguage(text));
    EXPECT_EQ(pane->language(), kGerman);
}
