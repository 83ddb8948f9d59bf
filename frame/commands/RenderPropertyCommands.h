// Render-property commands of the pen toolbar: colours, transparency,
// widths, dash styles, caps and textures go to the selected items when
// there are any, else to the pens' render property; several also reach the
// aid board. The update functions give the values the toolbar controls show.
#pragma once

#include "frame/commands/CommandFrame.h"

#include <optional>

namespace kp::frame {

// 0x00BBGGRR to an opaque 0xFFRRGGBB and back.
uint32_t OpaqueArgbOfColorRef(uint32_t colorRef);
uint32_t ColorRefOfArgb(uint32_t argb);

// The frame's operations on one presentation (pens, or its selection).
void SetPresentationPenColor(IKpPresentation* presentation, uint32_t colorRef);
void SetPresentationTransparency(IKpPresentation* presentation, int32_t position);
void SetPresentationWidth(IKpPresentation* presentation, int32_t position);
void SetPresentationPenTexture(IKpPresentation* presentation, const QString& path);
void SetPresentationFillTexture(IKpPresentation* presentation, const QString& path);

// 37492 .. 37692.
void OnRenderPropertyCommand(CommandFrame& frame, int32_t id);

// The toolbar controls.
void OnPenColorSelector(CommandFrame& frame, uint32_t colorRef);   // 37547
void OnTransparencySlider(CommandFrame& frame, int32_t position);   // 37533
void OnWidthSlider(CommandFrame& frame, int32_t position);          // 37641
void OnTexturePalette(CommandFrame& frame, bool fill, const QString& path); // 37642, 37643

// What the controls show (current presentation only); none without pens.
std::optional<uint32_t> PenColorSelectorValue(CommandFrame& frame);      // COLORREF
std::optional<uint32_t> FillColorSelectorValue(CommandFrame& frame);     // COLORREF
std::optional<int32_t> TransparencySliderValue(CommandFrame& frame);
std::optional<int32_t> FillTransparencySliderValue(CommandFrame& frame);
struct SliderState { int32_t minimum = 1, maximum = 1, position = 0; };
std::optional<SliderState> WidthSliderValue(CommandFrame& frame);
std::optional<QString> TexturePaletteValue(CommandFrame& frame, bool fill);

// The width presets of the current user, fractions dropped, 0 counting as 2, 5 and 8.
struct WidthPresets { int32_t thin = 2, middle = 5, thick = 8; };
WidthPresets UserWidthPresets(const KpConfigUser& user);

// The image filter of the texture dialogs.
QString TextureDialogFilter();

} // namespace kp::frame
