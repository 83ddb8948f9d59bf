// The stroke XML: the delta-coded "XY" and "Time" lists, the fill flag,
// pixel-erase records, network texture names, and what a reader does with
// damaged or hostile stroke text.
#include "interfaces/IKpTransform.h"
#include "tests/ink/InkTestKit.h"

#include "tests/support/KpTestApp.h"
#include "tests/support/TempRoot.h"

#include <QFile>
#include <QImage>
#include <QPainter>

#include <functional>

#include <gtest/gtest.h>

using inktest::draw;

namespace {

// Fixture for the stroke XML tests. A test builds a stroke by drawing it or by reading
// hand-written XML from element(), then looks at the written text through childValue() and
// hasAttr(), or straight at the stroke's fields.
class StrokeXml : public ::testing::Test {
protected:
    void SetUp() override { kptest::ensureGuiApp(); }

    // The option is an int so that a test can OR flags together, as in saveBaseInformation |
    // saveNetworkInformation; in C++ that result is no longer the enum and has to be cast back.
    static QString toXml(CKpSmoothStroke* s, int option = saveBaseInformation) {
        QString xml;
        static_cast<IKpStorage*>(s)->ToString(SaveFileOption(option), &xml);
        return xml;
    }
    // Reads a stroke and then asks for its points, so the tests that use this helper see the
    // fitted curve and not the raw points. A test about the state just after reading has to call
    // FromString itself.
    static kp::ComPtr<CKpSmoothStroke> fromXml(const QString& xml, int option = loadBaseInformation,
                                               const QString& textureFolder = {}) {
        kp::ComPtr<CKpSmoothStroke> s = CKpSmoothStroke::create();
        // Set before FromString, because the received texture names are joined to this folder
        // while the text is being read.
        s->m_textureFolder = textureFolder;
        static_cast<IKpStorage*>(s.get())->FromString(xml, LoadFileOption(option));
        // Asked for its points, the stroke has played them in, as a first paint does.
        LONG count = 0;
        s->GetPointsCount(&count);
        return s;
    }
    // The caller supplies the document, so it stays alive for as long as the caller works with the
    // returned element.
    static kp::xml::Element root(const QString& xml, kp::xml::Document& doc) {
        kp::xml::Result r;
        doc = kp::xml::Document::fromXml(xml, &r);
        return doc.documentElement();
    }
    static QString childValue(const QString& xml, const char* child) {
        kp::xml::Document doc;
        kp::xml::Element e = root(xml, doc).firstChildElement(QString::fromLatin1(child));
        return e ? e.attributeOr(QStringLiteral("Value"), QString()) : QStringLiteral("<none>");
    }
    // Looks at the attributes of the root element alone; an attribute of the same name on a child
    // does not count.
    static bool hasAttr(const QString& xml, const char* name) {
        kp::xml::Document doc;
        return root(xml, doc).attribute(QString::fromLatin1(name)).has_value();
    }
    // A stroke element with the given children and attributes.
    static QString element(const QString& xy, const QString& time = {}, const QString& extra = {},
                           const QString& attrs = {}) {
        // Both arguments go in with one arg() call, so a percent sign in the attributes is not
        // taken for a placeholder. The text is inserted as it is, so the caller must pass it
        // already escaped for XML.
        QString s = QStringLiteral("<KpSmoothStroke %1><XY Value=\"%2\"/>").arg(attrs, xy);
        // A null string leaves the Time element out, but an empty one still writes <Time
        // Value=""/>. The table of damaged lists passes "" and so gets the empty element.
        if (!time.isNull()) s += QStringLiteral("<Time Value=\"%1\"/>").arg(time);
        return s + extra + QStringLiteral("</KpSmoothStroke>");
    }
};

} // namespace

