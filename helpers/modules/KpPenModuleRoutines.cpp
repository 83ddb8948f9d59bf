/*
 * Links a pen tool to the presentation through chains of interface getters, where a step that
 * fails or yields null ends the routine early. Two small getters, one for the module list and one
 * for the active slide, feed most of the others. For a new stroke the pieces fit together in
 * order: the item is prepared from its module's look, shown as a draw item while it grows, put on
 * the slide and then selected. The remaining routines repaint areas and read folders and tuning
 * values. No state is kept here between calls.
 */
#include "helpers/modules/KpPenModuleRoutines.h"

#include "helpers/KpHelperString.h"
#include "interfaces/IKpApplication.h"
#include "interfaces/IKpCreatingPainter.h"
#include "interfaces/IKpDataOptions.h"
#include "interfaces/IKpDocumentServices.h"
#include "interfaces/IKpMainFrame.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpSelection.h"
#include "interfaces/IKpSlides.h"

#include <QFileInfo>
#include <QLoggingCategory>

#include <cfloat>
#include <cmath>

#include <dlfcn.h>

Q_LOGGING_CATEGORY(lcModuleRoutines, "kp.modules")

namespace kp::modules {

// A failed or missing lookup leaves the pointer null, so callers test the pointer and get no
// HRESULT.
kp::ComPtr<IKpModules> ModuleList(IKpPresentation* presentation) {
    kp::ComPtr<IKpModules> list;
    if (presentation) presentation->get_Modules(list.put());
    return list;
}

kp::ComPtr<IKpSlide> ActiveSlide(IKpPresentation* presentation) {
    kp::ComPtr<IKpSlide> slide;
    if (!presentation) return slide;
    kp::ComPtr<IKpSlides> slides;
    if (FAILED(presentation->get_Slides(slides.put())) || !slides) return slide;
    slides->get_ActiveSlide(slide.put());
    return slide;
}

QString ActiveSlideType(IKpPresentation* presentation) {
    QString type;
    if (kp::ComPtr<IKpSlide> slide = ActiveSlide(presentation)) slide->get_SlideType(&type);
    return type;
}

// A failed call clears whatever the getter may have left in the pointer, so a non-null result
// comes from a call that succeeded.
kp::ComPtr<IKpRenderProperty> ModuleRenderProperty(IKpPresentation* presentation, IKpModule* module) {
    kp::ComPtr<IKpRenderProperty> look;
    if (kp::ComPtr<IKpModules> list = ModuleList(presentation))
        if (FAILED(list->GetModuleRenderProperty(module, look.put()))) look = nullptr;
    return look;
}

// The steps are independent after the null check: an item or module without a render property
// still gets its canvas window and its painter, and keeps the look it had.
void InitCreatingItem(IKpPresentation* presentation, IKpModule* module, IKpPrimitiveItem* item, bool keepLineStyle) {
    if (!presentation || !item) return;
    LONG window = 0;
    presentation->get_CanvasWnd(&window);
    item->put_CanvasWnd(window);
    kp::ComPtr<IKpRenderProperty> own = kp::query<IKpRenderProperty>(item);
    kp::ComPtr<IKpRenderProperty> look = ModuleRenderProperty(presentation, module);
    if (own && look) {
        // CopyFrom may overwrite the dash style and both caps, so they are read before it and
        // written back after it. Reading them later would return the module's values.
        int32_t dash = 0, startCap = 0, endCap = 0;
        if (keepLineStyle) {
            own->GetDashStyle(&dash);
            own->GetStartCap(&startCap);
            own->GetEndCap(&endCap);
        }
        own->CopyFrom(look.get());
        if (keepLineStyle) {
            own->SetDashStyle(dash);
            own->SetStartCap(startCap);
            own->SetEndCap(endCap);
        }
    }
    kp::ComPtr<IKpCreatingPainter> painter;
    if (SUCCEEDED(presentation->GetDefaultCreatingPainter(painter.put())) && painter)
        item->put_DefaultCreatingPainter(painter.get());
}

void AddDrawItem(IKpPresentation* presentation, IKpPrimitiveItem* item) {
    if (kp::ComPtr<IKpModules> list = ModuleList(presentation)) list->AddDrawItem(item);
}

void RemoveDrawItem(IKpPresentation* presentation, IKpPrimitiveItem* item) {
    if (kp::ComPtr<IKpModules> list = ModuleList(presentation)) list->RemoveDrawItem(item);
}

// A null presentation ends here as well: it gives no slide, so the caller gets E_FAIL and a
// warning is logged.
HRESULT AddItemToActiveSlide(IKpPresentation* presentation, IKpPrimitiveItem* item) {
    kp::ComPtr<IKpSlide> slide = ActiveSlide(presentation);
    kp::ComPtr<IKpPrimitiveItems> items;
    if (!slide || FAILED(slide->get_PrimitiveItems(items.put())) || !items) {
        qCWarning(lcModuleRoutines) << "no active slide takes the new item";
        return E_FAIL;
    }
    return items->AddPrimitiveItem(-1, item, 0);
}

// The order matters: the item is added last, because the loop over the pens also clears the making
// pen's selection when its id lies in the range.
void SelectCreatedItem(IKpPresentation* presentation, int32_t penId, IKpPrimitiveItem* item) {
    kp::ComPtr<IKpModules> list = ModuleList(presentation);
    if (!list || !item) return;
    kp::ComPtr<IKpSelection> own;
    // The comparison is with E_FAIL alone, so another failure code from ClearItems does not stop
    // the selection.
    if (FAILED(list->get_Selection(penId, own.put())) || !own || own->ClearItems() == E_FAIL) return;
    // The count stays 0 when the call fails. The loop is then skipped and just the making pen's
    // selection changes.
    int32_t pens = 0;
    list->GetDevicePenCount(&pens);
    for (int32_t pen = 0; pen < pens; ++pen) {
        kp::ComPtr<IKpSelection> selection;
        if (SUCCEEDED(list->get_Selection(pen, selection.put())) && selection) selection->ClearItems();
    }
    own->AddPrimitiveItem(VARIANT_TRUE, item, 1);
}

void UpdateItemArea(IKpPrimitiveItem* item, const QRectF& area) {
    if (!item) return;
    kp::ComPtr<IKpCreatingPainter> painter;
    if (FAILED(item->get_DefaultCreatingPainter(painter.put())) || !painter) return;
    LONG window = 0;
    item->get_CanvasWnd(&window);
    painter->UpdateScreen(window, float(area.x()), float(area.y()), float(area.width()), float(area.height()));
}

// The slide is looked up only when the presentation offers the document services, so a null slide
// covers both missing parts and leads to the item's own refresh.
void RepaintOnActiveSlide(IKpPresentation* presentation, IKpPrimitiveItem* item, const QRectF& area) {
    kp::ComPtr<IKpDocumentServices> services = kp::query<IKpDocumentServices>(presentation);
    kp::ComPtr<IKpSlide> slide = services ? ActiveSlide(presentation) : kp::ComPtr<IKpSlide>();
    if (!slide) {
        if (item) item->Refresh();
        return;
    }
    services->InvalidateSlideRect(slide.get(), float(area.x()), float(area.y()), float(area.width()),
                                  float(area.height()), VARIANT_TRUE);
}

QString DiverseInfo(IKpPresentation* presentation, LONG kind) {
    QString text;
    if (!presentation) return text;
    kp::ComPtr<IKpApplication> application;
    if (FAILED(presentation->get_Application(application.put())) || !application) return text;
    kp::ComPtr<IKpMainFrame> frame;
    if (FAILED(application->get_MainFrame(frame.put())) || !frame) return text;
    // A failed call may have written part of an answer; clearing it keeps the promise that failure
    // reads as "".
    if (FAILED(frame->GetDiverseInfo(kind, &text))) text.clear();
    return text;
}

QString DataFolder(IKpPresentation* presentation) { return DiverseInfo(presentation, 4); }

// dladdr is given this function's own address, so it names the binary that contains this code,
// which need not be the running program. A file /opt/a/b.so gives "/opt/a/".
QString ServerFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ServerFolder), &info) && info.dli_fname) {
        QString folder = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
        // A file directly under the root has the folder "/", which already ends in a separator and
        // must not get a second one.
        if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
        return folder;
    }
    return QString();
}

// Only S_OK counts as a value; another success code, such as S_FALSE, also gives nullopt. An
// option that is present but empty gives an empty string, so callers can tell the two apart.
std::optional<QString> DataOption(IKpPresentation* presentation, DataOptionsType type) {
    if (!presentation) return std::nullopt;
    kp::ComPtr<IKpDataOptions> options;
    if (FAILED(presentation->get_DataOptions(options.put())) || !options) return std::nullopt;
    QString text;
    if (options->GetProperty(type, &text) != S_OK) return std::nullopt;
    return text;
}

// The limit itself is refused too: a text such as "1e99" that the parser saturates to FLT_MAX
// gives 0, not a huge usable value. The warning tells this case from a plain "0".
float OptionFloat(const QString& text) {
    const float value = KpHelperString::StringToFloat(QStringView(text));
    // An out-of-range number is no usable number (the parser saturates it).
    if (!std::isfinite(value) || std::fabs(value) >= FLT_MAX) {
        qCWarning(lcModuleRoutines) << "option value" << text << "is out of range; 0 is used";
        return 0.0f;
    }
    return value;
}

int32_t OptionInt(const QString& text) { return KpHelperString::StringToLong(QStringView(text)); }

} // namespace kp::modules
