// The standard frame's command road: the gate, the pre-handler with the
// quick commands, the table of id ranges with the frame's own handlers, the
// device entries of board keys and pen buttons, and the document commands
// the frame serves itself.
#include "frame/library/frames/SlideTemplateFrame.h"
#include "frame/window/KpMFCMainFrame.h"
#include "frame/library/panes/KpPaneFrame.h"
#include "frame/library/frames/PaneSubject.h"
#include "frame/library/frames/SubjectToolFrame.h"
#include "frame/window/KpPaneShapeWnd.h"
#include "frame/commands/BuiltinCommands.h"
#include "frame/commands/CommandAccess.h"
#include "frame/commands/ItemToolbars.h"
#include "frame/young/dialogs/Wizard.h"

#include "frame/KpCommandNames.h"
#include "frame/KpHelp.h"
#include "frame/KpMail.h"
#include "frame/KpNotice.h"
#include "frame/KpMainFrame.h"
#include "frame/window/KpFrameBars.h"
#include "frame/KpRecentFiles.h"
#include "frame/LanguageManager.h"
#include "frame/ShellwardState.h"
#include "frame/UIBuilder.h"
#include "frame/tray/KpTray.h"
#include "frame/commands/PluginButtons.h"
#include "frame/commands/PluginRouting.h"
#include "frame/commands/SmallCommands.h"
#include "frame/commands/SubjectTools.h"
#include "frame/devices/KpDevices.h"
#include "frame/window/KpCommandControls.h"
#include "frame/window/KpCommandDispatch.h"
#include "frame/window/KpToolCommands.h"
#include "frame/window/KpVisualizerCommands.h"
#include "frame/window/KpZoomControls.h"
#include "frame/window/StandardFrameCommands.h"
#include "interfaces/KpBoardLink.h"
#include "interfaces/KpToolModuleIds.h"
#include "interfaces/IKpModule.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpPrimitiveItem.h"
#include "interfaces/IKpPrimitiveItemRange.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpRenderProperty.h"
#include "interfaces/IKpSelection.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpSlides.h"
#include "platform/xml/KpXml.h"

#include <utility>
#include <QAction>
#include <QApplication>
#include <cmath>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QStatusBar>
#include <QVBoxLayout>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMenu>
#include <QTabWidget>
#include <QMimeData>
#include <QShortcut>
#include <QSlider>
#include <QTabBar>

Q_DECLARE_LOGGING_CATEGORY(frameWindowLog)

namespace kp::frame {

namespace {
constexpr int32_t ID_SLIDE_COPY = cmd::ID_SLIDE_COPY;
constexpr int32_t ID_SLIDE_CUT = cmd::ID_SLIDE_CUT;
constexpr int32_t ID_SLIDE_PASTE = cmd::ID_SLIDE_PASTE;
constexpr int32_t ID_ITEM_DELETE_PIXEL_CIRCLE_UNCHANGE = cmd::ID_ITEM_DELETE_PIXEL_CIRCLE_UNCHANGE;
constexpr int32_t kFirstRecentFileId = 35602;
constexpr int32_t kLastRecentFileId = 35613;
constexpr int32_t kRecentNoneId = 35378;  // the recent-file menu's "None"
constexpr int32_t kRecentClearId = 35379; // "Clear record": empties the list
constexpr uint32_t kWmFramePost = 10438; // requests the frame's own parts post
// Clipboard texts larger than this are not item ranges a user copied.
constexpr qsizetype kMaxClipboardText = 64 * 1024 * 1024;

kp::ComPtr<IKpPrimitiveItems> itemsOf(IKpSlide* slide) {
    kp::ComPtr<IKpPrimitiveItems> items;
    if (slide) slide->get_PrimitiveItems(items.put());
    return items;
}

// The item-range text on the clipboard, when it is one: well-formed XML of a
// sensible size whose root is the range element.
bool clipboardItemRange(const QMimeData* data) {
    static const QString format = QStringLiteral("KpSelectionItemRange");
    if (!data || !data->hasFormat(format)) return false;
    const QByteArray bytes = data->data(format);
    if (bytes.size() > kMaxClipboardText) {
        qCInfo(frameWindowLog) << "clipboard item data of" << bytes.size() << "bytes refused";
        return false;
    }
    // The registered format carries UTF-16 text; plain UTF-8 is read too.
    QString text = bytes.size() % 2 == 0 && bytes.size() > 1 && bytes.at(1) == '\0'
                       ? QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2)
                       : QString::fromUtf8(bytes);
    while (text.endsWith(QChar(0))) text.chop(1);
    kp::xml::Document doc;
    const kp::xml::Result parsed = doc.loadXml(text);
    if (!parsed || doc.documentElement().tagName() != format) {
        qCInfo(frameWindowLog) << "clipboard item data is no item range:" << parsed.message;
        return false;
    }
    return true;
}

bool userDisabled(int32_t id) {
    const CUIBuilder* builder = state().builder;
    if (!builder) return false;
    const CUIManager::CmdUIState* s = builder->GetCmdUIState(id);
    return s && !s->enabled;
}

// The pen widths of the current user: whole numbers, 0 taking the size's default.
float deviceWidth(const KpConfigUser& user, int32_t id) {
    switch (id) {
    case cmd::ID_RENDERPROPERTY_WIDTH_THIN: { const int w = int(user.widthThin); return w == 0 ? 2.f : float(w); }
    case cmd::ID_RENDERPROPERTY_WIDTH_MIDDLE: { const int w = int(user.widthMiddle); return w == 0 ? 5.f : float(w); }
    default: { const int w = int(user.widthThick); return w == 0 ? 8.f : float(w); }
    }
}
} // namespace

// ------------------------------------------------------------ gate and pre-handler

bool CKpMFCMainFrame::OnFrameCommand(int32_t id) {
    if (!IsCommandAllowed(id)) {
        qCDebug(frameWindowLog) << "command" << id << "refused by the gate";
        return false;
    }
    if (PreprocessCommand(id)) return true;
    const bool handled = OnCommandRange(id);
    updateStatus();
    return handled;
}

bool CKpMFCMainFrame::IsCommandAllowed(int32_t id) {
    if (m_playback) return true;
    if (id == cmd::ID_TOOL_SCREENKEYBOARD || id == cmd::ID_TOOL_HANDWRITINGRECO) return true; // screen keyboard, handwriting recognition
    const CUIBuilder* builder = state().builder;
    if (builder && !builder->mainUIEnabled) return false;
    if (userDisabled(id)) return false;
    IKpPresentation* p = currentPresentation();
    if (!p) return true;
    if (kp::ComPtr<IKpModules> modules = modulesOf(p)) {
        VARIANT_BOOL writing = VARIANT_FALSE;
        if (SUCCEEDED(modules->IsWriting(&writing)) && writing != VARIANT_FALSE) return passesWhileWriting(id);
    }
    return true;
}

bool CKpMFCMainFrame::PreprocessCommand(int32_t id) {
    if (desktopModeRule(id)) return true;
    switch (id) {
    case ID_QUICK_COPY: copyOrCut(false); return true;
    case ID_QUICK_CUT: copyOrCut(true); return true;
    case ID_QUICK_PASTE: pasteQuick(); return true;
    case ID_QUICK_SELECT_ALL: selectAllQuick(); return true;
    case ID_QUICK_ERASE: runFamily(commandRangeOf(ID_ITEM_DELETE_PIXEL_CIRCLE_UNCHANGE), ID_ITEM_DELETE_PIXEL_CIRCLE_UNCHANGE); return true;
    case ID_QUICK_PREVIOUS_PEN: case ID_QUICK_PEN_RED: case ID_QUICK_PEN_BLACK: case ID_QUICK_PEN_BLUE:
    case ID_QUICK_PREVIOUS_ERASER: previousTool(id); return true;
    default: return false;
    }
}

bool CKpMFCMainFrame::copyOrCut(bool cut) {
    const int32_t slideCommand = cut ? ID_SLIDE_CUT : ID_SLIDE_COPY;
    if (m_focusArea != u"CanvasWindow" && m_focusArea != u"MainToolbar") {
        if (m_focusArea == u"ThumbNail") OnCommandRange(slideCommand);
        return true;
    }
    bool aid = false;
    kp::ComPtr<IKpModules> modules = modulesOf(targetPresentation(&aid));
    if (!modules) return true;
    int32_t pens = 0;
    modules->GetDevicePenCount(&pens);
    for (LONG pen = 0; pen < pens; ++pen) {
        kp::ComPtr<IKpSelection> selection;
        LONG count = 0;
        if (FAILED(modules->get_Selection(pen, selection.put())) || !selection || FAILED(selection->Count(&count)) || count == 0)
            continue;
        kp::ComPtr<IKpPrimitiveItemRange> range;
        if (SUCCEEDED(selection->GetItemRange(range.put())) && range) {
            QString xml;
            cut ? range->Cut(&xml) : range->Copy(&xml);
        }
        showPasteBar();
        return true;
    }
    OnCommandRange(slideCommand);
    return true;
}

void CKpMFCMainFrame::showPasteBar() {
    // The floating paste bar of the item toolbars, near the screen's lower right corner.
    ShowPasteToolbar(commandFrameOf(*this));
}

void CKpMFCMainFrame::pasteQuick() {
    bool aid = false;
    IKpPresentation* p = targetPresentation(&aid);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (data && data->hasFormat(QStringLiteral("KpSelectionItemRange"))) {
        // Items win over a slide; data that is no item range pastes nothing at all.
        if (!clipboardItemRange(data)) return;
        if (kp::ComPtr<IKpPrimitiveItems> items = itemsOf(activeSlideOf(p).get())) {
            kp::ComPtr<IKpPrimitiveItemRange> pasted;
            items->Paste(VARIANT_TRUE, 100.f, 100.f, pasted.put());
        }
        return;
    }
    if (data && data->hasFormat(QStringLiteral("KpSlide"))) OnCommandRange(ID_SLIDE_PASTE);
}

