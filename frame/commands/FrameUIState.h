// What plug-ins lock and unlock in the standard frame (IKpMainFrame::SetUIState),
// the tool status names the tray animation is told, and the toolbar button
// size chosen for the board type and screen width.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <utility>

class CUIManager;

namespace kp::frame {

class FrameCommandHost;

// The state ApplyUIState records for the other command handlers.
struct FrameUIState {
    bool desktopReturnLocked = false;        // ID_UISTATE_DESKTOP_RETURN
    bool transparentSlideLocked = false;     // ID_SLIDE_NEW_TRANSPARENT and ID_SLIDE_DELETE
    bool itemPlaybackEnabled = true;
    QList<int32_t> itemPlaybackCommands;     // the playback commands concerned
};

// The enable flag of a SetUIState state text: "TRUE" / "FALSE" in any case;
// nothing for any other text (which changes nothing).
std::optional<bool> parseUIStateText(const QString& text);

// The ids an empty command list concerns, in the order they are set
// (12009 is then set enabled whatever the flag).
const QList<int32_t>& fixedUIStateCommands();
// The panes an empty pane list concerns.
const QStringList& fixedUIStatePanes();
// The main-toolbar controls shown or hidden with the commands (subject
// buttons and the shortcuts bin).
const QList<int32_t>& subjectToolbarControls();

// Locks (enable false) or unlocks commands and panes: empty lists mean the
// fixed sets above. Names not in the command-name table pass id -1 to the UI
// builder; panes that do not exist are skipped.
void ApplyUIState(const QStringList& commands, const QStringList& panes, bool enable, CUIManager& ui,
                  FrameUIState& state, FrameCommandHost& host);

// The status name of a tool command id, empty for any other id.
QString GetToolStatusName(int32_t commandId);

// The toolbar button size for the board type of Configure.xml and the screen
// width: nothing to change (board type not 2, or unreadable), large (width at
// least 1440) or small.
enum class ToolbarButtonSize { Unchanged, Large, Small };
ToolbarButtonSize toolbarButtonSizeFor(const QString& boardTypeText, int screenWidth);
// The same for the "BoardType" of the "TypeVision" section of a Configure.xml
// (root "Configuration"); a missing file or section changes nothing.
ToolbarButtonSize boardTypeToolbarSize(const QString& configurePath, int screenWidth);
// The four command bars the board-type adaptation resizes.
const QList<int32_t>& boardTypeToolbars();

// One category of the toolbar customisation dialog's commands page.
struct CustomizeCategory {
    bool toolbar = false;              // a toolbar's controls, else a menu's
    int32_t barId = 0;                 // the toolbar or menu
    int32_t nameString = 0;            // the string-table entry naming it
    QString name;                      // its English text (empty when none is known)
    QList<std::pair<int32_t, QString>> captions;  // controls given these captions
    QList<int32_t> removedControls;    // controls left out of the category
};
struct CustomizeOptions {
    bool toggleMainToolbarStyle = false;
    bool desktopState = false;         // the frame is in ID_UISTATE_DESKTOP
    bool orvaneMode = false;
    int frameMode = 0;                 // 6 adds its own toolbar; 12 and 13 have no cloud menu
};
// The categories of the customisation dialog (command 38441), in order.
QList<CustomizeCategory> customizeCategories(const CustomizeOptions& options);

} // namespace kp::frame
