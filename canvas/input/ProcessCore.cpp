/*
 * Turns contact points into calls on pen tools and into drags of selections. ProcessPoints sorts
 * the points into downs, moves and ups; the core keeps a trace for each contact and the order in
 * which contacts came down. A new contact makes AssignUnits create units from tables of contact
 * combinations built in the constructor. Units then get the points and answer for their own
 * contacts: a draw unit asks the selections before the pen's module, a gesture unit drags a
 * selection. Finished units stay in the list until the next down sweeps them out.
 */
#include "canvas/input/ProcessCore.h"

#include "canvas/document/KpPresentation.h"
#include "canvas/document/KpSlide.h"
#include "canvas/document/KpSlides.h"
#include "canvas/input/KpModules.h"
#include "canvas/items/KpPrimitiveItems.h"
#include "canvas/lesson/KpItemActionMenu.h"
#include "canvas/input/KpSelection.h"
#include "platform/win/KpClock.h"

#include <algorithm>
#include <cmath>

namespace kp::input {
// Nonzero serves up to eight contacts and lets draw units start without claiming; zero serves six
// and claims a contact as soon as its unit starts. It is read when tables are built and again on
// downs, so a change during a core's life mixes the two.
int g_coreLayout = 1;
int g_singleTouchGesture = 0;
} // namespace kp::input

namespace {

// Table lookups return this by reference when the contact count is out of range, so it has to
// outlive the call.
const CProcessCore::Alternatives kNoAlternatives;

bool contains(const std::vector<int32_t>& list, int32_t id) { return std::find(list.begin(), list.end(), id) != list.end(); }
void erase(std::vector<int32_t>& list, int32_t id) { list.erase(std::remove(list.begin(), list.end(), id), list.end()); }

// The module call's arguments: the point truncated toward zero, the tick
// count and "no pressure" (-0.5); the combined pen (4) takes the board
// pen's extra value as its pressure.
struct ModuleCall {
    float x, y;
    ULONG time;
    float pressure;
};
ModuleCall moduleCall(const KpInputPoint& p, IKpModule* module) {
    ModuleCall call{float(int32_t(p.x)), float(int32_t(p.y)), kp::win::GetTickCount(), -0.5f};
    ULONG id = 0;
    if (module && SUCCEEDED(module->get_ModuleID(&id)) && id == 4) call.pressure = float(p.extra);
    return call;
}

// Offers the point to the pens' selections first; 1 when one took it.
int routeToSelections(CKpModules* modules, CProcessUnit*, const KpInputPoint& p, UINT message) {
    // A contact without a pen is offered to no selection. Pen 1 at (10.9, 20.2) is sent as
    // "1;10;20;", and the handles are asked only when the frames did not take the point.
    const int32_t pen = modules->PenIndexOfDevice(p.id);
    if (pen < 0) return 0;
    const QString text = QStringLiteral("%1;%2;%3;").arg(pen).arg(int32_t(p.x)).arg(int32_t(p.y));
    if (modules->RoutePenSelectionFrames(message, text)) return 1;
    return modules->RouteSelectionHandles(message, text);
}

// The pens that write ink: smooth, brush, combined and highlighter.
bool writesInk(ULONG id) { return id == 1 || id == 2 || id == 4 || id == 5; }

// A contact that stayed within two pixels of where it came down.
bool isTap(const CProcessCore::Trace* trace) {
    // Both axes are measured from the first point, not along the path: from (100, 100), a point at
    // (102, 98) is still a tap and one at (102.5, 100) is not. No trace means no tap.
    if (!trace || trace->points.empty()) return false;
    const KpInputPoint& first = trace->points.front();
    for (const KpInputPoint& p : trace->points)
        if (std::abs(p.x - first.x) > 2 || std::abs(p.y - first.y) > 2) return false;
    return true;
}

// Answers 0 when there is no pen or no module, which matches none of the ids tested here.
ULONG moduleIdOf(CKpMultiPen* pen) {
    ULONG id = 0;
    if (pen && pen->module) pen->module->get_ModuleID(&id);
    return id;
}

} // namespace

