// The style operations of the frame: one property of the current style goes
// to the pen that writes next and, when items are selected, to them as well.
#include "frame/window/KpFrameWnd.h"

#include "frame/KpConfigUser.h"
#include "frame/ShellwardState.h"
#include "frame/UIBuilder.h"

#include "interfaces/IKpModules.h"
#include "interfaces/IKpRenderProperty.h"
#include "interfaces/IKpSelection.h"
#include "interfaces/IKpValueTypes.h"
#include "platform/com/KpDispatch.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(frameWindowLog)

namespace kp::frame {

namespace {
// Item properties of the selection.
constexpr DISPID kWidth = 5001, kDrawColor = 5003, kDrawTransparency = 5004, kFillColor = 5006,
                 kFillTransparency = 5007, kDrawTexture = 5008, kFillTexture = 5009;

// Swaps red and blue and sets full opacity, since the pen takes ARGB while the frame's callers
// pass 0x00BBGGRR: 0x0000FF becomes 0xFFFF0000.
uint32_t argbOf(uint32_t colorRef) {
    const uint32_t r = colorRef & 0xFF, g = (colorRef >> 8) & 0xFF, b = (colorRef >> 16) & 0xFF;
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}
// The way back, which drops the alpha: 0x80FF0000 and 0xFFFF0000 both give 0x0000FF.
uint32_t colorRefOf(uint32_t argb) {
    const uint32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    return r | (g << 8) | (b << 16);
}

// What the style setters work on, fetched afresh for each call. Any of the pointers may be null,
// so each must be tested before use.
struct Style {
    kp::ComPtr<IKpModules> modules;
    kp::ComPtr<IKpRenderProperty> pen;
    kp::ComPtr<IDispatch> selected; // the selection when it holds items
};

Style styleOf(IKpPresentation* p) {
    Style s;
    if (!p || FAILED(p->get_Modules(s.modules.put())) || !s.modules) return s;
    s.modules->GetPenRenderProperty(-1, s.pen.put());
    kp::ComPtr<IKpSelection> selection;
    LONG count = 0;
    // The selection is kept only when it holds items, so a non-null pointer tells the setters that
    // there is something to change besides the pen.
    if (SUCCEEDED(s.modules->get_Selection(-1, selection.put())) && selection && SUCCEEDED(selection->Count(&count)) &&
        count > 0)
        selection->QueryInterface(kp::iidOf<IDispatch>(), s.selected.putVoid());
    return s;
}

// The selection's colour object of the property takes the colour, opaque, and goes back.
void putSelectionColor(IDispatch* selection, DISPID id, uint32_t colorRef) {
    KpVariant current;
    kp::ComPtr<IKpColor> color;
    // If the property cannot be read or holds no IKpColor, the items keep their colour. The
    // setters change the pen first, so by then it already has the new one.
    if (FAILED(kp::getProperty(selection, id, &current)) || !current.unknown() ||
        FAILED(current.unknown()->QueryInterface(kp::iidOf<IKpColor>(), color.putVoid())) || !color) {
        qCDebug(frameWindowLog) << "the selection has no colour object for property" << id;
        return;
    }
    color->put_Red(uint8_t(colorRef & 0xFF));
    color->put_Green(uint8_t((colorRef >> 8) & 0xFF));
    color->put_Blue(uint8_t((colorRef >> 16) & 0xFF));
    color->put_Alpha(255);
    kp::putProperty(selection, id, KpVariant(static_cast<IUnknown*>(color.get())));
}
} // namespace

void CKpFrameWnd::SetPenColor(uint32_t colorRef) {
    const Style s = styleOf(currentPresentation());
    // Without a pen the selection is left alone too; the other setters do the same, except
    // SetPenWidth.
    if (!s.pen) return;
    s.pen->SetDrawColor(argbOf(colorRef));
    if (s.selected) putSelectionColor(s.selected.get(), kDrawColor, colorRef);
}

void CKpFrameWnd::SetPenTransparency(int32_t value) {
    const Style s = styleOf(currentPresentation());
    if (!s.pen) return;
    // The pen keeps an opacity, the items a transparency.
    s.pen->SetDrawColorTransparency(255 - value);
    if (s.selected) kp::putProperty(s.selected.get(), kDrawTransparency, KpVariant(value));
}

void CKpFrameWnd::SetPenWidth(int32_t width) {
    const Style s = styleOf(currentPresentation());
    if (!s.modules) return;
    // The width goes to one side: selected items take it and the pen keeps its own, and with no
    // selection the pen takes it. A missing pen therefore does not stop the items from changing.
    if (s.selected) kp::putProperty(s.selected.get(), kWidth, KpVariant(width));
    else if (s.pen) s.pen->SetWidth(float(width));
}

void CKpFrameWnd::SetPenTexture(const QString& path) {
    const Style s = styleOf(currentPresentation());
    if (!s.pen) return;
    s.pen->SetDrawTexture(path);
    if (s.selected) kp::putProperty(s.selected.get(), kDrawTexture, KpVariant(path));
}

void CKpFrameWnd::SetFillColor(uint32_t colorRef) {
    const Style s = styleOf(currentPresentation());
    if (!s.pen) return;
    s.pen->SetFillColor(argbOf(colorRef));
    if (s.selected) putSelectionColor(s.selected.get(), kFillColor, colorRef);
}

void CKpFrameWnd::SetFillTransparency(int32_t value) {
    const Style s = styleOf(currentPresentation());
    if (!s.pen) return;
    s.pen->SetFillColorTransparency(value);
    if (s.selected) kp::putProperty(s.selected.get(), kFillTransparency, KpVariant(value));
}

void CKpFrameWnd::SetFillTexture(const QString& path) {
    const Style s = styleOf(currentPresentation());
    if (!s.pen) return;
    s.pen->SetFillTexture(path);
    if (s.selected) kp::putProperty(s.selected.get(), kFillTexture, KpVariant(path));
}

// Reads the pen and never the selection. The fallback 255 is 0x0000FF, red, so a caller cannot
// tell a missing pen from a red one.
uint32_t CKpFrameWnd::GetPenColor() {
    const Style s = styleOf(currentPresentation());
    ULONG argb = 0;
    if (!s.pen || FAILED(s.pen->GetDrawColor(&argb))) return 255;
    return colorRefOf(argb);
}

void CKpFrameWnd::SelectUserPen(int32_t index) {
    CUIBuilder* builder = state().builder;
    const KpConfigUser* user = builder ? builder->currentUser() : nullptr;
    const KpPen* pen = user ? user->penTube.GetPen(index) : nullptr;
    IKpPresentation* p = currentPresentation();
    kp::ComPtr<IKpModules> modules;
    // No builder, no current user or no pen at the index all end here quietly, with the current
    // tool unchanged.
    if (!pen || !p || FAILED(p->get_Modules(modules.put())) || !modules) return;
    const uint32_t module = penModuleOfType(pen->GetType());
    // Module 0 means that the pen's type has no tool; the current pen then stays as it was.
    if (module == 0) {
        qCInfo(frameWindowLog).noquote() << "user pen" << index << "of kind" << pen->GetType() << "has no tool";
        return;
    }
    // The tool is switched before the render properties are fetched, so the user pen's style is
    // copied into those given out after the switch. A user pen without stored properties just
    // changes the tool.
    modules->ProcessSwitchModule(module, 0, KpVariant(QString()), -1);
    kp::ComPtr<IKpRenderProperty> current;
    if (SUCCEEDED(modules->GetPenRenderProperty(-1, current.put())) && current && pen->renderProperty())
        current->CopyFrom(pen->renderProperty());
    // Comes last so that the refresh sees both the new tool and the copied style.
    RefreshPenState();
}

} // namespace kp::frame
