// The presentation's document services for the commands: the slide list,
// its slides and the group items, reached through interfaces and NetIDs so
// that no command needs the document's own classes.
#include "canvas/document/KpPresentation.h"
#include "canvas/document/KpSlide.h"
#include "canvas/document/KpSlides.h"
#include "canvas/items/KpGroupItem.h"
#include "canvas/items/KpPrimitiveItems.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpSelection.h"

#include <vector>

namespace {
// The canvas server's own slide behind the interface, or null.
CKpSlide* ownSlide(IKpSlide* slide) { return slide ? dynamic_cast<CKpSlide*>(slide) : nullptr; }

// The canvas server's own group behind the item, or null.
CKpGroupItem* ownGroup(IKpPrimitiveItem* item) {
    // The type name is tested before the cast because a static_cast from void* checks nothing: the
    // object of another item type would be used as if it were a group.
    QString type;
    if (!item || FAILED(item->get_Type(&type)) || type != QLatin1String("KpGroupItem")) return nullptr;
    void* object = nullptr;
    if (FAILED(item->GetCOMObj(&object)) || !object) return nullptr;
    return static_cast<CKpGroupItem*>(object);
}

// Runs the change on the canvas server's own slide; E_INVALIDARG for another.
template <class F>
HRESULT onOwnSlide(IKpSlide* slide, F&& change) {
    // A null slide and a slide of another class both come back as null from ownSlide, so callers
    // cannot tell them apart and get E_INVALIDARG for either.
    CKpSlide* own = ownSlide(slide);
    if (!own) return E_INVALIDARG;
    change(own);
    return S_OK;
}

// The value is worked out before the out pointer is tested, so a caller that reads it through
// m_slides has to check m_slides first, as GetVisibleSlideCount does.
template <class T>
HRESULT giveValue(T* out, const T& value) {
    if (!out) return E_POINTER;
    *out = value;
    return S_OK;
}

// One reference of the slide for the caller; S_FALSE for none.
HRESULT giveSlide(IKpSlide** out, CKpSlide* slide) {
    if (!out) return E_POINTER;
    *out = slide ? static_cast<IKpSlide*>(slide) : nullptr;
    // S_FALSE still passes SUCCEEDED, so whoever calls GetVisibleSlide or GetActiveSlide has to
    // test the pointer as well as the result.
    if (!*out) return S_FALSE;
    (*out)->AddRef();
    return S_OK;
}
} // namespace

// --- the slide list -----------------------------------------------------------------------

HRESULT CKpPresentation::GetVisibleSlideCount(LONG* count) {
    if (!m_slides) return E_FAIL;
    return giveValue(count, LONG(m_slides->visible().size()));
}

HRESULT CKpPresentation::GetVisibleSlide(LONG index, IKpSlide** slide) {
    if (!slide) return E_POINTER;
    *slide = nullptr;
    if (!m_slides) return E_FAIL;
    // The range is not checked here: an index for which GetSlideAt has no slide turns into S_FALSE
    // with a null slide, not into an error.
    return giveSlide(slide, m_slides->GetSlideAt(int(index)));
}

HRESULT CKpPresentation::InsertVisibleSlide(IKpSlide* slide, LONG index) {
    CKpSlide* own = ownSlide(slide);
    // A missing slide list gives E_INVALIDARG here and in AddSlideToPool, while the neighbouring
    // calls give E_FAIL for it.
    if (!m_slides || !own) return E_INVALIDARG;
    m_slides->InsertVisible(own, int(index));
    return S_OK;
}

HRESULT CKpPresentation::RemoveVisibleSlideAt(LONG index) {
    if (!m_slides) return E_FAIL;
    m_slides->RemoveVisibleAt(int(index));
    return S_OK;
}

HRESULT CKpPresentation::GetActiveSlide(IKpSlide** slide) {
    if (!slide) return E_POINTER;
    *slide = nullptr;
    if (!m_slides) return E_FAIL;
    return giveSlide(slide, m_slides->activeSlide());
}

