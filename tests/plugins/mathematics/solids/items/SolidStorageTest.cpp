// The ten solids in lessons: their elements written and read back, older
// documents' elements converted, the face regions and their fills under the
// extended hatch, the puts of the property table, and copies made through
// the stored text (Clone and Mirror).
#include "art/KpArchive.h"
#include "helpers/KpHelperXml.h"
#include "interfaces/IKpCreator.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpStorage.h"
#include "interfaces/IKpTransform.h"
#include "interfaces/ItemTestSupport.h"
#include "plugins/mathematics/framework/KpMathClassTable.h"
#include "plugins/mathematics/plane/KpPlaneItem.h"
#include "plugins/mathematics/solids/KpSolidCopy.h"
#include "plugins/mathematics/solids/items/KpMath3DSolids.h"
#include "support/KpFakeApplication.h"

#include "tests/plugins/mathematics/solids/items/SolidItemSupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <limits>

using kp::numerion::CreateMathItem;
using kp::solids::SolidStoredForm;

namespace {

using solidtest::makeItem;
using solidtest::objectOf;

// Each class's stored members and discipline item, reached from its interface.
struct ClassOps {
    // UTF-16 name from the class's kTypeName; opsFor compares it with the name a test asks for.
    const char16_t* type;
    // The returned form holds pointers into the item, so a write through it changes the item
    // itself, and it must not outlive the item.
    SolidStoredForm (*form)(IKpPrimitiveItem*);
    std::vector<FillRegion>* (*regions)(IKpPrimitiveItem*);
    QTransform* (*matrix)(IKpPrimitiveItem*);
    // Returns the address of the integer behind a property id, so a test can set the member
    // without going through PutInt and its checks.
    int32_t* (*intField)(IKpPrimitiveItem*, DISPID);
};
// Builds one table row for class T. The lambdas capture nothing, which is what lets them convert
// to the plain function pointers of ClassOps. A row casts to its own class, so use it just with
// items of that type.
template <class T>
ClassOps opsOf() {
    return {T::kTypeName,
            [](IKpPrimitiveItem* i) { return objectOf<T>(i)->StoredForm(); },
            [](IKpPrimitiveItem* i) { return &objectOf<T>(i)->m_fillRegions; },
            [](IKpPrimitiveItem* i) { return &objectOf<T>(i)->m_matrix; },
            [](IKpPrimitiveItem* i, DISPID d) { return objectOf<T>(i)->IntField(d); }};
}
// Looks up the row by type name in a table built on the first call. An unknown name records a test
// failure and still returns the first row, since the function has to return a valid reference. A
// new solid class needs a row here, or the tests that loop over allTypes fail on it.
const ClassOps& opsFor(QStringView type) {
    static const ClassOps kOps[] = {opsOf<CKpMath3DColumn>(),         opsOf<CKpMath3DCone>(),
                                    opsOf<CKpMath3DFrustumofCone>(),  opsOf<CKpMath3DPyramid>(),
                                    opsOf<CKpMath3DPrism>(),          opsOf<CKpMath3DCube>(),
                                    opsOf<CKpMath3DFrustumofPrism>(), opsOf<CKpMath3DSphere>(),
                                    opsOf<CKpMath3DHalfSphere>(),     opsOf<CKpMath3DIntersectantPlane>()};
    for (const ClassOps& o : kOps)
        if (type == QStringView(o.type)) return o;
    ADD_FAILURE() << "no class " << type.toString().toStdString();
    return kOps[0];
}

// Stores the item as text through its storage interface. The text starts empty, so an item that
// wrote nothing gives an empty string.
QString toText(IKpPrimitiveItem* item, SaveFileOption option = saveBaseInformation) {
    QString text;
    kp::query<IKpStorage>(item)->ToString(option, &text);
    return text;
}
// Loads into a newly made item, so whatever the text does not set still shows its creation value.
// The result of FromString is not passed on; the callers judge a load by the members it leaves.
kp::ComPtr<IKpPrimitiveItem> fromText(const QString& type, const QString& text,
                                      LoadFileOption option = loadBaseInformation) {
    kp::ComPtr<IKpPrimitiveItem> item = makeItem(type);
    kp::query<IKpStorage>(item.get())->FromString(text, option);
    return item;
}

// Gives every stored member a value of its own (not its creation value).
void giveValues(const SolidStoredForm& f) {
    // Counts all integers, the specially named ones too, so the added amount depends on the
    // position: the integer at index 4 grows by 11 + 4 = 15. Two neighbouring members therefore
    // get different increments, and a pair swapped in the text is likely to show.
    int n = 0;
    for (const auto& i : f.ints) {
        // A std::string so that == compares characters, not pointers. The rfind with position 0
        // further down is a prefix test, which catches ArtObj_Fill as well as numbered names such
        // as ArtObj_Fill1. Those flags alternate between 0 and 1 by position.
        const std::string name = i.name;
        if (name == "ArtObj_Width") *i.field = 3;
        else if (name == "ArtObj_Mode") *i.field = 2;
        else if (name.rfind("ArtObj_Fill", 0) == 0) *i.field = n % 2;
        else if (name == "ArtObj_Angle") *i.field = 30;
        else *i.field += 11 + n;
        ++n;
    }
    // Channels and colours both differ: index 2 becomes r 12, g 22, b 32, a 202. Swapped channels
    // show up as well as swapped colours, and the values stay inside a byte.
    for (int k = 0; k < f.colours.size(); ++k) {
        IColor* c = f.colours[k].value;
        c->setr(10 + k), c->setg(20 + k), c->setb(30 + k), c->seta(200 + k);
    }
    // Index 1 becomes (11, -21). The opposite signs make an exchange of x and y visible, and also
    // a lost minus sign.
    for (int k = 0; k < f.points.size(); ++k)
        kp::plane::SetRawPoint(f.points[k].value, 10 + k, -20 - k);
    // Null for a solid without a ratio. The value must not be 0.5, because that one is left out of
    // the text and would not test the writing.
    if (f.ratio) *f.ratio = 0.75;
}

// Compares two forms member by member, paired by index, so both must come from the same class. A
// failed size check leaves just this helper and not the calling test; it stands before each loop
// to keep the indexing of b in range.
void expectSameMembers(const SolidStoredForm& a, const SolidStoredForm& b) {
    ASSERT_EQ(a.ints.size(), b.ints.size());
    for (int k = 0; k < a.ints.size(); ++k)
        EXPECT_EQ(*a.ints[k].field, *b.ints[k].field) << a.ints[k].name;
    ASSERT_EQ(a.colours.size(), b.colours.size());
    // getRGBA packs the four channels into one number, so one comparison covers alpha too.
    for (int k = 0; k < a.colours.size(); ++k)
        EXPECT_EQ(a.colours[k].value->getRGBA(), b.colours[k].value->getRGBA()) << a.colours[k].name;
    ASSERT_EQ(a.points.size(), b.points.size());
    for (int k = 0; k < a.points.size(); ++k)
        EXPECT_EQ(kp::plane::RawPoint(a.points[k].value), kp::plane::RawPoint(b.points[k].value)) << a.points[k].name;
    // First both or neither must have a ratio; the value is compared just when both do, so a
    // mismatch is reported without following a null pointer.
    EXPECT_EQ(a.ratio != nullptr, b.ratio != nullptr);
    if (a.ratio && b.ratio) EXPECT_DOUBLE_EQ(*a.ratio, *b.ratio);
}

// Collects the tag names of the root's direct children in document order, skipping names without
// the ArtObj_ prefix. The order is kept because the caller compares lists, where the same names in
// another order are unequal.
QStringList childNames(const QString& text) {
    const kp::xml::Document doc = kp::xml::Document::fromXml(text);
    QStringList names;
    for (kp::xml::Element c = doc.documentElement().firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        if (c.tagName().startsWith(QLatin1String("ArtObj_"))) names << c.tagName();
    return names;
}

// Takes the names from the class registry, not from a list in this test, so a solid added to the
// registry is covered at once by the tests that loop over the types.
std::vector<QString> allTypes() {
    std::vector<QString> types;
    for (const kp::solids::SolidClass& c : kp::solids::SolidClasses())
        types.push_back(QString::fromUtf16(c.typeName));
    return types;
}

} // namespace

TEST(solids_items, EverySolidIsWrittenAndReadBackWithEqualMembers) {
    for (const QString& type : allTypes()) {
        SCOPED_TRACE(type.toStdString());
        const ClassOps& ops = opsFor(type);
        kp::ComPtr<IKpPrimitiveItem> source = makeItem(type);
        // The form points into the source, so this changes the item that is stored in the next
        // step.
        giveValues(ops.form(source.get()));
        const QString text = toText(source.get());
        // The element carries the class's name, the colours (and points) in order.
        EXPECT_TRUE(text.startsWith(QLatin1Char('<') + type)) << text.left(80).toStdString();
        // Expected child order: all colours first, then all points. Integers and the ratio are
        // attributes and do not appear among the children.
        QStringList expected;
        const SolidStoredForm f = ops.form(source.get());
        for (const auto& c : f.colours) expected << QString::fromLatin1(c.name);
        for (const auto& p : f.points) expected << QString::fromLatin1(p.name);
        EXPECT_EQ(childNames(text), expected);
        // The reading item is a second, fresh one. Members that the text failed to carry would
        // keep their creation values there and differ from the source.
        kp::ComPtr<IKpPrimitiveItem> back = fromText(type, text);
        expectSameMembers(ops.form(source.get()), ops.form(back.get()));
    }
}

TEST(solids_items, DefaultsAreLeftOutAndReadBack) {
    // Line width -1: not written, read as -1.
    kp::ComPtr<IKpPrimitiveItem> cylinder = makeItem(QStringLiteral("KpMath3DColumn"));
    *opsFor(u"KpMath3DColumn").intField(cylinder.get(), 5201) = -1;
    const QString text = toText(cylinder.get());
    EXPECT_FALSE(text.contains(QLatin1String("ArtObj_Width"))) << text.toStdString();
    // Mode 0 is written out, so leaving a member out depends on that member's own default and not
    // on its being zero.
    EXPECT_TRUE(text.contains(QLatin1String("ArtObj_Mode=\"0\""))) << text.toStdString();
    kp::ComPtr<IKpPrimitiveItem> back = fromText(QStringLiteral("KpMath3DColumn"), text);
    EXPECT_EQ(*opsFor(u"KpMath3DColumn").intField(back.get(), 5201), -1);
    // The frustum's ratio 0.5: left out, read as 0.5 (a ratio of 0.75 read first).
    kp::ComPtr<IKpPrimitiveItem> frustum = makeItem(QStringLiteral("KpMath3DFrustumofPrism"));
    // Stored straight after creation, while the ratio still has its default of 0.5.
    const QString half = toText(frustum.get());
    EXPECT_FALSE(half.contains(QLatin1String("ArtObj_Scale"))) << half.toStdString();
    // detach takes the reference away from the temporary pointer, which would otherwise release
    // the item at the end of this statement. The test then owns it and gives it back with the
    // Release below.
    auto* other = objectOf<CKpMath3DFrustumofPrism>(makeItem(QStringLiteral("KpMath3DFrustumofPrism")).detach());
    other->core().m_scale = 0.75;
    // The item held 0.75 before this load, so reading 0.5 afterwards shows that a missing ratio is
    // reset to the default and not just left alone.
    kp::query<IKpStorage>(static_cast<IKpPrimitiveItem*>(other))->FromString(half, loadBaseInformation);
    EXPECT_DOUBLE_EQ(other->core().m_scale, 0.5);
    static_cast<IKpPrimitiveItem*>(other)->Release();
    // A cube's six colours.
    kp::ComPtr<IKpPrimitiveItem> cube = makeItem(QStringLiteral("KpMath3DCube"));
    auto* c = objectOf<CKpMath3DCube>(cube.get());
    // Six distinct values without 32-bit overflow: the last is 0x10203040 * 6 = 0x60C12180. A
    // colour read into the wrong face would be noticed.
    for (int i = 0; i < 6; ++i)
        c->core().m_color[i]->setRGBA(0x10203040u * uint32_t(i + 1));
    kp::ComPtr<IKpPrimitiveItem> cubeBack = fromText(QStringLiteral("KpMath3DCube"), toText(cube.get()));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(objectOf<CKpMath3DCube>(cubeBack.get())->core().m_color[i]->getRGBA(), 0x10203040u * uint32_t(i + 1));
    // A missing integer attribute reads -1; a missing colour keeps its value.
    kp::ComPtr<IKpPrimitiveItem> bare = fromText(QStringLiteral("KpMath3DSphere"), QStringLiteral("<KpMath3DSphere/>"));
    auto* s = objectOf<CKpMath3DSphere>(bare.get());
    // The radius becomes -1 and does not keep its creation value: loading overwrites an integer
    // whose attribute is missing.
    EXPECT_EQ(s->core().m_r, -1);
    EXPECT_EQ(s->core().m_fill1, -1);
    EXPECT_EQ(s->core().m_c1->getb(), 255);
}

TEST(solids_items, AnArchivedSolidIsRestoredFromTheArchiveAlone) {
    kp::ComPtr<IKpPrimitiveItem> source = makeItem(QStringLiteral("KpMath3DPyramid"));
    auto* p = objectOf<CKpMath3DPyramid>(source.get());
    p->core().m_mw = 140, p->core().m_mz = 60, p->core().m_angle = 25;
    QByteArray bytes;
    {
        // The inner block ends the archive's life before the bytes are encoded, so they are not
        // read while it is still open on them. The class record goes in ahead of the object's
        // data.
        KpArchive store(&bytes);
        p->serializeClass(store);
        p->serialize(store);
    }
    // The attributes and the colour deliberately contradict the archive: 7 against 140, 8 against
    // 60, and a colour of ones. Any of them in the result would mean that the element was read as
    // well.
    const QString text = QStringLiteral("<KpMath3DPyramid artobject=\"%1\" ArtObj_Mw=\"7\" ArtObj_Mz=\"8\">"
                                        "<ArtObj_Color R=\"1\" G=\"1\" B=\"1\" A=\"1\"/></KpMath3DPyramid>")
                             .arg(QString::fromLatin1(bytes.toBase64()));
    kp::ComPtr<IKpPrimitiveItem> back = fromText(QStringLiteral("KpMath3DPyramid"), text);
    auto* b = objectOf<CKpMath3DPyramid>(back.get());
    EXPECT_EQ(b->core().m_mw, 140);
    EXPECT_EQ(b->core().m_mz, 60);
    EXPECT_EQ(b->core().m_angle, 25);
    EXPECT_EQ(b->core().m_color[0]->getRGBA(), p->core().m_color[0]->getRGBA());
    // The cube reads the archive whatever its element's name.
    kp::ComPtr<IKpPrimitiveItem> cubeSource = makeItem(QStringLiteral("KpMath3DCube"));
    auto* cs = objectOf<CKpMath3DCube>(cubeSource.get());
    cs->core().m_mw = 77;
    // The buffer is reused, so the pyramid's bytes have to go before the cube is archived into it.
    bytes.clear();
    {
        KpArchive store(&bytes);
        cs->serializeClass(store);
        cs->serialize(store);
    }
    // The element has an older name and a point list describing a cube of edge 9. Getting 77 shows
    // that the archive takes precedence over the conversion of older elements too.
    kp::ComPtr<IKpPrimitiveItem> cube =
        fromText(QStringLiteral("KpMath3DCube"),
                 QStringLiteral("<KpThreeDSquare artobject=\"%1\" Adjusters=\"0,0,0,9,9,9,9,0,\"/>")
                     .arg(QString::fromLatin1(bytes.toBase64())));
    EXPECT_EQ(objectOf<CKpMath3DCube>(cube.get())->core().m_mw, 77);
}

namespace {
struct OlderCase {
    const char* label;
    // Tag of the older element. It differs from the type below, which names the class that is made
    // and asked to read it.
    const char* element;
    const char* type;
    const char* lists;     // the point list attributes
    QPointF reference;     // before the item matrix's translation (10, 20)
    // Property ids with the integers expected after conversion; empty for the planes, whose points
    // are checked separately.
    std::vector<std::pair<DISPID, int32_t>> values;
};
} // namespace

TEST(solids_items, OlderElementsBecomeTheirSolids) {
    // Lists are x,y pairs. The cylinder's are (0,0), (0,100), (80,100), (80,0), (40,30): half the
    // width of 80 gives 40, the height is 100, the fifth point gives 30, and the reference is the
    // middle of the edge at y 100. For the frustum of a cone, the edges of 40 and 100 give 20 and
    // 50. In both pyramids the last help point is the apex: 60 - (-10) = 70, and 40 - 10 = 30 is
    // the base size. For the sphere, (0,0) to (120,0) gives radius 60.
    const OlderCase cases[] = {
        {"cylinder", "KpThreeDCylinder", "KpMath3DColumn", "Adjusters=\"0,0,0,100,80,100,80,0,40,30,\"", {40, 100},
         {{5203, 40}, {5205, 100}, {5204, 30}}},
        {"cone", "KpThreeDTaper", "KpMath3DCone", "Adjusters=\"0,0,30,-90,60,0,30,20,\"", {30, 0},
         {{5203, 30}, {5205, 90}, {5204, 20}}},
        {"frustum of cone", "KpThreeDFrustumTaper", "KpMath3DFrustumofCone",
         "Adjusters=\"0,0,20,-80,60,-80,100,0,50,15,\"", {50, 0}, {{5203, 20}, {5204, 50}, {5206, 80}, {5205, 15}}},
        {"pyramid, six points", "KpThreeDPyramid", "KpMath3DPyramid",
         "ptOrigin=\"50,60,0,0,\" nSideCount=\"4\" AdjustersHelp=\"0,0,10,0,10,40,40,40,0,0,50,-10,\"", {50, 60},
         {{5203, 30}, {5204, 30}, {5205, 70}}},
        {"pyramid, five points", "KpThreeDPyramid", "KpMath3DPyramid",
         "ptOrigin=\"50,60,\" AdjustersHelp=\"0,0,10,0,10,40,40,40,50,-10,\"", {50, 60},
         {{5203, 30}, {5204, 30}, {5205, 70}}},
        {"cuboid", "KpThreeDCuboid", "KpMath3DPrism",
         "AdjustersHelp=\"0,0,0,-60,90,-60,90,0,12,16,0,0,0,0,0,0,\"", {45, -30},
         {{5203, 90}, {5204, 40}, {5205, 60}, {5206, -45}}},
        {"prism", "KpThreeDPrism", "KpMath3DPrism", "Adjusters=\"100,100,100,20,\" AdjustersHelp=\"0,0,0,0,25,0,0,0,\"",
         {100, 100}, {{5203, 25}, {5204, 25}, {5205, 80}}},
        {"cube", "KpThreeDSquare", "KpMath3DCube", "Adjusters=\"0,0,0,70,70,70,70,0,\"", {35, 35},
         {{5203, 70}, {5204, -45}}},
        {"frustum of prism", "KpThreeDFrustumPyramid", "KpMath3DFrustumofPrism",
         "ptOrigin=\"10,10,10,-50,\" AdjustersHelp=\"0,0,44,0,\"", {10, 10}, {{5203, 44}, {5204, 44}, {5205, 60}}},
        {"sphere", "KpThreeDSphere", "KpMath3DSphere", "Adjusters=\"0,0,120,0,\"", {60, 0}, {{5203, 60}, {5204, 20}}},
        {"planes", "KpThreeDCrossPlanes", "KpMath3DIntersectantPlane",
         "Adjusters=\"10,10,60,10,0,0,10,-70,0,0,30,40,\"", {10, 10}, {}},
    };
    // The cuboid's 40 matches twice the length of (12, 16), which is 20; its reference (45, -30)
    // is the centre of the 90 by 60 face. The prism's height is 100 - 20 = 80, the frustum of a
    // prism's 10 - (-50) = 60.
    for (const OlderCase& c : cases) {
        SCOPED_TRACE(c.label);
        const QString type = QString::fromLatin1(c.type);
        // An identity matrix with a translation of (10, 20), so sizes stay as listed and just the
        // position moves.
        const QString text = QStringLiteral("<%1 TransformMatrix=\"1,0,0,1,10,20\" %2/>")
                                 .arg(QString::fromLatin1(c.element), QString::fromLatin1(c.lists));
        kp::ComPtr<IKpPrimitiveItem> item = fromText(type, text);
        const ClassOps& ops = opsFor(type);
        for (const auto& [dispid, value] : c.values)
            EXPECT_EQ(*ops.intField(item.get(), dispid), value) << dispid;
        // A cross cast from the item's interface to its art part, which holds the handles.
        auto* art = dynamic_cast<CArtInnerObj*>(item.get());
        int32_t x = 0, y = 0;
        art->getControlEvent(CArtInnerObj::HandleCenter, &x, &y);
        // The cylinder's reference (40, 100) must end up at (50, 120). Together with the identity
        // check below, this shows that the translation is applied once and not a second time by
        // the item matrix.
        EXPECT_EQ(QPoint(x, y), (c.reference + QPointF(10, 20)).toPoint());
        // The points went into the solid: the item matrix keeps no translation.
        EXPECT_TRUE(ops.matrix(item.get())->isIdentity());
        // Bit 0 of the mode clear: the creation values stay.
        kp::ComPtr<IKpPrimitiveItem> kept = fromText(type, text, LoadFileOption(0));
        // An untouched item of the same type is the yardstick, so the check needs no creation
        // values written down here.
        kp::ComPtr<IKpPrimitiveItem> fresh = makeItem(type);
        expectSameMembers(ops.form(kept.get()), ops.form(fresh.get()));
    }
    // The planes' three points, at their mapped places.
    kp::ComPtr<IKpPrimitiveItem> planes =
        fromText(QStringLiteral("KpMath3DIntersectantPlane"),
                 QStringLiteral("<KpThreeDCrossPlanes Adjusters=\"10,10,60,10,0,0,10,-70,0,0,30,40,\"/>"));
    auto* pl = objectOf<CKpMath3DIntersectantPlane>(planes.get());
    // There is no TransformMatrix here, so the points arrive unchanged. Of the six listed, the
    // second goes to m_pa, the sixth to m_pb and the fourth to m_ph; the last two do not follow
    // the order of the list.
    EXPECT_EQ(QPoint(pl->core().m_pa->getx(), pl->core().m_pa->gety()), QPoint(60, 10));
    EXPECT_EQ(QPoint(pl->core().m_pb->getx(), pl->core().m_pb->gety()), QPoint(30, 40));
    EXPECT_EQ(QPoint(pl->core().m_ph->getx(), pl->core().m_ph->gety()), QPoint(10, -70));
}

TEST(solids_items, AnOlderElementsRenderPropertyGivesTheLine) {
    // A fractional width is cut, not rounded: 4.6 gives 4. Dash styles 1 and 2 are taken over as
    // they are, while 7 and -1 both end up as mode 3.
    const struct {
        const char* render;
        int32_t width, mode;
    } cases[] = {{"<RenderProperty Width=\"4.6\" DashStyle=\"7\"/>", 4, 3},
                 {"<RenderProperty Width=\"2\" DashStyle=\"-1\"/>", 2, 3},
                 {"<RenderProperty Width=\"3\" DashStyle=\"2\"/>", 3, 2},
                 // Without a width, the render property's own (5).
                 {"<RenderProperty DashStyle=\"1\"/>", 5, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.render);
        kp::ComPtr<IKpPrimitiveItem> item =
            fromText(QStringLiteral("KpMath3DSphere"),
                     QStringLiteral("<KpThreeDSphere Adjusters=\"0,0,120,0,\">%1</KpThreeDSphere>").arg(c.render));
        auto* s = objectOf<CKpMath3DSphere>(item.get());
        EXPECT_EQ(s->core().m_width, c.width);
        EXPECT_EQ(s->core().m_mode, c.mode);
    }
}

TEST(solids_items, BadStoredInputKeepsTheSolidUsable) {
    // Two rules meet in this table: an older element that cannot be converted leaves the item as
    // created, while an element of the class's own name overwrites the member even with an
    // unreadable, zero or negative number. With no matrix the points count as they stand, so (0,0)
    // to (40,0) gives radius 20.
    const struct {
        const char* label;
        const char* type;
        const char* text;
        DISPID dispid;
        int32_t expected;
    } cases[] = {
        // Older elements: lists too short or junk keep the creation values.
        {"junk in a list", "KpMath3DSphere", "<KpThreeDSphere Adjusters=\"1,2,x,\"/>", 5203, 50},
        {"odd count", "KpMath3DCube", "<KpThreeDSquare Adjusters=\"0,0,0,70,70,70,70\"/>", 5203, 70},
        {"too few points", "KpMath3DColumn", "<KpThreeDCylinder Adjusters=\"0,0,0,100,80,100,80,0,\"/>", 5203, 50},
        {"no Adjusters", "KpMath3DCone", "<KpThreeDTaper/>", 5203, 50},
        {"too few help points", "KpMath3DPyramid", "<KpThreeDPyramid ptOrigin=\"1,1,\" AdjustersHelp=\"5,5,\"/>", 5203,
         100},
        {"no matrix", "KpMath3DSphere", "<KpThreeDSphere Adjusters=\"0,0,40,0,\"/>", 5203, 20},
        // Own elements: text that is no number, or out of range, gives -1.
        {"not a number", "KpMath3DColumn", "<KpMath3DColumn ArtObj_Mw=\"abc\"/>", 5203, -1},
        {"overflowing", "KpMath3DColumn", "<KpMath3DColumn ArtObj_Mw=\"99999999999999\"/>", 5203, -1},
        {"zero", "KpMath3DPrism", "<KpMath3DPrism ArtObj_Mw=\"0\" ArtObj_Mh=\"-40\"/>", 5203, 0},
        {"negative", "KpMath3DSphere", "<KpMath3DSphere ArtObj_Mr=\"-30\" ArtObj_Mb=\"-5\"/>", 5203, -30},
        {"bad colour child", "KpMath3DCone", "<KpMath3DCone ArtObj_Mw=\"70\"><ArtObj_Color0 R=\"x\" A=\"999\"/></KpMath3DCone>",
         5203, 70},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QString type = QString::fromLatin1(c.type);
        kp::ComPtr<IKpPrimitiveItem> item = fromText(type, QString::fromLatin1(c.text));
        // Zero and negative sizes are stored as read, without clamping, so painting and bounds
        // have to cope with them; the steps below check that for each row.
        EXPECT_EQ(*opsFor(type).intField(item.get(), c.dispid), c.expected);
        // It still paints and answers its bounds.
        QImage image(200, 200, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        EXPECT_EQ(item->PerformItemPaint(&painter, 0, 0, 200, 200), S_OK);
        float x = 0, y = 0, w = 0, h = 0;
        EXPECT_EQ(item->GetBoundingBox(&x, &y, &w, &h), S_OK);
        // A size of -1, 0 or -30 must not turn into an infinite or NaN extent.
        EXPECT_TRUE(std::isfinite(w) && std::isfinite(h));
    }
    // Ten thousand points are read, the row takes what it needs.
    QString many;
    // Points (0,0), (120,0), (240,0) and so on. The sphere uses the first two, giving a radius of
    // 120 / 2 = 60; using the last point instead would give a far larger one.
    for (int i = 0; i < 10000; ++i)
        many += QStringLiteral("%1,%2,").arg(i * 120).arg(0);
    kp::ComPtr<IKpPrimitiveItem> sphere =
        fromText(QStringLiteral("KpMath3DSphere"), QStringLiteral("<KpThreeDSphere Adjusters=\"%1\"/>").arg(many));
    EXPECT_EQ(objectOf<CKpMath3DSphere>(sphere.get())->core().m_r, 60);
}

TEST(solids_items, FaceRegionsPerSolid) {
    // Records, the face records (fillable), the line records.
    const struct {
        const char* type;
        // Total number of records, faces and lines together. The index of a record matters, since
        // other tests address faces by it.
        size_t records;
        std::vector<int> faces;
    } cases[] = {{"KpMath3DPyramid", 7, {0, 1, 2, 3, 4}},       {"KpMath3DSphere", 6, {1, 4}},
                 {"KpMath3DHalfSphere", 6, {1, 4}},           {"KpMath3DColumn", 5, {0, 2}},
                 {"KpMath3DCone", 3, {0}},                       {"KpMath3DFrustumofCone", 5, {0, 2}},
                 {"KpMath3DPrism", 10, {0, 1, 2, 3, 4, 5}},      {"KpMath3DCube", 8, {0, 1, 2, 3, 4, 5}},
                 {"KpMath3DFrustumofPrism", 8, {0, 1, 2, 3, 4, 5}}, {"KpMath3DIntersectantPlane", 4, {0, 2}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const QString type = QString::fromLatin1(c.type);
        kp::ComPtr<IKpPrimitiveItem> item = makeItem(type);
        const std::vector<FillRegion>& regions = *opsFor(type).regions(item.get());
        // This assertion stops the test on a wrong count, which keeps the access to record 5 below
        // within range.
        ASSERT_EQ(regions.size(), c.records);
        std::vector<int> faces;
        // m_conditional marks the records whose painting depends on the fill; the rest are not
        // counted as faces.
        for (size_t i = 0; i < regions.size(); ++i)
            if (regions[i].m_conditional) faces.push_back(int(i));
        // The sphere's record 5 (its centre) is always painted, in the line colour.
        if (type.contains(QLatin1String("Sphere"))) {
            // The name test also matches the half sphere, so both round solids are held to this.
            EXPECT_TRUE(regions[5].m_filled);
            EXPECT_EQ(regions[5].m_outlineWidth, 0);
            EXPECT_EQ(regions[5].m_color, regions[0].m_color);
        }
        EXPECT_EQ(faces, c.faces);
    }
}

TEST(solids_items, TheExtendedHatchDecidesWhichFacesPaint) {
    // Option value (null: no such switch), whether it is on.
    const struct {
        const char* label;
        // A null value means that no switch is inserted at all, which is a different case from a
        // switch with a value. In this table just "0" and the missing switch leave the option off.
        const char* value;
        bool on;
    } cases[] = {{"0", "0", false}, {"absent", nullptr, false}, {"1", "1", true}, {"empty", "", true},
                 {"other text", "yes", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto app = kptest::FakeApplication::create();
        if (c.value) app->switches.insert(QStringLiteral("BO_MathMatics_ExtendHatch"), QString::fromLatin1(c.value));
        // The host is set before the items are made, because the option affects creation too: the
        // number of the cone's records depends on it.
        kp::plane::SetHostApplication(app.get());
        // Made and painted under the option.
        kp::ComPtr<IKpPrimitiveItem> item = makeItem(QStringLiteral("KpMath3DCube"));
        auto* cube = objectOf<CKpMath3DCube>(item.get());
        for (int i = 0; i < 6; ++i) {
            // Shifting by 4 bits per face gives six different colours, for example 0x000FF000 for
            // face 3, so a face painted with a neighbour's colour is caught.
            cube->core().m_color[i]->setRGBA(0xFF0000FFu >> (i * 4));
            cube->core().m_fill[i] = 1;
        }
        // One face is switched off by itself, to tell the per-face flags from the common
        // behaviour.
        cube->core().m_fill[3] = 0;
        QImage image(200, 200, QImage::Format_ARGB32);
        QPainter painter(&image);
        // Painting brings the records' fill and colour up to date, so it has to come before they
        // are read. The pixels are not looked at.
        item->PerformItemPaint(&painter, 0, 0, 200, 200);
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(i);
            const FillRegion& face = cube->m_fillRegions[size_t(i)];
            // With the option on, face 3 stays unfilled and each face has its own colour. With it
            // off, the cleared flag is ignored: all six are filled, in the first colour.
            EXPECT_EQ(face.m_filled, !(c.on && i == 3));
            EXPECT_EQ(face.m_color, cube->core().m_color[c.on ? i : 0]);
        }
        // A cone made under the option has its base as a fourth record.
        kp::ComPtr<IKpPrimitiveItem> cone = makeItem(QStringLiteral("KpMath3DCone"));
        EXPECT_EQ(objectOf<CKpMath3DCone>(cone.get())->m_fillRegions.size(), c.on ? 4u : 3u);
        // Done before app leaves its scope, so that the global host pointer does not outlast the
        // object it points to.
        kp::plane::SetHostApplication(nullptr);
    }
    // A pyramid without its fill paints only its two line records; a sphere
    // always its centre.
    kp::ComPtr<IKpPrimitiveItem> pyramid = makeItem(QStringLiteral("KpMath3DPyramid"));
    kp::ComPtr<IKpPrimitiveItem> sphere = makeItem(QStringLiteral("KpMath3DSphere"));
    QImage image(200, 200, QImage::Format_ARGB32);
    QPainter painter(&image);
    pyramid->PerformItemPaint(&painter, 0, 0, 200, 200);
    sphere->PerformItemPaint(&painter, 0, 0, 200, 200);
    // Records 0 to 4 are the pyramid's faces; the two after them are its lines.
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(objectOf<CKpMath3DPyramid>(pyramid.get())->m_fillRegions[size_t(i)].m_filled);
    EXPECT_TRUE(objectOf<CKpMath3DSphere>(sphere.get())->m_fillRegions[5].m_filled);
}

TEST(solids_items, PutsFollowTheRuleOfTheProperties) {
    // A flag compares the member as -1 or 0 with the value as given.
    kp::ComPtr<IKpPrimitiveItem> item = makeItem(QStringLiteral("KpMath3DColumn"));
    auto* cylinder = objectOf<CKpMath3DColumn>(item.get());
    EXPECT_EQ(cylinder->PutFlag(5207, VARIANT_TRUE), S_OK);
    EXPECT_EQ(cylinder->PutFlag(5207, VARIANT_TRUE), E_FAIL);
    // VARIANT_TRUE is -1. The stored 1 is compared as -1, so a second VARIANT_TRUE counts as no
    // change and fails, while a plain 1 differs from -1, is accepted, and stores 1 again.
    EXPECT_EQ(cylinder->PutFlag(5207, VARIANT_BOOL(1)), S_OK);
    EXPECT_EQ(cylinder->core().m_isFill, 1);
    EXPECT_EQ(cylinder->PutFlag(5207, VARIANT_FALSE), S_OK);
    EXPECT_EQ(cylinder->core().m_isFill, 0);
    // The handle moves: cylinder h, half sphere and sphere r; the pyramid's a is stored.
    auto handle = [](CArtInnerObj* art, const QList<int32_t>& xs, const QList<int32_t>& ys, int n) {
        int32_t x = 0, y = 0;
        art->getControlEvent(CArtInnerObj::HandleCenter, &x, &y);
        // The offset from the centre, so the result does not depend on where the item stands. The
        // y axis points down, hence a handle above the centre has a negative y.
        return QPoint(xs[n] - x, ys[n] - y);
    };
    EXPECT_EQ(cylinder->PutInt(5205, 120), S_OK);
    EXPECT_EQ(cylinder->core().m_h, 120);
    // Handle 2 sits the full height of 120 above the centre, which shows that the put moved the
    // handle and did not just store the number.
    EXPECT_EQ(handle(cylinder, cylinder->m_controlX, cylinder->m_controlY, 2), QPoint(0, -120));
    kp::ComPtr<IKpPrimitiveItem> half = makeItem(QStringLiteral("KpMath3DHalfSphere"));
    auto* hs = objectOf<CKpMath3DHalfSphere>(half.get());
    EXPECT_EQ(hs->PutInt(5203, 40), S_OK);
    EXPECT_EQ(handle(hs, hs->m_controlX, hs->m_controlY, 0), QPoint(0, -40));
    kp::ComPtr<IKpPrimitiveItem> ball = makeItem(QStringLiteral("KpMath3DSphere"));
    auto* sp = objectOf<CKpMath3DSphere>(ball.get());
    EXPECT_EQ(sp->PutInt(5203, 40), S_OK);
    // The sphere's handle 0 lies to the right of the centre, the half sphere's above it, each at
    // the distance of the radius.
    EXPECT_EQ(handle(sp, sp->m_controlX, sp->m_controlY, 0), QPoint(40, 0));
    kp::ComPtr<IKpPrimitiveItem> pyramidItem = makeItem(QStringLiteral("KpMath3DPyramid"));
    auto* py = objectOf<CKpMath3DPyramid>(pyramidItem.get());
    EXPECT_EQ(py->PutInt(5203, 80), S_OK);
    EXPECT_EQ(py->core().m_mw, 80);
}

namespace {
// Returns a copy of the item's matrix. The type is asked from the item itself, so the matching row
// is used whatever solid is passed.
QTransform matrixOf(IKpPrimitiveItem* item) {
    QString type;
    item->get_Type(&type);
    return *opsFor(type).matrix(item);
}
} // namespace

TEST(solids_items, ClonesCarryTheStoredMembersMovedByTheOffset) {
    for (const QString& type : allTypes()) {
        SCOPED_TRACE(type.toStdString());
        const ClassOps& ops = opsFor(type);
        kp::ComPtr<IKpPrimitiveItem> source = makeItem(type);
        giveValues(ops.form(source.get()));
        *ops.matrix(source.get()) = QTransform(1, 0, 0, 1, 30, 40);
        // The source is selected so that the copy's static state can be told apart from a state
        // that was merely copied.
        source->put_StateType(StateSelect);
        kp::ComPtr<IKpPrimitiveItem> copy;
        ASSERT_EQ(source->Clone(15, -7, copy.put()), S_OK);
        ASSERT_TRUE(copy);
        QString copyType;
        copy->get_Type(&copyType);
        EXPECT_EQ(copyType, type);
        expectSameMembers(ops.form(source.get()), ops.form(copy.get()));
        // The offset is added to the source's translation: (30 + 15, 40 - 7) = (45, 33). The
        // members compared above stay unchanged by the move.
        EXPECT_EQ(*ops.matrix(copy.get()), QTransform(1, 0, 0, 1, 45, 33));
        // Starts with the value that must not come back, so a call that left it untouched would
        // fail the check.
        StateType state = StateSelect;
        copy->get_StateType(&state);
        EXPECT_EQ(state, StateStatic);
    }
}

TEST(solids_items, MirrorsFlipAboutTheReferenceLine) {
    kp::ComPtr<IKpPrimitiveItem> prism = makeItem(QStringLiteral("KpMath3DPrism"));
    auto* art = dynamic_cast<CArtInnerObj*>(prism.get());
    // Placed away from the origin and from both reference lines, so that a mirror about the wrong
    // line gives another rectangle.
    art->setControlEvent(CArtInnerObj::HandleCenter, 200, 150);
    art->setControlEvent(CArtInnerObj::HandleRotateCenter, 0, 0);
    // The bounds are worked out from stored points, so these are refreshed after the handles move
    // and before the rectangle is taken.
    objectOf<CKpMath3DPrism>(prism.get())->UpdateBoundPoints();
    QRectF before;
    objectOf<CKpMath3DPrism>(prism.get())->GetBoundRect(&before);
    auto mirrored = [&](DirectionType d, float x, float y) {
        kp::ComPtr<IKpPrimitiveItem> copy;
        EXPECT_EQ(prism->Mirror(d, x, y, copy.put()), S_OK);
        return copy;
    };
    const float xRef = 500, yRef = 40;
    kp::ComPtr<IKpPrimitiveItem> left = mirrored(Left, xRef, 0), right = mirrored(Right, xRef, 0);
    kp::ComPtr<IKpPrimitiveItem> top = mirrored(Top, 0, yRef), bottom = mirrored(Bottom, 0, yRef);
    // The value 7 is none of the four directions tested above; the copy is still made, with the
    // source's matrix unchanged.
    kp::ComPtr<IKpPrimitiveItem> none = mirrored(DirectionType(7), xRef, yRef);
    // Left and Right both flip about the vertical line, Top and Bottom about the horizontal one;
    // the direction selects the axis and nothing more.
    EXPECT_EQ(matrixOf(left.get()), matrixOf(right.get()));
    EXPECT_EQ(matrixOf(top.get()), matrixOf(bottom.get()));
    EXPECT_EQ(matrixOf(none.get()), matrixOf(prism.get()));
    QRectF b;
    objectOf<CKpMath3DPrism>(left.get())->GetBoundRect(&b);
    // A reflection takes x to 2 * 500 - x, so the right edge becomes the left one: an edge at 250
    // would land at 750. The tolerance allows for floating-point rounding.
    EXPECT_NEAR(b.left(), 2 * xRef - before.right(), 0.01);
    EXPECT_NEAR(b.right(), 2 * xRef - before.left(), 0.01);
    EXPECT_NEAR(b.top(), before.top(), 0.01);
    objectOf<CKpMath3DPrism>(top.get())->GetBoundRect(&b);
    // The same about y = 40: an edge at 150 would land at 80 - 150 = -70, while the horizontal
    // position stays.
    EXPECT_NEAR(b.top(), 2 * yRef - before.bottom(), 0.01);
    EXPECT_NEAR(b.left(), before.left(), 0.01);
    // The mirrored copy's state type is as loading made it.
    prism->put_StateType(StateSelect);
    StateType state = StateSelect;
    // The temporary copy lives until the end of this statement, long enough to be asked for its
    // state.
    mirrored(Left, xRef, 0)->get_StateType(&state);
    EXPECT_EQ(state, StateStatic);
}

TEST(solids_items, CopiesThatCannotBeMadeLeaveNothingBehind) {
    kp::ComPtr<IKpPrimitiveItem> cube = makeItem(QStringLiteral("KpMath3DCube"));
    // Taken once the cube exists and before any copy is tried, so that an equal count later means
    // that the failed attempts kept no object alive.
    const LONG live = kp::numerion::MathModuleLockCount();
    kp::ComPtr<IKpPrimitiveItem> copy;
    EXPECT_EQ(cube->Clone(1, 1, nullptr), E_FAIL);
    EXPECT_EQ(cube->Mirror(Left, 1, 1, nullptr), E_FAIL);
    // Values that are not finite are refused as bad arguments; a missing out pointer gives E_FAIL
    // instead.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(cube->Clone(nan, 0, copy.put()), E_INVALIDARG);
    EXPECT_EQ(cube->Clone(0, inf, copy.put()), E_INVALIDARG);
    EXPECT_EQ(cube->Mirror(Top, 0, -inf, copy.put()), E_INVALIDARG);
    EXPECT_FALSE(copy);
    // A reference so far away that the copy's matrix would leave the canvas.
    EXPECT_EQ(cube->Mirror(Left, 1e30f, 0, copy.put()), E_FAIL);
    EXPECT_EQ(cube->Mirror(Bottom, 0, -1e30f, copy.put()), E_FAIL);
    EXPECT_FALSE(copy);
    // A class the registry does not make.
    EXPECT_EQ(kp::solids::CopySolidItem(cube.get(), QStringLiteral("KpMath3DNoSuchSolid"), {}, {}, copy.put()), E_FAIL);
    // A type that makes another class: its element does not load.
    EXPECT_EQ(kp::solids::CopySolidItem(cube.get(), QStringLiteral("KpMath3DSphere"), {}, {}, copy.put()), E_FAIL);
    EXPECT_FALSE(copy);
    // Must stay ahead of the locked case below, whose successful copy is still alive at the end
    // and would change the count.
    EXPECT_EQ(kp::numerion::MathModuleLockCount(), live);
    // A locked solid is copied in place (its transform refuses the move).
    kp::query<IKpItemProperties>(cube.get())->put_LockIn(VARIANT_TRUE);
    EXPECT_EQ(cube->Clone(5, 5, copy.put()), S_OK);
    // Equal matrices although an offset of (5, 5) was asked for: the refused move does not make
    // the copying fail.
    EXPECT_EQ(matrixOf(copy.get()), matrixOf(cube.get()));
}

// A solid drawn on a canvas that is zoomed and scrolled shows once, inside
// its bounds: the item's painting draws the regions, the art part's paint
// step only refreshes the faces (it drew them a second time on the art
// surface, a smaller copy where the drag of its tool ended).
TEST(solids_items, ASolidPaintsOnceOnAZoomedCanvas) {
    for (const QString& type : allTypes()) {
        SCOPED_TRACE(type.toStdString());
        kp::ComPtr<IKpPrimitiveItem> item = makeItem(type);
        auto creator = kp::query<IKpCreator>(item.get());
        ASSERT_TRUE(creator);
        // The three calls go in the order of a mouse drag, from (300, 300) to (340, 340).
        creator->CreateStart(300, 300, 0, 0, 0);
        creator->CreateDrag(340, 340, 0, 0, 0);
        creator->CreateEnd(340, 340, 0, 0, 0);
        float x = 0, y = 0, w = 0, h = 0;
        // The bounds are taken without the view, which is applied to them below.
        item->GetBoundingBox(&x, &y, &w, &h);
        QImage image(800, 600, QImage::Format_ARGB32);
        image.fill(Qt::white);
        // Scaling acts on a point first, then the shift: (300, 300) goes to (300 * 1.5 + 40, 300 *
        // 1.5 - 60) = (490, 390), and (340, 340) to (550, 450). Both lie well inside the image.
        QTransform view;
        view.translate(40, -60);
        view.scale(1.5, 1.5);
        {
            // The block ends the painter before the pixels are read.
            QPainter painter(&image);
            painter.setWorldTransform(view);
            EXPECT_EQ(item->PerformItemPaint(&painter, 0, 0, 800, 600), S_OK);
        }
        // The bounds mapped to image pixels, widened by 3 on each side to leave room for line
        // width and rounding.
        const QRect inside = view.mapRect(QRectF(x, y, w, h)).toAlignedRect().adjusted(-3, -3, 3, 3);
        int in = 0, out = 0;
        // Counts pixels clearly darker than the white ground. More than 20 inside shows that the
        // solid was drawn at all; a single one outside would mean a stray second drawing or one
        // that missed the view.
        for (int py = 0; py < image.height(); ++py)
            for (int px = 0; px < image.width(); ++px)
                if (qGray(image.pixel(px, py)) < 200) (inside.contains(px, py) ? in : out)++;
        EXPECT_GT(in, 20);
        EXPECT_EQ(out, 0);
    }
}