// --- draw unit ---------------------------------------------------------------

void CProcessUnitDraw::Down(const KpInputPoint& point) {
    // A unit starts on a down of its own contact only: a unit made again
    // for a contact that is already down must not draw another pen's point.
    if (m_state != New || !std::count(m_ids.begin(), m_ids.end(), point.id)) return;
    CKpModules* modules = m_core->modules();
    // Once a contact owns the gesture of module 6 on pen 0, other contacts are refused until the
    // owner id goes back to -3, which is below the -1 tested here.
    if (m_core->ownerId() >= -1 && moduleIdOf(modules->pen(0)) == 6 && point.id != m_core->ownerId()) {
        m_state = Finished;
        return;
    }
    // The unit stays New when one of its contacts has no trace that begins with a down, so a later
    // down can still start it.
    for (int32_t id : m_ids) {
        const CProcessCore::Trace* trace = m_core->traceOf(id);
        if (!trace || trace->points.empty() || !(trace->points.front().kind & 2)) return;
    }
    m_penIndex = modules->PenIndexOfDevice(point.id);
    // With a single pen in use, a contact bound to another pen than the current one draws nothing.
    if (!m_core->multiPen() && m_penIndex != modules->currentPen()) {
        m_state = Finished;
        return;
    }
    m_state = Started;
    const CProcessCore::Trace* trace = m_core->traceOf(point.id);
    if (!trace) return;
    if (!kp::input::g_coreLayout) {
        // Running is set before Claim because Claim finishes other units on the same contacts but
        // spares running ones.
        m_state = Running;
        m_core->Claim(this);
    }
    // The stroke begins at the trace's first point, which can be older than the point passed in
    // when the contact reports a second down.
    const KpInputPoint first = trace->points.front();
    // The unit is already Started here, so the moves and the lift of a contact that a selection
    // took still reach that selection.
    if (routeToSelections(modules, this, first, CKpModules::MouseDown)) return;
    const int32_t penIndex = modules->PenIndexOfDevice(first.id);
    if (penIndex < 0) return;
    modules->ClearUpLaserModules();
    CKpMultiPen* pen = modules->pen(penIndex);
    if (!pen || !pen->module) return;
    const ULONG id = moduleIdOf(pen);
    if (id == 6 || id == 16) m_core->setOwnerId(first.id);
    m_downTime = kp::win::GetTickCount();
    const ModuleCall call = moduleCall(first, pen->module.get());
    pen->module->PerformLButtonDown(penIndex, call.x, call.y, call.time, call.pressure);
}

void CProcessUnitDraw::Move(const KpInputPoint& point) {
    // Only the unit's first contact drives moves; the lift in end() accepts each of its contacts.
    if (!started() || m_ids.empty() || point.id != m_ids.front() || !m_core->traceOf(point.id)) return;
    CKpModules* modules = m_core->modules();
    if (routeToSelections(modules, this, point, CKpModules::MouseMove)) return;
    const int32_t penIndex = modules->PenIndexOfDevice(point.id);
    CKpMultiPen* pen = modules->pen(penIndex);
    if (!pen || !pen->module) return;
    const ModuleCall call = moduleCall(point, pen->module.get());
    pen->module->PerformDrag(penIndex, call.x, call.y, call.time, call.pressure);
}

void CProcessUnitDraw::Up(const KpInputPoint& point) { end(point, false); }

// A cancelled contact ends as a lift does, except that the tool drops its
// stroke (Revert) instead of storing it; a selection's drag ends where it stands.
void CProcessUnitDraw::Cancel(const KpInputPoint& point) { end(point, true); }

