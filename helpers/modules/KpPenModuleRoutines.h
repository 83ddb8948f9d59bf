// What every pen tool of every item server (strokes, pictures and media)
// does with the presentation: give a new item its canvas window, look and
// creating painter, show it as a draw item while it grows, put it on the
// active slide (one undoable creation command), select it for its pen, read
// the tuning values it needs, and repaint an item's area. Every routine does
// nothing without a presentation. The servers link this one library.
#pragma once

#include "interfaces/IKpModule.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpPrimitiveItem.h"
#include "interfaces/IKpRenderProperty.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/KpEnumerations.h"
#include "platform/com/KpObject.h"

#include <QRectF>
#include <QString>
#include <cstdint>
#include <optional>

struct IKpModules;

namespace kp::modules {

kp::ComPtr<IKpModules> ModuleList(IKpPresentation* presentation);
kp::ComPtr<IKpSlide> ActiveSlide(IKpPresentation* presentation);
// The active slide's type ("" without one).
QString ActiveSlideType(IKpPresentation* presentation);

// The module's render property as the module list keeps it; null without one.
kp::ComPtr<IKpRenderProperty> ModuleRenderProperty(IKpPresentation* presentation, IKpModule* module);
// IKpMainFrame::GetDiverseInfo through the presentation's application; "" without one.
QString DiverseInfo(IKpPresentation* presentation, LONG kind);
// The folder of the calling server's own file, ending in a separator.
QString ServerFolder();

// Canvas window, the module's render property from the module list (the
// item's dash style and caps kept when told), the default creating painter.
void InitCreatingItem(IKpPresentation* presentation, IKpModule* module, IKpPrimitiveItem* item,
                      bool keepLineStyle = false);
void AddDrawItem(IKpPresentation* presentation, IKpPrimitiveItem* item);
void RemoveDrawItem(IKpPresentation* presentation, IKpPrimitiveItem* item);
// At the end of the active slide's item list, through its creation command.
HRESULT AddItemToActiveSlide(IKpPresentation* presentation, IKpPrimitiveItem* item);
// Selects a newly made item for the pen that made it: that pen's selection
// is cleared (E_FAIL there: nothing more), then every pen's, and the item
// joins the making pen's selection.
void SelectCreatedItem(IKpPresentation* presentation, int32_t penId, IKpPrimitiveItem* item);
// Repaints an area of the item's canvas window through its creating painter.
void UpdateItemArea(IKpPrimitiveItem* item, const QRectF& area);
// Has the active slide draw an area again with every item in it (the items
// above stay above), as a live picture's item does for each new frame; else
// the item refreshes itself.
void RepaintOnActiveSlide(IKpPresentation* presentation, IKpPrimitiveItem* item, const QRectF& area);

// The application data folder the main frame names (key 4), or "".
QString DataFolder(IKpPresentation* presentation);
// A tuning value as text; nothing when the presentation offers none.
std::optional<QString> DataOption(IKpPresentation* presentation, DataOptionsType type);

// The leading decimal number of an option text; 0 when there is none or it
// is out of range (never infinite or NaN).
float OptionFloat(const QString& text);
// The leading decimal integer of an option text; 0 when there is none,
// clamped to 32 bits.
int32_t OptionInt(const QString& text);

// Turns the 32-bit millisecond stamps of one stroke into a running 64-bit
// time: a stamp that wraps past 2^32 continues forward, and one that runs
// backwards repeats the last time.
class KpStrokeClock {
public:
    uint64_t Start(uint32_t stamp) {
        m_last = stamp;
        m_time = stamp;
        return m_time;
    }
    uint64_t Next(uint32_t stamp) {
        const int32_t step = int32_t(stamp - m_last);
        if (step > 0) {
            m_time += uint64_t(step);
            m_last = stamp;
        }
        return m_time;
    }

private:
    uint32_t m_last = 0;
    uint64_t m_time = 0;
};

} // namespace kp::modules
