// Items on the active slide: picking pictures in an area and transforming
// the picked range (board events 50 to 58 and 61), and the edited input
// items that take the board input for themselves.
#include "DeviceTestKit.h"

#include "interfaces/IKpRenderPropertyImpl.h"
#include "interfaces/IKpTransform.h"
#include "interfaces/KpComItemControl.h"

using namespace devtest;

// Drives the unified device with board events over a fake slide of one stroke and two pictures,
// and checks what is picked, transformed or left alone. The device asks GestureFrame for the
// presentation, which leads through the slides to the active slide's items and hands out a new
// RecordingRange for each command range requested. A range keeps the items added to it and writes
// scale and rotate calls as text into a log owned by the presentation, which the tests compare.
// The last test fills the selection instead and watches whether pen messages are still routed.
struct IKpGestureTestItem : IKpItemProperties {};
KP_DECLARE_IID(IKpGestureTestItem, "5B0E4C6E-2F41-4C1B-9B0C-6A1F7F3C2D10")

namespace {

// A rectangle item of a given type name, picked by its bounds.
class GestureItem : public CKpComItemControl<GestureItem, IKpGestureTestItem, IKpRenderPropertyImpl<GestureItem, false>> {
public:
    // The id becomes the net id, by which a test tells items apart once it holds only interface
    // pointers. The outline path and the rectangle given to Initialization use the same
    // coordinates and have to describe one shape.
    static kp::ComPtr<GestureItem> make(const QString& type, QRectF r, uint64_t id) {
        kp::ComPtr<GestureItem> item = GestureItem::create();
        item->m_typeName = type;
        item->Initialization(float(r.x()), float(r.y()), float(r.width()), float(r.height()));
        item->m_netId = int64_t(id);
        auto outline = std::make_unique<QPainterPath>();
        outline->addRect(r);
        item->m_outlinePath = std::move(outline);
        return item;
    }
    // No reference is added here: a caller that hands the pointer on has to take one itself, as
    // SlideItems::Item does with AddRef.
    IKpPrimitiveItem* primitive() { return static_cast<IKpPrimitiveItem*>(this); }
    // The bound points go through the item's matrix first, so a turned item reports the upright
    // rectangle around its turned points.
    HRESULT GetBoundRect(QRectF* result) override {
        *result = m_matrix.map(QPolygonF(QList<QPointF>(m_boundPoints))).boundingRect();
        return S_OK;
    }
    HRESULT PerformItemPaint(QPainter*, float, float, float, float) override { return S_OK; }
    // The out pointer is cleared before the failure is returned, so the caller is not left with a
    // stale item.
    HRESULT Clone(float, float, IKpPrimitiveItem** c) override { *c = nullptr; return E_NOTIMPL; }
    HRESULT Mirror(DirectionType, float, float, IKpPrimitiveItem** c) override { *c = nullptr; return E_NOTIMPL; }
    // The call succeeds but no point ever hits, so a pick that finds this item cannot have come
    // from its hit test.
    HRESULT HitTest(float, float, VARIANT_BOOL* r) override { *r = VARIANT_FALSE; return S_OK; }
};

class SlideItems : public kp::ComObject<SlideItems, kptest::PrimitiveItemsStub> {
public:
    std::vector<kp::ComPtr<GestureItem>> items;
    HRESULT get_Count(ULONG* c) override { *c = ULONG(items.size()); return S_OK; }
    HRESULT Item(const KpVariant& index, IKpPrimitiveItem** item) override {
        // Indexes count from 0. A variant that does not convert to a number becomes -1 and is
        // refused by the same range check; the out pointer is then left untouched.
        const int i = index.toInt32().value_or(-1);
        if (i < 0 || size_t(i) >= items.size()) return E_INVALIDARG;
        *item = items[size_t(i)]->primitive();
        (*item)->AddRef();
        return S_OK;
    }
};

class ItemSlide : public kp::ComObject<ItemSlide, kptest::SlideStub> {
public:
    kp::ComPtr<SlideItems> items = SlideItems::create();
    HRESULT get_PrimitiveItems(IKpPrimitiveItems** out) override { return kp::ComPtr<IKpPrimitiveItems>(items.get()).copyTo(out); }
};

// The one slide is always the active one. The fixture fills its items through the public members,
// so they are the same objects the device gets over the interfaces.
class ItemSlides : public kp::ComObject<ItemSlides, kptest::SlidesStub> {
public:
    kp::ComPtr<ItemSlide> slide = ItemSlide::create();
    HRESULT get_ActiveSlide(IKpSlide** s) override { return kp::ComPtr<IKpSlide>(slide.get()).copyTo(s); }
};

// A command range that records its members and the transforms applied to it.
class RecordingRange : public kp::ComObject<RecordingRange, IKpPrimitiveItemRange, IKpTransform> {
public:
    std::vector<kp::ComPtr<IKpPrimitiveItem>> members;
    // Borrowed from the presentation that made the range. Scale and Rotate write through it
    // without a check, so it must be set before the range is handed out.
    QStringList* log = nullptr;
    HRESULT get_Count(ULONG* c) override { *c = ULONG(members.size()); return S_OK; }
    HRESULT GetItem(const KpVariant&, IKpPrimitiveItem** i) override { *i = nullptr; return E_NOTIMPL; }
    HRESULT Group(IKpPrimitiveItem** g) override { *g = nullptr; return E_NOTIMPL; }
    // With add false the call succeeds and changes nothing, so members only grows and a removal
    // would not show in it.
    HRESULT AddPrimitiveItem(VARIANT_BOOL add, IKpPrimitiveItem* item) override {
        if (add) members.emplace_back(item);
        return S_OK;
    }
    HRESULT Copy(QString*) override { return E_NOTIMPL; }
    HRESULT Cut(QString*) override { return E_NOTIMPL; }
    HRESULT Delete() override { return E_NOTIMPL; }
    HRESULT Clone(float, float, IKpPrimitiveItemRange** r) override { *r = nullptr; return E_NOTIMPL; }
    HRESULT LockIn(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT Mirror(DirectionType, float, float, IKpPrimitiveItemRange** r) override { *r = nullptr; return E_NOTIMPL; }
    HRESULT Visiable(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT ZOrder(ZOrderType) override { return E_NOTIMPL; }
    HRESULT InfiniteClone(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT PixelDelete(IUnknown*) override { return E_NOTIMPL; }
    HRESULT PartDelete(IUnknown*) override { return E_NOTIMPL; }
    HRESULT Align(int32_t) override { return E_NOTIMPL; }
    HRESULT PlayBack(VARIANT_BOOL) override { return E_NOTIMPL; }
    // Begin and end, like Translate and Flip, succeed without a log entry; an expected log
    // therefore lists scales and rotations and says nothing about the other calls.
    HRESULT BeginTransform(TransformType, LONG) override { return S_OK; }
    HRESULT EndTransform(TransformType, LONG) override { return S_OK; }
    HRESULT Translate(float, float, int32_t) override { return S_OK; }
    // The factors are printed with six significant digits, so 0.8f, which lies slightly above 0.8
    // as a double, still reads 0.8 in the log.
    HRESULT Scale(float cx, float cy, float sx, float sy, int32_t u) override {
        *log << QStringLiteral("Scale %1 %2 %3 %4 %5").arg(cx).arg(cy).arg(double(sx)).arg(double(sy)).arg(u);
        return S_OK;
    }
    // Eight fixed decimals keep the angle exact enough to compare: ten degrees are 0.17453292
    // radians, which the default format would shorten to 0.174533.
    HRESULT Rotate(float cx, float cy, float a, int32_t u) override {
        *log << QStringLiteral("Rotate %1 %2 %3 %4").arg(cx).arg(cy).arg(double(a), 0, 'f', 8).arg(u);
        return S_OK;
    }
    HRESULT Flip(VARIANT_BOOL, VARIANT_BOOL, float, float, int32_t) override { return S_OK; }
    HRESULT GetTransformFlag(VARIANT_BOOL* f) override { *f = VARIANT_FALSE; return S_OK; }
};

class GesturePresentation : public kp::ComObject<GesturePresentation, kptest::PresentationStub> {
public:
    kp::ComPtr<RecModules> modules = RecModules::create();
    kp::ComPtr<ItemSlides> slides = ItemSlides::create();
    std::vector<kp::ComPtr<RecordingRange>> ranges;
    QStringList log;
    HRESULT get_Modules(IKpModules** m) override { return kp::ComPtr<IKpModules>(modules.get()).copyTo(m); }
    HRESULT get_CanvasWnd(LONG* w) override { *w = 77; return S_OK; }
    HRESULT get_Slides(IKpSlides** s) override { return kp::ComPtr<IKpSlides>(slides.get()).copyTo(s); }
    // The reference kept in ranges lets a test read the members after the call, and the size of
    // ranges counts how often a range was requested.
    HRESULT GetCommandItemRange(IKpPrimitiveItemRange** r) override {
        ranges.push_back(RecordingRange::create());
        ranges.back()->log = &log;
        return kp::ComPtr<IKpPrimitiveItemRange>(ranges.back().get()).copyTo(r);
    }
};

class GestureFrame : public TestFrame {
public:
    kp::ComPtr<GesturePresentation> gesture = GesturePresentation::create();
    HRESULT GetPresentation(IKpPresentation** p) override { return kp::ComPtr<IKpPresentation>(gesture.get()).copyTo(p); }
};

class PictureGestureTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        // The service has to exist before the device opens, because Open fails while no board
        // service answers.
        service = std::make_unique<FakeService>();
        dev = std::make_unique<KpUnifiedDevice>(&gframe, client);
        ASSERT_TRUE(dev->Open());
        auto& items = gframe.gesture->slides->slide->items->items;
        // On both axes the stroke covers 100 to 150, the first picture 110 to 150 and the second
        // 900 to 940. The first picture lies inside the stroke's rectangle, so only the type name
        // can separate the two in a pick.
        items.push_back(GestureItem::make(QStringLiteral("KpStroke"), QRectF(100, 100, 50, 50), 1));
        items.push_back(GestureItem::make(QStringLiteral("KpImagePic"), QRectF(110, 110, 40, 40), 2));
        items.push_back(GestureItem::make(QStringLiteral("KpImagePic"), QRectF(900, 900, 40, 40), 3));
        sink = RecordingSink::create();
    }
    void TearDown() override {
        // The device goes first, while the service it talks to and the client window it was built
        // on are still there.
        dev.reset();
        service.reset();
        DeviceTest::TearDown();
    }
    // Event 50: an area of half width hw and half height hh about (x, y).
    void pick(int x, int y, int hw, int hh) {
        // Each half size has a byte of its own above the event code: 40 by 40 gives 0x28280032,
        // where 0x28 is 40 and 0x32 is event 50. A half width of 128 or more would not fit the int
        // shift.
        dev->OnBoardEventMessage(WPARAM((hw << 24) | (hh << 16) | 50), LPARAM(x * 65536 + y), sink.get());
    }

    // Declared before dev, which is given its address: members are destroyed in reverse order, so
    // the frame outlives the device.
    GestureFrame gframe;
    std::unique_ptr<FakeService> service;
    std::unique_ptr<KpUnifiedDevice> dev;
    kp::ComPtr<RecordingSink> sink;
};

} // namespace

TEST_F(PictureGestureTest, OnlyPicturesInTheAreaArePickedAndTransformedAboutThePoint) {
    auto& selection = gframe.gesture->modules->selection;
    // Something is selected beforehand, so that the pick has a selection to clear and the counter
    // below means something.
    selection->items.emplace_back(gframe.gesture->slides->slide->items->items[1]->primitive());
    // The area reaches from 90 to 170 on both axes, so it holds the stroke and the first picture
    // whole.
    pick(130, 130, 40, 40);
    ASSERT_EQ(gframe.gesture->ranges.size(), 1u);
    const auto& members = gframe.gesture->ranges[0]->members;
    ASSERT_EQ(members.size(), 1u);
    uint64_t id = 0;
    members[0]->get_NetID(&id);
    EXPECT_EQ(id, 2u);                   // the picture, not the stroke beside it
    EXPECT_EQ(selection->clears, 1);     // the picked picture was selected
    // The y of 140 differs from the 130 of the pick, so the log shows that each transform is made
    // about the point in its own message.
    for (WPARAM code = 51; code <= 58; ++code) dev->OnBoardEventMessage(code, LPARAM(130 * 65536 + 140), sink.get());
    EXPECT_EQ(gframe.gesture->log,
              (QStringList{"Scale 130 140 1.25 1.25 1", "Scale 130 140 0.8 0.8 1", "Scale 130 140 1.25 1 1",
                           "Scale 130 140 0.8 1 1", "Scale 130 140 1 1.25 1", "Scale 130 140 1 0.8 1",
                           "Rotate 130 140 -0.17453292 1", "Rotate 130 140 0.17453292 1"}));
    // Releasing ends the gesture: later transforms do nothing.
    dev->OnBoardEventMessage(61, 0, sink.get());
    EXPECT_EQ(dev->pickedRange(), nullptr);
    gframe.gesture->log.clear();
    // Code 51 logged a scale above, so an empty log now comes from the released range and not from
    // an unknown code.
    dev->OnBoardEventMessage(51, LPARAM(1 * 65536 + 1), sink.get());
    EXPECT_TRUE(gframe.gesture->log.isEmpty());
}

TEST_F(PictureGestureTest, AnAreaWithoutPicturesLeavesNoRange) {
    // This area spans 490 to 510 on both axes and touches none of the three items.
    pick(500, 500, 10, 10);
    // The presentation is not even asked for a range when nothing qualifies, so no empty range is
    // left for later events to act on.
    EXPECT_TRUE(gframe.gesture->ranges.empty());
    EXPECT_EQ(dev->pickedRange(), nullptr);
    dev->OnBoardEventMessage(52, LPARAM(1 * 65536 + 1), sink.get());
    EXPECT_TRUE(gframe.gesture->log.isEmpty());
}

TEST_F(PictureGestureTest, AnEditedInputItemTakesTheBoardInput) {
    // Input is refused for a single selected input item in the edit state. The last three rows
    // each break one of these conditions, by the select state, an ordinary picture or a second
    // selected item, and input is accepted again.
    const struct {
        const char* type;
        StateType state;
        int selected;
        bool accepted;
    } cases[] = {{"KpLiteraturePinyin", StateEdit, 1, false}, {"KpCommonTubiao", StateEdit, 1, false},
                 {"KpLiteraturePinyin", StateSelect, 1, true}, {"KpImagePic", StateEdit, 1, true},
                 {"KpMathToolExpressions", StateEdit, 2, true}};
    for (const auto& c : cases) {
        auto& sel = gframe.gesture->modules->selection;
        sel->items.clear();
        for (int i = 0; i < c.selected; ++i) {
            auto item = GestureItem::make(QLatin1String(c.type), QRectF(0, 0, 10, 10), uint64_t(100 + i));
            item->put_StateType(c.state);
            sel->items.emplace_back(item->primitive());
        }
        sink->routed.clear();
        EXPECT_EQ(dev->IsBoardInputAccepted(), c.accepted) << c.type;
        // The high word is the pen number times three plus the phase, here 1 * 3 + 1 = 4 for pen
        // down; the low word is x. A refused message returns 1 (S_FALSE) and routes nothing.
        const HRESULT hr = dev->OnPenPointMessage(WPARAM(((1 * 3 + 1) << 16) + 5), 5, sink.get());
        EXPECT_EQ(hr == 1, !c.accepted) << c.type;
        EXPECT_EQ(sink->routed.isEmpty(), !c.accepted) << c.type;
        // Phase 0 lifts the pen, so that the next case does not start with a contact still open.
        dev->OnPenPointMessage(WPARAM(((1 * 3 + 0) << 16) + 5), 5, sink.get());
    }
}