void CKpMFCMainFrame::selectAllQuick() {
    bool aid = false;
    IKpPresentation* p = targetPresentation(&aid);
    kp::ComPtr<IKpModules> modules = modulesOf(p);
    if (!modules) return;
    int32_t pens = 0;
    modules->GetDevicePenCount(&pens);
    for (LONG pen = 0; pen < pens; ++pen) {
        kp::ComPtr<IKpSelection> selection;
        if (FAILED(modules->get_Selection(pen, selection.put())) || !selection || FAILED(selection->ClearItems())) return;
    }
    kp::ComPtr<IKpSelection> selection;
    kp::ComPtr<IKpPrimitiveItems> items = itemsOf(activeSlideOf(p).get());
    if (!items || FAILED(modules->get_Selection(-1, selection.put())) || !selection) return;
    ULONG count = 0;
    items->get_Count(&count);
    for (ULONG i = 0; i < count; ++i) {
        kp::ComPtr<IKpPrimitiveItem> item;
        if (SUCCEEDED(items->Item(KpVariant(int32_t(i)), item.put())) && item)
            selection->AddPrimitiveItem(VARIANT_TRUE, item.get(), 1);
    }
}

void CKpMFCMainFrame::previousTool(int32_t id) {
    kp::ComPtr<IKpModules> modules = modulesOf(currentPresentation());
    if (!modules) return;
    modules->Switch2PreCommand(-1, id == ID_QUICK_PREVIOUS_ERASER ? PreDeleteCommand : PreStrokeCommand,
                               KpVariant(QString()));
    ULONG colour = 0;
    switch (id) {
    case ID_QUICK_PEN_RED: colour = 0xFFFF0000u; break;
    case ID_QUICK_PEN_BLACK: colour = 0xFF000000u; break;
    case ID_QUICK_PEN_BLUE: colour = 0xFF0000FFu; break;
    default: return;
    }
    kp::ComPtr<IKpRenderProperty> property;
    if (SUCCEEDED(modules->GetPenRenderProperty(-1, property.put())) && property) property->SetDrawColor(colour);
}

// ------------------------------------------------------------ device entries

bool CKpMFCMainFrame::ExecuteCommandAt(int32_t id, const QString& text, int kind, QPoint point) {
    if (!IsCommandAllowed(id)) return false;
    if (PreprocessCommand(id)) return false;
    if (ExecuteCommandWithArguments(id, text, kind, point)) return true;
    return OnCommandRange(id);
}

bool CKpMFCMainFrame::ExecuteCommandWithArguments(int32_t id, const QString&, int kind, QPoint) {
    if (kind != 5) return false;
    if (id >= cmd::ID_RENDERPROPERTY_WIDTH_THIN && id <= cmd::ID_RENDERPROPERTY_WIDTH_THICK) {
        const CUIBuilder* builder = state().builder;
        const KpConfigUser* user = builder ? builder->currentUser() : nullptr;
        if (!user) return false;
        const float width = deviceWidth(*user, id);
        kp::ComPtr<IKpModules> modules = modulesOf(currentPresentation());
        if (!modules) return true;
        modules->Switch2PreCommand(-1, PreStrokeCommand, KpVariant(QString()));
        RefreshPenState();
        kp::ComPtr<IKpRenderProperty> property;
        if (SUCCEEDED(modules->GetPenRenderProperty(-1, property.put())) && property) property->SetWidth(width);
        return true;
    }
    if (id == cmd::ID_RENDERPROPERTY_TOTALWNDPENCOLOR || id == cmd::ID_RENDERPROPERTY_TOTALWNDPENWIDTH) {
        // The colour and width pop-ups of the render-property bar, at the pen.
        QAction* control = m_actions.value(id == cmd::ID_RENDERPROPERTY_TOTALWNDPENCOLOR ? cmd::ID_RENDERPROPERTY_TOTALCOLOR : cmd::ID_RENDERPROPERTY_TOTALPENWIDTH);
        if (!control || !control->menu()) return false;
        control->menu()->popup(QCursor::pos());
        return true;
    }
    return false;
}

bool CKpMFCMainFrame::ExecuteDeviceCommandEx(int32_t id, const QString& text, int kind, QPoint point, int32_t side) {
    if (!IsCommandAllowed(id) || PreprocessCommand(id)) return false;
    if (side >= 0 && side <= 2) {
        if (ExecuteCommandWithArguments(id, text, kind, point)) return true;
    } else {
        m_secondBoardCommand = true;
        if (ExecuteAidCommandWithArguments(id, kind, point)) {
            m_secondBoardCommand = false;
            return true;
        }
    }
    if (id == cmd::ID_TOOL_SPOTLIGHT) {
        const QString spotlight = QStringLiteral("ID_TOOL_SPOTLIGHT");
        if (side == 0 || side == 1) {
            firePluginNotify(pluginExecute, spotlight);
        } else if (IsTrayModeInDualBoard()) {
            // The second board's spotlight lights the aid presentation.
            kp::ComPtr<IKpPresentation> aid;
            if (CKpMainFrame* object = state().mainFrame) object->GetAidPresentation(aid.put());
            fireSwitchPluginModule(0, spotlight, aid.get());
        }
        m_secondBoardCommand = false;
        return true;
    }
    if (id == cmd::ID_ITEM_IMAGE_FROMLIB) {
        placeSidePanel(isCommandHidden(cmd::IDR_MENU_SUBJECT_SWITCH) ? cmd::ID_ITEM_IMAGE_FROMLIB : cmd::IDR_MENU_SUBJECT_SWITCH);
        m_secondBoardCommand = false;
        return true;
    }
    // The handlers read the second board's flag while the command runs (the
    // background colour goes to the aid slide); once it has run the flag is
    // down, so the next command of the main board is not taken for one of
    // the second board's.
    const bool done = OnCommandRange(id);
    m_secondBoardCommand = false;
    return done;
}

bool CKpMFCMainFrame::IsTrayModeInDualBoard() {
    return m_trayMode && QueryFunFromConf(QStringLiteral("BO_Twinpane")).compare(u"1", Qt::CaseInsensitive) == 0;
}

bool CKpMFCMainFrame::ExecuteAidCommandWithArguments(int32_t id, int kind, QPoint point) {
    if (kind != 5) return false;
    if ((id >= cmd::ID_RENDERPROPERTY_WIDTH_THIN && id <= cmd::ID_RENDERPROPERTY_WIDTH_THICK) || id == cmd::ID_RENDERPROPERTY_TOTALWNDPENCOLOR) return ExecuteCommandWithArguments(id, QString(), kind, point);
    if (id != cmd::ID_RENDERPROPERTY_TOTALWNDPENWIDTH) return false;
    QAction* control = m_actions.value(cmd::ID_RENDERPROPERTY_TOTALPENWIDTH);
    if (!control || !control->menu()) return false;
    SystemStandardFrameQuestions system(*this);
    const int32_t chosen = (m_questions ? *m_questions : system).choosePopupEntry(control->menu(), point);
    CUIBuilder* builder = state().builder;
    KpConfigUser* user = builder ? builder->currentUser() : nullptr;
    if (!user || chosen < cmd::ID_RENDERPROPERTY_WIDTH_THIN || chosen > cmd::ID_RENDERPROPERTY_WIDTH_THICK) return true;
    const float width = deviceWidth(*user, chosen);
    user->penWidth = width;
    kp::ComPtr<IKpPresentation> aid;
    if (CKpMainFrame* object = state().mainFrame) object->GetAidPresentation(aid.put());
    if (!aid) return true;
    kp::ComPtr<IKpModules> aidModules = modulesOf(aid.get());
    if (!aidModules) return true;
    kp::ComPtr<IKpSelection> selection;
    LONG count = 0;
    if (SUCCEEDED(aidModules->get_Selection(-1, selection.put())) && selection && SUCCEEDED(selection->Count(&count)) &&
        count > 0) {
        // The second board's selected items take the width.
        kp::ComPtr<IDispatch> items;
        if (SUCCEEDED(selection->QueryInterface(kp::iidOf<IDispatch>(), items.putVoid())) && items)
            kp::putProperty(items.get(), 5001, KpVariant(width));
        return true;
    }
    kp::ComPtr<IKpRenderProperty> pen;
    if (SUCCEEDED(aidModules->GetPenRenderProperty(-1, pen.put())) && pen) pen->SetWidth(width);
    if (kp::ComPtr<IKpModules> own = modulesOf(currentPresentation())) {
        kp::ComPtr<IKpRenderProperty> ownPen;
        if (SUCCEEDED(own->GetPenRenderProperty(-1, ownPen.put())) && ownPen) ownPen->SetWidth(width);
    }
    return true;
}

// ------------------------------------------------------------ the table

bool CKpMFCMainFrame::OnCommandRange(int32_t id) {
    const CommandRange& row = commandRangeOf(id);
    if (row.family == CommandFamily::None) {
        qCDebug(frameWindowLog) << "command" << id << "is not handled by the standard frame";
        return false;
    }
    runFamily(row, id);
    return true;
}

namespace {
// Of the families that hold more ids than their handler serves, the ids it
// serves: of the item tools only the select tool, of the pictures only Insert
// Picture and the resource library, of the voting only Insert > Question...
// (the rest of the voting asks votingCommandWorks).
bool familyTakesId(CommandFamily family, int32_t id) {
    using F = CommandFamily;
    switch (family) {
    case F::ItemTool: return id == cmd::ID_ITEM_SELECT;
    case F::Image: return id == cmd::ID_ITEM_IMAGE_GRAPHICS || id == cmd::ID_ITEM_IMAGE_RESOURCE;
    case F::Voting: return id == kInsertQuestion;
    default: return true;
    }
}
} // namespace

