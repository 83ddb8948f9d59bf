// The fill tool's click protocol of the maths items (IKpClickToChangeProperty):
// the fill region under a canvas point, filling a region as a brush says, and
// a region's fill as a new brush. Item is a discipline or art-object item: it
// has six pick slots that PreparePickRegions fills, FindPickSlot, and the
// fill-state operations GetRegionFillState / SetRegionFillState.
#pragma once

#include "art/ArtValues.h"
#include "interfaces/IKpPrimitiveItem.h"
#include "plugins/mathematics/framework/KpFillRegion.h"
#include "plugins/mathematics/framework/KpMathClassTable.h"

#include <QBrush>
#include <QString>

namespace kp::numerion {

inline constexpr const char* kBrushSolid = "BrushTypeSolidColor";
inline constexpr const char* kBrushLinearGradient = "BrushTypeLinearGradient";
inline constexpr const char* kBrushHatch = "BrushTypeHatchFill";
inline constexpr const char* kBrushTexture = "BrushTypeTextureFill";

// "FillRegion<i>".
QString FillRegionName(int32_t region);
// "FillRegion<i> Fill=<state>".
QString FillRegionShownName(int32_t region, int32_t state);

// What a fill name asks for: the region and the fill state.
struct FillNameRequest {
    int32_t region = -1;
    int32_t state = 1;
};
// A name "FillRegion<digit>" or "FillRegion<digit> Fill=<digit>" (region 0 to
// 5, state a digit). False for anything else: an empty name, another region,
// a state that is not a digit, more text after it.
bool ParseFillName(const QString& name, FillNameRequest& request);

// Fills the colour as the brush says. S_FALSE for a brush type that does not
// apply (nothing changes); S_OK otherwise.
HRESULT FillColorFromBrush(IColor& color, const QString& brushType, const QString& parameter, const QBrush* brush);
// The colour's fill as a new brush and its brush type; a solid-only region
// always answers its solid colour. `documentFolder` is the only folder a
// texture picture is read from.
void BrushFromColor(const IColor& color, bool solidOnly, const QString& documentFolder, QString& brushType,
                    QBrush& brush);
// The style and colours of a hatch brush made by kp::makeHatchBrush; false
// for any other brush.
bool ReadHatchBrush(const QBrush& brush, int32_t& style, uint32_t& foreColor, uint32_t& backColor);

template <class Item>
HRESULT FillRegionAtPoint(Item& item, float x, float y, QString* name) {
    if (!name) return E_POINTER;
    item.PreparePickRegions();
    const int32_t slot = item.FindPickSlot(x, y);
    if (slot < 0) return E_FAIL;
    *name = FillRegionName(slot);
    return S_OK;
}

// Validates the name and the solid-only rule before the fill state changes.
template <class Item>
HRESULT ChangeFillRegion(Item& item, const QString& name, const QString& brushType, const QString& parameter,
                         const QBrush* brush) {
    FillNameRequest request;
    if (!ParseFillName(name, request)) return E_FAIL;
    const int32_t i = request.region;
    if (i == 0 && IsSolidOnlyType(item.m_typeName) && brushType != QLatin1String(kBrushSolid)) return S_FALSE;
    const bool known = brushType == QLatin1String(kBrushSolid) || brushType == QLatin1String(kBrushLinearGradient) ||
                       brushType == QLatin1String(kBrushHatch) || brushType == QLatin1String(kBrushTexture);
    if (!known) return S_FALSE;
    item.PreparePickRegions();
    item.SetRegionFillState(i, request.state);
    if (IColor* color = item.m_pickSlots[i].m_color) FillColorFromBrush(*color, brushType, parameter, brush);
    static_cast<IKpPrimitiveItem*>(&item)->Refresh();
    return S_OK;
}

template <class Item>
HRESULT FillRegionValue(Item& item, const QString& name, QString* shownName, QString* brushType, QBrush* brush,
                        const QString& documentFolder) {
    int32_t i = -1;
    for (int32_t k = 0; k < kFillPickSlots; ++k)
        if (name == FillRegionName(k)) {
            i = k;
            break;
        }
    if (i < 0) return E_FAIL;
    // The slots as the current geometry gives them.
    item.PreparePickRegions();
    if (shownName) *shownName = FillRegionShownName(i, item.GetRegionFillState(i));
    if (const IColor* color = item.m_pickSlots[i].m_color) {
        QString type;
        QBrush made;
        BrushFromColor(*color, i == 0 && IsSolidOnlyType(item.m_typeName), documentFolder, type, made);
        if (brushType) *brushType = type;
        if (brush) *brush = made;
    }
    return S_OK;
}

} // namespace kp::numerion
