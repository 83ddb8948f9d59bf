// The standard frame's interface language switch while it runs, and the
// interface fonts that follow the language.
#include "frame/window/KpLanguageSwitch.h"
#include "frame/library/frames/SlideTemplateFrame.h"

#include "frame/KpCommandNames.h"
#include "frame/KpMainFrame.h"
#include "frame/LanguageManager.h"
#include "frame/ShellwardState.h"
#include "frame/library/frames/PaneSubject.h"
#include "frame/library/frames/ResourceLibFrame.h"
#include "frame/library/panes/KpPaneFrame.h"
#include "frame/voting/VotingPane.h"
#include "frame/window/KpMFCMainFrame.h"

#include <QDockWidget>
#include <QFontDatabase>
#include <QApplication>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolTip>

Q_DECLARE_LOGGING_CATEGORY(frameWindowLog)

namespace kp::frame {

namespace {
constexpr uint16_t kTibetanPrimary = 0x51;
constexpr int32_t kDeviceLanguageCommand = 228;
const QString kTibetanFace = QStringLiteral("BZDBT");

// The language the interface fonts were last set for (0: none yet).
uint16_t& fontLanguage() {
    static uint16_t language = 0;
    return language;
}

QString& forcedFace() {
    static QString face;
    return face;
}

int primaryScreenWidth() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : 0;
}

// A command's caption for a title (its button text), empty without a string.
QString captionOf(int32_t id) {
    QString text, tip;
    LoadCommandString(&text, &tip, id);
    return text;
}
} // namespace

bool isTibetanLanguage(uint16_t languageId) { return (languageId & 0x3FF) == kTibetanPrimary; }

InterfaceFont interfaceFontFor(uint16_t languageId, const QString& menuFace, int menuHeight, bool largeIconOption,
                               int screenWidth) {
    InterfaceFont font;
    font.forced = isTibetanLanguage(languageId);
    font.face = font.forced ? kTibetanFace : menuFace;
    font.size = largeIconOption && screenWidth >= 1440 ? 17 : 15;
    // A negative height is a character height: the larger of the two wins.
    if (menuHeight < 0) font.height = -font.size < menuHeight ? -font.size : menuHeight;
    else font.height = font.size;
    return font;
}

int menuFontHeight(const QFont& menuFont) {
    int pixels = menuFont.pixelSize();
    if (pixels <= 0 && menuFont.pointSizeF() > 0) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const qreal dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
        pixels = qRound(menuFont.pointSizeF() * dpi / 72.0);
    }
    return pixels > 0 ? -pixels : 0;
}

QString forcedInterfaceFontName() { return forcedFace(); }
void setForcedInterfaceFontName(const QString& face) { forcedFace() = face; }

void CKpMFCMainFrame::ChangeLanguage(int32_t value) {
    CLanguageMangerEx& manager = languageManager();
    const uint16_t previous = manager.GetLangID();
    // A menu command names its language; a bare id counts when the product offers it.
    uint16_t language = languageOfCommand(value);
    if (language == 0 && value > 0 && value <= 0xFFFF) language = uint16_t(value);
    if (language == 0 || (!manager.records().isEmpty() && !manager.GetDllInfo(language))) {
        qCInfo(frameWindowLog) << "language value" << value << "names no offered language";
        language = previous;
    }
    if (language == previous) return;

    const QString layout = layoutFile();
    if (!layout.isEmpty()) saveUIState(layout, layoutSection());
    manager.setCurrentLanguage(language);
    // The texts and the locale of this thread follow.
    GetCommandNameTable().applyLanguage(commandStringsFolder(), language);
    QLocale::setDefault(localeOfLanguage(language));
    if (fontLanguage() != language) {
        if (isTibetanLanguage(fontLanguage()) || isTibetanLanguage(language)) ApplyInterfaceFonts(true);
        else fontLanguage() = language;
    }
    if (CKpMainFrame* object = state().mainFrame) object->Fire_ChangeLanguage(previous, language);
    sendDeviceCommand(kDeviceLanguageCommand, language);
    if (!layout.isEmpty()) loadUIState(layout, layoutSection());
    languageChanged(language); // the command actions and the toolbars' tabs
    // The open resource strip's toolbar in the new language (folder and page kept).
    if (CResourceLibFrame* strip = resourceLibFrame()) strip->CreateTopBar();
    if (CPaneSubject* pane = subjectPane()) pane->OnLanguageChanged(language);
    else if (CPaneResource* resource = resourcePane()) resource->OnLanguageChanged(language);
    if (CResourceSlideTemplateFrame* templates = slideTemplates()) {
        if (QTabWidget* tabs = slidePaneTabs(); tabs && FindSlidePaneTab(ID_SLIDE_TEMPLATE_TAB) >= 0)
            tabs->setTabText(FindSlidePaneTab(ID_SLIDE_TEMPLATE_TAB),
                             SlideTemplateText(ID_SLIDE_TEMPLATE_TAB, language));
        templates->OnLanguageChanged(language);
    }
    // The language as decimal text for the voting pane (the resource pane's
    // library client, which would take it first, does not exist here).
    if (kp::voting::CKpVotingPane* pane = votingPane()) pane->SetLanguage(QString::number(language));
    relabelVoting(language);   // an open question manager
    // The status line's descriptions, and the own tips a greyed command gets back later.
    for (QAction* action : std::as_const(m_actions)) {
        const QStringList parts = GetCommandNameTable().commandString(action->data().toInt()).split(u'\n');
        if (parts.size() > 1 && !parts.first().isEmpty()) action->setStatusTip(parts.first());
        if (action->property("kpNotAvailable").toBool()) {
            action->setProperty("kpOwnToolTip", action->toolTip());
            action->setProperty("kpOwnStatusTip", action->statusTip());
            action->setProperty("kpNotAvailable", false);
        }
    }
    greyCommandsWithoutHandler();
    RefreshCommandPopup(13027);  // the language control's check and caption
    RefreshCommandPopup(38057);  // the shortcuts' edit entry
    RelabelPanes();
    ReloadTrayItems();
}

