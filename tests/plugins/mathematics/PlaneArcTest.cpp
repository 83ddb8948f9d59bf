// The arc tool item, the arc and sector item and the angle item: creation by
// pen, arrow heads under zoom, point tests, the handle rules, the label,
// storage with omitted defaults, the older canvas elements and damaged or
// hostile stored values.
#include "interfaces/ItemTestSupport.h"
#include "ink/strokes/KpFillAreaSingleStroke.h"
#include "plugins/mathematics/plane/KpMath2DAngle.h"
#include "plugins/mathematics/plane/KpMath2DArcSector.h"
#include "plugins/mathematics/plane/KpMath2DNewArc.h"
#include "plugins/mathematics/shell/KpMathItemBuilder.h"
#include "support/KpTestApp.h"
#include "support/TestOutput.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace {

// The NetID attribute is cut out so that the texts of two separate items can be compared directly.
// The item must offer storage, as the queried pointer is not checked.
QString xmlOf(IKpPrimitiveItem* item) {
    QString xml;
    kp::query<IKpStorage>(item)->ToString(SaveFileOption(saveBaseInformation), &xml);
    return xml.remove(QRegularExpression(QStringLiteral(" NetID=\"[^\"]*\"")));
}

// Takes a pointer to the concrete class and names the base to query from. The result of FromString
// is not returned, so tests judge a read by the item's state afterwards.
template <class T>
void readXml(T* item, const QString& xml, LoadFileOption option = loadBaseInformation) {
    kp::query<IKpStorage>(static_cast<IKpPrimitiveItem*>(item))->FromString(xml, option);
}

// Starts from white so that whatever is drawn can be told apart. Many tests call it just for its
// side effects, as painting also builds the fill areas and records the drawn label.
QImage paint(IKpPrimitiveItem* item, const QSize& size = QSize(600, 500)) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    item->PerformItemPaint(&painter, 0, 0, float(size.width()), float(size.height()));
    return image;
}

// Counts each pixel that is not pure white, so the pale edge pixels of smoothed lines count as
// well.
int inkIn(const QImage& image) {
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) ink += image.pixel(x, y) != qRgb(255, 255, 255);
    return ink;
}

QRectF boundOfPoints(const QList<QPointF>& points) { return QPolygonF(points).boundingRect(); }

// One drag straight to the release point, where the pen is then lifted.
void createByPen(IKpCreator* creator, QPointF press, QPointF release) {
    creator->CreateStart(float(press.x()), float(press.y()), 0, 1, 1);
    creator->CreateDrag(float(release.x()), float(release.y()), 0, 1, 1);
    creator->CreateEnd(float(release.x()), float(release.y()), 0, 1, 1);
}

// The returned pointer owns the one reference the factory hands out, so a colour passed as a
// temporary is released at the end of that statement.
kp::ComPtr<IKpColor> colour(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    kp::ComPtr<IKpColor> c;
    ValueManager().CreateValueInterface(c.putVoid(), kp::numerion::kValueColor);
    c->put_Red(r), c->put_Green(g), c->put_Blue(b), c->put_Alpha(a);
    return c;
}

// angleTo answers between 0 and 360, so the larger half is folded back: 315 becomes 45. The side
// on which one line lies of the other therefore does not matter.
double degreesBetween(const QLineF& a, const QLineF& b) {
    double d = std::fabs(a.angleTo(b));
    return d > 180 ? 360 - d : d;
}

// The "RenderProperty" child an older canvas shape carries, written by a
// real render property with that line.
QString renderChild(float width, int32_t dash, uint32_t draw, uint32_t fill) {
    // This arc is a throwaway that exists to write the XML; its render property is cut out of the
    // stored text below.
    auto owner = CKpMath2DNewArc::create();
    kp::ComPtr<IKpRenderProperty> render = kp::query<IKpRenderProperty>(static_cast<IKpPrimitiveItem*>(owner.get()));
    render->SetWidth(width);
    render->SetDashStyle(dash);
    render->SetDrawColor(draw);
    render->SetFillColor(fill);
    const QString xml = xmlOf(static_cast<IKpPrimitiveItem*>(owner.get()));
    const qsizetype open = xml.indexOf(QStringLiteral("<RenderProperty"));
    const qsizetype close = xml.indexOf(QStringLiteral("<ActionSettings"));
    // The child runs up to the ActionSettings element that follows it. If either tag is missing or
    // they come in the other order, the result is empty, and the caller asserts that it is not.
    return open < 0 || close < open ? QString() : xml.mid(open, close - open);
}

// Qt needs a GUI application object before text can be painted, so it is set up before each test.
struct PlaneArc : ::testing::Test {
    void SetUp() override { kptest::ensureGuiApp(); }
};

} // namespace

// --- the arc tool item ---------------------------------------------------------------------