void CProcessUnitDraw::end(const KpInputPoint& point, bool drop) {
    if (!started() || !std::count(m_ids.begin(), m_ids.end(), point.id)) return;
    CKpModules* modules = m_core->modules();
    // The pen is looked up before the contact's binding goes away.
    const int32_t penIndex = modules->PenIndexOfDevice(point.id);
    // The tap has to be judged before ReleaseContact, which erases the trace it is measured on.
    const bool tap = !drop && isTap(m_core->traceOf(point.id));
    m_core->ReleaseContact(point.id);
    m_state = Finished;
    // The answer is not used: the module had its down from this contact unless a selection took
    // it, and it is told of the end below in either case.
    routeToSelections(modules, this, point, CKpModules::MouseUp);
    CKpMultiPen* pen = modules->pen(penIndex);
    if (penIndex >= 0 && pen && pen->module) {
        const ModuleCall call = moduleCall(point, pen->module.get());
        if (drop) {
            pen->module->Revert(penIndex, call.x, call.y, call.time, call.pressure, KpVariant());
        } else if (tap && writesInk(moduleIdOf(pen)) && modules->runsClickActions()) {
            // In the slide show a tap of a writing pen on a trigger or an item
            // with an action fires it and leaves no dot; elsewhere the tap
            // is written as the dot it is.
            pen->module->Revert(penIndex, call.x, call.y, call.time, call.pressure, KpVariant());
            // Revert has already dropped the started dot. When no action ran, the down and the up
            // are replayed at the same point so that the dot is written after all. The pen is
            // fetched again because the action ran in between.
            if (kp::lesson::RunClickedItemAction(modules->owner(), point.x, point.y) != S_OK) {
                CKpMultiPen* again = modules->pen(penIndex);
                if (again && again->module) {
                    again->module->PerformLButtonDown(penIndex, call.x, call.y, call.time, call.pressure);
                    again->module->PerformLButtonUp(penIndex, call.x, call.y, call.time, call.pressure);
                }
            }
            modules->FinishPenUp(penIndex);
        } else {
            pen->module->PerformLButtonUp(penIndex, call.x, call.y, call.time, call.pressure);
            modules->FinishPenUp(penIndex);
        }
    }
    // Gives up the ownership taken in Down, so the next contact passes the owner test.
    m_core->setOwnerId(-3);
}

// Ends only a gesture of module 6; with other modules the unit is left as it is. The pen index
// stored at the down is used, so this does not depend on the contact's binding.
void CProcessUnitDraw::FinishDraw() {
    if (m_state == Finished) return;
    CKpMultiPen* pen = m_core->modules()->pen(m_penIndex);
    if (!pen || moduleIdOf(pen) != 6) return;
    // Without a trace of its first contact the gesture ends where it stands.
    float x = 0, y = 0;
    if (const CProcessCore::Trace* trace = m_ids.empty() ? nullptr : m_core->traceOf(m_ids.front());
        trace && !trace->points.empty()) {
        x = trace->points.back().x;
        y = trace->points.back().y;
    }
    if (pen->selection) {
        pen->selection->Revert(x, y);
        pen->selection->ClearItems();
    }
    m_core->setOwnerId(-3);
}

// --- core ----------------------------------------------------------------------

CProcessCore::CProcessCore(CKpModules* modules) : m_modules(modules) {
    // Both layouts end up with single contacts only, because BuildTable stores no larger group for
    // drawing. Three contacts give the alternatives {1}, {2} and {3}, one draw unit each.
    if (kp::input::g_coreLayout) {
        for (int n = 1; n <= 4; ++n)
            for (int k = 1; k <= n; ++k) BuildTable(n, k, m_tables, false);
        for (int n = 5; n <= 8; ++n) BuildTable(n, 1, m_tables, false);
    } else {
        for (int n = 1; n <= 6; ++n) BuildTable(n, 1, m_tables, false);
    }
}

CProcessCore::~CProcessCore() = default;