HRESULT CKpPresentation::SetActiveSlide(IKpSlide* slide) {
    if (!m_slides) return E_FAIL;
    CKpSlide* own = ownSlide(slide);
    // Null is a valid argument and is passed on as "no active slide"; only a slide that is not the
    // canvas server's own is refused.
    if (slide && !own) return E_INVALIDARG;
    m_slides->SetActiveSlide(own);
    return S_OK;
}

HRESULT CKpPresentation::GetActiveSlideIndex(LONG* index) {
    if (!m_slides) return E_FAIL;
    return giveValue(index, LONG(m_slides->activeIndex()));
}

HRESULT CKpPresentation::SetActiveSlideIndex(LONG index) {
    if (!m_slides) return E_FAIL;
    m_slides->SetActiveIndex(int(index));
    return S_OK;
}

HRESULT CKpPresentation::SetSlideChangeAllowed(VARIANT_BOOL allowed) {
    if (!m_slides) return E_FAIL;
    // Compared with VARIANT_FALSE and not with VARIANT_TRUE, which is -1: a caller that passes 1
    // for true is understood too.
    m_slides->SetChangeAllowed(allowed != VARIANT_FALSE);
    return S_OK;
}

HRESULT CKpPresentation::SetSelectedThumbnails(const QList<int32_t>& indexes) {
    if (!m_slides) return E_FAIL;
    m_slides->SetSelectedThumbnails(std::vector<int32_t>(indexes.begin(), indexes.end()));
    return S_OK;
}

HRESULT CKpPresentation::GetSlidesDefaults(uint32_t* color, QString* backFile, QString* backFlash) {
    if (!m_slides) return E_FAIL;
    // Each out pointer may be null, so a caller can ask for the color alone. On E_FAIL none of
    // them has been written.
    if (color) *color = m_slides->slidesColor();
    if (backFile) *backFile = m_slides->slidesBackFile();
    if (backFlash) *backFlash = m_slides->slidesBackFlash();
    return S_OK;
}

HRESULT CKpPresentation::SetSlidesDefaults(uint32_t color, const QString& backFile, const QString& backFlash) {
    if (!m_slides) return E_FAIL;
    m_slides->SetSlidesDefaults(color, backFile, backFlash);
    return S_OK;
}

// Gives the caller a slide with one reference to release. Filling it and placing it are separate
// steps, through InitializeSlide, AddSlideToPool and InsertVisibleSlide.
HRESULT CKpPresentation::CreateSlide(IKpSlide** slide) {
    if (!slide) return E_POINTER;
    *slide = nullptr;
    if (!m_slides) return E_FAIL;
    CKpSlide* made = m_slides->CreateSlideObject();
    if (!made) return E_OUTOFMEMORY;
    *slide = static_cast<IKpSlide*>(made); // the creation reference becomes the caller's
    return S_OK;
}

HRESULT CKpPresentation::AddSlideToPool(IKpSlide* slide) {
    CKpSlide* own = ownSlide(slide);
    if (!m_slides || !own) return E_INVALIDARG;
    m_slides->AppendOwned(own);
    return S_OK;
}

// Hands out the present base and then moves the base on: with a base of 7 the caller gets 7 and
// the base is set to 8. Both pointers are checked first, so a failing call uses up no number.
HRESULT CKpPresentation::TakeSlideNumber(ULONG* number) {
    if (!number) return E_POINTER;
    if (!m_slides) return E_FAIL;
    *number = ULONG(m_slides->slideBase());
    m_slides->SetSlideBase(m_slides->slideBase() + 1);
    return S_OK;
}

HRESULT CKpPresentation::FireSlideChanged(const QString& type, const QString& source) {
    return Fire(kp::presentation_events::SlideChanged, {KpVariant(type), KpVariant(source)});
}

HRESULT CKpPresentation::GetDataFolder(QString* folder) { return giveValue(folder, m_dataFolder); }

