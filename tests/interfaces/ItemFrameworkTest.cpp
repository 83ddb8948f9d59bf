// The item template framework proven on the probe item: identity and
// default operations, the shared item attributes, transforms, picking, the
// property-change sequence through dispatch, and property categories.
#include "ItemTestSupport.h"
#include "ProbeItem.h"

#include "helpers/KpHelperString.h"
#include "interfaces/IKpPixelDelete.h"

#include <gtest/gtest.h>

#include <QPainterPath>
#include <QPainterPathStroker>

#include <cmath>

namespace {

using kptest::CallLog;

// Uses EXPECT because the ASSERT macros return without a value and cannot stand in a function that
// returns one.
kp::ComPtr<CKpProbeItem> makeItem(float x = 10, float y = 20, float w = 30, float h = 40) {
    kp::ComPtr<CKpProbeItem> item = CKpProbeItem::create();
    EXPECT_TRUE(item);
    static_cast<IKpPrimitiveItem*>(item.get())->Initialization(x, y, w, h);
    return item;
}
// These casts add no reference, so the result must not outlive the ComPtr passed in.
IKpPrimitiveItem* primitive(const kp::ComPtr<CKpProbeItem>& item) { return static_cast<IKpPrimitiveItem*>(item.get()); }
IKpStorage* storage(const kp::ComPtr<CKpProbeItem>& item) { return static_cast<IKpStorage*>(item.get()); }
IKpTransform* transform(const kp::ComPtr<CKpProbeItem>& item) { return static_cast<IKpTransform*>(item.get()); }

// The box is reported after the item's matrix, so it shows the effect of a transform while
// m_boundPoints keeps the original corners.
QRectF box(const kp::ComPtr<CKpProbeItem>& item) {
    float x = 0, y = 0, w = 0, h = 0;
    primitive(item)->GetBoundingBox(&x, &y, &w, &h);
    return QRectF(x, y, w, h);
}
// The interface returns floats after matrix arithmetic, so edges are compared within 1e-3.
void expectBox(const QRectF& actual, const QRectF& expected) {
    EXPECT_NEAR(actual.x(), expected.x(), 1e-3);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-3);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-3);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-3);
}

// Keeps the order of the attributes, so a comparison fixes their sequence as well as their names.
QStringList attributeNames(const kp::xml::Element& e) {
    QStringList names;
    for (const auto& a : e.attributes()) names << a.name;
    return names;
}

// By COM's identity rule, asking any interface of an object for IUnknown must return the same
// pointer. The interface pointers themselves may differ under multiple inheritance, so the
// comparison goes through IUnknown.
TEST(ItemFrameworkTest, AnswersEveryFrameworkInterfaceWithOneIdentity) {
    auto item = makeItem();
    const IID iids[] = {kp::iidOf<IKpRenderProperty>(),  kp::iidOf<IKpGdiplusInit>(),
                        kp::iidOf<IKpPrimitiveItem>(),   kp::iidOf<IKpCreator>(),
                        kp::iidOf<IKpStorage>(),         kp::iidOf<IKpTransform>(),
                        kp::iidOf<IKpPickOperation>(),   kp::iidOf<IKpClickToChangeProperty>(),
                        kp::iidOf<IKpItemProperties>(),  kp::iidOf<IKpProbeItem>(),
                        kp::iidOf<IDispatch>(),          kp::iidOf<ICategorizeProperties>(),
                        kp::iidOf<IPerPropertyBrowsing2>(), kp::iidOf<IPerPropertyBrowsing>(),
                        kp::iidOf<IKpPrimitiveItemProcessMouse>(), kp::iidOf<IKpActionSettings>(),
                        kp::iidOf<IConnectionPointContainer>()};
    kp::ComPtr<IUnknown> identity = kp::query<IUnknown>(primitive(item));
    ASSERT_TRUE(identity);
    for (const IID& iid : iids) {
        SCOPED_TRACE(kp::formatGuid(iid).toStdString());
        kp::ComPtr<IUnknown> facet;
        ASSERT_EQ(identity->QueryInterface(iid, facet.putVoid()), S_OK);
        kp::ComPtr<IUnknown> back;
        ASSERT_EQ(facet->QueryInterface(kp::iidOf<IUnknown>(), back.putVoid()), S_OK);
        EXPECT_EQ(back.get(), identity.get());
    }
    // An interface the item lacks must be refused, which shows that QueryInterface does not accept
    // just anything.
    kp::ComPtr<IUnknown> none;
    EXPECT_EQ(identity->QueryInterface(kp::iidOf<IKpPixelDelete>(), none.putVoid()), E_NOINTERFACE);
}

