#include "canvas/commands/KpCommandSlidePaste.h"

#include "canvas/commands/KpCommandSlideCreate.h"
#include "canvas/document/KpPresentation.h"
#include "canvas/document/KpSlide.h"
#include "canvas/document/KpSlides.h"
#include "canvas/items/KpGroupItem.h"
#include "canvas/items/KpPrimitiveItems.h"
#include "helpers/KpHelperSystem.h"
#include "helpers/KpHelperXml.h"

#include <QHash>
#include <QSet>

#include <algorithm>

using namespace kp::commands;

namespace {
CKpGroupItem* asGroup(IKpPrimitiveItem* item) {
    QString type;
    if (!item || FAILED(item->get_Type(&type)) || type != QLatin1String("KpGroupItem")) return nullptr;
    return dynamic_cast<CKpGroupItem*>(item);
}
uint64_t netIdOf(IKpPrimitiveItem* item) {
    uint64_t id = 0;
    if (item) item->get_NetID(&id);
    return id;
}
} // namespace

CKpSlide* CKpCommandSlidePaste::makeSlide(CKpSlides* slides, const QString& xml, uint64_t netId,
                                          uint64_t* copiedNetId) {
    kp::xml::Result parsed;
    kp::xml::Document document = kp::xml::Document::fromXml(xml, &parsed);
    kp::xml::Element root = document.documentElement();
    if (!parsed || root.isNull() || root.tagName() != QLatin1String("Slide")) {
        qCWarning(lcKpCommands) << "Slide_Paste: the text is not a slide; nothing pasted";
        return nullptr;
    }
    CKpSlide* slide = slides->CreateSlideObject();
    if (!slide) return nullptr;
    kp::ComPtr<IKpSlide> hold = kp::ComPtr<IKpSlide>::adopt(static_cast<IKpSlide*>(slide));
    uint64_t copied = 0;
    KpHelperXml::GetAttrInt64(root, QStringLiteral("NetID"), copied);
    if (copiedNetId) *copiedNetId = copied;
    // The copy is read under its own NetID and from the pool, so that the
    // groups inside it place their members on this slide and not on the
    // slide that was copied.
    KpHelperXml::SetAttrInt64(root, QStringLiteral("NetID"), netId);
    slide->SetNetID(netId);
    slides->AppendOwned(slide);
    slide->ReadXml(root, document, loadBaseInformation | loadPasteInformation);
    slide->SetNetID(netId);
    slide->SetSlideID(ULONG(slides->slideBase()));
    slides->SetSlideBase(slides->slideBase() + 1);
    return slide;  // the pool holds it
}

void CKpCommandSlidePaste::insertAfterActive(CKpSlides* slides, CKpSlide* slide) {
    const int at = std::clamp(slides->activeIndex() + 1, 0, int(slides->visible().size()));
    slides->SetActiveIndex(at);
    slides->InsertVisible(slide, at);
    slide->put_NeedUpdateRect(VARIANT_TRUE);
    slides->SetActiveSlide(slide);
    repaintCanvas(m_presentation);
}

void CKpCommandSlidePaste::DoExecute() {
    CKpSlides* slides = slideListOf(m_presentation);
    if (!slides || m_slideXml.isEmpty()) return;
    const uint64_t netId = KpHelperSystem::GetTimeNanoseconds();
    uint64_t copied = 0;
    CKpSlide* slide = makeSlide(slides, m_slideXml, netId, &copied);
    if (!slide) return;
    fireSlideChanged(m_presentation, QStringLiteral("BeforeSlideAdd"));
    VARIANT_BOOL slideRange = VARIANT_FALSE;
    if (m_services) m_services->IsBuildOptionSet(QStringLiteral("BO_Slatewell_UseSlideRangeSet"), &slideRange);
    if (slideRange) slide->SetDisplayType(DisplayBySlideRange);
    m_ids = {copied, netId};

    // Fresh NetIDs for the pasted items: the shown items with their group
    // members first, then any further item the slide holds.
    m_sourceNetIds.clear();
    m_wholeNetIds.clear();
    CKpPrimitiveItems* items = slide->itemList();
    QSet<uint64_t> renewed;
    auto renew = [&](IKpPrimitiveItem* item) {
        m_sourceNetIds.append(netIdOf(item));
        const uint64_t fresh = KpHelperSystem::GetTimeNanoseconds();
        item->put_NetID(fresh);
        m_wholeNetIds.append(fresh);
        renewed.insert(fresh);
        if (CKpGroupItem* group = asGroup(item)) {
            group->CollectChildNetIDs(m_sourceNetIds);
            if (!group->children().empty()) group->RenewChildNetIDs();
            QList<uint64_t> members;
            group->CollectChildNetIDs(members);
            m_wholeNetIds.append(members);
            for (uint64_t id : members) renewed.insert(id);
        }
    };
    if (items) {
        for (IKpPrimitiveItem* item : items->items(CKpPrimitiveItems::List::Shown)) renew(item);
        for (IKpPrimitiveItem* item : items->items(CKpPrimitiveItems::List::All))
            if (!renewed.contains(netIdOf(item))) renew(item);
    }

    insertAfterActive(slides, slide);
    fireSlideChanged(m_presentation, QStringLiteral("AfterSlideAdd"));
    fireSlideChanged(m_presentation, QStringLiteral("AfterSlidePaste"),
                     QStringLiteral("<?xml version='1.0' encoding='UTF-8'?>") + QStringLiteral("<data>") +
                         slide->GetXml(kp::slide_xml::WriteBase | kp::slide_xml::WriteNetID) + m_slideXml +
                         QStringLiteral("</data>"));
}