// Coordinates are stored with one decimal, the first point in full and the later ones as steps.
// Here 10.24 is written as 10.2 and the step to 12.31 as 2.1; reading adds them up to 12.3. Times
// work the same way in whole numbers: 1000, then 16 and 14, give 1016 and 1030.
TEST_F(StrokeXml, PointsAndTimesAreDeltaCoded) {
    kp::ComPtr<CKpSmoothStroke> s = CKpSmoothStroke::create();
    IKpCreator* c = static_cast<IKpCreator*>(s.get());
    c->CreateStart(10.24f, 20.76f, 1000, 0.5f, 0);
    c->CreateDrag(12.31f, 19.7f, 1016, 0.5f, 0);
    c->CreateEnd(15.0f, 19.0f, 1030, 0.5f, 0);
    const QString xml = toXml(s.get());
    EXPECT_EQ(childValue(xml, "XY"), QStringLiteral("10.2,20.8, 2.1,-1.1, 2.7,-0.7,"));
    EXPECT_EQ(childValue(xml, "Time"), QStringLiteral("1000,16,14,"));
    EXPECT_EQ(kp::xml::Document::fromXml(xml).documentElement().tagName(), QStringLiteral("KpSmoothStroke"));
    // No pixel erase, no fill: none of their attributes or children.
    EXPECT_FALSE(hasAttr(xml, "ClipRect"));
    EXPECT_FALSE(hasAttr(xml, "ChainsMark"));
    EXPECT_FALSE(hasAttr(xml, "NeedFill"));
    EXPECT_FALSE(xml.contains(QStringLiteral("PixelDeleteInfos")));

    kp::ComPtr<CKpSmoothStroke> back = fromXml(xml);
    ASSERT_EQ(back->m_points.size(), 3u);
    // Compared as floats with a small tolerance, since sums such as 10.2 + 2.1 need not come out
    // as exactly the nearest float to 12.3.
    EXPECT_FLOAT_EQ(back->m_points[0].x, 10.2f);
    EXPECT_FLOAT_EQ(back->m_points[0].y, 20.8f);
    EXPECT_FLOAT_EQ(back->m_points[1].x, 12.3f);
    EXPECT_FLOAT_EQ(back->m_points[1].y, 19.7f);
    EXPECT_EQ(back->m_points[1].time, 1016);
    EXPECT_EQ(back->m_points[2].time, 1030);
    EXPECT_FALSE(back->m_outlinePath->isEmpty());  // rebuilt: a fitted curve again
    EXPECT_TRUE(back->m_arcLengths.empty());
    EXPECT_EQ(back->m_marginX, 0.0f);
}

TEST_F(StrokeXml, RoundTripKeepsTheCurveTheMatrixAndTheFill) {
    kp::ComPtr<CKpSmoothStroke> s = CKpSmoothStroke::create();
    QList<QPointF> pts;
    // Whole-number coordinates lose nothing to the one stored decimal, and x grows by 3 each time,
    // so no two neighbouring points coincide and none is dropped on rebuilding. That is what lets
    // the point counts and the second text match exactly.
    for (int i = 0; i < 60; ++i) pts.append(QPointF(i * 3.0, (i % 7) * 2.0));
    draw(s.get(), pts);
    s->SetWidth(3);
    static_cast<IKpStrokeSmooth*>(s.get())->put_IsFill(VARIANT_TRUE);
    static_cast<IKpTransform*>(s.get())->Translate(5, 7, 0);
    const QString xml = toXml(s.get());
    EXPECT_EQ(kp::xml::Document::fromXml(xml).documentElement().attributeOr(QStringLiteral("NeedFill"), {}),
              QStringLiteral("1"));
    kp::ComPtr<CKpSmoothStroke> back = fromXml(xml);
    ASSERT_EQ(back->m_points.size(), s->m_points.size());
    EXPECT_TRUE(back->m_isFill);
    EXPECT_EQ(back->m_matrix, s->m_matrix);
    float w = 0;
    static_cast<IKpStrokeSmooth*>(back.get())->get_width(&w);
    EXPECT_FLOAT_EQ(w, 3);
    // Same text again: stable.
    EXPECT_EQ(toXml(back.get()), xml);
    // Stored bounds are in item coordinates (the matrix left out).
    QRectF placed;
    back->GetBoundRect(&placed);
    // With the first point at x = 0, half the width of 3 reaches out to -1.5 and the translation
    // of 5 puts the left edge at 3.5. Bounds that had the matrix applied twice would give 8.5 and
    // fail.
    EXPECT_NEAR(placed.left(), s->m_points.front().x - 1.5 + 5, 0.2);
}

// A single point cannot form a line, so a second one is added one unit right and down: 30,40 is
// followed by 31,41.
TEST_F(StrokeXml, OnePointReadsAsATap) {
    kp::ComPtr<CKpSmoothStroke> s = fromXml(element(QStringLiteral("30.0,40.0,"), QStringLiteral("5,")));
    ASSERT_EQ(s->m_points.size(), 2u);
    EXPECT_FLOAT_EQ(s->m_points[1].x, 31);
    EXPECT_FLOAT_EQ(s->m_points[1].y, 41);
    // QPainterPath counts a cubic as three elements, so a move and one cubic make four.
    EXPECT_EQ(s->m_outlinePath->elementCount(), 4);
}

