/*
 * Implements an item made of other items, which answers most requests by walking its children:
 * bounds, painting, flags, transforms, picking, handles, attached files and pixel erasing. The
 * children sit in m_groupItems, a range made on demand, and each child points back to the group as
 * its parent. Saving writes the children either nested inside the group or as a list of NetIDs;
 * the list form loads in two steps, ItemFromXmlElement first and BindChildrenByNetID once the
 * items exist. The recursive walks share one depth count per thread, which stops runaway nesting.
 */
#include "canvas/items/KpGroupItem.h"

#include "canvas/commands/KpCommandImpl.h"
#include "canvas/commands/KpCommandsBuffer.h"
#include "canvas/document/KpPresentation.h"
#include "canvas/document/KpSlide.h"
#include "canvas/document/KpSlides.h"
#include "canvas/items/KpItemRangeBasic.h"
#include "canvas/items/KpPrimitiveItems.h"
#include "helpers/KpHelperSystem.h"
#include "helpers/KpHelperXml.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpSelection.h"
#include "interfaces/IKpTransform.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcGroup, "kp.canvas.group")

namespace {
// Depth of group reading and painting now running, against runaway nesting.
thread_local int g_depth = 0;
// One count serves every operation that makes a guard, so a bounds query started while a group is
// loading adds to the same depth. The constructor counts even when it refuses and the destructor
// takes that back, so a caller only has to test ok and return.
struct DepthGuard {
    bool ok;
    DepthGuard() : ok(++g_depth <= CKpGroupItem::kMaxNesting) {}
    ~DepthGuard() { --g_depth; }
};

// Gives the implementation object behind an item, or null when the item is no group. The type text
// must be tested before the cast, because GetCOMObj hands out an untyped pointer. Callers use the
// result without releasing it.
CKpGroupItem* asGroup(IKpPrimitiveItem* item) {
    if (!item) return nullptr;
    QString type;
    item->get_Type(&type);
    if (type != QLatin1String("KpGroupItem")) return nullptr;
    void* object = nullptr;
    item->GetCOMObj(&object);
    return static_cast<CKpGroupItem*>(object);
}
} // namespace

// asGroup and the loader's test for nested groups compare with this same text, so it has to change
// in all of these places together.
CKpGroupItem::CKpGroupItem() { m_typeName = QStringLiteral("KpGroupItem"); }

// m_groupItems is a bare pointer that owns one reference, taken in ensureRange or put_GroupItems.
CKpGroupItem::~CKpGroupItem() {
    if (m_groupItems) m_groupItems->Release();
}

// The output is cleared before anything can fail, and detach passes the new group's single
// reference to the caller. The presentation is kept as a plain pointer.
HRESULT CKpGroupItem::Create(CKpPresentation* presentation, IKpPrimitiveItem** item) {
    if (!item) return E_INVALIDARG;
    *item = nullptr;
    kp::ComPtr<CKpGroupItem> group = CKpGroupItem::create();
    if (!group) return E_OUTOFMEMORY;
    group->m_presentation = presentation;
    *item = static_cast<IKpPrimitiveItem*>(group.detach());
    return S_OK;
}

// Makes the range the first time a child is to be added; later calls change nothing. The reference
// that detach gives up now belongs to m_groupItems.
HRESULT CKpGroupItem::ensureRange() {
    if (m_groupItems) return S_OK;
    kp::ComPtr<CKpItemRangeBasic> range = CKpItemRangeBasic::create();
    if (!range) return E_OUTOFMEMORY;
    m_groupItems = static_cast<IKpPrimitiveItemRange*>(range.detach());
    return S_OK;
}

// Returns a snapshot, so a caller may change the range while it loops. The pointers are borrowed:
// the ComPtr drops its reference at the end of each turn, so an entry stays valid only as long as
// the range or someone else holds the item. A child that cannot be fetched is left out.
std::vector<IKpPrimitiveItem*> CKpGroupItem::children() const {
    std::vector<IKpPrimitiveItem*> out;
    if (!m_groupItems) return out;
    ULONG count = 0;
    m_groupItems->get_Count(&count);
    for (ULONG i = 0; i < count; ++i) {
        kp::ComPtr<IKpPrimitiveItem> child;
        KpVariant index = KpVariant(int32_t(i));
        index.changeTypeInPlace(VT_INT);
        if (SUCCEEDED(m_groupItems->GetItem(index, child.put())) && child) out.push_back(child.get());
    }
    return out;
}

// Null answers true, which lets AddChild refuse it through the same test. The child is queried for
// IKpPrimitiveItem first so that the comparisons are made on the same interface. If group A holds
// group B, adding A to B starts at B, finds A one step up and is refused.
bool CKpGroupItem::wouldCycle(IKpPrimitiveItem* child) {
    IKpPrimitiveItem* self = static_cast<IKpPrimitiveItem*>(this);
    if (!child) return true;
    kp::ComPtr<IKpPrimitiveItem> c = kp::query<IKpPrimitiveItem>(child);
    if (c.get() == self) return true;
    // The child must not be this group or one of the groups above it.
    kp::ComPtr<IKpPrimitiveItem> up;
    self->get_ParentGroup(up.put());
    // The step limit ends the walk even when the parent links themselves form a loop.
    for (int depth = 0; up && depth <= kMaxNesting; ++depth) {
        if (up.get() == c.get()) return true;
        kp::ComPtr<IKpPrimitiveItem> next;
        up->get_ParentGroup(next.put());
        up = next;
    }
    return false;
}

// Counts the groups above this one: 0 for a group with no parent, 1 for a group directly inside
// it. The count stops at kMaxNesting + 1, so a looping parent chain cannot hang it.
int CKpGroupItem::nestingDepth() {
    int depth = 0;
    kp::ComPtr<IKpPrimitiveItem> up;
    static_cast<IKpPrimitiveItem*>(this)->get_ParentGroup(up.put());
    while (up && depth <= kMaxNesting) {
        ++depth;
        kp::ComPtr<IKpPrimitiveItem> next;
        up->get_ParentGroup(next.put());
        up = next;
    }
    return depth;
}