void CKpCommandSlidePaste::DoNetExecute() {
    CKpSlides* slides = slideListOf(m_presentation);
    if (!slides || m_ids.size() < 2) return;
    CKpSlide* copied = slides->FindOwnedSlideByNetID(m_ids[0]);
    if (!copied) return;
    // The record came back or came twice: the slide is there already.
    if (slides->FindOwnedSlideByNetID(m_ids[1])) return;
    m_slideXml = copied->GetXml(kp::slide_xml::WriteBase);
    CKpSlide* slide = makeSlide(slides, m_slideXml, m_ids[1], nullptr);
    if (!slide) return;
    fireSlideChanged(m_presentation, QStringLiteral("BeforeSlideAdd"));

    // The items take the NetIDs the sender gave them, position for
    // position; a record whose two lists do not pair renames nothing.
    if (CKpPrimitiveItems* items = slide->itemList(); items && m_sourceNetIds.size() == m_wholeNetIds.size()) {
        QSet<uint64_t> renamed;
        for (IKpPrimitiveItem* item : items->items(CKpPrimitiveItems::List::Shown)) {
            CKpGroupItem* group = asGroup(item);
            if (!group) continue;
            int members = 1;
            if (!group->children().empty()) group->CountChildItems(&members);
            const qsizetype j = std::max<qsizetype>(0, m_sourceNetIds.indexOf(netIdOf(group)));
            if (m_wholeNetIds.isEmpty() || m_wholeNetIds.size() < j + members) continue;
            QList<uint64_t> slice = m_wholeNetIds.mid(j + 1, members - 1);
            qsizetype position = 0;
            group->SetChildNetIDs(slice, &position);
            for (uint64_t id : slice) renamed.insert(id);
        }
        QHash<uint64_t, uint64_t> newOf;
        for (qsizetype i = 0; i < m_sourceNetIds.size(); ++i) newOf.insert(m_sourceNetIds[i], m_wholeNetIds[i]);
        for (IKpPrimitiveItem* item : items->items(CKpPrimitiveItems::List::All)) {
            const uint64_t id = netIdOf(item);
            if (!renamed.contains(id) && newOf.contains(id)) item->put_NetID(newOf.value(id));
        }
    }
    insertAfterActive(slides, slide);
    fireSlideChanged(m_presentation, QStringLiteral("AfterSlideAdd"));
}

void CKpCommandSlidePaste::DoUndo() {
    CKpSlides* slides = slideListOf(m_presentation);
    if (!slides || m_ids.size() != 2) return;
    int p = 0;
    if (!slides->FindSlideByNetID(m_ids[1], &p)) return;
    // The pasted slide leaves the visible list wherever it stands now.
    takeOutOfVisibleList(m_presentation, slides, p);
}

void CKpCommandSlidePaste::DoRedo() {
    CKpSlides* slides = slideListOf(m_presentation);
    if (!slides || m_ids.size() != 2) return;
    int index = 0;
    if (CKpSlide* shown = slides->FindSlideByNetID(m_ids[1], &index)) {
        slides->SetActiveIndex(index);
        slides->SetActiveSlide(shown);
        repaintCanvas(m_presentation);
        return;
    }
    CKpSlide* slide = slides->FindOwnedSlideByNetID(m_ids[1]);
    if (!slide) return;
    fireSlideChanged(m_presentation, QStringLiteral("BeforeSlideAdd"));
    insertAfterActive(slides, slide);
    fireSlideChanged(m_presentation, QStringLiteral("AfterSlideAdd"));
}

HRESULT CKpCommandSlidePaste::ToXmlElement(const kp::xml::Document&, const kp::xml::Element& element,
                                           SaveFileOption) {
    const HRESULT hr = WriteCommonAttributes(element);
    if (FAILED(hr)) return hr;
    KpHelperXml::SetAttrInt64List(element, QStringLiteral("SourceNetID"), m_sourceNetIds);
    return S_OK;
}

HRESULT CKpCommandSlidePaste::FromXmlElement(const kp::xml::Document&, const kp::xml::Element& element,
                                             LoadFileOption) {
    const HRESULT hr = ReadCommonAttributes(element);
    if (FAILED(hr)) return hr;
    KpHelperXml::GetAttrInt64List(element, QStringLiteral("SourceNetID"), m_sourceNetIds);
    return S_OK;
}
