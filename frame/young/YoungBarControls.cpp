/*
 * Decides what the young-pupil command bars do with ids, captions and values, without touching a
 * widget itself. Media and font values are converted between the units of the item and those of
 * the controls. The font functions share the caller's YoungFontRecord: chooseTextFormat and
 * sizeBoxTwips write it, and fontRecordFormat hands it back as a format.
 */
#include "frame/young/YoungBarControls.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace kp::young {

YoungControlAction youngControlAction(int32_t code, int32_t id) {
    using A = YoungControlAction;
    switch (code) {
    case 100:
        switch (id) {
        case 37161: return A::TextColor;
        case 37164: return A::TextBackColor;
        case 37202: return A::PictureTransparency;
        case 41731: return A::TablePick;
        case 42575: case 42576: case 42596: case 42597: return A::MediaSlider;
        default: return A::None;
        }
    case 4097: return id == 37150 ? A::SizeQuery : A::None;
    case 4096: return id == 37149 || id == 37150 ? A::FormatChosen : A::None;
    case 4102: return id == 41731 ? A::TableHover : A::None;
    default: return A::None;
    }
}

bool isTearOffPopup(int32_t id) { return id >= kFirstTearOffPopup && id <= kLastTearOffPopup; }

// Empty lines count when the text is split, so "Shapes\n\nDraw shapes" has three lines and gives
// "Draw shapes".
QString tearOffCaption(const QString& text) {
    const QStringList lines = text.split(u'\n');
    if (lines.size() >= 3) return lines[2].trimmed();
    if (lines.size() == 2) return lines[1].trimmed();
    return text.trimmed();
}

bool menuPopupShowsIconAndCaption(int32_t id, bool inMenu) {
    return inMenu && (id == 12204 || (id >= 12251 && id <= 12254) || id == 12263 || id == 12264);
}

bool isButtonPopupId(int32_t id) {
    return (id >= 12001 && id <= 12008) || (id >= 12010 && id <= 12205) || (id >= 12251 && id <= 13000);
}

MediaSliders mediaSlidersOf(double length, double position, int32_t volume, bool video) {
    MediaSliders s;
    // The length is tested before the division. Position 50 of length 200 gives 25, and a position
    // past the end stays at 100.
    if (std::isfinite(length) && length > 0 && std::isfinite(position)) {
        s.position = int32_t(std::lround(std::clamp(position / length, 0.0, 1.0) * 100.0));
        s.positionEnabled = true;
    }
    const int32_t v = std::clamp(volume, 0, 100);
    // Volume 40 becomes -5000 + 2000 = -3000 on the video bar and 4 on the sound bar.
    s.volume = video ? -5000 + v * 50 : int32_t(std::lround(v / 10.0));
    return s;
}

// Reverses the video line of mediaSlidersOf: -3000 gives 2000 / 50 = 40. The division drops the
// remainder, so -4999 gives 0.
int32_t videoVolumeOfSlider(int32_t slider) { return (std::clamp(slider, -5000, 0) + 5000) / 50; }

TextBoxFormatChange chooseTextFormat(YoungFontRecord& record, const kp::frame::CharFormat& chosen) {
    TextBoxFormatChange change;
    // The face bit wins: a choice that carries a face and a height changes only the face and
    // character set.
    if (chosen.mask & kp::frame::kCfmFace) {
        const QString face = chosen.face.trimmed().left(31);
        if (face.isEmpty()) return change;
        record.charSet = chosen.charSet;
        record.face = face;
        change.face = face;
        return change;
    }
    if (chosen.heightTwips == 0 || chosen.heightTwips > 32767 || chosen.heightTwips < -32767) return change;
    const int32_t height = chosen.heightTwips / -10;
    // Fewer than 10 twips either way divide to 0, which is no usable height, so the record stays
    // untouched.
    if (height == 0) return change;
    record.height = height;
    record.pitchAndFamily = chosen.pitchAndFamily;
    change.size = std::abs(height);
    return change;
}

kp::frame::CharFormat fontRecordFormat(const YoungFontRecord& record) {
    kp::frame::CharFormat format;
    format.mask = kp::frame::kCfmSize | kp::frame::kCfmFace | kp::frame::kCfmCharset;
    // The height goes over unscaled: a record of -24 gives -24 here, not 240.
    format.heightTwips = record.height;
    format.charSet = record.charSet;
    format.pitchAndFamily = record.pitchAndFamily;
    format.face = record.face.left(31);
    return format;
}

int32_t sizeBoxTwips(YoungFontRecord& record, int32_t textBoxSize) {
    record.height = textBoxSize;
    // The product is made in 64 bits so that a huge size is clamped instead of overflowing.
    return int32_t(std::clamp<int64_t>(int64_t(textBoxSize) * 10, -32767, 32767));
}

} // namespace kp::young