TEST(ItemFrameworkTest, DefaultOperationsOfANewItem) {
    auto item = makeItem(10, 20, 30, 40);
    IKpPrimitiveItem* p = primitive(item);
    // Starts at another value than the expected one, so the check proves that the call wrote the
    // flag even though it answers S_FALSE. The 9s below serve the same purpose.
    ItemFlagType flag = ItemFlagUniformScale;
    EXPECT_EQ(p->GetItemFlag(QStringLiteral("any"), &flag), S_FALSE);
    EXPECT_EQ(flag, ItemFlagNormal);
    LONG global = 0;
    p->IsGlobalUpdate(&global);
    EXPECT_EQ(global, 1);
    ULONG module = 9, branch = 9;
    KpVariant param;
    p->GetEditModuleInfo(&module, &branch, &param);
    EXPECT_EQ(module, 0u);
    EXPECT_EQ(branch, 0u);
    EXPECT_EQ(param.vt(), VT_BSTR);
    EXPECT_TRUE(param.bstr().isEmpty());
    kp::ComPtr<IKpPrimitiveItemRange> range;
    EXPECT_EQ(p->UnGroup(range.put()), E_FAIL);
    kp::ComPtr<IKpPrimitiveItem> none;
    EXPECT_EQ(p->get_Parent(none.put()), E_FAIL);
    EXPECT_EQ(p->get_ParentGroup(none.put()), E_FAIL);
    VARIANT_BOOL state = 0;
    // The output is set to VARIANT_TRUE even though the call fails.
    EXPECT_EQ(storage(item)->GetStorageState(&state), E_FAIL);
    EXPECT_EQ(state, VARIANT_TRUE);
    QString type, matrix;
    p->get_Type(&type);
    EXPECT_EQ(type, QStringLiteral("KpProbeItem"));
    EXPECT_EQ(p->GetItemProperty(QStringLiteral("Matrix"), &matrix), S_OK);
    // Six numbers with six decimals, each followed by a comma: m11, m12, m21, m22, dx, dy. The
    // comma after the last number is part of the text.
    EXPECT_EQ(matrix, QStringLiteral("1.000000,0.000000,0.000000,1.000000,0.000000,0.000000,"));
    // Property names are matched with their case.
    EXPECT_EQ(p->GetItemProperty(QStringLiteral("matrix"), &matrix), E_FAIL);
    void* object = nullptr;
    p->GetCOMObj(&object);
    // The pointer is that of the item object itself, not of one of its interfaces, whose address
    // may differ.
    EXPECT_EQ(object, static_cast<void*>(item.get()));

    // Initialization(10, 20, 30, 40): the four corners in their order.
    const QList<QPointF> expected{{40, 60}, {40, 20}, {10, 20}, {10, 60}};
    // The corners run bottom right, top right, top left, bottom left, with right = 10 + 30 and
    // bottom = 20 + 40. The comparison is exact, so changing the order breaks it.
    EXPECT_EQ(item->m_boundPoints, expected);
    expectBox(box(item), QRectF(10, 20, 30, 40));
}