bool CKpMFCMainFrame::hasCommandHandler(int32_t id) {
    switch (id) { // the quick commands of the pre-handler
    case ID_QUICK_COPY: case ID_QUICK_CUT: case ID_QUICK_PASTE: case ID_QUICK_SELECT_ALL: case ID_QUICK_ERASE:
    case ID_QUICK_PREVIOUS_PEN: case ID_QUICK_PEN_RED: case ID_QUICK_PEN_BLACK: case ID_QUICK_PEN_BLUE:
    case ID_QUICK_PREVIOUS_ERASER:
        return true;
    default:
        break;
    }
    switch (id) {
    case cmd::ID_KP_FILE_EXPORT_PRM: case cmd::ID_KP_FILE_PRINT_SETUP: case cmd::ID_KP_FILE_SAVEANDSHOW: case cmd::ID_KP_FILE_MONITOREXTENSION: case cmd::ID_KP_MERGEFILE: case 35378:
        return false; // file commands without an action (Merge files among them)
    case cmd::IDR_LANG_MANAGER: { // the language-select control: its languages' commands run
        const QAction* control = m_actions.value(cmd::IDR_LANG_MANAGER);
        return control && control->menu() && control->menu()->actions().size() > 1;
    }
    case cmd::ID_KP_FILE_IMPORT_DOCUMENT: // Import: the import plug-in takes the request
        return pluginsConnected() && pluginAnswersCommand(state().mainFrame, QStringLiteral("ID_PI_IMPORT_DOCUMENT"));
    case cmd::ID_SLIDE_NEW_BACKGROUND: // New Slide with Background: the signed-in teacher's background; without one nothing is added
        return commandFrameOf(*this).currentUserBackground().has_value();
    case cmd::ID_ITEM_IMAGE_FROMLIB: // Picture from Library: the material tab or the resource pane
        return resourcePane() != nullptr;
    case cmd::ID_KP_DEVICE_SETUP: case cmd::ID_ELE_PEN_SETUP: // the board's keys and its pen's button: a board of the service
        return m_devices && m_devices->CanSetUpBoard();
    default:
        break;
    }
    if (id >= 13051 && id <= 13100) {
        // A subject's bar (Insert > Math): worth showing while one of its
        // tools works, i.e. while the subject's plug-in is there.
        QList<int32_t> tools;
        if (const ToolBarResource* r = resourceOf(id)) tools = r->commands;
        if (QToolBar* bar = m_toolbars.value(id))
            for (QAction* a : bar->actions()) tools << a->data().toInt();
        for (int32_t tool : std::as_const(tools))
            if (tool > 0 && (tool < 13051 || tool > 13100) && hasCommandHandler(tool)) return true;
        return false;
    }
    const CommandFamily family = commandFamilyOf(id);
    if (family == CommandFamily::None) return false;
    if (family == CommandFamily::Voting) return votingCommandWorks(id); // only those of the voting that work
    // The subjects' tools and the cloud are done by plug-ins: a command goes to
    // the plug-in its text names ("MathematicsPlugIn.", "cloudPlugin."); without
    // that plug-in connected nobody takes it.
    if (family == CommandFamily::PluginCommand || family == CommandFamily::MathExpression ||
        family == CommandFamily::ChemExpression || family == CommandFamily::Cloud) {
        if (!pluginsConnected(pluginNameOfCommand(id))) return false;
    }
    // A tool command whose pen module is not installed switches no pen.
    if (id == cmd::ID_ITEM_TEXT_KEYBOARD) { // ID_ITEM_TEXT_KEYBOARD: the text module
        kp::ComPtr<IKpModules> modules = modulesOf(currentPresentation());
        IKpModule* text = nullptr; // the module list's prototype itself: no reference is handed out
        if (!modules || FAILED(modules->FindModules(9, VARIANT_FALSE, &text)) || !text) return false;
    }
    if (family == CommandFamily::Tool) return toolCommandWorks(*this, id);
    if (family == CommandFamily::ActionButton) return CanPlaceActionButton(); // a page to put it on
    // The item toolbars' blocks: only the ids their handlers list do something.
    if (family == CommandFamily::Text || family == CommandFamily::Table || family == CommandFamily::Audio ||
        family == CommandFamily::Video || family == CommandFamily::Flash || family == CommandFamily::Image)
        return ItemToolbarServes(id) || (family == CommandFamily::Image && familyTakesId(family, id));
    return m_commandHandlers.handler(family) && familyTakesId(family, id);
}

bool CKpMFCMainFrame::pluginsConnected(const QString& name) const {
    CKpMainFrame* object = state().mainFrame;
    IKpPluginMgr* manager = object ? object->pluginManager() : nullptr;
    kp::ComPtr<IKpPlugins> plugins;
    LONG count = 0;
    if (!manager || FAILED(manager->get_Plugins(plugins.put())) || !plugins || FAILED(plugins->get_Count(&count)))
        return false;
    if (name.isEmpty()) return count > 0;
    for (LONG i = 0; i < count; ++i) {
        kp::ComPtr<IKpPlugin> plugin;
        QString own;
        if (plugins->get_pLugin(i, plugin.put()) == S_OK && plugin && SUCCEEDED(plugin->get_Name(&own)) &&
            own == name)
            return true;
    }
    return false;
}

void CKpMFCMainFrame::runFamily(const CommandRange& row, int32_t id) {
    if (familyNeedsPresentation(row.family) && !currentPresentation()) return;
    if (id == cmd::ID_SLIDE_FITIN && fitPageInView()) return; // ID_SLIDE_FITIN: the whole page in the canvas
    if (id == cmd::ID_SLIDE_TEMPLATE) { // Page > Use a Template: a kst or kit file from the file dialog
        UseTemplateFromFile();
        return;
    }
    if (const FrameCommandHandler& handler = m_commandHandlers.handler(row.family)) {
        handler(*this, id);
        return;
    }
    logNoHandler(row.family, id);
}

void CKpMFCMainFrame::registerOwnCommandHandlers() {
    using F = CommandFamily;
    FrameCommandRegistry& r = m_commandHandlers;
    auto own = [&r](F family, void (CKpMFCMainFrame::*run)(int32_t)) {
        r.set(family, [run](CKpMFCMainFrame& frame, int32_t id) { (frame.*run)(id); });
    };
    auto plain = [&r](F family, void (CKpMFCMainFrame::*run)()) {
        r.set(family, [run](CKpMFCMainFrame& frame, int32_t) { (frame.*run)(); });
    };
    r.set(F::NoEffect, [](CKpMFCMainFrame&, int32_t) {});
    // The subjects' tools, the handwritten formulas and the cloud go to the
    // plug-in their block names; the music block's handwriting command is a tool.
    for (F family : {F::PluginCommand, F::MathExpression, F::ChemExpression, F::Cloud})
        r.set(family, [](CKpMFCMainFrame& frame, int32_t id) {
            if (RoutePluginCommand(id, frame) == RouteResult::NotRouted && id == cmd::ID_MUSIC_JIANPU_HANDWRITING)
                frame.runFamily(commandRangeOf(cmd::ID_TOOL_HANDWRITINGRECO), id);
        });
    r.set(F::PluginButton, [](CKpMFCMainFrame& frame, int32_t id) { OnPluginButtonCommand(id, frame); });
    r.set(F::Pane, [](CKpMFCMainFrame& frame, int32_t id) {
        // The slide pane's "Slide template" tab comes forward with the keyboard in its tree.
        if (id == ID_SLIDE_TEMPLATE_TAB && frame.showSlideTemplates()) return;
        if (isPaneTabCommandId(id)) OnPaneTabCommand(id, frame);
    });
    // The language changes after the click's own processing.
    r.set(F::Language, [](CKpMFCMainFrame& frame, int32_t id) { frame.postMessage(kWmFramePost, 34, id); });
    own(F::System, &CKpMFCMainFrame::OnSystemCommand);
    own(F::UIState, &CKpMFCMainFrame::OnUIStateCommand);
    own(F::RecentFile, &CKpMFCMainFrame::OpenRecentFile);
    plain(F::DefaultPen, &CKpMFCMainFrame::SwitchPensToDefaultModule);
    r.set(F::ItemTool, [](CKpMFCMainFrame& frame, int32_t id) {
        if (familyTakesId(F::ItemTool, id)) frame.OnSelectTool(id);
        else frame.logNoHandler(F::ItemTool, id);
    });
    r.set(F::ActionButton, [](CKpMFCMainFrame& frame, int32_t) { frame.PlaceActionButton(); });
    own(F::Popup, &CKpMFCMainFrame::OnPopupCommand);
    plain(F::StretchToolBar, &CKpMFCMainFrame::StretchToggleToolBar);
    plain(F::CustomizeUI, &CKpMFCMainFrame::ToggleBarsCustomizing);
    r.set(F::PenSetup, [](CKpMFCMainFrame& frame, int32_t) {
        if (frame.m_devices) frame.m_devices->ShowPenButtonSetup();
    });
    r.set(F::DeviceSetup, [](CKpMFCMainFrame& frame, int32_t) { // the board's function-key editor
        if (frame.m_devices) frame.m_devices->ShowKeyEditor();
    });
    // Fetches the Office document object and lets it go: nothing changes.
    r.set(F::TrayMouseMode, [](CKpMFCMainFrame&, int32_t) {});
    own(F::Visualizer, &CKpMFCMainFrame::OnVisualizerCommand);
    own(F::Subject, &CKpMFCMainFrame::SelectSubjectToolbar);
    own(F::SubjectToolBar, &CKpMFCMainFrame::ShowSubjectTools);
    own(F::FrameBar, &CKpMFCMainFrame::OnToggleBarCommand);
    r.set(F::Voting, [](CKpMFCMainFrame& frame, int32_t id) {
        if (id != kInsertQuestion) { // the voting's own commands
            frame.OnVotingCommand(id);
            return;
        }
        // The question wizard; with every kind of question on offer.
        kp::young::CWizard wizard(frame.currentPresentation(), frame.m_window);
        wizard.setExtendedKinds(1);
        wizard.exec();
    });
}