void CProcessCore::BuildTable(int n, int k, std::vector<Alternatives>& tables, bool gesture) {
    // Numbers in a combination are 1-based positions in the down order, not contact ids. Each
    // stored subset is an alternative of its own: "D" or "G" for one contact, "S" for a gesture
    // pair. Out-of-range sizes add nothing.
    if (n < 1 || k < 1 || k > n || size_t(n) > tables.size()) return;
    // Odometer over the k-element subsets of 1..n in lexicographic order.
    std::vector<int32_t> c(static_cast<size_t>(k), 0);
    for (int i = 0; i < k; ++i) c[size_t(i)] = i + 1;
    while (true) {
        if (k == 1) tables[size_t(n - 1)].push_back({KpIndexCombination{{c[0]}, gesture ? QStringLiteral("G") : QStringLiteral("D")}});
        else if (gesture && k == 2) tables[size_t(n - 1)].push_back({KpIndexCombination{c, QStringLiteral("S")}});
        // Finds the rightmost place not yet at its highest value, raises it and resets those after
        // it. For n = 4, k = 2, {1,4} has its second place at the limit 4, so the first goes to 2
        // and the second to 3, giving {2,3}. After {3,4} no place is left and the walk ends.
        int i = k - 1;
        while (i >= 0 && c[size_t(i)] == n - k + i + 1) --i;
        if (i < 0) break;
        ++c[size_t(i)];
        for (int j = i + 1; j < k; ++j) c[size_t(j)] = c[size_t(j - 1)] + 1;
    }
}

const CProcessCore::Alternatives& CProcessCore::table(size_t n) const {
    if (n < 1 || n > m_tables.size()) return kNoAlternatives;
    return m_tables[n - 1];
}

const CProcessCore::Trace* CProcessCore::traceOf(int32_t id) const {
    // Null for a contact that never came down, was lifted or was released; callers have to test
    // for it.
    auto it = m_traces.find(id);
    return it == m_traces.end() ? nullptr : &it->second;
}

void CProcessCore::ProcessPoints(const std::vector<KpInputPoint>& points) {
    for (const KpInputPoint& point : points) {
        // The bits are tested in the order down, move, up, so a kind of 3 counts as a down and 5
        // as a move. The refusal below compares with exactly 2, so a claimed contact with kind 3
        // still gets through.
        if (point.kind & 2) {
            // A plain down of a contact a unit has taken over is refused.
            if (point.kind == 2 && contains(m_claimed, point.id)) continue;
            Down(point);
        } else if (point.kind & 1) {
            Move(point);
        } else if (point.kind & 4) {
            Up(point);
        }
    }
}

void CProcessCore::Down(const KpInputPoint& point) {
    // Finished units go before new ones are assigned; otherwise addUnits would find the old unit
    // of a reused contact id and make no new one.
    m_units.erase(std::remove_if(m_units.begin(), m_units.end(),
                                 [](const std::unique_ptr<CProcessUnit>& u) { return u->state() == CProcessUnit::Finished; }),
                  m_units.end());
    auto it = m_traces.find(point.id);
    if (it == m_traces.end()) {
        // Trace and down order must both be filled before AssignUnits: it picks contacts by their
        // place in the order, and the units look up the trace in their Down.
        m_traces.emplace(point.id, Trace{{point.id}, {point}});
        m_downOrder.push_back(point.id);
        AssignUnits();
    } else {
        it->second.points.push_back(point);
    }
    // Units may be added while they are called: walk by index.
    for (size_t i = 0; i < m_units.size(); ++i) m_units[i]->Down(point);
}

void CProcessCore::AssignUnits() {
    const size_t n = m_downOrder.size();
    const size_t limit = kp::input::g_coreLayout ? 8 : 6;
    // Past the limit no units are made for the new contact, while its trace is kept and units at
    // work go on.
    if (n < 1 || n > limit) return;
    addUnits(table(n), QLatin1String("D"), [this](const std::vector<int32_t>& ids) {
        return std::make_unique<CProcessUnitDraw>(this, ids);
    });
}

void CProcessCore::addUnits(const Alternatives& alternatives, QLatin1String label, const UnitMaker& make) {
    const size_t n = m_downOrder.size();
    for (const auto& alternative : alternatives) {
        for (const KpIndexCombination& combination : alternative) {
            std::vector<int32_t> ids;
            // Turns positions into contact ids: with the down order {7, 9}, position 2 becomes
            // contact 9.
            for (int32_t position : combination.positions)
                if (position >= 1 && size_t(position) <= n) ids.push_back(m_downOrder[size_t(position - 1)]);
            // The table for n contacts lists the earlier ones too. When 9 joins 7, the
            // alternatives {7} and {9} come up; the unit for 7 exists already, so only one for 9
            // is added and the running stroke is left alone.
            const bool exists = std::any_of(m_units.begin(), m_units.end(), [&](const std::unique_ptr<CProcessUnit>& u) {
                return u->ids() == ids && u->Label() == combination.label;
            });
            if (exists || combination.label != label) continue;
            m_units.push_back(make(ids));
        }
    }
}