// Each case gives the text of both lists and what is left after reading and fitting. A bad pair
// ends the list there, and the points before it are kept. In the unbounded case 10 + 3e38 still
// fits a float, but adding 3e38 again does not, so two points remain.
TEST_F(StrokeXml, DamagedListsAreCutWhereTheyStopMakingSense) {
    const struct {
        const char* name;
        QString xy;
        QString time;
        // Counted after fitting, so it includes the point added to a lone one and leaves out
        // repeats: 10,10 followed by two zero steps and 5,0 ends as two points.
        size_t points;
        // The summed time of the last point, or -1 where the case does not check it. Points beyond
        // the end of the time list get 0, not the last known sum. The sum 2147483000 + 2000 would
        // pass the 32-bit limit and stays at 2147483647.
        int lastTime;
    } cases[] = {
        {"odd count drops the lone number", "10,10, 5,5, 7,", "1,2,", 2, 3},
        {"time longer than XY is cut", "10,10, 5,5,", "100,10,10,10,10,", 2, 110},
        {"time shorter leaves zeros", "10,10, 5,5, 5,5,", "100,", 3, 0},
        {"not a number ends the list (one point: a tap)", "10,10, nan,5, 5,5,", "1,1,1,", 2, -1},
        {"infinite ends the list", "10,10, 5,5, inf,0,", "1,1,1,", 2, 2},
        {"unbounded sum ends the list", "10,10, 3e38,0, 3e38,0,", "", 2, -1},
        {"letters end the list", "10,10, 5,5, x,y, 1,1,", "", 2, -1},
        {"empty list", "", "", 0, -1},
        {"duplicates are dropped by the rebuild", "10,10, 0,0, 0,0, 5,0,", "", 2, -1},
        {"time sum clamped to 32 bits", "0,0, 5,5,", "2147483000,2000,", 2, 2147483647},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kp::ComPtr<CKpSmoothStroke> s = fromXml(element(c.xy, c.time));
        EXPECT_EQ(s->m_points.size(), c.points);
        // The empty list leaves no last point, and back() on an empty vector is undefined, hence
        // the second condition.
        if (c.lastTime >= 0 && !s->m_points.empty()) EXPECT_EQ(s->m_points.back().time, c.lastTime);
        for (const KpInkPoint& p : s->m_points) {
            EXPECT_TRUE(std::isfinite(p.x));
            EXPECT_TRUE(std::isfinite(p.y));
        }
        QRectF box;
        s->GetBoundRect(&box);  // no crash, finite bounds
        EXPECT_TRUE(std::isfinite(box.width()));
    }
}