void CKpMFCMainFrame::logNoHandler(CommandFamily family, int32_t id) {
    qCInfo(frameWindowLog).noquote() << "no handler for the" << commandFamilyName(family) << "commands yet; command"
                                     << id << "does nothing";
}

void CKpMFCMainFrame::OnPopupCommand(int32_t id) {
    switch (id) {
    case cmd::IDR_SLIDE_NEW: // the main part of "New slide": the kind last chosen
        runFamily(commandRangeOf(cmd::ID_SLIDE_NEW_WHITE), cmd::ID_SLIDE_NEW_WHITE);
        return;
    case cmd::IDR_TABS_MANAGER: // the side panel
        placeSidePanel(0);
        if (CPaneShapeWnd* handle = paneShapeWindow(); handle && dualBoardMode()) handle->announceLayout();
        return;
    case cmd::IDR_DUALBOARD_TABS_MANAGER: // the handle beside the panel; the panel against the aid canvas
        if (CPaneShapeWnd* handle = paneShapeWindow()) handle->placeBesidePanel();
        if (dualBoardMode() && aidPresentation()) PlaceTabsManagerPanel(paneShapeWindow() ? paneShapeWindow()->pendingPane() : 0);
        return;
    case cmd::IDR_ERASE_TOOLS: case cmd::IDR_KP_OWNFILERECORD: case cmd::IDR_MENU_SLIDE_BACKTEXTURELINE: case cmd::IDR_MENU_VECTOR: case cmd::IDR_MENU_SHAPE: case cmd::IDR_VOTING_MAIN_MENU: case cmd::IDR_PAINT_TOOLS:
    case cmd::IDR_FILE: case cmd::IDR_SUB_TOOLS:
        if (QAction* a = m_actions.value(id); a && a->menu()) a->menu()->popup(QCursor::pos() + QPoint(5, 5));
        return;
    default:
        return;
    }
}

LRESULT CKpMFCMainFrame::frameMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool* handled) {
    *handled = false;
    if (votingMessage(msg, wParam)) { // the answer control's keys of the teacher's handset
        *handled = true;
        return 0;
    }
    if (msg == kWmAppRequest) {
        *handled = true;
        return OnAppRequest(wParam, lParam);
    }
    if (msg == kWmFrameRequest) {
        *handled = true;
        return OnFrameRequest(wParam, lParam);
    }
    if (msg == kWmHideTextToolbar) {
        *handled = true;
        OnHideTextToolbar();
        return 0;
    }
    if (msg == kWmRepaintCanvas) {
        *handled = true;
        OnRepaintCanvas();
        return 0;
    }
    if (msg == 10433) { // a bar asks for a command's picture
        *handled = true;
        return OnCommandIconRequest(int32_t(wParam), int(lParam));
    }
    if (msg == 10436) { // a bar asks for a command's caption
        *handled = true;
        return OnCommandCaptionRequest(int32_t(wParam), reinterpret_cast<QString*>(lParam));
    }
    if (msg == 0x0112) { // WM_SYSCOMMAND
        *handled = OnSysCommand(uint32_t(wParam));
        return 0;
    }
    if (msg == kWmFramePost) { // the frame's own parts defer work to it
        *handled = true;
        return OnFramePostRequest(wParam, lParam);
    }
    if (msg == 1354) { // the text tool: a text box entered editing
        *handled = true;
        return OnTextEditStart(wParam, lParam);
    }
    return 0;
}

// ------------------------------------------------------------ requests

LRESULT CKpMFCMainFrame::OnAppRequest(WPARAM code, LPARAM argument) {
    if (!IsCommandAllowed(0)) return 0;
    CKpMainFrame* object = state().mainFrame;
    switch (code) {
    case 27:
        if (argument == 0) openPassedPath();
        else if (argument == 27) finishLauncherOpen();
        return 0;
    case 28: case 29:
        if (object) object->ShowSubjectToolbars(code == 28 ? 1 : 0, int32_t(argument));
        return 0;
    case 30:
        if (argument != 0) {
            if (!currentPresentation()) return 0;
            CloseAllDocuments(false, false);
            FileNew();
            if (m_states->state() == ID_UISTATE_DESKTOP) ReturnToMouseMode();
        } else {
            OnCommandRange(cmd::ID_KP_FILE_NEW); // ID_KP_FILE_NEW, as the menu command
        }
        return 0;
    case 31:
        OnCommandRange(cmd::ID_KP_FILE_SAVE);
        return 0;
    case 32:
        CloseAllDocuments(argument != 0, false);
        return 0;
    case 33:
        if (m_window) m_window->close();
        return 0;
    case 34: case 35:
        qCInfo(frameWindowLog) << "office-document request" << code << "is not offered by this frame";
        return 0;
    case 36:
        if (argument == 0 || argument == 1) setDeviceCommandsBlocked(argument == 1);
        return 0;
    case 998: case 999:
        if (object) object->ShowTabbedDocTabButton(code == 998 ? VARIANT_TRUE : VARIANT_FALSE);
        return 0;
    default:
        qCDebug(frameWindowLog) << "application request" << code << "is not known";
        return 0;
    }
}

LRESULT CKpMFCMainFrame::OnFrameRequest(WPARAM code, LPARAM argument) {
    if (!IsCommandAllowed(0)) return 0;
    switch (code) {
    case 11:
        // A text address: only from this process's own parts, never from another process.
        if (!ownRequest() || argument == 0) {
            qCWarning(frameWindowLog) << "frame request 11 refused: its text can only come from the frame itself";
            return 0;
        }
        setFrameFontName(*reinterpret_cast<const QString*>(argument));
        return 0;
    case 12:
        setFrameFontHeight(int(argument));
        return 0;
    case 15:
        // The frame's watch timer: its ticks only refresh what every tick refreshes.
        if (argument != 0) m_watchTimer.start(500);
        else m_watchTimer.stop();
        return 0;
    case 18:
        RefreshCommandPopup(cmd::IDR_TABS_MANAGER);
        return 0;
    case 32: case 33: {
        static const struct { int bit; int32_t toolbar; } kSubjects[] = {
            {0x1, cmd::IDR_SUBJECT_MATH_TOOLBAR}, {0x2, cmd::IDR_SUBJECT_PHYS_TOOLBAR}, {0x4, cmd::IDR_SUBJECT_CHEM_TOOLBAR}, {0x8, cmd::IDR_SUBJECT_CHINESE_TOOLBAR}, {0x10, cmd::IDR_SUBJECT_ENGLISH_TOOLBAR}};
        if (code == 32 && m_states->state() == ID_UISTATE_DESKTOP && m_window && !m_window->isVisible()) m_window->show();
        for (const auto& s : kSubjects)
            if (argument & s.bit) ShowToolBar(s.toolbar, code == 32);
        return 0;
    }
    case 39: {
        if (argument == 0) {
            // The box is let go; a text bar it had is one the text tool may keep for the next box.
            StandardFrameCommands& commands = commandFrameOf(*this);
            if (m_editedTextBox && commands.heldToolbarItem() == m_editedTextBox) {
                commands.setToolbarItem(nullptr);
                m_itemBarServed = false;
            }
            m_editedTextBox = nullptr;
            return 0;
        }
        if (!ownRequest()) {
            qCWarning(frameWindowLog) << "frame request 39 refused: its item can only come from the frame itself";
            return 0;
        }
        auto* item = reinterpret_cast<IKpPrimitiveItem*>(argument);
        QString type;
        if (FAILED(item->get_Type(&type)) || type != u"KpTextBoard") return 0;
        m_editedTextBox = item;
        StateType stateType = StateStatic;
        item->get_StateType(&stateType);
        showTextBarUnder(item);
        m_textBoxEditing = stateType == StateEdit;
        // The text tool handed its box over: the bar stays while the tool is the pen.
        m_keepTextBar = true;
        return 0;
    }
    default:
        return 0;
    }
}

void CKpMFCMainFrame::openPassedPath() {
    const QString path = passedPath();
    if (path.isEmpty()) {
        qCInfo(frameWindowLog) << "open request without a handed-over path";
        return;
    }
    const QString name = QFileInfo(path).fileName();
    if (m_multiFile) {
        if (userDisabled(cmd::ID_RECORD_RECORD_OWNFILE)) { // a lesson recording runs
            ShowNotice(QStringLiteral("Currently recording; stop recording before you exit!"));
            return;
        }
        // The same document already in a tab: that tab comes forward.
        for (int i = 0; i < documentCount(); ++i) {
            QString open;
            if (IKpPresentation* p = documentPresentation(i); p && SUCCEEDED(p->get_PathName(&open)) &&
                !open.isEmpty() && QFileInfo(open).fileName() == name) {
                activateDocument(i);
                return;
            }
        }
        if (openIntoFrame(path) == OpenResult::Failed) {
            ShowNotice(QStringLiteral("The file has been damaged or does not exist, can not be opened!"));
            return;
        }
        showOpenedDocument(path);
        return;
    }
    if (openIntoFrame(path) == OpenResult::Opened) showOpenedDocument(path);
}