// Both refusals come before any change, so a refused child keeps its parent and the range stays as
// it was. The depth limit concerns only children that are groups themselves; a plain item may be
// added at whatever depth this group has.
HRESULT CKpGroupItem::AddChild(IKpPrimitiveItem* child) {
    if (wouldCycle(child)) return E_INVALIDARG;
    if (CKpGroupItem* g = asGroup(child); g && nestingDepth() + 1 >= kMaxNesting) return E_INVALIDARG;
    if (HRESULT hr = ensureRange(); FAILED(hr)) return hr;
    child->put_ParentGroup(static_cast<IKpPrimitiveItem*>(this));
    return m_groupItems->AddPrimitiveItem(VARIANT_TRUE, child);
}

// The parent link is cleared before the removal, because taking the child out of the range may
// drop its last reference. The loop runs over the snapshot from children(), so the shrinking range
// does not disturb it.
void CKpGroupItem::ReleaseChildren() {
    if (!m_groupItems) return;
    for (IKpPrimitiveItem* child : children()) {
        child->put_ParentGroup(nullptr);
        m_groupItems->AddPrimitiveItem(VARIANT_FALSE, child);
    }
}

HRESULT CKpGroupItem::Clearup() {
    // Children hold their group: letting go of them breaks the cycle.
    ReleaseChildren();
    return S_OK;
}

// The first child's box is taken as it is; later ones join only if both sides exceed 1e-6. Boxes
// (0, 0, 10, 10) and (20, 0, 5, 5) give (0, 0, 25, 10). A group without children, or one nested
// too deep, gives a null rectangle with S_OK.
HRESULT CKpGroupItem::GetBoundRect(QRectF* result) {
    if (!result) return E_POINTER;
    *result = QRectF();
    DepthGuard guard;
    if (!guard.ok) return S_OK;
    bool first = true;
    for (IKpPrimitiveItem* child : children()) {
        float x = 0, y = 0, w = 0, h = 0;
        child->GetBoundingBox(&x, &y, &w, &h);
        const QRectF r(x, y, w, h);
        if (first) {
            *result = r;
            first = false;
        } else if (w > 1e-6f && h > 1e-6f) {
            *result = result->united(r);
        }
    }
    return S_OK;
}

// Handing in the range already held leaves the references alone and only selects the children. A
// different range is referenced before the old one is released, and null leaves the group without
// children. Parent links are not set here: whoever fills the range must do that, as AddChild and
// copyGroup do.
HRESULT CKpGroupItem::put_GroupItems(IKpPrimitiveItemRange* range) {
    if (range != m_groupItems) {
        if (range) range->AddRef();
        if (m_groupItems) m_groupItems->Release();
        m_groupItems = range;
    }
    for (IKpPrimitiveItem* child : children())
        child->put_StateType(StateSelect);
    return S_OK;
}

// A group without children keeps its old state and answers S_FALSE.
HRESULT CKpGroupItem::put_StateType(StateType state) {
    const auto kids = children();
    if (kids.empty()) return S_FALSE;
    m_state = state;
    for (IKpPrimitiveItem* child : kids)
        child->put_StateType(state);
    return S_OK;
}

// Children paint in range order, so a later one covers an earlier one where they overlap. A nested
// group comes back into this method, which is what the depth guard counts.
HRESULT CKpGroupItem::PerformItemPaint(QPainter* painter, float x, float y, float width, float height) {
    DepthGuard guard;
    if (!guard.ok) return E_FAIL;
    for (IKpPrimitiveItem* child : children())
        child->PerformItemPaint(painter, x, y, width, height);
    return S_OK;
}

// Shared body of Clone and Mirror; the callback makes the copy of one child. Each copy gets new
// ids, enters the slide's lists, is drawn and is collected in a range, and then a new group is put
// around the range. A child that cannot be copied is left out and the rest go on. With mirror set,
// the new group also gets ids of its own here and its area is redrawn.
template <class F>
HRESULT CKpGroupItem::copyGroup(F&& copy, bool mirror, IKpPrimitiveItem** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    CKpSlides* slides = m_presentation ? m_presentation->slides() : nullptr;
    CKpSlide* slide = slides ? slides->activeSlide() : nullptr;
    CKpPrimitiveItems* list = slide ? slide->itemList() : nullptr;
    if (!list) return E_FAIL;
    IKpSlide* islide = static_cast<IKpSlide*>(slide);
    kp::ComPtr<IKpPrimitiveItemRange> range;
    if (FAILED(static_cast<IKpPresentation*>(m_presentation)->GetCommandItemRange(range.put())) || !range)
        return E_FAIL;
    DepthGuard guard;
    if (!guard.ok) return E_FAIL;
    // Holds a reference to each copy until the end, while the copies are moved between the lists.
    std::vector<kp::ComPtr<IKpPrimitiveItem>> copies;
    for (IKpPrimitiveItem* child : children()) {
        kp::ComPtr<IKpPrimitiveItem> made;
        if (FAILED(copy(child, made.put())) || !made) continue;
        // The new id has to be in place before the insertion: the copies are looked up by NetID
        // further down, and one that shared its source's id could lead to the source being taken
        // out instead.
        made->put_NetID(KpHelperSystem::GetTimeNanoseconds());
        made->put_ID(m_presentation->NextItemId());
        list->InsertItemAt(made.get(), -1, CKpPrimitiveItems::List::All);
        list->InsertItemAt(made.get(), -1, CKpPrimitiveItems::List::Shown);
        m_presentation->DrawItemAndNotifySlide(islide, made.get(), VARIANT_FALSE);
        range->AddPrimitiveItem(VARIANT_TRUE, made.get());
        copies.push_back(made);
    }
    kp::ComPtr<IKpPrimitiveItem> group;
    if (FAILED(Create(m_presentation, group.put())) || !group) return E_OUTOFMEMORY;
    if (mirror) {
        group->put_NetID(KpHelperSystem::GetTimeNanoseconds());
        group->put_ID(m_presentation->NextItemId());
    }
    // Once a copy belongs to the new group it leaves the Shown list, since the group paints it
    // from now on. It stays in the All list.
    for (const auto& made : copies) {
        made->put_ParentGroup(group.get());
        uint64_t id = 0;
        made->get_NetID(&id);
        int index = -1;
        if (list->FindItemByNetID(CKpPrimitiveItems::List::Shown, id, &index))
            list->RemoveItemAt(CKpPrimitiveItems::List::Shown, index);
    }
    // Has to come before the flags and the bounding box below, because both work through the new
    // group's children.
    group->put_GroupItems(range.get());
    void* object = nullptr;
    group->GetCOMObj(&object);
    auto* g = static_cast<CKpGroupItem*>(object);
    // The setters pass this group's stored flags on to the copied children; assigning the fields
    // alone would leave the children behind.
    g->put_Visible(m_visible);
    g->put_LockIn(m_lockIn);
    g->put_InfiniteClone(m_infiniteClone);
    if (mirror) {
        float x = 0, y = 0, w = 0, h = 0;
        group->GetBoundingBox(&x, &y, &w, &h);
        m_presentation->InvalidateSlideRect(islide, x, y, w, h, VARIANT_TRUE);
    }
    *out = group.detach();
    return S_OK;
}

