// The pen and touch processing core: keeps the trace of every contact
// (mouse pen, touch contact or board pen, told apart by the point's id),
// refuses a repeated down of a claimed contact, and gives each contact a
// draw unit that turns it into the module calls of the contact's pen record,
// after offering the point to the pens' selections.
#pragma once

#include <functional>

#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class CKpModules;
struct IKpPresentation;
struct IKpSlides;

// One input point handed from the routing to a core.
struct KpInputPoint {
    float x = 0;
    float y = 0;
    int32_t id = 0;   // pen index (mouse), contact id (touch), board pen id
    int32_t kind = 0; // 2 down, 1 move, 4 up (touch: the event flags)
    uint32_t time = 0;
    int32_t extra = 0; // the board pen's extra value, else 0
};

// Positions (1-based, into the down order) of the contacts that form a unit.
struct KpIndexCombination {
    std::vector<int32_t> positions;
    QString label;
};

namespace kp::input {
// Process-wide switches shared by every core; the module list changes them.
extern int g_coreLayout;         // 1 at start; cleared by SetDeviceType(7)
extern int g_singleTouchGesture; // 0 at start
} // namespace kp::input

class CProcessCore;
class CKpSelection;

class CProcessUnit {
public:
    explicit CProcessUnit(CProcessCore* core, std::vector<int32_t> ids) : m_core(core), m_ids(std::move(ids)) {}
    virtual ~CProcessUnit() = default;
    virtual void Down(const KpInputPoint& point) = 0;
    virtual void Move(const KpInputPoint& point) = 0;
    virtual void Up(const KpInputPoint& point) = 0;
    // The contact is taken back (it became part of a two-finger gesture):
    // a unit ends as at a lift unless it has something to drop instead.
    virtual void Cancel(const KpInputPoint& point) { Up(point); }
    virtual void Reserved() {}
    virtual QString Label() const = 0;
    virtual void FinishDraw() {}
    virtual void FinishGesture() {}

    enum State : int32_t { New = 1, Started = 2, Finished = 3, Running = 5 };
    int32_t state() const { return m_state; }
    void setState(int32_t state) { m_state = state; }
    const std::vector<int32_t>& ids() const { return m_ids; }
    int32_t penIndex() const { return m_penIndex; }
    // Started by its own down and not finished: only then it moves and ends.
    bool started() const { return m_state == Started || m_state == Running; }

protected:
    CProcessCore* m_core;
    std::vector<int32_t> m_ids;
    int32_t m_state = New;
    int32_t m_penIndex = -1;
};

class CProcessUnitDraw : public CProcessUnit {
public:
    using CProcessUnit::CProcessUnit;
    void Down(const KpInputPoint& point) override;
    void Move(const KpInputPoint& point) override;
    void Up(const KpInputPoint& point) override;
    // The tool drops what it started (Revert): nothing is stored.
    void Cancel(const KpInputPoint& point) override;
    QString Label() const override { return QStringLiteral("D"); }
    void FinishDraw() override;

private:
    void end(const KpInputPoint& point, bool drop);
    uint32_t m_downTime = 0;
};

// Picks the items under its contact and drags them through a selection.
class CProcessUnitSGesture : public CProcessUnit {
public:
    using CProcessUnit::CProcessUnit;
    ~CProcessUnitSGesture() override;
    void Down(const KpInputPoint& point) override;
    void Move(const KpInputPoint& point) override;
    void Up(const KpInputPoint& point) override;
    QString Label() const override { return QStringLiteral("G"); }
    void FinishGesture() override;

private:
    void PickItemsUnderContacts();
    CKpSelection* active() const;
    void dropPrivate();

    CKpSelection* m_private = nullptr; // one reference while it exists
    bool m_picked = false;
    bool m_merged = false;
    uint32_t m_moduleId = 0;
    uint32_t m_branchId = 0;
    uint32_t m_downTime = 0;
    int32_t m_trackedId = 0;
    float m_lastX = 0;
    float m_lastY = 0;
    intptr_t m_savedCursor = 0;
    bool m_cursorSaved = false;
    bool m_moved = false;
};

class CProcessCore {
public:
    struct Trace {
        std::vector<int32_t> ids;
        std::vector<KpInputPoint> points;
    };
    using Alternatives = std::vector<std::vector<KpIndexCombination>>;

    explicit CProcessCore(CKpModules* modules);
    virtual ~CProcessCore();

    void ProcessPoints(const std::vector<KpInputPoint>& points);

    void SetPresentation(IKpPresentation* presentation) { m_presentation = presentation; }
    void setMultiPen(bool on) { m_multiPen = on ? 1 : 0; }
    bool multiPen() const { return m_multiPen != 0; }
    int32_t ownerId() const { return m_ownerId; }
    void setOwnerId(int32_t id) { m_ownerId = id; }
    CKpModules* modules() const { return m_modules; }

    // The contact's trace, or null.
    const Trace* traceOf(int32_t id) const;
    // Takes the unit's contacts over (while the core layout switch is clear).
    void Claim(CProcessUnit* unit);
    void ReleaseContact(int32_t id);
    // Takes the contact back: its units drop what they started and its
    // trace goes; false when the contact is not down.
    bool Cancel(int32_t id);
    // The table of alternatives for n contacts down (1-based), empty when none.
    const Alternatives& table(size_t n) const;
    size_t unitCount() const { return m_units.size(); }
    size_t traceCount() const { return m_traces.size(); }
    // Finishes every running unit (FinishDraw), as when the tool changes.
    void FinishAll();

protected:
    // Adds the alternatives for k-element subsets of n contacts to table n.
    void BuildTable(int n, int k, std::vector<Alternatives>& tables, bool gesture);
    virtual void AssignUnits();
    // Adds a unit (made by make) for every combination of the alternatives
    // that carries the label and has no unit with the same contacts yet.
    using UnitMaker = std::function<std::unique_ptr<CProcessUnit>(const std::vector<int32_t>& ids)>;
    void addUnits(const Alternatives& alternatives, QLatin1String label, const UnitMaker& make);
    void Down(const KpInputPoint& point);
    void Move(const KpInputPoint& point);
    void Up(const KpInputPoint& point);

    CKpModules* m_modules;
    std::vector<Alternatives> m_tables{10};
    std::vector<std::unique_ptr<CProcessUnit>> m_units;
    std::map<int32_t, Trace> m_traces;
    std::vector<int32_t> m_claimed;
    std::vector<int32_t> m_downOrder;
    IKpPresentation* m_presentation = nullptr;
    int32_t m_ownerId = -3;
    int32_t m_multiPen = 1;
};

// The gesture core: one contact down picks and drags items; pairs of
// contacts make no unit.
class CProcessCoreGesture : public CProcessCore {
public:
    explicit CProcessCoreGesture(CKpModules* modules);
    const Alternatives& gestureTable(size_t n) const;

protected:
    void AssignUnits() override;

private:
    std::vector<Alternatives> m_gestureTables{4};
};