CKpMFCMainFrame::OpenResult CKpMFCMainFrame::openIntoFrame(const QString& path) {
    if (m_multiFile) {
        // A tab of its own, emptied of the new document's first page before the file comes in.
        const int index = newDocument();
        if (index < 0) return OpenResult::Failed;
        if (IKpPresentation* p = currentPresentation()) p->FileClose();
        if (FAILED(FileOpen(nullptr, path))) {
            closeDocument(index);
            return OpenResult::Failed;
        }
        return OpenResult::Opened;
    }
    // The one document is closed first (the user may keep it).
    if (CloseAllDocuments(false, false) == 2) return OpenResult::Cancelled;
    if (SUCCEEDED(FileOpen(nullptr, path))) return OpenResult::Opened;
    // The frame keeps a usable empty lesson.
    FileNew();
    return OpenResult::Failed;
}

void CKpMFCMainFrame::finishLauncherOpen() {
    // The launcher names the opened document in the message window's title.
    const QString path = m_hwnd ? kp::win::GetWindowText(m_hwnd) : QString();
    if (path.isEmpty() || !QFileInfo(path).isAbsolute()) return;
    showOpenedDocument(path);
}

void CKpMFCMainFrame::showOpenedDocument(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    if (path.endsWith(u".dpb", Qt::CaseInsensitive)) {
        if (CUIBuilder* builder = state().builder) {
            builder->Enable(cmd::ID_RECORD_RECORD_OWNFILE, true);
            for (int32_t id : {cmd::ID_RECORD_STOP_OWNFILE, cmd::ID_RECORD_PLAY_PREOWNFILE, cmd::ID_RECORD_SAVE_OWNFILE}) builder->Enable(id, false);
        }
    }
    if (m_window) m_window->setWindowTitle(name);
    // The tab of a lesson handed over or opened by the launcher carries its file name.
    if (QTabBar* tabs = tabBar(); m_multiFile && tabs && currentDocument() >= 0) tabs->setTabText(currentDocument(), name);
    ActivateUIState(cmd::ID_UISTATE_WRITE_PANEL);
    updateStatus();
}

int CKpMFCMainFrame::CloseAllDocuments(bool fullClose, bool force) {
    if (const CloseAllDocumentsHandler& handler = closeAllDocumentsHandler()) return handler(*this, fullClose, force);
    if (!currentPresentation()) return 2;
    // Without the file commands' own routine: every tab goes, the last one is emptied.
    while (m_multiFile && documentCount() > 1) closeDocument(documentCount() - 1);
    FileClose(nullptr, fullClose);
    return 1;
}

// ------------------------------------------------------------ idle update

QList<int32_t> CKpMFCMainFrame::toolCommandsOfModule(ULONG module, ULONG branch) {
    switch (module) {
    case 1: return {cmd::ID_ITEM_STROKE_SMOOTH};
    case 2: return {cmd::ID_ITEM_STROKE_BRUSH};
    case 3: return {cmd::ID_ITEM_STROKE_LASER};
    case 4: return {cmd::ID_ITEM_STROKE_PAI};
    case 5: return {cmd::ID_ITEM_STROKE_FLUORESCENT};
    case 6: return {cmd::ID_ITEM_SELECT};
    // The erasers' popup, and the bars' eraser button of the kind in use
    // (branch 244 erases whole objects, 245 erases where the pen passes).
    case 7:
        if (branch == 244) return {cmd::IDR_ERASE_TOOLS, cmd::ID_ITEM_DELETE_ITEM};
        if (branch == 245) return {cmd::IDR_ERASE_TOOLS, cmd::ID_ITEM_DELETE_PIXEL};
        return {cmd::IDR_ERASE_TOOLS};
    case 8: return {cmd::ID_KP_ITEM_PASTE};
    case 9: return {branch != 0 ? cmd::ID_TOOL_HANDWRITINGRECO : cmd::ID_ITEM_TEXT_KEYBOARD}; // handwriting recognition or the text keyboard
    case 15: return {cmd::ID_ITEM_GEOMETRY_FREEHAND};
    case 16:
        switch (branch) {
        case 1: return {cmd::ID_SLIDE_TRANSFORMER_ROVE};
        case 2: return {cmd::ID_SLIDE_TRANSFORMER_ZOOMOUT};
        case 3: return {cmd::ID_SLIDE_TRANSFORMER_ZOOMIN};
        default: return {};
        }
    case 24: return {cmd::ID_ITEM_GEOMETRY_GESTURE};
    case 25: return {cmd::ID_ITEM_STROKE_TEXTURE};
    case 27: return {cmd::ID_CHEM_EXPRESSIONS_FREEHAND};
    case 30: return {cmd::IDR_PAINT_TOOLS, cmd::ID_RENDERPROPERTY_TOTALBUCKETFILL}; // IDR_PAINT_TOOLS and ID_RENDERPROPERTY_TOTALBUCKETFILL
    default: return {};
    }
}

void CKpMFCMainFrame::idleUpdate() {
    // Which commands have no handler first: their updates then leave them greyed,
    // and one that got its handler since the last pass is enabled in this one.
    greyCommandsWithoutHandler();
    UpdateCommandActions(*this, m_actions.values()); // the handlers' and the builder's states
    for (const auto& paneFrame : std::as_const(m_paneFrames))
        if (paneFrame) UpdateCommandActions(*this, paneFrame->commandActions()); // the panes' own bars
    updateCommandStates();
    UpdateToolChecks();
    updateRecordingIndicator();
    syncItemToolBars();
    updateItemToolBars();
    refreshVoting();
}

void CKpMFCMainFrame::updateRecordingIndicator() {
    if (!m_window) return;
    const bool recording = commandFrameOf(*this).screenRecording();
    QStatusBar* bar = m_window->statusBar();
    auto* indicator = bar->findChild<QLabel*>(QStringLiteral("RecordingIndicator"));
    if (!indicator && recording) {
        indicator = new QLabel(QStringLiteral("\u25CF Recording"), bar);
        indicator->setObjectName(QStringLiteral("RecordingIndicator"));
        indicator->setStyleSheet(QStringLiteral("QLabel{color:#d01010;font-weight:bold;padding:0 6px;}"));
        indicator->setToolTip(QStringLiteral("The screen is being recorded; Stop recording saves the video"));
        bar->insertPermanentWidget(0, indicator);
    }
    if (indicator) indicator->setVisible(recording);
    // While it runs, Start recording stands checked and Stop recording can be pressed.
    if (QAction* start = m_actions.value(cmd::ID_SCREENRECORDER_START)) {
        if (!start->isCheckable()) start->setCheckable(true);
        if (start->isChecked() != recording) start->setChecked(recording);
    }
}

QString notAvailableTip() { return QStringLiteral("Not available in this version"); }

void CKpMFCMainFrame::greyCommandsWithoutHandler() {
    // A command nothing would run stands greyed and says so, so no button or
    // entry fails silently; its own tooltip comes back once it has a handler.
    for (QAction* a : std::as_const(m_actions)) {
        bool ok = false;
        const int32_t id = a->data().toInt(&ok);
        if (!ok || id <= 0) continue;
        const bool missing = !hasCommandHandler(id);
        const bool marked = a->property("kpNotAvailable").toBool();
        if (missing) {
            if (a->isEnabled()) a->setEnabled(false);
            if (!marked) {
                a->setProperty("kpOwnToolTip", a->toolTip());
                a->setProperty("kpOwnStatusTip", a->statusTip());
                a->setProperty("kpNotAvailable", true);
                a->setToolTip(QStringLiteral("%1 - %2").arg(a->text().remove(u'&'), notAvailableTip()));
                a->setStatusTip(notAvailableTip());
            }
        } else if (marked) {
            a->setProperty("kpNotAvailable", false);
            a->setToolTip(a->property("kpOwnToolTip").toString());
            a->setStatusTip(a->property("kpOwnStatusTip").toString());
        }
    }
}

void CKpMFCMainFrame::updateCommandStates() {
    IKpPresentation* p = currentPresentation();
    auto setEnabled = [this](int32_t id, bool on) {
        if (QAction* a = m_actions.value(id)) a->setEnabled(on && !userDisabled(id));
    };
    kp::ComPtr<IKpSlides> slides;
    if (p && SUCCEEDED(p->get_Slides(slides.put())) && slides) {
        int32_t show = -1;
        LONG count = 0;
        slides->get_ShowSlideID(&show);
        slides->get_SlideCount(&count);
        m_slidePosition = show - 1;
        setEnabled(cmd::ID_SLIDE_PRE, show - 1 >= 0); // previous slide
        const int32_t next = show + 1;
        if (next < 1) setEnabled(cmd::ID_SLIDE_NEXT, false);
        else if (count != 0) setEnabled(cmd::ID_SLIDE_NEXT, next < count);
    }
    // The tray state needs the tool tray: without its movie View > Tool Tray
    // stands greyed and says why, instead of a command that does nothing.
    if (QAction* tray = m_actions.value(ID_UISTATE_TRAY); tray && !tray->property("kpNotAvailable").toBool()) {
        const bool offered = TrayOffered();
        const bool marked = tray->property("kpNoTray").toBool();
        if (!offered && !marked) {
            tray->setProperty("kpNoTray", true);
            tray->setProperty("kpTrayToolTip", tray->toolTip());
            tray->setProperty("kpTrayStatusTip", tray->statusTip());
            const QString why = QStringLiteral("The tool tray is not installed (its Tray.swf is missing)");
            tray->setToolTip(why);
            tray->setStatusTip(why);
        } else if (offered && marked) {
            // Offered again: the update pass, which kept it greyed while it
            // was marked, had no say in this pass.
            tray->setProperty("kpNoTray", false);
            tray->setToolTip(tray->property("kpTrayToolTip").toString());
            tray->setStatusTip(tray->property("kpTrayStatusTip").toString());
            setEnabled(ID_UISTATE_TRAY, true);
        }
        if (!offered) tray->setEnabled(false);
    }
    if (p) {
        VARIANT_BOOL undo = VARIANT_FALSE, redo = VARIANT_FALSE;
        p->IsUndoCommand(&undo);
        p->IsRedoCommand(&redo);
        setEnabled(cmd::ID_KP_EDIT_UNDO, undo != VARIANT_FALSE);
        setEnabled(cmd::ID_KP_EDIT_REDO, redo != VARIANT_FALSE);
    }
}

