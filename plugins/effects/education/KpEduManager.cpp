#include "plugins/effects/education/KpEduManager.h"

#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpSlides.h"
#include "interfaces/IKpTags.h"
#include "plugins/effects/education/KpInteractiveStore.h"

namespace KpEduHelper {

bool GetActiveSlide(IKpApplication* application, kp::ComPtr<IKpSlide>& slide) {
    slide = nullptr;
    if (!application) return false;
    kp::ComPtr<IKpPresentation> presentation;
    if (FAILED(application->get_Presentation(presentation.put())) || !presentation) return false;
    kp::ComPtr<IKpSlides> slides;
    if (FAILED(presentation->get_Slides(slides.put())) || !slides) return false;
    slides->get_ActiveSlide(slide.put());
    return true;
}

int32_t FindActiveSlideItem(IKpApplication* application, uint64_t netId, kp::ComPtr<IKpPrimitiveItem>& item) {
    item = nullptr;
    kp::ComPtr<IKpSlide> slide;
    if (!GetActiveSlide(application, slide) || !slide) return -1;
    kp::ComPtr<IKpPrimitiveItems> items;
    if (FAILED(slide->get_PrimitiveItems(items.put())) || !items) return -1;
    ULONG count = 0;
    items->get_Count(&count);
    for (ULONG i = 0; i < count; ++i) {
        kp::ComPtr<IKpPrimitiveItem> candidate;
        if (FAILED(items->Item(KpVariant(int32_t(i)), candidate.put())) || !candidate) continue;
        uint64_t id = 0;
        candidate->get_NetID(&id);
        if (id == netId) {
            item = candidate;
            return int32_t(i);
        }
    }
    return -1;
}

QString GetSlideTag(IKpSlide* slide, const QString& key) {
    kp::ComPtr<IKpTags> tags = kp::query<IKpTags>(slide);
    QString value;
    if (tags) tags->GetTag(key, &value);
    return value;
}

} // namespace KpEduHelper

bool CKpEduManager::HandleEvent(const QString& /*name*/, const QString& /*param*/, int32_t /*flag*/) { return true; }

bool CKpEduManager::OnItemClick(IKpPrimitiveItem* /*item*/, void* /*extra*/) { return true; }

bool CKpEduManager::FindSlide(uint64_t netId, kp::ComPtr<IKpSlide>& slide) const {
    slide = nullptr;
    if (!m_application) return false;
    kp::ComPtr<IKpPresentation> presentation;
    if (FAILED(m_application->get_Presentation(presentation.put())) || !presentation) return false;
    kp::ComPtr<IKpSlides> slides;
    if (FAILED(presentation->get_Slides(slides.put())) || !slides) return false;
    LONG count = 0;
    slides->get_SlideCount(&count);
    for (LONG i = 0; i < count; ++i) {
        kp::ComPtr<IKpSlide> s;
        if (FAILED(slides->get_Slide(i, s.put())) || !s) continue;
        uint64_t id = 0;
        s->get_NetID(&id);
        if (id == netId) {
            slide = s;
            return true;
        }
    }
    return false;
}

bool CKpEduManager::SetActiveSlideInteractive(const QString& text) {
    kp::ComPtr<IKpSlide> slide;
    if (!KpEduHelper::GetActiveSlide(application(), slide) || !slide) return false;
    kp::ComPtr<IKpTags> tags = kp::query<IKpTags>(slide.get());
    if (!tags) return false;
    const QString key = QString::fromLatin1(kEduInteractiveTag);
    QString old;
    tags->GetTag(key, &old);
    if (!old.isNull()) tags->RemoveTag(key);
    return SUCCEEDED(tags->SetTag(key, text));
}
