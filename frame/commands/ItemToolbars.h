// The item toolbars: the small floating bars shown under one selected item
// (picture, audio, video, Flash, document camera, text box, table), the
// paste bar after cut and copy, the handlers of their buttons and sliders,
// the item context menu, and the text box's font, size and colour controls.
// Everything goes through CommandFrame, so the handlers run on a test frame
// as on the standard frame.
#pragma once

#include "frame/commands/CommandFrame.h"
#include "frame/commands/CommandUpdate.h"

#include <QList>
#include <QPoint>
#include <QRectF>

#include <functional>

struct IKpSelection;
struct IKpItemVideo;

namespace kp::frame {

constexpr int32_t kPasteToolBar = 13024;
constexpr int32_t kPictureToolBar = 13028;
constexpr int32_t kAudioToolBar = 13124;
constexpr int32_t kVideoToolBar = 13125;
constexpr int32_t kFlashToolBar = 13126;
constexpr int32_t kTableToolBar = 13131;
constexpr int32_t kCameraToolBar = 13135;
constexpr int32_t kTextToolBar = 13006;

// One item toolbar as its resource gives it (0: a separator).
struct ItemToolBarResource {
    int32_t id;
    const char* objectName;
    const char* caption;
    QList<int32_t> commands;
};
const QList<ItemToolBarResource>& itemToolBarResources();
const ItemToolBarResource* itemToolBarResource(int32_t toolbarId);

// Whether the pen of the canvas the bars serve is the text tool (module 9).
bool TextToolActive(CommandFrame& frame);
// A clip's position / length x 100 (0 .. 100); none without a length.
std::optional<int32_t> MediaPositionPercent(IKpItemVideo* media);

// The item context bar the 200 ms tick hides for the edited item of a type
// in a state (the item's StateType): the text bar of a box not being typed
// in, a video's bar once static, every other kind's bar once its item is
// static or unselected; 0 when the bar stays (or the type has no bar).
int32_t ItemContextBarToHide(const QString& type, int32_t state);
// The bars the tick hides while no item is edited (the text bar first,
// which the text tool may keep).
const QList<int32_t>& itemContextBars();

// Where the bar of an item goes: under the item's box, 25 pixels below its
// lower edge, from the canvas window's screen origin (truncated to pixels).
QPoint ItemToolbarPosition(QPoint canvasOrigin, const QRectF& box);

// The presentation's selection-count event: a single video, text box or
// document camera shows its bar by itself; an empty selection lets the
// toolbar item go.
void OnSelectionChanged(CommandFrame& frame, IKpSelection* selection);
// The item toolbar of one item (command 36837): shown, placed under it,
// its controls set from the item.
void ShowItemToolbar(CommandFrame& frame, IKpPrimitiveItem* item);
// The paste bar after cut and copy.
void ShowPasteToolbar(CommandFrame& frame);
// A text box entered editing (message 1354): the text bar shows (also
// when no box is found) and stands under the first item of the selection
// (the stored one, else the pen's), which becomes the bars' item. False
// when the bar could not be made or no item was found.
bool ShowTextBarOfSelection(CommandFrame& frame);

// The id blocks of the bars' buttons; ids a handler does not list do nothing.
void OnTextToolbarCommand(CommandFrame& frame, int32_t id);    // 37147 .. 37197
void OnTableToolbarCommand(CommandFrame& frame, int32_t id);   // 42702 .. 42742
void OnAudioToolbarCommand(CommandFrame& frame, int32_t id);   // 42571 .. 42591
void OnVideoToolbarCommand(CommandFrame& frame, int32_t id);   // 42592 .. 42612
void OnFlashToolbarCommand(CommandFrame& frame, int32_t id);   // 42660 .. 42680
void OnPictureToolbarCommand(CommandFrame& frame, int32_t id); // 37198 .. 37228
// Whether one of these handlers does something for the id (the bars grey the rest).
bool ItemToolbarServes(int32_t id);
// The sliders 42575, 42576 (audio position, volume), 42596, 42597 (video)
// and 37202 (picture transparency) moved to a position.
void OnItemToolbarSlider(CommandFrame& frame, int32_t id, int32_t position);

// --- the item context menu (menu 12202)
// The menu's entries for the selection, filtered as the options and the
// selection ask (the form CommandFrame::trackItemMenu takes).
QList<int32_t> ItemContextMenuEntries(CommandFrame& frame, IKpSelection* selection);
// The English caption of a menu entry.
QString ItemContextMenuCaption(int32_t id);
// Shows the menu for the selection and runs the chosen item command on it.
void ShowItemContextMenu(CommandFrame& frame, IKpSelection* selection);
// The same over another menu resource: the young-pupil frame's item menu
// (12280: no alignment, playback or property entries).
const QList<int32_t>& youngItemMenuResource();
QList<int32_t> ItemContextMenuEntries(CommandFrame& frame, IKpSelection* selection, const QList<int32_t>& menu);
void ShowItemContextMenu(CommandFrame& frame, IKpSelection* selection, const QList<int32_t>& menu);
// Further entries for the menu from other parts (the effects of the
// selection, say): each contributor may append entries (with their own
// command ids, or a submenu) for the selection; its entries follow a
// separator at the menu's end.
using ItemMenuContributor = std::function<void(IKpSelection* selection, QList<int32_t>& entries)>;
void addItemMenuContributor(ItemMenuContributor contributor);
// The caption of a contributed entry (empty: the command's own string).
void setItemMenuCaption(int32_t id, const QString& caption);

// --- text box formatting
// A character format as the font and size boxes exchange it.
struct CharFormat {
    uint32_t mask = 0;        // kCfmFace, kCfmSize, kCfmCharset
    int32_t heightTwips = 0;
    uint8_t charSet = 0, pitchAndFamily = 0;
    QString face;             // at most 31 characters
};
constexpr uint32_t kCfmFace = 0x20000000u, kCfmSize = 0x80000000u, kCfmCharset = 0x08000000u;
// 4096 on 37149 or 37150: a face or a size was chosen.
void OnTextFormatChosen(CommandFrame& frame, const CharFormat& format);
// 4097 on 37150: the current format for the size box.
CharFormat OnTextSizeFormatQuery(const CommandFrame& frame);
// The update of the text controls 37149 .. 37153, 37161 and 37164 (the
// font and size boxes read `fontFace` / `sizePoints` when given).
void OnUpdateTextControl(CommandFrame& frame, CommandUI& cmd);
std::optional<QString> TextFontOfEditedBox(CommandFrame& frame);
std::optional<int32_t> TextSizeOfEditedBox(CommandFrame& frame);
// 37161 and 37164: a colour (0x00BBGGRR) of the selectors.
void OnTextColor(CommandFrame& frame, uint32_t colorRef);
void OnTextBackColor(CommandFrame& frame, uint32_t colorRef);
// 36511 (a gallery entry's description: its picture, empty for none) and 36512 ("Others").
void OnBackgroundImageGallery(CommandFrame& frame, const QString& description);
void OnBackgroundImageOther(CommandFrame& frame);
// The filter of the "Others" background dialog.
QString backgroundImageFilter();

} // namespace kp::frame