void CKpMFCMainFrame::UpdateToolChecks() {
    IKpPresentation* p = currentPresentation();
    kp::ComPtr<IKpModules> modules = modulesOf(p);
    if (!modules) return;
    ULONG module = 0, branch = 0;
    if (FAILED(modules->GetPenModuleID(-1, &module, &branch))) return;
    QList<int32_t> checked;
    if (IsDesktopMouseMode()) checked = {cmd::ID_SYSTEM_MOUSE_MODE}; // ID_SYSTEM_MOUSE_MODE, while nothing is annotated
    else checked = toolCommandsOfModule(module, branch);
    // The tools form one group: checking one unchecks the tool before.
    static const QList<int32_t> tools = {cmd::ID_ITEM_STROKE_SMOOTH, cmd::ID_ITEM_STROKE_BRUSH, cmd::ID_ITEM_STROKE_LASER, cmd::ID_ITEM_STROKE_PAI, cmd::ID_ITEM_STROKE_FLUORESCENT, cmd::ID_ITEM_SELECT, cmd::IDR_ERASE_TOOLS, cmd::ID_KP_ITEM_PASTE, cmd::ID_TOOL_HANDWRITINGRECO, cmd::ID_ITEM_TEXT_KEYBOARD,
                                         cmd::ID_ITEM_GEOMETRY_FREEHAND, cmd::ID_SLIDE_TRANSFORMER_ROVE, cmd::ID_SLIDE_TRANSFORMER_ZOOMOUT, cmd::ID_SLIDE_TRANSFORMER_ZOOMIN, cmd::ID_ITEM_GEOMETRY_GESTURE, cmd::ID_ITEM_STROKE_TEXTURE, cmd::ID_CHEM_EXPRESSIONS_FREEHAND, cmd::IDR_PAINT_TOOLS, cmd::ID_RENDERPROPERTY_TOTALBUCKETFILL, cmd::ID_SYSTEM_MOUSE_MODE, cmd::ID_ITEM_DELETE_ITEM, cmd::ID_ITEM_DELETE_PIXEL};
    for (int32_t id : tools) {
        QAction* a = m_actions.value(id);
        if (!a) continue;
        a->setCheckable(true);
        a->setChecked(checked.contains(id));
    }
}

void CKpMFCMainFrame::OnVisualizerCommand(int32_t id) {
    if (id != cmd::ID_ITEM_VISUALIZER) {
        // Pause, device switch, picture and text recognition work on a document camera in editing.
        RunVisualizerItemCommand(*this, id);
        return;
    }
    kp::ComPtr<IKpModules> modules = modulesOf(currentPresentation());
    if (!modules) return;
    modules->ProcessSwitchModule(kp::modules::kModuleDocumentCamera, 0, KpVariant(QString()), -1);
    RefreshPenState();
}

// ------------------------------------------------------------ user-interface states

void CKpMFCMainFrame::OnUIStateCommand(int32_t id) {
    // A desktop annotation ends first; Cancel in its question keeps the state.
    if (IsDesktopAnnotating() && !EndDesktopAnnotation()) return;
    // Full screen chosen again (its menu entry, its button, F11) gives the
    // state before it back, the window when that was full screen too.
    if (id == ID_UISTATE_FULLSCREEN && m_states->state() == ID_UISTATE_FULLSCREEN) {
        const int32_t back = m_states->stateAfterFullScreen();
        id = UIStateToIndex(back) >= 0 ? back : ID_UISTATE_WINDOW;
    }
    // The tray state's own command chosen in it (the tray bar's own button)
    // gives the state before it back, as Escape does.
    if (id == ID_UISTATE_TRAY && m_states->state() == ID_UISTATE_TRAY) id = escapeCommand();
    if (!SetUIState(id, false)) qCInfo(frameWindowLog) << "user-interface state" << id << "is not offered by this frame";
}

namespace {
constexpr int32_t kDesktopReturn = cmd::ID_UISTATE_DESKTOP_RETURN; // toggles between the desktop and the write panel
constexpr int32_t kRefusedState = 35339;
} // namespace

int CKpMFCMainFrame::SetUIState(int32_t id, bool force) {
    if (id < kDesktopReturn || id > ID_UISTATE_WRITE_PANEL || id == kRefusedState || !m_window) return 0;
    const int32_t current = m_states->state();
    const bool orvane = state().builder && state().builder->orvaneMode;
    if (id == kDesktopReturn) {
        // The tray marks its tool again on the next status poll.
        if (tray::KpTrayRules* rules = trayRules()) rules->ForgetItemStatus();
        if (QWidget* tray = trayWindow()) tray->update();
        const int32_t target = current == ID_UISTATE_DESKTOP ? ID_UISTATE_WRITE_PANEL : ID_UISTATE_DESKTOP;
        const int result = SetUIState(target, false);
        // The floating main toolbar stays out of the desktop the toggle went to.
        parkMainBar(target == ID_UISTATE_DESKTOP);
        if (orvane) {
            if (target == ID_UISTATE_WRITE_PANEL) {
                // Back at the lesson, the Office document has the mode it had before the desktop.
                if (kp::ComPtr<IKpOfficeDocOperating> office = officeDocumentOf(currentPresentation()))
                    office->PutMouseMode(m_savedOfficeMouseMode);
            } else {
                sendDeviceCommand(kp::boardlink::kRequestEnableTouch, 1); // the board's pen is the desktop's mouse
            }
        }
        if (CUIBuilder* builder = state().builder) builder->flashTrayDesktopMode = m_states->state() == ID_UISTATE_DESKTOP && trayWindow();
        return result;
    }
    if (id == ID_UISTATE_WRITE_PANEL) {
        // Back to where the teacher was before the desktop: the tray state
        // while the tray is in use, else the state before; outside the
        // desktop the current state is that place (shown again, forced).
        int32_t back = m_trayMode ? ID_UISTATE_TRAY : current == ID_UISTATE_DESKTOP ? m_states->previous() : current;
        if (back == ID_UISTATE_DESKTOP || back == ID_UISTATE_WRITE_PANEL || UIStateToIndex(back) < 0) back = ID_UISTATE_WINDOW;
        return SetUIState(back, true);
    }
    if (!force && id == current) return 1;
    if (id == ID_UISTATE_DESKTOP) {
        // Over the desktop the Office document under the canvas takes the
        // mouse (its slide show is clicked through, not written on); the mode
        // it had is kept for the way back to the lesson.
        m_savedOfficeMouseMode = GetOfficeMouseModeOnTransparentSlide();
        if (kp::ComPtr<IKpOfficeDocOperating> office = officeDocumentOf(currentPresentation())) {
            LONG mode = 0;
            if (orvane && SUCCEEDED(office->GetMouseMode(&mode))) m_savedOfficeMouseMode = mode;
            office->PutMouseMode(1);
            if (trayWindow()) invokeTray(QStringLiteral("SetMouseStatus"), QStringLiteral("1"));
        }
    }
    if (id == ID_UISTATE_DESKTOP && !orvane) {
        // The edition without OrvaneMode has no desktop state of its own: the
        // frame only gets out of the teacher's way (minimised) or, when it is
        // out of the way already, comes back maximised. The state stays as it
        // was and nothing is announced.
        if (m_window->isMinimized()) m_window->showMaximized();
        else m_window->showMinimized();
        return 1;
    }
    // The tray state needs the tool tray over the desktop: without its
    // movie it is refused, nothing changed.
    if (id == ID_UISTATE_TRAY && !CreateTray()) {
        static bool said = false;
        if (!std::exchange(said, true)) qCInfo(frameWindowLog) << "the tray state is not offered: the frame has no tool tray";
        return 0;
    }
    // A switch ends the start-up state the layout file keeps until then.
    m_launchState.reset();
    m_askedState.reset();
    // A mode that holds the window already (full screen, the desktop, the
    // show) keeps it: made again, it would take the screen-sized window for
    // the place to give back.
    if (id != current || !m_states->guard()) m_states->switchTo(id);
    // The tray stays in use from the tray state into the desktop and back;
    // the window, frame and full-screen states end it.
    if (id == ID_UISTATE_TRAY) m_trayMode = true;
    else if (id != ID_UISTATE_DESKTOP) m_trayMode = false;
    // The edition with OrvaneMode hides the frame in the desktop state (the
    // desktop mode bar stays); leaving the state shows it again.
    if (id == ID_UISTATE_DESKTOP) ShowMainWindow(0, true);
    else if (!m_shown && id != ID_UISTATE_DESKTOP) m_shown = true; // the state's guard showed the window
    if (trayWindow()) invokeTray(QStringLiteral("SetDeskTopModel"), id == ID_UISTATE_DESKTOP ? QStringLiteral("1") : QStringLiteral("0"));
    ApplyUIStateWindows();
    // The frame comes forward with the keyboard (under the tray too, which never
    // takes it) when no other window of the program has it: never over a
    // window the teacher is working in (the user manager sets the state again
    // when it adds or switches a user).
    QWidget* active = QApplication::activeWindow();
    const bool ownWindowActive = active && active != m_window && active != trayWindow();
    if (id != ID_UISTATE_DESKTOP && m_window->isVisible() && m_window->isEnabled() && !m_window->isActiveWindow() &&
        !ownWindowActive && !QApplication::activeModalWidget()) {
        m_window->raise();
        m_window->activateWindow();
        if (QWidget* tray = trayWindow(); tray && tray->isVisible()) tray->raise();
    }
    if (CKpMainFrame* object = state().mainFrame) object->Fire_UIModeChanged(uiStateIndex());
    // The tick keeps the tray in front while it floats over the desktop.
    if (CUIBuilder* builder = state().builder) builder->flashTrayDesktopMode = m_states->state() == ID_UISTATE_DESKTOP && trayWindow();
    return 1;
}

