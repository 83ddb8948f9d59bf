/*
 * Implements undoable commands that add, show and fill slides, over a base that carries their ids,
 * times, attached data and XML form. A command is made with Create, given its parameters, then run
 * with Execute, which notes what Undo and Redo need to find the same slide again. Undoing a
 * creation takes the slide or item off the visible list while the owning list keeps it, so Redo
 * can show the same object again. In m_netIds the slide's id comes first and item ids follow, an
 * order the IsNeed methods rely on.
 */
#include "canvas/document/KpDocumentCommands.h"

#include "canvas/document/KpPresentation.h"
#include "canvas/document/KpSlide.h"
#include "canvas/document/KpSlides.h"
#include "canvas/items/KpGroupItem.h"
#include "canvas/items/KpPrimitiveItems.h"
#include "helpers/KpHelperSystem.h"
#include "helpers/KpHelperXml.h"

#include <algorithm>
#include <cstdlib>

namespace {
template <class T>
HRESULT give(T* out, const T& value) {
    if (!out) return E_POINTER;
    *out = value;
    return S_OK;
}
void fireSlideChanged(CKpPresentation* p, const QString& type, const QString& source = QString()) {
    if (p) p->Fire(kp::presentation_events::SlideChanged, {KpVariant(type), KpVariant(source)});
}
// Shared body of the Create methods. The command keeps the presentation as a plain pointer without
// taking a reference, so the presentation must outlive it.
template <class C>
HRESULT makeCommand(CKpPresentation* presentation, C** out) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    HRESULT hr = C::createObject(out);
    if (SUCCEEDED(hr)) (*out)->SetPresentation(presentation);
    return hr;
}
} // namespace

