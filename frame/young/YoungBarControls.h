// What the young-pupil frame decides about its command bars: which control
// notifications it takes, which popups become tear-off bars and under which
// caption, and how a menu's button popups show. The widgets themselves are
// the shared bar controls (frame/window/KpCommandControls.h).
#pragma once

#include "frame/commands/ItemToolbars.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace kp::young {

// The control notifications the frame takes (code, control id); the others
// are left to the bars.
enum class YoungControlAction {
    None,
    TextColor,          // 100 on 37161: the text box's foreground colour
    TextBackColor,      // 100 on 37164: its background colour
    PictureTransparency, // 100 on 37202
    TablePick,          // 100 on 41731: the table-size picker's choice
    MediaSlider,        // 100 on 42575, 42576, 42596, 42597
    SizeQuery,          // 4097 on 37150: the size box asks for the format
    FormatChosen,       // 4096 on 37149 or 37150: a face or a size was chosen
    TableHover,         // 4102 on 41731: the picker's hovered size
};
YoungControlAction youngControlAction(int32_t code, int32_t id);

// Popups 12052..12199 are tear-off bars.
inline constexpr int32_t kFirstTearOffPopup = 12052;
inline constexpr int32_t kLastTearOffPopup = 12199;
inline constexpr int kTearOffWidth = 400;
bool isTearOffPopup(int32_t id);
// The caption of a tear-off bar from its command's string: the third line,
// else the second when the text has a line break, else the whole text.
QString tearOffCaption(const QString& text);

// A menu's button popups that show icon and caption (12204, 12251..12254,
// 12263, 12264); on toolbars every button popup keeps the bar's style.
bool menuPopupShowsIconAndCaption(int32_t id, bool inMenu);
// The ids the frame makes into button popups (12001..12008, 12010..12205,
// 12251..13000); 12009 and 12206..12250 are the bars' own.
bool isButtonPopupId(int32_t id);

// The geometry popup of the Tools popup (12052): the plane shapes the
// maths plug-in draws.
inline constexpr int32_t kGeometryPopup = 12052;

// The media bars' sliders as the 100 ms tick sets them from the item: the
// position 0..100 of the length (a length that is no positive number, or a
// position that is no number, gives 0 and a disabled slider); the volume
// from the item's 0..100: the sound bar's 0..10, the video bar's
// -5000..0 in a straight line.
struct MediaSliders {
    int32_t position = 0;
    bool positionEnabled = false;
    int32_t volume = 0;
};
MediaSliders mediaSlidersOf(double length, double position, int32_t volume, bool video);
// The item volume 0..100 of the video bar's slider -5000..0.
int32_t videoVolumeOfSlider(int32_t slider);

// The frame's font record of the text bar: the format last chosen in its
// font and size boxes, a font's height, character set, pitch and family and
// face. At the frame's start it is the interface font with height -16.
struct YoungFontRecord {
    int32_t height = -16;
    uint8_t charSet = 0, pitchAndFamily = 0;
    QString face; // at most 31 characters
};
// What a choice in the boxes asks of the text box (nothing for a choice that changes nothing).
struct TextBoxFormatChange {
    std::optional<QString> face;
    std::optional<int32_t> size;
};
// 4096 on 37149 or 37150. With the face bit in the mask the record takes the
// character set and face and the text box the face (an empty face changes
// nothing). Otherwise a size: the record's height becomes the twips / -10
// (toward zero), its pitch and family the chosen ones, and the text box the
// height's size (its absolute value): 12 points (240 twips) are height -24
// and size 24. A size of no twips or beyond 32767 changes nothing.
TextBoxFormatChange chooseTextFormat(YoungFontRecord& record, const kp::frame::CharFormat& chosen);
// 4097 on 37150: the record as the size box's format, with the size, face
// and character set bits (0xA8000000); its height passes as the twips field.
kp::frame::CharFormat fontRecordFormat(const YoungFontRecord& record);
// The size box's update from the text box's size: the record's height takes
// the size, and the box shows the size x 10 twips.
int32_t sizeBoxTwips(YoungFontRecord& record, int32_t textBoxSize);

} // namespace kp::young
