// The group item's facets served by its children: handles numbered across
// the children, attached files, the pixel eraser, picking with the children's
// states, the handle owner query, locked children moved by the group,
// ungrouping a pen's selected group, and the group command's playback.
#include "canvas/commands/KpCommandItemRangeGroup.h"
#include "interfaces/IKpAdjustments.h"
#include "interfaces/IKpPixelDelete.h"
#include "tests/canvas/document/DocumentTestKit.h"
#include "tests/support/KpFakeModules.h"
#include "tests/support/KpItemIds.h"

#include <gtest/gtest.h>

#include <QPainterPath>

// Builds a small tree of groups on a slide and checks that a call on the outer group gives the
// right answer and reaches the right children. The children are box items that log the handle and
// eraser calls they receive, so a test compares the group's reply with the children's logs, states
// or positions. The fixture forms both groups by running real group commands, and each test starts
// from its own fresh fixture. Helpers turn an interface pointer back into the concrete class where
// a test needs a log, a field or a group method. Within a test the steps often build on each
// other, so logs are cleared and the group state is followed from one step to the next.
struct IKpFacetItem : IKpItemProperties {};
KP_DECLARE_IID(IKpFacetItem, "3C9B1E52-7A0D-4F8E-9B61-2D5A4C7E8F10")