HRESULT CKpGroupItem::Clone(float xOffset, float yOffset, IKpPrimitiveItem** copy) {
    return copyGroup([&](IKpPrimitiveItem* child, IKpPrimitiveItem** made) { return child->Clone(xOffset, yOffset, made); },
                     false, copy);
}

HRESULT CKpGroupItem::Mirror(DirectionType direction, float xRef, float yRef, IKpPrimitiveItem** copy) {
    return copyGroup(
        [&](IKpPrimitiveItem* child, IKpPrimitiveItem** made) { return child->Mirror(direction, xRef, yRef, made); },
        true, copy);
}

// The first child alone decides: if it reports ItemFlagUniformScale the group does too, with S_OK.
// Otherwise the flag is ItemFlagNormal and the answer S_FALSE, also for an empty group.
HRESULT CKpGroupItem::GetItemFlag(const QString&, ItemFlagType* flag) {
    if (flag) *flag = ItemFlagNormal;
    const auto kids = children();
    if (kids.empty()) return S_FALSE;
    ItemFlagType first = ItemFlagNormal;
    kids.front()->GetItemFlag(QString(), &first);
    if (first != ItemFlagUniformScale) return S_FALSE;
    if (flag) *flag = ItemFlagUniformScale;
    return S_OK;
}

// A logical AND over the children that stops at the first false. Children without the properties
// facet do not count, so a group with no children answers true, while one nested too deep answers
// false. The value starts as true, so a getter that leaves it untouched does not turn the result.
VARIANT_BOOL CKpGroupItem::allChildren(HRESULT (IKpItemProperties::*get)(VARIANT_BOOL*)) {
    DepthGuard guard;
    if (!guard.ok) return VARIANT_FALSE;
    for (IKpPrimitiveItem* child : children()) {
        kp::ComPtr<IKpItemProperties> properties = kp::query<IKpItemProperties>(child);
        if (!properties) continue;
        VARIANT_BOOL value = VARIANT_TRUE;
        ((*properties).*get)(&value);
        if (!value) return VARIANT_FALSE;
    }
    return VARIANT_TRUE;
}

// Makes a getter and setter pair. The getter asks the children again each time and stores the
// outcome in the field: with one visible and one hidden child, get_Visible gives false. The setter
// turns any nonzero value into VARIANT_TRUE, stores it and passes it to each child with the
// properties facet; nested groups hand it further down the same way. With refuseEqual, a value
// equal to the stored field ends in S_FALSE before a child is reached.
#define KP_GROUP_FLAG(Name, field, refuseEqual)                                                                    \
    HRESULT CKpGroupItem::get_##Name(VARIANT_BOOL* value) {                                                        \
        if (!value) return E_POINTER;                                                                              \
        field = allChildren(&IKpItemProperties::get_##Name);                                                       \
        *value = field;                                                                                            \
        return S_OK;                                                                                               \
    }                                                                                                              \
    HRESULT CKpGroupItem::put_##Name(VARIANT_BOOL value) {                                                         \
        value = value ? VARIANT_TRUE : VARIANT_FALSE;                                                              \
        if (refuseEqual && value == field) return S_FALSE;                                                         \
        field = value;                                                                                             \
        DepthGuard guard;                                                                                          \
        if (!guard.ok) return E_FAIL;                                                                              \
        for (IKpPrimitiveItem* child : children())                                                                 \
            if (kp::ComPtr<IKpItemProperties> p = kp::query<IKpItemProperties>(child)) p->put_##Name(value);       \
        return S_OK;                                                                                               \
    }
// LockIn passes false, so its setter reaches the children even when the stored value already
// matches. TransformLockedChildren depends on such repeated switching.
KP_GROUP_FLAG(Visible, m_visible, true)
KP_GROUP_FLAG(LockIn, m_lockIn, false)
KP_GROUP_FLAG(InfiniteClone, m_infiniteClone, true)
#undef KP_GROUP_FLAG

namespace {
// Calls f with the transform facet of every child that has one.
template <class F>
HRESULT eachTransform(const std::vector<IKpPrimitiveItem*>& kids, F&& f) {
    // The guard sits here because a nested group's transform calls come through this function
    // again. The results of the single calls are not gathered: S_OK only says that the children
    // were reached.
    DepthGuard guard;
    if (!guard.ok) return E_FAIL;
    for (IKpPrimitiveItem* child : kids)
        if (kp::ComPtr<IKpTransform> t = kp::query<IKpTransform>(child)) f(t.get());
    return S_OK;
}
} // namespace