TEST(ItemFrameworkTest, CreatingPainterRefreshAndDualBoardReplacement) {
    auto item = makeItem(10, 20, 30, 40);
    IKpPrimitiveItem* p = primitive(item);
    // Without a painter there is nothing to repaint on, and Refresh reports that as a failure.
    EXPECT_EQ(p->Refresh(), E_FAIL);
    auto first = kptest::RecordingPainter::create();
    auto second = kptest::RecordingPainter::create();
    p->put_CanvasWnd(77);
    ASSERT_EQ(p->put_DefaultCreatingPainter(first.get()), S_OK);
    // The default painter can be put once; a second one is refused and the first stays current.
    EXPECT_EQ(p->put_DefaultCreatingPainter(second.get()), E_FAIL);
    kp::ComPtr<IKpCreatingPainter> current;
    ASSERT_EQ(p->get_DefaultCreatingPainter(current.put()), S_OK);
    EXPECT_EQ(current.get(), static_cast<IKpCreatingPainter*>(first.get()));
    ASSERT_EQ(p->Refresh(), S_OK);
    ASSERT_EQ(first->updates.size(), 1);
    // The box (10, 20, 30, 40) grows by 10 on each side, giving (0, 10, 50, 60).
    EXPECT_EQ(first->updates[0], QRectF(0, 10, 50, 60));
    // The window put on the item travels with the update request.
    EXPECT_EQ(first->windows[0], 77);

    // A null painter is refused, so this call cannot clear the current one. A real one replaces it
    // even though a default was already set.
    EXPECT_EQ(p->PutDualBoardCreatingPainter(nullptr), E_FAIL);
    ASSERT_EQ(p->PutDualBoardCreatingPainter(second.get()), S_OK);
    p->Refresh();
    // The first painter's count stays at 1, so the refresh went to the replacement and not to
    // both.
    EXPECT_EQ(first->updates.size(), 1);
    EXPECT_EQ(second->updates.size(), 1);
}

TEST(ItemFrameworkTest, DefaultItemWritesOnlyItsIdentityScalesAndChildren) {
    auto item = CKpProbeItem::create();
    kp::xml::Document doc;
    kp::xml::Element e = doc.createElement(QStringLiteral("KpProbeItem"));
    // Reading an element without "NetID" gives a fresh one, written back at once.
    ASSERT_EQ(storage(item)->FromXmlElement(doc, e, loadBaseInformation), S_OK);
    uint64_t netId = 0;
    primitive(item)->get_NetID(&netId);
    EXPECT_NE(netId, 0u);
    // Reading changes the element passed in, so a later save of that document carries the new id.
    EXPECT_EQ(e.attributeOr(QStringLiteral("NetID"), {}), KpHelperString::Int64ToString(netId));
    auto other = CKpProbeItem::create();
    kp::xml::Element zero = doc.createElement(QStringLiteral("KpProbeItem"));
    // A stored id of 0 counts as missing and is replaced by a fresh one.
    zero.setAttribute(QStringLiteral("NetID"), QStringLiteral("0"));
    storage(other)->FromXmlElement(doc, zero, loadBaseInformation);
    uint64_t otherId = 0;
    primitive(other)->get_NetID(&otherId);
    EXPECT_NE(otherId, 0u);
    EXPECT_NE(otherId, netId);

    // The x and y scales read as 0 when absent; a fresh item holds 1.
    auto fresh = CKpProbeItem::create();
    // The item takes a known id but no box, so attributes such as Bound have nothing to write.
    primitive(fresh)->put_NetID(netId);
    QString xml;
    ASSERT_EQ(storage(fresh)->ToString(saveBaseInformation, &xml), S_OK);
    kp::xml::Document written;
    ASSERT_TRUE(written.loadXml(xml).ok()) << xml.toStdString();
    const kp::xml::Element root = written.documentElement();
    EXPECT_EQ(root.tagName(), QStringLiteral("KpProbeItem"));
    // The list is exact: Visible, the matrix, the flips and the lock are at their defaults and
    // leave no attribute behind.
    EXPECT_EQ(attributeNames(root), (QStringList{"NetID", "XScale", "YScale"}));
    EXPECT_EQ(root.attributeOr("XScale", {}).toDouble(), 1.0);
    const QList<kp::xml::Element> children = root.childElements();
    // Both children are written even with nothing set in them, and the action settings still list
    // their one trigger.
    ASSERT_EQ(children.size(), 2);
    EXPECT_EQ(children[0].tagName(), QStringLiteral("RenderProperty"));
    EXPECT_EQ(children[0].attributeCount(), 0);
    EXPECT_EQ(children[1].tagName(), QStringLiteral("ActionSettings"));
    ASSERT_EQ(children[1].childElements().size(), 1);
    EXPECT_EQ(children[1].childElements()[0].tagName(), QStringLiteral("MouseLeftDown"));
    EXPECT_EQ(children[1].childElements()[0].attributeCount(), 0);

    // Without the base-information bit nothing is written or read.
    QString bare;
    storage(fresh)->ToString(savePasteInformation, &bare);
    EXPECT_FALSE(bare.contains(QStringLiteral("NetID")));
}