namespace {

using List = CKpPrimitiveItems::List;

// A box item with a given number of handles, attached files and a pixel
// eraser answer; it records the handle and eraser calls it receives.
class CKpFacetItem : public CKpComItemControl<CKpFacetItem, IKpFacetItem, IKpAdjustments,
                                              IKpAttachFileInfoImpl<CKpFacetItem>, IKpPixelDelete> {
public:
    CKpFacetItem() { m_typeName = QStringLiteral("KpFacetItem"); }

    // The 20 by 10 box is mapped through m_matrix on each call, so a move or scale applied to the
    // matrix shows up at once in the bounds, hit tests and handle places. A scale of 2 makes the
    // width 40.
    QRectF box() const { return m_matrix.mapRect(QRectF(m_origin, QSizeF(20, 10))); }
    HRESULT GetBoundRect(QRectF* r) override {
        *r = box();
        return S_OK;
    }
    // Only the position is kept. The width and height are ignored, so the box stays 20 by 10
    // before the matrix whatever the caller passes.
    HRESULT Initialization(float x, float y, float, float) override {
        m_origin = QPointF(x, y);
        return S_OK;
    }
    HRESULT PerformItemPaint(QPainter*, float, float, float, float) override { return S_OK; }
    // The out pointer is cleared before the failure code is returned, so a caller never reads an
    // unset pointer.
    HRESULT Clone(float, float, IKpPrimitiveItem** copy) override {
        *copy = nullptr;
        return E_NOTIMPL;
    }
    HRESULT Mirror(DirectionType, float, float, IKpPrimitiveItem** copy) override {
        *copy = nullptr;
        return E_NOTIMPL;
    }
    // QRectF::contains counts the edges as inside, so for an item at 0,0 both x = 0 and x = 20
    // hit.
    HRESULT HitTest(float x, float y, VARIANT_BOOL* hit) override {
        *hit = box().contains(x, y) ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    // The region must not be null, since it is dereferenced straight away.
    HRESULT PickByRegion(const QPainterPath* region, VARIANT_BOOL* picked) override {
        *picked = region->intersects(box()) ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }

    // Handles: handle k sits k units right of the box's top-left corner.
    HRESULT GetAdjusterCount(int32_t* count) override {
        *count = handles;
        return S_OK;
    }
    // A point has to sit on a handle, not just near it: for a, (2,0) gives 2 while (10,5) gives
    // -1. A miss is still S_OK, so callers must look at the index. The places follow box(), so
    // handles travel with a moved item.
    HRESULT FindAdjuster(float x, float y, int32_t* index) override {
        *index = -1;
        const QRectF b = box();
        for (int32_t k = 0; k < handles; ++k)
            if (QPointF(x, y) == b.topLeft() + QPointF(k, 0)) *index = k;
        return S_OK;
    }
    // The three drag calls drop the coordinates and log only the index. That index is the child's
    // own number, which lets a test see how the group translated its group-wide one.
    HRESULT BeginAdjust(int32_t i, float, float, int32_t) override { return note("Begin", i); }
    HRESULT Adjust(int32_t i, float, float, int32_t) override { return note("Adjust", i); }
    HRESULT EndAdjust(int32_t i, float, float, int32_t) override { return note("End", i); }

    int32_t AttachFileCount() { return int32_t(files.size()); }
    // An index out of range leaves *path as it was and still returns S_OK, so a caller can tell
    // only by presetting the string.
    HRESULT AttachFile(int32_t i, QString* path) {
        if (i >= 0 && i < files.size()) *path = files[i];
        return S_OK;
    }
    // Folder and name are joined with no separator, so the folder must bring its own slash:
    // "Temp/" and "x.mp4" give "Temp/x.mp4".
    HRESULT SetAttachFileLocation(int32_t i, const QString& folder, const QString& name) {
        if (i >= 0 && i < files.size()) files[i] = folder + name;
        return S_OK;
    }

    HRESULT PixelDelete(IUnknown*) override { return note("PixelDelete"); }
    HRESULT UndoPixelDelete() override { return note("UndoPixelDelete"); }
    HRESULT RedoPixelDelete() override { return note("RedoPixelDelete"); }
    // The query is logged as well as answered, so a test can count how many children were asked
    // before the group made up its mind.
    HRESULT IsPixelDeletable(VARIANT_BOOL* v) override {
        note("IsPixelDeletable");
        *v = deletable;
        return S_OK;
    }
    HRESULT BindEraser(IUnknown*) override { return note("BindEraser"); }
    HRESULT HasEraser(IUnknown*, VARIANT_BOOL* v) override {
        note("HasEraser");
        *v = hasEraser;
        return S_OK;
    }
    HRESULT RebuildClipRegion() override { return note("RebuildClipRegion"); }

    // Without an index the bare name is logged. With one it is appended, so note("Begin", 1) adds
    // "Begin 1". A negative index is logged like no index at all. It returns S_OK so that the
    // overrides can simply return its result.
    HRESULT note(const char* what, int32_t index = -1) {
        calls << (index < 0 ? QString::fromLatin1(what) : QStringLiteral("%1 %2").arg(QLatin1String(what)).arg(index));
        return S_OK;
    }

    QPointF m_origin;
    int32_t handles = 0;
    QStringList files;
    VARIANT_BOOL deletable = VARIANT_TRUE;
    VARIANT_BOOL hasEraser = VARIANT_FALSE;
    // Calls in the order received. The list grows until a test clears it, so a test that counts
    // calls must clear it first.
    QStringList calls;
};

// The cast from void* is unchecked, so pass only items made by FacetFixture::add; a group here
// would be undefined behaviour.
CKpFacetItem* facetOf(IKpPrimitiveItem* item) {
    void* object = nullptr;
    item->GetCOMObj(&object);
    return static_cast<CKpFacetItem*>(object);
}
// The counterpart for groups, equally unchecked: only inner and outer may be passed. It gives
// access to methods called on the class itself, such as TransformLockedChildren.
CKpGroupItem* groupOf(IKpPrimitiveItem* item) {
    void* object = nullptr;
    item->GetCOMObj(&object);
    return static_cast<CKpGroupItem*>(object);
}
using kptest::netIdOf;
// The preset StateStatic is neither of the two states the picking test expects, so a getter that
// wrote nothing would make that test fail.
StateType stateOf(IKpPrimitiveItem* item) {
    StateType state = StateStatic;
    item->get_StateType(&state);
    return state;
}
VARIANT_BOOL lockOf(IKpPrimitiveItem* item) {
    VARIANT_BOOL v = 0;
    kp::query<IKpItemProperties>(item)->get_LockIn(&v);
    return v;
}

// A slide with facet items a (3 handles, at 0,0), b (2 handles, at 40,0) and
// c (1 handle, at 80,0); `inner` groups a and b, `outer` groups inner and c.
struct FacetFixture : DocumentFixture {
    kp::ComPtr<IKpPrimitiveItem> a, b, c, inner, outer;
    // Kept so that the playback test can undo and redo the inner grouping by itself, after the
    // outer group has been dissolved.
    kp::ComPtr<IKpCommand> innerCommand;

    FacetFixture() {
        // The slide has to come first, because add() puts its items on the active slide. The inner
        // group must likewise exist before the outer one can take it as a child.
        slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
        a = add(0, 3, {QStringLiteral("a1.png")});
        b = add(40, 2, {QStringLiteral("b1.wav"), QStringLiteral("b2.mp4")});
        c = add(80, 1, {});
        inner = group({a.get(), b.get()}, &innerCommand);
        outer = group({inner.get(), c.get()});
    }
    kp::ComPtr<IKpPrimitiveItem> add(float x, int32_t handles, const QStringList& files) {
        kp::ComPtr<CKpFacetItem> item = CKpFacetItem::create();
        // Handles and files are set through the concrete type here, as the interface pointer
        // returned below does not offer these fields.
        item->handles = handles;
        item->files = files;
        IKpPrimitiveItem* p = static_cast<IKpPrimitiveItem*>(item.get());
        p->Initialization(x, 0, 20, 10);
        slides()->activeSlide()->itemList()->AddPrimitiveItem(-1, p, 1);
        return kp::ComPtr<IKpPrimitiveItem>(p);
    }
    // Runs the whole grouping: collect the items in a range, create an empty group item, give both
    // to a group command, then add the command to the slide's list of work. The order of the items
    // becomes the order of the children, on which handle and file numbers depend. Pass `made` to
    // keep the command for later playback.
    kp::ComPtr<IKpPrimitiveItem> group(std::initializer_list<IKpPrimitiveItem*> items,
                                       kp::ComPtr<IKpCommand>* made = nullptr) {
        kp::ComPtr<IKpPrimitiveItemRange> range;
        ip()->GetCommandItemRange(range.put());
        for (IKpPrimitiveItem* item : items) range->AddPrimitiveItem(VARIANT_TRUE, item);
        kp::ComPtr<IKpPrimitiveItem> g;
        presentation->CreateItemByName(QStringLiteral("KpGroupItem"), g.put());
        kp::ComPtr<IKpCommand> command;
        presentation->CreateCommandByName(QStringLiteral("ItemRange_Group"), command.put());
        // EXPECT is used rather than ASSERT because a fatal assertion returns without a value and
        // so compiles only in a function returning void. The cast relies on the name
        // "ItemRange_Group" yielding this command class.
        EXPECT_EQ(static_cast<CKpCommandItemRangeGroup*>(command.get())->SetParameters(range.get(), g.get()), S_OK);
        EXPECT_EQ(ip()->AddCommand(command.get()), S_OK);
        if (made) *made = command;
        return g;
    }
    // Looks only in the list of shown items. A grouped child is not found there until its group is
    // dissolved, so this tells grouped from ungrouped.
    bool shown(IKpPrimitiveItem* item) const {
        return slides()->activeSlide()->itemList()->FindItemByNetID(List::Shown, netIdOf(item)) != nullptr;
    }
    static kp::ComPtr<IKpAdjustments> handlesOf(IKpPrimitiveItem* item) { return kp::query<IKpAdjustments>(item); }
};

TEST(GroupItemFacets, HandlesAreNumberedAcrossTheChildrenAndNestedGroups) {
    FacetFixture f;
    auto outer = FacetFixture::handlesOf(f.outer.get());
    ASSERT_TRUE(outer);
    int32_t count = 0;
    outer->GetAdjusterCount(&count);
    // Three handles of a, two of b and one of c: a holds 0 to 2, b holds 3 and 4, c holds 5.
    EXPECT_EQ(count, 6);

    // The handle under a point, in group-wide numbers; -1 under none.
    struct At {
        float x, y;
        // The expected number is the child's own plus the handles of the children before it:
        // (41,0) is b's handle 1, and a's three come first, giving 4.
        int32_t index;
    } points[] = {{2, 0, 2}, {40, 0, 3}, {41, 0, 4}, {80, 0, 5}, {10, 5, -1}};
    for (const At& p : points) {
        // The preset 99 differs from every expected value, so a call that writes nothing cannot
        // pass as the -1 for a miss.
        int32_t index = 99;
        outer->FindAdjuster(p.x, p.y, &index);
        EXPECT_EQ(index, p.index) << p.x;
    }

    // Drags reach the child whose numbers hold the index, with its own index.
    struct Drag {
        int32_t index;
        IKpPrimitiveItem* child;
        const char* call;
    } drags[] = {{0, f.a.get(), "Begin 0"}, {3, f.b.get(), "Begin 0"}, {4, f.b.get(), "Begin 1"},
                 {5, f.c.get(), "Begin 0"}};
    for (const Drag& d : drags) {
        // All logs are emptied before each drag, so the one entry found afterwards belongs to this
        // index.
        for (auto* item : {f.a.get(), f.b.get(), f.c.get()}) facetOf(item)->calls.clear();
        EXPECT_EQ(outer->BeginAdjust(d.index, 1, 1, 1), S_OK);
        EXPECT_EQ(facetOf(d.child)->calls, QStringList{QString::fromLatin1(d.call)}) << d.index;
    }
    for (auto* item : {f.a.get(), f.b.get(), f.c.get()}) facetOf(item)->calls.clear();
    outer->Adjust(4, 1, 1, 1);
    outer->EndAdjust(4, 1, 1, 1);
    // Group index 4 less a's three handles is b's own handle 1.
    EXPECT_EQ(facetOf(f.b.get())->calls, (QStringList{QStringLiteral("Adjust 1"), QStringLiteral("End 1")}));
    // 6 is the first number past the end, as the valid ones are 0 to 5. Such drags are ignored
    // with S_OK rather than refused.
    for (int32_t outside : {-1, 6, 1000}) {
        EXPECT_EQ(outer->BeginAdjust(outside, 1, 1, 1), S_OK);
        EXPECT_EQ(outer->Adjust(outside, 1, 1, 1), S_OK);
    }
    for (auto* item : {f.a.get(), f.c.get()}) EXPECT_TRUE(facetOf(item)->calls.isEmpty());
    // b still holds the Adjust and End logged just before, so a size of 2 means that the
    // out-of-range calls added nothing.
    EXPECT_EQ(facetOf(f.b.get())->calls.size(), 2) << "out-of-range indexes reach nobody";
}

TEST(GroupItemFacets, HandleOwnerIsFoundByNetIDAtAnyDepth) {
    FacetFixture f;
    CKpGroupItem* outer = groupOf(f.outer.get());
    struct Case {
        // The indexes use the outer group's numbers, even for items inside the inner group. A
        // nested group owns the numbers of all its children, so inner owns 0 to 4: index 4 is a
        // yes and 5 a no.
        IKpPrimitiveItem* item;
        int32_t index;
        VARIANT_BOOL owns;
    } cases[] = {{f.a.get(), 0, VARIANT_TRUE},  {f.a.get(), 2, VARIANT_TRUE},  {f.a.get(), 3, VARIANT_FALSE},
                 {f.b.get(), 3, VARIANT_TRUE},  {f.b.get(), 4, VARIANT_TRUE},  {f.b.get(), 2, VARIANT_FALSE},
                 {f.b.get(), 5, VARIANT_FALSE}, {f.c.get(), 5, VARIANT_TRUE},  {f.c.get(), 4, VARIANT_FALSE},
                 {f.inner.get(), 4, VARIANT_TRUE}, {f.inner.get(), 5, VARIANT_FALSE}, {f.a.get(), -1, VARIANT_FALSE}};
    for (const Case& c : cases) {
        // 7 is neither VARIANT_TRUE nor VARIANT_FALSE, so an answer left unwritten shows up in
        // both kinds of case.
        VARIANT_BOOL owns = 7;
        EXPECT_EQ(outer->IsItemHasThisAdjuster(netIdOf(c.item), c.index, &owns), S_OK);
        EXPECT_EQ(owns, c.owns) << "index " << c.index;
    }
    // The inner group alone: the second child's first handle is index 3.
    VARIANT_BOOL owns = 0;
    groupOf(f.inner.get())->IsItemHasThisAdjuster(netIdOf(f.b.get()), 3, &owns);
    EXPECT_EQ(owns, VARIANT_TRUE);
    // An ID that no child has gives a plain no. `owns` is still true from the query before, so the
    // false must really have been written.
    groupOf(f.inner.get())->IsItemHasThisAdjuster(12345, 0, &owns);
    EXPECT_EQ(owns, VARIANT_FALSE);

    // Also reachable by DISPID 200 through the group's dispatch.
    kp::ComPtr<IDispatch> dispatch = kp::query<IDispatch>(f.outer.get());
    ASSERT_TRUE(dispatch);
    VARIANT_BOOL result = 0;
    // IDispatch takes its arguments last to first, so the by-reference result stands first and the
    // net ID, the method's first parameter, stands last.
    KpVariant args[] = {KpVariant::byRef(VT_BOOL, &result), KpVariant(int32_t(3)), KpVariant::fromUI8(netIdOf(f.b.get()))};
    DISPPARAMS params;
    params.rgvarg = args;
    params.cArgs = 3;
    EXPECT_EQ(dispatch->Invoke(200, GUID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr,
                               nullptr),
              S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
}

TEST(GroupItemFacets, AttachedFilesAreTheChildrensInOrder) {
    FacetFixture f;
    kp::ComPtr<IKpAttachFileInfo> files = kp::query<IKpAttachFileInfo>(f.outer.get());
    ASSERT_TRUE(files);
    int32_t count = 0;
    files->GetAttachFileCount(&count);
    ASSERT_EQ(count, 3);
    QStringList names;
    // The loop runs one step past each end, asking for -1 and 3 as well as 0 to 2, so five names
    // are collected. The outer two must keep their preset text, since a bad index is S_OK and
    // writes nothing.
    for (int32_t i = -1; i <= count; ++i) {
        QString name = QStringLiteral("untouched");
        EXPECT_EQ(files->GetAttachFile(i, &name), S_OK);
        names << name;
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("untouched"), QStringLiteral("a1.png"), QStringLiteral("b1.wav"),
                                  QStringLiteral("b2.mp4"), QStringLiteral("untouched")}));
    // A file's new place reaches the child that names it.
    files->SetAttachFilePath(2, QStringLiteral("Temp/"), QStringLiteral("x.mp4"));
    // Group file 2 is b's own file 1, as a's single file comes before b's. b's first file must
    // stay as it was.
    EXPECT_EQ(facetOf(f.b.get())->files, (QStringList{QStringLiteral("b1.wav"), QStringLiteral("Temp/x.mp4")}));
    // The count is taken afresh each time.
    facetOf(f.c.get())->files = {QStringLiteral("c1.txt")};
    files->GetAttachFileCount(&count);
    EXPECT_EQ(count, 4);
    QString last;
    files->GetAttachFile(3, &last);
    // One file of a and two of b come first, so c's new file is number 3.
    EXPECT_EQ(last, QStringLiteral("c1.txt"));
}

TEST(GroupItemFacets, PixelEraserCallsReachEveryChild) {
    FacetFixture f;
    kp::ComPtr<IKpPixelDelete> eraser = kp::query<IKpPixelDelete>(f.outer.get());
    ASSERT_TRUE(eraser);
    auto reset = [&] {
        for (auto* item : {f.a.get(), f.b.get(), f.c.get()}) facetOf(item)->calls.clear();
    };
    eraser->PixelDelete(nullptr);
    eraser->UndoPixelDelete();
    eraser->RedoPixelDelete();
    eraser->BindEraser(nullptr);
    eraser->RebuildClipRegion();
    const QStringList all{QStringLiteral("PixelDelete"), QStringLiteral("UndoPixelDelete"),
                          QStringLiteral("RedoPixelDelete"), QStringLiteral("BindEraser"),
                          QStringLiteral("RebuildClipRegion")};
    // Comparing whole logs checks the order as well, and that no child got a call twice, though a
    // and b are reached through the inner group.
    for (auto* item : {f.a.get(), f.b.get(), f.c.get()}) EXPECT_EQ(facetOf(item)->calls, all);

    // Deletable only when every child is; the asking stops at the first no.
    struct Case {
        // -1 is VARIANT_TRUE and 0 is VARIANT_FALSE. In the second row a says yes and b says no,
        // so the inner group answers no and c is never asked: two calls in all.
        VARIANT_BOOL a, b, c, group;
        int asked;
    } cases[] = {{-1, -1, -1, -1, 3}, {-1, 0, -1, 0, 2}, {0, -1, -1, 0, 1}, {-1, -1, 0, 0, 3}};
    for (const Case& c : cases) {
        // The logs must be emptied for each row, as `asked` is the sum of their sizes.
        reset();
        facetOf(f.a.get())->deletable = c.a;
        facetOf(f.b.get())->deletable = c.b;
        facetOf(f.c.get())->deletable = c.c;
        VARIANT_BOOL answer = 5;
        eraser->IsPixelDeletable(&answer);
        EXPECT_EQ(answer, c.group);
        int asked = 0;
        for (auto* item : {f.a.get(), f.b.get(), f.c.get()}) asked += int(facetOf(item)->calls.size());
        EXPECT_EQ(asked, c.asked);
    }
    // The group holds an eraser when any child does, the first included.
    for (IKpPrimitiveItem* holder : {f.a.get(), f.b.get(), f.c.get()}) {
        // Exactly one child holds an eraser in each round, so a group that looked only at its
        // first or last child would fail in one of them.
        for (auto* item : {f.a.get(), f.b.get(), f.c.get()}) facetOf(item)->hasEraser = item == holder ? -1 : 0;
        VARIANT_BOOL has = 0;
        eraser->HasEraser(nullptr, &has);
        EXPECT_EQ(has, VARIANT_TRUE);
    }
    for (auto* item : {f.a.get(), f.b.get(), f.c.get()}) facetOf(item)->hasEraser = 0;
    // Preset to true, the opposite of the expected answer, so the group has to write the false
    // itself.
    VARIANT_BOOL has = -1;
    eraser->HasEraser(nullptr, &has);
    EXPECT_EQ(has, VARIANT_FALSE);
}

TEST(GroupItemFacets, PickingSelectsOrUnselectsEveryChild) {
    FacetFixture f;
    kp::ComPtr<IKpPickOperation> pick = kp::query<IKpPickOperation>(f.outer.get());
    QPainterPath overC, overNothing;
    // This rectangle spans x 85 to 90 and y 2 to 7, wholly within c's box of x 80 to 100 and y 0
    // to 10.
    overC.addRect(85, 2, 5, 5);
    overNothing.addRect(200, 200, 5, 5);
    struct Case {
        const char* name;
        bool region;
        float x, y;
        const QPainterPath* path;
        // The point (30,5) falls in the gap between a, which ends at x = 20, and b, which starts
        // at x = 40.
        VARIANT_BOOL picked;
    } cases[] = {{"point on nested a", false, 5, 5, nullptr, VARIANT_TRUE},
                 {"point on c", false, 85, 5, nullptr, VARIANT_TRUE},
                 {"point between", false, 30, 5, nullptr, VARIANT_FALSE},
                 {"region over c", true, 0, 0, &overC, VARIANT_TRUE},
                 {"region elsewhere", true, 0, 0, &overNothing, VARIANT_FALSE}};
    for (const Case& c : cases) {
        VARIANT_BOOL picked = 3;
        EXPECT_EQ(c.region ? pick->PickByRegion(c.path, &picked) : pick->HitTest(c.x, c.y, &picked), S_OK);
        EXPECT_EQ(picked, c.picked) << c.name;
        // A hit on one child selects them all: a point on c also selects a and b. A miss unselects
        // them all, so picking changes state and is not a mere query.
        const StateType want = c.picked ? StateSelect : StateUnselect;
        for (auto* item : {f.a.get(), f.b.get(), f.c.get()}) EXPECT_EQ(stateOf(item), want) << c.name;
    }
    VARIANT_BOOL picked = 0;
    EXPECT_EQ(pick->PickByRegion(nullptr, &picked), E_POINTER);
}

TEST(GroupItemFacets, LockedChildrenAreMovedAndLockedAgain) {
    FacetFixture f;
    // a sits in the unlocked inner group and is locked; b is not; c is locked.
    kp::query<IKpItemProperties>(f.a.get())->put_LockIn(VARIANT_TRUE);
    kp::query<IKpItemProperties>(f.c.get())->put_LockIn(VARIANT_TRUE);
    auto left = [](IKpPrimitiveItem* item) {
        float x = 0, y = 0, w = 0, h = 0;
        item->GetBoundingBox(&x, &y, &w, &h);
        return x;
    };
    // With 1 as the first argument the next two are a shift, here 7 to the right: a goes from 0 to
    // 7 and c from 80 to 87. The locks must be back on afterwards, which the checks below confirm.
    EXPECT_EQ(groupOf(f.outer.get())->TransformLockedChildren(1, 7, 0, 0, 0, 1, 1), S_OK);
    EXPECT_FLOAT_EQ(left(f.a.get()), 7);
    EXPECT_FLOAT_EQ(left(f.b.get()), 40) << "an unlocked plain child stays";
    EXPECT_FLOAT_EQ(left(f.c.get()), 87);
    EXPECT_EQ(lockOf(f.a.get()), VARIANT_TRUE);
    EXPECT_EQ(lockOf(f.c.get()), VARIANT_TRUE);
    EXPECT_EQ(lockOf(f.b.get()), VARIANT_FALSE);
    // Scaling about a centre, the other branch.
    groupOf(f.outer.get())->TransformLockedChildren(0, 0, 0, 87, 0, 2, 2);
    // The centre (87,0) lies on c's left edge, so doubling leaves that edge in place while the
    // width grows from 20 to 40.
    EXPECT_FLOAT_EQ(left(f.c.get()), 87);
    float x = 0, y = 0, w = 0, h = 0;
    f.c->GetBoundingBox(&x, &y, &w, &h);
    EXPECT_FLOAT_EQ(w, 40);
    EXPECT_EQ(lockOf(f.c.get()), VARIANT_TRUE);
    // A locked nested group moves as one and stays locked.
    kp::query<IKpItemProperties>(f.inner.get())->put_LockIn(VARIANT_TRUE);
    // The shift is now 3 down. a is locked and also sits in a locked group, yet its top must end
    // at 3, not 6, so it may be moved only once. b was unlocked until its group was locked, and
    // now reads as locked too.
    groupOf(f.outer.get())->TransformLockedChildren(1, 0, 3, 0, 0, 1, 1);
    for (auto* item : {f.a.get(), f.b.get()}) {
        item->GetBoundingBox(&x, &y, &w, &h);
        EXPECT_FLOAT_EQ(y, 3);
        EXPECT_EQ(lockOf(item), VARIANT_TRUE);
    }
}

TEST(GroupItemFacets, UngroupHandsThePensSelectionToTheChildren) {
    FacetFixture f;
    kp::ComPtr<kptest::FakeModules> modules = kptest::FakeModules::create();
    f.presentation->SetModules(modules.get());
    // A reference, not a copy, so the later checks see what ungrouping does to this pen's
    // selection.
    auto& selection = modules->pens[2].selection->items;
    selection.emplace_back(f.inner.get());
    // The inner group is hidden inside the outer one: it cannot be
    // dissolved and stays selected.
    kp::ComPtr<IKpPrimitiveItemRange> refused;
    EXPECT_TRUE(FAILED(f.inner->UnGroup(refused.put())));
    ASSERT_EQ(selection.size(), 1u);
    EXPECT_EQ(selection[0].get(), f.inner.get());
    // Ungroup the inner group after the outer one is dissolved, so it is shown.
    kp::ComPtr<IKpPrimitiveItemRange> outerChildren;
    // Dissolving the outer group shows the inner one, and only then can the inner one be ungrouped
    // in turn.
    ASSERT_EQ(f.outer->UnGroup(outerChildren.put()), S_OK);
    ASSERT_TRUE(f.shown(f.inner.get()));

    // The selection now refuses to let go of the group. Ungrouping must then fail as a whole: no
    // range is handed out, the group stays shown, its children stay hidden and the selection keeps
    // its one entry.
    modules->pens[2].selection->refuseRemove = true;
    kp::ComPtr<IKpPrimitiveItemRange> none;
    EXPECT_EQ(f.inner->UnGroup(none.put()), E_FAIL);
    EXPECT_FALSE(none);
    EXPECT_TRUE(f.shown(f.inner.get()));
    EXPECT_FALSE(f.shown(f.a.get()));
    ASSERT_EQ(selection.size(), 1u);

    modules->pens[2].selection->refuseRemove = false;
    kp::ComPtr<IKpPrimitiveItemRange> children;
    // The same call succeeds once removal is allowed, so the failed try left the group fit for
    // use. The group's single entry is replaced by its children, in child order.
    ASSERT_EQ(f.inner->UnGroup(children.put()), S_OK);
    ASSERT_EQ(selection.size(), 2u);
    EXPECT_EQ(selection[0].get(), f.a.get());
    EXPECT_EQ(selection[1].get(), f.b.get());
    EXPECT_TRUE(f.shown(f.a.get()) && f.shown(f.b.get()));
    EXPECT_FALSE(f.shown(f.inner.get()));
    // Only the pen that had the group selected receives the children; the other pens' selections
    // must remain empty.
    for (size_t pen = 0; pen < modules->pens.size(); ++pen)
        if (pen != 2) {
            EXPECT_TRUE(modules->pens[pen].selection->items.empty()) << pen;
        }
    f.presentation->SetModules(nullptr);
}

TEST(GroupItemFacets, GroupPlaybackFollowsThePlayersList) {
    using kp::commands::KpPlayerNetIDs;
    FacetFixture f;
    IKpCommand* command = f.innerCommand.get();
    // The inner group is hidden inside the outer one; play the inner command alone.
    auto grouped = [&] { return f.shown(f.inner.get()) && !f.shown(f.a.get()) && !f.shown(f.b.get()); };
    // Both checks look at all three items, so a half-done grouping satisfies neither of them.
    auto ungrouped = [&] { return !f.shown(f.inner.get()) && f.shown(f.a.get()) && f.shown(f.b.get()); };
    kp::ComPtr<IKpPrimitiveItemRange> outerChildren;
    ASSERT_EQ(f.outer->UnGroup(outerChildren.put()), S_OK);
    ASSERT_TRUE(grouped());

    // A null list is answered with S_FALSE and plays nothing, unlike the empty list tried at the
    // end.
    EXPECT_EQ(command->PlayBackUndo(nullptr), S_FALSE);
    EXPECT_EQ(command->LocalPlayBack(nullptr, nullptr), S_FALSE);
    // One ID belongs to nothing here and the other to c, which is on the slide but not among the
    // items this command grouped.
    KpPlayerNetIDs stranger({12345, netIdOf(f.c.get())});
    EXPECT_EQ(command->PlayBackUndo(stranger.value()), S_FALSE);
    EXPECT_TRUE(grouped()) << "a list naming nothing of the command's changes nothing";

    struct Step {
        const char* name;
        CommandExecuteType type;
        int op;  // 0 LocalPlayBack, 1 PlayBackUndo, 2 PlayBackRedo
        // Each step starts from the state the one before it left, so the rows cannot be reordered
        // freely. The execute type can turn the direction round: for an undo record, playing it
        // ungroups and undoing it groups again, while undoing a redo record ungroups.
        bool groupedAfter;
    } steps[] = {{"undo of a grouping", cmdExecuteYes, 1, false},   {"redo of a grouping", cmdExecuteYes, 2, true},
                 {"undo record, played", cmdExecuteUndo, 0, false}, {"undo record, undone", cmdExecuteUndo, 1, true},
                 {"redo record, undone", cmdExecuteRedo, 1, false}, {"local play", cmdExecuteYes, 0, true}};
    // Naming a alone is enough to play the whole command: b must follow it in every step.
    KpPlayerNetIDs namesA({netIdOf(f.a.get())});
    for (const Step& s : steps) {
        command->put_ExecuteType(s.type);
        const HRESULT hr = s.op == 0 ? command->LocalPlayBack(namesA.value(), nullptr)
                           : s.op == 1 ? command->PlayBackUndo(namesA.value())
                                       : command->PlayBackRedo(namesA.value());
        EXPECT_EQ(hr, S_OK) << s.name;
        EXPECT_TRUE(s.groupedAfter ? grouped() : ungrouped()) << s.name;
    }
    // An empty list stands for all of the command's own items.
    LONG empty = 0;
    command->put_ExecuteType(cmdExecuteYes);
    // The pointer is valid but the value it points to is 0, which is what makes the list empty
    // rather than null. The last step above left the items grouped, so this undo has something to
    // take apart.
    EXPECT_EQ(command->PlayBackUndo(&empty), S_OK);
    EXPECT_TRUE(ungrouped());
    // Writing a list and reading it back must give the same IDs in the same order. The temporary
    // lives until the full expression ends, so the pointer from value() is still valid while
    // read() uses it.
    EXPECT_EQ(KpPlayerNetIDs::read(KpPlayerNetIDs({4, 5}).value()), (KpNetIDList{4, 5}));
}

} // namespace
