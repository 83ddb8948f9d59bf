/*
 * Holds a set of selected items and turns pointer input on them into moves, scalings, rotations,
 * adjuster drags and handle actions. PenDown chooses a mode, PenMove applies steps and logs them
 * in m_history, and PenUp ends the items' transforms and passes the result to the presentation as
 * a command. While m_mode is not Idle, items can be neither added nor removed. The frame and its
 * handles come from the items' bounding boxes through rebuildFrame, and two sinks report the
 * items' own changes back. The same object also answers as a dispatch object for a property pane,
 * offering the properties its items share.
 */
#include "canvas/input/KpSelection.h"

#include "interfaces/IKpAdjustments.h"
#include "interfaces/IKpContentChangeCommand.h"
#include "interfaces/IKpDocumentServices.h"
#include "interfaces/IKpStorage.h"

#include "canvas/commands/KpCommandsBuffer.h"
#include "canvas/commands/KpTransformStep.h"
#include "canvas/document/KpPresentation.h"
#include "canvas/document/KpSlide.h"
#include "canvas/document/KpSlides.h"
#include "canvas/items/KpItemRangeBasic.h"
#include "canvas/items/KpPrimitiveItems.h"
#include "canvas/lesson/KpItemActionMenu.h"
#include "helpers/KpHelperGeometry.h"
#include "helpers/KpHelperSystem.h"
#include "interfaces/IKpApplication.h"
#include "interfaces/IKpItemEvents.h"
#include "interfaces/IKpMainFrame.h"
#include "interfaces/IKpItemProperties.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpPickOperation.h"
#include "interfaces/IKpTransform.h"
#include "platform/com/KpConnectionPoint.h"
#include "platform/win/KpClock.h"

#include <QCursor>
#include <QLoggingCategory>
#include <QPainter>
#include <algorithm>
#include <cmath>

Q_DECLARE_LOGGING_CATEGORY(lcModules)

namespace {
// Yields 0 for a null item, and also when get_NetID leaves the variable untouched, so callers need
// no error path.
uint64_t netIdOf(IKpPrimitiveItem* item) {
    uint64_t id = 0;
    if (item) item->get_NetID(&id);
    return id;
}
} // namespace

// Matches by pointer or by net ID, so another object that carries the same net ID counts as the
// selected item. The result is an index into m_items and its parallel cookie lists, or -1 for null
// or no match.
int CKpSelection::find(IKpPrimitiveItem* item) const {
    if (!item) return -1;
    const uint64_t wanted = netIdOf(item);
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].get() == item || netIdOf(m_items[i].get()) == wanted) return int(i);
    return -1;
}

HRESULT CKpSelection::get_ShowRotateCenter(VARIANT_BOOL* show) {
    if (!show) return E_POINTER;
    *show = m_showRotateCenter;
    return S_OK;
}
// Stores the flag without a repaint; handleSquare and PaintFrame read it the next time they run,
// so the centre can be grabbed only while it is set.
HRESULT CKpSelection::put_ShowRotateCenter(VARIANT_BOOL show) {
    m_showRotateCenter = show;
    return S_OK;
}