// The first row writes each number as two comma-separated parts, so "1,50,2,30," is the point
// (1.5, 2.3). An odd count such as "1,2,3," fills the missing y with 0, and "x,y," becomes (0, 0).
// An unreadable matrix leaves the identity. Visible is false for "0", while "false" and an empty
// value read as true. A missing XScale is read as 0.
TEST(ItemFrameworkTest, ReadsDecimalCommaListsAndFlagsAsTheyWereWritten) {
    struct Case {
        const char* xml;
        QList<QPointF> bound;
        QTransform matrix;
        VARIANT_BOOL visible;
        float xScale;
    } cases[] = {
        {R"(<KpProbeItem Bound="1,50,2,30,3,00,4,00,5,00,6,00,7,00,8,00," XScale="1"/>)",
         {{1.5, 2.3}, {3, 4}, {5, 6}, {7, 8}}, QTransform(), VARIANT_TRUE, 1.0f},
        {R"(<KpProbeItem Bound="1.50,2.30,3.00,4.00," TransformMatrix="1,000000,0,000000,0,000000,1,000000,10,000000,20,000000,"/>)",
         {{1.5, 2.3}, {3, 4}}, QTransform::fromTranslate(10, 20), VARIANT_TRUE, 0.0f},
        {R"(<KpProbeItem Bound="1,2,3," Visible="0" TransformMatrix="2.000000,0.000000,0.000000,2.000000,5.500000,0.000000,"/>)",
         {{1, 2}, {3, 0}}, QTransform(2, 0, 0, 2, 5.5, 0), VARIANT_FALSE, 0.0f},
        {R"(<KpProbeItem Visible="false" XScale="2.5"/>)", {}, QTransform(), VARIANT_TRUE, 2.5f},
        {R"(<KpProbeItem Visible="" Bound="x,y,"/>)", {{0, 0}}, QTransform(), VARIANT_TRUE, 0.0f},
        {R"(<KpProbeItem Bound="" TransformMatrix="garbage"/>)", {}, QTransform(), VARIANT_TRUE, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        auto item = CKpProbeItem::create();
        ASSERT_EQ(storage(item)->FromString(QString::fromUtf8(c.xml), loadBaseInformation), S_OK);
        // The counts must agree before the points are indexed, and an empty list has to stay
        // empty.
        ASSERT_EQ(item->m_boundPoints.size(), c.bound.size());
        for (qsizetype i = 0; i < c.bound.size(); ++i) {
            EXPECT_NEAR(item->m_boundPoints[i].x(), c.bound[i].x(), 1e-5);
            EXPECT_NEAR(item->m_boundPoints[i].y(), c.bound[i].y(), 1e-5);
        }
        EXPECT_TRUE(qFuzzyCompare(item->m_matrix, c.matrix)) << KpHelperString::FormatMatrix(item->m_matrix).toStdString();
        EXPECT_EQ(item->m_visible, c.visible);
        EXPECT_FLOAT_EQ(item->m_xScale, c.xScale);
    }
}

TEST(ItemFrameworkTest, SharedAttributesRoundTripWithTheRenderProperty) {
    auto item = makeItem(1.25f, 2.5f, 3, 4);
    item->m_id = 17;
    // Larger than 32 bits can hold, so cutting the id short anywhere on the way through the text
    // would show.
    primitive(item)->put_NetID(1234567890123ull);
    transform(item)->Rotate(0, 0, 0.5f, 0);
    transform(item)->Scale(0, 0, 2, 3, 0);
    // Both directions are asked for, but the checks below expect the horizontal flag alone to be
    // set: the horizontal one wins.
    ASSERT_EQ(transform(item)->Flip(VARIANT_TRUE, VARIANT_TRUE, 0, 0, 0), S_OK);
    // Set after the transforms, because a locked item refuses them.
    item->m_lockIn = VARIANT_TRUE;
    item->m_infiniteClone = VARIANT_TRUE;
    item->m_visible = VARIANT_FALSE;
    static_cast<IKpRenderProperty*>(item.get())->SetWidth(9);
    static_cast<IKpRenderProperty*>(item.get())->SetHatchStyle(4);

    QString xml;
    ASSERT_EQ(storage(item)->ToString(saveBaseInformation, &xml), S_OK);
    // Bound holds the corners from before the transforms, with two decimals: 1.25 + 3 = 4.25 and
    // 2.5 + 4 = 6.50. The transforms are kept in the matrix instead.
    EXPECT_TRUE(xml.contains(QStringLiteral("Bound=\"4.25,6.50,4.25,2.50,1.25,2.50,1.25,6.50,\""))) << xml.toStdString();
    auto back = CKpProbeItem::create();
    ASSERT_EQ(storage(back)->FromString(xml, loadBaseInformation), S_OK);
    EXPECT_EQ(back->m_id, 17u);
    EXPECT_EQ(back->m_netId, 1234567890123ll);
    // Exact equality works because these coordinates need no more than two decimals.
    EXPECT_EQ(back->m_boundPoints, item->m_boundPoints);
    // The matrix passes through text with six decimals, so its entries are compared within 1e-5.
    EXPECT_NEAR(back->m_matrix.m11(), item->m_matrix.m11(), 1e-5);
    EXPECT_NEAR(back->m_matrix.m21(), item->m_matrix.m21(), 1e-5);
    EXPECT_NEAR(back->m_matrix.dx(), item->m_matrix.dx(), 1e-5);
    EXPECT_NEAR(back->m_factor, item->m_factor, 1e-6);
    EXPECT_FLOAT_EQ(back->m_rotateAngle, 0.5f);
    EXPECT_FLOAT_EQ(back->m_xScale, 2.0f);
    EXPECT_FLOAT_EQ(back->m_yScale, 3.0f);
    EXPECT_EQ(back->m_visible, VARIANT_FALSE);
    EXPECT_EQ(back->m_lockIn, VARIANT_TRUE);
    EXPECT_EQ(back->m_infiniteClone, VARIANT_TRUE);
    EXPECT_EQ(back->m_horizontalFlip, VARIANT_TRUE);
    EXPECT_EQ(back->m_verticalFlip, VARIANT_FALSE);
    float width = 0;
    int32_t brushType = 0;
    static_cast<IKpRenderProperty*>(back.get())->GetWidth(&width);
    static_cast<IKpRenderProperty*>(back.get())->GetBrushType(&brushType);
    EXPECT_FLOAT_EQ(width, 9.0f);
    EXPECT_EQ(brushType, 1);

    // A clone goes through the same text and is moved.
    kp::ComPtr<IKpPrimitiveItem> clone;
    // The lock would be copied with the other attributes and a locked item refuses to move, so it
    // is taken off before the shifted clone is made.
    back->m_lockIn = VARIANT_FALSE;
    ASSERT_EQ(primitive(back)->Clone(5, 0, clone.put()), S_OK);
    float x = 0, y = 0, w = 0, h = 0, bx = 0, by = 0, bw = 0, bh = 0;
    clone->GetBoundingBox(&x, &y, &w, &h);
    primitive(back)->GetBoundingBox(&bx, &by, &bw, &bh);
    // The clone's box is compared with the source's box as transformed, so the shift of 5 has to
    // be in canvas units despite the scale of 2.
    EXPECT_NEAR(x, bx + 5, 1e-3);
    EXPECT_NEAR(w, bw, 1e-3);
}

TEST(ItemFrameworkTest, TransformsMoveTheMatrixAndRepaintTheUnitedBoxes) {
    auto item = makeItem(10, 20, 30, 40);
    auto painter = kptest::RecordingPainter::create();
    primitive(item)->put_DefaultCreatingPainter(painter.get());

    ASSERT_EQ(transform(item)->Translate(5, 0, 1), S_OK);
    expectBox(box(item), QRectF(15, 20, 30, 40));
    ASSERT_EQ(painter->updates.size(), 1);
    // The old box covers x 10 to 40 and the new one 15 to 45, so one repaint of 10 to 45 clears
    // the old place and draws the new. Unlike Refresh, no margin is added.
    expectBox(painter->updates[0], QRectF(10, 20, 35, 40));
    transform(item)->Translate(-5, 0, 0);
    EXPECT_EQ(painter->updates.size(), 1) << "no repaint without the update flag";

    // A quarter turn about the box's own centre (25, 40) swaps its sides: 40 wide and 30 high,
    // from x 25 - 20 = 5 and y 40 - 15 = 25.
    ASSERT_EQ(transform(item)->Rotate(25, 40, float(3.141592653589793 / 2), 0), S_OK);
    EXPECT_NEAR(item->m_rotateAngle, 1.5708, 1e-4);
    expectBox(box(item), QRectF(5, 25, 40, 30));
    // Turned back so that the scaling below starts from the upright box.
    transform(item)->Rotate(25, 40, -float(3.141592653589793 / 2), 0);

    // The fixed point is the top left corner, so the position stays while 30 doubles to 60 and 40
    // halves to 20.
    ASSERT_EQ(transform(item)->Scale(10, 20, 2, 0.5f, 0), S_OK);
    expectBox(box(item), QRectF(10, 20, 60, 20));
    EXPECT_FLOAT_EQ(item->m_xScale, 2.0f);
    EXPECT_FLOAT_EQ(item->m_yScale, 0.5f);
    // Stretching by 2 and 0.5 cancels in the factor, while doubling both sides below halves it.
    EXPECT_FLOAT_EQ(item->m_factor, 1.0f);
    transform(item)->Scale(10, 20, 2, 2, 0);
    EXPECT_NEAR(item->m_factor, 0.5, 1e-6);

    // Mirroring about x = 100 of a box from x 10, 20 wide ends from 170 to 190.
    auto flipped = makeItem(10, 0, 20, 10);
    // The edges at 10 and 30 mirror to 190 and 170.
    ASSERT_EQ(transform(flipped)->Flip(VARIANT_TRUE, VARIANT_FALSE, 100, 0, 0), S_OK);
    expectBox(box(flipped), QRectF(170, 0, 20, 10));
    EXPECT_EQ(flipped->m_horizontalFlip, VARIANT_TRUE);
    // The vertical flip is expected to record its flag while the box stays put; mirrored about y =
    // 0 it would run from -10 to 0.
    ASSERT_EQ(transform(flipped)->Flip(VARIANT_FALSE, VARIANT_TRUE, 0, 0, 0), S_OK);
    expectBox(box(flipped), QRectF(170, 0, 20, 10));
    EXPECT_EQ(flipped->m_verticalFlip, VARIANT_TRUE);

    // A locked item stays where it is.
    item->m_lockIn = VARIANT_TRUE;
    // Compared exactly afterwards. The refusals answer S_FALSE, a success code, so a caller that
    // tests for failure alone will not notice the lock.
    const QTransform before = item->m_matrix;
    EXPECT_EQ(transform(item)->Translate(5, 0, 1), S_FALSE);
    EXPECT_EQ(transform(item)->Scale(0, 0, 2, 2, 1), S_FALSE);
    EXPECT_EQ(transform(item)->Rotate(0, 0, 1, 1), S_FALSE);
    EXPECT_EQ(transform(item)->Flip(VARIANT_TRUE, VARIANT_FALSE, 0, 0, 1), S_FALSE);
    EXPECT_EQ(item->m_matrix, before);
}

TEST(ItemFrameworkTest, PicksByRegionAlongTheWidenedOutline) {
    auto item = makeItem(100, 100, 100, 100);
    // A width of 4 spreads the left edge at x 100 over 98 to 102, which is why the region from 101
    // to 103 is a hit. The one from 140 to 160 is 38 away from that band, and the inside is not
    // filled for picking.
    static_cast<IKpRenderProperty*>(item.get())->SetWidth(4);
    IKpPickOperation* pick = static_cast<IKpPickOperation*>(item.get());
    struct Case {
        QRectF region;
        bool picked;
    } cases[] = {
        {QRectF(95, 140, 10, 10), true},    // across the left edge
        {QRectF(101, 140, 2, 2), true},     // within the pen's half width
        {QRectF(140, 140, 20, 20), false},  // inside, away from the outline
        {QRectF(0, 0, 50, 50), false},      // far away
        {QRectF(0, 0, 400, 400), true},     // around the whole item
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.region.x());
        QPainterPath region;
        region.addRect(c.region);
        VARIANT_BOOL picked = VARIANT_FALSE;
        ASSERT_EQ(pick->PickByRegion(&region, &picked), S_OK);
        EXPECT_EQ(picked != VARIANT_FALSE, c.picked);
    }
    // The outline follows the item matrix.
    transform(item)->Translate(300, 0, 0);
    QPainterPath region;
    // Moved by 300 the left edge lies at x 400, which this region from 395 to 405 crosses.
    region.addRect(QRectF(395, 140, 10, 10));
    VARIANT_BOOL picked = VARIANT_FALSE;
    pick->PickByRegion(&region, &picked);
    EXPECT_EQ(picked, VARIANT_TRUE);
    EXPECT_EQ(pick->PickByRegion(nullptr, &picked), E_POINTER);
}