namespace kp::doc {

// The attached block is released with std::free, so it must have been allocated with malloc or a
// relative of it.
KpDocumentCommandBase::~KpDocumentCommandBase() { std::free(m_attach); }

HRESULT KpDocumentCommandBase::get_Name(QString* name) { return give(name, m_name); }
HRESULT KpDocumentCommandBase::put_Name(const QString& name) {
    m_name = name;
    return S_OK;
}
HRESULT KpDocumentCommandBase::get_ExecuteType(CommandExecuteType* type) { return give(type, m_executeType); }
HRESULT KpDocumentCommandBase::put_ExecuteType(CommandExecuteType type) {
    m_executeType = type;
    return S_OK;
}
HRESULT KpDocumentCommandBase::get_NetID(uint64_t* v) { return give(v, m_netId); }
HRESULT KpDocumentCommandBase::put_NetID(uint64_t v) {
    m_netId = v;
    return S_OK;
}
HRESULT KpDocumentCommandBase::get_StartTime(uint64_t* v) { return give(v, m_startTime); }
HRESULT KpDocumentCommandBase::put_StartTime(uint64_t v) {
    m_startTime = v;
    return S_OK;
}
HRESULT KpDocumentCommandBase::get_EndTime(uint64_t* v) { return give(v, m_endTime); }
HRESULT KpDocumentCommandBase::put_EndTime(uint64_t v) {
    m_endTime = v;
    return S_OK;
}
HRESULT KpDocumentCommandBase::get_WaitTime(uint64_t* v) { return give(v, m_waitTime); }
HRESULT KpDocumentCommandBase::put_WaitTime(uint64_t v) {
    m_waitTime = v;
    return S_OK;
}
HRESULT KpDocumentCommandBase::get_NetCommand(VARIANT_BOOL* v) { return give(v, m_netCommand); }
HRESULT KpDocumentCommandBase::put_NetCommand(VARIANT_BOOL v) {
    m_netCommand = v;
    return S_OK;
}
HRESULT KpDocumentCommandBase::get_TargetNetID(uint64_t* v) { return give(v, m_targetNetId); }
HRESULT KpDocumentCommandBase::put_TargetNetID(uint64_t v) {
    m_targetNetId = v;
    return S_OK;
}
// Hands out the held pointer, not a copy. The command still owns the block, so the caller must not
// free it or use it after the block is replaced.
HRESULT KpDocumentCommandBase::get_AttachInfo(char** bytes) { return give(bytes, m_attach); }
// Takes ownership of the given block. Setting the pointer already held must not free it, hence the
// comparison. The size is kept separately and has to be set through put_AttachInfoTotalSize.
HRESULT KpDocumentCommandBase::put_AttachInfo(char* bytes) {
    if (bytes && bytes != m_attach) std::free(m_attach);
    m_attach = bytes;
    return S_OK;
}
HRESULT KpDocumentCommandBase::get_AttachInfoTotalSize(LONG* size) { return give(size, m_attachSize); }
HRESULT KpDocumentCommandBase::put_AttachInfoTotalSize(LONG size) {
    m_attachSize = size;
    return S_OK;
}
// Gives the address of the command's own list, so changes made through it change the command, and
// the pointer is valid only while the command lives.
HRESULT KpDocumentCommandBase::get_NetIDs(KpNetIDList** ids) { return give(ids, &m_netIds); }
HRESULT KpDocumentCommandBase::get_CommandBatchNumber(int32_t* batch) { return give(batch, m_batch); }
HRESULT KpDocumentCommandBase::put_CommandBatchNumber(int32_t batch) {
    m_batch = batch;
    return S_OK;
}
HRESULT KpDocumentCommandBase::GetCopyCommand(IKpCommand** copy) {
    if (copy) *copy = nullptr;
    return E_NOTIMPL;
}
// The command's name becomes the tag of the root element, so it has to be a valid XML name, as
// Slide_Create is.
HRESULT KpDocumentCommandBase::ToString(SaveFileOption option, QString* xml) {
    if (!xml) return E_POINTER;
    kp::xml::Document d;
    kp::xml::Element e = d.createElement(m_name);
    d.setDocumentElement(e);
    // Takes the root back from the document, so that the attributes are written to the element the
    // document holds.
    e = d.documentElement();
    ToXmlElement(d, e, option);
    *xml = e.xml();
    return S_OK;
}
// Fills an existing command, so the caller must first have made one of the class that matches the
// text. Text that does not parse gives E_FAIL before any member is changed.
HRESULT KpDocumentCommandBase::FromString(const QString& xml, LoadFileOption option) {
    kp::xml::Result r;
    kp::xml::Document d = kp::xml::Document::fromXml(xml, &r);
    if (!r) return E_FAIL;
    return FromXmlElement(d, d.documentElement(), option);
}
// Writes the common attributes, then lets the derived class add its own through writeOwn. Times,
// batch number and attached data are not part of the XML.
HRESULT KpDocumentCommandBase::ToXmlElement(const kp::xml::Document&, const kp::xml::Element& e, SaveFileOption) {
    if (e.isNull()) return E_FAIL;
    e.setAttribute(QStringLiteral("Name"), m_name);
    KpHelperXml::SetAttrInt64(e, QStringLiteral("NetID"), m_netId);
    KpHelperXml::SetAttrInt64List(e, QStringLiteral("NetIDs"), m_netIds);
    writeOwn(e);
    return S_OK;
}
// Mirrors ToXmlElement, except that Name is not read back: the name set by the constructor stays.
HRESULT KpDocumentCommandBase::FromXmlElement(const kp::xml::Document&, const kp::xml::Element& e, LoadFileOption) {
    if (e.isNull()) return E_FAIL;
    KpHelperXml::GetAttrInt64(e, QStringLiteral("NetID"), m_netId);
    KpHelperXml::GetAttrInt64List(e, QStringLiteral("NetIDs"), m_netIds);
    readOwn(e);
    return S_OK;
}
// A command belongs to a slide when that slide's id is the first entry; a command with no ids
// belongs to none.
HRESULT KpDocumentCommandBase::IsNeedSlideCommands(uint64_t slideNetId, LONG* need) {
    return give(need, LONG(!m_netIds.isEmpty() && m_netIds.first() == slideNetId));
}
// The search starts at 1 to skip the slide's id. With ids 7, 21, 22 the item 21 is found at 1 and
// answers 1, while 7 is not found and answers 0.
HRESULT KpDocumentCommandBase::IsNeedItemCommands(uint64_t itemNetId, LONG* need) {
    return give(need, LONG(m_netIds.size() > 1 && m_netIds.indexOf(itemNetId, 1) > 0));
}
HRESULT KpDocumentCommandBase::LocalPlayBack(LONG*, IKpCommandsPlayer*) { return E_NOTIMPL; }
HRESULT KpDocumentCommandBase::PlayBackUndo(LONG*) { return Undo(); }
HRESULT KpDocumentCommandBase::PlayBackRedo(LONG*) { return Redo(); }
HRESULT KpDocumentCommandBase::GetPublishCommand(IKpCommand** copy) {
    if (copy) *copy = nullptr;
    return E_FAIL;
}
HRESULT KpDocumentCommandBase::IsNeedToSaveCommands(uint64_t slideNetId, LONG* need) {
    return IsNeedSlideCommands(slideNetId, need);
}

// --- Slide_Create --------------------------------------------------------------------

CKpCommandSlideCreate::CKpCommandSlideCreate() { m_name = QStringLiteral("Slide_Create"); }

HRESULT CKpCommandSlideCreate::Create(CKpPresentation* presentation, CKpCommandSlideCreate** out) {
    return makeCommand(presentation, out);
}

void CKpCommandSlideCreate::SetParameters(int index, const QString& type, uint32_t color,
                                          const QString& backgroundFile, const QString& extra) {
    m_index = index;
    m_type = type;
    m_color = color;
    m_backgroundFile = backgroundFile;
    m_extra = extra;
}

// The defaults here must stay equal to those in readOwn. If they differed, an attribute missing
// from the XML would be read back as another value than the one meant.
void CKpCommandSlideCreate::writeOwn(const kp::xml::Element& e) {
    using namespace KpHelperXml;
    SetAttrInt(e, QStringLiteral("Index"), m_index, -1);
    SetAttrString(e, QStringLiteral("SlideType"), m_type, QStringLiteral("Normal"));
    SetAttrColor(e, QStringLiteral("BackColor"), m_color, 0xFFFFFFFFu);
    SetAttrStringNotEmpty(e, QStringLiteral("BackFile"), m_backgroundFile);
    SetAttrInt64(e, QStringLiteral("SlideNetID"), m_slideNetId);
}
void CKpCommandSlideCreate::readOwn(const kp::xml::Element& e) {
    using namespace KpHelperXml;
    GetAttrInt(e, QStringLiteral("Index"), m_index, -1);
    GetAttrString(e, QStringLiteral("SlideType"), m_type, QStringLiteral("Normal"));
    GetAttrColor(e, QStringLiteral("BackColor"), m_color, 0xFFFFFFFFu);
    GetAttrString(e, QStringLiteral("BackFile"), m_backgroundFile, QString());
    GetAttrInt64(e, QStringLiteral("SlideNetID"), m_slideNetId);
}

// Makes a new slide, inserts it in the visible list and makes it active. The presentation and the
// index are checked before BeforeSlideAdd is fired, so a refused index leaves the slides untouched
// and listeners hear nothing.
HRESULT CKpCommandSlideCreate::Execute(CommandExecuteType) {
    CKpSlides* slides = m_presentation ? m_presentation->slides() : nullptr;
    if (!slides) return E_FAIL;
    const int count = int(slides->visible().size());
    // A negative index means right after the active slide: with slide 2 active the new one goes to
    // 3, and with no slides and an active index of -1 it goes to 0. An index equal to the count is
    // allowed and adds at the end.
    int index = m_index < 0 ? slides->activeIndex() + 1 : m_index;
    if (index < 0 || index > count) return E_INVALIDARG;
    fireSlideChanged(m_presentation, QStringLiteral("BeforeSlideAdd"));
    CKpSlide* slide = slides->CreateSlideObject();
    if (!slide) return E_OUTOFMEMORY;
    slide->AttachPresentation();
    QString type = m_type;
    if (type == QLatin1String("OfficePluginAnnotation")) slide->SetAnnotation(true);
    // This one slide type takes the colour shared by the slides instead of the command's own.
    const uint32_t color = type == QLatin1String("EarlyChildhoodEducationSlide") ? slides->slidesColor() : m_color;
    slide->InitializeSlide(ULONG(slides->slideBase()), type, color, m_backgroundFile);
    // Moves the base on, so the next slide created is initialized with a different number.
    slides->SetSlideBase(slides->slideBase() + 1);
    slides->AppendOwned(slide);
    static_cast<IKpSlide*>(slide)->Release(); // the owner list holds it now
    slides->SetActiveIndex(index);
    slides->InsertVisible(slide, index);
    m_previousNetId = slides->activeSlide() ? slides->activeSlide()->netId() : 0;
    // A network copy names the slide it made; a local command gives a fresh one.
    if (m_slideNetId == 0 || slides->FindOwnedSlideByNetID(m_slideNetId)) m_slideNetId = KpHelperSystem::GetTimeNanoseconds();
    slide->SetNetID(m_slideNetId);
    // Lets IsNeedSlideCommands match this command to the slide it made.
    m_netIds = {m_slideNetId};
    slide->put_NeedUpdateRect(VARIANT_TRUE);
    slides->SetActiveSlide(slide);
    if (!m_extra.isEmpty()) slide->SetFlashFile(m_extra);
    fireSlideChanged(m_presentation, QStringLiteral("AfterSlideAdd"));
    return S_OK;
}

// Takes the slide off the visible list without dropping it from the owned ones, which is where
// Redo looks for it. S_FALSE means it was not visible and nothing changed.
HRESULT CKpCommandSlideCreate::Undo() {
    CKpSlides* slides = m_presentation ? m_presentation->slides() : nullptr;
    if (!slides) return E_FAIL;
    int index = 0;
    if (!slides->FindSlideByNetID(m_slideNetId, &index)) return S_FALSE;
    fireSlideChanged(m_presentation, QStringLiteral("BeforeSlideDelet"));
    // Read before the removal, because the cases below compare positions in the old list.
    const int active = slides->activeIndex();
    slides->RemoveVisibleAt(index);
    const int count = int(slides->visible().size());
    // A slide removed in front of the active one shifts it down: with 3 active and 1 removed, the
    // same slide is now at 2. Removing one behind the active slide needs no change.
    if (index < active) {
        slides->SetActiveIndex(active - 1);
        slides->SetActiveSlide(slides->GetSlideAt(active - 1));
    } else if (index == active) {
        // When the active slide itself goes, the one before it takes over, so removing 2 activates
        // 1. Removing 0 activates the new 0, the slide that followed, and an empty list gives -1.
        const int next = count == 0 ? -1 : std::max(0, index - 1);
        slides->SetActiveIndex(next);
        slides->SetActiveSlide(slides->GetSlideAt(next));
    }
    fireSlideChanged(m_presentation, QStringLiteral("AfterSlideDelet"));
    return S_OK;
}

// Shows the slide kept by Undo, together with what was on it. A new one is built through Execute
// only if no owned slide has the id, and a slide that is already visible gives S_FALSE.
HRESULT CKpCommandSlideCreate::Redo() {
    CKpSlides* slides = m_presentation ? m_presentation->slides() : nullptr;
    if (!slides) return E_FAIL;
    CKpSlide* slide = slides->FindOwnedSlideByNetID(m_slideNetId);
    if (!slide) return Execute(cmdExecuteRedo);
    if (slides->FindSlideByNetID(m_slideNetId)) return S_FALSE;
    int index = m_index < 0 ? slides->activeIndex() + 1 : m_index;
    // Execute refuses an index past the end, but here it is clamped because the list may have
    // become shorter since: index 5 with three visible slides becomes 3.
    index = std::clamp(index, 0, int(slides->visible().size()));
    fireSlideChanged(m_presentation, QStringLiteral("BeforeSlideAdd"));
    slides->SetActiveIndex(index);
    slides->InsertVisible(slide, index);
    slides->SetActiveSlide(slide);
    fireSlideChanged(m_presentation, QStringLiteral("AfterSlideAdd"));
    return S_OK;
}

// --- Slide_Change_Show -----------------------------------------------------------------

CKpCommandSlideChange::CKpCommandSlideChange() { m_name = QStringLiteral("Slide_Change_Show"); }

HRESULT CKpCommandSlideChange::Create(CKpPresentation* presentation, CKpCommandSlideChange** out) {
    return makeCommand(presentation, out);
}

// Only the target is listed in m_netIds, so the command counts as belonging to the slide it shows,
// not to the one it leaves.
void CKpCommandSlideChange::SetParameters(uint64_t sourceNetId, uint64_t targetNetId) {
    m_source = sourceNetId;
    m_target = targetNetId;
    m_netIds = {targetNetId};
}

void CKpCommandSlideChange::writeOwn(const kp::xml::Element& e) {
    KpHelperXml::SetAttrInt64(e, QStringLiteral("SourceNetID"), m_source);
    KpHelperXml::SetAttrInt64(e, QStringLiteral("TargetNetID"), m_target);
}
void CKpCommandSlideChange::readOwn(const kp::xml::Element& e) {
    KpHelperXml::GetAttrInt64(e, QStringLiteral("SourceNetID"), m_source);
    KpHelperXml::GetAttrInt64(e, QStringLiteral("TargetNetID"), m_target);
}

// Common path of Execute, Undo and Redo, which differ just in the id they pass. Returns S_FALSE,
// with no event fired, when no slide has the id.
HRESULT CKpCommandSlideChange::show(uint64_t netId) {
    CKpSlides* slides = m_presentation ? m_presentation->slides() : nullptr;
    if (!slides) return E_FAIL;
    // Changes are disallowed until the end of the method. Any return added in between would have
    // to allow them again first.
    slides->SetChangeAllowed(false);
    HRESULT hr = S_FALSE;
    int index = 0;
    if (CKpSlide* slide = slides->FindSlideByNetID(netId, &index)) {
        fireSlideChanged(m_presentation, QStringLiteral("BeforeSlideChange"), QString::number(netId));
        slides->SetActiveIndex(index);
        slides->SetActiveSlide(slide);
        fireSlideChanged(m_presentation, QStringLiteral("AfterSlideChange"));
        hr = S_OK;
    } else if (CKpSlide* held = slides->FindOwnedSlideByNetID(netId)) {
        fireSlideChanged(m_presentation, QStringLiteral("BeforeSlideChange"), QString::number(netId));
        const int at = slides->activeIndex() + 1;
        slides->InsertVisible(held, at);
        slides->SetActiveIndex(at);
        slides->SetActiveSlide(held);
        fireSlideChanged(m_presentation, QStringLiteral("AfterSlideChange"));
        hr = S_OK;
    }
    slides->SetChangeAllowed(true);
    return hr;
}

HRESULT CKpCommandSlideChange::Execute(CommandExecuteType) { return show(m_target); }
HRESULT CKpCommandSlideChange::Undo() { return show(m_source); }
HRESULT CKpCommandSlideChange::Redo() { return show(m_target); }

// --- Item_Create -------------------------------------------------------------------------

CKpCommandItemCreate::CKpCommandItemCreate() { m_name = QStringLiteral("Item_Create"); }

HRESULT CKpCommandItemCreate::Create(CKpPresentation* presentation, CKpCommandItemCreate** out) {
    return makeCommand(presentation, out);
}

// Keeps a counted reference, so the item lives as long as the command even while it is off the
// slide.
void CKpCommandItemCreate::SetParameters(IKpPrimitiveItem* item, LONG) { m_item = kp::query<IKpPrimitiveItem>(item); }

HRESULT CKpCommandItemCreate::Execute(CommandExecuteType) {
    CKpSlides* slides = m_presentation ? m_presentation->slides() : nullptr;
    CKpSlide* slide = slides ? slides->activeSlide() : nullptr;
    if (!slide || !slide->itemList() || !m_item) return E_FAIL;
    // Remembers the slide, since another one may be active by the time Undo or Redo runs.
    m_slideNetId = slide->netId();
    uint64_t id = 0;
    m_item->get_NetID(&id);
    m_netIds = {m_slideNetId, id};
    // The item enters both lists. Undo removes it from Shown and leaves it in All, so Redo has to
    // add it to Shown alone.
    slide->itemList()->InsertItemAt(m_item.get(), -1, CKpPrimitiveItems::List::All);
    slide->itemList()->InsertItemAt(m_item.get(), -1, CKpPrimitiveItems::List::Shown);
    return S_OK;
}

// Looks the item up by id because its index may have changed since Execute. An item that is no
// longer shown is not an error.
HRESULT CKpCommandItemCreate::Undo() {
    CKpSlides* slides = m_presentation ? m_presentation->slides() : nullptr;
    CKpSlide* slide = slides ? slides->FindOwnedSlideByNetID(m_slideNetId) : nullptr;
    if (!slide || !slide->itemList() || !m_item) return E_FAIL;
    uint64_t id = 0;
    m_item->get_NetID(&id);
    int index = -1;
    if (slide->itemList()->FindItemByNetID(CKpPrimitiveItems::List::Shown, id, &index))
        slide->itemList()->RemoveItemAt(CKpPrimitiveItems::List::Shown, index);
    return S_OK;
}

HRESULT CKpCommandItemCreate::Redo() {
    CKpSlides* slides = m_presentation ? m_presentation->slides() : nullptr;
    CKpSlide* slide = slides ? slides->FindOwnedSlideByNetID(m_slideNetId) : nullptr;
    if (!slide || !slide->itemList() || !m_item) return E_FAIL;
    slide->itemList()->InsertItemAt(m_item.get(), -1, CKpPrimitiveItems::List::Shown);
    return S_OK;
}

// --- ItemRange_Group -----------------------------------------------------------------------

CKpCommandItemRangeGroup::CKpCommandItemRangeGroup() { m_name = QStringLiteral("ItemRange_Group"); }

HRESULT CKpCommandItemRangeGroup::Create(CKpPresentation* presentation, CKpCommandItemRangeGroup** out) {
    return makeCommand(presentation, out);
}

// Checks everything on a local list and stores it at the end, so a refused call leaves the earlier
// items and group in place.
HRESULT CKpCommandItemRangeGroup::SetParameters(const std::vector<IKpPrimitiveItem*>& items, IKpPrimitiveItem* group) {
    kp::ComPtr<IKpPrimitiveItem> g = kp::query<IKpPrimitiveItem>(group);
    if (!g || items.size() < 2) return E_INVALIDARG;
    std::vector<kp::ComPtr<IKpPrimitiveItem>> list;
    for (IKpPrimitiveItem* item : items) {
        kp::ComPtr<IKpPrimitiveItem> p = kp::query<IKpPrimitiveItem>(item);
        if (!p || p.get() == g.get()) return E_INVALIDARG;
        for (const auto& q : list)
            if (q.get() == p.get()) return E_INVALIDARG;
        list.push_back(p);
    }
    m_items = std::move(list);
    m_group = g;
    return S_OK;
}

HRESULT CKpCommandItemRangeGroup::Execute(CommandExecuteType) {
    CKpSlides* slides = m_presentation ? m_presentation->slides() : nullptr;
    // The first run works on the active slide and stores its id; a later run through Redo goes
    // back to that slide, whichever is active then.
    CKpSlide* slide = slides ? (m_slideNetId ? slides->FindOwnedSlideByNetID(m_slideNetId) : slides->activeSlide())
                             : nullptr;
    if (!slide || !slide->itemList() || !m_group) return E_FAIL;
    void* object = nullptr;
    m_group->GetCOMObj(&object);
    QString type;
    m_group->get_Type(&type);
    // GetCOMObj gives an untyped pointer, so the type name is compared before the cast below,
    // which would not notice a wrong class.
    if (type != QLatin1String("KpGroupItem") || !object) return E_INVALIDARG;
    auto* group = static_cast<CKpGroupItem*>(object);
    CKpPrimitiveItems* list = slide->itemList();
    m_slideNetId = slide->netId();
    // Every item must be shown on this slide.
    m_positions.clear();
    // Records all positions before the first removal, since removals shift the items behind them.
    // An item that is not shown ends the command here, with the lists still unchanged.
    for (const auto& item : m_items) {
        uint64_t id = 0;
        item->get_NetID(&id);
        int index = -1;
        if (!list->FindItemByNetID(CKpPrimitiveItems::List::Shown, id, &index)) return E_FAIL;
        m_positions.push_back(index);
    }
    // The group takes the place of its lowest member. Everything removed lies at or behind that
    // index, so it stays valid: members at 1, 3 and 4 put the group at 1. The range is not empty,
    // because m_group is set only together with at least two items.
    const int at = *std::min_element(m_positions.begin(), m_positions.end());
    for (const auto& item : m_items) {
        uint64_t id = 0;
        item->get_NetID(&id);
        int index = -1;
        // The index is looked up again because earlier removals have shifted it: of items at 1 and
        // 3, the second stands at 2 once the first is gone.
        list->FindItemByNetID(CKpPrimitiveItems::List::Shown, id, &index);
        list->RemoveItemAt(CKpPrimitiveItems::List::Shown, index);
        if (FAILED(group->AddChild(item.get()))) {
            // Put everything back as it was.
            group->ReleaseChildren();
            for (const auto& back : m_items)
                list->InsertItemAt(back.get(), -1, CKpPrimitiveItems::List::Shown);
            return E_INVALIDARG;
        }
    }
    list->InsertItemAt(m_group.get(), -1, CKpPrimitiveItems::List::All);
    list->InsertItemAt(m_group.get(), at, CKpPrimitiveItems::List::Shown);
    uint64_t groupId = 0;
    m_group->get_NetID(&groupId);
    m_netIds = {m_slideNetId, groupId};
    return S_OK;
}

// Reverses Execute in order: the group leaves the shown list, gives up its children, and these
// return to their recorded places. The group has to go first, or its own entry would shift the
// positions.
HRESULT CKpCommandItemRangeGroup::Undo() {
    CKpSlides* slides = m_presentation ? m_presentation->slides() : nullptr;
    CKpSlide* slide = slides ? slides->FindOwnedSlideByNetID(m_slideNetId) : nullptr;
    if (!slide || !slide->itemList()) return E_FAIL;
    CKpPrimitiveItems* list = slide->itemList();
    uint64_t groupId = 0;
    m_group->get_NetID(&groupId);
    int index = -1;
    if (list->FindItemByNetID(CKpPrimitiveItems::List::Shown, groupId, &index))
        list->RemoveItemAt(CKpPrimitiveItems::List::Shown, index);
    void* object = nullptr;
    m_group->GetCOMObj(&object);
    static_cast<CKpGroupItem*>(object)->ReleaseChildren();
    // Back to their places, lowest position first.
    std::vector<size_t> order(m_items.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Sorts indexes rather than the items, so that m_items and m_positions keep matching entry by
    // entry. Ascending order makes each position right when it is used: with two other items left
    // and members from 1 and 3, inserting at 1 gives three entries and 3 is then the end. The
    // other way round, 3 would lie past the end.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return m_positions[a] < m_positions[b]; });
    for (size_t i : order)
        list->InsertItemAt(m_items[i].get(), m_positions[i], CKpPrimitiveItems::List::Shown);
    return S_OK;
}

// Execute finds the slide by its stored id and records the positions afresh, so a later Undo fits
// the list as it is now.
HRESULT CKpCommandItemRangeGroup::Redo() { return Execute(cmdExecuteRedo); }

} // namespace kp::doc
