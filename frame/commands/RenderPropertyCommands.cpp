/*
 * Turns toolbar commands and control changes into writes on two kinds of target: the pens' render
 * property, through its own setters, and the selected items, through numbered dispatch properties.
 * penOrSelection writes the selection alone when it holds items, whereas the colour, transparency
 * and texture functions for one presentation write the pens and then the selection as well. The
 * value functions start from the pens and let a readable value of the selection replace theirs.
 * Pens hold colours as ARGB while the toolbar side uses COLORREF, so colours pass through the two
 * conversions on the way. Pens and selection are looked up afresh on each call.
 */
#include "frame/commands/RenderPropertyCommands.h"

#include "frame/KpConfigUser.h"
#include "frame/commands/CommandAccess.h"
#include "frame/commands/PluginRouting.h"
#include "interfaces/IKpPrimitiveItem.h"
#include "interfaces/IKpRenderProperty.h"
#include "interfaces/IKpValueTypes.h"
#include "interfaces/KpPropertyBrowsing.h"
#include "platform/com/KpDispatch.h"


namespace kp::frame {

namespace {

// Dispatch ids of the selection's properties. A setter and the matching value function must use
// the same id, or a control would show a different property from the one it changes.
constexpr DISPID kWidth = 5001, kDrawColor = 5003, kDrawTransparency = 5004, kFillColor = 5006,
                 kFillTransparency = 5007, kDrawTexture = 5008, kFillTexture = 5009, kDashStyle = 5010,
                 kStartCap = 5011, kEndCap = 5012;

// Empty when the presentation has no modules or the call fails; the pointer is reset on failure so
// that callers need only test it, not a result code.
kp::ComPtr<IKpRenderProperty> pensOf(IKpPresentation* presentation) {
    kp::ComPtr<IKpRenderProperty> render;
    if (auto modules = modulesOf(presentation))
        if (FAILED(modules->GetPenRenderProperty(-1, render.put()))) render = nullptr;
    return render;
}

// The selection when it holds items.
kp::ComPtr<IKpSelection> filledSelection(IKpPresentation* presentation) {
    // A missing selection, a failed count and a count of zero all give an empty pointer, so
    // callers can take a non-empty result to mean that at least one item is selected.
    auto selection = selectionOf(presentation);
    LONG count = 0;
    if (!selection || FAILED(selection->Count(&count)) || count <= 0) return {};
    return selection;
}

// Goes through the selection's IDispatch; when it offers none the write is silently dropped, and
// callers get no report of a failed one either.
void putOnSelection(IKpSelection* selection, DISPID id, const KpVariant& value) {
    if (auto dispatch = kp::ComPtr<IKpSelection>(selection).as<IDispatch>()) kp::putProperty(dispatch.get(), id, value);
}

// The selection's colour object of the property, with the colour and alpha 255, put back.
void putColorOnSelection(IKpSelection* selection, DISPID id, uint32_t colorRef) {
    // The colour property takes an object, not a number, so one is first obtained from the
    // selection's property browsing, filled in and then put as the value. If any step before that
    // yields nothing, the selection keeps its colour.
    auto browsing = kp::ComPtr<IKpSelection>(selection).as<IPerPropertyBrowsing2>();
    kp::ComPtr<IUnknown> value;
    if (!browsing || FAILED(browsing->CreatePropertyValue(id, value.put())) || !value) return;
    auto color = value.as<IKpColor>();
    if (!color) return;
    // Red is the lowest byte of a COLORREF: 0x00112233 gives red 0x33, green 0x22, blue 0x11.
    color->put_Red(uint8_t(colorRef & 0xFF));
    color->put_Green(uint8_t((colorRef >> 8) & 0xFF));
    color->put_Blue(uint8_t((colorRef >> 16) & 0xFF));
    color->put_Alpha(255);
    putOnSelection(selection, id, KpVariant(value.get()));
}

KpVariant selectionValue(IKpSelection* selection, DISPID id) {
    KpVariant value;
    if (auto dispatch = kp::ComPtr<IKpSelection>(selection).as<IDispatch>()) kp::getProperty(dispatch.get(), id, &value);
    return value;
}

// No value when the variant cannot be converted to a 32-bit integer, which lets callers keep the
// pens' number instead of showing a false 0.
std::optional<int32_t> asInt(const KpVariant& value) {
    KpVariant converted;
    if (FAILED(value.changeType(VT_I4, &converted))) return std::nullopt;
    return converted.i4();
}

// Accepts a colour in either form: an object that answers IKpColor, whose channels are packed with
// red lowest, or else a number, which is read as ARGB and loses its alpha.
std::optional<uint32_t> colorRefOfValue(const KpVariant& value) {
    kp::ComPtr<IKpColor> color;
    if (IUnknown* unknown = value.vt() == VT_UNKNOWN ? value.unknown() : value.dispatch())
        unknown->QueryInterface(kp::iidOf<IKpColor>(), color.putVoid());
    if (color) {
        unsigned char r = 0, g = 0, b = 0;
        color->get_Red(&r);
        color->get_Green(&g);
        color->get_Blue(&b);
        return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16);
    }
    if (auto number = asInt(value)) return ColorRefOfArgb(uint32_t(*number));
    return std::nullopt;
}

// True as soon as one selected item reports the text board type. Items that cannot be fetched or
// give no type are passed over, and a failed count leaves 0, so the answer is then false.
bool selectionHasTextBox(IKpSelection* selection) {
    LONG count = 0;
    selection->Count(&count);
    for (LONG i = 0; i < count; ++i) {
        kp::ComPtr<IKpPrimitiveItem> item;
        QString type;
        if (SUCCEEDED(selection->GetItem(i, item.put())) && item && SUCCEEDED(item->get_Type(&type)) &&
            type == QLatin1String("KpTextBoard"))
            return true;
    }
    return false;
}

// A setting on the pens without a selection, on the selected items with one.
template <class PenSetter>
void penOrSelection(IKpPresentation* presentation, PenSetter&& pens, DISPID id, const KpVariant& value) {
    // The selection excludes the pens here: with items selected, the pens keep their setting for
    // the next stroke.
    if (auto selection = filledSelection(presentation)) {
        putOnSelection(selection.get(), id, value);
        return;
    }
    if (auto render = pensOf(presentation)) pens(render.get());
}

// The colour dialog comes first, and cancelling it changes nothing. The chosen COLORREF goes to a
// selection as it is, but must become ARGB for the pens.
void moreColors(CommandFrame& frame, bool fill) {
    IKpPresentation* owner = frame.aidTargetFlag() ? frame.aidPresentation() : frame.currentPresentation();
    if (!owner) return;
    const auto chosen = frame.colorDialog(255);
    if (!chosen) return;
    IKpPresentation* current = frame.currentPresentation();
    if (auto selection = filledSelection(current)) {
        putColorOnSelection(selection.get(), fill ? kFillColor : kDrawColor, *chosen);
        return;
    }
    const uint32_t argb = OpaqueArgbOfColorRef(*chosen);
    if (auto render = pensOf(current)) fill ? render->SetFillColor(argb) : render->SetDrawColor(argb);
    // Reached only without a selection in the current presentation. A pen colour is then copied to
    // the aid board's pens; a fill colour is not.
    if (!fill)
        if (auto aidPens = pensOf(frame.aidPresentation())) aidPens->SetDrawColor(argb);
}

// Without a current user there are no presets and nothing changes. Otherwise the command id and
// the user's pen width are recorded even when the width itself goes only to selected items.
void widthPreset(CommandFrame& frame, int32_t id) {
    KpConfigUser* user = frame.currentUser();
    if (!user) return;
    const WidthPresets presets = UserWidthPresets(*user);
    // Any id other than the first two counts as thick, so the caller must pass only the three
    // preset commands.
    const int32_t preset = id == 37560 ? presets.thin : id == 37561 ? presets.middle : presets.thick;
    frame.currentWidthCommand = id;
    user->penWidth = float(preset);
    IKpPresentation* current = frame.currentPresentation();
    // Read before the width is applied, so that the aid board's pens follow exactly when the
    // current presentation had no selected items.
    const bool selected = bool(filledSelection(current));
    penOrSelection(current, [&](IKpRenderProperty* pens) { pens->SetWidth(float(preset)); }, kWidth,
                   KpVariant::fromR4(float(preset)));
    if (!selected)
        if (auto aidPens = pensOf(frame.aidPresentation())) aidPens->SetWidth(float(preset));
}

void textureFile(CommandFrame& frame, bool fill) {
    const auto path = frame.openFileDialog(TextureDialogFilter());
    // A cancelled dialog and an empty path both leave the texture as it was.
    if (!path || path->isEmpty()) return;
    penOrSelection(frame.currentPresentation(),
                   [&](IKpRenderProperty* pens) { fill ? pens->SetFillTexture(*path) : pens->SetDrawTexture(*path); },
                   fill ? kFillTexture : kDrawTexture, KpVariant(*path));
}

} // namespace

