#include "canvas/commands/KpCommandImpl.h"
#include "interfaces/IKpStorage.h"

Q_LOGGING_CATEGORY(lcKpCommands, "kp.commands")

namespace kp::commands {

bool readExecuteType(const char* text, int32_t& type) {
    if (!text) return false;
    // The stored form: one digit. Anything else is read as the general text.
    if (text[0] >= '0' && text[0] <= '9' && text[1] == '\0') {
        const int32_t digit = text[0] - '0';
        if (!isKnownExecuteType(digit)) return false;
        type = digit;
        return true;
    }
    bool ok = false;
    const int32_t value = QString::fromUtf8(text).trimmed().toInt(&ok);
    if (!ok || !isKnownExecuteType(value)) return false;
    type = value;
    return true;
}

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

kp::ComPtr<IKpPrimitiveItem> itemFromElement(IKpDocumentServices* services, const kp::xml::Document& document,
                                             const kp::xml::Element& element) {
    if (!services || element.isNull()) return {};
    kp::ComPtr<IKpPrimitiveItem> fresh;
    if (FAILED(services->CreateItemByName(element.tagName(), fresh.put())) || !fresh) return {};
    kp::ComPtr<IKpStorage> storage = kp::query<IKpStorage>(fresh.get());
    if (!storage ||
        FAILED(storage->FromXmlElement(document, element, LoadFileOption(loadBaseInformation | loadNetworkInformation))))
        return {};
    return fresh;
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

void fireSlideChanged(IKpPresentation* presentation, const QString& type, const QString& source) {
    if (IKpDocumentServices* services = servicesOf(presentation)) services->FireSlideChanged(type, source);
}

bool hasSlideList(IKpDocumentServices* services) {
    LONG count = 0;
    return services && SUCCEEDED(services->GetVisibleSlideCount(&count));
}

int visibleCount(IKpDocumentServices* services) {
    LONG count = 0;
    if (!services || FAILED(services->GetVisibleSlideCount(&count))) return 0;
    return int(count);
}

kp::ComPtr<IKpSlide> visibleSlide(IKpDocumentServices* services, int index) {
    kp::ComPtr<IKpSlide> slide;
    if (services) services->GetVisibleSlide(LONG(index), slide.put());
    return slide;
}

int activeIndex(IKpDocumentServices* services) {
    LONG index = -1;
    if (!services || FAILED(services->GetActiveSlideIndex(&index))) return -1;
    return int(index);
}

kp::ComPtr<IKpSlide> activeSlideOf(IKpDocumentServices* services) {
    kp::ComPtr<IKpSlide> slide;
    if (services) services->GetActiveSlide(slide.put());
    return slide;
}

uint64_t netIdOf(IKpPrimitiveItem* item) {
    uint64_t id = 0;
    if (item) item->get_NetID(&id);
    return id;
}

uint64_t netIdOf(IKpSlide* slide) {
    uint64_t id = 0;
    if (slide) slide->get_NetID(&id);
    return id;
}

bool isGroup(IKpPrimitiveItem* item) {
    QString type;
    return item && SUCCEEDED(item->get_Type(&type)) && type == QLatin1String("KpGroupItem");
}

std::vector<kp::ComPtr<IKpPrimitiveItem>> rangeItems(IKpPrimitiveItemRange* range) {
    std::vector<kp::ComPtr<IKpPrimitiveItem>> out;
    if (!range) return out;
    ULONG count = 0;
    range->get_Count(&count);
    for (ULONG i = 0; i < count; ++i) {
        // A VT_INT index selects the entry; any other type would answer the first.
        KpVariant index = KpVariant(int32_t(i));
        index.changeTypeInPlace(VT_INT);
        kp::ComPtr<IKpPrimitiveItem> item;
        if (SUCCEEDED(range->GetItem(index, item.put())) && item) out.push_back(item);
    }
    return out;
}

std::vector<kp::ComPtr<IKpPrimitiveItem>> groupMembers(IKpPrimitiveItem* group) {
    kp::ComPtr<IKpPrimitiveItemRange> range;
    if (!group || FAILED(group->get_GroupItems(range.put()))) return {};
    return rangeItems(range.get());
}

} // namespace kp::commands