HRESULT CKpGroupItem::BeginTransform(TransformType kind, LONG reserved) {
    return eachTransform(children(), [&](IKpTransform* t) { t->BeginTransform(kind, reserved); });
}
HRESULT CKpGroupItem::EndTransform(TransformType kind, LONG reserved) {
    return eachTransform(children(), [&](IKpTransform* t) { t->EndTransform(kind, reserved); });
}
HRESULT CKpGroupItem::Translate(float dx, float dy, int32_t update) {
    return eachTransform(children(), [&](IKpTransform* t) { t->Translate(dx, dy, update); });
}
// The children all get the same centre, so the group scales as one picture instead of each child
// about its own middle. Rotate works the same way.
HRESULT CKpGroupItem::Scale(float cx, float cy, float sx, float sy, int32_t update) {
    return eachTransform(children(), [&](IKpTransform* t) { t->Scale(cx, cy, sx, sy, update); });
}
HRESULT CKpGroupItem::Rotate(float cx, float cy, float angle, int32_t update) {
    return eachTransform(children(), [&](IKpTransform* t) { t->Rotate(cx, cy, angle, update); });
}
HRESULT CKpGroupItem::Flip(VARIANT_BOOL horizontal, VARIANT_BOOL inPlace, float xRef, float yRef, int32_t update) {
    // Tests the stored field, which holds what get_LockIn or put_LockIn last left there; the
    // children are not asked again. The other transforms here are passed on without this test.
    if (m_lockIn) return S_FALSE;
    return eachTransform(children(), [&](IKpTransform* t) { t->Flip(horizontal, inPlace, xRef, yRef, update); });
}
HRESULT CKpGroupItem::GetTransformFlag(VARIANT_BOOL* flag) {
    if (!flag) return E_POINTER;
    *flag = VARIANT_FALSE;
    return S_OK;
}

// Adds to *count without resetting it, so that nested groups can share one total; an outside
// caller has to start it at 0. A nested group counts itself as well as its members: one line plus
// a group of two gives 1 + 1 + 2 = 4.
int CKpGroupItem::CountChildItems(int* count) {
    int local = 0;
    int& total = count ? *count : local;
    DepthGuard guard;
    if (!guard.ok) return total;
    for (IKpPrimitiveItem* child : children()) {
        ++total;
        if (CKpGroupItem* g = asGroup(child)) g->CountChildItems(&total);
    }
    return total;
}

// Hands out ids depth first, each group before its members, with one position shared by all
// levels. For a line and a nested group of two, the ids 11, 12, 13, 14 go to the line, the group
// and then its two members. CollectChildNetIDs lists ids in the same order, so a list taken from
// one group fits another of the same shape. When the list runs out, the remaining children keep
// their ids.
void CKpGroupItem::SetChildNetIDs(const QList<uint64_t>& list, qsizetype* position) {
    qsizetype local = 0;
    qsizetype& at = position ? *position : local;
    DepthGuard guard;
    if (!guard.ok) return;
    for (IKpPrimitiveItem* child : children()) {
        if (at >= list.size()) return;
        child->put_NetID(list[at++]);
        if (CKpGroupItem* g = asGroup(child)) g->SetChildNetIDs(list, &at);
    }
}

// Renews the ids of everything below this group but not its own, which is left to the caller; a
// nested group gets its new id from the level above.
void CKpGroupItem::RenewChildNetIDs() {
    DepthGuard guard;
    if (!guard.ok) return;
    for (IKpPrimitiveItem* child : children()) {
        child->put_NetID(KpHelperSystem::GetTimeNanoseconds());
        if (CKpGroupItem* g = asGroup(child)) g->RenewChildNetIDs();
    }
}

namespace {
// Asks the children's pick facets in order up to the first that answers
// true; then every child is selected, or unselected when none answered true.
template <class F>
HRESULT pickChildren(const std::vector<IKpPrimitiveItem*>& kids, VARIANT_BOOL* result, F&& pick) {
    if (!result) return E_POINTER;
    *result = VARIANT_FALSE;
    DepthGuard guard;
    if (!guard.ok) return E_FAIL;
    // A child without the facet, or whose call fails, counts as a miss. A nested group runs this
    // same function and sets its own members' state first; the loop below then overrides that, so
    // the outer group's answer is the one that lasts.
    for (IKpPrimitiveItem* child : kids) {
        kp::ComPtr<IKpPickOperation> facet = kp::query<IKpPickOperation>(child);
        VARIANT_BOOL hit = VARIANT_FALSE;
        if (facet && SUCCEEDED(pick(facet.get(), &hit)) && hit) {
            *result = VARIANT_TRUE;
            break;
        }
    }
    for (IKpPrimitiveItem* child : kids)
        child->put_StateType(*result ? StateSelect : StateUnselect);
    return S_OK;
}
} // namespace

HRESULT CKpGroupItem::HitTest(float x, float y, VARIANT_BOOL* result) {
    return pickChildren(children(), result, [&](IKpPickOperation* p, VARIANT_BOOL* hit) { return p->HitTest(x, y, hit); });
}

HRESULT CKpGroupItem::PickByRegion(const QPainterPath* region, VARIANT_BOOL* picked) {
    // Cleared before the region is tested, so a null region also leaves a definite "not picked".
    if (picked) *picked = VARIANT_FALSE;
    if (!region) return E_POINTER;
    return pickChildren(children(), picked,
                        [&](IKpPickOperation* p, VARIANT_BOOL* hit) { return p->PickByRegion(region, hit); });
}

// Gathers the ids of the whole tree and checks on the way that they are unique. The list is shared
// by all levels and is not cleared at the start, so ids the caller already put in count as taken.
// A child carrying its own group's id fails as well. After E_FAIL the list holds the ids found up
// to that point.
HRESULT CKpGroupItem::CollectChildNetIDs(QList<uint64_t>& list) {
    DepthGuard guard;
    if (!guard.ok) return E_FAIL;
    for (IKpPrimitiveItem* child : children()) {
        uint64_t id = 0;
        child->get_NetID(&id);
        if (id == uint64_t(m_netId) || list.contains(id)) return E_FAIL;
        list.append(id);
        if (CKpGroupItem* g = asGroup(child))
            if (FAILED(g->CollectChildNetIDs(list))) return E_FAIL;
    }
    return S_OK;
}