LONG CKpMFCMainFrame::GetOfficeMouseModeOnTransparentSlide() {
    // Only the tray's see-through page over an Office document has a mode to keep.
    if (!m_trayMode) return 0;
    QString type;
    if (kp::ComPtr<IKpSlide> slide = activeSlideOf(currentPresentation())) slide->get_SlideType(&type);
    if (type != u"Transparent" && type != u"Transparent_PPT") return 0;
    LONG mode = 0;
    if (kp::ComPtr<IKpOfficeDocOperating> office = officeDocumentOf(currentPresentation())) office->GetMouseMode(&mode);
    return mode;
}

void CKpMFCMainFrame::ActivateUIState(int32_t id) {
    if (!m_window) return;
    const int32_t current = m_states->state();
    if (id == ID_UISTATE_WRITE_PANEL || id < 0) {
        if (current == ID_UISTATE_DESKTOP) {
            SetUIState(ID_UISTATE_WRITE_PANEL, false);
            return;
        }
        // A mode holding the window keeps its look; a hidden or minimised window comes back.
        if (!m_states->guard() && (m_window->isMinimized() || !m_window->isVisible())) ShowMainWindow(1, true);
        m_window->raise();
        m_window->activateWindow();
        return;
    }
    if (id == ID_UISTATE_DESKTOP && current == ID_UISTATE_DESKTOP) return;
    SetUIState(id, false);
}

void CKpMFCMainFrame::enterSlideShowState() {
    if (!m_window || m_states->state() == ID_UISTATE_SLIDESHOW) return;
    m_launchState.reset();
    m_states->switchTo(ID_UISTATE_SLIDESHOW);
}

void CKpMFCMainFrame::switchUIStateByIndex(int32_t index) {
    const int32_t id = IndexToUIState(index);
    if (id < 0) return;
    SetUIState(id, false);
    // The desktop that only minimises the frame and the write panel are kept
    // as asked (the frame stays in the state it shows).
    const bool orvane = state().builder && state().builder->orvaneMode;
    if (id == ID_UISTATE_WRITE_PANEL || (id == ID_UISTATE_DESKTOP && !orvane)) {
        m_askedState = id;
        m_askedDesktopMinimised = false;
    }
}

// ------------------------------------------------------------ the selection tool

void CKpMFCMainFrame::OnSelectTool(int32_t id) {
    // Only the select command of the block acts.
    if (id != cmd::ID_ITEM_SELECT) return;
    kp::ComPtr<IKpModules> modules = modulesOf(currentPresentation());
    if (!modules) return;
    modules->ProcessSwitchModule(kp::modules::kModuleSelection, 0, KpVariant(QString()), -1); // every pen
    RefreshPenState();
}

// ------------------------------------------------------------ control notifications

bool CKpMFCMainFrame::OnControlCommand(int32_t code, int32_t id, int32_t value, int32_t position) {
    return OnControlCommand(ControlNotification{code, id, value, position, {}});
}

bool CKpMFCMainFrame::OnControlCommand(const ControlNotification& note) {
    if (!HandleControlCommand(*this, note, false)) return false;
    if (!IsCommandAllowed(note.id)) return true;
    if (PreprocessCommand(note.id)) return true;
    m_controlValue = note.value;
    HandleControlCommand(*this, note, true);
    m_controlValue = 0;
    return true;
}

// ------------------------------------------------------------ zoom

namespace {
// The zoom of the canvas's own view of the page, when the canvas has one.
std::optional<float> viewZoomOf(QWidget* canvas) {
    const QVariant zoom = canvas ? canvas->property("kpZoomPercent") : QVariant();
    bool ok = false;
    const double percent = zoom.toDouble(&ok);
    return zoom.isValid() && ok ? std::optional<float>(float(percent)) : std::nullopt;
}
// How far the zoom tools zoomed the page's content (1 when it fits).
float contentZoomOf(QWidget* canvas) {
    bool ok = false;
    const double content = canvas ? canvas->property("kpContentZoom").toDouble(&ok) : 1.0;
    return ok && content > 0 ? float(content) : 1.0f;
}
} // namespace

float CKpMFCMainFrame::displayedZoom() {
    // The zoom in effect: the canvas's view of the page times the zoom of its content.
    QWidget* canvas = currentCanvasWidget();
    if (const std::optional<float> view = viewZoomOf(canvas)) return *view * contentZoomOf(canvas);
    kp::ComPtr<IKpSlides> slides;
    float zoom = 100.f;
    if (IKpPresentation* p = currentPresentation(); p && SUCCEEDED(p->get_Slides(slides.put())) && slides)
        slides->get_SlideRatioSize(&zoom);
    return zoom;
}

bool CKpMFCMainFrame::fitPageInView() {
    QWidget* canvas = currentCanvasWidget();
    if (!viewZoomOf(canvas)) return false;
    // The zoom tools' zoom of the content goes back too.
    kp::ComPtr<IKpSlides> slides;
    if (IKpPresentation* p = currentPresentation(); p && SUCCEEDED(p->get_Slides(slides.put())) && slides)
        slides->put_SlideRatioSize(-10000.0f);
    canvas->setProperty("kpZoom", 0.0);
    canvas->update();
    UpdateZoomSliderPane();
    UpdateZoomScrollBar(*this);
    return true;
}

bool CKpMFCMainFrame::applyZoom(int32_t control, int32_t code, int32_t position) {
    // The canvas zooms its view of the page: the lesson stays as it is.
    if (QWidget* canvas = currentCanvasWidget(); const std::optional<float> view = viewZoomOf(canvas)) {
        const float content = contentZoomOf(canvas), shown = *view * content;
        const std::optional<int32_t> next = zoomAfterScroll(ZoomControl(control), code, shown, position);
        if (!next || *next == int32_t(std::lround(shown))) return false;
        canvas->setProperty("kpZoom", double(std::max(*next, 10)) / content);
        return true;
    }
    kp::ComPtr<IKpSlides> slides;
    IKpPresentation* p = currentPresentation();
    float zoom = 100.f;
    if (!p || FAILED(p->get_Slides(slides.put())) || !slides || FAILED(slides->get_SlideRatioSize(&zoom))) return false;
    const std::optional<int32_t> next = zoomAfterScroll(ZoomControl(control), code, zoom, position);
    if (!next || *next == int32_t(zoom)) return false;
    slides->put_SlideRatioSize(float(*next));
    if (QWidget* canvas = currentCanvasWidget()) canvas->update();
    return true;
}

void CKpMFCMainFrame::OnZoomScrollBar(int32_t code, int32_t position) {
    applyZoom(int32_t(ZoomControl::ToolBarScrollBar), code, position);
    UpdateZoomSliderPane();
}

void CKpMFCMainFrame::OnZoomSliderPane(int32_t code, int32_t position) {
    applyZoom(int32_t(ZoomControl::StatusBarSlider), code, position);
    UpdateZoomSliderPane();
}

void CKpMFCMainFrame::UpdateZoomSliderPane() {
    const int32_t percent = int32_t(std::lround(displayedZoom()));
    if (m_zoomSlider) {
        const QSignalBlocker block(m_zoomSlider);
        m_zoomSlider->setSliderPosition(std::clamp(ZoomPercentToPosition(percent), 0, 800));
    }
    if (m_zoomPercent) m_zoomPercent->setText(QStringLiteral("%1%").arg(percent));
}

// ------------------------------------------------------------ system commands

void CKpMFCMainFrame::OnOtherSystemCommand(int32_t id) {
    const CUIBuilder* builder = state().builder;
    const uint16_t language = languageManager().GetLangID();
    switch (id) {
    case cmd::ID_SYSTEM_ABOUT: { // about
        SystemStandardFrameQuestions system(*this);
        (m_questions ? *m_questions : system).showAbout();
        return;
    }
    case cmd::ID_SYSTEM_HELP: // help
        // Without a user guide the teacher is told so, not left waiting.
        if (!OpenHelp(programFolder(), language))
            ShowNotice(QStringLiteral("No user guide is installed (looked in %1)")
                           .arg(QDir::toNativeSeparators(QDir(programFolder()).filePath(QStringLiteral("Help")))));
        return;
    case cmd::ID_SYSTEM_EXIT: // exit: the close procedure of the frame
        postMessage(kWmClose, 0, 0);
        return;
    case cmd::ID_SYSTEM_AUTO_UPDATE: // online update
        if (builder) StartUpdater(builder->programFolder, language, builder->dataFolder);
        return;
    case cmd::ID_SYSTEM_SETUP: // the setup sheet of the current user
        OnSystemSetup();
        return;
    default: // minimise, maximise, close and the unused ids: nothing
        return;
    }
}

// ------------------------------------------------------------ what the routines need

