/*
 * Shows the floating toolbars of page items, fills their controls from the item, runs their
 * buttons and sliders, and builds the item context menu. Showing a bar opens it, stores the item
 * with setToolbarItem and places the bar; later button and slider commands fetch that item back
 * through barItemAs, which checks its type, and do nothing when it no longer fits. The text
 * formatting functions near the end work on the frame's edited text box instead. The context menu
 * and OnSelectionChanged lend their selection to commands through frame.storedSelection and put
 * the previous one back afterwards, so that order must be kept.
 */
#include "frame/commands/ItemToolbars.h"

#include "frame/commands/CommandAccess.h"
#include "frame/commands/ItemCommands.h"
#include "helpers/KpHelperSystem.h"
#include "interfaces/KpToolModuleIds.h"
#include "interfaces/IGridlowTable.h"
#include "interfaces/IKpItemFlash.h"
#include "interfaces/IKpItemPic.h"
#include "interfaces/IKpItemTextBox.h"
#include "interfaces/IKpItemVideo.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpPrimitiveItem.h"
#include "interfaces/IKpPrimitiveItemRange.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpSelection.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpTransform.h"
#include "platform/com/KpDispatch.h"

#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QLoggingCategory>

#include <cmath>

Q_LOGGING_CATEGORY(lcItemToolbars, "kp.frame.itembars")