// Several items may carry the same id, so each id maps to a list that keeps the order of the
// input. Building the map once lets a caller bind many groups without searching all items for
// each.
CKpGroupItem::ItemsByNetID CKpGroupItem::GroupByNetID(const std::vector<IKpPrimitiveItem*>& items) {
    ItemsByNetID byId;
    byId.reserve(items.size());
    for (IKpPrimitiveItem* item : items) {
        uint64_t itemId = 0;
        item->get_NetID(&itemId);
        byId[itemId].push_back(item);
    }
    return byId;
}

HRESULT CKpGroupItem::BindChildrenByNetID(const std::vector<IKpPrimitiveItem*>& items) {
    return BindChildrenByNetID(GroupByNetID(items));
}

// Second step of loading by id, to be run after ItemFromXmlElement has filled m_childNetIDs and
// the items exist. Children join in the order of the ids, not of the items, and an id without an
// item is passed over. Items that already have a parent are skipped, so a second run adds nothing
// twice and an item stays with the first group that claims it.
HRESULT CKpGroupItem::BindChildrenByNetID(const ItemsByNetID& items) {
    if (HRESULT hr = ensureRange(); FAILED(hr)) return hr;
    for (uint64_t id : m_childNetIDs) {
        const auto found = items.find(id);
        if (found == items.end()) continue;
        for (IKpPrimitiveItem* item : found->second) {
            kp::ComPtr<IKpPrimitiveItem> parent;
            item->get_ParentGroup(parent.put());
            if (parent) continue; // already in a group
            if (FAILED(AddChild(item))) qCWarning(lcGroup) << "group" << m_netId << "refuses child" << id;
        }
    }
    return S_OK;
}

HRESULT CKpGroupItem::ItemToXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                                       SaveFileOption option) {
    // A failure here does not stop the children from being written; it is returned at the very
    // end.
    HRESULT hr = SaveItemAttributes(document, element, option);
    DepthGuard guard;
    if (!guard.ok) return E_FAIL;
    // Without slides the version counts as 4, which selects the nested form. Versions below 3 get
    // the id list unless the save is for pasting.
    const int version = (m_presentation && m_presentation->slides()) ? m_presentation->slides()->documentVersion() : 4;
    if ((option & savePasteInformation) || version >= 3) {
        kp::xml::Element sons = document.createElement("GroupSonItems");
        if (sons.isNull()) return E_FAIL;
        for (IKpPrimitiveItem* child : children()) {
            QString type;
            child->get_Type(&type);
            kp::ComPtr<IKpStorage> storage = kp::query<IKpStorage>(child);
            if (!storage) continue;
            // The child's type text becomes the tag name, and the loader creates the child from
            // that tag.
            kp::xml::Element ce = document.createElement(type);
            storage->ToXmlElement(document, ce, option);
            sons.appendChild(ce);
        }
        element.appendChild(sons);
    } else {
        QList<uint64_t> ids;
        for (IKpPrimitiveItem* child : children()) {
            uint64_t id = 0;
            child->get_NetID(&id);
            // An id shared by several children is written once; BindChildrenByNetID takes in all
            // items with that id anyway.
            if (!ids.contains(id)) ids.append(id);
        }
        KpHelperXml::SetAttrInt64List(element, "GroupNetIDs", ids);
    }
    return hr;
}

HRESULT CKpGroupItem::ItemFromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                                         LoadFileOption option) {
    HRESULT hr = LoadItemAttributes(document, element, option);
    if (FAILED(hr)) return hr;
    DepthGuard guard;
    if (!guard.ok) {
        qCWarning(lcGroup) << "group nesting deeper than" << kMaxNesting << "refused";
        return E_FAIL;
    }
    CKpSlides* slides = m_presentation ? m_presentation->slides() : nullptr;
    const int version = slides ? slides->documentVersion() : 4;
    m_childNetIDs.clear();
    // Picks the form to read. Pasting takes the nested children whatever the version. Otherwise
    // they are read only from version 3 on and not for network loads: version 4 from a file
    // creates the children here, while version 4 from the network, or version 2, only notes their
    // ids.
    if ((option & loadPasteInformation) || (version >= 3 && !(option & loadNetworkInformation))) {
        const kp::xml::Element sons = element.firstChildElement("GroupSonItems");
        if (sons.isNull()) return E_FAIL;
        if (FAILED(ensureRange())) return E_OUTOFMEMORY;
        CKpSlide* target = nullptr;
        // Climbs to the enclosing Slide element so that the children land on the slide being
        // loaded, which need not be the active one. The active slide is used when there is no such
        // element or its id finds no slide.
        for (kp::xml::Element up = element.parent(); up; up = up.parent()) {
            if (up.isElement() && up.tagName() == QLatin1String("Slide")) {
                uint64_t slideId = 0;
                KpHelperXml::GetAttrInt64(up, "NetID", slideId);
                if (slides) target = slides->FindOwnedSlideByNetID(slideId);
                break;
            }
        }
        if (!target && slides) target = slides->activeSlide();
        CKpPrimitiveItems* list = target ? target->itemList() : nullptr;
        if (!list) return E_FAIL;
        // Everything this group (and the groups inside it) puts into the
        // slide's list is appended after this point.
        const int placedFrom = list->GetItemCount(CKpPrimitiveItems::List::All);
        // Runs from the end so that a removal does not shift the entries still to come: with
        // placedFrom 5 and eight items it takes 7, 6 and 5. Clearup comes first so that a placed
        // group lets go of its members, and Release comes last so that the item is still alive
        // while it is taken out of the list.
        auto takeBackPlaced = [&] {
            const auto all = list->items(CKpPrimitiveItems::List::All);
            for (int i = int(all.size()) - 1; i >= placedFrom; --i) {
                IKpPrimitiveItem* placed = all[size_t(i)];
                placed->Clearup();
                placed->put_ParentGroup(nullptr);
                list->RemoveItemAt(CKpPrimitiveItems::List::All, i);
                placed->Release();  // the list's reference
            }
        };
        for (kp::xml::Element ce = sons.firstChildElement(); ce; ce = ce.nextSiblingElement()) {
            kp::ComPtr<IKpPrimitiveItem> child;
            m_presentation->CreateItemByName(ce.tagName(), child.put());
            if (!child) m_presentation->CreateItemToKeep(ce.tagName(), child.put());  // kept as it stands
            kp::ComPtr<IKpStorage> storage = kp::query<IKpStorage>(child.get());
            if (!child || !storage) {
                qCWarning(lcGroup) << "group child of unknown type" << ce.tagName() << "skipped";
                continue;
            }
            if (FAILED(storage->FromXmlElement(document, ce, option))) {
                // A nested group that cannot be read (too deep, broken) fails the whole group.
                if (ce.tagName() == QLatin1String("KpGroupItem")) {
                    // Undoes three things in turn: the members this group already took, those the
                    // broken child had gathered, and the entries placed in the slide's list. The
                    // broken child itself is in neither the range nor the list yet. An enclosing
                    // group gets E_FAIL and does the same at its own level.
                    ReleaseChildren();
                    child->Clearup();
                    takeBackPlaced();
                    return E_FAIL;
                }
                // A plain child that cannot be read is dropped and the group goes on without it.
                continue;
            }
            // Only a child that the group accepted enters the slide's list, and only the All list,
            // because the group does the painting. A nested group has read its members by now, so
            // they stand before it in the list.
            if (FAILED(AddChild(child.get()))) continue;
            list->InsertItemAt(child.get(), -1, CKpPrimitiveItems::List::All);
        }
        // Passes the range the group already holds, so no reference changes. The selected state
        // this gives the children is replaced by StateStatic in the loop below.
        put_GroupItems(m_groupItems);
        for (IKpPrimitiveItem* child : children()) {
            child->put_StateType(StateStatic);
            // The group's own flags override whatever each child read from its element, so group
            // and children start out in agreement.
            if (kp::ComPtr<IKpItemProperties> p = kp::query<IKpItemProperties>(child)) {
                p->put_Visible(m_visible);
                p->put_LockIn(m_lockIn);
                p->put_InfiniteClone(m_infiniteClone);
            }
        }
        return S_OK;
    }
    // No item is created on this path; the ids wait in m_childNetIDs for BindChildrenByNetID.
    KpHelperXml::GetAttrInt64List(element, "GroupNetIDs", m_childNetIDs);
    if (!m_childNetIDs.isEmpty()) return S_OK;
    // Without an id list, the ids are read from the nested child elements instead. An id of 0
    // counts as missing. If the element is there but holds no usable id, the load still succeeds
    // with an empty list.
    const kp::xml::Element sons = element.firstChildElement("GroupSonItems");
    if (sons.isNull()) return E_FAIL;
    for (kp::xml::Element ce = sons.firstChildElement(); ce; ce = ce.nextSiblingElement()) {
        uint64_t id = 0;
        KpHelperXml::GetAttrInt64(ce, "NetID", id);
        if (id) m_childNetIDs.append(id);
    }
    return S_OK;
}