namespace {
// The items' event sink: passes the events on to its selection, which it does
// not keep alive (the selection leaves every item before it goes).
class CKpSelectionItemSink
    : public kp::ComObject<CKpSelectionItemSink, _IKpItemEvents, kp::Via<IDispatch, _IKpItemEvents>> {
public:
    // A plain pointer without a reference: advise sets it and the selection's destructor clears
    // it. After that Invoke answers S_FALSE, even if an item still holds the sink.
    CKpSelection* owner = nullptr;
    HRESULT GetTypeInfoCount(UINT* count) override {
        if (count) *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** out) override {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetIDsOfNames(const IID&, const QString*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    // Only the event id is passed on; the event's arguments are dropped.
    HRESULT Invoke(DISPID id, const IID&, LCID, WORD, DISPPARAMS*, KpVariant*, EXCEPINFO*, UINT*) override {
        return owner ? owner->OnItemEvent(id) : S_FALSE;
    }
};

// Returns an empty pointer when the item has no connection points or does not offer this one, so
// each caller tests it before Advise or Unadvise.
kp::ComPtr<IConnectionPoint> itemEventsOf(IKpPrimitiveItem* item) {
    kp::ComPtr<IConnectionPointContainer> container = kp::query<IConnectionPointContainer>(item);
    kp::ComPtr<IConnectionPoint> point;
    if (container) container->FindConnectionPoint(kp::iidOf<_IKpItemEvents>(), point.put());
    return point;
}
// The items' property-change sink: passes OnRequestEdit and OnChanged on to
// the selection's own sinks (the property pane).
class CKpSelectionNotifySink : public kp::ComObject<CKpSelectionNotifySink, IPropertyNotifySink> {
public:
    CKpSelection* owner = nullptr;
    HRESULT OnChanged(DISPID id) override {
        if (owner) owner->OnItemPropertyChanged(id);
        return S_OK;
    }
    // With no owner left the answer is S_OK, which lets the item go ahead with its edit.
    HRESULT OnRequestEdit(DISPID id) override { return owner ? owner->OnItemPropertyRequestEdit(id) : S_OK; }
};

kp::ComPtr<IConnectionPoint> propertyNotifyOf(IKpPrimitiveItem* item) {
    kp::ComPtr<IConnectionPointContainer> container = kp::query<IConnectionPointContainer>(item);
    kp::ComPtr<IConnectionPoint> point;
    if (container) container->FindConnectionPoint(kp::iidOf<IPropertyNotifySink>(), point.put());
    return point;
}

// The property gets of an item's type information that a property pane may
// show: no parameters, not restricted, hidden or non-browsable, and of a
// type the pane knows (VT_EMPTY to VT_BSTR, VT_ERROR to VT_UNKNOWN, VT_I1 to
// VT_UI4, VT_INT, VT_UINT, VT_PTR, VT_USERDEFINED).
bool shownType(VARTYPE vt) {
    // By number: 0 to 8, 10 to 13 and 16 to 19 pass, besides the four single types. So VT_BOOL
    // (11) and VT_VARIANT (12) are shown, while VT_DISPATCH (9), VT_DECIMAL (14) and VT_I8 (20)
    // are not.
    return vt <= VT_BSTR || (vt >= VT_ERROR && vt <= VT_UNKNOWN) || (vt >= VT_I1 && vt <= VT_UI4) || vt == VT_INT
           || vt == VT_UINT || vt == VT_PTR || vt == VT_USERDEFINED;
}

// Reads the item's own type information and copies out what is needed, so the result holds no type
// descriptors. An item without IDispatch or type information gives an empty list, and joining such
// an item to a selection empties the shared table.
std::vector<kp::TypeInfoFunction> shownProperties(IKpPrimitiveItem* item) {
    std::vector<kp::TypeInfoFunction> out;
    kp::ComPtr<IDispatch> dispatch = kp::query<IDispatch>(item);
    kp::ComPtr<ITypeInfo> info;
    if (!dispatch || FAILED(dispatch->GetTypeInfo(0, LOCALE_SYSTEM_DEFAULT, info.put())) || !info) return out;
    TYPEATTR* attr = nullptr;
    if (FAILED(info->GetTypeAttr(&attr)) || !attr) return out;
    // The count is read first because the attribute block must not be used once it has been
    // released.
    const UINT count = attr->cFuncs;
    info->ReleaseTypeAttr(attr);
    for (UINT i = 0; i < count; ++i) {
        FUNCDESC* desc = nullptr;
        if (FAILED(info->GetFuncDesc(i, &desc)) || !desc) continue;
        const bool shown = desc->invkind == INVOKE_PROPERTYGET && desc->cParams == 0
                           && !(desc->wFuncFlags & (FUNCFLAG_FRESTRICTED | FUNCFLAG_FHIDDEN | FUNCFLAG_FNONBROWSABLE))
                           && shownType(desc->elemdescFunc.tdesc.vt);
        // The id, type, name and help text are copied here, before ReleaseFuncDesc gives the
        // descriptor back below. The name matters later: filterBy compares it.
        if (shown) {
            kp::TypeInfoFunction f;
            f.memid = desc->memid;
            f.kind = INVOKE_PROPERTYGET;
            f.type = desc->elemdescFunc.tdesc.vt;
            info->GetDocumentation(desc->memid, &f.name, &f.doc, nullptr, nullptr);
            out.push_back(std::move(f));
        }
        info->ReleaseFuncDesc(desc);
    }
    return out;
}

// Keeps the records that the item's shown properties match by member id, name and type.
void filterBy(std::vector<kp::TypeInfoFunction>& table, IKpPrimitiveItem* item) {
    // Intersects the table with one item's properties. If the table has left, colour and radius
    // and the item offers left and colour with the same ids and types, radius goes. The same name
    // under another id or type does not match.
    const std::vector<kp::TypeInfoFunction> theirs = shownProperties(item);
    std::erase_if(table, [&](const kp::TypeInfoFunction& record) {
        return std::none_of(theirs.begin(), theirs.end(), [&](const kp::TypeInfoFunction& f) {
            return f.memid == record.memid && f.type == record.type && f.name == record.name;
        });
    });
}
} // namespace

// unadvise looks up the item by index, so it has to run while m_items is still filled, before the
// members are destroyed.
CKpSelection::~CKpSelection() {
    for (size_t i = 0; i < m_items.size(); ++i) unadvise(i);
    // An item may still hold a reference to a sink, so the back pointers are cleared to keep later
    // events from reaching a destroyed selection. The item sink is stored as IDispatch, so the
    // cast goes back through _IKpItemEvents, the same way advise came.
    if (auto* sink = static_cast<CKpSelectionNotifySink*>(m_notifySink.get())) sink->owner = nullptr;
    if (auto* sink = static_cast<CKpSelectionItemSink*>(static_cast<_IKpItemEvents*>(m_itemSink.get()))) sink->owner = nullptr;
}

// Connects both sinks to the item, making each sink on first use and sharing it among all items.
// It must be called right after the item is appended to m_items, since the cookies are appended
// too and are found by the item's index.
void CKpSelection::advise(IKpPrimitiveItem* item) {
    DWORD cookie = 0;
    if (!m_itemSink) {
        kp::ComPtr<CKpSelectionItemSink> sink = CKpSelectionItemSink::create();
        if (sink) sink->owner = this;
        m_itemSink = kp::ComPtr<IDispatch>(static_cast<_IKpItemEvents*>(sink.get()));
    }
    if (kp::ComPtr<IConnectionPoint> point = itemEventsOf(item); point && m_itemSink)
        if (FAILED(point->Advise(m_itemSink.get(), &cookie))) cookie = 0;
    // A cookie is pushed even when the item has no connection point or Advise failed; 0 then means
    // not connected. Leaving the entry out would shift the cookies of the items added later.
    m_cookies.push_back(cookie);
    if (!m_notifySink) {
        kp::ComPtr<CKpSelectionNotifySink> sink = CKpSelectionNotifySink::create();
        if (sink) sink->owner = this;
        m_notifySink = kp::ComPtr<IPropertyNotifySink>(sink.get());
    }
    DWORD notifyCookie = 0;
    if (kp::ComPtr<IConnectionPoint> point = propertyNotifyOf(item); point && m_notifySink)
        if (FAILED(point->Advise(m_notifySink.get(), &notifyCookie))) notifyCookie = 0;
    m_notifyCookies.push_back(notifyCookie);
}

// Disconnects one item from both sinks but leaves its entries in place; the caller erases them.
// Zeroing the cookies makes a second call for the same index harmless. The two connections are
// handled apart because one may exist without the other.
void CKpSelection::unadvise(size_t index) {
    if (index < m_notifyCookies.size() && index < m_items.size() && m_notifyCookies[index]) {
        if (kp::ComPtr<IConnectionPoint> point = propertyNotifyOf(m_items[index].get()))
            point->Unadvise(m_notifyCookies[index]);
        m_notifyCookies[index] = 0;
    }
    if (index >= m_cookies.size() || index >= m_items.size() || !m_cookies[index]) return;
    if (kp::ComPtr<IConnectionPoint> point = itemEventsOf(m_items[index].get())) point->Unadvise(m_cookies[index]);
    m_cookies[index] = 0;
}

// The pane's answer goes back to the item, so a listener on the selection can refuse an edit made
// on the item itself.
HRESULT CKpSelection::OnItemPropertyRequestEdit(DISPID id) { return m_propertyNotify.requestEdit(id); }
void CKpSelection::OnItemPropertyChanged(DISPID id) { m_propertyNotify.changed(id); }

// The first item sets the table and each further one narrows it. Only the last item needs
// comparing, because the table already holds what the earlier ones share; the new item must
// therefore be at the back.
void CKpSelection::propertyTableAfterAdd() {
    if (m_items.size() == 1) m_propertyTable = shownProperties(m_items.front().get());
    else if (!m_items.empty()) filterBy(m_propertyTable, m_items.back().get());
}

void CKpSelection::propertyTableAfterRemove() {
    // With one item left its full list is read again, which brings back properties that a removed
    // item had hidden.
    if (m_items.empty()) m_propertyTable.clear();
    else if (m_items.size() == 1) m_propertyTable = shownProperties(m_items.front().get());
    else
        for (size_t i = 1; i < m_items.size(); ++i) filterBy(m_propertyTable, m_items[i].get());
}

HRESULT CKpSelection::OnItemEvent(DISPID id) {
    // Geometry changes made by a gesture of this selection are followed by
    // the gesture itself.
    if (id != kp::DISPID_OnItemChanged || m_mode != Idle) return S_FALSE;
    const QRectF before = frame();
    // Besides placing the handles anew, this sets the joint angle to 0 and both scales to 1, so a
    // frame that a rotation left turned is upright again.
    rebuildFrame();
    repaint(before.united(frame()).adjusted(-kHandleSize, -kHandleSize, kHandleSize, kHandleSize));
    return S_FALSE;
}

// Adds or removes one item and keeps m_items, both cookie lists, the frame and the property table
// in step. Adding an item that is already there fails, while removing one that is not there
// succeeds without doing anything. PropertyOwnerChanged is fired after each change, the number
// event only when activeEvent is not zero.
HRESULT CKpSelection::AddPrimitiveItem(VARIANT_BOOL add, IKpPrimitiveItem* item, LONG activeEvent) {
    if (!item) return E_POINTER;
    // PenUp and Revert end the transforms of whatever m_items holds at that time, so an item added
    // or removed in mid-gesture would have its begin and end calls out of balance.
    if (m_mode != Idle) return E_FAIL;
    const int at = find(item);
    // Taken before the change, because the old handles can no longer be worked out once
    // rebuildFrame has run.
    const QRectF before = paintedArea();
    if (add) {
        if (at >= 0) return E_FAIL;
        item->put_StateType(StateSelect);
        m_items.emplace_back(item);
        advise(item);
        rebuildFrame();
        propertyTableAfterAdd();
    } else {
        if (at < 0) return S_OK;
        // The stored object is used rather than the argument, since find may have matched a
        // different object by its net ID.
        m_items[size_t(at)]->put_StateType(StateUnselect);
        // This has to come before the erase: unadvise finds the item and its cookies by the same
        // index, and after the erase that index belongs to the next item.
        unadvise(size_t(at));
        m_items.erase(m_items.begin() + at);
        m_cookies.erase(m_cookies.begin() + at);
        m_notifyCookies.erase(m_notifyCookies.begin() + at);
        rebuildFrame();
        propertyTableAfterRemove();
    }
    // The handles move to the new frame: where they stood is drawn again.
    repaint(before.united(paintedArea()));
    // The events come last, so a listener that asks for the items or the type information sees the
    // finished state.
    if (m_presentation) {
        IKpSelection* self = this;
        m_presentation->Fire(kp::presentation_events::PropertyOwnerChanged, {KpVariant(static_cast<IUnknown*>(self))});
        if (activeEvent)
            m_presentation->Fire(kp::presentation_events::SelectionItemsNumberChanged,
                                 {KpVariant(static_cast<IUnknown*>(self)),
                                  KpVariant(static_cast<IUnknown*>(static_cast<IKpPresentation*>(m_presentation)))});
    }
    return S_OK;
}

// Builds a new range object with the current items in selection order; the caller owns the
// returned reference. An empty selection gives E_FAIL and a null pointer, not an empty range.
HRESULT CKpSelection::GetItemRange(IKpPrimitiveItemRange** range) {
    if (!range) return E_POINTER;
    *range = nullptr;
    if (m_items.empty()) return E_FAIL;
    kp::ComPtr<CKpItemRangeBasic> made = CKpItemRangeBasic::create();
    if (!made) return E_OUTOFMEMORY;
    // The range's copy, cut, delete and group are commands of this presentation.
    made->setPresentation(m_presentation);
    for (auto& item : m_items) made->AddPrimitiveItem(VARIANT_TRUE, item.get());
    *range = made.detach();
    return S_OK;
}

// Empties the selection in one go and fires at most one event, and none if it was empty already.
// Like AddPrimitiveItem it refuses while a gesture runs.
HRESULT CKpSelection::ClearItems() {
    if (m_mode != Idle) return E_FAIL;
    for (auto& item : m_items) item->put_StateType(StateUnselect);
    // The items must still be in the list here, because unadvise looks them up to reach their
    // connection points.
    for (size_t i = 0; i < m_items.size(); ++i) unadvise(i);
    const bool had = !m_items.empty();
    // Saved before the list is cleared; afterwards both areas are empty and the old handles would
    // stay on the canvas.
    const QRectF before = paintedArea().united(frame());
    m_items.clear();
    m_cookies.clear();
    m_notifyCookies.clear();
    m_propertyTable.clear();
    rebuildFrame();
    // The handles go from the canvas with the items' selection.
    if (had) repaint(before);
    if (had && m_presentation) {
        IKpSelection* self = this;
        m_presentation->Fire(kp::presentation_events::SelectionItemsNumberChanged,
                             {KpVariant(static_cast<IUnknown*>(self)),
                              KpVariant(static_cast<IUnknown*>(static_cast<IKpPresentation*>(m_presentation)))});
    }
    return S_OK;
}

HRESULT CKpSelection::IsItemInSelection(IKpPrimitiveItem* item, VARIANT_BOOL* selected) {
    if (!selected) return E_POINTER;
    *selected = find(item) >= 0 ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

// Passes the change on item by item, so each one rebuilds the frame and fires its own events:
// adding a range of three with one already selected fires the number event twice. Results of the
// single calls are not reported.
HRESULT CKpSelection::AddPrimitiveItemRange(VARIANT_BOOL add, IKpPrimitiveItemRange* range) {
    if (!range) return E_POINTER;
    ULONG count = 0;
    range->get_Count(&count);
    for (ULONG i = 0; i < count; ++i) {
        kp::ComPtr<IKpPrimitiveItem> item;
        if (range->GetItem(KpVariant::fromInt(int32_t(i)), item.put()) != S_OK || !item) continue;
        // Checked here because AddPrimitiveItem answers E_FAIL for an item that is already
        // selected.
        const bool selected = find(item.get()) >= 0;
        if (add && !selected) AddPrimitiveItem(add, item.get(), 1);
        else if (!add && selected) AddPrimitiveItem(VARIANT_FALSE, item.get(), 1);
    }
    return S_OK;
}

HRESULT CKpSelection::Count(LONG* count) {
    if (!count) return E_POINTER;
    *count = LONG(m_items.size());
    return S_OK;
}

HRESULT CKpSelection::GetItem(LONG index, IKpPrimitiveItem** item) {
    if (!item) return E_POINTER;
    *item = nullptr;
    if (index < 0 || size_t(index) >= m_items.size()) return E_FAIL;
    return m_items[size_t(index)].copyTo(item);
}

// Type 0 stands for all four bits (15), and one set bit is enough for a yes. With a mask of 11,
// asking for bit 4 gives false, while asking for type 0 gives true.
HRESULT CKpSelection::GetRotateCenterEffectedByTransform(VARIANT_BOOL* effected, TransformType type) {
    if (!effected) return E_POINTER;
    const int32_t bits = type == 0 ? 15 : int32_t(type);
    *effected = (bits & m_rotateMask) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT CKpSelection::PutRotateCenterEffectedByTransform(VARIANT_BOOL effected, TransformType type) {
    const int32_t bits = type == 0 ? 15 : int32_t(type);
    // Only the exact value VARIANT_TRUE sets the bits; any other value clears them. Clearing bit 4
    // in a mask of 15 leaves 11.
    if (effected == VARIANT_TRUE) m_rotateMask |= bits;
    else m_rotateMask &= ~bits;
    return S_OK;
}

// Ends a gesture without recording a command. The kind passed to EndTransform has to match the one
// PenDown began, so it is worked out from m_mode before that is reset; for the remaining modes it
// is 0 and no transform is ended.
HRESULT CKpSelection::Revert(float x, float y) {
    endDragImage();
    const TransformType kind = m_mode == MoveMode    ? translateTransform
                               : m_mode == ScaleMode  ? scaleTransform
                               : m_mode == RotateMode ? rotateTransform
                                                      : TransformType(0);
    if (kind)
        for (auto& item : m_items)
            if (kp::ComPtr<IKpTransform> t = kp::query<IKpTransform>(item.get())) t->EndTransform(kind, 0);
    // Copies of infinite-clone items would stay without any record to undo them.
    dropClones();
    m_moved.clear();
    m_last = QPointF(x, y);
    m_mode = Idle;
    return S_OK;
}

// --- frame and gestures ----------------------------------------------------------------

QRectF CKpSelection::frame() const {
    // Joins the items' current boxes on every call and caches nothing. An item that cannot give
    // its box is left out, and with no usable box the result is a null rectangle.
    QRectF joint;
    for (const auto& item : m_items) {
        float x = 0, y = 0, w = 0, h = 0;
        if (FAILED(item->GetBoundingBox(&x, &y, &w, &h))) continue;
        const QRectF box(x, y, w, h);
        joint = joint.isNull() ? box : joint.united(box);
    }
    return joint;
}

std::vector<QPointF> CKpSelection::handlePoints() const { return m_handles; }

// Everything the selection draws: the items' frame, the four corner handles and whichever optional
// handles are shown, plus one handle size of margin. It is empty without items, so it can be
// joined with another area before or after a change.
QRectF CKpSelection::paintedArea() const {
    if (m_items.empty() || m_handles.empty()) return {};
    const float half = kHandleSize / 2;
    QRectF area = frame();
    for (const QPointF& h : m_handles) area = area.united(QRectF(h.x() - half, h.y() - half, kHandleSize, kHandleSize));
    for (int32_t mode : {CentreMode, EditMode, TemplateMode})
        if (const QRectF square = handleSquare(mode); !square.isEmpty()) area = area.united(square);
    return area.adjusted(-kHandleSize, -kHandleSize, kHandleSize, kHandleSize);
}

// Starts a fresh upright frame: turned handles, the joint angle and the scales are forgotten and
// the rotation centre returns to the middle. A centre the user has dragged therefore lasts only
// until the next rebuild.
void CKpSelection::rebuildFrame() {
    m_handles.clear();
    m_angle = 0;
    m_scaleX = m_scaleY = 1;
    if (m_items.empty()) return;
    const QRectF f = frame();
    const float half = kHandleSize / 2;
    // The order is fixed: bottom right, top right, top left, bottom left, matching scale, rotate,
    // move and menu. The points are handle centres set half a handle outside the frame: with a
    // handle size of 20 and a right edge at 100, the centre lies at 110 and the square covers 100
    // to 120.
    m_handles = {QPointF(f.right() + half, f.bottom() + half), QPointF(f.right() + half, f.top() - half),
                 QPointF(f.left() - half, f.top() - half), QPointF(f.left() - half, f.bottom() + half)};
    m_rotateCentre = f.center();
}

// Records a finished gesture for the given items, or for all selected ones when items is null. If
// the command cannot be made, the change stays on the slide and only a debug line tells of it.
void CKpSelection::submitGesture(const QString& name, const QVariantList& values,
                                 const std::vector<kp::ComPtr<IKpPrimitiveItem>>* items) {
    if (!m_presentation) return;
    // The items already show the result: the command only records the step
    // for undo, redo and the network.
    KpCommandArguments arguments;
    for (auto& item : items ? *items : m_items) arguments.objects << static_cast<IUnknown*>(item.get());
    arguments.values = values;
    kp::ComPtr<IKpCommand> command;
    const HRESULT hr =
        CKpCommandsBuffer::MakeCommand(static_cast<IKpPresentation*>(m_presentation), name, arguments, command.put());
    if (FAILED(hr) || !command) {
        qCDebug(lcModules) << "the step" << name << "is not recorded for undo:" << Qt::hex << hr;
        return;
    }
    // The step is dated to the press rather than the release, so its recorded time covers the
    // whole gesture.
    command->put_StartTime(m_pressTime);
    command->put_ExecuteType(CommandExecuteType(1));
    static_cast<IKpPresentation*>(m_presentation)->AddCommand(command.get());
}

// Turns the logged steps into the list that the commands carry: the two values of each step
// (offset, factors or angle) with the tick at which it was made.
QVariant CKpSelection::track() const {
    KpTransformTrack steps;
    steps.reserve(qsizetype(m_history.size()));
    for (const Step& step : m_history) steps.append({step.a, step.b, 0, step.tick});
    return QVariant::fromValue(steps);
}

// Draws the handles from the stored points, not from the items' boxes, so during a rotation they
// appear turned with the items. Painter state is saved and restored, which lets the caller go on
// with its own pen and brush.
void CKpSelection::PaintFrame(QPainter* painter, const QRectF& clip) const {
    const std::vector<QPointF> handles = handlePoints();
    if (!painter || handles.empty()) return;
    const float half = kHandleSize / 2;
    QRectF area;
    for (const QPointF& h : handles) area = area.united(QRectF(h.x() - half, h.y() - half, kHandleSize, kHandleSize));
    for (int32_t mode : {CentreMode, EditMode, TemplateMode})
        if (const QRectF square = handleSquare(mode); !square.isEmpty()) area = area.united(square);
    // The optional handles are part of the area tested, since they can reach into the clip when
    // the corner handles do not.
    if (!area.intersects(clip)) return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Scale, rotate, move and menu handles in the frame's corners.
    const QColor colours[] = {QColor(0, 120, 215), QColor(0, 160, 80), QColor(230, 140, 0), QColor(120, 120, 120)};
    for (size_t i = 0; i < handles.size(); ++i) {
        // The drawn shape is 3 units smaller on each side than the square that PickTest uses, so a
        // press just beside the visible handle still takes it.
        const QRectF square(handles[i].x() - half + 3, handles[i].y() - half + 3, kHandleSize - 6, kHandleSize - 6);
        painter->setPen(QPen(Qt::white, 1.5));
        painter->setBrush(colours[i]);
        if (i == 1) painter->drawEllipse(square);
        else painter->drawRoundedRect(square, 3, 3);
    }
    if (m_showRotateCenter) {
        painter->setPen(QPen(QColor(0, 160, 80), 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(m_rotateCentre, half / 2, half / 2);
    }
    // The item-template handle (a page with a plus) and the edit handle (a pen).
    if (const QRectF t = handleSquare(TemplateMode); !t.isEmpty()) {
        painter->setPen(QPen(QColor(90, 90, 90), 1.5));
        painter->setBrush(Qt::white);
        painter->drawRect(t.adjusted(4, 3, -4, -3));
        painter->drawLine(QPointF(t.center().x() - 4, t.center().y()), QPointF(t.center().x() + 4, t.center().y()));
        painter->drawLine(QPointF(t.center().x(), t.center().y() - 4), QPointF(t.center().x(), t.center().y() + 4));
    }
    if (const QRectF e = handleSquare(EditMode); !e.isEmpty()) {
        painter->setPen(QPen(Qt::white, 1.5));
        painter->setBrush(QColor(140, 60, 170));
        painter->drawRoundedRect(e.adjusted(3, 3, -3, -3), 3, 3);
        painter->setPen(QPen(Qt::white, 2));
        painter->drawLine(e.bottomLeft() + QPointF(7, -7), e.topRight() + QPointF(-7, 7));
    }
    painter->restore();
}

// The one place that knows where each handle lies; painting, picking and repainting all ask it, so
// they cannot disagree. An empty rectangle means the handle is not shown.
QRectF CKpSelection::handleSquare(int32_t mode) const {
    const float half = kHandleSize / 2;
    const QSizeF size(kHandleSize, kHandleSize);
    if (m_handles.size() != 4) return {};
    // Relies on the modes from ScaleMode to MenuMode being numbered 1 to 4 in the order of
    // m_handles.
    if (mode >= ScaleMode && mode <= MenuMode) return QRectF(m_handles[size_t(mode - 1)] - QPointF(half, half), size);
    if (mode == CentreMode) return m_showRotateCenter ? QRectF(m_rotateCentre - QPointF(half, half), size) : QRectF();
    // The template and edit handles sit in a row right of the menu handle.
    const QPointF first(m_handles[3].x() + half, m_handles[3].y() - half);
    // The row starts at the menu handle's right edge. With a handle size of 20 and the menu square
    // at x 80 to 100, the template handle covers 100 to 120, and the edit handle 120 to 140, or
    // 100 to 120 when no template handle is shown.
    if (mode == TemplateMode) return m_showItemTemplate ? QRectF(first, size) : QRectF();
    if (mode == EditMode && editHandleShown())
        return QRectF(first + QPointF(m_showItemTemplate ? kHandleSize : 0, 0), size);
    return {};
}

// The edit handle needs exactly one item, and that item must name a module to edit it with; module
// 0 means there is none.
bool CKpSelection::editHandleShown() const {
    if (m_items.size() != 1) return false;
    ULONG module = 0, branch = 0;
    KpVariant parameter;
    return SUCCEEDED(m_items.front()->GetEditModuleInfo(&module, &branch, &parameter)) && module != 0;
}

// Gives the mode that a press at this point would start, changing nothing, so handleRelease can
// use it again to see whether the pen is still on its handle. The order of the tests decides what
// wins where things overlap.
int32_t CKpSelection::PickTest(float x, float y) const {
    // Squares take their left and top edges, not their right and bottom ones.
    auto inside = [x, y](const QRectF& r) {
        return !r.isEmpty() && x >= r.left() && x < r.right() && y >= r.top() && y < r.bottom();
    };
    // Tested first because the centre usually lies on top of the items, which would otherwise take
    // the press as a move.
    if (inside(handleSquare(CentreMode))) return CentreMode;
    for (const auto& item : m_items) {
        kp::ComPtr<IKpPickOperation> pick = kp::query<IKpPickOperation>(item.get());
        VARIANT_BOOL hit = 0;
        if (pick && SUCCEEDED(pick->HitTest(x, y, &hit)) && hit) return MoveMode;
    }
    // The handles come after the items, so an item that lies under a handle takes the press.
    for (int32_t mode : {ScaleMode, RotateMode, MoveMode, MenuMode, EditMode, TemplateMode})
        if (inside(handleSquare(mode))) return mode;
    return Idle;
}

// Shared start of a move for PenDown and PressItem. The press point is kept for the total offset
// and m_last for the single steps.
void CKpSelection::beginMove(float x, float y) {
    m_mode = MoveMode;
    m_press = m_last = QPointF(x, y);
    m_pressTime = KpHelperSystem::GetTimeNanoseconds();
    m_history.clear();
    for (auto& item : m_items)
        if (kp::ComPtr<IKpTransform> t = kp::query<IKpTransform>(item.get())) t->BeginTransform(translateTransform, 0);
    // Runs after the selected items have begun their transforms; the copies begin their own as
    // they are made, and dropClones or PenUp ends those separately.
    cloneInfiniteItems();
}

namespace {
bool isInfiniteClone(IKpPrimitiveItem* item) {
    kp::ComPtr<IKpItemProperties> properties = kp::query<IKpItemProperties>(item);
    VARIANT_BOOL set = VARIANT_FALSE;
    return properties && SUCCEEDED(properties->get_InfiniteClone(&set)) && set;
}
} // namespace

// Fills m_moved with what the pen will drag: ordinary items themselves, and for each
// infinite-clone item a fresh copy, while the original stays put. If no copy can be made, or there
// is no active slide, that item is left out of the move.
void CKpSelection::cloneInfiniteItems() {
    m_moved.clear();
    m_clones.clear();
    m_clonePairs.clear();
    CKpSlides* slides = m_presentation ? m_presentation->slides() : nullptr;
    CKpPrimitiveItems* list = slides && slides->activeSlide() ? slides->activeSlide()->itemList() : nullptr;
    for (auto& item : m_items) {
        if (!isInfiniteClone(item.get())) {
            m_moved.push_back(item);
            continue;
        }
        kp::ComPtr<IKpPrimitiveItem> copy;
        if (!list || FAILED(item->Clone(0, 0, copy.put())) || !copy) continue;
        uint64_t source = 0;
        item->get_NetID(&source);
        // The copy needs a net ID of its own, since find treats equal IDs as the same item; the
        // nanosecond clock supplies it.
        const uint64_t id = KpHelperSystem::GetTimeNanoseconds();
        copy->put_NetID(id);
        LONG wnd = 0;
        // m_presentation cannot be null here, because the list above was reached through it.
        if (SUCCEEDED(m_presentation->get_CanvasWnd(&wnd))) copy->put_CanvasWnd(wnd);
        if (kp::ComPtr<IKpItemProperties> p = kp::query<IKpItemProperties>(copy.get())) {
            // Without this the copy would itself leave another copy behind each time it is
            // dragged.
            p->put_InfiniteClone(VARIANT_FALSE);
            p->put_LockIn(VARIANT_FALSE);
        }
        // A flat list with source and copy in turn: two cloned items give source 1, copy 1, source
        // 2, copy 2. The move command receives it in this order.
        m_clonePairs << source << id;
        list->InsertItemAt(copy.get(), -1, CKpPrimitiveItems::List::All);
        list->InsertItemAt(copy.get(), -1, CKpPrimitiveItems::List::Shown);
        if (kp::ComPtr<IKpTransform> t = kp::query<IKpTransform>(copy.get())) t->BeginTransform(translateTransform, 0);
        m_moved.push_back(copy);
        m_clones.push_back(copy);
    }
}

// Ends the copies' transforms and takes them off the slide's shown list. Used when a move comes to
// nothing or its items are deleted or taken by a listener; it does nothing when no copies exist.
void CKpSelection::dropClones() {
    CKpSlides* slides = m_presentation ? m_presentation->slides() : nullptr;
    CKpPrimitiveItems* list = slides && slides->activeSlide() ? slides->activeSlide()->itemList() : nullptr;
    for (auto& copy : m_clones) {
        if (kp::ComPtr<IKpTransform> t = kp::query<IKpTransform>(copy.get())) t->EndTransform(translateTransform, 0);
        if (!list) continue;
        // The index is looked up anew for each copy, since every removal shifts the ones behind
        // it.
        const auto shown = list->items(CKpPrimitiveItems::List::Shown);
        const auto at = std::find(shown.begin(), shown.end(), copy.get());
        if (at != shown.end()) list->RemoveItemAt(CKpPrimitiveItems::List::Shown, int(at - shown.begin()));
    }
    m_clones.clear();
    m_clonePairs.clear();
}

// Starts a move without any pick test, so the drag begins even where PickTest would have found a
// handle. With nothing selected the mode stays as it is.
void CKpSelection::PressItem(float x, float y) {
    if (m_items.empty()) return;
    beginMove(x, y);
}

// Starts dragging one of the item's own adjusters if the point is on one. Works for a single
// selected item only; on false nothing has changed and PenDown goes on with its usual pick.
bool CKpSelection::beginAdjust(float x, float y) {
    if (m_items.size() != 1) return false;
    kp::ComPtr<IKpAdjustments> adjustments = kp::query<IKpAdjustments>(m_items[0].get());
    int32_t index = -1;
    if (!adjustments || FAILED(adjustments->FindAdjuster(x, y, &index)) || index < 0) return false;
    m_mode = AdjustMode;
    m_adjuster = index;
    m_press = m_last = QPointF(x, y);
    m_pressTime = KpHelperSystem::GetTimeNanoseconds();
    m_history.clear();
    m_adjustedFrom.clear();
    // The item's stored form has to be taken before BeginAdjust, because recordAdjust hands it to
    // the command as the state to return to.
    if (kp::ComPtr<IKpStorage> storage = kp::query<IKpStorage>(m_items[0].get()))
        storage->ToString(SaveFileOption(saveBaseInformation | saveNetworkInformation), &m_adjustedFrom);
    adjustments->BeginAdjust(index, x, y, 0);
    return true;
}

// A handle drag is taken back and done again as the item's stored form
// before and after it: the handle rules round through the item matrix, so
// the drag moved back by its offset would not always land where it began.
void CKpSelection::recordAdjust() {
    // An empty stored form means the item could not be saved at the press, so there would be
    // nothing to go back to and no step is recorded.
    if (!m_presentation || m_items.size() != 1 || m_adjustedFrom.isEmpty()) return;
    auto* presentation = static_cast<IKpPresentation*>(m_presentation);
    kp::ComPtr<IKpDocumentServices> services = kp::query<IKpDocumentServices>(presentation);
    kp::ComPtr<IKpCommand> command;
    if (!services || FAILED(services->CreateCommandByName(QStringLiteral("Item_Content_Change"), command.put())) ||
        !command)
        return;
    kp::ComPtr<IKpContentChangeCommand> change = kp::query<IKpContentChangeCommand>(command.get());
    if (!change || FAILED(change->SetContentChange(m_items[0].get(), m_adjustedFrom))) return;
    command->put_StartTime(m_pressTime);
    presentation->AddCommand(command.get());
}

// Passes the adjuster the distance since the last step, not since the press. A call at the same
// point does nothing, so PenUp can repeat the last position without logging an empty step.
void CKpSelection::adjustStep(float x, float y) {
    const float dx = float(x - m_last.x()), dy = float(y - m_last.y());
    if (dx == 0 && dy == 0) return;
    kp::ComPtr<IKpAdjustments> adjustments =
        m_items.size() == 1 ? kp::query<IKpAdjustments>(m_items[0].get()) : kp::ComPtr<IKpAdjustments>();
    if (!adjustments) return;
    // The old box must be read before Adjust changes the item's outline, or the place it leaves
    // would not be repainted.
    const QRectF before = itemsBox();
    adjustments->Adjust(m_adjuster, dx, dy, 1);
    m_history.push_back({dx, dy, kp::win::GetTickCount()});
    m_last = QPointF(x, y);
    repaintItems(before);
}

// Starts the gesture for what lies under the pen and returns its mode, which the later PenMove and
// PenUp depend on. Scaling and rotating begin a transform on every item that supports one; a press
// on nothing starts none.
int32_t CKpSelection::PenDown(float x, float y) {
    // Adjusters come first because they can lie on the item or near the frame, where PickTest
    // would answer with a move or a handle.
    if (beginAdjust(x, y)) return m_mode;
    const int32_t mode = PickTest(x, y);
    if (mode == MoveMode) {
        beginMove(x, y);
    } else if (mode == ScaleMode || mode == RotateMode) {
        m_mode = mode;
        m_press = m_last = QPointF(x, y);
        m_pressTime = KpHelperSystem::GetTimeNanoseconds();
        m_history.clear();
        const TransformType kind = mode == ScaleMode ? scaleTransform : rotateTransform;
        for (auto& item : m_items)
            if (kp::ComPtr<IKpTransform> t = kp::query<IKpTransform>(item.get())) t->BeginTransform(kind, 0);
    } else if (mode != Idle) {
        // The menu, centre, edit and template handles act at the release.
        m_mode = mode;
        m_press = m_last = QPointF(x, y);
    }
    return m_mode;
}

// Chooses whether moves drag a picture of the items in a window of its own. The window is made on
// first use and kept; if it cannot be shown it is dropped again, and transformStep then moves the
// items directly.
void CKpSelection::SetTranslateWindowUsed(bool used, const QTransform& pageToScreen) {
    m_useTranslateWnd = used;
    m_pageToScreen = pageToScreen;
    if (used && !m_translateWnd) {
        m_translateWnd = CKpTranslateWnd::create();
        if (m_translateWnd && FAILED(m_translateWnd->ShowWnd(1))) m_translateWnd.reset();
    }
}

// Hides the window and lets the picture go, but keeps the window for the next drag. The flag makes
// repeated calls harmless, so Revert can call it in any mode.
void CKpSelection::endDragImage() {
    if (!m_dragImage || !m_translateWnd) return;
    m_translateWnd->ShowWnd(0);
    m_translateWnd->DropPicture();
    m_dragImage = false;
}

QRectF CKpSelection::itemsBox() const {
    QRectF box;
    for (const auto& item : m_items) {
        float x = 0, y = 0, w = 0, h = 0;
        if (SUCCEEDED(item->GetBoundingBox(&x, &y, &w, &h))) box = box.united(QRectF(x, y, w, h));
    }
    return box;
}

void CKpSelection::repaintItems(const QRectF& before) {
    // The slide's picture is made again where the items were and are now,
    // with the handles around them.
    CKpSlides* slides = m_presentation ? m_presentation->slides() : nullptr;
    CKpSlide* slide = slides ? slides->activeSlide() : nullptr;
    if (!slide) return;
    // The margin is one handle size plus 10 units, which covers the handles outside the box.
    // Callers with no earlier box pass an empty rectangle, and the union is then just the items'
    // present place.
    const QRectF area = before.united(itemsBox()).adjusted(-kHandleSize - 10, -kHandleSize - 10, kHandleSize + 10,
                                                           kHandleSize + 10);
    m_presentation->InvalidateSlideRect(static_cast<IKpSlide*>(slide), float(area.x()), float(area.y()),
                                        float(area.width()), float(area.height()), VARIANT_TRUE);
}

// The overlap listeners of the presentation (the effects panel's list takes
// items dragged onto it) hear of a move (4) and of its release (2), the
// point packed as y in the high and x in the low 16 bits; their bit 4 stops
// the step, and their bit 8 at the release says they took the items.
LONG CKpSelection::overlapAnswer(LONG event, float x, float y) {
    if (!m_presentation) return 0;
    // Fractions are cut off and each coordinate goes through 16 signed bits: x 5.9 and y 3 give
    // 0x00030005, and x -1 with y 2 gives 0x0002FFFF. The detour through unsigned types keeps a
    // negative x from spilling into the y half.
    const LONG point = LONG((uint32_t(uint16_t(int16_t(y))) << 16) | uint16_t(int16_t(x)));
    return m_presentation->NotifySelectionOverlap(event, point, static_cast<IKpSelection*>(this));
}

void CKpSelection::PenMove(float x, float y) {
    if (m_mode == AdjustMode) {
        adjustStep(x, y);
        return;
    }
    // A step stopped by a listener leaves m_last alone, so the next one that is let through covers
    // the skipped distance too and the items catch up with the pen.
    if (m_mode == MoveMode && (overlapAnswer(4, x, y) & 4)) return;
    if ((m_mode == ScaleMode && m_handles.size() == 4) || m_mode == RotateMode) {
        const QRectF before = itemsBox();
        transformStep(x, y);
        repaintItems(before);
        return;
    }
    transformStep(x, y);
}

// Applies the way from m_last to this point for the current mode and logs it where undo or replay
// needs it. The release goes through here as well, directly or through PenMove, so the last step
// ends where the pen was lifted.
void CKpSelection::transformStep(float x, float y) {
    if (m_mode == ScaleMode && m_handles.size() == 4) {
        // Factors of this step relative to the left-top handle P3.
        const QPointF p1 = m_handles[0], p3 = m_handles[2];
        // The bottom-right handle moves with each step, so the factor is relative to the step
        // before. With the anchor at 0 and the handle at 100, moving to 150 gives 1.5, then moving
        // to 300 gives 2, and the total is 3. A frame without width, or a pen level with the
        // anchor, gives 1 and so avoids a division by zero.
        float sx = std::abs(x - p3.x()) <= 1e-6 || std::abs(p1.x() - p3.x()) <= 1e-6 ? 1.0f : float((x - p3.x()) / (p1.x() - p3.x()));
        float sy = std::abs(y - p3.y()) <= 1e-6 || std::abs(p1.y() - p3.y()) <= 1e-6 ? 1.0f : float((y - p3.y()) / (p1.y() - p3.y()));
        for (auto& item : m_items) {
            ItemFlagType flag = ItemFlagNormal;
            if (SUCCEEDED(item->GetItemFlag(QString(), &flag)) && flag == ItemFlagUniformScale) {
                // One item that scales only uniformly binds the whole selection. The smaller
                // factor is used for both axes with each sign kept: 2 and -1.5 become 1.5 and
                // -1.5, and a drag straight to the right (1.5 and 1) changes nothing.
                const float m = std::min(std::abs(sx), std::abs(sy));
                sx = std::copysign(m, sx);
                sy = std::copysign(m, sy);
                break;
            }
        }
        if (std::abs(sx) <= 1e-6f && std::abs(sy) <= 1e-6f) return;
        m_history.push_back({sx, sy, kp::win::GetTickCount()});
        m_scaleX *= sx;
        m_scaleY *= sy;
        // The handles are scaled with the items because the next step measures from them. The
        // anchor handle maps onto itself and so stays fixed through the whole gesture.
        for (QPointF& h : m_handles) h = QPointF(p3.x() + (h.x() - p3.x()) * sx, p3.y() + (h.y() - p3.y()) * sy);
        for (auto& item : m_items)
            if (kp::ComPtr<IKpTransform> t = kp::query<IKpTransform>(item.get()))
                t->Scale(float(p3.x()), float(p3.y()), sx, sy, 1);
        m_last = QPointF(x, y);
        return;
    }
    if (m_mode == RotateMode) {
        const float cx = float(m_rotateCentre.x()), cy = float(m_rotateCentre.y());
        // The turn since the last point as seen from the centre: a pen going from angle 10 to
        // angle 25 gives a step of 15. The steps add up in m_angle, which becomes the value of the
        // command.
        const float step = KpHelperGeometry::PointAngle(cx, cy, x, y, false) -
                           KpHelperGeometry::PointAngle(cx, cy, float(m_last.x()), float(m_last.y()), false);
        m_history.push_back({step, 0, kp::win::GetTickCount()});
        m_angle += step;
        for (QPointF& h : m_handles) {
            float hx = float(h.x()), hy = float(h.y());
            KpHelperGeometry::RotatePoint(hx, hy, step, cx, cy);
            h = QPointF(hx, hy);
        }
        for (auto& item : m_items)
            if (kp::ComPtr<IKpTransform> t = kp::query<IKpTransform>(item.get())) t->Rotate(cx, cy, step, 1);
        m_last = QPointF(x, y);
        return;
    }
    if (m_mode == CentreMode) {
        const QPointF step = QPointF(x, y) - m_last;
        if (std::abs(step.x()) <= 1e-6 && std::abs(step.y()) <= 1e-6) return;
        const QRectF before = handleSquare(CentreMode);
        // Moving the centre changes no item and is not logged; it only decides where the next
        // rotation turns.
        m_rotateCentre += step;
        m_last = QPointF(x, y);
        repaint(before.united(handleSquare(CentreMode)));
        return;
    }
    if (m_mode != MoveMode) return;
    const float dx = float(x - m_last.x()), dy = float(y - m_last.y());
    if (std::abs(dx) <= 1e-6f && std::abs(dy) <= 1e-6f) return;
    // PenUp tells a click from a move by the number of entries here, which is why steps of no
    // length return before this line.
    m_history.push_back({dx, dy, kp::win::GetTickCount()});
    m_last = QPointF(x, y);
    if (m_useTranslateWnd && m_translateWnd) {
        // The items stay until the drop; their picture follows the pen.
        if (!m_dragImage) {
            // The picture as the canvas shows the items: in the screen's size of their frame.
            const QRect pageRect = frame().toAlignedRect();
            // Keeps the items' frame as it was when the drag began; later steps place the window
            // from this rectangle.
            m_dragPageRect = QRectF(pageRect);
            const QRect shown = m_pageToScreen.mapRect(m_dragPageRect).toAlignedRect();
            // At least 1 by 1 pixel, since a painter cannot work on an empty image, which a very
            // thin item could otherwise give.
            QImage picture(shown.size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
            picture.fill(Qt::transparent);
            QPainter painter(&picture);
            painter.setRenderHint(QPainter::Antialiasing);
            if (pageRect.width() > 0 && pageRect.height() > 0)
                painter.scale(double(shown.width()) / pageRect.width(), double(shown.height()) / pageRect.height());
            // Puts the frame's top-left corner at the picture's origin. For a frame 200 wide at x
            // 40 that shows 300 pixels wide, the scale is 1.5 and page x 40 lands on pixel 0.
            painter.translate(-pageRect.topLeft());
            for (auto& item : m_items)
                item->PaintThumbnailImage(&painter, float(pageRect.x()), float(pageRect.y()), float(pageRect.width()),
                                          float(pageRect.height()));
            // The painter has to be finished before the image is handed on, because an image still
            // being painted on may not be used freely.
            painter.end();
            m_translateWnd->ShowPicture(picture);
            m_dragImage = true;
        }
        // Placed by the whole offset from the press, not by adding up steps, so rounding to whole
        // pixels does not build up during the drag.
        const QRect at = m_pageToScreen.mapRect(m_dragPageRect.translated(m_last - m_press)).toAlignedRect();
        m_translateWnd->MoveWnd(at.x(), at.y(), at.width(), at.height(), 0, 0);
        return;
    }
    // m_moved and not m_items: for an infinite-clone item the copy moves while the original stays.
    for (auto& item : m_moved)
        if (kp::ComPtr<IKpTransform> t = kp::query<IKpTransform>(item.get())) t->Translate(dx, dy, 1);
}

// Ends the gesture with the release point as its last step. In each branch the transforms are
// ended before the command is recorded, and m_mode returns to Idle before other code is told,
// because changes to the selection are refused until then.
void CKpSelection::PenUp(float x, float y) {
    if (m_mode == AdjustMode) {
        adjustStep(x, y);
        if (m_items.size() == 1)
            if (kp::ComPtr<IKpAdjustments> a = kp::query<IKpAdjustments>(m_items[0].get()))
                a->EndAdjust(m_adjuster, x, y, 0);
        m_mode = Idle;
        const QPointF total = m_last - m_press;
        // A handle brought back to where it was pressed leaves no step to undo.
        if (total != QPointF()) recordAdjust();
        m_adjuster = -1;
        // Item events were ignored during the drag, so the frame has to be fitted here to the
        // outline the adjuster produced.
        rebuildFrame();
        repaintItems(QRectF());
        return;
    }
    if (m_mode == ScaleMode || m_mode == RotateMode) {
        // Goes through PenMove and not straight to transformStep so that the place the items leave
        // is repainted too.
        PenMove(x, y);
        const bool scaling = m_mode == ScaleMode;
        for (auto& item : m_items)
            if (kp::ComPtr<IKpTransform> t = kp::query<IKpTransform>(item.get()))
                t->EndTransform(scaling ? scaleTransform : rotateTransform, 0);
        m_mode = Idle;
        repaintItems(QRectF());
        // Tells the pane once at the end, since the gesture itself sends no property notices from
        // here.
        tellPane(scaling ? ScaleMode : RotateMode);
        // The commands keep each step with its time, so a lesson replays the gesture.
        if (scaling)
            submitGesture(QStringLiteral("Item_Scale"), {m_scaleX, m_scaleY,
                                                         m_handles.size() == 4 ? m_handles[2] : QPointF(), track()});
        else
            submitGesture(QStringLiteral("Item_Rotate"), {m_angle, m_rotateCentre, track()});
        // The frame keeps its turned handles until the items report their new boxes.
        return;
    }
    if (m_mode != MoveMode) {
        handleRelease(x, y);
        m_mode = Idle;
        return;
    }
    // Asked before the last step is applied, so listeners judge the release point while the items
    // still stand at the previous step.
    const LONG heard = overlapAnswer(2, x, y);
    transformStep(x, y); // the last step of the move, heard as the release
    const QPointF offset = m_last - m_press;
    // A plain move dropped on the bin deletes the items from where the drag
    // began, so undoing the deletion brings them back there, not over the bin.
    const bool binned = !(heard & 8) && !m_dragImage && m_history.size() >= 2 && dropTarget(x, y) == kDropDelete;
    // Both cases end the same way: items back at the start, copies gone, no move recorded. Only
    // the bin then deletes. With a dragged picture the items never left their place, so hiding the
    // picture is enough; the bin is handled further down for that case.
    if ((heard & 8) || binned) {
        // A listener took the items (dropped on the effects panel's list):
        // they stay where they were on the slide, and no move is recorded.
        if (m_dragImage) {
            endDragImage();
        } else {
            const QRectF before = itemsBox();
            for (auto& item : m_moved)
                if (kp::ComPtr<IKpTransform> t = kp::query<IKpTransform>(item.get()))
                    t->Translate(float(-offset.x()), float(-offset.y()), 1);
            repaintItems(before);
        }
        dropClones();
        for (auto& item : m_items)
            if (kp::ComPtr<IKpTransform> t = kp::query<IKpTransform>(item.get())) t->EndTransform(translateTransform, 0);
        // Must come before Delete: AddPrimitiveItem and ClearItems refuse while a gesture runs, so
        // the deleted items could not be taken out of the selection.
        m_mode = Idle;
        m_moved.clear();
        if (binned) {
            kp::ComPtr<IKpPrimitiveItemRange> range;
            if (SUCCEEDED(GetItemRange(range.put())) && range) range->Delete();
        }
        tellPane(MoveMode);
        rebuildFrame();
        return;
    }
    // So far only the picture has moved. A drop on one of the frame's places therefore needs no
    // moving back, and an ordinary drop has to apply the whole offset in one translation.
    if (m_dragImage) {
        endDragImage();
        // The frame says what lies under the drop: the bin deletes the
        // items, the resource library and the frame's own places keep them.
        const LONG target = dropTarget(x, y);
        if (target == kDropDelete || target == kDropHandled || target == kDropResource) {
            dropClones();
            for (auto& item : m_items)
                if (kp::ComPtr<IKpTransform> t = kp::query<IKpTransform>(item.get()))
                    t->EndTransform(translateTransform, 0);
            m_mode = Idle;
            m_moved.clear();
            if (target == kDropDelete) {
                kp::ComPtr<IKpPrimitiveItemRange> range;
                if (SUCCEEDED(GetItemRange(range.put())) && range) range->Delete();
            } else if (target == kDropResource) {
                qCInfo(lcModules) << "saving the selection as an item template needs the lesson templates, which are not here";
            }
            tellPane(MoveMode);
            rebuildFrame();
            return;
        }
        // The drop: the items move by the pen's offset, the picture goes.
        for (auto& item : m_moved)
            if (kp::ComPtr<IKpTransform> t = kp::query<IKpTransform>(item.get()))
                t->Translate(float(offset.x()), float(offset.y()), 1);
    }
    for (auto& item : m_items)
        if (kp::ComPtr<IKpTransform> t = kp::query<IKpTransform>(item.get())) t->EndTransform(translateTransform, 0);
    m_mode = Idle;
    // Counts logged steps, the release included. Press, one move and a release at the same point
    // is one step and counts as a click; a release further on makes two and is a move.
    if (m_history.size() < 2) {
        // A click or a twitch: no move, and the copies go again.
        dropClones();
        if (!m_history.empty())
            submitGesture(QStringLiteral("Item_Translate_And_Clone"), {offset.x(), offset.y(), track()});
    } else {
        // The copies are not in m_items, so the loop above has not ended their transforms. They
        // stay on the slide from here on, owned by its lists.
        for (auto& copy : m_clones)
            if (kp::ComPtr<IKpTransform> t = kp::query<IKpTransform>(copy.get())) t->EndTransform(translateTransform, 0);
        // The objects are the items that really moved, copies included, and the net ID pairs tell
        // which copy came from which original.
        submitGesture(QStringLiteral("Item_Translate_And_Clone"),
                      {offset.x(), offset.y(), track(), QVariant::fromValue(KpNetIDList(m_clonePairs))}, &m_moved);
    }
    // Gives up the references taken for the drag. m_clonePairs may keep its values, as the next
    // move clears it before use.
    m_moved.clear();
    m_clones.clear();
    tellPane(MoveMode);
    rebuildFrame();
}

// Asks the main frame what lies at this page point on the screen and returns its code. Without a
// presentation, application or frame, or when the test fails, the answer is 0.
LONG CKpSelection::dropTarget(float x, float y) const {
    kp::ComPtr<IKpApplication> application;
    kp::ComPtr<IKpMainFrame> frame;
    if (!m_presentation || FAILED(m_presentation->get_Application(application.put())) || !application ||
        FAILED(application->get_MainFrame(frame.put())) || !frame)
        return 0;
    LONG code = 0, value = 0;
    // The dragged picture's window knows the page's place it was given; a
    // plain move asks the canvas where the page point stands on the screen
    // (through its zoom and scroll).
    const QPointF page(x, y);
    const QPoint screen = (m_useTranslateWnd ? m_pageToScreen.map(page) : m_presentation->pageToScreen(page)).toPoint();
    return SUCCEEDED(frame->TotalHitTest(screen.x(), screen.y(), &code, &value)) ? code : 0;
}

// Tells the pane which joint values a gesture has changed. Left and top are always included, since
// scaling and rotating can shift the frame too.
void CKpSelection::tellPane(int32_t mode) {
    std::vector<DISPID> ids = {kp::DISPID_RectLeft, kp::DISPID_RectTop};
    if (mode == RotateMode) ids.push_back(kp::DISPID_RotateAngle);
    if (mode == ScaleMode) ids.insert(ids.end(), {kp::DISPID_XScale, kp::DISPID_YScale});
    // A listener can refuse by answering something other than S_OK, and the change notice for that
    // property is then left out.
    for (DISPID id : ids)
        if (m_propertyNotify.requestEdit(id) == S_OK) m_propertyNotify.changed(id);
}

// Finishes the modes that act at the release: the handles count as pressed only if the pen is
// lifted on the same one, as with a button. It runs while m_mode still holds the pressed mode, and
// PenUp resets that afterwards.
void CKpSelection::handleRelease(float x, float y) {
    const int32_t mode = m_mode;
    // The centre is left out because it is dragged, not clicked; its last step is applied below
    // and nothing more follows.
    const bool stillOn = mode != CentreMode && PickTest(x, y) == mode;
    if (mode == CentreMode) PenMove(x, y);
    if (!stillOn || !m_presentation) return;
    if (mode == MenuMode) {
        // The frame shows the operations menu for this selection.
        m_presentation->Fire(kp::presentation_events::ShowSelectionOperarator,
                             {KpVariant(static_cast<IUnknown*>(static_cast<IKpSelection*>(this)))});
        // The item actions, until the frame has its action pane.
        kp::lesson::PopupSelectionActionMenu(m_presentation, m_items, QCursor::pos());
    } else if (mode == EditMode && m_items.size() == 1) {
        if (IKpModules* modules = m_presentation->modules()) modules->ModuleEditPrimitiveItem(m_items.front().get());
    } else if (mode == TemplateMode) {
        qCInfo(lcModules) << "saving the selection as an item template needs the lesson templates, which are not here";
    }
}

// Asks the canvas to draw an area again without the slide's own picture being remade, which is
// enough when only frame and handles changed. When the items themselves changed, repaintItems is
// used.
void CKpSelection::repaint(const QRectF& area) {
    if (!m_presentation || area.isEmpty()) return;
    m_presentation->RepaintRect(float(area.x()), float(area.y()), float(area.width()), float(area.height()),
                                VARIANT_TRUE);
}

// --- the property pane's view of the selected items ---------------------------------

HRESULT CKpSelection::GetTypeInfoCount(UINT* count) {
    if (!count) return E_POINTER;
    *count = 1;
    return S_OK;
}
HRESULT CKpSelection::GetTypeInfo(UINT index, LCID, ITypeInfo** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (index != 0) return DISP_E_BADINDEX;
    // Built from the table of shared properties as it stands at this call. After AddPrimitiveItem
    // has changed the table it fires PropertyOwnerChanged, which is the moment to ask again.
    kp::ComPtr<ITypeInfo> info = kp::makeTypeInfo(kp::iidOf<IDispatch>(), m_propertyTable);
    if (!info) return E_OUTOFMEMORY;
    *out = info.detach();
    return S_OK;
}

// Finds the first item in selection order that supports an interface, or returns empty. The
// browsing calls below share it, so with mixed items the answer comes from that one item, and
// E_FAIL means that no item has the interface.
template <class I>
kp::ComPtr<I> CKpSelection::firstWith() const {
    for (const auto& item : m_items)
        if (kp::ComPtr<I> facet = kp::query<I>(item.get())) return facet;
    return {};
}

HRESULT CKpSelection::MapPropertyToCategory(DISPID dispid, PROPCAT* category) {
    auto c = firstWith<ICategorizeProperties>();
    return c ? c->MapPropertyToCategory(dispid, category) : E_FAIL;
}
HRESULT CKpSelection::GetCategoryName(PROPCAT category, LCID lcid, QString* name) {
    auto c = firstWith<ICategorizeProperties>();
    return c ? c->GetCategoryName(category, lcid, name) : E_FAIL;
}
HRESULT CKpSelection::GetDisplayString(DISPID dispid, QString* text) {
    auto b = firstWith<IPerPropertyBrowsing>();
    return b ? b->GetDisplayString(dispid, text) : E_FAIL;
}
HRESULT CKpSelection::MapPropertyToPage(DISPID dispid, CLSID* page) {
    auto b = firstWith<IPerPropertyBrowsing>();
    return b ? b->MapPropertyToPage(dispid, page) : E_FAIL;
}
HRESULT CKpSelection::GetPredefinedStrings(DISPID dispid, CALPOLESTR* strings, CADWORD* cookies) {
    auto b = firstWith<IPerPropertyBrowsing>();
    return b ? b->GetPredefinedStrings(dispid, strings, cookies) : E_FAIL;
}
HRESULT CKpSelection::GetPredefinedValue(DISPID dispid, DWORD cookie, KpVariant* value) {
    auto b = firstWith<IPerPropertyBrowsing>();
    return b ? b->GetPredefinedValue(dispid, cookie, value) : E_FAIL;
}
HRESULT CKpSelection::SetLocaleID(LCID lcid) {
    auto b = firstWith<IPerPropertyBrowsing2>();
    return b ? b->SetLocaleID(lcid) : E_FAIL;
}
HRESULT CKpSelection::Reserved1() {
    auto b = firstWith<IPerPropertyBrowsing2>();
    return b ? b->Reserved1() : E_FAIL;
}
HRESULT CKpSelection::Reserved2() {
    auto b = firstWith<IPerPropertyBrowsing2>();
    return b ? b->Reserved2() : E_FAIL;
}
HRESULT CKpSelection::GetPropertyDisplayName(DISPID dispid, QString* name) {
    auto b = firstWith<IPerPropertyBrowsing2>();
    return b ? b->GetPropertyDisplayName(dispid, name) : E_FAIL;
}
HRESULT CKpSelection::GetPredefinedStringsWithIcons(DISPID dispid, CALPOLESTR* strings, CADWORD* cookies,
                                                    QList<intptr_t>* icons) {
    auto b = firstWith<IPerPropertyBrowsing2>();
    return b ? b->GetPredefinedStringsWithIcons(dispid, strings, cookies, icons) : E_FAIL;
}
HRESULT CKpSelection::GetPropertyRange(DISPID dispid, double* minimum, double* maximum, float* step) {
    auto b = firstWith<IPerPropertyBrowsing2>();
    return b ? b->GetPropertyRange(dispid, minimum, maximum, step) : E_FAIL;
}
HRESULT CKpSelection::CreatePropertyValue(DISPID dispid, IUnknown** value) {
    // Cleared first, so the caller finds null and not an old pointer when no item can make the
    // value.
    if (value) *value = nullptr;
    auto b = firstWith<IPerPropertyBrowsing2>();
    return b ? b->CreatePropertyValue(dispid, value) : E_FAIL;
}
HRESULT CKpSelection::Reserved3() {
    auto b = firstWith<IPerPropertyBrowsing2>();
    return b ? b->Reserved3() : E_FAIL;
}
HRESULT CKpSelection::Reserved4() {
    auto b = firstWith<IPerPropertyBrowsing2>();
    return b ? b->Reserved4() : E_FAIL;
}
HRESULT CKpSelection::GetIDsOfNames(const IID&, const QString*, UINT, LCID, DISPID*) { return S_OK; }

// The joint values the selection answers itself. An empty result sends Invoke to the items
// instead, which is the case for a single item and for every other property.
std::optional<float> CKpSelection::frameValue(DISPID id) const {
    if (m_items.size() < 2) return std::nullopt;
    const float half = kHandleSize / 2;
    switch (id) {
    case kp::DISPID_RectLeft:
    case kp::DISPID_RectTop: {
        if (m_handles.empty()) return std::nullopt;
        // The handle points' bounding rectangle, moved in to the frame.
        qreal least = id == kp::DISPID_RectLeft ? m_handles[0].x() : m_handles[0].y();
        // The smallest coordinate is used because the handles may be turned. Upright, with a left
        // edge at 100 and a handle size of 20, the left handles lie at 90, and adding half a
        // handle gives 100 again.
        for (const QPointF& h : m_handles) least = std::min(least, id == kp::DISPID_RectLeft ? h.x() : h.y());
        return float(least) + half;
    }
    // Angle and scales count from the last rebuildFrame, which sets them to 0 and 1; they are not
    // the items' own values.
    case kp::DISPID_RotateAngle: return m_angle;
    case kp::DISPID_XScale: return m_scaleX;
    case kp::DISPID_YScale: return m_scaleY;
    default: return std::nullopt;
    }
}

// Unlike submitGesture, this has the command carry out the change, since the items do not show it
// yet. A failure is logged and returned, so Invoke can pass it to the pane.
HRESULT CKpSelection::submitPut(const QString& name, const QVariantList& values) {
    if (!m_presentation) return E_FAIL;
    KpCommandArguments arguments;
    for (auto& item : m_items) arguments.objects << static_cast<IUnknown*>(item.get());
    arguments.values = values;
    const HRESULT hr = CKpCommandsBuffer::SubmitCommand(static_cast<IKpPresentation*>(m_presentation), name, arguments);
    if (FAILED(hr)) qCWarning(lcModules) << "the property change" << name << values << "is refused:" << Qt::hex << hr;
    return hr;
}

// Reads and writes properties for the whole selection. Joint values are turned into move, rotate
// or scale commands; anything else is read from the first item and written to all items by one
// command. If the flags ask for both, the read wins.
HRESULT CKpSelection::Invoke(DISPID id, const IID& iid, LCID lcid, WORD flags, DISPPARAMS* params, KpVariant* result,
                             EXCEPINFO* excepInfo, UINT* argErr) {
    if (m_items.empty()) return E_FAIL;
    if (flags & DISPATCH_PROPERTYGET) {
        if (const std::optional<float> own = frameValue(id)) {
            if (!result) return E_POINTER;
            *result = KpVariant::fromR4(*own);
            return S_OK;
        }
        kp::ComPtr<IDispatch> first = kp::query<IDispatch>(m_items.front().get());
        return first ? first->Invoke(id, iid, lcid, flags, params, result, excepInfo, argErr) : E_FAIL;
    }
    if (!(flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF))) return DISP_E_MEMBERNOTFOUND;
    if (!params || params->cArgs < 1 || !params->rgvarg) return DISP_E_BADPARAMCOUNT;
    // A property put has its new value as the first argument, and in DISPPARAMS that is entry 0.
    const KpVariant& value = params->rgvarg[0];
    const std::optional<float> current = frameValue(id);
    if (current) {
        // Text that is no number, an infinity or a NaN is refused here, before it can reach the
        // items' geometry.
        const std::optional<double> wanted = value.toDouble();
        if (!wanted || !std::isfinite(*wanted)) return DISP_E_TYPEMISMATCH;
        const float v = float(*wanted);
        const QRectF before = frame();
        HRESULT hr = S_OK;
        if (id == kp::DISPID_RectLeft || id == kp::DISPID_RectTop) {
            // Putting back the value read leaves the items where they are.
            const float delta = v - *current;
            // Only the difference is sent, on one axis: a left edge at 100 set to 150 moves every
            // item by 50 and 0, so their places relative to each other stay as they are.
            hr = submitPut(QStringLiteral("Item_Translate"),
                           {id == kp::DISPID_RectLeft ? delta : 0.0f, id == kp::DISPID_RectTop ? delta : 0.0f});
        } else if (id == kp::DISPID_RotateAngle) {
            hr = submitPut(QStringLiteral("Item_Rotate"), {v - *current, m_rotateCentre});
        } else {
            // A current scale near zero cannot be divided by, and a new one near zero would
            // flatten the items for good.
            if (std::abs(*current) <= 1e-6f || std::abs(v) <= 1e-6f) return E_INVALIDARG;
            const float factor = v / *current;
            // The same fixed corner as in a scale drag, the top-left handle, so both ways of
            // scaling grow the frame from the same point.
            const QPointF corner = m_handles.size() == 4 ? m_handles[2] : frame().topLeft();
            hr = submitPut(QStringLiteral("Item_Scale"), {id == kp::DISPID_XScale ? factor : 1.0f,
                                                           id == kp::DISPID_YScale ? factor : 1.0f, corner});
        }
        if (FAILED(hr)) return hr;
        // Starts the joint values again from the new boxes, so the next put is measured from this
        // result.
        rebuildFrame();
        if (m_presentation) {
            repaint(before.united(frame()).adjusted(-kHandleSize, -kHandleSize, kHandleSize, kHandleSize));
        }
        return S_OK;
    }
    // Any other property, and every property of a single item: one change of all items.
    QVariant put;
    // Converts the value to a plain type that the command can keep. The small integer types all
    // become a 32-bit integer, and a type not listed here is refused with DISP_E_TYPEMISMATCH.
    switch (value.vt()) {
    case VT_BOOL: put = value.toBool().value_or(false); break;
    case VT_I1: case VT_I2: case VT_I4: case VT_INT: case VT_UI1: case VT_UI2: put = value.toInt32().value_or(0); break;
    case VT_R4: put = float(value.toDouble().value_or(0)); break;
    case VT_R8: put = value.toDouble().value_or(0); break;
    case VT_BSTR: put = value.toText().value_or(QString()); break;
    case VT_UNKNOWN:
    case VT_DISPATCH:
        // A value object (a colour, a point): the command keeps the object.
    {
        // The object is wrapped in a new variant as IUnknown whichever way it came in; a null
        // object is refused.
        IUnknown* object = value.vt() == VT_UNKNOWN ? value.unknown() : static_cast<IUnknown*>(value.dispatch());
        if (!object) return E_POINTER;
        put = QVariant::fromValue(KpVariant(object));
        break;
    }
    default: return DISP_E_TYPEMISMATCH;
    }
    const QRectF before = itemsBox();
    // One command covers every selected item, so a single undo takes the change back from all of
    // them.
    const HRESULT hr = submitPut(QStringLiteral("ItemsProperty_Change"), {int(id), put});
    if (SUCCEEDED(hr)) {
        rebuildFrame();
        // The slide's picture of the items is made again, so the change shows.
        repaintItems(before);
    }
    return hr;
}
