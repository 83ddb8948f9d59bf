// The polyline and the dot: the polyline's vertex text (open and closed
// chains, appending, bad numbers), its stored vertices across saves and its
// fill; the dot's name placement, bounds, disc rebuilds and storage.
#include "plugins/mathematics/plane/KpMath2DDot.h"
#include "plugins/mathematics/plane/KpMath2DPolyline.h"
#include "support/KpTestApp.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QRegularExpression>

namespace {

// Takes the item's base XML and strips each NetID attribute, so that the texts of two separate
// items can be compared as whole strings.
QString xmlOf(IKpPrimitiveItem* item) {
    QString xml;
    kp::query<IKpStorage>(item)->ToString(SaveFileOption(saveBaseInformation), &xml);
    return xml.remove(QRegularExpression(QStringLiteral(" NetID=\"[^\"]*\"")));
}

template <class T>
void readXml(T* item, const QString& xml) {
    kp::query<IKpStorage>(static_cast<IKpPrimitiveItem*>(item))->FromString(xml, loadBaseInformation);
}

// Painting also brings the item's paths up to date, which is why some tests call this and drop the
// image before they read m_fillRegions or IsGeometryChanged.
QImage paint(IKpPrimitiveItem* item) {
    QImage image(300, 300, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    item->PerformItemPaint(&painter, 0, 0, 300, 300);
    return image;
}

// The vertex text goes in by name, as the item list's AddPolyline puts it.
HRESULT putVertices(CKpMath2DPolyline* p, const QString& text) {
    kp::ComPtr<IDispatch> dispatch = kp::query<IDispatch>(static_cast<IKpPrimitiveItem*>(p));
    const QString name = QStringLiteral("vecvertex");
    DISPID id = DISPID_UNKNOWN;
    // An unknown name gives E_FAIL just as a refused text does; the S_OK rows below are what show
    // that the name resolves.
    if (FAILED(dispatch->GetIDsOfNames(GUID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id))) return E_FAIL;
    return kp::putProperty(dispatch.get(), id, KpVariant(text));
}

} // namespace

TEST(PlanePolyline, VertexTextsMakeOpenAndClosedChainsAndAppend) {
    struct Case {
        const char* name;
        const char* text;
        HRESULT answer;
        QList<QPoint> vertices;
        QPointF centre;
    };
    // The first pair becomes the centre and the vertices are kept relative to it: 110 10 with
    // centre (10, 10) is stored as (100, 0). In the second row 12 14 lies (2, 4) from the start,
    // so it stays as a vertex and (0, 0) is added to close the chain. In the garbage row the 10
    // has lost its partner and goes too, and the 20 20 after it is not read.
    const Case cases[] = {
        {"open", "10 10 110 10 110 110", S_OK, {{0, 0}, {100, 0}, {100, 100}}, {10, 10}},
        {"closes near the start", "10 10 110 10 110 110 12 14", S_OK, {{0, 0}, {100, 0}, {100, 100}, {2, 4}, {0, 0}},
         {10, 10}},
        {"commas as the item list writes", "1,2,3,4,", S_OK, {{0, 0}, {2, 2}}, {1, 2}},
        {"odd: the last number is dropped", "0 0 10 10 7", S_OK, {{0, 0}, {10, 10}}, {0, 0}},
        {"garbage stops the reading", "0 0 10 x 20 20", S_OK, {{0, 0}}, {0, 0}},
        {"beyond the integer range", "0 0 5 5 1e12 3", S_OK, {{0, 0}, {5, 5}}, {0, 0}},
        {"no pair", "abc", E_FAIL, {}, {0, 0}},
        {"empty", "", E_FAIL, {}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = CKpMath2DPolyline::create();
        EXPECT_EQ(putVertices(p.get(), QString::fromLatin1(c.text)), c.answer);
        EXPECT_EQ(p->m_vertices, c.vertices);
        EXPECT_EQ(QPointF(p->m_originX, p->m_originY), c.centre);
    }
    auto p = CKpMath2DPolyline::create();
    EXPECT_EQ(p->put_vecvertex(QString()), S_FALSE);
    // A second text appends after the first and keeps the centre.
    ASSERT_EQ(putVertices(p.get(), QStringLiteral("100 100 200 100")), S_OK);
    // Both points are taken against the first centre: 200 300 less 100 100 is (100, 200), and 400
    // 300 becomes (300, 200).
    ASSERT_EQ(putVertices(p.get(), QStringLiteral("200 300 400 300")), S_OK);
    EXPECT_EQ(p->m_vertices, (QList<QPoint>{{0, 0}, {100, 0}, {100, 200}, {300, 200}}));
    EXPECT_EQ(p->m_originX, 100);
}

TEST(PlanePolyline, OneVertexHasNoPathAndAnEmptyRectangleButKeepsTheVertex) {
    auto p = CKpMath2DPolyline::create();
    ASSERT_EQ(putVertices(p.get(), QStringLiteral("40 40")), S_OK);
    const KpArtRect r = p->getMinRect();
    EXPECT_EQ(r.right - r.left, 0);
    EXPECT_EQ(r.bottom - r.top, 0);
    EXPECT_EQ(p->m_vertices.size(), 1);
    // The paint gives the path its chance to be built, so the null shape after it means that one
    // vertex yields none.
    paint(p.get());
    EXPECT_EQ(p->m_fillRegions[0].m_shape, nullptr);
    EXPECT_EQ(p->m_vertices.size(), 1);
}

TEST(PlanePolyline, StoredVerticesSurviveSavesAndTheFillShows) {
    auto p = CKpMath2DPolyline::create();
    // The second point is only 3 and 7 units from the start, yet the chain goes on and no closing
    // vertex is added: four pairs go in and four are stored.
    ASSERT_EQ(putVertices(p.get(), QStringLiteral("100 100 97 93 200 100 200 200")), S_OK);
    EXPECT_EQ(p->m_vertices[1], QPoint(-3, -7));
    QString xml = xmlOf(p.get());
    // Each number is padded to four characters: 0.0 gets a leading blank, -3.0 just fits and 100.0
    // runs over to five.
    EXPECT_TRUE(xml.contains(QLatin1String("Value=\" 0.0, 0.0,-3.0,-7.0,100.0, 0.0,100.0,100.0,\""))) << qPrintable(xml);
    EXPECT_TRUE(xml.contains(QLatin1String("Discipline_xControl0=\"1\""))) << qPrintable(xml);
    // Each round reads what the round before wrote, so a vertex gained, lost or shifted by a save
    // would show up.
    for (int cycle = 0; cycle < 3; ++cycle) {
        auto again = CKpMath2DPolyline::create();
        readXml(again.get(), xml);
        EXPECT_EQ(again->m_vertices, p->m_vertices) << cycle;
        EXPECT_EQ(again->m_controlX.size(), 0);
        const QString next = xmlOf(again.get());
        EXPECT_EQ(next.toStdString(), xml.toStdString()) << cycle;
        xml = next;
    }
    // A stored "%4.1f,%4.1f," text of two vertices reads back as written.
    auto two = CKpMath2DPolyline::create();
    readXml(two.get(), QStringLiteral("<KpMath2DPolyline><XY Value=\" 0.0, 0.0,100.0, 0.0,\"/></KpMath2DPolyline>"));
    EXPECT_EQ(two->m_vertices, (QList<QPoint>{{0, 0}, {100, 0}}));
    EXPECT_EQ(two->m_fill, 0);
    // The fill: the same value answers E_FAIL; on, the inside is blue.
    p->m_originX = p->m_originY = 50;
    EXPECT_EQ(p->put_IsFill<CKpMath2DPolyline::DispIsFill>(VARIANT_FALSE), E_FAIL);
    // With the centre at (50, 50) this pixel is (70, 50) from it, inside the triangle (0, 0),
    // (100, 0), (100, 100).
    EXPECT_EQ(paint(p.get()).pixel(120, 100), qRgb(255, 255, 255));
    EXPECT_EQ(p->put_IsFill<CKpMath2DPolyline::DispIsFill>(VARIANT_TRUE), S_OK);
    const QColor inside = paint(p.get()).pixelColor(120, 100);
    EXPECT_GT(inside.blue(), 200);
    EXPECT_LT(inside.red(), 140);
    kp::ComPtr<IKpColor> fill;
    EXPECT_EQ(p->get_FillColor(fill.put()), S_OK);
    EXPECT_TRUE(fill);
}

TEST(PlaneDot, NameSitsLeftOfAndBelowTheCentreAndMovesTheBoundsOnly) {
    const struct {
        int size;
        QPoint offset;
    } cases[] = {{6, {-7, 6}}, {7, {-7, 7}}, {10, {-9, 10}}};
    // The table fits x = -(size / 2 + 4) with whole-number division, so 6 and 7 both give -7 and
    // 10 gives -9; y is the size itself.
    for (const auto& c : cases) {
        auto dot = CKpMath2DDot::create();
        dot->m_size = c.size;
        EXPECT_EQ(dot->NameOffset(), c.offset) << c.size;
    }
    auto dot = CKpMath2DDot::create();
    dot->m_text.clear();
    const KpArtRect fixed = dot->getMinRect();
    EXPECT_TRUE(fixed.left == -11 && fixed.top == -11 && fixed.right == 11 && fixed.bottom == 21);
    paint(dot.get());
    EXPECT_FALSE(dot->IsGeometryChanged());
    // A name changes the bounds, not the disc.
    EXPECT_EQ(dot->put_text(QStringLiteral("Point P")), S_OK);
    EXPECT_GT(dot->getMinRect().right, fixed.right);
    EXPECT_FALSE(dot->IsGeometryChanged());
    EXPECT_EQ(dot->put_text(QStringLiteral("Point P")), E_FAIL);
    // A size rebuilds the disc.
    EXPECT_EQ(dot->put_psize(9), S_OK);
    EXPECT_TRUE(dot->IsGeometryChanged());
    EXPECT_EQ(dot->put_psize(9), E_FAIL);
    // The name is drawn in red below and left of the disc.
    kptest::ensureGuiApp();
    auto drawn = CKpMath2DDot::create();
    drawn->m_originX = drawn->m_originY = 100;
    drawn->m_text = QStringLiteral("MMMM");
    const QImage image = paint(drawn.get());
    EXPECT_EQ(image.pixel(100, 100), qRgb(0, 0, 0));
    int red = 0;
    // The scan starts at the name's offset for the default size 6: 100 - 7 = 93 and 100 + 6 = 106.
    // The limit of 20 red pixels is loose, since glyph shapes differ from font to font.
    for (int y = 106; y < 125; ++y)
        for (int x = 93; x < 140; ++x) {
            const QColor c = image.pixelColor(x, y);
            red += c.red() > 200 && c.green() < 100;
        }
    EXPECT_GT(red, 20);
}

TEST(PlaneDot, StorageKeepsOpaqueBlackWithoutAColourAndRefusesHugeSizes) {
    auto dot = CKpMath2DDot::create();
    dot->m_text = QStringLiteral("Q");
    kp::plane::SetColor(dot->m_color, 0, 128, 0, 255);
    const QString xml = xmlOf(dot.get());
    EXPECT_TRUE(xml.contains(QLatin1String("ArtObj_WidthPoint=\"6\""))) << qPrintable(xml);
    EXPECT_TRUE(xml.contains(QLatin1String("ArtObj_StringPoint=\"Q\"")));
    auto again = CKpMath2DDot::create();
    readXml(again.get(), xml);
    EXPECT_EQ(again->m_color->getg(), 128);
    EXPECT_EQ(xmlOf(again.get()).toStdString(), xml.toStdString());
    auto bare = CKpMath2DDot::create();
    // A size past the limit is refused, not cut down: the 6 of a new dot stays.
    readXml(bare.get(), QStringLiteral("<KpMath2DDot ArtObj_WidthPoint=\"1000000000\"/>"));
    EXPECT_EQ(bare->m_color->getr(), 0);
    EXPECT_EQ(bare->m_color->geta(), 255);
    EXPECT_EQ(bare->m_size, 6);
    EXPECT_EQ(bare->m_text, QString());
    // Without a size the disc is the smallest one, painted without fault.
    auto none = CKpMath2DDot::create();
    readXml(none.get(), QStringLiteral("<KpMath2DDot/>"));
    // A missing size is not treated like a refused one: it is held as -1, and DiscRadius still
    // answers 1, so there is a disc to draw.
    EXPECT_EQ(none->m_size, -1);
    EXPECT_EQ(none->DiscRadius(), 1);
    paint(none.get());
    EXPECT_NE(none->m_fillRegions[0].m_shape, nullptr);
}