// Works in a fixed order: the group leaves the pen's selection, the command dissolves it, and the
// former members then enter that selection. If no pen holds the group, or there are no modules,
// the selection steps fall away and the rest runs the same.
HRESULT CKpGroupItem::UnGroup(IKpPrimitiveItemRange** range) {
    if (range) *range = nullptr;
    if (!m_presentation) return E_FAIL;
    IKpPresentation* presentation = static_cast<IKpPresentation*>(m_presentation);
    IKpPrimitiveItem* self = static_cast<IKpPrimitiveItem*>(this);
    // The first pen whose selection holds the group gives it up; its
    // children take the group's place in that selection afterwards.
    kp::ComPtr<IKpSelection> penSelection;
    if (IKpModules* modules = m_presentation->modules()) {
        int32_t pens = 0;
        modules->GetDevicePenCount(&pens);
        for (int32_t pen = 0; pen < pens; ++pen) {
            kp::ComPtr<IKpSelection> selection;
            if (FAILED(modules->get_Selection(pen, selection.put())) || !selection) continue;
            VARIANT_BOOL held = VARIANT_FALSE;
            if (FAILED(selection->IsItemInSelection(self, &held)) || !held) continue;
            if (FAILED(selection->AddPrimitiveItem(VARIANT_FALSE, self, 1))) return E_FAIL;
            // Set only after the removal has worked, so giveBack returns the group only to a
            // selection it really left.
            penSelection = selection;
            break;
        }
    }
    // A group that cannot be dissolved goes back to the selection it left.
    auto giveBack = [&](HRESULT hr) {
        if (penSelection) penSelection->AddPrimitiveItem(VARIANT_TRUE, self, 1);
        return hr;
    };
    // The command keeps the group and hands back the range it fills with
    // the former members.
    KpCommandArguments arguments{.objects = {self}};
    kp::ComPtr<IKpCommand> command;
    const HRESULT hr =
        CKpCommandsBuffer::MakeCommand(presentation, QStringLiteral("Item_Ungroup"), arguments, command.put());
    // E_NOTIMPL and E_OUTOFMEMORY reach the caller as E_FAIL; other errors pass unchanged.
    if (FAILED(hr)) return giveBack(hr == E_NOTIMPL || hr == E_OUTOFMEMORY ? E_FAIL : hr);
    // The range is fetched before the command runs, but its members are read only after AddCommand
    // has succeeded.
    kp::ComPtr<IKpPrimitiveItemRange> children = kp::query<IKpPrimitiveItemRange>(arguments.result.get());
    const HRESULT added = presentation->AddCommand(command.get());
    if (FAILED(added)) return giveBack(added);
    if (penSelection)
        for (const kp::ComPtr<IKpPrimitiveItem>& child : kp::commands::rangeItems(children.get()))
            penSelection->AddPrimitiveItem(VARIANT_TRUE, child.get(), 1);
    if (range) *range = children.detach();
    return S_OK;
}

// --- handles ---------------------------------------------------------------------------

HRESULT CKpGroupItem::GetAdjusterCount(int32_t* count) {
    if (!count) return E_POINTER;
    *count = 0;
    DepthGuard guard;
    if (!guard.ok) return E_FAIL;
    // Handles are numbered through all children in range order. Children with 2, 0 and 3 handles
    // give 5 in total: 0 and 1 belong to the first, 2 to 4 to the third. A child without the
    // facet, or whose count fails, adds nothing.
    for (IKpPrimitiveItem* child : children()) {
        kp::ComPtr<IKpAdjustments> adjustments = kp::query<IKpAdjustments>(child);
        int32_t n = 0;
        if (adjustments && SUCCEEDED(adjustments->GetAdjusterCount(&n)) && n > 0) *count += n;
    }
    return S_OK;
}