HRESULT CKpPresentation::GetCanvasScreenSize(LONG* width, LONG* height) {
    // The size comes from a static function, so this works without a slide list and has no failing
    // path. InvalidateCanvas and MessageRouting rely on that and do not look at the result.
    const QSize screen = CKpSlide::ScreenSize();
    if (width) *width = screen.width();
    if (height) *height = screen.height();
    return S_OK;
}

// --- a slide -------------------------------------------------------------------------------

HRESULT CKpPresentation::InitializeSlide(IKpSlide* slide, ULONG number, const QString& type, uint32_t color,
                                         const QString& backFile, VARIANT_BOOL annotation, VARIANT_BOOL capture) {
    CKpSlide* own = ownSlide(slide);
    if (!own) return E_INVALIDARG;
    // The annotation mark is set before the slide is attached and initialized, so both steps
    // already find it. A false argument leaves the slide's mark as it is and does not clear it.
    if (annotation) own->SetAnnotation(true);
    own->AttachPresentation();
    own->InitializeSlide(number, type, color, backFile, capture != VARIANT_FALSE);
    return S_OK;
}

HRESULT CKpPresentation::GetSlideLook(IKpSlide* slide, uint32_t* color, QString* backFile, QString* backFlash) {
    CKpSlide* own = ownSlide(slide);
    if (!own) return E_INVALIDARG;
    if (color) *color = own->color();
    if (backFile) *backFile = own->backgroundFile();
    if (backFlash) *backFlash = own->flashFile();
    return S_OK;
}

HRESULT CKpPresentation::SetSlideColor(IKpSlide* slide, uint32_t color) {
    return onOwnSlide(slide, [&](CKpSlide* own) { own->SetSlideColor(color); });
}

HRESULT CKpPresentation::SetSlideBackFile(IKpSlide* slide, const QString& file) {
    return onOwnSlide(slide, [&](CKpSlide* own) { own->SetBackgroundFile(file); });
}

HRESULT CKpPresentation::SetSlideBackFlash(IKpSlide* slide, const QString& file) {
    return onOwnSlide(slide, [&](CKpSlide* own) { own->SetBackgroundFlash(file); });
}

HRESULT CKpPresentation::SetSlideMatrix(IKpSlide* slide, const QTransform& matrix) {
    return onOwnSlide(slide, [&](CKpSlide* own) { own->SetSlideMatrix(matrix); });
}

HRESULT CKpPresentation::SetSlideDisplayType(IKpSlide* slide, ImageDisplayType type) {
    return onOwnSlide(slide, [&](CKpSlide* own) { own->SetDisplayType(type); });
}

HRESULT CKpPresentation::SetSlideNetID(IKpSlide* slide, uint64_t netId) {
    return onOwnSlide(slide, [&](CKpSlide* own) { own->SetNetID(netId); });
}

HRESULT CKpPresentation::SetSlideNumber(IKpSlide* slide, ULONG number) {
    return onOwnSlide(slide, [&](CKpSlide* own) { own->SetSlideID(number); });
}

HRESULT CKpPresentation::ReadSlideXml(IKpSlide* slide, const kp::xml::Element& element,
                                      const kp::xml::Document& document, int32_t flags) {
    // This does not go through onOwnSlide because that helper answers S_OK whatever the change
    // did, and here the result of reading must reach the caller.
    CKpSlide* own = ownSlide(slide);
    if (!own) return E_INVALIDARG;
    return own->ReadXml(element, document, flags);
}

HRESULT CKpPresentation::GetSlideXml(IKpSlide* slide, int32_t flags, QString* xml) {
    if (!xml) return E_POINTER;
    // Emptied before the slide is checked, so a refused slide leaves an empty string and not the
    // text of an earlier call.
    xml->clear();
    CKpSlide* own = ownSlide(slide);
    if (!own) return E_INVALIDARG;
    *xml = own->GetXml(flags);
    return S_OK;
}

