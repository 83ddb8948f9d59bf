/*
 * Applies one enable flag to a set of commands and panes, and answers look-ups for tool names,
 * board-type button sizes and the categories of the customisation dialog. In ApplyUIState an empty
 * command list and an empty pane list are replaced by their fixed sets independently of each
 * other. The flag goes to the UI builder by command id, to the host by command, control or pane,
 * and into FrameUIState, where the two lock fields hold its inverse. The id and pane lists are
 * built on first use and returned by reference.
 */
#include "frame/commands/FrameUIState.h"

#include "frame/KpCommandNames.h"
#include "frame/UIBuilder.h"
#include "frame/commands/FrameCommandHost.h"

#include "platform/xml/KpXml.h"

#include <QHash>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(uiStateLog, "kp.frame.uistate")

namespace kp::frame {

namespace {
constexpr int32_t kTabsManager = 12009;
constexpr int32_t kDesktopReturn = 35333;
constexpr int32_t kTransparentSlide = 36311;
constexpr int32_t kSlideDelete = 36509;
constexpr int32_t kItemPlayback = 36830;
constexpr int32_t kItemPlaybackLoop = 36831;
constexpr int kPaneEnabled = 3;
constexpr int kPaneDisabled = 0;

bool isSubjectToolbarControl(int32_t id) { return subjectToolbarControls().contains(id); }
} // namespace

// The text is compared as it stands, without trimming, so " TRUE" with a leading blank gives
// nothing.
std::optional<bool> parseUIStateText(const QString& text) {
    if (text.compare(u"TRUE", Qt::CaseInsensitive) == 0) return true;
    if (text.compare(u"FALSE", Qt::CaseInsensitive) == 0) return false;
    return std::nullopt;
}

const QList<int32_t>& fixedUIStateCommands() {
    static const QList<int32_t> ids = [] {
        QList<int32_t> l;
        // Both ends belong to the range: 43044 to 43056 adds 13 ids.
        const auto range = [&l](int32_t from, int32_t to) {
            for (int32_t id = from; id <= to; ++id) l.append(id);
        };
        range(12001, 12999);
        // 12009 is set enabled after the range (see ApplyUIState).
        range(36302, 36801);
        range(36925, 36944);
        range(37370, 37469);
        range(37492, 37691);
        range(36946, 37145);
        range(41724, 42223);
        range(43044, 43056);
        range(37926, 38425);
        // Some of these already lie in a range above, such as 36311 and 36509 in 36302 to 36801
        // and 37929 in 37926 to 38425. The list therefore holds duplicates, which just repeat the
        // same Enable call with the same flag.
        l << 35516 << 35518 << 37693 << 37929 << 36311 << 37148 << 35356 << 35354 << 37931 << 37933
          << 37203 << 13027 << 36509 << 35311;
        return l;
    }();
    return ids;
}

const QStringList& fixedUIStatePanes() {
    static const QStringList panes = {
        QStringLiteral("ID_TABS_PROPERTY_BROWSER"), QStringLiteral("IDR_MENU_SUBJECT_SWITCH"),
        QStringLiteral("ID_ITEM_IMAGE_FROMLIB"),    QStringLiteral("ID_TABS_SLIDES"),
        QStringLiteral("ID_TABS_ACTION"),           QStringLiteral("ID_TABS_VOTING"),
        QStringLiteral("ID_TABS_THUMBNAIL"),        QStringLiteral("Glamorel.UIPanelSetParam"),
    };
    return panes;
}

const QList<int32_t>& subjectToolbarControls() {
    // Math, Chinese, English, Physics, Chemistry, shortcuts bin.
    static const QList<int32_t> ids = {13052, 13056, 13057, 13053, 13054, 38057};
    return ids;
}

// Commands are handled first, then panes, then the status bar. Fields of the state that no given
// command concerns keep their value from earlier calls, so the caller must pass the same state
// object each time.
void ApplyUIState(const QStringList& commands, const QStringList& panes, bool enable, CUIManager& ui,
                  FrameUIState& state, FrameCommandHost& host) {
    if (commands.isEmpty()) {
        for (int32_t id : fixedUIStateCommands()) {
            ui.Enable(id, enable);
            // 12999 ends the first range, so 12009 has been set with the flag by now and is
            // switched on again here. If 12999 left the list, a lock would leave 12009 disabled.
            if (id == 12999) ui.Enable(kTabsManager, true);
        }
        host.enablePluginCommand(QStringLiteral("ContainerPlugIn.UIBtnSetParam"), enable);
        host.enablePluginCommand(QStringLiteral("PlugInPaintBucket.UIBtnSetParam"), enable);
        // 36830 and 36831 are not among the fixed ids, so in this branch their flag is recorded
        // here and not passed to the UI builder.
        state.itemPlaybackCommands = {kItemPlayback, kItemPlaybackLoop};
        state.itemPlaybackEnabled = enable;
        for (int32_t id : subjectToolbarControls()) host.setMainToolbarControlVisible(id, enable);
        state.desktopReturnLocked = !enable;
        state.transparentSlideLocked = !enable;
    } else {
        // The recorded playback ids are replaced, not added to, but not before the first playback
        // command of this call turns up. A call naming both leaves {36830, 36831}; a later one
        // naming just the second leaves {36831}; a call naming neither keeps the list.
        bool playbackListStarted = false;
        for (const QString& name : commands) {
            const int32_t id = GetCommandIdByName(name);
            // An unknown name is logged and still processed, since the host is told the name
            // itself and may know it as a plug-in command.
            if (id < 0) qCInfo(uiStateLog) << "ui state: command" << name << "is not in the command-name table";
            ui.Enable(id, enable);
            host.enablePluginCommand(name, enable);
            if (id == kDesktopReturn) state.desktopReturnLocked = !enable;
            // Two commands share this flag, so unlocking one also lifts a lock that was set
            // through the other.
            if (id == kTransparentSlide || id == kSlideDelete) state.transparentSlideLocked = !enable;
            if (id == kItemPlayback || id == kItemPlaybackLoop) {
                if (!playbackListStarted) state.itemPlaybackCommands.clear();
                playbackListStarted = true;
                if (!state.itemPlaybackCommands.contains(id)) state.itemPlaybackCommands.append(id);
                state.itemPlaybackEnabled = enable;
            }
            if (isSubjectToolbarControl(id)) {
                host.setMainToolbarControlVisible(id, enable);
                host.setSubjectMenuVisible(enable);
            }
        }
    }
    const int option = enable ? kPaneEnabled : kPaneDisabled;
    // This runs for named commands too: a call with commands but no panes still switches all the
    // fixed panes. A pane the host does not have is logged and the loop goes on.
    for (const QString& pane : panes.isEmpty() ? fixedUIStatePanes() : panes)
        if (!host.setPaneEnableOption(pane, option))
            qCDebug(uiStateLog) << "ui state: no pane" << pane;
    // The status bar follows the flag on each call, whatever the lists hold.
    host.setStatusBarVisible(enable);
}

QString GetToolStatusName(int32_t id) {
    // 37108 and 37377 share one name, so a name cannot be turned back into a single id.
    static const QHash<int32_t, QString> names = {
        {12006, QStringLiteral("IDR_ERASE_TOOLS")},
        {14799, QStringLiteral("IDR_PAINT_TOOLS")},
        {35309, QStringLiteral("ID_SYSTEM_MOUSE_MODE")},
        {36520, QStringLiteral("ID_SLIDE_TRANSFORMER")},
        {36521, QStringLiteral("ID_SLIDE_TRANSFORMER_ROVE")},
        {36523, QStringLiteral("ID_SLIDE_TRANSFORMER_ZOOMOUT")},
        {36524, QStringLiteral("ID_SLIDE_TRANSFORMER_ZOOMIN")},
        {36834, QStringLiteral("ID_KP_ITEM_PASTE")},
        {36926, QStringLiteral("ID_ITEM_DELETE_ITEM")},
        {36929, QStringLiteral("ID_ITEM_DELETE_PIXEL")},
        {37008, QStringLiteral("ID_ITEM_STROKE_BRUSH")},
        {37028, QStringLiteral("ID_ITEM_STROKE_SMOOTH")},
        {37048, QStringLiteral("ID_ITEM_STROKE_LASER")},
        {37068, QStringLiteral("ID_ITEM_STROKE_FLUORESCENT")},
        {37088, QStringLiteral("ID_ITEM_STROKE_TEXTURE")},
        {37108, QStringLiteral("ID_ITEM_STROKE_PAI")},
        {37377, QStringLiteral("ID_ITEM_STROKE_PAI")},
        {37109, QStringLiteral("ID_ITEM_GEOMETRY_FREEHAND")},
        {37110, QStringLiteral("ID_ITEM_GEOMETRY_GESTURE")},
        {37148, QStringLiteral("ID_ITEM_TEXT_KEYBOARD")},
        {37199, QStringLiteral("ID_ITEM_IMAGE_FROMFILE")},
        {37371, QStringLiteral("ID_ITEM_SELECT")},
        {37376, QStringLiteral("ID_ITEM_SCREENWRAPPER")},
        {37693, QStringLiteral("ID_MEDIASTREAM_START")},
        {37949, QStringLiteral("ID_TOOL_HANDWRITINGRECO")},
        {38627, QStringLiteral("ID_DOCPROCESS_MOUSE_MODE")},
        {40122, QStringLiteral("ID_MATH_TOOL_EXPRESSIONS_FREEHAND")},
        {40777, QStringLiteral("ID_CHEM_EXPRESSIONS_FREEHAND")},
    };
    return names.value(id);
}

ToolbarButtonSize toolbarButtonSizeFor(const QString& boardTypeText, int screenWidth) {
    bool ok = false;
    const int boardType = boardTypeText.trimmed().toInt(&ok, 10);
    // An empty or non-numeric text fails the conversion and counts like any type other than 2. For
    // type 2 a width of 1440 gives Large and 1439 gives Small.
    if (!ok || boardType != 2) return ToolbarButtonSize::Unchanged;
    return screenWidth >= 1440 ? ToolbarButtonSize::Large : ToolbarButtonSize::Small;
}

const QList<int32_t>& boardTypeToolbars() {
    // IDR_SUB_FILE_MAIN, IDR_SUB_VIEW, IDR_MAIN_TOOLBAR_PAGE, IDR_MAIN_TOOLBAR_INSERT.
    static const QList<int32_t> ids = {12252, 12204, 12254, 12253};
    return ids;
}

ToolbarButtonSize boardTypeToolbarSize(const QString& configurePath, int screenWidth) {
    kp::xml::Result result;
    const kp::xml::Document doc = kp::xml::Document::fromFile(configurePath, &result);
    // A file that parses but has another root element is treated like an unreadable one.
    if (!result.ok() || doc.documentElement().tagName() != u"Configuration") {
        qCInfo(uiStateLog) << "board type: no configuration in" << configurePath << "- toolbars unchanged";
        return ToolbarButtonSize::Unchanged;
    }
    const kp::xml::Element section = doc.documentElement().firstChildElement(QStringLiteral("TypeVision"));
    const std::optional<QString> value = section.attribute(QStringLiteral("BoardType"));
    if (!value) return ToolbarButtonSize::Unchanged;
    return toolbarButtonSizeFor(storedConfigValue(*value), screenWidth);
}

// The options are tested in a fixed order of rank: the main-toolbar style first, then the desktop
// state, then orvaneMode, and the plain menus when none is set. The frame mode matters just in the
// first and last of these branches.
QList<CustomizeCategory> customizeCategories(const CustomizeOptions& o) {
    // The bar id doubles as the string-table id here; a category whose name is stored under
    // another id must overwrite nameString afterwards.
    const auto toolbar = [](int32_t id, const char* name) {
        CustomizeCategory c;
        c.toolbar = true;
        c.barId = id;
        c.nameString = id;
        c.name = QString::fromLatin1(name);
        return c;
    };
    const auto menu = [](int32_t id, const char* name) {
        CustomizeCategory c;
        c.barId = id;
        c.nameString = id;
        c.name = QString::fromLatin1(name);
        return c;
    };
    const std::pair<int32_t, QString> backgroundImage{36511, QStringLiteral("Background image")};
    QList<CustomizeCategory> out;
    if (o.toggleMainToolbarStyle) {
        CustomizeCategory main = o.desktopState ? toolbar(13147, "Desktop toolbar") : toolbar(13146, "Main toolbar");
        main.captions = {{12002, QStringLiteral("Start")},
                         {12036, QStringLiteral("Background texture")},
                         backgroundImage,
                         {36510, QStringLiteral("Remove background image")},
                         {36530, QStringLiteral("Airview")}};
        main.removedControls = {12251};
        // The name does not come from the bar's own id: bar 13147 is named by 13129 and bar 13146
        // by 13002.
        main.nameString = o.desktopState ? 13129 : 13002;
        out << main;
        if (o.frameMode == 6) out << toolbar(13157, "");
    } else if (o.desktopState) {
        out << toolbar(13129, "Desktop toolbar");
    } else if (o.orvaneMode) {
        CustomizeCategory slide = menu(12254, "Slide");
        slide.captions = {backgroundImage};
        out << toolbar(13101, "Start") << slide << menu(12253, "Insert") << toolbar(13103, "Pen box")
            << toolbar(13105, "Subject tools");
    } else {
        CustomizeCategory slide = menu(12303, "Slide");
        slide.captions = {backgroundImage};
        out << menu(12301, "File") << menu(12302, "Edit") << slide << menu(12304, "Insert") << menu(12305, "Subject")
            << menu(12306, "Draw") << menu(12307, "Tools");
        // Modes 12 and 13 thus get eight categories, the other modes nine. Help is added after the
        // test so that it stays last.
        if (o.frameMode != 12 && o.frameMode != 13) out << menu(12311, "BrevCloud");
        out << menu(12308, "Help");
    }
    return out;
}

} // namespace kp::frame