HRESULT CKpGroupItem::FindAdjuster(float x, float y, int32_t* index) {
    if (!index) return E_POINTER;
    *index = -1;
    DepthGuard guard;
    if (!guard.ok) return E_FAIL;
    // Number of handles on the children already passed. With counts 2, 0 and 3, a hit on the third
    // child's handle 1 becomes 2 + 1 = 3. If no child answers, the index stays -1 and the result
    // is still S_OK.
    int32_t before = 0;
    for (IKpPrimitiveItem* child : children()) {
        kp::ComPtr<IKpAdjustments> adjustments = kp::query<IKpAdjustments>(child);
        if (!adjustments) continue;
        int32_t found = -1;
        if (SUCCEEDED(adjustments->FindAdjuster(x, y, &found)) && found >= 0) {
            *index = before + found;
            return S_OK;
        }
        int32_t n = 0;
        if (SUCCEEDED(adjustments->GetAdjusterCount(&n)) && n > 0) before += n;
    }
    return S_OK;
}

// The reverse of FindAdjuster: with counts 2, 0 and 3, index 3 leads to the third child and local
// index 1. It has to skip the same children as GetAdjusterCount, or the numbers would drift apart.
// A negative or too large index gives null and leaves *local alone.
kp::ComPtr<IKpAdjustments> CKpGroupItem::adjusterOf(int32_t index, int32_t* local) {
    if (index < 0) return {};
    int32_t before = 0;
    for (IKpPrimitiveItem* child : children()) {
        kp::ComPtr<IKpAdjustments> adjustments = kp::query<IKpAdjustments>(child);
        int32_t n = 0;
        if (!adjustments || FAILED(adjustments->GetAdjusterCount(&n)) || n <= 0) continue;
        if (index < before + n) {
            *local = index - before;
            return adjustments;
        }
        before += n;
    }
    return {};
}

// The three operations differ only in the call made on the child. An index that belongs to no
// child does nothing and still answers S_OK. If the child is a group, it splits the local index
// further in the same way.
#define KP_GROUP_ADJUST(Operation)                                                                                 \
    HRESULT CKpGroupItem::Operation(int32_t index, float x, float y, int32_t update) {                             \
        DepthGuard guard;                                                                                          \
        if (!guard.ok) return E_FAIL;                                                                              \
        int32_t local = 0;                                                                                         \
        if (kp::ComPtr<IKpAdjustments> child = adjusterOf(index, &local)) child->Operation(local, x, y, update);   \
        return S_OK;                                                                                               \
    }
KP_GROUP_ADJUST(BeginAdjust)
KP_GROUP_ADJUST(Adjust)
KP_GROUP_ADJUST(EndAdjust)
#undef KP_GROUP_ADJUST

HRESULT CKpGroupItem::IsItemHasThisAdjuster(uint64_t itemNetID, int32_t adjusterIndex, VARIANT_BOOL* result) {
    if (!result) return E_POINTER;
    *result = VARIANT_FALSE;
    DepthGuard guard;
    if (!guard.ok) return E_FAIL;
    // Handles before the current child, numbered as in GetAdjusterCount. With counts 2 and 3,
    // handle 3 belongs to the second child, since 3 >= 2 and 3 < 5.
    int32_t before = 0;
    for (IKpPrimitiveItem* child : children()) {
        int32_t n = 0;
        // A failed or negative count becomes 0, so it cannot shift the numbers of the children
        // that follow.
        if (kp::ComPtr<IKpAdjustments> adjustments = kp::query<IKpAdjustments>(child))
            if (FAILED(adjustments->GetAdjusterCount(&n)) || n < 0) n = 0;
        // The item may lie deeper, so a nested group is asked first, with the index made relative
        // to it. Its "no" does not tell a missing item from a wrong handle, so the search then
        // goes on with the group's own id.
        if (CKpGroupItem* nested = asGroup(child)) {
            VARIANT_BOOL inside = VARIANT_FALSE;
            nested->IsItemHasThisAdjuster(itemNetID, adjusterIndex - before, &inside);
            if (inside) {
                *result = VARIANT_TRUE;
                return S_OK;
            }
        }
        uint64_t id = 0;
        child->get_NetID(&id);
        if (id == itemNetID) {
            *result = (adjusterIndex >= before && adjusterIndex < before + n) ? VARIANT_TRUE : VARIANT_FALSE;
            return S_OK;
        }
        before += n;
    }
    return S_OK;
}

// Built once, on the first call: the entries shared by items go in first, then the one method that
// groups add.
const kp::DispatchTable<CKpGroupItem>& CKpGroupItem::dispatchTable() {
    static const kp::DispatchTable<CKpGroupItem> table = [] {
        kp::DispatchTable<CKpGroupItem> t;
        AddItemProperties(t);
        t.method(kDispIsItemHasThisAdjuster, u"IsItemHasThisAdjuster", &CKpGroupItem::IsItemHasThisAdjuster);
        return t;
    }();
    return table;
}

// --- attached files ----------------------------------------------------------------------

int32_t CKpGroupItem::AttachFileCount() {
    // Rebuilds the name list on each call. AttachFile reads only this list, so the count has to be
    // asked for first, and again after the children change.
    m_attachNames.clear();
    DepthGuard guard;
    if (!guard.ok) return 0;
    int32_t total = 0;
    for (IKpPrimitiveItem* child : children()) {
        kp::ComPtr<IKpAttachFileInfo> files = kp::query<IKpAttachFileInfo>(child);
        int32_t n = 0;
        if (!files || FAILED(files->GetAttachFileCount(&n)) || n <= 0) continue;
        for (int32_t i = 0; i < n; ++i) {
            QString name;
            files->GetAttachFile(i, &name);
            // Appended even if the child gave no name, so that positions in the list keep matching
            // the file numbers.
            m_attachNames.append(name);
        }
        total += n;
    }
    return total;
}

