/*
 * Connects the pen modules to the presentation: from one presentation pointer these functions
 * reach its module list, slides, application and main frame. Each call walks that chain anew and
 * keeps no state between calls. A null link ends the walk quietly, with a null pointer, an empty
 * text or E_FAIL where there is a result to give.
 */
#include "ink/strokes/KpModuleItems.h"

#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpRenderProperty.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpSlides.h"

#include <QFileInfo>

#include <dlfcn.h>

namespace kp::ink {

kp::ComPtr<IKpModules> PresentationModules(IKpPresentation* presentation) {
    kp::ComPtr<IKpModules> modules;
    if (presentation) presentation->get_Modules(modules.put());
    return modules;
}

kp::ComPtr<IKpRenderProperty> ModuleRenderProperty(IKpPresentation* presentation, IKpModule* module) {
    kp::ComPtr<IKpRenderProperty> render;
    if (kp::ComPtr<IKpModules> modules = PresentationModules(presentation))
        modules->GetModuleRenderProperty(module, render.put());
    return render;
}

// CopyFrom puts the module's look on the item, so a caller that wants a fixed width or colour must
// set it after this call.
void InitCreatingItem(IKpPresentation* presentation, IKpModule* module, IKpPrimitiveItem* item) {
    if (!presentation || !item) return;
    LONG window = 0;
    presentation->get_CanvasWnd(&window);
    item->put_CanvasWnd(window);
    if (kp::ComPtr<IKpRenderProperty> source = ModuleRenderProperty(presentation, module))
        if (kp::ComPtr<IKpRenderProperty> target = kp::query<IKpRenderProperty>(item)) target->CopyFrom(source.get());
    kp::ComPtr<IKpCreatingPainter> painter;
    presentation->GetDefaultCreatingPainter(painter.put());
    if (painter) item->put_DefaultCreatingPainter(painter.get());
}

void AddDrawItem(IKpPresentation* presentation, IKpPrimitiveItem* item) {
    if (kp::ComPtr<IKpModules> modules = PresentationModules(presentation)) modules->AddDrawItem(item);
}

void RemoveDrawItem(IKpPresentation* presentation, IKpPrimitiveItem* item) {
    if (kp::ComPtr<IKpModules> modules = PresentationModules(presentation)) modules->RemoveDrawItem(item);
}

kp::ComPtr<IKpSlide> ActiveSlide(IKpPresentation* presentation) {
    kp::ComPtr<IKpSlides> slides;
    kp::ComPtr<IKpSlide> slide;
    if (presentation) presentation->get_Slides(slides.put());
    if (slides) slides->get_ActiveSlide(slide.put());
    return slide;
}

// A null item fails like a missing slide; otherwise the result is that of AddPrimitiveItem.
HRESULT AddItemToActiveSlide(IKpPresentation* presentation, IKpPrimitiveItem* item) {
    kp::ComPtr<IKpSlide> slide = ActiveSlide(presentation);
    kp::ComPtr<IKpPrimitiveItems> items;
    if (slide) slide->get_PrimitiveItems(items.put());
    if (!items || !item) return E_FAIL;
    return items->AddPrimitiveItem(-1, item, 0);
}

QString DiverseInfo(IKpPresentation* presentation, LONG kind) {
    kp::ComPtr<IKpApplication> application;
    kp::ComPtr<IKpMainFrame> frame;
    if (presentation) presentation->get_Application(application.put());
    if (application) application->get_MainFrame(frame.put());
    QString text;
    if (frame) frame->GetDiverseInfo(kind, &text);
    return text;
}

QString ActiveSlideType(IKpPresentation* presentation) {
    QString type;
    if (kp::ComPtr<IKpSlide> slide = ActiveSlide(presentation)) slide->get_SlideType(&type);
    return type;
}

QString ServerFolder() {
    // dladdr finds the loaded file that contains this function's own address, which is the
    // server's library even when another program has loaded it.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ServerFolder), &info) && info.dli_fname) {
        QString folder = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
        // Callers append a relative path directly, so the folder must end in a slash; the root
        // folder already does.
        if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
        return folder;
    }
    return QString();
}

} // namespace kp::ink