// Swaps the red and blue bytes, leaves green in place and forces alpha to 255: 0x00112233 becomes
// 0xFF332211.
uint32_t OpaqueArgbOfColorRef(uint32_t c) {
    return 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// The same swap with the alpha dropped: 0x80332211 becomes 0x00112233. A round trip from ARGB
// therefore loses transparency.
uint32_t ColorRefOfArgb(uint32_t argb) {
    return ((argb >> 16) & 0xFF) | (argb & 0xFF00) | ((argb & 0xFF) << 16);
}

// The cast drops the fraction before the test for zero, so 0.9 counts as 0 and keeps the default,
// while 5.9 gives 5.
WidthPresets UserWidthPresets(const KpConfigUser& user) {
    WidthPresets presets;
    if (const int32_t thin = int32_t(user.widthThin)) presets.thin = thin;
    if (const int32_t middle = int32_t(user.widthMiddle)) presets.middle = middle;
    if (const int32_t thick = int32_t(user.widthThick)) presets.thick = thick;
    return presets;
}

// Labels and patterns alternate, separated by "|", and "||" ends the list. An added extension has
// to go into both the label and its pattern, since only the pattern filters.
QString TextureDialogFilter() {
    return QStringLiteral(
        "Image Files(*.bmp;*.cur;*.dib;*.emf;*.ico;*.wmf;*.gif;*.jpg;*.jpeg;*.jpe;*.jfif;*.png;*.tif;*.tiff)|"
        "*.bmp;*.cur;*.dib;*.emf;*.ico;*.wmf;*.gif;*.jpg;*.jpeg;*.jpe;*.jfif;*.png;*.tif;*.tiff|"
        "Bitmap Files(*.bmp;*.dib)|*.bmp;*.dib|Icon/Cursor Files(*.ico;*.cur)|*.ico;*.cur|"
        "Metafiles(*.wmf;*.emf)|*.wmf;*.emf||");
}

// Unlike penOrSelection, this changes the pens even when items are selected. Without pens it
// returns early, and the selection is left alone too.
void SetPresentationPenColor(IKpPresentation* presentation, uint32_t colorRef) {
    auto render = pensOf(presentation);
    if (!render) return;
    render->SetDrawColor(OpaqueArgbOfColorRef(colorRef));
    if (auto selection = filledSelection(presentation)) putColorOnSelection(selection.get(), kDrawColor, colorRef);
}

void SetPresentationTransparency(IKpPresentation* presentation, int32_t position) {
    auto render = pensOf(presentation);
    if (!render) return;
    // The pens hold the complement of the slider position: position 55 is stored as 200, and
    // TransparencySliderValue subtracts from 255 again to show the pens' value as 55.
    render->SetDrawColorTransparency(255 - position);
    if (auto selection = filledSelection(presentation))
        putOnSelection(selection.get(), kDrawTransparency, KpVariant::fromI4(position));
}

// Follows the either-or rule of penOrSelection, so with items selected the pens' width stays
// unchanged.
void SetPresentationWidth(IKpPresentation* presentation, int32_t position) {
    penOrSelection(presentation, [&](IKpRenderProperty* pens) { pens->SetWidth(float(position)); }, kWidth,
                   KpVariant::fromI4(position));
}

void SetPresentationPenTexture(IKpPresentation* presentation, const QString& path) {
    auto render = pensOf(presentation);
    if (!render) return;
    render->SetDrawTexture(path);
    if (auto selection = filledSelection(presentation)) putOnSelection(selection.get(), kDrawTexture, KpVariant(path));
}

void SetPresentationFillTexture(IKpPresentation* presentation, const QString& path) {
    auto render = pensOf(presentation);
    if (!render) return;
    render->SetFillTexture(path);
    if (auto selection = filledSelection(presentation)) putOnSelection(selection.get(), kFillTexture, KpVariant(path));
}

// Single commands are handled in the switch and return; the three ranges of caps and dash styles
// follow it. An id matching neither does nothing.
void OnRenderPropertyCommand(CommandFrame& frame, int32_t id) {
    // Cap values in the order of the command ids, shared by start and end caps. The seven entries
    // must match the seven ids of each range: 37578 picks index 3, which is 17.
    static const int32_t caps[] = {2, 1, 3, 17, 18, 19, 20};
    IKpPresentation* current = frame.currentPresentation();
    switch (id) {
    case 37545: case 37549: case 37553: case 37571: case 37573: case 37593: case 37613:
        frame.trackPopupAtCursor(id);
        // Cleared only after the popup call, so code that runs during that call, such as
        // moreColors, can still see the flag set.
        frame.setAidTargetFlag(false);
        return;
    case 37548: moreColors(frame, false); return;
    case 37552: moreColors(frame, true); return;
    case 37560: case 37561: case 37562: widthPreset(frame, id); return;
    case 37638: textureFile(frame, false); return;
    case 37639: textureFile(frame, true); return;
    case 37640: frame.selectMainToolbarTab(3); return;
    case 37644: case 37645: RoutePaintBucketCommand(id, frame); return;
    default: break;
    }
    if (id >= 37575 && id <= 37581) {
        const int32_t cap = caps[id - 37575];
        penOrSelection(current, [&](IKpRenderProperty* pens) { pens->SetStartCap(cap); }, kStartCap, KpVariant::fromI4(cap));
    } else if (id >= 37615 && id <= 37621) {
        const int32_t cap = caps[id - 37615];
        penOrSelection(current, [&](IKpRenderProperty* pens) { pens->SetEndCap(cap); }, kEndCap, KpVariant::fromI4(cap));
    } else if (id >= 37595 && id <= 37599) {
        // The style is the distance from the first id, so 37597 gives 2; these ids must stay
        // consecutive and in style order.
        const int32_t style = id - 37595;
        penOrSelection(current, [&](IKpRenderProperty* pens) { pens->SetDashStyle(style); }, kDashStyle,
                       KpVariant::fromUI4(uint32_t(style)));
    }
}

void OnPenColorSelector(CommandFrame& frame, uint32_t colorRef) {
    SetPresentationPenColor(frame.currentPresentation(), colorRef);
    if (IKpPresentation* aid = frame.aidPresentation()) SetPresentationPenColor(aid, colorRef);
}

void OnTransparencySlider(CommandFrame& frame, int32_t position) {
    SetPresentationTransparency(frame.currentPresentation(), position);
    if (IKpPresentation* aid = frame.aidPresentation()) SetPresentationTransparency(aid, position);
}

// Each presentation decides by its own selection: the current one may change its selected items
// while the aid board changes its pens.
void OnWidthSlider(CommandFrame& frame, int32_t position) {
    SetPresentationWidth(frame.currentPresentation(), position);
    if (IKpPresentation* aid = frame.aidPresentation()) SetPresentationWidth(aid, position);
}

void OnTexturePalette(CommandFrame& frame, bool fill, const QString& path) {
    if (fill) SetPresentationFillTexture(frame.currentPresentation(), path);
    else SetPresentationPenTexture(frame.currentPresentation(), path);
}

// Needs pens even when a selection would supply the colour. A selection whose colour cannot be
// read leaves the pens' colour showing.
std::optional<uint32_t> PenColorSelectorValue(CommandFrame& frame) {
    auto render = pensOf(frame.currentPresentation());
    if (!render) return std::nullopt;
    ULONG argb = 0;
    render->GetDrawColor(&argb);
    std::optional<uint32_t> shown = ColorRefOfArgb(argb);
    if (auto selection = filledSelection(frame.currentPresentation()))
        if (auto value = colorRefOfValue(selectionValue(selection.get(), kDrawColor))) shown = value;
    return shown;
}

std::optional<uint32_t> FillColorSelectorValue(CommandFrame& frame) {
    auto render = pensOf(frame.currentPresentation());
    if (!render) return std::nullopt;
    ULONG argb = 0;
    render->GetFillColor(&argb);
    std::optional<uint32_t> shown = ColorRefOfArgb(argb);
    if (auto selection = filledSelection(frame.currentPresentation()))
        if (auto value = colorRefOfValue(selectionValue(selection.get(), kFillColor))) shown = value;
    return shown;
}

std::optional<int32_t> TransparencySliderValue(CommandFrame& frame) {
    auto render = pensOf(frame.currentPresentation());
    if (!render) return std::nullopt;
    int32_t transparency = 0;
    render->GetDrawColorTransparency(&transparency);
    int32_t position = 255 - transparency;
    if (auto selection = filledSelection(frame.currentPresentation()))
        if (!selectionHasTextBox(selection.get()))
            if (auto value = asInt(selectionValue(selection.get(), kDrawTransparency))) position = 255 - *value;
    return position;
}

std::optional<int32_t> FillTransparencySliderValue(CommandFrame& frame) {
    auto render = pensOf(frame.currentPresentation());
    if (!render) return std::nullopt;
    int32_t position = 0;
    render->GetFillColorTransparency(&position);
    if (auto selection = filledSelection(frame.currentPresentation()))
        if (auto value = asInt(selectionValue(selection.get(), kFillTransparency))) position = *value;
    return position;
}

// The pens' width loses its fraction, so 3.7 shows as 3. A selection containing a text board does
// not supply a width, and the pens' width stays.
std::optional<SliderState> WidthSliderValue(CommandFrame& frame) {
    auto render = pensOf(frame.currentPresentation());
    if (!render) return std::nullopt;
    SliderState state;
    // The maximum never falls below the minimum of 1, whether the range is zero or negative or
    // there is no current user.
    state.maximum = frame.currentUser() ? std::max(1, frame.lineWidthRange()) : 1;
    float width = 0;
    render->GetWidth(&width);
    state.position = int32_t(width);
    if (auto selection = filledSelection(frame.currentPresentation()))
        if (!selectionHasTextBox(selection.get()))
            if (auto value = asInt(selectionValue(selection.get(), kWidth))) state.position = *value;
    return state;
}

std::optional<QString> TexturePaletteValue(CommandFrame& frame, bool fill) {
    auto render = pensOf(frame.currentPresentation());
    if (!render) return std::nullopt;
    QString path;
    fill ? render->GetFillTexture(&path) : render->GetDrawTexture(&path);
    if (auto selection = filledSelection(frame.currentPresentation())) {
        const KpVariant value = selectionValue(selection.get(), fill ? kFillTexture : kDrawTexture);
        // Only a string replaces the pens' path; a value of another type leaves it showing.
        if (value.vt() == VT_BSTR) path = value.bstr();
    }
    return path;
}

} // namespace kp::frame