TEST(ItemFrameworkTest, PickingALongStrokeAgreesWithItsWholeWidenedOutline) {
    auto item = CKpProbeItem::create();
    // A sine wave of 500 points, x from 0 to 998, long and bent enough that a shortcut testing
    // parts of the outline could disagree with the whole.
    QList<QPointF> points;
    for (int i = 0; i < 500; ++i) points << QPointF(i * 2.0, 200 + 80 * std::sin(i * 0.05));
    item->setPolylineOutline(points);
    static_cast<IKpRenderProperty*>(item.get())->SetWidth(6);
    static_cast<IKpTransform*>(item.get())->Rotate(500, 200, 0.3f, 0);
    QPen* pen = nullptr;
    static_cast<IKpRenderProperty*>(item.get())->GetDrawPen(&pen);
    // The reference answer widens the complete outline once, with the pen's own joins and caps,
    // since other ones would change the result near bends and ends.
    QPainterPathStroker stroker;
    stroker.setWidth(6);
    stroker.setJoinStyle(pen->joinStyle());
    stroker.setCapStyle(pen->capStyle());
    // The matrix is applied before widening, so the pen keeps its width of 6 on the canvas
    // whatever the transform.
    const QPainterPath whole = stroker.createStroke(item->m_matrix.map(*item->m_outlinePath));
    int hits = 0, misses = 0;
    // The grid gives 32 by 27, or 864, probes, and the first disagreement ends the test with its
    // position.
    for (int x = -50; x < 1100; x += 37)
        for (int y = -100; y < 500; y += 23) {
            QPainterPath region;
            region.addEllipse(QRectF(x, y, 9, 9));
            VARIANT_BOOL picked = VARIANT_FALSE;
            static_cast<IKpPickOperation*>(item.get())->PickByRegion(&region, &picked);
            const bool expected = region.intersects(whole);
            ASSERT_EQ(picked != VARIANT_FALSE, expected) << x << "," << y;
            (expected ? hits : misses)++;
        }
    // Guards against an empty success: if the grid missed the stroke or lay wholly on it,
    // agreement would prove nothing.
    EXPECT_GT(hits, 10);
    EXPECT_GT(misses, 100);
}