TEST_F(PlaneArc, PenCreationGivesTheClickSquareAVerticalDragsWidthAndTheFinalCentre) {
    struct Case {
        const char* name;
        // The last point serves as the release point too.
        std::vector<QPointF> drags;
        QRectF rect;
    };
    // The press is at (200, 150). A side of at most one pixel gets 100 added: the click gives 100
    // by 100, and the drag to (330, 151) gives 130 by 1 + 100 = 101. For a drag that turns back
    // only the last point counts, and one up and left is turned into a rectangle with positive
    // sides.
    const Case cases[] = {
        {"press and release", {{200, 150}}, {200, 150, 100, 100}},
        {"vertical drag", {{200, 300}}, {200, 150, 100, 150}},
        {"horizontal drag within a pixel", {{330, 151}}, {200, 150, 130, 101}},
        {"out and back", {{500, 400}, {260, 190}}, {200, 150, 60, 40}},
        {"up and left", {{120, 90}}, {120, 90, 80, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto arc = CKpMath2DNewArc::create();
        auto painter = kptest::RecordingPainter::create();
        // Set before the pen goes down, so the repaints requested during the whole creation are
        // recorded.
        arc->put_DefaultCreatingPainter(painter.get());
        arc->CreateStart(200, 150, 0, 1, 1);
        for (const QPointF& p : c.drags)
            arc->CreateDrag(float(p.x()), float(p.y()), 0, 1, 1);
        arc->CreateEnd(float(c.drags.back().x()), float(c.drags.back().y()), 0, 1, 1);
        EXPECT_EQ(boundOfPoints(arc->m_boundPoints), c.rect);
        // Must follow the last drag. For the path out and back that is (230, 170), not the centre
        // of the larger rectangle passed on the way.
        EXPECT_EQ(arc->m_center, c.rect.center());
        EXPECT_EQ(arc->m_startAngle, 0.0f);
        // With y growing downwards, a negative sweep runs counterclockwise on the screen, from the
        // right end to the top.
        EXPECT_EQ(arc->m_sweepAngle, -90.0f);
        // The quarter from the right end of the ellipse up to its top.
        const QPolygonF flat = arc->FlatArc();
        ASSERT_GE(flat.size(), 2);
        // The flattened curve is computed in floating point, hence the small tolerance.
        EXPECT_NEAR(flat.first().x(), c.rect.right(), 1e-3);
        EXPECT_NEAR(flat.first().y(), c.rect.center().y(), 1e-3);
        EXPECT_NEAR(flat.last().x(), c.rect.center().x(), 1e-3);
        EXPECT_NEAR(flat.last().y(), c.rect.top(), 1e-3);
        // The release repaints the item's bounds.
        ASSERT_FALSE(painter->updates.isEmpty());
        QRectF bounds;
        arc->GetBoundRect(&bounds);
        // The last update must cover the final bounds; a stale rectangle would leave part of the
        // new arc undrawn.
        EXPECT_EQ(painter->updates.last(), bounds);
        // A sector's lines meet the ellipse's centre.
        arc->m_kind = 2;
        const QPainterPath outline = arc->ClosedOutline(false);
        // The path's elements are searched for a vertex exactly at the centre, because its place
        // in the order is not part of the rule.
        bool centreMet = false;
        for (int i = 0; i < outline.elementCount(); ++i)
            centreMet = centreMet || QPointF(outline.elementAt(i)) == c.rect.center();
        EXPECT_TRUE(centreMet);
    }
}

// The heads are built after the item matrix is applied, so zooming the item does not change their
// size. They belong to the open arc, kind 0.
TEST_F(PlaneArc, ArrowHeadsAreTwelvePixelsAtFortyFiveDegreesAtAnyZoomAndOnlyOnAnOpenArc) {
    for (double zoom : {1.0, 3.0, 0.25}) {
        SCOPED_TRACE(zoom);
        auto arc = CKpMath2DNewArc::create();
        arc->CreateNewArc(100, 100, 200, 120, 30, -200);
        arc->m_arrows = 1;
        // Scaling comes first and the shift after it, so the offset of (10, 20) is not scaled.
        arc->m_matrix = QTransform::fromScale(zoom, zoom) * QTransform::fromTranslate(10, 20);
        const QList<QLineF> heads = arc->HeadLines();
        // A head is two strokes that start at the tip.
        ASSERT_EQ(heads.size(), 2);
        const QPolygonF flat = arc->m_matrix.map(arc->FlatArc());
        // Points from the tip back along the last piece of the flattened arc, in canvas
        // coordinates like the heads. Both strokes must lie 45 degrees off this line.
        const QLineF lastStep(flat.last(), flat[flat.size() - 2]);
        for (const QLineF& line : heads) {
            EXPECT_NEAR(line.length(), 12.0, 1e-6);
            EXPECT_EQ(line.p1(), flat.last());
            EXPECT_NEAR(degreesBetween(line, lastStep), 45.0, 1e-6);
        }
        arc->m_arrows = 2;
        EXPECT_EQ(arc->HeadLines().size(), 4);
        arc->m_arrows = 5; // any other count draws one head
        EXPECT_EQ(arc->HeadLines().size(), 2);
        // 1 and 2 are the closed kinds and 7 is unknown. The arrow count is still 5, which has
        // just drawn a head on the open arc, so the kind alone suppresses it here.
        for (int kind : {1, 2, 7}) {
            arc->m_kind = kind;
            EXPECT_TRUE(arc->HeadLines().isEmpty()) << kind;
        }
    }
}

TEST_F(PlaneArc, ClicksHitWithinTheBandAndInsideAPaintedFilledSector) {
    auto arc = CKpMath2DNewArc::create();
    // A circle of radius 100 around (200, 200): the arc from the right end up.
    arc->CreateNewArc(100, 100, 200, 200, 0, -90);
    // Starts from a miss, so a call that writes nothing counts as one.
    auto hit = [&](double x, double y) {
        VARIANT_BOOL h = VARIANT_FALSE;
        arc->HitTest(float(x), float(y), &h);
        return h != VARIANT_FALSE;
    };
    // The cosine of 45 degrees. The test points lie on the diagonal through the middle of the
    // quarter, and the factor before d is their distance from the centre: 104 means 4 pixels
    // outside the arc.
    const double d = std::sqrt(0.5);
    EXPECT_TRUE(hit(200 + 104 * d, 200 - 104 * d));
    EXPECT_TRUE(hit(200 + 96 * d, 200 - 96 * d));
    // 4 pixels off the line is a hit and 6 is a miss, on the outside and on the inside alike.
    EXPECT_FALSE(hit(200 + 106 * d, 200 - 106 * d));
    EXPECT_FALSE(hit(200 + 94 * d, 200 - 94 * d));
    // Inside the sector: a hit only once a filled sector was painted.
    EXPECT_FALSE(hit(240, 160));
    arc->m_kind = 2;
    arc->m_isFill = VARIANT_TRUE;
    // Still a miss with the fill switched on, because the inside test relies on the areas built by
    // the last paint and there has been none since.
    EXPECT_FALSE(hit(240, 160));
    const QImage image = paint(arc.get());
    // The point is about 57 pixels from the centre, far from the arc's own band, so the painted
    // fill is what makes it a hit.
    EXPECT_TRUE(hit(240, 160));
    EXPECT_EQ(image.pixel(240, 160), qRgb(0, 0, 255)) << "the fill is opaque blue";
    // As far from the centre as the hit above, but on the opposite side.
    EXPECT_FALSE(hit(160, 240)) << "outside the quarter";
    // A wide render property widens the band.
    kp::query<IKpRenderProperty>(static_cast<IKpPrimitiveItem*>(arc.get()))->SetWidth(30);
    // 12 pixels off the arc, beyond the 6 that missed before. Half of the width of 30 is 15, which
    // covers it.
    EXPECT_TRUE(hit(200 + 112 * d, 200 - 112 * d));
    // A lasso over the arc picks it; one far away does not.
    QPainterPath lasso;
    // This square surrounds (300, 200), the end where the arc starts.
    lasso.addRect(QRectF(290, 190, 20, 20));
    VARIANT_BOOL picked = VARIANT_FALSE;
    arc->PickByRegion(&lasso, &picked);
    EXPECT_EQ(picked, VARIANT_TRUE);
    QPainterPath far;
    far.addRect(QRectF(500, 450, 20, 20));
    // The flag still holds the hit from the first lasso, so the call must write the miss itself.
    arc->PickByRegion(&far, &picked);
    EXPECT_EQ(picked, VARIANT_FALSE);
}

TEST_F(PlaneArc, ArcToolKeepsNoStateOnAdjustAndOffersNoHandles) {
    auto arc = CKpMath2DNewArc::create();
    arc->CreateNewArc(0, 0, 100, 100, 0, -90);
    // Preset to the opposite of the expected answer, so a call that writes nothing would fail the
    // test.
    VARIANT_BOOL flag = VARIANT_TRUE;
    kp::query<IKpTransform>(static_cast<IKpPrimitiveItem*>(arc.get()))->GetTransformFlag(&flag);
    EXPECT_EQ(flag, VARIANT_FALSE);
    IKpAdjustments* adjust = arc->Adjustments();
    // Neither preset is a valid outcome here. The point asked about, (100, 50), is the start of
    // the arc, where a handle would be most likely.
    int32_t count = -1, index = 7;
    adjust->GetAdjusterCount(&count);
    adjust->FindAdjuster(100, 50, &index);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(index, -1);
    // A copy of the path, compared after the adjustment and again after the scaling.
    const QPainterPath before = arc->m_arcPath;
    // Reports success although nothing changes, so callers cannot learn from the result that there
    // are no handles.
    EXPECT_EQ(adjust->Adjust(0, 40, 40, 1), S_OK);
    EXPECT_EQ(arc->m_arcPath, before);
    // The transforms change the matrix only.
    kp::query<IKpTransform>(static_cast<IKpPrimitiveItem*>(arc.get()))->Scale(0, 0, 2, 2, 0);
    EXPECT_EQ(arc->m_arcPath, before);
    // The factor of 2 lands in the matrix while the arc's own coordinates stay as created.
    EXPECT_EQ(arc->m_matrix.m11(), 2.0);
    QString name;
    arc->get_Name(&name);
    EXPECT_EQ(name, QStringLiteral("Arc, fan"));
}

TEST_F(PlaneArc, ArcToolPropertyBrowsingNamesItsValuesAndHandsOutFreshColours) {
    auto arc = CKpMath2DNewArc::create();
    kp::ComPtr<IPerPropertyBrowsing2> browsing = kp::query<IPerPropertyBrowsing2>(static_cast<IKpPrimitiveItem*>(arc.get()));
    ASSERT_TRUE(browsing);
    // An empty label list means that the property offers no fixed values, and the query then has
    // to answer E_NOTIMPL.
    const struct {
        DISPID id;
        QStringList labels;
        const char* name;
    } cases[] = {
        {CKpMath2DNewArc::DispKindType, {"Arc", "Chord", "Sector"}, "Arc type"},
        {CKpMath2DNewArc::DispLineMode, {"Solid", "Dash", "Dot", "Dash dot"}, "Line style"},
        {CKpMath2DNewArc::DispArrowNum, {"No Arrow", "Single Arrow", "Double Arrow"}, "Arrow Types"},
        {CKpMath2DNewArc::DispIsFill, {}, "Filled"},
    };
    int entries = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CALPOLESTR strings;
        CADWORD cookies;
        // Kept because the variant with icons must give the same result, failure included.
        const HRESULT hr = browsing->GetPredefinedStrings(c.id, &strings, &cookies);
        EXPECT_EQ(hr, c.labels.isEmpty() ? E_NOTIMPL : S_OK);
        EXPECT_EQ(strings.elems, c.labels);
        entries += int(strings.elems.size());
        // The property browser asks with an icon list: the same texts, no icons.
        CALPOLESTR listed;
        CADWORD listedCookies;
        // Holds one entry beforehand, so an empty list afterwards proves that the call cleared it.
        QList<intptr_t> icons{1};
        EXPECT_EQ(browsing->GetPredefinedStringsWithIcons(c.id, &listed, &listedCookies, &icons), hr);
        EXPECT_EQ(listed.elems, c.labels) << "the property browser is offered other values";
        EXPECT_EQ(listedCookies.elems, cookies.elems);
        EXPECT_TRUE(icons.isEmpty());
        // A cookie is what the browser hands back for the chosen text. It must lead to the
        // position in the list: "Dot" is the third line style and gives 2.
        for (qsizetype i = 0; i < cookies.elems.size(); ++i) {
            KpVariant value;
            ASSERT_EQ(browsing->GetPredefinedValue(c.id, cookies.elems[i], &value), S_OK);
            EXPECT_EQ(value.i4(), int(i));
        }
        QString name;
        EXPECT_EQ(browsing->GetPropertyDisplayName(c.id, &name), S_OK);
        EXPECT_EQ(name, QString::fromLatin1(c.name));
    }
    // 3 arc kinds, 4 line styles and 3 arrow choices; the fill flag adds none.
    EXPECT_EQ(entries, 10);
    // The browser must get a colour of its own. If it received the item's object, editing it would
    // change the item without going through the setter.
    for (DISPID id : {CKpMath2DNewArc::DispFillColor, CKpMath2DNewArc::DispLineColor}) {
        kp::ComPtr<IUnknown> made;
        ASSERT_EQ(browsing->CreatePropertyValue(id, made.put()), S_OK);
        kp::ComPtr<IKpColor> c = kp::query<IKpColor>(made.get());
        ASSERT_TRUE(c);
        EXPECT_NE(c.get(), arc->m_fillColor.get());
        EXPECT_NE(c.get(), arc->m_lineColor.get());
    }
    kp::ComPtr<IUnknown> none;
    // The arc kind is a plain number, so there is no value object to create for it.
    EXPECT_EQ(browsing->CreatePropertyValue(CKpMath2DNewArc::DispKindType, none.put()), E_FAIL);

    // The arc and sector item offers seven value names, the angle eleven.
    auto sector = CKpMath2DArcSector::create();
    auto angle = CKpMath2DAngle::create();
    // Both items use the same nine ids, so the totals tell whether each answers with its own
    // lists. The last field is a property whose value is a point.
    const struct {
        IKpPrimitiveItem* item;
        std::vector<DISPID> ids;
        int entries;
        DISPID point;
    } kinds[] = {{static_cast<IKpPrimitiveItem*>(sector.get()), {5201, 5202, 5203, 5204, 5205, 5206, 5207, 5208, 5209}, 7,
                  CKpMath2DArcSector::DispP0},
                 {static_cast<IKpPrimitiveItem*>(angle.get()), {5201, 5202, 5203, 5204, 5205, 5206, 5207, 5208, 5209}, 11,
                  CKpMath2DAngle::DispP1}};
    for (const auto& k : kinds) {
        kp::ComPtr<IPerPropertyBrowsing2> b = kp::query<IPerPropertyBrowsing2>(k.item);
        ASSERT_TRUE(b);
        int count = 0;
        for (DISPID id : k.ids) {
            CALPOLESTR strings;
            CADWORD cookies;
            // The result is ignored because ids without a list are expected among the nine; their
            // strings stay empty and add nothing to the total.
            b->GetPredefinedStrings(id, &strings, &cookies);
            count += int(strings.elems.size());
        }
        EXPECT_EQ(count, k.entries);
        kp::ComPtr<IUnknown> point;
        ASSERT_EQ(b->CreatePropertyValue(k.point, point.put()), S_OK);
        EXPECT_TRUE(kp::query<IKpPoint>(point.get()));
    }
    // A property that is not given a display name has to fail, not answer with some other
    // property's name.
    QString label;
    EXPECT_EQ(kp::query<IPerPropertyBrowsing2>(static_cast<IKpPrimitiveItem*>(sector.get()))
                  ->GetPropertyDisplayName(CKpMath2DArcSector::DispR, &label),
              E_FAIL);
}

TEST_F(PlaneArc, ArcToolStorageLeavesDefaultsOutAndReadsBackTheSameXml) {
    auto arc = CKpMath2DNewArc::create();
    createByPen(arc.get(), QPointF(50, 60), QPointF(250, 160));
    const QString xml = xmlOf(arc.get());
    // These two attributes are written on an arc whose fill was never touched, while the six names
    // checked below are left out as long as they hold their defaults.
    EXPECT_TRUE(xml.contains(QStringLiteral("IsFill=\"0\""))) << qPrintable(xml);
    // Alpha comes first, then red, green and blue, with a comma after each: this is the opaque
    // blue a filled arc paints with.
    EXPECT_TRUE(xml.contains(QStringLiteral("FillColor=\"255,0,0,255,\""))) << qPrintable(xml);
    for (const char* absent : {"SweepAngle", "LineWidth", "LineColor", "StartAngle", "KindType", "ArrowNum"})
        EXPECT_FALSE(xml.contains(QLatin1String(absent))) << absent << qPrintable(xml);
    auto again = CKpMath2DNewArc::create();
    readXml(again.get(), xml);
    // Reading and writing again must give the same text. That also covers the omitted attributes,
    // which the reader has to fill with the same defaults.
    EXPECT_EQ(xmlOf(again.get()).toStdString(), xml.toStdString());
    EXPECT_EQ(again->m_arcPath, arc->m_arcPath);

    // Every property through the dispatch interface, then stored and read.
    kp::ComPtr<IKpMath2DNewArc> dual = kp::query<IKpMath2DNewArc>(static_cast<IKpPrimitiveItem*>(arc.get()));
    ASSERT_TRUE(dual);
    dual->put_KindType(2);
    dual->put_IsFill(VARIANT_TRUE);
    // The colour made here is released when the statement ends, so the item cannot depend on the
    // caller keeping it alive.
    dual->put_FillColor(colour(10, 20, 30, 200).get());
    dual->put_lineColor(colour(200, 0, 0, 255).get());
    dual->put_linewidth(4);
    dual->put_linemode(3);
    // No setter compares: the same value changes and refreshes again.
    arc->m_requiresSave = false;
    // The flag was cleared by hand just before, so its being set again shows that the second,
    // identical value went through the whole setter.
    EXPECT_EQ(dual->put_linewidth(4), S_OK);
    EXPECT_TRUE(arc->m_requiresSave);
    auto third = CKpMath2DNewArc::create();
    readXml(third.get(), xmlOf(arc.get()));
    kp::ComPtr<IKpColor> fill;
    third->get_FillColor(fill.put());
    unsigned char alpha = 0;
    fill->get_Alpha(&alpha);
    EXPECT_EQ(alpha, 200);
    // Unlike the browser's CreatePropertyValue, the getter returns the object the item itself
    // uses, so a change made to it reaches the item.
    EXPECT_EQ(fill.get(), third->m_fillColor.get()) << "the getter hands out the item's own colour";
    EXPECT_EQ(third->m_kind, 2);
    EXPECT_EQ(third->m_lineWidth, 4);
    EXPECT_EQ(third->m_lineMode, 3);
    EXPECT_EQ(third->m_isFill, VARIANT_TRUE);
    // The centre has to survive as well, although the pen that set it plays no part in reading.
    EXPECT_EQ(third->m_center, arc->m_center);
}

TEST_F(PlaneArc, OlderCanvasArcsOpenWithTheirKindAndSaveAsArcToolItems) {
    struct Case {
        const char* xml;
        int arrows, kind;
        VARIANT_BOOL filled;
    };
    // Bound lists four corners as x,y pairs, here the rectangle from (100, 100) to (300, 200). The
    // element name decides arrows and kind: the single-arrow row also carries IsFill and KindType,
    // and both are ignored. A sector is filled unless NeedFill says 0.
    const Case cases[] = {
        {R"(<KpArc Bound="300,200,300,100,100,100,100,200,"/>)", 0, 0, VARIANT_FALSE},
        {R"(<KpArcSingleArrow Bound="300,200,300,100,100,100,100,200," IsFill="1" KindType="2"/>)", 1, 0, VARIANT_FALSE},
        {R"(<KpArcDualArrow Bound="300,200,300,100,100,100,100,200,"/>)", 2, 0, VARIANT_FALSE},
        {R"(<KpSector Bound="300,200,300,100,100,100,100,200,"/>)", 0, 2, VARIANT_TRUE},
        {R"(<KpSector Bound="300,200,300,100,100,100,100,200," NeedFill="0"/>)", 0, 2, VARIANT_FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        const QString text = QString::fromUtf8(c.xml);
        // Takes the element name, from behind the bracket to the first space, for instance
        // KpArcSingleArrow.
        const QString tag = text.mid(1, text.indexOf(QLatin1Char(' ')) - 1);
        EXPECT_EQ(QStringView(kp::numerion::MathTypeOfName(tag)), u"KpMath2DNewArc");
        kp::ComPtr<IKpPrimitiveItem> item;
        ASSERT_EQ(kp::numerion::CreateMathItem(QStringLiteral("KpMath2DNewArc"), kp::iidOf<IKpPrimitiveItem>(),
                                               item.putVoid()),
                  S_OK);
        void* object = nullptr;
        item->GetCOMObj(&object);
        // The cast from a void pointer is valid because the item was created by this very type
        // name just above.
        auto* arc = static_cast<CKpMath2DNewArc*>(object);
        readXml(arc, text);
        EXPECT_EQ(arc->m_arrows, c.arrows);
        EXPECT_EQ(arc->m_kind, c.kind);
        EXPECT_EQ(arc->m_isFill, c.filled);
        EXPECT_EQ(arc->m_center, QPointF(200, 150));
        EXPECT_GT(inkIn(paint(item.get())), 50);
        // Saved, it is an arc tool item that reads back the same.
        const QString saved = xmlOf(item.get());
        // The older element name is gone after saving, so the arrows and the kind must now be
        // stored as attributes of the arc tool item.
        EXPECT_TRUE(saved.startsWith(QStringLiteral("<KpMath2DNewArc"))) << qPrintable(saved);
        auto again = CKpMath2DNewArc::create();
        readXml(again.get(), saved);
        EXPECT_EQ(xmlOf(again.get()), saved);
        // The count was implied by the older element name, and this shows it was turned into a
        // stored value.
        EXPECT_EQ(again->m_arrows, c.arrows);
    }
}

TEST_F(PlaneArc, OlderCanvasShapesTakeTheirLineFromTheRenderProperty) {
    // Chosen to need conversion: a fractional width and a dash style beyond the four the item
    // knows. The colour bytes all differ, so swapped channels would show.
    const QString render = renderChild(6.7f, 7, 0xFF112233u, 0xFF445566u);
    // With an empty child the shapes below would be read without any line, and the checks would be
    // about defaults.
    ASSERT_FALSE(render.isEmpty());
    auto arc = CKpMath2DNewArc::create();
    readXml(arc.get(), QStringLiteral(R"(<KpSector Bound="300,200,300,100,100,100,100,200,">%1</KpSector>)").arg(render));
    // 6.7 is cut down to 6, not rounded to 7, and dash style 7 ends at 3, the last of the item's
    // line modes.
    EXPECT_EQ(arc->m_lineWidth, 6);
    EXPECT_EQ(arc->m_lineMode, 3);
    kp::ComPtr<IKpColor> line, fill;
    arc->get_lineColor(line.put());
    arc->get_FillColor(fill.put());
    unsigned char red = 0, green = 0;
    line->get_Red(&red);
    fill->get_Green(&green);
    // From 0xFF112233 the red byte is 0x11, and from the fill 0xFF445566 the green byte is 0x55,
    // so line and fill colour are not exchanged either.
    EXPECT_EQ(red, 0x11);
    EXPECT_EQ(green, 0x55);
    auto corner = CKpMath2DAngle::create();
    readXml(corner.get(), QStringLiteral(R"(<KpCorner Adjusters="50,10,10,60,90,60,">%1</KpCorner>)").arg(render));
    EXPECT_EQ(corner->m_lineWidth, 6);
    EXPECT_EQ(corner->m_lineMode, 3);
    EXPECT_EQ(corner->m_lineColor->getb(), 0x33);
    // The outline of the painted area has its own copy of the width, which must follow the one
    // that was read.
    EXPECT_EQ(corner->m_fillRegions[0].m_outlineWidth, 6);
}

TEST_F(PlaneArc, ArcToolSurvivesHostileValues) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        QRectF rect;
        float start, sweep;
        int drawn; // -1: either
    };
    // Values that are not finite or are absurdly large must leave no path, while negative angles,
    // a sweep beyond a full turn and a rectangle with negative sides are brought into range and
    // drawn. The zero rectangle may do either.
    const Case cases[] = {
        {"NaN angle", {0, 0, 100, 100}, nan, -90, 0},
        {"negative angles", {0, 0, 100, 100}, -400, -30, 1},
        {"huge sweep", {0, 0, 100, 100}, 0, 1e12f, 1},
        {"zero rectangle", {50, 50, 0, 0}, 0, -90, -1},
        {"negative rectangle", {300, 300, -100, -80}, 0, -90, 1},
        {"NaN rectangle", {nan, 0, 100, 100}, 0, -90, 0},
        {"absurd rectangle", {0, 0, 1e30f, 1e30f}, 0, -90, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto arc = CKpMath2DNewArc::create();
        // Succeeds for the unusable rows too; that a shape was dropped shows in the empty path and
        // not in the result.
        EXPECT_EQ(arc->CreateNewArc(float(c.rect.x()), float(c.rect.y()), float(c.rect.width()),
                                    float(c.rect.height()), c.start, c.sweep),
                  S_OK);
        arc->m_kind = 2;
        arc->m_isFill = VARIANT_TRUE;
        // There is no line mode 9, so painting has to cope with an unknown one.
        arc->m_lineMode = 9;
        paint(arc.get());
        if (c.drawn >= 0) EXPECT_EQ(!arc->m_arcPath.isEmpty(), c.drawn == 1);
        // A sweep of 1e12 degrees followed literally would need billions of segments, so the count
        // shows that it was limited.
        EXPECT_LE(arc->m_arcPath.elementCount(), 40) << "one turn at most";
        VARIANT_BOOL hit = VARIANT_TRUE;
        // Comparisons with NaN are false, so a test written as "not too far away" would take this
        // point for a hit. The preset TRUE makes sure that the miss is written.
        arc->HitTest(nan, 10, &hit);
        EXPECT_EQ(hit, VARIANT_FALSE);
        QRectF bounds;
        arc->GetBoundRect(&bounds);
        // Must hold for the NaN rectangle too, because a NaN in the bounds would spread into
        // whatever is computed from them.
        EXPECT_TRUE(std::isfinite(bounds.x()) && std::isfinite(bounds.width()));
    }
    // A singular item matrix leaves out the fill and draws on.
    auto arc = CKpMath2DNewArc::create();
    arc->CreateNewArc(0, 0, 100, 100, 0, -90);
    arc->m_kind = 1;
    arc->m_isFill = VARIANT_TRUE;
    // The four scale terms are zero, so all points fall on (10, 10) and the matrix has no inverse.
    arc->m_matrix = QTransform(0, 0, 0, 0, 10, 10);
    paint(arc.get());
    EXPECT_EQ(arc->FillAreas(), nullptr);
    // Stored hostile values read without harm.
    auto stored = CKpMath2DNewArc::create();
    // The attributes are damaged in different ways: not a number, empty, far too large, outside
    // the known choices, and negative.
    readXml(stored.get(), QStringLiteral(R"(<KpMath2DNewArc Bound="1e30,nan,x,," StartAngle="nan" SweepAngle="1e12" KindType="7" ArrowNum="5" LineMode="9" LineWidth="-4"/>)"));
    paint(stored.get());
    EXPECT_TRUE(stored->HeadLines().isEmpty());
}

// --- the arc and sector item -------------------------------------------------------------------

TEST_F(PlaneArc, SectorItemStartsAsTheUpperHalfCircleWithItsMinimumRectangle) {
    auto s = CKpMath2DArcSector::create();
    const KpArtRect r = s->getMinRect();
    // The drawn points plus 5 pixels on each side. The box is lopsided because the last point, at
    // 179 degrees, has x = -99.98, which is cut to -99 and gives -104, while the start at exactly
    // 100 gives 105.
    EXPECT_EQ(r.left, -104);
    EXPECT_EQ(r.top, -105);
    EXPECT_EQ(r.right, 105);
    EXPECT_EQ(r.bottom, 5);
    // One point for each degree, the start included and the end left out.
    EXPECT_EQ(s->ArcPoints().size(), 180);
    // Angles 0 to 90: 90 points, the last at 89 degrees.
    EXPECT_EQ(s->put_angle2(90), S_OK);
    const QPolygonF points = s->ArcPoints();
    ASSERT_EQ(points.size(), 90);
    // At 89 degrees the exact position is (1.7, -99.98); both coordinates are cut towards zero.
    EXPECT_EQ(points.last(), QPointF(1, -99));
    // Computed from the end angle itself, so it reaches 90 degrees where the list of points stops
    // one short.
    EXPECT_EQ(s->endPoint(), QPoint(0, -100));
    // Taken only inside 0..360 and above the start.
    EXPECT_EQ(s->put_angle1(200), S_OK);
    // The call reported success, yet 200 lies beyond the end at 90 and was dropped, so the field
    // has to be checked and not the result.
    EXPECT_EQ(s->m_angle1, 0.0);
    // The end already is 90: setting the value an angle has is a failure, while one out of range
    // is quietly ignored.
    EXPECT_EQ(s->put_angle2(90), E_FAIL);
    QString name;
    s->get_Name(&name);
    EXPECT_EQ(name, QStringLiteral("Arc, fan"));
}

TEST_F(PlaneArc, SectorHandlesKeepTheirDistancesAndTheRadiusAboveFive) {
    struct Case {
        const char* name;
        int handle;
        QPoint to;
        bool moves;
    };
    // A new item runs from 0 to 180, and the ends must stay 10 degrees apart: a start at 175
    // leaves 5 and is refused, one at 169 leaves 11 and is taken. The middle handle sets the
    // radius, which must be above 5. At 2 degrees it is refused although a radius of 60 would be
    // allowed, so its direction counts too.
    const Case cases[] = {
        {"start to 175", 0, CKpMath2DArcSector::PointAt(175, 100), false},
        {"start to 169", 0, CKpMath2DArcSector::PointAt(169, 100), true},
        {"start past the end", 0, CKpMath2DArcSector::PointAt(300, 100), false},
        {"end to 5", 2, CKpMath2DArcSector::PointAt(5, 100), false},
        {"end to 12", 2, CKpMath2DArcSector::PointAt(12, 100), true},
        {"middle 3 px from the centre", 1, QPoint(0, -3), false},
        {"middle at 2 degrees", 1, CKpMath2DArcSector::PointAt(2, 60), false},
        {"middle to radius 60", 1, QPoint(0, -60), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = CKpMath2DArcSector::create();
        const double a1 = s->m_angle1, a2 = s->m_angle2, r = s->m_radius;
        // Handle 0 is the start, 1 the middle and 2 the end.
        s->setControlEvent(c.handle, c.to.x(), c.to.y());
        // A refused drag must leave all three values as they were, so they are compared with the
        // copies taken before.
        const bool moved = s->m_angle1 != a1 || s->m_angle2 != a2 || s->m_radius != r;
        EXPECT_EQ(moved, c.moves);
        // The handle lists follow the points.
        EXPECT_EQ(s->m_controlX[0], s->startPoint().x() + int(s->m_originX));
        // Handle positions are kept in canvas coordinates, the point plus the item's origin. They
        // are checked after refused drags too, where they must still match the unchanged points.
        EXPECT_EQ(s->m_controlY[2], s->endPoint().y() + int(s->m_originY));
    }
    // Exactly 10 degrees apart is still allowed, for either end.
    auto edge = CKpMath2DArcSector::create();
    // Set directly so that the end lies at 190. The point (-100, 0) is at 180 degrees, which makes
    // the distance exactly 10.
    edge->m_angle2 = 190;
    edge->setControlEvent(0, -100, 0);
    EXPECT_EQ(edge->m_angle1, 180.0);
    edge->m_angle1 = 80;
    edge->m_angle2 = 180;
    // (0, -100) is at 90 degrees, again 10 away from the start at 80.
    edge->setControlEvent(2, 0, -100);
    EXPECT_EQ(edge->m_angle2, 90.0);
    // A radius drag moves both ends onto the new circle.
    auto s = CKpMath2DArcSector::create();
    s->setControlEvent(1, 0, -60);
    // The angles stay and the distance shrinks to 60; end points left at the old radius would no
    // longer meet the arc.
    EXPECT_EQ(s->startPoint(), QPoint(60, 0));
    EXPECT_EQ(s->endPoint(), QPoint(-60, 0));
}

TEST_F(PlaneArc, SectorPathsChordOffsetCentreAnswerAndDashScale) {
    auto s = CKpMath2DArcSector::create();
    s->put_angle2(30);
    // 30 points for 0 to 30 degrees, used as the expected outline of all three kinds.
    const QPolygonF samples = s->ArcPoints();
    for (int kind : {0, 1, 2}) {
        SCOPED_TRACE(kind);
        s->m_type = kind;
        paint(static_cast<IKpPrimitiveItem*>(s.get()));
        // Fetched again after each paint, because painting rebuilds the outline the pointer leads
        // to.
        const ArtVpath* p = s->m_fillRegions[1].m_shape;
        ASSERT_TRUE(p);
        // A sector's outline starts at its centre, which is not one of the arc's points, so it is
        // checked and stepped over.
        if (kind == 2) {
            EXPECT_EQ(QPointF(p[0].x, p[0].y), QPointF(0, 0));
            ++p;
        }
        for (const QPointF& q : samples) {
            // The chord's outline is shifted by half a pixel in both directions while the arc and
            // the sector use the points as they are.
            const QPointF shift = kind == 1 ? QPointF(0.5, 0.5) : QPointF(0, 0);
            EXPECT_EQ(QPointF(p->x, p->y), q + shift);
            ++p;
        }
    }
    // Reading p0 answers (0, 0) wherever the item is.
    s->setControlEvent(CArtInnerObj::HandleCenter, 300, 200);
    kp::ComPtr<IKpPoint> p0;
    s->get_p0(p0.put());
    ASSERT_TRUE(p0);
    // Preset to -1, so the zeros must come from the point. The item itself was moved to (300, 200)
    // above.
    float x = -1, y = -1;
    p0->get_X(&x);
    p0->get_Y(&y);
    EXPECT_EQ(QPointF(x, y), QPointF(0, 0));

    // Without "ArtObj_Width" the width reads -1 and dashes as width 1.
    auto missing = CKpMath2DArcSector::create();
    readXml(missing.get(), QStringLiteral(R"(<KpMath2DArcSector ArtObj_Type="0" ArtObj_Mode="1" ArtObj_Angle2="180" ArtObj_Mr="100"/>)"));
    // The missing attribute is kept as -1 and not replaced by a default, so painting has to handle
    // it.
    EXPECT_EQ(missing->m_lineWidth, -1);
    auto one = CKpMath2DArcSector::create();
    // Matches the dash mode in the XML above, leaving the width as the difference between the two
    // items.
    one->m_lineMode = 1;
    paint(static_cast<IKpPrimitiveItem*>(missing.get()));
    paint(static_cast<IKpPrimitiveItem*>(one.get()));
    const ArtVpath *a = missing->m_fillRegions[0].m_shape, *b = one->m_fillRegions[0].m_shape;
    ASSERT_TRUE(a && b);
    // Walks both outlines together until one of them ends. The check behind the loop then requires
    // the other to end at the same place, so dashes that merely start alike do not pass.
    for (; a->code != ART_END && b->code != ART_END; ++a, ++b)
        ASSERT_EQ(QPointF(a->x, a->y), QPointF(b->x, b->y));
    EXPECT_EQ(a->code, b->code);
}

TEST_F(PlaneArc, SectorStoresItsPointsAndClampsHostileAnglesAndRadius) {
    auto s = CKpMath2DArcSector::create();
    s->put_Type(2);
    s->put_IsFill(VARIANT_TRUE);
    // The end is still 180, so 20 is inside the allowed range and is really taken.
    s->put_angle1(20);
    const QString xml = xmlOf(static_cast<IKpPrimitiveItem*>(s.get()));
    EXPECT_TRUE(xml.contains(QStringLiteral("ArtObj_Point1"))) << qPrintable(xml);
    auto again = CKpMath2DArcSector::create();
    readXml(again.get(), xml);
    EXPECT_EQ(xmlOf(static_cast<IKpPrimitiveItem*>(again.get())).toStdString(), xml.toStdString());
    EXPECT_EQ(again->m_angle1, 20.0);
    EXPECT_EQ(again->m_fill, 1);
    EXPECT_EQ(again->m_type, 2);
    // The middle handle is not one of the numbers compared above, so its position is checked
    // separately.
    EXPECT_EQ(again->middlePoint(), s->middlePoint());

    struct Case {
        const char* attributes;
        double a1, a2, r;
    };
    // Angles are brought into range with the end at least one degree above the start: 200 and 100
    // become 200 and 201, and 360 and 360 become 359 and 360 because the end cannot go higher. The
    // radius is held between 0 and 100000.
    const Case cases[] = {
        {R"(ArtObj_Angle1="nan" ArtObj_Angle2="90" ArtObj_Mr="50")", 0, 90, 50},
        {R"(ArtObj_Angle1="-30" ArtObj_Angle2="1e12" ArtObj_Mr="-5")", 0, 360, 0},
        {R"(ArtObj_Angle1="200" ArtObj_Angle2="100" ArtObj_Mr="1e300")", 200, 201, 100000},
        {R"(ArtObj_Angle1="360" ArtObj_Angle2="360" ArtObj_Mr="70")", 359, 360, 70},
        {R"(ArtObj_Type="7" ArtObj_Fill="1" ArtObj_Angle2="90" ArtObj_Mr="0")", 0, 90, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        auto read = CKpMath2DArcSector::create();
        readXml(read.get(), QStringLiteral("<KpMath2DArcSector %1/>").arg(QString::fromUtf8(c.attributes)));
        EXPECT_EQ(read->m_angle1, c.a1);
        EXPECT_EQ(read->m_angle2, c.a2);
        EXPECT_EQ(read->m_radius, c.r);
        // With one point per degree, a full circle is the upper limit. An end of 1e12 that was not
        // limited would ask for as many points.
        EXPECT_LE(read->ArcPoints().size(), 360);
        paint(static_cast<IKpPrimitiveItem*>(read.get()));
        const KpArtRect r = read->getMinRect();
        // Twice the largest radius plus 20 for the margins, so the rectangle cannot overflow its
        // integer fields.
        EXPECT_LE(r.right - r.left, 200020);
    }
    auto lost = CKpMath2DArcSector::create();
    // Written to the fields directly, past both the reader and the setters, to test the clamping
    // by itself.
    lost->m_radius = std::numeric_limits<double>::quiet_NaN();
    lost->m_angle2 = std::numeric_limits<double>::infinity();
    // The answer says that something had to be corrected.
    EXPECT_TRUE(lost->ClampStoredGeometry());
    EXPECT_EQ(lost->m_radius, 100.0);
    // An infinite end goes back to the value of a new item and is not limited to 360 like a large
    // finite one.
    EXPECT_EQ(lost->m_angle2, 180.0);
}

TEST_F(PlaneArc, SectorArchiveRecordReadsBothFormsAndCopiesKeepTheKind) {
    auto s = CKpMath2DArcSector::create();
    // None of these values is the default of a new item, so a field that is not carried over is
    // noticed.
    s->m_type = 1, s->m_lineWidth = 3, s->m_radius = 70, s->m_angle1 = 15, s->m_angle2 = 120, s->m_fill = 1;
    QByteArray bytes;
    {
        // The same serialize call writes or reads depending on how the archive was opened. The
        // block ends the writing archive before its bytes are read.
        KpArchive store(&bytes);
        s->serialize(store);
    }
    auto back = CKpMath2DArcSector::create();
    {
        KpArchive load(bytes);
        back->serialize(load);
    }
    EXPECT_EQ(back->m_type, 1);
    EXPECT_EQ(back->m_lineWidth, 3);
    EXPECT_EQ(back->m_radius, 70.0);
    EXPECT_EQ(back->m_angle2, 120.0);
    EXPECT_EQ(back->m_fill, 1);
    kp::ComPtr<IKpPrimitiveItem> copy;
    // Mirroring hands back a new item and so tests copying: the copy must still be an arc and
    // sector item, not its base class.
    ASSERT_EQ(static_cast<IKpPrimitiveItem*>(s.get())->Mirror(Top, 0, 300, copy.put()), S_OK);
    QString type;
    copy->get_Type(&type);
    EXPECT_EQ(type, QStringLiteral("KpMath2DArcSector"));
    QTransform m;
    copy->GetItemMatrix(&m);
    // The vertical flip is kept in the copy's matrix as a negative y factor, not in its angles.
    EXPECT_LT(m.m22(), 0);
}

// --- the angle item -----------------------------------------------------------------------------

TEST_F(PlaneArc, AngleLabelShowsTheAngleSeenOnTheCanvas) {
    struct Case {
        const char* name;
        int prec, unit;
        QTransform matrix;
        QPoint arm1;
        QString label;
    };
    // The other arm lies along the x axis. Under the double width the arm (100, -100) is seen as
    // (200, -100), and the arctangent of 0.5 is 26.6 degrees, shown as 27. The arm to (100000, 1)
    // is 0.00057 degrees off the axis, which four decimals show as 0.0006. An unknown unit gives
    // the number without a suffix.
    const Case cases[] = {
        {"new item", 0, 0, {}, {100, -100}, QStringLiteral("45°")},
        {"radians", 2, 1, {}, {100, -100}, QStringLiteral("0.79弧度")},
        {"arm on arm", 0, 0, {}, {100, 0}, QStringLiteral("0°")},
        {"arm on the vertex", 0, 0, {}, {0, 0}, QStringLiteral("0°")},
        {"zoomed x2 in x", 0, 0, QTransform::fromScale(2, 1), {100, -100}, QStringLiteral("27°")},
        {"stored precision -1", -1, 0, {}, {100, -100}, QStringLiteral("45°")},
        {"unknown unit", 1, 5, {}, {100, -100}, QStringLiteral("45.0")},
        {"nearly coinciding arms", 4, 0, {}, {100000, 1}, QStringLiteral("0.0006°")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = CKpMath2DAngle::create();
        // The fields are set directly because the setter would not take a precision of -1, which
        // can still arrive from storage.
        a->m_prec = c.prec;
        a->m_unit = c.unit;
        a->m_matrix = c.matrix;
        kp::plane::SetRawPoint(a->m_p1, c.arm1);
        EXPECT_EQ(a->Label(), c.label);
        paint(static_cast<IKpPrimitiveItem*>(a.get()));
        // Painting keeps the text it drew, which lets a test read the label without looking at
        // pixels.
        EXPECT_EQ(a->m_drawnLabel, c.label);
    }
    // Arms along one line whose cosine rounds past 1 measure 0, not NaN.
    auto along = CKpMath2DAngle::create();
    kp::plane::SetRawPoint(along->m_p1, QPoint(3, 7));
    // Twice the first arm, so both point the same way. Rounding can lift the cosine just above 1,
    // where the arc cosine is NaN.
    kp::plane::SetRawPoint(along->m_p2, QPoint(6, 14));
    EXPECT_EQ(along->MeasuredAngle(), 0.0);
    // The label is red and drawn at the vertex.
    auto a = CKpMath2DAngle::create();
    a->setControlEvent(CArtInnerObj::HandleCenter, 200, 200);
    a->setControlEvent(CArtInnerObj::HandleRotateCenter, 0, 0);
    const QImage image = paint(static_cast<IKpPrimitiveItem*>(a.get()));
    int red = 0;
    // A small area to the right of and below the vertex at (200, 200). The colour limits are loose
    // because smoothed text has few pixels of pure red.
    for (int y = 200; y < 215; ++y)
        for (int x = 200; x < 225; ++x) {
            const QColor c = image.pixelColor(x, y);
            red += c.red() > 200 && c.green() < 120 && c.blue() < 120;
        }
    EXPECT_GT(red, 5);
    // More than the label alone would give, so the arms must have been drawn too.
    EXPECT_GT(inkIn(image), 150);
    a->put_displayangle(VARIANT_FALSE);
    // The kept text changes when the item is painted, so switching the label off has to be
    // followed by a paint before it is checked.
    paint(static_cast<IKpPrimitiveItem*>(a.get()));
    EXPECT_TRUE(a->m_drawnLabel.isEmpty());
}

TEST_F(PlaneArc, AngleSettersAndStorage) {
    auto a = CKpMath2DAngle::create();
    a->setControlEvent(CArtInnerObj::HandleCenter, 100, 100);
    // Arm ends come in item space; p0 moves the item.
    kp::ComPtr<IKpPoint> p;
    ValueManager().CreateValueInterface(p.putVoid(), kp::numerion::kValuePoint);
    p->put_X(100);
    p->put_Y(100);
    EXPECT_EQ(a->put_p1(p.get()), S_OK);
    // The setter takes off the item's centre: (100, 100) less (100, 100) gives (0, 0), the arm end
    // relative to the vertex.
    EXPECT_EQ(a->arm1(), QPoint(0, 0));
    EXPECT_EQ(a->put_prec(9), S_OK);
    // 9 is out of range and is ignored although the call reported success, as with the sector's
    // angles.
    EXPECT_EQ(a->m_prec, 0);
    EXPECT_EQ(a->put_prec(3), S_OK);
    // A repeated value is a failure here, unlike the arc tool item, whose setters accept it and
    // mark the item changed.
    EXPECT_EQ(a->put_prec(3), E_FAIL);
    EXPECT_EQ(a->put_linewidth(4), S_OK);
    // The width of the painted outline follows at once, with no paint in between.
    EXPECT_EQ(a->m_fillRegions[0].m_outlineWidth, 4);

    auto fresh = CKpMath2DAngle::create();
    const QString xml = xmlOf(static_cast<IKpPrimitiveItem*>(fresh.get()));
    // A visible label is the default and is left out of the text.
    EXPECT_FALSE(xml.contains(QStringLiteral("ArtObj_Display"))) << qPrintable(xml);
    // Two separate flags stored under two names, so both have to be hidden for both attributes to
    // appear.
    fresh->m_display = false;
    fresh->m_display2 = false;
    const QString hidden = xmlOf(static_cast<IKpPrimitiveItem*>(fresh.get()));
    EXPECT_TRUE(hidden.contains(QStringLiteral("ArtObj_Display=\"0\""))) << qPrintable(hidden);
    EXPECT_TRUE(hidden.contains(QStringLiteral("ArtObj_DisplayAngle=\"0\""))) << qPrintable(hidden);
    auto again = CKpMath2DAngle::create();
    readXml(again.get(), hidden);
    EXPECT_FALSE(again->m_display);
    EXPECT_EQ(xmlOf(static_cast<IKpPrimitiveItem*>(again.get())).toStdString(), hidden.toStdString());
    // Without precision and unit they read -1.
    auto bare = CKpMath2DAngle::create();
    readXml(bare.get(), QStringLiteral("<KpMath2DAngle/>"));
    // Differs from a new item, whose precision is 0, so reading does overwrite the fields when the
    // attributes are missing.
    EXPECT_EQ(bare->m_prec, -1);
    EXPECT_EQ(bare->m_unit, -1);
    QString name;
    bare->get_Name(&name);
    EXPECT_EQ(name, QStringLiteral("Angle"));
}

TEST_F(PlaneArc, OlderCanvasCornerReadsItsAdjustersOnlyWithTheBaseFlag) {
    // Three x,y pairs: the end of the first arm, the vertex and the end of the second arm.
    const QString corner = QStringLiteral(R"(<KpCorner Adjusters="50,10,10,60,90,60,"/>)");
    auto withBase = CKpMath2DAngle::create();
    readXml(withBase.get(), corner, loadBaseInformation);
    EXPECT_FALSE(withBase->m_display) << "no ShowInformation: no label";
    EXPECT_EQ(withBase->arm1(), QPoint(50, 10));
    EXPECT_EQ(withBase->vertex(), QPoint(10, 60));
    EXPECT_EQ(withBase->arm2(), QPoint(90, 60));
    paint(static_cast<IKpPrimitiveItem*>(withBase.get()));
    EXPECT_TRUE(withBase->m_drawnLabel.isEmpty());

    auto without = CKpMath2DAngle::create();
    // Without the base flag neither the adjusters nor the rule that hides the label is applied, so
    // the item stays as it was created, label included.
    readXml(without.get(), corner, LoadFileOption(0));
    EXPECT_TRUE(without->m_display);
    EXPECT_EQ(without->arm1(), QPoint(100, -100));
    EXPECT_EQ(without->Label(), QStringLiteral("45°"));

    auto shown = CKpMath2DAngle::create();
    // The same element with the label asked for explicitly, which separates the missing attribute
    // from the adjusters as the cause of the hidden label.
    readXml(shown.get(), QStringLiteral(R"(<KpCorner Adjusters="50,10,10,60,90,60," ShowInformation="1"/>)"));
    EXPECT_TRUE(shown->m_display);
    // Too few adjusters keep the default arms.
    auto few = CKpMath2DAngle::create();
    // Four numbers would be enough for one arm and the vertex, but they are taken together or not
    // at all, so that the angle is never half old and half new.
    readXml(few.get(), QStringLiteral(R"(<KpCorner Adjusters="50,10,10,60,"/>)"));
    EXPECT_EQ(few->arm1(), QPoint(100, -100));
    EXPECT_EQ(few->vertex(), QPoint(0, 0));
}

// What a teacher sees of the three kinds side by side (a picture in
// the test output folder): an arc with two heads, a filled chord, a filled
// sector, a zoomed angle with its label and a dashed arc-and-sector item;
// each paints inside its own cell and nothing outside them.
TEST_F(PlaneArc, TheKindsPaintInTheirPlaces) {
    QImage picture(800, 400, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    auto arrows = CKpMath2DNewArc::create();
    arrows->CreateNewArc(20, 20, 220, 160, 20, -220);
    arrows->m_arrows = 2;
    auto chord = CKpMath2DNewArc::create();
    chord->CreateNewArc(290, 20, 200, 160, 0, -200);
    chord->m_kind = 1;
    chord->m_isFill = VARIANT_TRUE;
    chord->m_lineMode = 1;
    auto sector = CKpMath2DNewArc::create();
    sector->CreateNewArc(560, 20, 200, 200, -30, -120);
    sector->m_kind = 2;
    sector->m_isFill = VARIANT_TRUE;
    auto angle = CKpMath2DAngle::create();
    angle->setControlEvent(CArtInnerObj::HandleCenter, 80, 360);
    angle->setControlEvent(CArtInnerObj::HandleRotateCenter, 0, 0);
    // The stretch works from the canvas origin and takes the vertex from x = 80 to 120; the shift
    // by -40 brings it back. The first arm is then seen as (150, -100), which is 33.7 degrees and
    // gives the label 34° checked below.
    angle->m_matrix = QTransform::fromScale(1.5, 1.0) * QTransform::fromTranslate(-40, 0);
    auto half = CKpMath2DArcSector::create();
    half->setControlEvent(CArtInnerObj::HandleCenter, 500, 360);
    half->m_lineMode = 2;
    half->m_type = 2;
    half->m_fill = 1;
    IKpPrimitiveItem* items[] = {arrows.get(), chord.get(), sector.get(), static_cast<IKpPrimitiveItem*>(angle.get()),
                                 static_cast<IKpPrimitiveItem*>(half.get())};
    {
        // The block ends the painter before the pixels are read and the picture is saved.
        QPainter painter(&picture);
        for (IKpPrimitiveItem* item : items)
            EXPECT_EQ(item->PerformItemPaint(&painter, 0, 0, 800, 400), S_OK);
    }
    // In the same order as the items, so a failure names the corner of the cell whose item did not
    // draw.
    const QRect cells[] = {{0, 0, 270, 230}, {270, 0, 260, 230}, {530, 0, 270, 240}, {0, 230, 270, 170}, {380, 240, 260, 160}};
    for (const QRect& cell : cells)
        EXPECT_GT(inkIn(picture.copy(cell)), 200) << cell.x() << "," << cell.y();
    EXPECT_EQ(angle->m_drawnLabel, QStringLiteral("34°"));
    // This corner lies outside all the cells and must have stayed white.
    EXPECT_EQ(picture.pixel(790, 390), qRgb(255, 255, 255));
    picture.save(kptest::testOutputFile(QStringLiteral("maths-arcs-and-angle.png")));
}