void CKpMFCMainFrame::RelabelPanes() {
    if (!m_window) return;
    for (const auto& [name, pane] : m_panes.entries()) {
        int32_t id = 0;
        if (!GetCommandNameTable().GetValue(name, &id)) continue;
        const QString title = captionOf(id);
        if (title.isEmpty()) continue;
        pane->setWindowTitle(title);
        if (auto* text = qobject_cast<QTextBrowser*>(kp::panes::PaneContent(pane))) text->setPlaceholderText(title);
    }
    if (QWidget* keyboard = m_window->menuBar()->cornerWidget(Qt::TopRightCorner))
        if (const QString tip = captionOf(37929); !tip.isEmpty()) keyboard->setToolTip(tip);
    // The menu bar's popups carry their command in their names.
    for (QMenu* menu : m_window->menuBar()->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly)) {
        bool ok = false;
        const int32_t id = menu->objectName().startsWith(u"Menu") ? menu->objectName().mid(4).toInt(&ok) : 0;
        if (!ok) continue;
        if (const QString title = captionOf(id); !title.isEmpty()) menu->setTitle(title);
    }
}

void CKpMFCMainFrame::ApplyInterfaceFonts(bool force) {
    const uint16_t language = languageManager().GetLangID();
    const bool tibetan = isTibetanLanguage(language);
    if (!force) {
        if (fontLanguage() == language) return;
        if (!tibetan && !isTibetanLanguage(fontLanguage())) {
            fontLanguage() = language;
            return;
        }
    }
    fontLanguage() = language;
    // The menu face is the one the command-bar theme gave the bars (noted
    // while no face is forced); the theme keeps the bars' sizes.
    static QString menuFace;
    if (forcedFace().isEmpty() || menuFace.isEmpty()) {
        const QString barFace = QApplication::font("QToolBar").family();
        menuFace = barFace.isEmpty() || barFace == kTibetanFace
                       ? QFontDatabase::systemFont(QFontDatabase::TitleFont).family()
                       : barFace;
    }
    const QFont menu = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    const bool large = QueryFunFromConf(QStringLiteral("BO_Shellward_SUPPORT_LARGE_ICON")).compare(u"1", Qt::CaseInsensitive) == 0;
    const InterfaceFont choice = interfaceFontFor(language, menuFace, menuFontHeight(menu), large, primaryScreenWidth());
    setForcedInterfaceFontName(choice.forced ? choice.face : QString());
    qCDebug(frameWindowLog) << "interface font" << choice.face << choice.height << "for language" << language;
    // The face on every kind of bar, the status bar, the pane tabs and the
    // tooltips; a forced face is taken even when it is not installed
    // (fontconfig finds the glyphs).
    for (const char* kind : {"QMenuBar", "QMenu", "QToolBar", "QToolButton", "QStatusBar", "QTabBar"}) {
        QFont font = QApplication::font(kind);
        if (font.family() == choice.face) continue;
        font.setFamilies({choice.face});
        QApplication::setFont(font, kind);
    }
    QFont tip = QToolTip::font();
    if (tip.family() != choice.face) {
        tip.setFamilies({choice.face});
        QToolTip::setFont(tip);
    }
}

} // namespace kp::frame