TEST(ItemFrameworkTest, PropertyCategoriesAndBrowsing) {
    auto item = makeItem();
    kp::ComPtr<ICategorizeProperties> categories = kp::query<ICategorizeProperties>(primitive(item));
    ASSERT_TRUE(categories);
    // The category is minus the thousands of the id: 6001 gives -6 and 11999 gives -11. Ids below
    // 1000 or from 12000 up have none.
    struct Case {
        DISPID id;
        HRESULT hr;
        PROPCAT category;
    } cases[] = {{6001, S_OK, -6}, {4000, S_OK, -4}, {1000, S_OK, -1}, {11999, S_OK, -11},
                 {999, E_FAIL, 0},  {12000, E_FAIL, 0}, {-1, E_FAIL, 0}};
    for (const auto& c : cases) {
        PROPCAT category = 0;
        EXPECT_EQ(categories->MapPropertyToCategory(c.id, &category), c.hr) << c.id;
        // The output is examined on success alone; the test sets no rule for it after a failure.
        if (c.hr == S_OK) {
            EXPECT_EQ(category, c.category) << c.id;
        }
    }
    QString name;
    // Categories have numbers but no names here, so even -4, which the mapping returns, fails.
    EXPECT_EQ(categories->GetCategoryName(-4, 0, &name), E_FAIL);
    kp::ComPtr<IPerPropertyBrowsing2> browsing = kp::query<IPerPropertyBrowsing2>(primitive(item));
    ASSERT_TRUE(browsing);
    QString text = QStringLiteral("x");
    EXPECT_EQ(browsing->GetDisplayString(4000, &text), S_FALSE);
    CLSID page{};
    EXPECT_EQ(browsing->MapPropertyToPage(4000, &page), E_FAIL);
    // A null output pointer is told apart from a property without a page: E_POINTER instead of
    // E_FAIL.
    EXPECT_EQ(browsing->MapPropertyToPage(4000, nullptr), E_POINTER);
    CALPOLESTR strings;
    CADWORD cookies;
    EXPECT_EQ(browsing->GetPredefinedStrings(4000, &strings, &cookies), E_NOTIMPL);
    EXPECT_EQ(browsing->GetPredefinedStrings(4000, nullptr, &cookies), E_POINTER);
}

} // namespace