void CProcessCore::Move(const KpInputPoint& point) {
    auto it = m_traces.find(point.id);
    if (it == m_traces.end()) return;
    // An up closes the trace: later points are no longer stored, though units still receive them.
    if (it->second.points.empty() || !(it->second.points.back().kind & 4)) it->second.points.push_back(point);
    for (size_t i = 0; i < m_units.size(); ++i)
        if (m_units[i]->state() != CProcessUnit::Finished) m_units[i]->Move(point);
}

void CProcessCore::Up(const KpInputPoint& point) {
    auto it = m_traces.find(point.id);
    if (it == m_traces.end()) return;
    // The lift is stored before the units hear of it, so the tap test also covers the place where
    // the contact left.
    if (it->second.points.empty() || !(it->second.points.back().kind & 4)) it->second.points.push_back(point);
    for (size_t i = 0; i < m_units.size(); ++i) m_units[i]->Up(point);
    // A unit's Up may have erased the trace through ReleaseContact, which leaves the iterator
    // invalid. Erasing by id works whether or not the entry is still there.
    erase(m_downOrder, point.id);
    m_traces.erase(point.id);
}

// Makes the unit's contacts its own. They leave the down order, so the next contact counts as the
// first again: with 7 claimed, 9 comes down as position 1 of one. Other units sharing a contact
// are finished unless they are Running.
void CProcessCore::Claim(CProcessUnit* unit) {
    for (int32_t id : unit->ids()) {
        if (!contains(m_claimed, id)) m_claimed.push_back(id);
        erase(m_downOrder, id);
    }
    for (auto& other : m_units) {
        if (other.get() == unit || other->state() == CProcessUnit::Running) continue;
        for (int32_t id : unit->ids())
            if (contains(other->ids(), id)) other->setState(CProcessUnit::Finished);
    }
}

// Lifts the claim so that the same id can come down again. The down order is not touched here; Up
// and Cancel take the contact out of it.
void CProcessCore::ReleaseContact(int32_t id) {
    erase(m_claimed, id);
    m_traces.erase(id);
}

bool CProcessCore::Cancel(int32_t id) {
    auto it = m_traces.find(id);
    if (it == m_traces.end()) return false;
    // Copied by value, since a unit's Cancel can erase the trace. The contact ends at its last
    // known place, marked as an up; an unknown id answers false and reaches no unit.
    KpInputPoint last = it->second.points.empty() ? KpInputPoint{} : it->second.points.back();
    last.id = id;
    last.kind = 4;
    for (size_t i = 0; i < m_units.size(); ++i)
        if (m_units[i]->state() != CProcessUnit::Finished) m_units[i]->Cancel(last);
    erase(m_downOrder, id);
    erase(m_claimed, id);
    m_traces.erase(id);
    return true;
}

// Ends the work of all units without a lift. Traces and the down order stay, so the contacts are
// still known until their own ups arrive.
void CProcessCore::FinishAll() {
    for (auto& unit : m_units) {
        unit->FinishDraw();
        unit->FinishGesture();
    }
}

// --- gesture core --------------------------------------------------------------

CProcessCoreGesture::CProcessCoreGesture(CKpModules* modules) : CProcessCore(modules) {
    // Each pair is a contact count and a group size. One contact yields a "G" entry, pairs among
    // two to four contacts yield "S" entries, and the larger groups store nothing.
    const int sets[][2] = {{1, 1}, {2, 2}, {3, 2}, {3, 3}, {4, 2}, {4, 3}, {4, 4}};
    for (const auto& set : sets) BuildTable(set[0], set[1], m_gestureTables, true);
}