// ChainsMark is an index into the erase records, held within -1 and the last record. With two
// records, 7 becomes 1 and -5 becomes -1; a missing mark also means -1, no erase applied.
TEST_F(StrokeXml, PixelEraseRecordsAndTheirChainMark) {
    const QString infos = QStringLiteral(
        "<PixelDeleteInfos><PixelDeleteInfo NetID=\"111\"/>"
        "<PixelDeleteInfo NetID=\"222\" TransformMatrix=\"2.000000,0.000000,0.000000,2.000000,5.000000,6.000000,\"/>"
        "</PixelDeleteInfos>");
    const struct {
        const char* chains;
        // The index expected after clamping, which is also what must be written back.
        int applied;
    } cases[] = {{"0", 0}, {"1", 1}, {"7", 1}, {"-5", -1}, {nullptr, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chains ? c.chains : "absent");
        QString attrs = QStringLiteral("ClipRect=\"1.000000,2.000000,30.000000,40.000000,\"");
        if (c.chains) attrs += QStringLiteral(" ChainsMark=\"%1\"").arg(QString::fromLatin1(c.chains));
        kp::ComPtr<CKpSmoothStroke> s = fromXml(element(QStringLiteral("0,0, 10,0,"), {}, infos, attrs));
        ASSERT_EQ(s->m_pixelDeletes.size(), 2u);
        EXPECT_EQ(s->m_pixelDeletes[0].eraserNetId, 111);
        EXPECT_EQ(s->m_pixelDeletes[1].eraserNetId, 222);
        // The six numbers fill the matrix in the order m11, m12, m21, m22, dx, dy: a scale by 2
        // and a move by 5,6. The first record has no TransformMatrix and reads as identity.
        EXPECT_EQ(s->m_pixelDeletes[1].matrix, QTransform(2, 0, 0, 2, 5, 6));
        EXPECT_TRUE(s->m_pixelDeletes[0].matrix.isIdentity());
        EXPECT_EQ(s->m_appliedIndex, c.applied);
        // The region is built when a record is applied; with the mark at -1 there is none,
        // although ClipRect was in the text.
        EXPECT_EQ(bool(s->m_clipRegion), c.applied >= 0);
        // ClipRect holds left, top, width and height, so this region reaches to 31 across and 42
        // down.
        if (s->m_clipRegion) EXPECT_EQ(s->m_clipRegion->boundingRect(), QRectF(1, 2, 30, 40));
        // Written back in the same order, with the clamped mark.
        const QString xml = toXml(s.get());
        kp::ComPtr<CKpSmoothStroke> again = fromXml(xml);
        EXPECT_EQ(again->m_appliedIndex, c.applied);
        ASSERT_EQ(again->m_pixelDeletes.size(), 2u);
        EXPECT_EQ(again->m_pixelDeletes[1].eraserNetId, 222);
        // Holds for the cases with mark -1 too: the rectangle survives writing and reading even
        // when no region is made from it.
        EXPECT_EQ(again->m_clipRect, QRectF(1, 2, 30, 40));
    }
    // A mark with no records at all is taken back to none.
    kp::ComPtr<CKpSmoothStroke> lone = fromXml(element(QStringLiteral("0,0, 10,0,"), {}, {}, "ChainsMark=\"3\""));
    EXPECT_EQ(lone->m_appliedIndex, -1);
    EXPECT_FALSE(lone->m_clipRegion);
}

TEST_F(StrokeXml, AClipRegionClipsOnlyWhileAnEraseIsApplied) {
    const QString infos = QStringLiteral("<PixelDeleteInfos><PixelDeleteInfo NetID=\"1\"/></PixelDeleteInfos>");
    const QString attrs = QStringLiteral("ClipRect=\"0.000000,0.000000,50.000000,200.000000,\" ChainsMark=\"0\"");
    // The second pair is a step, so the line runs from x = 10 to x = 90 at y = 100. The clip ends
    // at x = 50, which puts the tested pixel 30 inside it and pixel 70 outside, both on the line.
    kp::ComPtr<CKpSmoothStroke> s = fromXml(element(QStringLiteral("10,100, 80,0,"), {}, infos, attrs));
    s->SetDrawColor(0xFF000000u);
    auto paint = [&] {
        QImage image(120, 200, QImage::Format_ARGB32);
        // A new QImage has undefined pixels, so the white checks need this fill.
        image.fill(Qt::white);
        QPainter p(&image);
        static_cast<IKpPrimitiveItem*>(s.get())->PerformItemPaint(&p, 0, 0, 120, 200);
        return image;
    };
    QImage clipped = paint();
    EXPECT_EQ(clipped.pixel(30, 100), qRgb(0, 0, 0));
    EXPECT_EQ(clipped.pixel(70, 100), qRgb(255, 255, 255));
    s->m_appliedIndex = -1;  // the erase taken back: painted whole although the region stays
    QImage whole = paint();
    EXPECT_EQ(whole.pixel(70, 100), qRgb(0, 0, 0));
}