namespace kp::frame {

// ------------------------------------------------------------ resources

const QList<ItemToolBarResource>& itemToolBarResources() {
    // Built on the first call and never changed, so references and pointers into it stay valid. A
    // 0 is a separator. The order of the ids matters: showVideoBar and ShowItemToolbar take
    // controls away by index, so inserting an id before such a control means adapting those
    // indexes.
    static const QList<ItemToolBarResource> bars = {
        {kPasteToolBar, "IDR_TOOLBAR_PASTE", "Paste", {36834, 36835}},
        {kPictureToolBar, "IDR_ITEM_IMAGE_TOOLBAR", "Picture", {37202, 37200, 37201, 37208}},
        {kAudioToolBar, "IDR_ITEM_AUDIO_TOOLBAR", "Audio",
         {42572, 42573, 42574, 42577, 42576, 42575, 42578, 42579, 42581}},
        {kVideoToolBar, "IDR_ITEM_VIDEO_TOOLBAR", "Video",
         {42593, 42594, 42595, 42599, 42600, 42598, 42597, 42609, 0, 42596, 42605, 42602, 42603, 12283}},
        {kFlashToolBar, "IDR_ITEM_FLASH_TOOLBAR", "Flash", {42661, 42663, 42664, 42662}},
        {kTableToolBar, "IDR_TABLE_TOOLBAR", "Table", {42703, 42704, 42705, 42706, 42708, 42707}},
        // The play button starts a stopped camera picture again (the stop button
        // lets the device go, so without it a stopped camera stayed still).
        {kCameraToolBar, "IDR_ITEM_VISUALIZER_TOOLBAR", "Document camera", {43046, 43047, 43050, 43051, 0, 43058}},
        {kTextToolBar, "IDR_ITEM_TEXT_TOOLBAR", "Text box",
         {38060, 37149, 37150, 0, 37151, 37152, 37153, 0, 37154, 37155, 37156, 0, 37157, 37158, 0, 37929}},
    };
    return bars;
}

// The result points into the static list, so the caller must not free it. An id without an entry
// gives null.
const ItemToolBarResource* itemToolBarResource(int32_t toolbarId) {
    for (const ItemToolBarResource& bar : itemToolBarResources())
        if (bar.id == toolbarId) return &bar;
    return nullptr;
}

// Puts the bar at the box's left edge, 25 below its bottom. With origin (100, 50) and a box at
// (10.6, 20.2) sized 80 x 40, x is 110.6 and y is 50 + 20.2 + 40 + 25 = 135.2, giving (110, 135).
QPoint ItemToolbarPosition(QPoint canvasOrigin, const QRectF& box) {
    // Each coordinate truncated as the frame's screen points are whole pixels.
    const double x = canvasOrigin.x() + box.x();
    const double y = canvasOrigin.y() + box.y() + box.height() + 25.0;
    // Converting a double outside the range of int is undefined in C++, hence the clamp; NaN and
    // infinity become 0 because a clamp can't repair NaN. Truncation goes toward zero, so -0.5
    // becomes 0.
    auto whole = [](double v) { return std::isfinite(v) ? int(std::clamp(v, -1e9, 1e9)) : 0; };
    return QPoint(whole(x), whole(y));
}

namespace {

// Accepts null and then returns an empty string, so callers can compare types without testing the
// item first.
QString typeOf(IKpPrimitiveItem* item) {
    QString type;
    if (item) item->get_Type(&type);
    return type;
}

// True when the option's text equals the value, ignoring case. Both on and off switches go through
// here, so the caller picks the value that triggers its special case and any other text leaves the
// default behaviour.
bool isOption(CommandFrame& frame, const char* name, const char* value) {
    return frame.queryOption(QString::fromLatin1(name)).compare(QLatin1String(value), Qt::CaseInsensitive) == 0;
}

// The presentation whose canvas shows the bars: the target in dual-board mode.
IKpPresentation* barPresentation(CommandFrame& frame) {
    return frame.dualBoard() ? frame.target() : frame.currentPresentation();
}

// The toolbar item when it has the type, asked for the interface.
template <class I>
kp::ComPtr<I> barItemAs(CommandFrame& frame, const char* type) {
    // The type name is compared before the interface is asked for, because audio and video items
    // both serve IKpItemVideo and the interface alone couldn't tell them apart. The returned
    // pointer owns a reference, so the item outlives the command even if the bar's item changes
    // meanwhile.
    IKpPrimitiveItem* item = frame.toolbarItem();
    if (!item || typeOf(item) != QLatin1String(type)) return {};
    kp::ComPtr<I> facet;
    if (FAILED(item->QueryInterface(kp::iidOf<I>(), facet.putVoid()))) return {};
    return facet;
}

// After a dialog: whether the bars still hold that item of the type (it may
// have left its page while the dialog was open: undone, deleted by a peer).
template <class I>
bool stillBarItem(CommandFrame& frame, const char* type, I* facet) {
    // Fetches the bar's item afresh and compares addresses. The caller still holds its reference
    // to facet, so that address can't have been reused by another item.
    return facet && barItemAs<I>(frame, type).get() == facet;
}

// Position / length x 100, truncated to 0 .. 100 (none when the length is not positive).
std::optional<int32_t> positionPercent(IKpItemVideo* media) {
    // The test !(length > 0) also rejects NaN. A position of 30 in a length of 120 gives 25, and 2
    // of 3 gives 66; a position beyond the end gives 100. An unreadable position counts as 0,
    // while an unreadable length gives no result at all.
    double position = 0, length = 0;
    if (FAILED(media->GetLength(&length)) || !(length > 0) || !std::isfinite(length)) return std::nullopt;
    if (FAILED(media->GetPosition(&position)) || !std::isfinite(position)) position = 0;
    return int32_t(std::clamp(position / length * 100.0, 0.0, 100.0));
}

// The picture shows the present state, not what a click would do: the muted icon stands while the
// sound is off. setMuteButton and toggleMute must agree on this.
constexpr int32_t kMutedIcon = 37713, kSoundIcon = 42604;

// The mute button from GetMute: disabled with the muted picture when the item has no sound.
void setMuteButton(CommandFrame& frame, IKpItemVideo* media, int32_t button) {
    VARIANT_BOOL muted = VARIANT_FALSE;
    CUIManager& ui = frame.uiManager();
    if (FAILED(media->GetMute(&muted))) {
        ui.SetIconID(button, kMutedIcon);
        ui.Enable(button, false);
        return;
    }
    ui.SetIconID(button, muted != VARIANT_FALSE ? kMutedIcon : kSoundIcon);
    // Enabled explicitly, as the same button may have been disabled for an earlier item without
    // sound.
    ui.Enable(button, true);
}

// The loop buttons: a start marker at 0 or later counts as set, an end marker above 0.
void setLoopButtons(CommandFrame& frame, IKpItemVideo* media, int32_t startButton, int32_t endButton) {
    // Both start at -1, so a getter that fails without writing leaves its marker counted as not
    // set. A loop may begin at 0, but one ending at 0 would be empty, hence the different
    // comparisons below. toggleLoopMarker draws the same line and has to stay in step.
    double start = -1.0, end = -1.0;
    media->GetStartMarker(&start);
    media->GetEndMarker(&end);
    frame.uiManager().SetCheck(startButton, std::isfinite(start) && start >= 0);
    frame.uiManager().SetCheck(endButton, std::isfinite(end) && end > 0);
}

// Fills the bar from the clip once it is open and placed. If the bar can't be opened, the frame's
// toolbar item stays as it was. Slider 42575 runs over 0 .. 100 for the position and slider 42576
// over 0 .. 10 for the volume.
void showAudioBar(CommandFrame& frame, IKpPrimitiveItem* item, QPoint at) {
    if (!frame.openItemToolBar(kAudioToolBar)) return;
    frame.setToolbarItem(item);
    // The two loop buttons borrow the pictures of the video bar's loop buttons, 42605 for the
    // start and 42602 for the end.
    frame.uiManager().SetIconID(42578, 42605);
    frame.uiManager().SetIconID(42579, 42602);
    frame.placeToolBar(kAudioToolBar, at);
    kp::ComPtr<IKpItemVideo> media;
    if (FAILED(item->QueryInterface(kp::iidOf<IKpItemVideo>(), media.putVoid())) || !media) return;
    // A clip without a length has no position to show: the bar stands disabled.
    const std::optional<int32_t> position = positionPercent(media.get());
    frame.enableToolBar(kAudioToolBar, position.has_value());
    frame.setBarSlider(42575, position.value_or(0));
    LONG volume = 100;
    media->GetVolume(&volume);
    // Audio volume 0 .. 100 becomes a step 0 .. 10, truncated: 57 gives step 5.
    // OnItemToolbarSlider converts the other way, so both scales must change together.
    frame.setBarSlider(42576, int32_t(std::clamp<LONG>(volume, 0, 100) * 10 / 100));
    setMuteButton(frame, media.get(), 42577);
    setLoopButtons(frame, media.get(), 42578, 42579);
}

// Works like showAudioBar, but with the video bar's ids and a volume scale of -6000 .. 0. The
// surplus control is taken away before placing, so the bar is placed in its final shape.
void showVideoBar(CommandFrame& frame, IKpPrimitiveItem* item, QPoint at) {
    if (!frame.openItemToolBar(kVideoToolBar)) return;
    frame.setToolbarItem(item);
    // The newer video item has no comments button, control 11 of the bar's
    // 13 (separators are no controls); once taken away the bar holds 12.
    if (isOption(frame, "BO_Stowery_UseNewVideoItem", "1")) {
        const int controls = frame.toolBarControlCount(kVideoToolBar);
        if (controls == 13 || controls == 15) frame.removeToolBarControl(kVideoToolBar, 11);
    }
    frame.placeToolBar(kVideoToolBar, at);
    kp::ComPtr<IKpItemVideo> media;
    if (FAILED(item->QueryInterface(kp::iidOf<IKpItemVideo>(), media.putVoid())) || !media) return;
    // Without a usable length the whole bar is disabled and the function returns early, leaving
    // sliders, mute and loop buttons as they were; the audio bar fills its controls even then.
    const std::optional<int32_t> position = positionPercent(media.get());
    if (!position) {
        frame.enableToolBar(kVideoToolBar, false);
        return;
    }
    frame.enableToolBar(kVideoToolBar, true);
    frame.setBarSlider(42596, *position);
    LONG volume = 0;
    media->GetVolume(&volume);
    // Shifts -6000 .. 0 up to 0 .. 6000 and scales it to steps 0 .. 10. A volume of -1500 becomes
    // 4500 * 10 / 6000 = 7. If GetVolume leaves the preset 0, the slider stands at full.
    frame.setBarSlider(42597, int32_t((std::clamp<LONG>(volume, -6000, 0) + 6000) * 10 / 6000));
    setMuteButton(frame, media.get(), 42598);
    setLoopButtons(frame, media.get(), 42605, 42602);
}

// Picture bar with its transparency slider, 37202, which runs over 0 .. 255. The slider is enabled
// or disabled on each showing, so a state left by the previous picture doesn't carry over.
void showPictureBar(CommandFrame& frame, IKpPrimitiveItem* item, QPoint at) {
    if (!frame.openItemToolBar(kPictureToolBar)) return;
    frame.setToolbarItem(item);
    frame.placeToolBar(kPictureToolBar, at);
    kp::ComPtr<IKpItemPic> picture;
    if (FAILED(item->QueryInterface(kp::iidOf<IKpItemPic>(), picture.putVoid())) || !picture) return;
    // Starts at -1 so that a picture whose frame count can't be read falls into the branch for
    // still pictures and keeps its transparency slider.
    LONG frames = -1;
    picture->GetFrameCount(&frames);
    if (frames < 2) {
        int32_t transparency = 255;
        picture->get_DrawTransparency(&transparency);
        frame.uiManager().Enable(37202, true);
        frame.setBarSlider(37202, std::clamp(transparency, 0, 255));
    } else { // an animated picture keeps its transparency
        frame.setBarSlider(37202, 255);
        frame.uiManager().Enable(37202, false);
    }
}

// Asks the pen modules of the presentation that shows the bars, the same choice barPresentation
// makes. Without modules, or when the query fails, the answer is false and ShowItemToolbar opens
// no text bar.
bool textToolActive(CommandFrame& frame) {
    IKpPresentation* p = frame.dualBoard() ? frame.target() : frame.currentPresentation();
    kp::ComPtr<IKpModules> modules = modulesOf(p);
    ULONG module = 0, branch = 0;
    return modules && SUCCEEDED(modules->GetPenModuleID(-1, &module, &branch)) && module == kp::modules::kModuleText;
}

} // namespace

bool TextToolActive(CommandFrame& frame) { return textToolActive(frame); }
// The null test belongs here because positionPercent dereferences its argument unchecked.
std::optional<int32_t> MediaPositionPercent(IKpItemVideo* media) { return media ? positionPercent(media) : std::nullopt; }

// Returns the bar to close for an item of this type in this state, or 0 for none. A text box gives
// its bar in any state but 3, a video only in state 0, the other types in 0 or 1. So KpImagePic in
// state 1 gives the picture bar, while KpMediaVideo in state 1 gives 0.
int32_t ItemContextBarToHide(const QString& type, int32_t state) {
    constexpr int32_t kStatic = 0, kUnselected = 1, kEditing = 3;
    if (type == u"KpTextBoard") return state != kEditing ? kTextToolBar : 0;
    if (type == u"KpMediaVideo") return state == kStatic ? kVideoToolBar : 0;
    static const QHash<QString, int32_t> bars = {{QStringLiteral("KpImagePic"), kPictureToolBar},
                                                 {QStringLiteral("KpMediaAudio"), kAudioToolBar},
                                                 {QStringLiteral("KpMediaFlash"), kFlashToolBar},
                                                 {QStringLiteral("KpTable"), kTableToolBar},
                                                 {QStringLiteral("KpVisualizer"), kCameraToolBar}};
    // A type missing from the table yields 0, which the next line passes on as no bar.
    const int32_t bar = bars.value(type);
    return bar && (state == kStatic || state == kUnselected) ? bar : 0;
}

// The bars that belong to an item. The paste bar is left out, as ShowPasteToolbar shows it without
// a toolbar item.
const QList<int32_t>& itemContextBars() {
    static const QList<int32_t> bars = {kTextToolBar, kPictureToolBar, kAudioToolBar, kVideoToolBar,
                                        kFlashToolBar, kTableToolBar, kCameraToolBar};
    return bars;
}

// Works out the place once, then picks the bar by the item's type; an unknown type shows nothing
// and leaves the toolbar item alone. In each branch the item is stored only after the bar has
// opened, so a bar that fails to open doesn't redirect the commands of another one.
void ShowItemToolbar(CommandFrame& frame, IKpPrimitiveItem* item) {
    if (!item) return;
    IKpPresentation* canvas = barPresentation(frame);
    float x = 0, y = 0, w = 0, h = 0;
    item->GetBoundingBox(&x, &y, &w, &h);
    const QRectF box(x, y, w, h);
    // The origin is empty because canvasBoxOnScreen already answers in screen coordinates. When it
    // has no answer, the item's own box is used unconverted.
    const QPoint at = ItemToolbarPosition(QPoint(), frame.canvasBoxOnScreen(canvas, box).value_or(box));
    const QString type = typeOf(item);
    auto simpleBar = [&](int32_t bar) {
        if (!frame.openItemToolBar(bar)) return;
        frame.setToolbarItem(item);
        frame.placeToolBar(bar, at);
    };
    if (type == u"KpImagePic") showPictureBar(frame, item, at);
    else if (type == u"KpMediaAudio") showAudioBar(frame, item, at);
    else if (type == u"KpMediaVideo") showVideoBar(frame, item, at);
    else if (type == u"KpMediaFlash") simpleBar(kFlashToolBar);
    else if (type == u"KpVisualizer") {
        if (!frame.openItemToolBar(kCameraToolBar)) return;
        frame.setToolbarItem(item);
        // Without text recognition its button and the separator before it go.
        if (isOption(frame, "BO_Shellward_Visualizer_OCR", "0") && frame.toolBarControlCount(kCameraToolBar) > 4) {
            // The higher index goes first: removing 4 first would shift the control at 5 down and
            // the second call would miss it.
            frame.removeToolBarControl(kCameraToolBar, 5);
            frame.removeToolBarControl(kCameraToolBar, 4);
        }
        frame.placeToolBar(kCameraToolBar, at);
    } else if (type == u"KpTextBoard") {
        // Outside the text tool a text box gets no bar from here; ShowTextBarOfSelection has no
        // such condition.
        if (textToolActive(frame)) simpleBar(kTextToolBar);
    } else if (type == u"KpTable") {
        simpleBar(kTableToolBar);
    }
}

// Opens the text bar for the first item of the selection, whatever its type; OnTextToolbarCommand
// checks the type later. False means that the bar was not placed, not that it stayed closed, since
// opening comes first.
bool ShowTextBarOfSelection(CommandFrame& frame) {
    if (!frame.openItemToolBar(kTextToolBar)) return false;
    IKpPresentation* canvas = barPresentation(frame);
    // A selection lent through storedSelection, as by the context menu, wins over the
    // presentation's own. The ComPtr adds a reference for the time of this call.
    kp::ComPtr<IKpSelection> selection =
        frame.storedSelection ? kp::ComPtr<IKpSelection>(frame.storedSelection) : selectionOf(frame.currentPresentation());
    kp::ComPtr<IKpPrimitiveItemRange> range;
    kp::ComPtr<IKpPrimitiveItem> item;
    if (!selection || FAILED(selection->GetItemRange(range.put())) || !range ||
        FAILED(range->GetItem(KpVariant::fromInt(0), item.put())) || !item)
        return false;
    frame.setToolbarItem(item.get());
    float x = 0, y = 0, w = 0, h = 0;
    if (FAILED(item->GetBoundingBox(&x, &y, &w, &h))) return false;
    const QRectF box(x, y, w, h);
    frame.placeToolBar(kTextToolBar, ItemToolbarPosition(QPoint(), frame.canvasBoxOnScreen(canvas, box).value_or(box)));
    return true;
}

// Keeps the bars in step with the selection. An empty one clears the toolbar item, so later bar
// commands find nothing to act on. A single video, text box or visualizer gets its toolbar through
// command 36837; other types and multiple selections leave the toolbar item unchanged.
void OnSelectionChanged(CommandFrame& frame, IKpSelection* selection) {
    LONG count = 0;
    if (!selection || FAILED(selection->Count(&count)) || count <= 0) {
        frame.setToolbarItem(nullptr);
        return;
    }
    kp::ComPtr<IKpPrimitiveItem> first;
    if (FAILED(selection->GetItem(0, first.put())) || !first) return;
    const QString type = typeOf(first.get());
    if (count != 1 || (type != u"KpMediaVideo" && type != u"KpTextBoard" && type != u"KpVisualizer")) return;
    // storedSelection is a raw pointer, so this reference keeps the selection alive while the
    // command runs.
    kp::ComPtr<IKpSelection> held(selection);
    // Saved and put back rather than cleared, because this call can come while another selection
    // is already lent out.
    IKpSelection* before = frame.storedSelection;
    frame.storedSelection = held.get();
    OnItemCommand(frame, 36837);
    frame.storedSelection = before;
}

// Places the paste bar 200 left of and 150 above the bottom-right corner of the board's root
// window in dual-board mode, otherwise of the screen. A screen of 1920 x 1080 gives (1720, 930).
void ShowPasteToolbar(CommandFrame& frame) {
    if (!frame.openItemToolBar(kPasteToolBar)) return;
    frame.enableToolBar(kPasteToolBar, true);
    IKpPresentation* canvas = nullptr;
    if (frame.dualBoard()) {
        bool aid = false;
        if (IKpPresentation* target = frame.targetPresentation(&aid)) {
            canvas = target;
            if (const std::optional<QRect> root = frame.rootWindowScreenRect(target)) {
                // Adds the root window's own corner, since it needn't start at the screen's
                // origin: a window at (1920, 0) sized 1920 x 1080 puts the bar at (3640, 930).
                frame.placeToolBar(kPasteToolBar, root->topLeft() + QPoint(root->width() - 200, root->height() - 150));
                frame.raiseToolBar(kPasteToolBar);
                // Cleared only once the bar has its place; without a window rectangle the flag
                // keeps its value and the bar still counts as unplaced.
                frame.pasteBarToPlace = false;
            }
        }
    } else if (IKpPresentation* current = frame.currentPresentation()) {
        canvas = current;
        const QSize screen = frame.screenSize();
        frame.placeToolBar(kPasteToolBar, QPoint(screen.width() - 200, screen.height() - 150));
        frame.pasteBarToPlace = false;
    }
    // Comes last, so the canvas has the focus after the bar was opened and raised. A dual board
    // without a target falls back to the current presentation.
    frame.focusCanvas(canvas ? canvas : frame.currentPresentation());
}

// ------------------------------------------------------------ button handlers

namespace {

void toggleTextStyle(CommandFrame& frame, IKpItemTextBox* text, int32_t id) {
    VARIANT_BOOL on = VARIANT_FALSE;
    // The member pointers start at bold, which serves 37151, and are redirected for italic and
    // underline. A new style needs both its getter and its setter here, or one style would be read
    // and another written.
    HRESULT (IKpItemTextBox::*get)(VARIANT_BOOL*) = &IKpItemTextBox::GetBold;
    HRESULT (IKpItemTextBox::*put)(VARIANT_BOOL) = &IKpItemTextBox::PutBold;
    if (id == 37152) get = &IKpItemTextBox::GetItalic, put = &IKpItemTextBox::PutItalic;
    if (id == 37153) get = &IKpItemTextBox::GetUnderline, put = &IKpItemTextBox::PutUnderline;
    if (FAILED((text->*get)(&on))) return;
    const bool set = on != VARIANT_FALSE;
    // The button changes only after the text box took the new value, so a refused change doesn't
    // leave it showing a style that isn't there.
    if (SUCCEEDED((text->*put)(set ? VARIANT_FALSE : VARIANT_TRUE))) frame.uiManager().SetCheck(id, !set);
}

// A loop button: sets the marker at the position, or removes a set one.
void toggleLoopMarker(CommandFrame& frame, IKpItemVideo* media, bool start, int32_t button) {
    // One press sets, the next removes: with no start marker and the clip at 12.5, the marker
    // becomes 12.5 and the button is checked; a second press cleans it and unchecks the button.
    double marker = -1.0;
    if (FAILED(start ? media->GetStartMarker(&marker) : media->GetEndMarker(&marker))) return;
    const bool set = start ? marker >= 0 : marker > 0;
    // An infinite marker passes the comparison above but is treated as not set, so it is replaced
    // by the current position.
    if (!set || !std::isfinite(marker)) {
        double position = 0;
        if (FAILED(media->GetPosition(&position))) return;
        const HRESULT hr = start ? media->SetStartMarker(position) : media->SetEndMarker(position);
        // Compared with S_OK rather than tested with SUCCEEDED, so a success code such as S_FALSE
        // leaves the button unchecked.
        frame.uiManager().SetCheck(button, hr == S_OK);
        return;
    }
    start ? media->CleanStartMarker() : media->CleanEndMarker();
    frame.uiManager().SetCheck(button, false);
}

// Turns the sound over and shows the icon of the new state. An item whose mute state can't be read
// is left alone, which matches the disabled button setMuteButton gives it.
void toggleMute(CommandFrame& frame, IKpItemVideo* media, int32_t button) {
    VARIANT_BOOL muted = VARIANT_FALSE;
    if (FAILED(media->GetMute(&muted))) return;
    if (muted != VARIANT_FALSE) {
        media->SetMute(VARIANT_FALSE);
        frame.uiManager().SetIconID(button, kSoundIcon);
    } else {
        media->SetMute(VARIANT_TRUE);
        frame.uiManager().SetIconID(button, kMutedIcon);
    }
}

// A whole number of seconds from the dialog's text ("" and garbage: 0).
double secondsOf(const QString& text) {
    // A fraction survives here: " 12.7 " gives 12.7. Negative input gives 0 and anything above 1e7
    // is capped, which also keeps the caller's conversion to qint64 in range.
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? std::clamp(value, 0.0, 1e7) : 0.0;
}

// Lets the user type the loop range of an audio clip, then sets both markers and moves the clip to
// the new start.
void playRange(CommandFrame& frame, IKpItemVideo* media) {
    double start = -1.0, end = -1.0, length = 0;
    // A marker that can't be read shows as 99999 in the dialog. One that is merely not set, and so
    // negative, shows as 0 for the start and as the clip's length for the end.
    if (FAILED(media->GetStartMarker(&start)) || !std::isfinite(start)) start = 99999;
    if (start < 0) start = 0;
    if (FAILED(media->GetEndMarker(&end)) || !std::isfinite(end)) end = 99999;
    if (end < 0) {
        if (FAILED(media->GetLength(&length)) || !std::isfinite(length)) length = 0;
        end = length;
    }
    // The dialog gets whole seconds, cut off rather than rounded: 83.9 shows as 83.
    auto whole = [](double v) { return QString::number(qint64(std::clamp(v, -1e9, 1e9))); };
    const auto answer = frame.playRangeDialog(whole(start), whole(end));
    if (!answer || !stillBarItem(frame, "KpMediaAudio", media)) return;
    const double c = secondsOf(answer->first), d = secondsOf(answer->second);
    // The start must lie before the end in whole seconds, otherwise it falls back to 0: 5 and 20
    // keep 5, while 10.2 and 10.9 both count as 10 and give 0. The markers themselves receive the
    // uncut values.
    const double newStart = qint64(c) < qint64(d) ? c : 0.0;
    frame.uiManager().SetCheck(42578, media->SetStartMarker(newStart) == S_OK);
    const HRESULT endResult = media->SetEndMarker(d);
    media->SetPosition(newStart);
    // Read back from the clip after SetPosition, so the slider shows where the clip really stands.
    // A bar without that slider is skipped.
    if (frame.barSlider(42575)) frame.setBarSlider(42575, positionPercent(media).value_or(0));
    frame.uiManager().SetCheck(42579, endResult == S_OK);
}

void takePhoto(CommandFrame& frame, IKpItemVideo* media) {
    // The folder and the name are joined without a separator, so tempFolder() has to end with one.
    // The time in nanoseconds keeps the names of successive photos apart.
    const QString path = frame.tempFolder() + QString::number(KpHelperSystem::GetTimeNanoseconds()) + QStringLiteral(".bmp");
    LONG x = 0, y = 0, w = 0, h = 0;
    // If no photo could be taken, the clip plays on; it is paused only after a success.
    if (FAILED(media->TakePhoto(path, &x, &y, &w, &h))) return;
    media->Pause(VARIANT_FALSE);
    kp::ComPtr<IKpSlide> slide = activeSlideOf(frame.currentPresentation());
    kp::ComPtr<IKpPrimitiveItems> items;
    if (slide && SUCCEEDED(slide->get_PrimitiveItems(items.put())) && items) {
        kp::ComPtr<IKpPrimitiveItem> picture;
        // TakePhoto reports the box along with writing the file, and the new picture is put on the
        // active page in exactly that box.
        items->AddImageAccordName(path, float(x), float(y), float(w), float(h), -1, picture.put());
    }
    if (IKpPrimitiveItem* item = frame.toolbarItem()) item->Refresh();
}

// The loop range the video's position slider marks, from a loop button.
void markSliderRange(CommandFrame& frame, bool start) {
    const std::optional<int32_t> position = frame.barSlider(42596);
    if (!position) return;
    // A slider without a selection counts as -1 and -1, meaning that neither end is known.
    const auto [oldStart, oldEnd] = frame.barSliderSelection(42596).value_or(std::pair<int32_t, int32_t>{-1, -1});
    // The other end is kept if the range stays in order, otherwise it moves to the slider's limit.
    // Marking a start at 40 with an old end of 70 gives 40 .. 70, with an old end of 30 it gives
    // 40 .. 100; marking an end at 40 with an old start of 50 gives 0 .. 40.
    if (start) frame.setBarSliderSelection(42596, *position, oldEnd < 0 || oldEnd <= *position ? 100 : oldEnd);
    else frame.setBarSliderSelection(42596, oldStart < 0 || oldStart >= *position ? 0 : oldStart, *position);
}

} // namespace

void OnTextToolbarCommand(CommandFrame& frame, int32_t id) {
    // Handled before the item is fetched, so these selectors open even when the bar holds no text
    // box.
    if (id == 37157 || id == 37158) { // the colour buttons open their selectors
        frame.trackPopupAtCursor(id);
        return;
    }
    auto text = barItemAs<IKpItemTextBox>(frame, "KpTextBoard");
    if (!text) return;
    switch (id) {
    case 37151: case 37152: case 37153: toggleTextStyle(frame, text.get(), id); return;
    case 37154: case 37155: case 37156: {
        if (id == 37154) text->PutLeft(VARIANT_TRUE);
        else if (id == 37155) text->PutCenter(VARIANT_TRUE);
        else text->PutRight(VARIANT_TRUE);
        // The three alignments exclude each other, so all three buttons are set anew and exactly
        // one ends up checked.
        for (int32_t button : {37154, 37155, 37156}) frame.uiManager().SetCheck(button, button == id);
        return;
    }
    case 37162: case 37165: {
        // The colour has the COLORREF layout with red in the lowest byte, so 0x0000FF is red and
        // not blue. The text box is checked again after the dialog, because the reference held in
        // text keeps the object alive but not on its page.
        const std::optional<uint32_t> color = frame.colorDialog(0x0000FF); // red preselected
        if (!color || !stillBarItem(frame, "KpTextBoard", text.get())) return;
        const uint32_t chosen = *color;
        if (id == 37162) text->PutFrontColor(&chosen);
        else text->put_BackColor(chosen);
        return;
    }
    default: return;
    }
}

// The calls carry no row or column, so the table itself decides which cells they concern.
void OnTableToolbarCommand(CommandFrame& frame, int32_t id) {
    auto table = barItemAs<IGridlowTable>(frame, "KpTable");
    if (!table) return;
    switch (id) {
    case 42704: table->AddRow(); return;
    case 42703: table->AddColumn(); return;
    case 42707: table->DeleteRow(); return;
    case 42708: table->DeleteColumn(); return;
    case 42705: table->MergeCells(); return;
    case 42706: table->SplitCell(); return;
    default: return; // 42709, the line width, does nothing here
    }
}

// The bar's sliders 42575 and 42576 are not commands of this switch; OnItemToolbarSlider serves
// them.
void OnAudioToolbarCommand(CommandFrame& frame, int32_t id) {
    auto media = barItemAs<IKpItemVideo>(frame, "KpMediaAudio");
    if (!media) return;
    switch (id) {
    case 42572: media->Play(); return;
    case 42573: media->Pause(VARIANT_FALSE); return;
    case 42574: media->Stop(); return;
    case 42577: toggleMute(frame, media.get(), 42577); return;
    case 42578: toggleLoopMarker(frame, media.get(), true, 42578); return;
    case 42579: toggleLoopMarker(frame, media.get(), false, 42579); return;
    case 42581: playRange(frame, media.get()); return;
    default: return;
    }
}

void OnVideoToolbarCommand(CommandFrame& frame, int32_t id) {
    auto media = barItemAs<IKpItemVideo>(frame, "KpMediaVideo");
    if (!media) return;
    switch (id) {
    case 42593: media->Play(); return;
    case 42594: media->Pause(VARIANT_TRUE); return;
    case 42595: media->Stop(); return;
    case 42599: media->DecreaseSpeed(); return;
    case 42600: media->IncreaseSpeed(); return;
    case 42598: toggleMute(frame, media.get(), 42598); return;
    // The slider's marked range works in slider steps 0 .. 100, while the marker takes the clip's
    // own position, so both calls are needed and each reads its own source.
    case 42605: markSliderRange(frame, true); toggleLoopMarker(frame, media.get(), true, 42605); return;
    case 42602: markSliderRange(frame, false); toggleLoopMarker(frame, media.get(), false, 42602); return;
    case 42603: { // annotate over the clip: the pens go back to their last stroke tool
        // Can't be null here, since barItemAs has just taken media from this same item.
        IKpPrimitiveItem* item = frame.toolbarItem();
        item->put_StateType(StateStatic);
        item->Refresh();
        if (auto modules = modulesOf(frame.currentPresentation()))
            modules->Switch2PreCommand(-1, PreStrokeCommand, KpVariant(QString()));
        return;
    }
    // The command names of 42607 and 42608 speak of the other ratio; their captions and calls agree.
    case 42606: media->Soriginal(); return;
    case 42607: media->S4to3(); return;
    case 42608: media->S16to9(); return;
    case 42609: takePhoto(frame, media.get()); return;
    default: return;
    }
}

void OnFlashToolbarCommand(CommandFrame& frame, int32_t id) {
    auto movie = barItemAs<IKpItemFlash>(frame, "KpMediaFlash");
    if (!movie) return;
    switch (id) {
    case 42661: movie->Play(); return;
    case 42662: movie->Stop(); return;
    case 42663: movie->Back(); return;    // captioned "Previous frame"
    case 42664: movie->Forward(); return; // captioned "Next frame"
    default: return;
    }
}

void OnPictureToolbarCommand(CommandFrame& frame, int32_t id) {
    // Comes before the item is fetched, as the request concerns the side panel and needs no
    // picture on the bar.
    if (id == 37203) { // the material tab of the side panel
        frame.postFrameRequest(37203, 1);
        return;
    }
    auto picture = barItemAs<IKpItemPic>(frame, "KpImagePic");
    if (!picture) return;
    IKpPrimitiveItem* item = frame.toolbarItem();
    switch (id) {
    case 37200: {
        kp::ComPtr<IKpSlide> slide = activeSlideOf(frame.currentPresentation());
        kp::ComPtr<IKpPrimitiveItems> items;
        kp::ComPtr<IKpPrimitiveItem> first;
        if (!slide || FAILED(slide->get_PrimitiveItems(items.put())) || !items ||
            FAILED(items->Item(KpVariant::fromInt(0), first.put())) || !first || typeOf(first.get()) != u"KpImagePic")
            return;
        QString file;
        if (SUCCEEDED(picture->GetFileName(&file))) slide->put_SlideBackFile(file);
        return;
    }
    case 37201: { // back to the picture's own pixel size, the top-left corner kept
        QImage* image = nullptr;
        float x = 0, y = 0, w = 0, h = 0;
        // The comparisons !(w > 0) and !(h > 0) reject NaN as well as zero and negative sizes, all
        // of which would spoil the divisions below.
        if (FAILED(picture->GetGdiplusImage(&image)) || !image || image->isNull() ||
            FAILED(item->GetBoundingBox(&x, &y, &w, &h)) || !(w > 0) || !(h > 0))
            return; // an empty box has no factor to restore by
        kp::ComPtr<IKpTransform> transform;
        if (FAILED(item->QueryInterface(kp::iidOf<IKpTransform>(), transform.putVoid())) || !transform) return;
        // The factors are image size over present size, measured from the corner (x, y). An image
        // of 800 x 600 shown at 400 x 200 gets the factors 2 and 3 and ends at 800 x 600, so a
        // distorted picture regains its proportions too.
        transform->Scale(x, y, float(image->width()) / w, float(image->height()) / h, VARIANT_TRUE);
        item->Refresh();
        return;
    }
    case 37208: picture->StartMouseTransColor(1); return;
    default: return;
    }
}

// Answers by id alone, whichever bar is open and whatever item it holds. A new bar control needs
// its case here in addition to the one in its handler, or this function won't report it.
bool ItemToolbarServes(int32_t id) {
    switch (id) {
    case 37151: case 37152: case 37153: case 37154: case 37155: case 37156: case 37162: case 37165:
    case 37149: case 37150: case 37157: case 37158: case 37161: case 37164: // controls of the text bar
    case 42703: case 42704: case 42705: case 42706: case 42707: case 42708:
    case 42572: case 42573: case 42574: case 42575: case 42576: case 42577: case 42578: case 42579: case 42581:
    case 42593: case 42594: case 42595: case 42596: case 42597: case 42598: case 42599: case 42600: case 42602:
    case 42603: case 42605: case 42606: case 42607: case 42608: case 42609:
    case 42661: case 42662: case 42663: case 42664:
    case 37200: case 37201: case 37202: case 37208:
        return true;
    default: return false;
    }
}

// Takes a slider's new position to the item. Each position is clamped to its slider's range first,
// so a stray value can't reach the item: 0 .. 100 for the position, 0 .. 10 for the volume, 0 ..
// 255 for transparency.
void OnItemToolbarSlider(CommandFrame& frame, int32_t id, int32_t position) {
    switch (id) {
    case 42575: case 42596: {
        auto media = barItemAs<IKpItemVideo>(frame, id == 42575 ? "KpMediaAudio" : "KpMediaVideo");
        double length = 0;
        if (!media || FAILED(media->GetLength(&length)) || !std::isfinite(length) || length < 0) return;
        // The position is a percentage of the length: 25 in a clip of 240 moves it to 60. A length
        // of 0 is allowed and gives 0.
        media->SetPosition(length * std::clamp(position, 0, 100) / 100.0);
        return;
    }
    case 42576: case 42597: {
        const bool audio = id == 42576;
        auto media = barItemAs<IKpItemVideo>(frame, audio ? "KpMediaAudio" : "KpMediaVideo");
        if (!media) return;
        // The steps 0 .. 10 in floating point, rounded once: audio 0 .. 100, video -6000 .. 0.
        const double step = std::clamp(position, 0, 10) / 10.0;
        // Step 7 gives 70 for audio and -1800 for video, and the show functions turn both back
        // into step 7. Rounding matters for that: an audio volume cut to 69 would come back as
        // step 6.
        media->SetVolume(LONG(std::lround(audio ? step * 100.0 : step * 6000.0 - 6000.0)));
        frame.uiManager().SetIconID(audio ? 42577 : 42598, kSoundIcon);
        return;
    }
    case 37202: {
        // The bar's item only decides whether the slider applies; the value goes to the current
        // selection.
        if (!barItemAs<IKpItemPic>(frame, "KpImagePic")) return;
        kp::ComPtr<IKpSelection> selection = selectionOf(frame.currentPresentation());
        LONG count = 0;
        if (!selection || FAILED(selection->Count(&count)) || count < 1) return;
        // Transparency is set as property 5004 of the selection's IDispatch, so the selection
        // decides how it reaches its items.
        if (auto dispatch = selection.as<IDispatch>())
            kp::putProperty(dispatch.get(), 5004, KpVariant::fromI4(std::clamp(position, 0, 255)));
        return;
    }
    default: return;
    }
}

// ------------------------------------------------------------ the item context menu

namespace {

// Brackets around the entries of a submenu, placed right after the submenu's own id. They are
// negative, so they collide neither with a command id nor with the separator 0, and the test
// chosen > 0 in ShowItemContextMenu keeps them from being run.
constexpr int32_t kSubBegin = -1, kSubEnd = -2;

struct MenuCaption {
    int32_t id;
    const char* caption;
};
// Holds the titles of submenus, such as 12256, beside the commands. An id put into a menu list
// needs a caption here or through setItemMenuCaption, otherwise ItemContextMenuCaption returns an
// empty string for it.
const MenuCaption kMenuCaptions[] = {
    {36804, "Cut"}, {36805, "Copy"}, {36806, "Paste"}, {36808, "Delete"}, {36850, "Save as"},
    {12286, "Align"}, {36841, "Align left"}, {36842, "Align right"}, {36843, "Align top"}, {36844, "Align bottom"},
    {36845, "Centre horizontally"}, {36846, "Centre vertically"},
    {12256, "Group"}, {36809, "Group"}, {36810, "Ungroup"},
    {12257, "Lock"}, {36811, "Lock"}, {36812, "Unlock"},
    {12258, "Visibility"}, {36813, "Visible"}, {36814, "Invisible"},
    {12259, "Drag cloning"}, {36816, "Drag cloning on"}, {36817, "Drag cloning off"},
    {36815, "Cloning"},
    {12260, "Order"}, {36818, "Bring forward"}, {36819, "Bring to front"}, {36820, "Send backward"}, {36821, "Send to back"},
    {12261, "Flip"}, {36822, "Flip horizontally"}, {36823, "Flip vertically"},
    {12262, "Mirror"}, {36826, "Mirror left"}, {36827, "Mirror right"}, {36828, "Mirror top"}, {36829, "Mirror bottom"},
    {36851, "Speech"}, {36830, "Playback"}, {36831, "Loop playback"},
    {36832, "Display property browser"}, {36836, "Edit"}, {36837, "Show toolbar"},
    {36839, "Shows the center of rotation"}, {36840, "Change center of rotation"}, {36847, "Recognition"},
};

// Created on first use, so a caption registered during the start-up of another translation unit
// finds the table ready. The same holds for the contributor list below.
QHash<int32_t, QString>& contributedCaptions() {
    static QHash<int32_t, QString> captions;
    return captions;
}
QList<ItemMenuContributor>& contributors() {
    static QList<ItemMenuContributor> list;
    return list;
}

// The default menu as a flat list. For example, 12256, kSubBegin, 36809, 36810, kSubEnd is the
// Group submenu with its two commands. Each kSubBegin needs its kSubEnd, as removeEntry counts
// them to find where a submenu stops.
const QList<int32_t>& menu12202() {
    static const QList<int32_t> entries = {
        36804, 36805, 36806, 36808, 36850, 0,
        12286, kSubBegin, 36841, 36842, 36843, 36844, 36845, 36846, kSubEnd,
        12256, kSubBegin, 36809, 36810, kSubEnd,
        12257, kSubBegin, 36811, 36812, kSubEnd,
        12258, kSubBegin, 36813, 36814, kSubEnd,
        12259, kSubBegin, 36816, 36817, kSubEnd,
        36815, 0,
        12260, kSubBegin, 36818, 36819, 36820, 36821, kSubEnd,
        12261, kSubBegin, 36822, 36823, kSubEnd,
        12262, kSubBegin, 36826, 36827, 36828, 36829, kSubEnd, 0,
        36851, 36830, 36831, 0,
        36832, 36836, 36837, 0,
        36839, 36840, 0,
        36847,
    };
    return entries;
}

// Removes an entry (a submenu with its entries).
void removeEntry(QList<int32_t>& entries, int32_t id) {
    // Only the first occurrence is removed, and an id that isn't in the list changes nothing, so
    // callers needn't know which menu they were given.
    const qsizetype at = entries.indexOf(id);
    if (at < 0) return;
    qsizetype end = at + 1;
    if (end < entries.size() && entries[end] == kSubBegin) {
        // Counts nested brackets, so the search stops at the end that closes this submenu and not
        // at that of an inner one. In the default menu 12286 stands at 6 and its kSubEnd at 14;
        // end becomes 15 and 9 entries go.
        int depth = 0;
        for (; end < entries.size(); ++end) {
            if (entries[end] == kSubBegin) ++depth;
            else if (entries[end] == kSubEnd && --depth == 0) { ++end; break; }
        }
    }
    entries.remove(at, end - at);
}

// No separator first, last or twice.
void tidySeparators(QList<int32_t>& entries) {
    // Built as a new list, because each separator is judged by what was kept before it. The
    // entries 0, 36804, 0, 0, 36805, 0 become 36804, 0, 36805.
    QList<int32_t> tidy;
    for (int32_t id : std::as_const(entries)) {
        if (id == 0 && (tidy.isEmpty() || tidy.last() == 0 || tidy.last() == kSubBegin)) continue;
        // A separator just before the end of a submenu was kept when it was reached, as more
        // entries could have followed, so it is taken back here.
        if (id == kSubEnd && !tidy.isEmpty() && tidy.last() == 0) tidy.removeLast();
        tidy << id;
    }
    while (!tidy.isEmpty() && tidy.last() == 0) tidy.removeLast();
    entries = tidy;
}

} // namespace

// Contributed captions are looked up first, so one registered for a built-in id replaces the
// built-in text.
QString ItemContextMenuCaption(int32_t id) {
    if (const auto it = contributedCaptions().constFind(id); it != contributedCaptions().cend()) return *it;
    for (const MenuCaption& c : kMenuCaptions)
        if (c.id == id) return QString::fromLatin1(c.caption);
    return QString();
}

// Empty contributors are dropped here because ItemContextMenuEntries calls each one without
// testing it. A contributor stays registered for the rest of the run and is called in the order of
// registration.
void addItemMenuContributor(ItemMenuContributor contributor) {
    if (contributor) contributors() << std::move(contributor);
}

// A later caption for the same id replaces the earlier one.
void setItemMenuCaption(int32_t id, const QString& caption) { contributedCaptions().insert(id, caption); }

// A shorter menu in the same format as menu12202: it lacks the Align submenu, the two playback
// commands and the property browser. It can be passed to the overloads that take a menu.
const QList<int32_t>& youngItemMenuResource() {
    static const QList<int32_t> entries = {
        36804, 36805, 36806, 36808, 36850, 0,
        12256, kSubBegin, 36809, 36810, kSubEnd,
        12257, kSubBegin, 36811, 36812, kSubEnd,
        12258, kSubBegin, 36813, 36814, kSubEnd,
        12259, kSubBegin, 36816, 36817, kSubEnd,
        36815, 0,
        12260, kSubBegin, 36818, 36819, 36820, 36821, kSubEnd,
        12261, kSubBegin, 36822, 36823, kSubEnd,
        12262, kSubBegin, 36826, 36827, 36828, 36829, kSubEnd, 0,
        36851, 0,
        36836, 36837, 0,
        36839, 36840, 0,
        36847,
    };
    return entries;
}

QList<int32_t> ItemContextMenuEntries(CommandFrame& frame, IKpSelection* selection) {
    return ItemContextMenuEntries(frame, selection, menu12202());
}

// Works on a copy, so the shared resource lists stay whole for the next menu.
QList<int32_t> ItemContextMenuEntries(CommandFrame& frame, IKpSelection* selection, const QList<int32_t>& menu) {
    QList<int32_t> entries = menu;
    // Recognition only for handwriting: strokes alone (or nothing).
    kp::ComPtr<IKpPrimitiveItemRange> range;
    // Stays 0 when there is no selection or no range; the loop is then skipped and Recognition
    // remains in the menu.
    ULONG count = 0;
    if (selection && SUCCEEDED(selection->GetItemRange(range.put())) && range) range->get_Count(&count);
    // The first item that isn't a recognizable stroke settles it, so the loop ends there. Items
    // that can't be fetched are passed over and don't count against the entry.
    for (ULONG i = 0; i < count; ++i) {
        kp::ComPtr<IKpPrimitiveItem> item;
        if (FAILED(selection->GetItem(LONG(i), item.put())) || !item) continue;
        if (!IsRecognizableStroke(typeOf(item.get()))) {
            removeEntry(entries, 36847);
            break;
        }
    }
    // An option of "0" (any case) takes its entry away; a missing option none.
    auto offWhenZero = [&](const char* option, int32_t id) {
        if (isOption(frame, option, "0")) removeEntry(entries, id);
    };
    offWhenZero("BO_Shellward_Alignment", 12286);
    offWhenZero("BO_Shellward_Pronounce", 36851);
    offWhenZero("BO_Shellward_SaveAs", 36850);
    // Contributions are gathered in a list of their own and appended behind one separator, so a
    // contributor can't disturb the built-in entries.
    QList<int32_t> extra;
    for (const ItemMenuContributor& contribute : std::as_const(contributors())) contribute(selection, extra);
    if (!extra.isEmpty()) entries << 0 << extra;
    // Must come after all removals and additions, since these leave loose separators: without
    // 36847 the default menu would end with one.
    tidySeparators(entries);
    return entries;
}

void ShowItemContextMenu(CommandFrame& frame, IKpSelection* selection) { ShowItemContextMenu(frame, selection, menu12202()); }

// Shows the menu and runs the chosen command with this selection lent out. storedSelection is set
// before tracking and put back only after the command, because item commands can take their
// selection from it.
void ShowItemContextMenu(CommandFrame& frame, IKpSelection* selection, const QList<int32_t>& menu) {
    if (!selection) return;
    kp::ComPtr<IKpSelection> held(selection); // the menu's selection lives until its command has run
    const QList<int32_t> entries = ItemContextMenuEntries(frame, selection, menu);
    IKpSelection* before = frame.storedSelection;
    frame.storedSelection = held.get();
    // True only while the menu is being tracked; it is already false again when the chosen command
    // runs.
    frame.itemMenuOpen = true;
    const int32_t chosen = frame.trackItemMenu(entries);
    frame.itemMenuOpen = false;
    // Only a command the menu offered runs (0: dismissed).
    if (chosen > 0 && entries.contains(chosen)) {
        // Ids of the item command range go straight to OnItemCommand, which then works on the lent
        // selection.
        if (chosen >= 36803 && chosen <= 36903) OnItemCommand(frame, chosen);
        else frame.runFrameCommand(chosen); // an entry another part contributed
    }
    frame.storedSelection = before;
}

// ------------------------------------------------------------ text box formatting

namespace {

// Looks at the text box being edited, not at the item the toolbar holds, so the formatting
// functions work without a text bar. An empty result means that nothing suitable is being edited,
// and the callers then leave the text alone.
kp::ComPtr<IKpItemTextBox> editedText(CommandFrame& frame) {
    IKpPrimitiveItem* item = frame.editedTextBox();
    if (!item || typeOf(item) != u"KpTextBoard") return {};
    kp::ComPtr<IKpItemTextBox> text;
    if (FAILED(item->QueryInterface(kp::iidOf<IKpItemTextBox>(), text.putVoid()))) return {};
    return text;
}

// The face field holds 32 characters with its terminator.
QString faceField(const QString& face) { return face.left(31); }

} // namespace

// Takes over either a face or a size from one call: a format with the face bit set returns before
// its height is looked at. Without an edited text box nothing is applied or remembered.
void OnTextFormatChosen(CommandFrame& frame, const CharFormat& format) {
    auto text = editedText(frame);
    if (!text) return;
    if (format.mask & kCfmFace) {
        frame.textFormat.charSet = format.charSet;
        frame.textFormat.face = faceField(format.face);
        text->PutFont(frame.textFormat.face);
        return;
    }
    // A point is 20 twips, so 240 gives 12 and 250 gives 12 as well. The upper limit is 1638
    // because 1638 * 20 = 32760 still fits into 32767, while 1639 * 20 = 32780 doesn't.
    const int32_t points = format.heightTwips / 20; // twips to points, toward zero
    if (points <= 0 || points > 1638) return;       // no size of 0, none beyond the kit's 32767 twips
    frame.textFormat.size = points;
    frame.textFormat.pitchAndFamily = format.pitchAndFamily;
    text->PutSize(points);
}

// The counterpart of OnTextFormatChosen: answers from the frame's remembered format without asking
// the text box, and turns points back into twips, 12 into 240.
CharFormat OnTextSizeFormatQuery(const CommandFrame& frame) {
    CharFormat format;
    format.mask = kCfmSize | kCfmFace | kCfmCharset;
    format.face = faceField(frame.textFormat.face);
    format.heightTwips = frame.textFormat.size * 20;
    format.charSet = frame.textFormat.charSet;
    format.pitchAndFamily = frame.textFormat.pitchAndFamily;
    return format;
}

std::optional<QString> TextFontOfEditedBox(CommandFrame& frame) {
    auto text = editedText(frame);
    QString face;
    if (!text || FAILED(text->GetFont(&face))) return std::nullopt;
    return faceField(face);
}

std::optional<int32_t> TextSizeOfEditedBox(CommandFrame& frame) {
    auto text = editedText(frame);
    LONG size = 0;
    if (!text || FAILED(text->GetSize(&size))) return std::nullopt;
    // Remembered so that OnTextSizeFormatQuery reports this size from now on. When there is no
    // edited box or the query fails, the old size stays.
    frame.textFormat.size = int32_t(size);
    return int32_t(size);
}

// Brings one control of the text bar up to date from the edited text box. The colour controls are
// left untouched when no box is being edited.
void OnUpdateTextControl(CommandFrame& frame, CommandUI& cmd) {
    const int32_t id = cmd.id();
    if (id == 37149 || id == 37150) { // the boxes read the text box themselves; always usable
        cmd.Enable(true);
        return;
    }
    auto text = editedText(frame);
    // The style buttons are enabled even without an edited box; their check mark then keeps its
    // last state, as it does when the style can't be read.
    if (id >= 37151 && id <= 37153) {
        VARIANT_BOOL on = VARIANT_FALSE;
        if (text) {
            const HRESULT hr = id == 37151 ? text->GetBold(&on) : id == 37152 ? text->GetItalic(&on) : text->GetUnderline(&on);
            if (SUCCEEDED(hr)) cmd.SetCheck(on == VARIANT_TRUE);
        }
        cmd.Enable(true);
        return;
    }
    if (!text) return;
    if (id == 37161) {
        // The front colour comes back through a pointer, which is tested before use, while the
        // background colour below is returned by value.
        uint32_t* color = nullptr;
        if (SUCCEEDED(text->GetFrontColor(&color)) && color) cmd.SetColor(*color);
    } else if (id == 37164) {
        uint32_t color = 0;
        if (SUCCEEDED(text->get_BackColor(&color))) cmd.SetColor(color);
    }
}

void OnTextColor(CommandFrame& frame, uint32_t colorRef) {
    if (auto text = editedText(frame)) text->PutFrontColor(&colorRef);
}

void OnTextBackColor(CommandFrame& frame, uint32_t colorRef) {
    auto text = editedText(frame);
    if (!text) return;
    text->put_BackColor(colorRef);
    // Follows the change of colour, so the property browser, if shown, is given the box with its
    // new background.
    frame.setPropertyBrowserObjectIfShown(frame.editedTextBox());
}

// The description is used as the background file's name and goes to the active page as it stands,
// without the file check that OnBackgroundImageOther makes.
void OnBackgroundImageGallery(CommandFrame& frame, const QString& description) {
    // An empty description is the gallery's "no picture": the background goes.
    if (auto slide = activeSlideOf(frame.currentPresentation())) slide->put_SlideBackFile(description);
}

// Pairs of a caption and its patterns separated by bars, closed by a double bar as the Windows
// file dialog expects. The first pair repeats the same extensions in both halves, so a new one has
// to be added to each.
QString backgroundImageFilter() {
    return QStringLiteral(
        "Image Files(*.bmp;*.cur;*.dib;*.emf;*.ico;*.wmf;*.gif;*.jpg;*.jpeg;*.jpe;*.jfif;*.png;*.tif;*.tiff;*.image)|"
        "*.bmp;*.cur;*.dib;*.emf;*.ico;*.wmf;*.gif;*.jpg;*.jpeg;*.jpe;*.jfif;*.png;*.tif;*.tiff;*.image|"
        "Bitmap Files(*.bmp;*.dib)|*.bmp;*.dib|Icon/Cursor Files(*.ico;*.cur)|*.ico;*.cur|"
        "Metafiles(*.wmf;*.emf)|*.wmf;*.emf||");
}

void OnBackgroundImageOther(CommandFrame& frame) {
    // The page is taken before the dialog opens and held through it, so the picture goes to the
    // page that was active at the start. Without a page the dialog isn't shown.
    auto slide = activeSlideOf(frame.currentPresentation());
    if (!slide) return;
    const std::optional<QString> chosen = frame.openFileDialog(backgroundImageFilter());
    // Only a file that exists becomes the background.
    if (!chosen || !QFileInfo(*chosen).isFile()) return;
    slide->put_SlideBackFile(*chosen);
}

} // namespace kp::frame
