/*
 * Gives the education managers their common ground: lookups from the application down to the
 * active slide and its items, the interaction text kept as a slide tag, and the deletion of items
 * held off the canvas. The lookups report failure through their return value and leave the pointer
 * empty, so callers test both before going on. Deletion works on m_hiddenGroups: the active
 * slide's NetID picks the group, and the items found there are made visible before the host
 * deletes them together.
 */
#include "plugins/effects/education/KpEduManager.h"

#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpPrimitiveItemRange.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpSlides.h"
#include "interfaces/IKpTags.h"
#include "plugins/effects/education/KpInteractiveStore.h"
#include "plugins/effects/education/KpPluginSupport.h"

#include <QStringList>

#include <cmath>

namespace KpEduHelper {

bool GetActiveSlide(IKpApplication* application, kp::ComPtr<IKpSlide>& slide) {
    slide = nullptr;
    if (!application) return false;
    kp::ComPtr<IKpPresentation> presentation;
    if (FAILED(application->get_Presentation(presentation.put())) || !presentation) return false;
    kp::ComPtr<IKpSlides> slides;
    if (FAILED(presentation->get_Slides(slides.put())) || !slides) return false;
    // The result is not checked: true means the slide list was reached, so callers also test the
    // pointer.
    slides->get_ActiveSlide(slide.put());
    return true;
}

// The index is the place in the item list at this moment; it goes stale once an item is inserted
// or erased.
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

// Returns true for names it does not know, and also when the deletion itself reports false.
bool CKpEduManager::HandleEvent(const QString& name, const QString& param, int32_t /*flag*/) {
    if (name.compare(QLatin1StringView("OnDeleteItems"), Qt::CaseInsensitive) == 0) OnDeleteItems(param);
    return true;
}

int32_t CKpEduManager::FindSlideEntry(uint64_t slideNetId) const {
    for (qsizetype i = 0; i < m_hiddenGroups.size(); ++i)
        if (m_hiddenGroups[i].slideNetId == slideNetId) return int32_t(i);
    return -1;
}

bool CKpEduManager::OnDeleteItems(const QString& list) {
    kp::ComPtr<IKpSlide> slide;
    if (!KpEduHelper::GetActiveSlide(application(), slide) || !slide) return false;
    kp::ComPtr<IKpPresentation> presentation;
    m_application->get_Presentation(presentation.put());
    kp::ComPtr<IKpPrimitiveItemRange> range;
    if (presentation) presentation->GetCommandItemRange(range.put());
    const QStringList parts = list.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (parts.isEmpty()) return true;
    uint64_t slideId = 0;
    slide->get_NetID(&slideId);
    const int32_t entry = FindSlideEntry(slideId);
    if (entry < 0) return false;
    // A reference, so the removals below change the group itself and not a copy.
    auto& items = m_hiddenGroups[entry].items;
    for (const QString& part : parts) {
        // Read as a number and cut to a whole 64-bit value.
        bool ok = false;
        const double number = part.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(number)) continue;
        // The text before a point is parsed as an integer, because a double is exact for whole
        // numbers only up to 2^53. "12.0" gives 12.
        const uint64_t id = ParseNetId(part.trimmed().split(QLatin1Char('.')).first());
        for (qsizetype i = 0; i < items.size(); ++i) {
            uint64_t itemId = 0;
            items[i]->get_NetID(&itemId);
            if (itemId != id) continue;
            if (range) {
                // The item is collected and made visible here; the call after the loop then
                // deletes everything collected in one go.
                range->AddPrimitiveItem(VARIANT_TRUE, items[i].get());
                range->Visiable(VARIANT_TRUE);
            }
            items.removeAt(i);
            break;
        }
    }
    ULONG count = 0;
    // An empty range issues no delete.
    if (range && SUCCEEDED(range->get_Count(&count)) && count > 0) range->Delete();
    return true;
}

bool CKpEduManager::OnItemClick(IKpPrimitiveItem* /*item*/, void* /*extra*/) { return true; }

bool CKpEduManager::FindSlide(uint64_t netId, kp::ComPtr<IKpSlide>& slide) const {
    return KpHelperSlide::FindSlideByNetId(m_application.get(), netId, slide);
}

bool CKpEduManager::SetActiveSlideInteractive(const QString& text) {
    kp::ComPtr<IKpSlide> slide;
    if (!KpEduHelper::GetActiveSlide(application(), slide) || !slide) return false;
    kp::ComPtr<IKpTags> tags = kp::query<IKpTags>(slide.get());
    if (!tags) return false;
    const QString key = QString::fromLatin1(kEduInteractiveTag);
    QString old;
    tags->GetTag(key, &old);
    // A null string means there is no tag, so a tag that exists with empty text is removed as
    // well.
    if (!old.isNull()) tags->RemoveTag(key);
    return SUCCEEDED(tags->SetTag(key, text));
}
