#include "canvas/commands/KpCommandImpl.h"

#include "canvas/document/KpPresentation.h"

Q_LOGGING_CATEGORY(lcKpCommands, "kp.commands")

namespace kp::commands {

IKpDocumentServices* servicesOf(IKpPresentation* presentation) {
    kp::ComPtr<IKpDocumentServices> services = kp::query<IKpDocumentServices>(presentation);
    return services.get();  // the presentation keeps the object alive
}

kp::ComPtr<IKpSlide> findSlide(IKpDocumentServices* services, KpSlideList list, uint64_t netId, LONG* index) {
    if (index) *index = -1;
    if (!services) return {};
    kp::ComPtr<IKpSlide> slide;
    LONG at = -1;
    if (FAILED(services->FindSlideByNetID(list, netId, slide.put(), &at)) || !slide) return {};
    if (index) *index = at;
    return slide;
}

kp::ComPtr<IKpPrimitiveItem> findItem(IKpDocumentServices* services, IKpSlide* slide, KpItemList list,
                                      uint64_t netId, LONG* index) {
    if (index) *index = -1;
    if (!services || !slide) return {};
    kp::ComPtr<IKpPrimitiveItem> item;
    LONG at = -1;
    if (FAILED(services->FindItemByNetID(slide, list, netId, item.put(), &at)) || !item) return {};
    if (index) *index = at;
    return item;
}

kp::ComPtr<IKpSlides> slidesOf(IKpPresentation* presentation) {
    kp::ComPtr<IKpSlides> slides;
    if (presentation) presentation->get_Slides(slides.put());
    return slides;
}

kp::ComPtr<IKpSlide> activeSlide(IKpPresentation* presentation) {
    kp::ComPtr<IKpSlides> slides = slidesOf(presentation);
    if (!slides) return {};
    kp::ComPtr<IKpSlide> slide;
    if (FAILED(slides->get_ActiveSlide(slide.put()))) return {};
    return slide;
}

CKpPresentation* documentOf(IKpPresentation* presentation) {
    return presentation ? dynamic_cast<CKpPresentation*>(presentation) : nullptr;
}

CKpSlides* slideListOf(IKpPresentation* presentation) {
    CKpPresentation* document = documentOf(presentation);
    return document ? document->slides() : nullptr;
}

void fireSlideChanged(IKpPresentation* presentation, const QString& type, const QString& source) {
    if (CKpPresentation* document = documentOf(presentation))
        document->Fire(kp::presentation_events::SlideChanged, {KpVariant(type), KpVariant(source)});
}

} // namespace kp::commands