// A received name is joined to the texture folder only if it cannot lead out of it.
// "sub/../../etc/passwd" steps down once and up twice, so it is refused, as are absolute names and
// those with backslashes or a drive letter.
TEST_F(StrokeXml, NetworkTextureNamesStayInsideTheTextureFolder) {
    kptest::TempRoot root;
    const QString folder = root.path() + QStringLiteral("/textures");
    QDir().mkpath(folder);
    QImage tile(4, 4, QImage::Format_ARGB32);
    tile.fill(Qt::green);
    // This is the one texture on disk. "sub/wood.png" is still expected to be joined, so the name
    // is judged by its text and the file need not exist.
    ASSERT_TRUE(tile.save(folder + QStringLiteral("/wood.png")));
    const struct {
        const char* name;
        bool joined;
    } cases[] = {
        {"wood.png", true},
        {"sub/wood.png", true},
        {"../wood.png", false},
        {"sub/../../etc/passwd", false},
        {"..\\..\\secret.png", false},
        {"/etc/passwd", false},
        {"\\\\server\\share\\x.png", false},
        {"C:\\Windows\\x.png", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString attrs = QStringLiteral("NetDrawTexImage=\"%1\" NetFillTexture=\"%1\"")
                                  .arg(QString::fromLatin1(c.name).toHtmlEscaped());
        // The render property brings textures of its own, so a refused network name shows up as
        // these old names staying in place.
        const QString render =
            QStringLiteral("<RenderProperty PenType=\"2\" DrawTexture=\"old.png\" BrushType=\"2\" FillTexture=\"oldfill.png\"/>");
        kp::ComPtr<CKpSmoothStroke> s =
            fromXml(element(QStringLiteral("0,0, 10,0,"), {}, render, attrs), loadBaseInformation | loadNetworkInformation,
                    folder);
        QString draw, fill;
        s->GetDrawTexture(&draw);
        s->GetFillTexture(&fill);
        if (c.joined) {
            // The folder, a slash and the name as received; the joined path replaces the texture
            // from the render property.
            EXPECT_EQ(draw, folder + QLatin1Char('/') + QString::fromLatin1(c.name));
            EXPECT_EQ(fill, draw);
            EXPECT_EQ(s->m_netDrawTexture, QString::fromLatin1(c.name));
        } else {
            EXPECT_EQ(draw, QStringLiteral("old.png"));
            EXPECT_EQ(fill, QStringLiteral("oldfill.png"));
            // A refused name is not kept either, so it cannot be written out again later.
            EXPECT_TRUE(s->m_netDrawTexture.isEmpty());
        }
    }
    // Without a texture folder the received names are not used at all.
    kp::ComPtr<CKpSmoothStroke> none =
        fromXml(element(QStringLiteral("0,0, 10,0,"), {}, {}, "NetDrawTexImage=\"wood.png\""),
                loadBaseInformation | loadNetworkInformation);
    EXPECT_TRUE(none->m_netDrawTexture.isEmpty());
}

TEST_F(StrokeXml, AttachedTexturesAndTheirNetworkNames) {
    kp::ComPtr<CKpSmoothStroke> s = CKpSmoothStroke::create();
    draw(s.get(), {QPointF(0, 0), QPointF(30, 0)});
    IKpAttachFileInfo* files = static_cast<IKpAttachFileInfo*>(s.get());
    // Starts at -1 so that the 0 checked below must come from the call.
    int32_t count = -1;
    files->GetAttachFileCount(&count);
    EXPECT_EQ(count, 0);
    s->SetFillTexture(QStringLiteral("/lesson/fill.png"));
    files->GetAttachFileCount(&count);
    EXPECT_EQ(count, 1);
    QString path;
    files->GetAttachFile(0, &path);
    EXPECT_EQ(path, QStringLiteral("/lesson/fill.png"));
    s->SetDrawTexture(QStringLiteral("/lesson/pen.png"));
    files->GetAttachFileCount(&count);
    EXPECT_EQ(count, 2);
    // The pen texture comes first when there is one, so setting it moves the fill texture from
    // index 0 to index 1. An index is good only until the textures change.
    files->GetAttachFile(0, &path);
    EXPECT_EQ(path, QStringLiteral("/lesson/pen.png"));
    files->GetAttachFile(1, &path);
    EXPECT_EQ(path, QStringLiteral("/lesson/fill.png"));
    // The index picks the texture as in GetAttachFile, and folder and name are joined as they are:
    // "net/" and "a.png" become "net/a.png".
    files->SetAttachFilePath(0, QStringLiteral("net/"), QStringLiteral("a.png"));
    files->SetAttachFilePath(1, QStringLiteral("net/"), QStringLiteral("b.png"));
    const QString xml = toXml(s.get(), saveBaseInformation | saveNetworkInformation);
    kp::xml::Document doc;
    kp::xml::Element e = root(xml, doc);
    EXPECT_EQ(e.attributeOr(QStringLiteral("NetDrawTexImage"), {}), QStringLiteral("net/a.png"));
    EXPECT_EQ(e.attributeOr(QStringLiteral("NetFillTexture"), {}), QStringLiteral("net/b.png"));
    // Without the network flag they are not written.
    EXPECT_FALSE(hasAttr(toXml(s.get()), "NetDrawTexImage"));
}

TEST_F(StrokeXml, CloneIsAnEqualStrokeMoved) {
    kp::ComPtr<CKpSmoothStroke> s = CKpSmoothStroke::create();
    draw(s.get(), {QPointF(0, 0), QPointF(20, 5), QPointF(40, 0)});
    kp::ComPtr<IKpPrimitiveItem> copy;
    ASSERT_EQ(static_cast<IKpPrimitiveItem*>(s.get())->Clone(10, 20, copy.put()), S_OK);
    auto* c = static_cast<CKpSmoothStroke*>(static_cast<IKpPrimitiveItem*>(copy.get()));
    ASSERT_EQ(c->m_points.size(), 3u);
    // The move goes into the copy's matrix and not into its points.
    EXPECT_EQ(c->m_matrix, QTransform::fromTranslate(10, 20));
    QString type;
    copy->get_Type(&type);
    EXPECT_EQ(type, QStringLiteral("KpSmoothStroke"));
    VARIANT_BOOL hit = VARIANT_FALSE;
    // Taking off the move of 10,20 turns this into 20,2.5 in the stroke's own coordinates, 2.5
    // units from its middle point at 20,5. A pick that ignored the matrix would look well away
    // from the stroke.
    kp::query<IKpPickOperation>(copy.get())->HitTest(30, 22.5f, &hit);
    EXPECT_EQ(hit, VARIANT_TRUE);
}

// A stroke read from storage fits its curve only once it is first needed:
// before that it holds the points as read and no outline; the first paint,
// pick, measure or question about its points makes the same curve a read
// that fitted at once made.
TEST_F(StrokeXml, TheCurveIsFittedWhenFirstNeeded) {
    // The steps add up to 10,10, 15,12, 20,15, 20,15 again, 24,13 and 30,14. The repeated point
    // reveals whether fitting has run: it is among the six points as read and gone afterwards.
    const QString xml = element(QStringLiteral("10,10, 5,2, 5,3, 0,0, 4,-2, 6,1,"), QStringLiteral("0,8,8,8,8,8,"));
    using Ask = std::function<void(CKpSmoothStroke&)>;
    const struct {
        const char* what;
        Ask ask;
    } cases[] = {
        {"painted", [](CKpSmoothStroke& s) {
             QImage image(64, 64, QImage::Format_ARGB32);
             QPainter painter(&image);
             s.PerformItemPaint(&painter, 0, 0, 64, 64);
         }},
        {"measured", [](CKpSmoothStroke& s) { QRectF r; s.GetBoundRect(&r); }},
        {"picked", [](CKpSmoothStroke& s) { VARIANT_BOOL hit; s.HitTest(12, 12, &hit); }},
        {"counted", [](CKpSmoothStroke& s) { LONG n; s.GetPointsCount(&n); }},
        {"moved", [](CKpSmoothStroke& s) { static_cast<IKpTransform*>(&s)->Translate(1, 1, 0); }},
        {"written", [](CKpSmoothStroke& s) { QString text; static_cast<IKpStorage*>(&s)->ToString(saveBaseInformation, &text); }},
    };
    // The reference stroke: fromXml asks for the point count straight after reading, which fits
    // the curve at once.
    kp::ComPtr<CKpSmoothStroke> eager = fromXml(xml);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh stroke for each question, as fitting happens on the first one. It is read
        // without fromXml, which would already have fitted it.
        kp::ComPtr<CKpSmoothStroke> s = CKpSmoothStroke::create();
        static_cast<IKpStorage*>(s.get())->FromString(xml, loadBaseInformation);
        EXPECT_TRUE(s->m_outlinePath->isEmpty()) << "nothing fitted on reading";
        EXPECT_EQ(s->m_points.size(), 6u) << "the points as read";
        c.ask(*s);
        ASSERT_EQ(s->m_points.size(), eager->m_points.size()) << "the repeated point dropped by the fitting";
        ASSERT_EQ(s->m_outlinePath->elementCount(), eager->m_outlinePath->elementCount());
        for (int i = 0; i < s->m_outlinePath->elementCount(); ++i) {
            // Compared exactly, because the same points must give the same curve whatever asked
            // for it. This holds for the "moved" case as well, since Translate changes the matrix
            // and leaves the path's coordinates alone.
            EXPECT_EQ(s->m_outlinePath->elementAt(i).x, eager->m_outlinePath->elementAt(i).x);
            EXPECT_EQ(s->m_outlinePath->elementAt(i).y, eager->m_outlinePath->elementAt(i).y);
        }
    }
}