void CKpMFCMainFrame::firePluginNotify(int32_t code, const QString& text) {
    if (CKpMainFrame* object = state().mainFrame) object->Fire_PluginNotify(code, text);
}

void CKpMFCMainFrame::fireSwitchPluginModule(int32_t code, const QString& text, IKpPresentation* presentation) {
    if (CKpMainFrame* object = state().mainFrame) object->Fire_SwitchPluginModule(code, text, presentation);
}

bool CKpMFCMainFrame::isCommandHidden(int32_t id) const {
    const CUIBuilder* builder = state().builder;
    return builder && builder->IsCommandHidden(id);
}

void CKpMFCMainFrame::placeSidePanel(int32_t paneId) {
    // A closed action or effects pane comes back as a tab beside the property pane.
    if (paneId == cmd::ID_TABS_ACTION || paneId == cmd::ID_TABS_EFFECTS) {
        QDockWidget* pane = m_panes.value(paneId == cmd::ID_TABS_ACTION ? QStringLiteral("ID_TABS_ACTION")
                                                                        : QStringLiteral("ID_TABS_EFFECTS"));
        QDockWidget* beside = m_panes.value(QStringLiteral("ID_TABS_PROPERTY_BROWSER"));
        if (pane && beside && beside != pane && !pane->isVisible() && beside->isVisible() && m_window) {
            m_window->tabifyDockWidget(beside, pane);
            pane->show();
        }
    }
    QString name;
    if (paneId != 0 && GetCommandNameTable().GetKey(paneId, &name)) paneAction(name, QStringLiteral("Select"), {});
}

// ------------------------------------------------------------ document commands

void CKpMFCMainFrame::OpenRecentFile(int32_t id) {
    const int index = id - kFirstRecentFileId;
    // The lesson the entry shows, even when the list changed since the menu
    // was made (another lesson opened, another window's use); the list as it
    // is now only while no menu was made.
    QStringList list = m_recentShown;
    if (list.isEmpty()) {
        LoadRecentFiles();
        list = GetRecentFiles();
    }
    if (index < 0 || index >= list.size() || list[index].isEmpty()) {
        qCInfo(frameWindowLog) << "recent file" << index << "is not in the list";
        return;
    }
    if (!QFileInfo::exists(list[index])) {
        ShowNotice(QStringLiteral("The lesson is no longer there: %1").arg(list[index]));
        return;
    }
    if (openIntoFrame(list[index]) == OpenResult::Failed) ShowNotice(QStringLiteral("The lesson could not be opened."));
}

void CKpMFCMainFrame::RefreshCommandPopup(int32_t id) {
    if (id == cmd::IDR_LANG_MANAGER || id == 0) // IDR_LANG_MANAGER: the languages
        if (QAction* languages = commandAction(cmd::IDR_LANG_MANAGER)) FillLanguageSelectControl(languages);
    if (id == IDR_SHORTCUTS_BIN || id == 0) // the user's external programs and folders
        if (QAction* shortcuts = commandAction(IDR_SHORTCUTS_BIN)) FillExternalResourcePopup(*this, shortcuts);
    if (id == cmd::IDR_TABS_MANAGER || id == 0) // IDR_TABS_MANAGER: the list of panes
        if (QAction* panel = commandAction(cmd::IDR_TABS_MANAGER)) panel->setMenu(BuildPaneListMenu());
    if ((id != ID_KP_FILE_RECENT_USE && id != 0) || !m_recentMenu) return;
    m_recentMenu->clear();
    LoadRecentFiles();
    const QStringList list = GetRecentFiles();
    m_recentShown = list;
    // Entries are numbered "1. ", "2. ", ... over the ones shown; each keeps
    // the command of its place in the list.
    int shown = 0;
    for (int i = 0; i < list.size() && kFirstRecentFileId + i <= kLastRecentFileId; ++i) {
        const QString name = QFileInfo(list[i]).fileName();
        if (name.isEmpty()) continue;
        QAction* a = m_recentMenu->addAction(QStringLiteral("%1. %2").arg(++shown).arg(name));
        a->setToolTip(list[i]);
        a->setData(kFirstRecentFileId + i);
        const int32_t command = kFirstRecentFileId + i;
        QObject::connect(a, &QAction::triggered, m_window, [this, command] { OnFrameCommand(command); });
    }
    if (shown == 0) {
        QAction* none = m_recentMenu->addAction(QStringLiteral("None"));
        none->setData(kRecentNoneId);
        none->setEnabled(false);
    }
    m_recentMenu->addSeparator();
    QAction* clear = m_recentMenu->addAction(QStringLiteral("Clear record"));
    clear->setData(kRecentClearId);
    QObject::connect(clear, &QAction::triggered, m_window, [this] { OnFrameCommand(kRecentClearId); });
    m_recentMenu->setEnabled(true);
}

bool CKpMFCMainFrame::addToolBarButton(int32_t toolbarId, int32_t commandId, const QString& name,
                                       const QString& caption, const QString& tabName) {
    QToolBar* target = toolBar(toolbarId);
    if (!target) return false;
    if (KpFrameBars* bars = frameBarsOf(*this)) {
        if (QTabWidget* tabs = bars->tabs(toolbarId)) {
            // A tab toolbar: the button goes on the first tab of that name.
            target = nullptr;
            for (int i = 0; i < tabs->count() && !target; ++i)
                if (GetCommandNameById(tabs->tabBar()->tabData(i).toInt()) == tabName)
                    target = qobject_cast<QToolBar*>(tabs->widget(i));
            if (!target) {
                qCInfo(frameWindowLog) << "plug-in button" << name << ": no tab" << tabName;
                return false;
            }
        }
    }
    QAction* action = commandAction(commandId);
    if (!action) return false;
    if (!caption.isEmpty()) {
        action->setText(caption);
        action->setToolTip(caption);
    }
    target->addAction(action);
    return true;
}

bool CKpMFCMainFrame::addSubjectTools(IKpUIElmentProxy* proxy, const QString& tools) {
    const std::optional<SubjectToolList> list = ReadSubjectTools(proxy, tools);
    if (!list) return false;
    // The subject pane's tree and list take them as well.
    CSubjectToolFrame* pane = subjectToolFrame();
    const bool inPane = pane && pane->AddSubjectTools(proxy, tools);
    QToolBar* bar = toolBar(GetCommandIdByName(SubjectToolName(list->categories.first())));
    if (!bar) {
        qCInfo(frameWindowLog) << "subject tools for" << list->categories.first() << ": the frame has no such tool bar";
        return inPane;
    }
    if (!bar->property("kpPluginTools").toBool()) {
        bar->clear();
        bar->setProperty("kpPluginTools", true);
        // The plug-in's many tools get a row of their own under the main bar.
        if (m_window && m_window->toolBarArea(bar) == Qt::TopToolBarArea) m_window->insertToolBarBreak(bar);
    }
    for (const QString& text : list->tools) {
        int32_t id = GetCommandIdByName(SubjectToolName(text));
        if (id < 0) id = GetOrAssignCommandId(text);
        QAction* action = id < 0 ? nullptr : commandAction(id);
        if (!action) continue;
        const QString caption = SubjectToolText(proxy, u"Caption", text);
        QString ownText, ownTip, description;
        if (!caption.isEmpty()) {
            action->setText(caption);
            action->setToolTip(caption);
        } else if (LoadPluginToolString(&ownText, &ownTip, &description, text)) {
            // A tool the plug-in leaves without a caption: the frame's own
            // string for it names the button, for its tooltip and for
            // assistive technology; the command stays the plug-in's.
            action->setText(ownText);
            action->setToolTip(ownTip);
            action->setStatusTip(description.isEmpty() ? ownTip : description);
        }
        QIcon icon;
        for (const char16_t* size : {u"Image_Small", u"Image_Large"}) {
            const QImage picture = SubjectToolImage(proxy, size, text);
            if (!picture.isNull()) icon.addPixmap(QPixmap::fromImage(picture));
        }
        if (!icon.isNull()) action->setIcon(icon);
        bar->addAction(action);
    }
    return true;
}

bool CKpMFCMainFrame::hasPopupControl(int32_t commandId) const {
    const QAction* popup = m_actions.value(commandId);
    return popup && popup->menu();
}

bool CKpMFCMainFrame::addMenuButton(int32_t popupId, int32_t commandId, const QString& caption) {
    QAction* popup = m_actions.value(popupId);
    if (!popup || !popup->menu()) return false;
    QAction* action = commandAction(commandId);
    if (!action) return false;
    if (!caption.isEmpty()) action->setText(caption);
    popup->menu()->addAction(action);
    return true;
}

} // namespace kp::frame

namespace kp::frame {
void CKpMFCMainFrame::setFavouritesMenu(const QStringList& favourites) {
    // Only a frame whose bars show the favourite-resources control has the menu.
    QAction* control = m_actions.value(cmd::IDR_RESOURCE_FAVORITE);
    if (!control || !m_window) return;
    QMenu* menu = control->menu();
    // Without favourites a control that has no menu keeps its plain button.
    if (!menu && favourites.isEmpty()) return;
    if (!menu) {
        menu = new QMenu(m_window);
        menu->setObjectName(QStringLiteral("FavouritesMenu"));
        control->setMenu(menu);
    }
    menu->clear();
    for (const QString& path : favourites) {
        if (path.isEmpty()) continue;
        QAction* entry = menu->addAction(QFileInfo(path).fileName().isEmpty() ? path : QFileInfo(path).fileName());
        entry->setToolTip(path);
        QObject::connect(entry, &QAction::triggered, m_window, [this, path] { showResourceLibrary(true, path); });
    }
    if (menu->isEmpty()) menu->addAction(QStringLiteral("None"))->setEnabled(false);
}
} // namespace kp::frame