HRESULT CKpGroupItem::AttachFile(int32_t index, QString* path) {
    // An index outside the list leaves *path as it was and still answers S_OK.
    if (index >= 0 && index < m_attachNames.size()) *path = m_attachNames[index];
    return S_OK;
}

// Numbers the files just as AttachFileCount does, so an index from there finds the same file as
// long as the children stay the same. With 1 and 2 files, index 2 leads to the second child and
// local index 1.
kp::ComPtr<IKpAttachFileInfo> CKpGroupItem::attachFileOf(int32_t index, int32_t* local) {
    if (index < 0) return {};
    int32_t before = 0;
    for (IKpPrimitiveItem* child : children()) {
        kp::ComPtr<IKpAttachFileInfo> files = kp::query<IKpAttachFileInfo>(child);
        int32_t n = 0;
        if (!files || FAILED(files->GetAttachFileCount(&n)) || n <= 0) continue;
        if (index < before + n) {
            *local = index - before;
            return files;
        }
        before += n;
    }
    return {};
}

HRESULT CKpGroupItem::SetAttachFileLocation(int32_t index, const QString& folder, const QString& fileName) {
    // The file belongs to one child: that child records where a receiver
    // finds it, so a group's files travel as a lone item's do.
    DepthGuard guard;
    if (!guard.ok) return S_OK;
    int32_t local = 0;
    if (kp::ComPtr<IKpAttachFileInfo> files = attachFileOf(index, &local))
        files->SetAttachFilePath(local, folder, fileName);
    return S_OK;
}

// --- pixel eraser ------------------------------------------------------------------------

template <class F>
HRESULT CKpGroupItem::eachPixelDelete(F&& f) {
    // The callback says whether to go on: false ends the walk early, which the two questions below
    // use once their answer is settled. The others return true and so reach each child that has
    // the facet.
    DepthGuard guard;
    if (!guard.ok) return E_FAIL;
    for (IKpPrimitiveItem* child : children())
        if (kp::ComPtr<IKpPixelDelete> facet = kp::query<IKpPixelDelete>(child))
            if (!f(facet.get())) break;
    return S_OK;
}

HRESULT CKpGroupItem::PixelDelete(IUnknown* eraser) {
    return eachPixelDelete([&](IKpPixelDelete* p) { p->PixelDelete(eraser); return true; });
}
HRESULT CKpGroupItem::UndoPixelDelete() {
    return eachPixelDelete([](IKpPixelDelete* p) { p->UndoPixelDelete(); return true; });
}
HRESULT CKpGroupItem::RedoPixelDelete() {
    return eachPixelDelete([](IKpPixelDelete* p) { p->RedoPixelDelete(); return true; });
}
// One child that refuses makes the whole group refuse, and the walk stops there. Children without
// the facet are not asked, so a group with none that has it counts as deletable.
HRESULT CKpGroupItem::IsPixelDeletable(VARIANT_BOOL* deletable) {
    if (!deletable) return E_POINTER;
    *deletable = VARIANT_TRUE;
    return eachPixelDelete([&](IKpPixelDelete* p) {
        VARIANT_BOOL answer = VARIANT_FALSE;
        p->IsPixelDeletable(&answer);
        if (!answer) *deletable = VARIANT_FALSE;
        return bool(answer);
    });
}
HRESULT CKpGroupItem::BindEraser(IUnknown* eraser) {
    return eachPixelDelete([&](IKpPixelDelete* p) { p->BindEraser(eraser); return true; });
}
HRESULT CKpGroupItem::HasEraser(IUnknown* eraser, VARIANT_BOOL* has) {
    if (!has) return E_POINTER;
    *has = VARIANT_FALSE;
    // Each child answers for itself: one child holding the eraser is enough,
    // so the eraser is kept with the document whichever child holds it.
    return eachPixelDelete([&](IKpPixelDelete* p) {
        VARIANT_BOOL answer = VARIANT_FALSE;
        p->HasEraser(eraser, &answer);
        if (answer) *has = VARIANT_TRUE;
        // Stops at the first child that holds the eraser.
        return !answer;
    });
}
HRESULT CKpGroupItem::RebuildClipRegion() {
    return eachPixelDelete([](IKpPixelDelete* p) { p->RebuildClipRegion(); return true; });
}

// --- locked children ---------------------------------------------------------------------

HRESULT CKpGroupItem::TransformLockedChildren(int32_t translate, float dx, float dy, float cx, float cy, float sx,
                                              float sy) {
    DepthGuard guard;
    if (!guard.ok) return E_FAIL;
    for (IKpPrimitiveItem* child : children()) {
        kp::ComPtr<IKpItemProperties> properties = kp::query<IKpItemProperties>(child);
        VARIANT_BOOL locked = VARIANT_FALSE;
        if (properties) properties->get_LockIn(&locked);
        // An unlocked child is left where it is, but an unlocked group may still contain locked
        // items, so the search goes down into it. A group reports itself locked only if none of
        // its children answers unlocked; one with a locked and an unlocked member therefore comes
        // through here.
        if (!locked) {
            if (CKpGroupItem* nested = asGroup(child)) nested->TransformLockedChildren(translate, dx, dy, cx, cy, sx, sy);
            continue;
        }
        kp::ComPtr<IKpTransform> transform = kp::query<IKpTransform>(child);
        if (!transform) continue;
        // The lock is lifted for the one call because a locked item may refuse to be changed, and
        // is set again right after. For a nested group both calls reach all its members, which
        // restores the earlier state since they were all locked. The properties pointer cannot be
        // null here: without it, locked would have stayed false.
        properties->put_LockIn(VARIANT_FALSE);
        // A nonzero translate moves by dx and dy and ignores the rest; zero scales about (cx, cy)
        // by sx and sy.
        if (translate) transform->Translate(dx, dy, 1);
        else transform->Scale(cx, cy, sx, sy, 1);
        properties->put_LockIn(VARIANT_TRUE);
    }
    return S_OK;
}