// The item's type information: its property gets, with position, angle and
// scales hidden (the canvas changes them) and the behaviour flags shown.
TEST(ItemFrameworkTest, TypeInformationHidesPositionAngleAndScales) {
    kp::ComPtr<CKpProbeItem> item = makeItem();
    kp::ComPtr<IDispatch> dispatch = kp::query<IDispatch>(primitive(item));
    ASSERT_TRUE(dispatch);
    kp::ComPtr<ITypeInfo> info;
    ASSERT_EQ(dispatch->GetTypeInfo(0, LOCALE_SYSTEM_DEFAULT, info.put()), S_OK);
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
    // Flags of the property gets by member id. Puts and methods are left out, since a put shares
    // its property's id and would overwrite the entry.
    QHash<MEMBERID, uint16_t> getFlags;
    for (UINT i = 0; i < attr->cFuncs; ++i) {
        FUNCDESC* desc = nullptr;
        ASSERT_EQ(info->GetFuncDesc(i, &desc), S_OK);
        if (desc->invkind == INVOKE_PROPERTYGET) {
            getFlags.insert(desc->memid, desc->wFuncFlags);
            // The id decides the type: those below 5000 are floats, the rest booleans.
            EXPECT_EQ(desc->elemdescFunc.tdesc.vt, desc->memid < 5000 ? VT_R4 : VT_BOOL) << desc->memid;
        }
        // Each description belongs to the type information and is given back to it, after its last
        // use.
        info->ReleaseFuncDesc(desc);
    }
    // Released after the loop, whose condition reads cFuncs from it.
    info->ReleaseTypeAttr(attr);
    // A missing id yields the default 0, which is not FUNCFLAG_FHIDDEN, so absence fails here too.
    for (MEMBERID hidden : {4000, 4001, 4002, 4003, 4004}) EXPECT_EQ(getFlags.value(hidden, 0), FUNCFLAG_FHIDDEN) << hidden;
    for (MEMBERID shown : {6000, 6001, 6002}) {
        // Presence is asserted first because the expected flags are 0, the same value a missing id
        // would give.
        ASSERT_TRUE(getFlags.contains(shown)) << shown;
        EXPECT_EQ(getFlags.value(shown), 0) << shown;
    }
}