HRESULT CKpPresentation::GetItems(IKpSlide* slide, KpItemList list, QList<IKpPrimitiveItem*>* items) {
    if (!items) return E_POINTER;
    items->clear();
    CKpSlide* own = ownSlide(slide);
    if (!own || !own->itemList()) return E_FAIL;
    // The pointers are borrowed, without an AddRef for the caller. Whoever keeps one beyond the
    // next change of the slide must take a reference of its own.
    for (IKpPrimitiveItem* item :
         own->itemList()->items(list == itemListWhole ? CKpPrimitiveItems::List::All : CKpPrimitiveItems::List::Shown))
        items->append(item);
    return S_OK;
}

// --- a group item -----------------------------------------------------------------------------

HRESULT CKpPresentation::CollectGroupNetIDs(IKpPrimitiveItem* group, QList<uint64_t>* ids) {
    CKpGroupItem* own = ownGroup(group);
    // Unlike GetItems, this does not empty the caller's list before handing it on.
    if (!own || !ids) return E_INVALIDARG;
    return own->CollectChildNetIDs(*ids);
}

HRESULT CKpPresentation::RenewGroupNetIDs(IKpPrimitiveItem* group) {
    CKpGroupItem* own = ownGroup(group);
    if (!own) return E_INVALIDARG;
    own->RenewChildNetIDs();
    return S_OK;
}

HRESULT CKpPresentation::CountGroupItems(IKpPrimitiveItem* group, LONG* count) {
    CKpGroupItem* own = ownGroup(group);
    if (!own || !count) return E_INVALIDARG;
    // The count goes in as well as out: the caller's value is the starting total given to
    // CountChildItems, so it must be set, for instance to 0, before the call.
    int total = int(*count);
    own->CountChildItems(&total);
    *count = LONG(total);
    return S_OK;
}

HRESULT CKpPresentation::SetGroupNetIDs(IKpPrimitiveItem* group, const QList<uint64_t>& ids, qsizetype* position) {
    CKpGroupItem* own = ownGroup(group);
    if (!own) return E_INVALIDARG;
    own->SetChildNetIDs(ids, position);
    return S_OK;
}

// Gives the address of a member, not a copy: the presentation keeps owning the lists, and the
// pointer must not be deleted or used after the presentation is gone.
HRESULT CKpPresentation::GetEraserLists(KpEraserLists** lists) {
    if (!lists) return E_POINTER;
    *lists = &m_eraserLists;
    return S_OK;
}

HRESULT CKpPresentation::ClearEveryPenSelection() {
    ClearAllPenSelections();
    return S_OK;
}

HRESULT CKpPresentation::ResetPenTools() {
    ResetPenModules();
    return S_OK;
}

// Goes through every pen, since the same item can be in the selections of several pens. Without a
// module list, or without a pen count, there is nothing to go through, and the answer is S_OK.
HRESULT CKpPresentation::RemoveItemFromPenSelections(IKpPrimitiveItem* item) {
    if (!item) return E_INVALIDARG;
    if (!m_modules) return S_OK;
    int32_t pens = 0;
    if (FAILED(m_modules->GetDevicePenCount(&pens))) return S_OK;
    for (int32_t pen = 0; pen < pens; ++pen) {
        kp::ComPtr<IKpSelection> selection;
        // A pen without a selection is passed over and does not end the loop, so the pens after it
        // are still handled.
        if (FAILED(m_modules->get_Selection(pen, selection.put())) || !selection) continue;
        VARIANT_BOOL selected = VARIANT_FALSE;
        if (FAILED(selection->IsItemInSelection(item, &selected)) || !selected) continue;
        // Reached only when the selection has reported that it holds the item. The first failure
        // ends the loop, and later pens are then not visited.
        if (FAILED(selection->AddPrimitiveItem(VARIANT_FALSE, item, 0))) return E_FAIL;
    }
    return S_OK;
}

HRESULT CKpPresentation::InvalidateCanvas(VARIANT_BOOL erase) {
    LONG width = 0, height = 0;
    GetCanvasScreenSize(&width, &height);
    return RepaintRect(0, 0, float(width), float(height), erase);
}

