#include "frame/window/KpCommandControls.h"

namespace kp::frame {

ControlShape controlForCommand(int32_t id, int32_t toolbarId) {
    using K = ControlKind;
    if ((id >= 12001 && id <= 12008) || (id >= 12010 && id <= 12205) || (id >= 12251 && id <= 13000)) return {K::NoControl};
    switch (id) {
    case 37149: return toolbarId == 13006 ? ControlShape{K::FontCombo} : ControlShape{};
    case 37150: return toolbarId == 13006 ? ControlShape{K::SizeCombo} : ControlShape{};
    case 36511: return {K::GalleryPopup, {36511, 36512}};
    case 37007: return {K::GalleryPopup, {37007, 37111}};
    case 37027: return {K::GalleryPopup, {37028}};
    case 37157: return {K::ColorPopup, {37161, 37162}};
    case 37158: return {K::ColorPopup, {37164, 37165}};
    case 37202: return {K::Slider, {}, 80, 0, 255, 255};
    case 37545: return {K::ColorPopup, {37547, 37548, 37533}, 150, 0, 255, 255};
    case 37549: return {K::ColorPopup, {37551, 37552, 37636}, 150, 0, 255, 255};
    case 37553: return {K::LinePopup, {37560, 37561, 37562, 37641}, 160, 1, 30, 5};
    case 37571: return {K::ColorPopup, {37642, 37638}};
    case 37572: return {K::ColorPopup, {37643, 37639}};
    case 37573: return {K::LinePopup, {37575, 37576, 37577, 37578, 37579, 37580, 37581}};
    case 37593: return {K::LinePopup, {37595, 37596, 37597, 37598, 37599}};
    case 37613: return {K::LinePopup, {37615, 37616, 37617, 37618, 37619, 37620, 37621}};
    case 37644: case 37645: return {K::NoControl};
    case 41731: return {K::TableSelector, {41731, 41731}};
    case 42575: case 42596: return {K::Slider, {}, 200, 0, 100, 0};
    case 42576: case 42597: return {K::Slider, {}, 80, 0, 10, 0};
    case 43078: return {K::StaticText, {}, 50, 0, 0, 0, QStringLiteral("100%")};
    case 43079: return {K::ZoomScrollBar, {}, 130, 0, 800, 400};
    default: return {};
    }
}

bool isKnownControlNotification(int32_t code, int32_t id) {
    switch (code) {
    case NotifyExecute:
        switch (id) {
        case 36511: case 36512: case 37028: case 37161: case 37164: case 37202: case 37533: case 37547: case 37551:
        case 37636: case 37641: case 37642: case 37643: case 38695: case 38696: case 38697: case 41731: case 42575:
        case 42576: case 42596: case 42597: case 43079:
            return true;
        default: return false;
        }
    case NotifySelectionChange: return id == 37149 || id == 37150;
    case NotifyEditChange: return id == 37150;
    case NotifyTableState: return id == 41731;
    case NotifyScroll: return id == 43077;
    default: return false;
    }
}

} // namespace kp::frame
