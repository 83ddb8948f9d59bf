#include "frame/young/YoungBarControls.h"

#include <QStringList>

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

} // namespace kp::young