// Searches the pool of owned slides and not the visible list, so an item on a slide that is not
// shown is found too. The caller gets one reference.
HRESULT CKpPresentation::FindItemInPool(uint64_t netId, IKpPrimitiveItem** item) {
    if (!item) return E_POINTER;
    *item = nullptr;
    CKpSlides* list = slides();
    if (!list) return S_FALSE;
    const std::vector<CKpSlide*>& pool = list->owned();
    // Walked from the back: if two slides hold an item with the same NetID, the slide later in the
    // pool wins.
    for (auto it = pool.rbegin(); it != pool.rend(); ++it) {
        // The pool may hold null entries and slides without an item list; both are skipped.
        CKpPrimitiveItems* items = *it ? (*it)->itemList() : nullptr;
        IKpPrimitiveItem* found = items ? items->FindItemByNetID(CKpPrimitiveItems::List::All, netId) : nullptr;
        if (!found) continue;
        found->AddRef();
        *item = found;
        return S_OK;
    }
    return S_FALSE;
}

HRESULT CKpPresentation::SetSlideTextureLines(IKpSlide* slide, const QString& xml) {
    CKpSlide* own = ownSlide(slide);
    if (!own) return E_INVALIDARG;
    own->lineSet().LoadXml(xml, 1);
    return S_OK;
}

HRESULT CKpPresentation::NotifyThumbnailBoard(const QString& notice, LONG index) {
    if (m_thumbnailListeners.empty()) return S_FALSE;
    // A listener may remove itself while it hears the notice.
    const auto listeners = m_thumbnailListeners;
    // The loop runs over the copy, so a listener removed during this round by another one is still
    // called once more, and one added during it waits for the next notice.
    for (const auto& [owner, listener] : listeners) listener(notice, int(index));
    return S_OK;
}

void CKpPresentation::AddThumbnailListener(const void* owner,
                                           std::function<void(const QString& notice, int index)> listener) {
    // Removing first keeps at most one listener for each owner: a second call replaces the first,
    // and a call with an empty function only unregisters.
    RemoveThumbnailListener(owner);
    if (listener) m_thumbnailListeners.emplace_back(owner, std::move(listener));
}

void CKpPresentation::RemoveThumbnailListener(const void* owner) {
    std::erase_if(m_thumbnailListeners, [owner](const auto& entry) { return entry.first == owner; });
}

HRESULT CKpPresentation::RemoveNetworkSink(IDispatch* sink) {
    if (!sink) return E_POINTER;
    kp::ComPtr<IEnumConnections> connections;
    if (FAILED(m_networkEvents.EnumConnections(connections.put())) || !connections) return E_FAIL;
    // Cookies are collected first and disconnected after the walk, so the connection list does not
    // change while it is being enumerated. A sink connected twice yields two cookies and loses
    // both connections.
    std::vector<DWORD> cookies;
    CONNECTDATA data{};
    ULONG fetched = 0;
    while (connections->Next(1, &data, &fetched) == S_OK && fetched == 1) {
        if (static_cast<void*>(data.pUnk) == static_cast<void*>(static_cast<IUnknown*>(sink)))
            cookies.push_back(data.dwCookie);
        // Next hands over a reference with each connection, so it is released whether or not the
        // sink matched.
        data.pUnk->Release();
    }
    for (DWORD cookie : cookies) m_networkEvents.Unadvise(cookie);
    // S_FALSE says that the sink was not found among the connections.
    return cookies.empty() ? S_FALSE : S_OK;
}

HRESULT CKpPresentation::GetNetworkSinks(QList<kp::ComPtr<IDispatch>>* sinks) {
    if (!sinks) return E_POINTER;
    sinks->clear();
    m_networkEvents.forEach([&](IDispatch* sink) {
        // Each entry holds its own reference, so the caller can still use a sink that disconnects
        // after the list was made.
        sinks->append(kp::ComPtr<IDispatch>(sink));
        return S_OK;
    });
    return S_OK;
}
