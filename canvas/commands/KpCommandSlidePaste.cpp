/*
 * Builds a slide from the XML of a copied one and inserts it after the active slide. DoExecute
 * works from the given text, renews the NetIDs of the pasted items and records old and new ones in
 * two parallel lists. DoNetExecute gets the text from its own pool copy of the source slide and
 * applies those lists, so that both sides name the items alike. Both go through makeSlide, which
 * puts the slide in the pool, and insertAfterActive, which shows it; undo and redo only move it
 * out of and into the visible list.
 */
#include "canvas/commands/KpCommandSlidePaste.h"

#include "canvas/commands/KpCommandSlideCreate.h"
#include "helpers/KpHelperSystem.h"
#include "helpers/KpHelperXml.h"

#include <QHash>
#include <QSet>

#include <algorithm>

using namespace kp::commands;

kp::ComPtr<IKpSlide> CKpCommandSlidePaste::makeSlide(const QString& xml, uint64_t netId, uint64_t* copiedNetId) {
    kp::xml::Result parsed;
    kp::xml::Document document = kp::xml::Document::fromXml(xml, &parsed);
    kp::xml::Element root = document.documentElement();
    if (!parsed || root.isNull() || root.tagName() != QLatin1String("Slide")) {
        qCWarning(lcKpCommands) << "Slide_Paste: the text is not a slide; nothing pasted";
        return {};
    }
    kp::ComPtr<IKpSlide> slide;
    if (FAILED(m_services->CreateSlide(slide.put())) || !slide) return {};
    uint64_t copied = 0;
    // Read before the attribute is overwritten below; DoExecute stores it as m_ids[0], by which a
    // peer finds its own copy of the source.
    KpHelperXml::GetAttrInt64(root, QStringLiteral("NetID"), copied);
    if (copiedNetId) *copiedNetId = copied;
    // The copy is read under its own NetID and from the pool, so that the
    // groups inside it place their members on this slide and not on the
    // slide that was copied.
    KpHelperXml::SetAttrInt64(root, QStringLiteral("NetID"), netId);
    m_services->SetSlideNetID(slide.get(), netId);
    m_services->AddSlideToPool(slide.get());
    m_services->ReadSlideXml(slide.get(), root, document, loadBaseInformation | loadPasteInformation);
    // Set once more so that the slide ends with this NetID whatever the read put there; the slide
    // number is likewise taken after the read.
    m_services->SetSlideNetID(slide.get(), netId);
    ULONG number = 0;
    m_services->TakeSlideNumber(&number);
    m_services->SetSlideNumber(slide.get(), number);
    return slide;  // the pool holds it as well
}

void CKpCommandSlidePaste::insertAfterActive(IKpSlide* slide) {
    const int at = std::clamp(activeIndex(m_services) + 1, 0, visibleCount(m_services));
    m_services->SetActiveSlideIndex(at);
    m_services->InsertVisibleSlide(slide, at);
    slide->put_NeedUpdateRect(VARIANT_TRUE);
    m_services->SetActiveSlide(slide);
    repaintCanvas(m_presentation);
}

namespace {
QList<IKpPrimitiveItem*> itemsOf(IKpDocumentServices* services, IKpSlide* slide, KpItemList list) {
    QList<IKpPrimitiveItem*> items;
    services->GetItems(slide, list, &items);
    return items;
}
QString slideXmlOf(IKpDocumentServices* services, IKpSlide* slide, int32_t flags) {
    QString xml;
    services->GetSlideXml(slide, flags, &xml);
    return xml;
}
} // namespace

void CKpCommandSlidePaste::DoExecute() {
    if (!hasSlideList(m_services) || m_slideXml.isEmpty()) return;
    const uint64_t netId = KpHelperSystem::GetTimeNanoseconds();
    uint64_t copied = 0;
    kp::ComPtr<IKpSlide> slide = makeSlide(m_slideXml, netId, &copied);
    if (!slide) return;
    fireSlideChanged(m_presentation, QStringLiteral("BeforeSlideAdd"));
    VARIANT_BOOL slideRange = VARIANT_FALSE;
    m_services->IsBuildOptionSet(QStringLiteral("BO_Slatewell_UseSlideRangeSet"), &slideRange);
    if (slideRange) m_services->SetSlideDisplayType(slide.get(), DisplayBySlideRange);
    m_ids = {copied, netId};

    // Fresh NetIDs for the pasted items: the shown items with their group
    // members first, then any further item the slide holds.
    m_sourceNetIds.clear();
    m_wholeNetIds.clear();
    QSet<uint64_t> renewed;
    // Each old NetID is appended before the new one replaces it, and a group's members are
    // collected once before and once after the renewal, so that both lists pair by position: group
    // 10 with members 11 and 12 gives {10, 11, 12} and, say, {100, 101, 102}. The renewed set
    // remembers the new NetIDs.
    auto renew = [&](IKpPrimitiveItem* item) {
        m_sourceNetIds.append(netIdOf(item));
        const uint64_t fresh = KpHelperSystem::GetTimeNanoseconds();
        item->put_NetID(fresh);
        m_wholeNetIds.append(fresh);
        renewed.insert(fresh);
        if (isGroup(item)) {
            m_services->CollectGroupNetIDs(item, &m_sourceNetIds);
            m_services->RenewGroupNetIDs(item);
            QList<uint64_t> members;
            m_services->CollectGroupNetIDs(item, &members);
            m_wholeNetIds.append(members);
            for (uint64_t id : members) renewed.insert(id);
        }
    };
    for (IKpPrimitiveItem* item : itemsOf(m_services, slide.get(), itemListShown)) renew(item);
    // An item renewed in the first pass, alone or as a group member, now carries a NetID from the
    // set and is passed over, so that it is not listed twice.
    for (IKpPrimitiveItem* item : itemsOf(m_services, slide.get(), itemListWhole))
        if (!renewed.contains(netIdOf(item))) renew(item);

    insertAfterActive(slide.get());
    fireSlideChanged(m_presentation, QStringLiteral("AfterSlideAdd"));
    // The event data holds two parts in one "data" element: the new slide's own XML with its
    // NetID, then the source text as it was given.
    fireSlideChanged(m_presentation, QStringLiteral("AfterSlidePaste"),
                     QStringLiteral("<?xml version='1.0' encoding='UTF-8'?>") + QStringLiteral("<data>") +
                         slideXmlOf(m_services, slide.get(), kp::slide_xml::WriteBase | kp::slide_xml::WriteNetID) +
                         m_slideXml + QStringLiteral("</data>"));
}