const CProcessCore::Alternatives& CProcessCoreGesture::gestureTable(size_t n) const {
    if (n < 1 || n > m_gestureTables.size()) return kNoAlternatives;
    return m_gestureTables[n - 1];
}

void CProcessCoreGesture::AssignUnits() {
    // Only "G" entries become units, and they exist only for a count of one. A second contact that
    // comes down while the first is still in the order therefore starts no gesture.
    addUnits(gestureTable(m_downOrder.size()), QLatin1String("G"), [this](const std::vector<int32_t>& ids) {
        return std::make_unique<CProcessUnitSGesture>(this, ids);
    });
}

// --- gesture unit --------------------------------------------------------------

CProcessUnitSGesture::~CProcessUnitSGesture() { dropPrivate(); }

void CProcessUnitSGesture::dropPrivate() {
    // Does nothing on a second call, so Up, FinishGesture and the destructor can each call it. The
    // items are cleared before the reference is given up.
    if (!m_private) return;
    m_private->ClearItems();
    static_cast<IKpSelection*>(m_private)->Release();
    m_private = nullptr;
}

// The selection the gesture moves. After a merge it is looked up from the current pen at each
// call, not stored, so it can be null and callers test it.
CKpSelection* CProcessUnitSGesture::active() const {
    if (m_merged) {
        CKpMultiPen* pen = m_core->modules()->pen(m_core->modules()->currentPen());
        return pen ? pen->selection.get() : nullptr;
    }
    return m_private;
}

void CProcessUnitSGesture::PickItemsUnderContacts() {
    CKpModules* modules = m_core->modules();
    CKpPresentation* document = modules->owner();
    if (!m_private || !document || !document->slides() || !document->slides()->activeSlide()) return;
    CKpPrimitiveItems* list = document->slides()->activeSlide()->itemList();
    if (!list) return;
    const auto items = list->items(CKpPrimitiveItems::List::Shown);
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        float x = 0, y = 0, w = 0, h = 0;
        if (FAILED((*it)->GetBoundingBox(&x, &y, &w, &h))) continue;
        // Box edges are truncated to whole numbers and count as inside: x = 10.6 with width 20
        // gives 10 to 30, so a contact at 30 hits and one at 30.4 misses.
        const int left = int(x), top = int(y), right = int(x + w), bottom = int(y + h);
        // The search goes on after a hit, so all shown items under the places where the contacts
        // came down are picked, not just one.
        for (int32_t id : m_ids) {
            const CProcessCore::Trace* trace = m_core->traceOf(id);
            if (!trace || trace->points.empty()) continue;
            const KpInputPoint& p = trace->points.front();
            if (p.x >= left && p.x <= right && p.y >= top && p.y <= bottom)
                m_private->AddPrimitiveItem(VARIANT_TRUE, *it, 1);
        }
    }
    LONG count = 0;
    m_private->Count(&count);
    if (count == 0) return;
    // A press on items of the current pen's selection drags that whole selection.
    CKpMultiPen* pen = modules->pen(modules->currentPen());
    CKpSelection* own = pen ? pen->selection.get() : nullptr;
    LONG ownCount = 0;
    if (own) own->Count(&ownCount);
    bool overlap = false;
    for (LONG i = 0; own && i < count && !overlap; ++i) {
        kp::ComPtr<IKpPrimitiveItem> item;
        m_private->GetItem(i, item.put());
        VARIANT_BOOL held = 0;
        own->IsItemInSelection(item.get(), &held);
        overlap = held != 0;
    }
    if (ownCount > 0 && overlap) {
        // With A and B in the pen's selection and the contact on B, the private selection holds
        // {B} and is filled up to {B, A}. From then on active() answers the pen's selection, while
        // the private one lives on until dropPrivate.
        for (LONG i = 0; i < ownCount; ++i) {
            kp::ComPtr<IKpPrimitiveItem> item;
            own->GetItem(i, item.put());
            VARIANT_BOOL held = 0;
            m_private->IsItemInSelection(item.get(), &held);
            if (!held) m_private->AddPrimitiveItem(VARIANT_TRUE, item.get(), 1);
        }
        m_merged = true;
    }
}