void CKpCommandSlidePaste::DoNetExecute() {
    if (!hasSlideList(m_services) || m_ids.size() < 2) return;
    kp::ComPtr<IKpSlide> copied = findSlide(m_services, slideListPool, m_ids[0]);
    if (!copied) return;
    // The record came back or came twice: the slide is there already.
    if (findSlide(m_services, slideListPool, m_ids[1])) return;
    // The record carries no slide text, so a peer that does not hold the source slide in its pool
    // has already returned without pasting.
    m_slideXml = slideXmlOf(m_services, copied.get(), kp::slide_xml::WriteBase);
    kp::ComPtr<IKpSlide> slide = makeSlide(m_slideXml, m_ids[1], nullptr);
    if (!slide) return;
    fireSlideChanged(m_presentation, QStringLiteral("BeforeSlideAdd"));

    // The items take the NetIDs the sender gave them, position for
    // position; a record whose two lists do not pair renames nothing.
    QList<IKpPrimitiveItem*> shown;
    if (SUCCEEDED(m_services->GetItems(slide.get(), itemListShown, &shown)) &&
        m_sourceNetIds.size() == m_wholeNetIds.size()) {
        QSet<uint64_t> renamed;
        for (IKpPrimitiveItem* group : shown) {
            if (!isGroup(group)) continue;
            LONG members = 1;
            m_services->CountGroupItems(group, &members);
            const qsizetype j = std::max<qsizetype>(0, m_sourceNetIds.indexOf(netIdOf(group)));
            // The count includes the group itself. A group at j = 3 with a count of 3 needs six
            // entries in the list, and its members take entries 4 and 5. When the list is too
            // short, the group is passed over here.
            if (m_wholeNetIds.isEmpty() || m_wholeNetIds.size() < j + members) continue;
            QList<uint64_t> slice = m_wholeNetIds.mid(j + 1, members - 1);
            qsizetype position = 0;
            m_services->SetGroupNetIDs(group, slice, &position);
            for (uint64_t id : slice) renamed.insert(id);
        }
        // The loop above renames group members only, since a group's own old NetID is the key to
        // its place in the list. This map serves the rest; a source NetID listed twice keeps its
        // last partner.
        QHash<uint64_t, uint64_t> newOf;
        for (qsizetype i = 0; i < m_sourceNetIds.size(); ++i) newOf.insert(m_sourceNetIds[i], m_wholeNetIds[i]);
        for (IKpPrimitiveItem* item : itemsOf(m_services, slide.get(), itemListWhole)) {
            const uint64_t id = netIdOf(item);
            // Members renamed above are left out, as a new NetID could also occur among the old
            // ones and would then be mapped a second time.
            if (!renamed.contains(id) && newOf.contains(id)) item->put_NetID(newOf.value(id));
        }
    }
    insertAfterActive(slide.get());
    fireSlideChanged(m_presentation, QStringLiteral("AfterSlideAdd"));
}

// The answer of takeOutOfVisibleList is not kept, as redo has a single rule, after the active
// slide. For a slide pasted at 1, undo leaves slide 0 active and redo inserts at 1 again.
void CKpCommandSlidePaste::DoUndo() {
    if (!hasSlideList(m_services) || m_ids.size() != 2) return;
    LONG p = 0;
    if (!findSlide(m_services, slideListVisible, m_ids[1], &p)) return;
    // The pasted slide leaves the visible list wherever it stands now.
    takeOutOfVisibleList(m_presentation, m_services, int(p));
}

void CKpCommandSlidePaste::DoRedo() {
    if (!hasSlideList(m_services) || m_ids.size() != 2) return;
    LONG index = 0;
    if (kp::ComPtr<IKpSlide> shown = findSlide(m_services, slideListVisible, m_ids[1], &index)) {
        m_services->SetActiveSlideIndex(index);
        m_services->SetActiveSlide(shown.get());
        repaintCanvas(m_presentation);
        return;
    }
    kp::ComPtr<IKpSlide> slide = findSlide(m_services, slideListPool, m_ids[1]);
    if (!slide) return;
    fireSlideChanged(m_presentation, QStringLiteral("BeforeSlideAdd"));
    insertAfterActive(slide.get());
    fireSlideChanged(m_presentation, QStringLiteral("AfterSlideAdd"));
}

// Only the old NetIDs are added here; the slide text stays out. To rename anything, a receiver
// needs them together with an m_wholeNetIds of equal length.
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