void CProcessUnitSGesture::Down(const KpInputPoint& point) {
    if (m_state != New || !std::count(m_ids.begin(), m_ids.end(), point.id)) return;
    for (int32_t id : m_ids) {
        const CProcessCore::Trace* trace = m_core->traceOf(id);
        if (!trace || trace->points.empty() || !(trace->points.front().kind & 2)) return;
    }
    CKpModules* modules = m_core->modules();
    // Picking is done once per unit. A contact on no item finishes the unit here, so its moves and
    // lift are ignored.
    if (!m_picked) {
        dropPrivate();
        CKpSelection::createObject(&m_private);
        if (m_private) m_private->SetPresentation(modules->owner());
        PickItemsUnderContacts();
        LONG count = 0;
        if (m_private) m_private->Count(&count);
        if (count == 0) {
            m_state = Finished;
            return;
        }
        m_picked = true;
    }
    m_state = Started;
    m_penIndex = modules->currentPen();
    if (CKpMultiPen* pen = modules->pen(m_penIndex); pen && pen->module) {
        ULONG id = 0, branch = 0;
        pen->module->get_ModuleID(&id);
        pen->module->get_ModuleBranchID(&branch);
        m_moduleId = id;
        m_branchId = branch;
    }
    m_downTime = kp::win::GetTickCount();
    const CProcessCore::Trace* trace = m_core->traceOf(point.id);
    const KpInputPoint first = trace ? trace->points.front() : point;
    if (CKpSelection* selection = active()) selection->PressItem(first.x, first.y);
    m_lastX = first.x;
    m_lastY = first.y;
    m_trackedId = point.id;
}

void CProcessUnitSGesture::Move(const KpInputPoint& point) {
    if (!started() || m_ids.empty() || point.id != m_ids.front()) return;
    CKpModules* modules = m_core->modules();
    if (m_state != Running) {
        // The first move runs this block once. In single-touch mode pen 0 takes the cursor of
        // module 6, and the old cursor is saved for Up to put back.
        m_moved = true;
        if (kp::input::g_singleTouchGesture) {
            if (CKpMultiPen* pen0 = modules->pen(0)) {
                m_savedCursor = pen0->cursor;
                m_cursorSaved = true;
            }
            IKpModule* selectionTool = nullptr;
            intptr_t cursor = 0;
            if (SUCCEEDED(modules->FindModules(6, VARIANT_FALSE, &selectionTool)) && selectionTool &&
                SUCCEEDED(selectionTool->get_ModuleCursor(&cursor)))
                modules->SetPenCursor(0, cursor);
        }
        m_state = Running;
    }
    if (point.id == m_trackedId) {
        if (CKpSelection* selection = active()) selection->PenMove(point.x, point.y);
        // Kept so that FinishGesture can end the drag at the last place when no lift comes.
        m_lastX = point.x;
        m_lastY = point.y;
    }
}

void CProcessUnitSGesture::Up(const KpInputPoint& point) {
    if (!started() || !std::count(m_ids.begin(), m_ids.end(), point.id)) return;
    CKpModules* modules = m_core->modules();
    if (kp::input::g_singleTouchGesture && m_cursorSaved) modules->SetPenCursor(0, m_savedCursor);
    m_core->ReleaseContact(point.id);
    m_state = Finished;
    // PenUp has to come before dropPrivate, because the active selection may be the private one
    // that is released there.
    if (CKpSelection* selection = active()) selection->PenUp(point.x, point.y);
    dropPrivate();
}

void CProcessUnitSGesture::FinishGesture() {
    if (m_state == Finished) return;
    // Set first, so a lift that arrives later finds the unit finished and does not end the drag
    // twice.
    m_state = Finished;
    if (!m_private) return;
    if (CKpSelection* selection = active()) {
        selection->PenMove(m_lastX, m_lastY);
        selection->PenUp(m_lastX, m_lastY);
        // Unlike a lift, this also empties the active selection, which after a merge is the
        // current pen's own.
        selection->ClearItems();
    }
    m_moved = false;
    dropPrivate();
}
