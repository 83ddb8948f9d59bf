// The tetrahedron and the multi-surface pyramid, prism and frustum as maths
// items: their edges and fills when painted, the stored form and what a
// reader refuses, the properties and browsing, copies, the property bag, the
// creation drag and the handle drags.
#include "interfaces/IKpStorage.h"
#include "interfaces/ItemTestSupport.h"
#include "plugins/mathematics/framework/KpMathClassTable.h"
#include "plugins/mathematics/plane/KpPlaneItem.h"
#include "plugins/mathematics/solids/items/KpMath3DLaterSolids.h"
#include "tests/plugins/mathematics/solids/items/SolidItemSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>

#include <cmath>
#include "interfaces/IKpAdjustments.h"
#include "support/TestOutput.h"

#include <limits>

using Kind = kp::solids::MultiSurfaceKind;

namespace {

using solidtest::makeItem;
using solidtest::objectOf;
// Goes by the class's type name, the same way the table-driven tests do with makeItem, so both
// create their items alike.
template <class T>
kp::ComPtr<IKpPrimitiveItem> make() {
    return makeItem(QString::fromUtf16(T::kTypeName));
}
// Asks for the base information only. Tests use the text both to read it and to alter it before
// loading it again.
QString toText(IKpPrimitiveItem* item) {
    QString text;
    kp::query<IKpStorage>(item)->ToString(saveBaseInformation, &text);
    return text;
}
// Loads into a new item, so whatever the text lacks stays at the class default. The result of
// FromString is not looked at: tests for refused values check the state of the object afterwards.
template <class T>
kp::ComPtr<IKpPrimitiveItem> fromText(const QString& text) {
    kp::ComPtr<IKpPrimitiveItem> item = make<T>();
    kp::query<IKpStorage>(item.get())->FromString(text, loadBaseInformation);
    return item;
}
// Painting is also what brings an item's shapes up to date, so many tests call this after a change
// and drop the image. Without that call they would look at the shapes of the previous state.
QImage paint(IKpPrimitiveItem* item, int w = 400, int h = 400) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    item->PerformItemPaint(&painter, 0, 0, float(w), float(h));
    return image;
}
// Each pixel that passes adds 1, since a true bool converts to 1.
int count(const QImage& image, bool (*test)(QRgb)) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += test(image.pixel(x, y));
    return n;
}
// White also has a blue of 255, so the limit on red is what keeps the page itself out of the
// count.
bool bluish(QRgb p) { return qBlue(p) > 200 && qRed(p) < 150; }
// Pure blue is dark too: qGray weighs blue by 5/32, and 255 * 5 / 32 gives 39. A count of dark
// pixels therefore takes in strong blue as well as black lines.
bool dark(QRgb p) { return qGray(p) < 100; }
// Looks at the root element alone, and the prefix leaves out the attributes that belong to the
// item in general. An empty list means that no value of the solid itself was written as an
// attribute.
QStringList artAttributes(const QString& text) {
    QStringList names;
    const kp::xml::Document doc = kp::xml::Document::fromXml(text);
    for (const auto& a : doc.documentElement().attributes())
        if (a.name.startsWith(QLatin1String("ArtObj_"))) names << a.name;
    return names;
}
// Only direct children of the root, in document order. Tests compare the whole list, so the order
// of writing matters as well as the names.
QStringList childNames(const QString& text) {
    const kp::xml::Document doc = kp::xml::Document::fromXml(text);
    QStringList names;
    for (kp::xml::Element c = doc.documentElement().firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        if (c.tagName().startsWith(QLatin1String("ArtObj_"))) names << c.tagName();
    return names;
}
// Replaces or adds an attribute of the root element. Any old one is removed first, as two of one
// name would not be valid XML; the new one goes in at the first blank, just after the root's tag
// name. With name b and value 9, <X a="1" b="2"> becomes <X a="1"> and then <X b="9" a="1">. The
// value is not escaped, so it must hold no quote or ampersand.
QString withAttribute(QString text, const QString& name, const QString& value) {
    // The leading blank keeps the pattern from matching a longer name that merely ends in this
    // one.
    const QRegularExpression existing(QStringLiteral(" %1=\"[^\"]*\"").arg(name));
    text.remove(existing);
    const qsizetype at = text.indexOf(QLatin1Char(' '));
    return text.insert(at, QStringLiteral(" %1=\"%2\"").arg(name, value));
}
// Equal to the six decimals the stored text keeps.
bool sameMatrix(const QTransform& a, const QTransform& b) {
    // Only the affine terms are compared. The allowance of 1e-4 is a hundred times the last
    // decimal kept, so rounding on write cannot fail a true copy.
    const double x[6] = {a.m11(), a.m12(), a.m21(), a.m22(), a.dx(), a.dy()};
    const double y[6] = {b.m11(), b.m12(), b.m21(), b.m22(), b.dx(), b.dy()};
    for (int i = 0; i < 6; ++i)
        if (std::fabs(x[i] - y[i]) > 1e-4) return false;
    return true;
}
// Each dash or dot is a piece of its own with its own move, so a high count shows that a line is
// broken up and a low one that it is drawn through. A null path counts 0.
int subpaths(const ArtVpath* path) {
    int n = 0;
    for (const ArtVpath* p = path; p && p->code != ART_END; ++p) n += p->code == ART_MOVETO || p->code == ART_MOVETO_OPEN;
    return n;
}

// The three multi-surface classes, reached from an item.
struct MultiOps {
    // Tests compare this by address and not by text. That works because the pointers compared are
    // copies of the ones held in kMulti.
    const char16_t* type;
    // Gives a reference into the live item, so a change made through it changes the item, and it
    // must not be used once the item is gone.
    kp::solids::KpMultiSurfaceSolid& (*solid)(IKpPrimitiveItem*);
    std::vector<FillRegion>& (*regions)(IKpPrimitiveItem*);
};
// The lambdas capture nothing, which is what lets them become plain function pointers.
template <class T>
MultiOps opsOf() {
    return {T::kTypeName, [](IKpPrimitiveItem* i) -> kp::solids::KpMultiSurfaceSolid& { return objectOf<T>(i)->m_solid; },
            [](IKpPrimitiveItem* i) -> std::vector<FillRegion>& { return objectOf<T>(i)->m_fillRegions; }};
}
// Tests use the positions: 0 is the pyramid, 1 the prism and 2 the frustum. A new class belongs at
// the end, or those tests would check the wrong solid.
const MultiOps kMulti[] = {opsOf<CKpMath3DMultiSurfacePyramid>(), opsOf<CKpMath3DMultiSurfacePrism>(),
                           opsOf<CKpMath3DMultiSurfaceFrustumofPrism>()};

// A creation drag from (100, 100) to (x, y).
void drawOut(IKpPrimitiveItem* item, float x, float y) {
    // Each stage is followed by a paint, so the item goes through the states a user would see and
    // its vertices and shapes are current on return. A drag to (300, 260) spans 200 by 160.
    auto creator = kp::query<IKpCreator>(item);
    creator->CreateStart(100, 100, 0, 1, 0);
    paint(item);
    creator->CreateDrag(x, y, 1, 1, 0);
    paint(item);
    creator->CreateEnd(x, y, 2, 1, 0);
    paint(item);
}

} // namespace

// The edges are numbered 0 to 5 as P1-P2, P1-P3, P1-P4, P2-P3, P2-P4 and P3-P4. Fill regions 0 to
// 3 are the faces, 4 holds the visible edges and 5 the hidden ones. One item goes through a
// crossing pair, an inner corner and corners in a line, so each step also shows that nothing of
// the step before is left.
TEST(solids_later, TheTetrahedronHidesTheEdgeItsCornersCall) {
    kp::ComPtr<IKpPrimitiveItem> item = make<CKpMath3DTetrahedral>();
    auto* t = objectOf<CKpMath3DTetrahedral>(item.get());
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->IsGeometryChanged()) << "the first paint always rebuilds";
    const QImage shown = paint(item.get());
    EXPECT_EQ(t->m_edges.hiddenEdges, QList<int>{4}) << "P2-P4 behind";
    EXPECT_GT(count(shown, dark), 300);
    // The paint clears the flag. The checks further down rely on this to tell an ignored handle
    // from one that asks for a rebuild.
    EXPECT_FALSE(t->IsGeometryChanged());
    ASSERT_TRUE(t->m_fillRegions[4].m_shape && t->m_fillRegions[5].m_shape);
    // The hidden edge is dotted: many short pieces.
    EXPECT_GT(subpaths(t->m_fillRegions[5].m_shape), 10);
    // Handle -1 changes nothing.
    const auto corners = t->Corners();
    t->setControlEvent(CArtInnerObj::HandleCenter, 50, 60);
    EXPECT_EQ(t->Corners(), corners);
    EXPECT_EQ(t->m_originX, 0.0f);
    EXPECT_FALSE(t->IsGeometryChanged());
    // A corner moved inside the others' triangle: its three edges dotted.
    t->setControlEvent(3, 130, 150);
    // Handle 3 is P4, so the edges that must turn hidden are the three ending there: 2, 4 and 5.
    EXPECT_EQ(t->m_controlX[3], 130);
    EXPECT_TRUE(t->IsGeometryChanged());
    paint(item.get());
    EXPECT_EQ(t->m_edges.hiddenEdges, (QList<int>{2, 4, 5}));
    // Corners in a line: no edges, the faces still there.
    for (int i = 0; i < 4; ++i) t->setControlEvent(i, 10 + 40 * i, 100);
    // The corners now lie at x = 10, 50, 90 and 130 on y = 100, where no two edges cross and no
    // corner is inside the others.
    paint(item.get());
    EXPECT_FALSE(t->m_edges.found);
    // Both edge shapes must be dropped, not merely left alone: the item would otherwise go on
    // showing the edges of the earlier corners.
    EXPECT_EQ(t->m_fillRegions[4].m_shape, nullptr);
    EXPECT_EQ(t->m_fillRegions[5].m_shape, nullptr);
    EXPECT_NE(t->m_fillRegions[0].m_shape, nullptr);
}

TEST(solids_later, FillingFillsEveryFace) {
    kp::ComPtr<IKpPrimitiveItem> item = make<CKpMath3DTetrahedral>();
    auto* t = objectOf<CKpMath3DTetrahedral>(item.get());
    // The bluish pixels of the unfilled item are the baseline, so the later count measures only
    // what the fill adds.
    const int before = count(paint(item.get()), bluish);
    ASSERT_EQ(t->put_IsFill(VARIANT_TRUE), S_OK);
    // Putting the value already held is answered with E_FAIL, so a caller must not take that
    // result to mean that the item is not filled.
    EXPECT_EQ(t->put_IsFill(VARIANT_TRUE), E_FAIL);
    const QImage filled = paint(item.get());
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(t->m_fillRegions[i].m_filled) << i;
    EXPECT_GT(count(filled, bluish), before + 5000);
    filled.save(kptest::testOutputFile(QStringLiteral("tetrahedron-filled.png")));
}

// Properties 5201 to 5204 are common to both classes, and 5205, the side count, exists on the
// prism only. The tetrahedron is asked for 5205 several times to show how each method refuses an
// id the class does not have; the codes differ from method to method.
TEST(solids_later, PropertiesAndBrowsing) {
    kp::ComPtr<IKpPrimitiveItem> tetra = make<CKpMath3DTetrahedral>();
    kp::ComPtr<IKpPrimitiveItem> prism = make<CKpMath3DMultiSurfacePrism>();
    auto browsing = [](IKpPrimitiveItem* i) { return kp::query<IPerPropertyBrowsing2>(i); };
    auto t = browsing(tetra.get()), p = browsing(prism.get());
    ASSERT_TRUE(t && p);
    QString name;
    const char* names[] = {"Line style", "Fill color", "Filled", "Color", "Base line Quantity"};
    // The names follow the ids in order, so id d has its name at d - 5201.
    for (DISPID d = 5201; d <= 5205; ++d) {
        EXPECT_EQ(p->GetPropertyDisplayName(d, &name), S_OK) << d;
        EXPECT_EQ(name, QLatin1String(names[d - 5201])) << d;
    }
    EXPECT_EQ(t->GetPropertyDisplayName(5204, &name), S_OK);
    EXPECT_EQ(t->GetPropertyDisplayName(5205, &name), E_FAIL);
    EXPECT_EQ(p->GetPropertyDisplayName(5206, &name), E_FAIL);
    // Colour value objects for the two colours only.
    for (DISPID d : {5202, 5204}) {
        kp::ComPtr<IUnknown> value;
        EXPECT_EQ(p->CreatePropertyValue(d, value.put()), S_OK) << d;
        EXPECT_TRUE(kp::query<IKpColor>(value.get())) << d;
    }
    kp::ComPtr<IUnknown> none;
    // The side count is a plain number and has no value object to create.
    EXPECT_EQ(p->CreatePropertyValue(5205, none.put()), E_FAIL);
    // Line mode's predefined values.
    CALPOLESTR strings;
    CADWORD cookies;
    ASSERT_EQ(p->GetPredefinedStrings(5201, &strings, &cookies), S_OK);
    // These choices are in English, while the display string of the current value, checked further
    // down, is in Chinese. The two texts for one line mode are not interchangeable.
    EXPECT_EQ(strings.elems, (QStringList{"Solid", "Dash", "Dot", "Dash dot"}));
    EXPECT_EQ(cookies.elems, (QList<DWORD>{0, 1, 2, 3}));
    EXPECT_EQ(p->GetPredefinedStrings(5202, &strings, &cookies), E_NOTIMPL);
    // The list starts with an entry of its own, so the comparison shows that it is replaced and
    // not added to.
    QList<intptr_t> icons{7};
    EXPECT_EQ(p->GetPredefinedStringsWithIcons(5201, &strings, &cookies, &icons), S_OK);
    EXPECT_EQ(icons, (QList<intptr_t>{0, 0, 0, 0}));
    KpVariant value;
    EXPECT_EQ(p->GetPredefinedValue(5201, 3, &value), S_OK);
    EXPECT_EQ(value.i4(), 3);
    // The cookies run from 0 to 3, so 4 is the first one past the end.
    EXPECT_EQ(p->GetPredefinedValue(5201, 4, &value), E_INVALIDARG);
    // The display string of the current line mode.
    QString text;
    EXPECT_EQ(p->GetDisplayString(5201, &text), S_OK);
    EXPECT_EQ(text, QString::fromUtf8("实心"));
    auto* prismObject = objectOf<CKpMath3DMultiSurfacePrism>(prism.get());
    prismObject->put_linemode(2);
    EXPECT_EQ(p->GetDisplayString(5201, &text), S_OK);
    EXPECT_EQ(text, QString::fromUtf8("点"));
    // Mode 5 has no text. That S_FALSE comes back, and not the text of mode 2, shows that the
    // property took the value without a range check.
    prismObject->put_linemode(5);
    EXPECT_EQ(p->GetDisplayString(5201, &text), S_FALSE);
    EXPECT_EQ(p->GetDisplayString(5205, &text), S_FALSE);
    // Pages and ranges.
    CLSID page = kp::guid("11111111-1111-1111-1111-111111111111");
    EXPECT_EQ(p->MapPropertyToPage(5205, &page), S_OK);
    // The id held another value before the call, so this proves that the call wrote to it.
    EXPECT_EQ(page, CLSID{});
    // An id outside the solid's own 5201 to 5205 is still answered with S_OK here, whereas the
    // tetrahedron refuses 5205.
    EXPECT_EQ(p->MapPropertyToPage(4000, &page), S_OK);
    EXPECT_EQ(t->MapPropertyToPage(5205, &page), E_INVALIDARG);
    double maximum = 0;
    // One wanted bound is enough, and the others may be null; only when all three are null does
    // the call give E_POINTER, as checked below. The maximum of 14 is also the largest count
    // put_sideNum takes.
    EXPECT_EQ(p->GetPropertyRange(5205, nullptr, &maximum, nullptr), S_OK);
    EXPECT_EQ(maximum, 14.0);
    EXPECT_EQ(p->GetPropertyRange(5204, nullptr, &maximum, nullptr), E_FAIL);
    EXPECT_EQ(t->GetPropertyRange(5205, nullptr, &maximum, nullptr), E_NOTIMPL);
    // Null out pointers.
    EXPECT_EQ(p->GetDisplayString(5201, nullptr), E_POINTER);
    EXPECT_EQ(p->MapPropertyToPage(5201, nullptr), E_POINTER);
    EXPECT_EQ(p->GetPredefinedStrings(5201, nullptr, &cookies), E_POINTER);
    EXPECT_EQ(p->GetPredefinedStrings(5201, &strings, nullptr), E_POINTER);
    EXPECT_EQ(p->GetPredefinedValue(5201, 0, nullptr), E_POINTER);
    EXPECT_EQ(p->GetPropertyDisplayName(5201, nullptr), E_POINTER);
    EXPECT_EQ(p->GetPropertyRange(5205, nullptr, nullptr, nullptr), E_POINTER);
    EXPECT_EQ(p->CreatePropertyValue(5202, nullptr), E_POINTER);
    EXPECT_EQ(p->GetPredefinedStringsWithIcons(5201, nullptr, nullptr, nullptr), E_POINTER);
    // Names: the module's string table has no text for these tools.
    for (IKpPrimitiveItem* i : {tetra.get(), prism.get()}) {
        // Starts filled, so an empty name afterwards shows that the call wrote it.
        QString n = QStringLiteral("x");
        EXPECT_EQ(i->get_Name(&n), S_OK);
        EXPECT_TRUE(n.isEmpty()) << n.toStdString();
    }
}

TEST(solids_later, SideCountPutsAndTheirRebuild) {
    kp::ComPtr<IKpPrimitiveItem> item = make<CKpMath3DMultiSurfacePrism>();
    auto* p = objectOf<CKpMath3DMultiSurfacePrism>(item.get());
    drawOut(item.get(), 300, 260);
    // A prism has a bottom and a top ring with one vertex per side in each: the default of 5 sides
    // gives 10 vertices, and 8 sides give 16 below.
    ASSERT_EQ(p->m_solid.m_model.size(), 10);
    const int32_t top = p->m_solid.m_p2.y();
    EXPECT_EQ(p->put_sideNum(8), S_OK);
    EXPECT_EQ(p->put_sideNum(8), E_FAIL) << "the same count twice";
    // Both neighbours of the valid range of 3 to 14 are tried. The refused counts must leave the 8
    // in place, which the later vertex count and get_sideNum confirm.
    for (int32_t bad : {2, 15, 0, -1, 1000}) EXPECT_EQ(p->put_sideNum(bad), E_INVALIDARG) << bad;
    paint(item.get());
    EXPECT_EQ(p->m_solid.m_model.size(), 16);
    // Kept within the 5 pixels the rebuild lets pass.
    EXPECT_NEAR(p->m_solid.m_p2.y(), top, 5) << "the prism keeps its height";
    // Through automation too.
    int32_t sides = 0;
    EXPECT_EQ(p->get_sideNum(&sides), S_OK);
    EXPECT_EQ(sides, 8);
}

// The frustum keeps its height through a side count change, and a smaller
// count leaves no face of the larger one in the records past its own.
TEST(solids_later, AFrustumTakesANewSideCountInItsLastRectangle) {
    // Starts at the largest count and goes to the smallest, which leaves the greatest number of
    // face records to be cleared.
    kp::ComPtr<IKpPrimitiveItem> item = make<CKpMath3DMultiSurfaceFrustumofPrism>();
    auto* f = objectOf<CKpMath3DMultiSurfaceFrustumofPrism>(item.get());
    drawOut(item.get(), 320, 300);
    f->put_IsFill(VARIANT_TRUE);
    ASSERT_EQ(f->put_sideNum(14), S_OK);
    paint(item.get());
    // A face for each side plus the bottom and the top: 14 sides give 16 faces, and 3 sides give
    // 5.
    ASSERT_EQ(f->m_solid.FaceCount(), 16);
    for (int i = 0; i < 16; ++i) EXPECT_NE(f->m_fillRegions[size_t(i)].m_shape, nullptr) << i;
    const int32_t top = f->m_solid.m_p2.y();
    ASSERT_EQ(f->put_sideNum(3), S_OK);
    paint(item.get());
    EXPECT_EQ(f->m_solid.FaceCount(), 5);
    EXPECT_NEAR(f->m_solid.m_p2.y(), top, 5);
    // A shape left here would still be painted as a face of the old solid.
    for (int i = 5; i < 16; ++i) EXPECT_EQ(f->m_fillRegions[size_t(i)].m_shape, nullptr) << i;
    // The record after the 16 possible faces is no face, so clearing the unused ones must stop
    // before it.
    EXPECT_NE(f->m_fillRegions[16].m_shape, nullptr);
}

TEST(solids_later, TheStoredFormWritesOnlyWhatDiffersFromItsDefaults) {
    {
        kp::ComPtr<IKpPrimitiveItem> item = make<CKpMath3DTetrahedral>();
        auto* t = objectOf<CKpMath3DTetrahedral>(item.get());
        // -1 is the value for which no attribute is written, whatever the property. The two
        // colours and the points are child elements and are written regardless.
        t->m_width = t->m_mode = t->m_fill = -1;
        const QString text = toText(item.get());
        EXPECT_TRUE(artAttributes(text).isEmpty()) << text.toStdString();
        EXPECT_EQ(childNames(text), (QStringList{"ArtObj_FillColor", "ArtObj_LineColor", "ArtObj_Point1",
                                                 "ArtObj_Point2", "ArtObj_Point3", "ArtObj_Point4"}));
        // Read back: the same corners.
        t->setControlEvent(2, -7, 33);
        // The corner moved just before has a negative coordinate, so the sign must survive the
        // text too.
        kp::ComPtr<IKpPrimitiveItem> read = fromText<CKpMath3DTetrahedral>(toText(item.get()));
        EXPECT_EQ(objectOf<CKpMath3DTetrahedral>(read.get())->Corners(), t->Corners());
    }
    for (const MultiOps& ops : kMulti) {
        SCOPED_TRACE(QString::fromUtf16(ops.type).toStdString());
        kp::ComPtr<IKpPrimitiveItem> item = makeItem(QString::fromUtf16(ops.type));
        auto& s = ops.solid(item.get());
        s.m_width = s.m_mode = s.m_fill = s.m_sides = -1;
        const QString text = toText(item.get());
        EXPECT_TRUE(artAttributes(text).isEmpty()) << text.toStdString();
        EXPECT_EQ(childNames(text), (QStringList{"ArtObj_FillColor", "ArtObj_LineColor", "ArtObj_Point1", "ArtObj_Point2"}));
    }
    // A pyramid with an empty drawing list writes no "ArtObj_PointF".
    kp::ComPtr<IKpPrimitiveItem> pyramid = make<CKpMath3DMultiSurfacePyramid>();
    drawOut(pyramid.get(), 300, 300);
    auto& ps = kMulti[0].solid(pyramid.get());
    EXPECT_TRUE(artAttributes(toText(pyramid.get())).contains("ArtObj_PointF"));
    // Only the drawing list is emptied. The vertices remain, which is why ArtObj_AdjustHelp must
    // still be there.
    ps.m_drawing.clear();
    EXPECT_FALSE(artAttributes(toText(pyramid.get())).contains("ArtObj_PointF"));
    EXPECT_TRUE(artAttributes(toText(pyramid.get())).contains("ArtObj_AdjustHelp"));
    // Prism and frustum: their origin, never a drawing list.
    for (const MultiOps& ops : {kMulti[1], kMulti[2]}) {
        kp::ComPtr<IKpPrimitiveItem> item = makeItem(QString::fromUtf16(ops.type));
        drawOut(item.get(), 300, 300);
        auto& s = ops.solid(item.get());
        // Set by hand to values other than zero, so that the origin is certain to differ from a
        // default and be written.
        s.m_origin = QPointF(12.5, 7);
        // A list is put in on purpose: its absence from the text then shows that these classes
        // ignore it, not that it was empty.
        s.m_drawing = {QPointF(1, 2)};
        const QStringList names = artAttributes(toText(item.get()));
        EXPECT_TRUE(names.contains("ArtObj_PtOriginX"));
        EXPECT_TRUE(names.contains("ArtObj_PtOriginY"));
        EXPECT_FALSE(names.contains("ArtObj_PointF"));
        // The attribute for the top's origin belongs to the frustum alone.
        EXPECT_EQ(names.contains("ArtObj_PtOriginTopY"), ops.type == kMulti[2].type);
    }
}

TEST(solids_later, ALoadedSolidKeepsItsStoredVertices) {
    for (const MultiOps& ops : kMulti) {
        SCOPED_TRACE(QString::fromUtf16(ops.type).toStdString());
        kp::ComPtr<IKpPrimitiveItem> item = makeItem(QString::fromUtf16(ops.type));
        drawOut(item.get(), 320, 280);
        auto* art = dynamic_cast<CArtInnerObj*>(item.get());
        // Reshaped by handle 1 (the height, or the frustum's top).
        int32_t x = 0, y = 0;
        // The handle is read first and moved from there, as its place depends on the class and on
        // the drawn size.
        art->getControlEvent(1, &x, &y);
        art->setControlEvent(1, x - 15, y + 20);
        paint(item.get());
        const auto& s = ops.solid(item.get());
        const QList<QPointF> model = s.m_model;
        // With no vertices the comparison loop below would pass without checking anything.
        ASSERT_FALSE(model.isEmpty());
        kp::ComPtr<IKpPrimitiveItem> read = makeItem(QString::fromUtf16(ops.type));
        kp::query<IKpStorage>(read.get())->FromString(toText(item.get()), loadBaseInformation);
        // The first paint of a loaded item must not rebuild it from its rectangle. The reshaping
        // above makes the stored vertices differ from such a rebuild, so a rebuild would show.
        paint(read.get());
        const auto& r = ops.solid(read.get());
        ASSERT_EQ(r.m_model.size(), model.size());
        for (qsizetype i = 0; i < model.size(); ++i) {
            EXPECT_NEAR(r.m_model[i].x(), model[i].x(), 1e-3) << i;
            EXPECT_NEAR(r.m_model[i].y(), model[i].y(), 1e-3) << i;
        }
        EXPECT_EQ(r.m_state, s.m_state);
        EXPECT_FALSE(r.m_creating);
        // A missing "ArtObj_Point2" keeps the class default.
        QString text = toText(item.get());
        text.remove(QRegularExpression(QStringLiteral("<ArtObj_Point2[^>]*/>")));
        kp::ComPtr<IKpPrimitiveItem> without = makeItem(QString::fromUtf16(ops.type));
        kp::query<IKpStorage>(without.get())->FromString(text, loadBaseInformation);
        // The pyramid's default is compared apart because it differs from the one the prism and
        // the frustum share.
        EXPECT_EQ(ops.solid(without.get()).m_p2, ops.type == kMulti[0].type ? QPoint(170, 0) : QPoint(200, 0));
    }
}

// Each case spoils one attribute of a good prism. A side count out of range is moved to the nearer
// end, 3 or 14, and text that is no number gives 3. Vertices need twice the side count in points,
// so 5 sides need 10 points or 20 numbers; 18 numbers are 9 points and are refused. The list
// beginning with nan has the right 20 entries and is refused for its value alone. The last case
// changes the state to another valid one and shows that a changed attribute does not by itself
// cost the vertices.
TEST(solids_later, StoredValuesTheSolidCannotTakeAreRefusedOnRead) {
    kp::ComPtr<IKpPrimitiveItem> prism = make<CKpMath3DMultiSurfacePrism>();
    drawOut(prism.get(), 300, 300);
    const QString good = toText(prism.get());
    const struct {
        const char* name;
        const char* value;
        int32_t sides;
        // False where reading must drop the stored vertices, leaving the list empty until the next
        // paint builds a new one.
        bool keepsVertices;
    } cases[] = {
        {"ArtObj_Side", "0", 3, false},   {"ArtObj_Side", "1", 3, false},    {"ArtObj_Side", "2", 3, false},
        {"ArtObj_Side", "15", 14, false}, {"ArtObj_Side", "1000", 14, false}, {"ArtObj_Side", "abc", 3, false},
        {"ArtObj_State", "99", 5, false}, {"ArtObj_BigPointIndex", "5", 5, false},
        {"ArtObj_SmallPointIndex", "7", 5, false},
        {"ArtObj_AdjustHelp", "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,", 5, false}, // 9 points
        {"ArtObj_AdjustHelp", "1,2,3,", 5, false},                                        // an odd count
        {"ArtObj_AdjustHelp", "nan,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,", 5, false},
        {"ArtObj_State", "2", 5, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        kp::ComPtr<IKpPrimitiveItem> read = fromText<CKpMath3DMultiSurfacePrism>(
            withAttribute(good, QString::fromLatin1(c.name), QString::fromLatin1(c.value)));
        auto& s = objectOf<CKpMath3DMultiSurfacePrism>(read.get())->m_solid;
        EXPECT_EQ(s.m_sides, c.sides);
        // Looked at before any paint, since painting fills an empty list again and would hide the
        // refusal.
        EXPECT_EQ(s.m_model.isEmpty(), !c.keepsVertices);
        // Painted: rebuilt from the stored rectangle where dropped; never NaN.
        EXPECT_GT(count(paint(read.get()), dark), 100);
        // The rebuild uses the corrected side count: 6 vertices for 3 sides, 10 for 5 and 28 for
        // 14.
        EXPECT_EQ(s.m_model.size(), 2 * s.m_sides);
        for (const QPointF& p : s.m_model) EXPECT_TRUE(std::isfinite(p.x()) && std::isfinite(p.y()));
        // A handle drag on it works as on any other.
        auto* art = dynamic_cast<CArtInnerObj*>(read.get());
        int32_t x = 0, y = 0;
        art->getControlEvent(0, &x, &y);
        art->setControlEvent(0, x + 20, y);
        // Shows that the reshaping found valid vertices to work on after the repair.
        EXPECT_TRUE(objectOf<CKpMath3DMultiSurfacePrism>(read.get())->m_lastUpdateOk);
    }
    // The pyramid's drawing list of the wrong length.
    kp::ComPtr<IKpPrimitiveItem> pyramid = make<CKpMath3DMultiSurfacePyramid>();
    drawOut(pyramid.get(), 300, 300);
    kp::ComPtr<IKpPrimitiveItem> read = fromText<CKpMath3DMultiSurfacePyramid>(
        withAttribute(toText(pyramid.get()), QStringLiteral("ArtObj_PointF"), QStringLiteral("1,2,3,4,")));
    // Only the drawing list was spoiled, yet the vertices go too: the two lists are accepted or
    // refused together, so they cannot disagree.
    EXPECT_TRUE(objectOf<CKpMath3DMultiSurfacePyramid>(read.get())->m_solid.m_model.isEmpty());
    EXPECT_GT(count(paint(read.get()), dark), 100);
}

TEST(solids_later, ClonesAndMirrorsGoThroughTheStoredText) {
    kp::ComPtr<IKpPrimitiveItem> prism = make<CKpMath3DMultiSurfacePrism>();
    auto* p = objectOf<CKpMath3DMultiSurfacePrism>(prism.get());
    drawOut(prism.get(), 300, 300);
    ASSERT_EQ(p->put_sideNum(7), S_OK);
    // The copy is made from the stored text, so the vertices for the new side count must be built
    // before it is taken.
    paint(prism.get());
    p->m_fillColor->setr(200);
    p->m_lineColor->setg(100);
    // Selected on purpose: the copy must come back unselected, which is checked below.
    prism->put_StateType(StateSelect);
    kp::ComPtr<IKpPrimitiveItem> copy;
    ASSERT_EQ(prism->Clone(10, 20, copy.put()), S_OK);
    auto* c = objectOf<CKpMath3DMultiSurfacePrism>(copy.get());
    ASSERT_TRUE(c);
    EXPECT_EQ(c->m_solid.m_sides, 7);
    EXPECT_EQ(c->m_solid.m_state, p->m_solid.m_state);
    EXPECT_EQ(c->m_fillColor->getRGBA(), p->m_fillColor->getRGBA());
    EXPECT_EQ(c->m_lineColor->getRGBA(), p->m_lineColor->getRGBA());
    // The offset stands on the right of the product, so it applies after the item's own matrix and
    // moves the copy in page units even when the item is scaled or turned.
    EXPECT_TRUE(sameMatrix(c->m_matrix, p->m_matrix * QTransform::fromTranslate(10, 20)));
    // Starts as the state that would be wrong, so the check cannot pass on a value never written.
    StateType state = StateSelect;
    copy->get_StateType(&state);
    EXPECT_EQ(state, StateStatic);
    // Copying into a null pointer gives E_FAIL here, and so does mirroring, unlike the E_POINTER
    // of the property methods.
    EXPECT_EQ(prism->Clone(1, 1, nullptr), E_FAIL);
    // Mirrors: kind 1 about x = 100, kind 5 not mirrored.
    QRectF before;
    p->GetBoundRect(&before);
    kp::ComPtr<IKpPrimitiveItem> mirrored, plain;
    ASSERT_EQ(prism->Mirror(DirectionType(1), 100, 0, mirrored.put()), S_OK);
    ASSERT_EQ(prism->Mirror(DirectionType(5), 100, 0, plain.put()), S_OK);
    QRectF b;
    objectOf<CKpMath3DMultiSurfacePrism>(mirrored.get())->GetBoundRect(&b);
    // A mirror about x = 100 takes x to 200 - x, so the sides change places: a box from 110 to 300
    // would go to -100 to 90.
    EXPECT_NEAR(b.left(), 200 - before.right(), 0.01);
    EXPECT_NEAR(b.right(), 200 - before.left(), 0.01);
    // A kind that is not mirrored still yields a copy, with its matrix unchanged.
    EXPECT_TRUE(sameMatrix(objectOf<CKpMath3DMultiSurfacePrism>(plain.get())->m_matrix, p->m_matrix));
    EXPECT_EQ(prism->Mirror(DirectionType(1), 100, 0, nullptr), E_FAIL);
    // The tetrahedron too.
    kp::ComPtr<IKpPrimitiveItem> tetra = make<CKpMath3DTetrahedral>();
    objectOf<CKpMath3DTetrahedral>(tetra.get())->setControlEvent(0, 5, 6);
    kp::ComPtr<IKpPrimitiveItem> tcopy;
    ASSERT_EQ(tetra->Clone(0, 0, tcopy.put()), S_OK);
    EXPECT_EQ(objectOf<CKpMath3DTetrahedral>(tcopy.get())->Corners()[0], QPoint(5, 6));
}

TEST(solids_later, APropertyBagSaveWritesTheMapByName) {
    kp::ComPtr<IKpPrimitiveItem> prism = make<CKpMath3DMultiSurfacePrism>();
    auto* p = objectOf<CKpMath3DMultiSurfacePrism>(prism.get());
    p->put_linemode(3);
    // Marks the item as needing a save, so that the cleared flag after the save below means
    // something.
    p->InitNewPropertyBag();
    EXPECT_TRUE(p->m_requiresSave);
    kp::solids::SolidPropertyBag bag;
    ASSERT_EQ(p->SavePropertyBag(&bag, true), S_OK);
    QStringList names;
    for (const auto& [name, value] : bag) names << name;
    // The order is part of the check: ten properties common to items come first, then the solid's
    // own from index 10 on, with the side count last at 14.
    EXPECT_EQ(names, (QStringList{"_cx", "_cy", "RectLeft", "RectTop", "RotateAngle", "XScale", "YScale", "Visiable",
                                  "LockIn", "InfiniteClone", QString::fromUtf8("画线模式"), QString::fromUtf8("填充颜色"),
                                  QString::fromUtf8("是否填充"), QString::fromUtf8("线的颜色"),
                                  QString::fromUtf8("边的数量")}));
    EXPECT_EQ(bag[0].second.vt(), VT_UI4);
    EXPECT_EQ(bag[10].second.i4(), 3);
    EXPECT_EQ(bag[14].second.i4(), 5);
    // The second argument of true asks for the flag to be cleared along with the save.
    EXPECT_FALSE(p->m_requiresSave);
    EXPECT_EQ(p->SavePropertyBag(nullptr, true), E_POINTER);
    kp::solids::SolidPropertyBag tetraBag;
    kp::ComPtr<IKpPrimitiveItem> tetra = make<CKpMath3DTetrahedral>();
    ASSERT_EQ(objectOf<CKpMath3DTetrahedral>(tetra.get())->SavePropertyBag(&tetraBag, false), S_OK);
    // One entry fewer than the prism, which is the side count.
    EXPECT_EQ(tetraBag.size(), 14);
}

// The rectangle is relative to the point where the drag began, so its corner is (0, 0) wherever
// the item is drawn on the page.
TEST(solids_later, ACreationDragBuildsTheSolidInItsRectangle) {
    for (const MultiOps& ops : kMulti) {
        SCOPED_TRACE(QString::fromUtf16(ops.type).toStdString());
        const bool prism = ops.type == kMulti[1].type;
        {
            kp::ComPtr<IKpPrimitiveItem> item = makeItem(QString::fromUtf16(ops.type));
            drawOut(item.get(), 300, 260);
            const auto& s = ops.solid(item.get());
            EXPECT_FALSE(s.m_creating);
            EXPECT_FALSE(s.m_model.isEmpty());
            // From (100, 100) to (300, 260): 200 wide and 160 high.
            if (!prism) EXPECT_EQ(s.m_rect, QRectF(0, 0, 200, 160));
        }
        if (prism) continue; // the prism has no minimum-size rule
        // A drag ending with a minimum rectangle under 20 falls back to 100 x 100.
        kp::ComPtr<IKpPrimitiveItem> item = makeItem(QString::fromUtf16(ops.type));
        // Only 5 by 8, well under the limit, so the drawn size is given up for the default.
        drawOut(item.get(), 105, 108);
        EXPECT_EQ(ops.solid(item.get()).m_rect, QRectF(0, 0, 100, 100));
        // Finish without a drag: the click's 100 x 100.
        kp::ComPtr<IKpPrimitiveItem> clicked = makeItem(QString::fromUtf16(ops.type));
        auto creator = kp::query<IKpCreator>(clicked.get());
        // No drag and no paint come between start and end, so the finishing step alone must supply
        // the size.
        creator->CreateStart(50, 50, 0, 1, 0);
        creator->CreateEnd(50, 50, 1, 1, 0);
        EXPECT_EQ(ops.solid(clicked.get()).m_rect, QRectF(0, 0, 100, 100));
        EXPECT_GT(count(paint(clicked.get()), dark), 100);
    }
}

// On the pyramid, record 15 holds the visible edges and 16 the hidden ones. Changing the line
// style must break up the first and leave the second as it was.
TEST(solids_later, HiddenEdgesAreDottedWhateverTheLineStyle) {
    kp::ComPtr<IKpPrimitiveItem> item = make<CKpMath3DMultiSurfacePyramid>();
    auto* p = objectOf<CKpMath3DMultiSurfacePyramid>(item.get());
    drawOut(item.get(), 300, 300);
    const int solid = subpaths(p->m_fillRegions[15].m_shape);
    const int hidden = subpaths(p->m_fillRegions[16].m_shape);
    EXPECT_GT(hidden, 10);
    for (int32_t mode : {1, 2, 3}) {
        p->put_linemode(mode);
        paint(item.get());
        // The drawn-through edges already count a few pieces, so the dashed ones are measured
        // against that number and not against zero.
        EXPECT_GT(subpaths(p->m_fillRegions[15].m_shape), solid + 10) << mode;
        EXPECT_EQ(subpaths(p->m_fillRegions[16].m_shape), hidden) << mode;
    }
    // A width of 0 or less dashes as width 1.
    p->put_linemode(0);
    paint(item.get());
    const ArtVpath* one = p->m_fillRegions[16].m_shape;
    // The coordinates are copied out because the next paint builds the shape again, after which
    // the old path must no longer be read.
    std::vector<double> xs;
    for (const ArtVpath* q = one; q->code != ART_END; ++q) xs.push_back(q->x);
    // Set on the field, with no put method in between, so the dashing itself has to cope with a
    // width of 0.
    p->m_solid.m_width = 0;
    paint(item.get());
    std::vector<double> zero;
    for (const ArtVpath* q = p->m_fillRegions[16].m_shape; q->code != ART_END; ++q) zero.push_back(q->x);
    EXPECT_EQ(xs, zero);
}

TEST(solids_later, ClickToFillOnAnEightSidedPyramidSeesTheFirstSixFaces) {
    kp::ComPtr<IKpPrimitiveItem> item = make<CKpMath3DMultiSurfacePyramid>();
    auto* p = objectOf<CKpMath3DMultiSurfacePyramid>(item.get());
    drawOut(item.get(), 300, 300);
    p->put_sideNum(8);
    paint(item.get());
    // Eight sides and the base. There are more faces than the six pick slots the loops below look
    // at.
    ASSERT_EQ(p->m_solid.FaceCount(), 9);
    // The slots share the regions' shapes by pointer, so they hold good only until the shapes are
    // built again.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(p->m_pickSlots[i].m_shape, p->m_fillRegions[i].m_shape) << i;
    for (int i = 0; i < 6; ++i) EXPECT_EQ(p->m_pickSlots[i].m_color, p->m_fillColor) << i;
    EXPECT_EQ(p->GetRegionFillState(2), 0);
    // Filling one face by a click sets the fill of the whole solid, as there is no fill for a
    // single face.
    p->SetRegionFillState(2, 1);
    EXPECT_EQ(p->m_solid.m_fill, 1);
}

TEST(solids_later, AFailedPrismUpdateKeepsPaintingTheLastShapes) {
    kp::ComPtr<IKpPrimitiveItem> item = make<CKpMath3DMultiSurfacePrism>();
    auto* p = objectOf<CKpMath3DMultiSurfacePrism>(item.get());
    drawOut(item.get(), 300, 300);
    const int before = count(paint(item.get()), dark);
    ASSERT_GT(before, 100);
    // No state can be decided: the top's first vertex is no number.
    p->m_solid.m_model[5].setY(std::nan(""));
    // A changed line mode makes the next paint update the shapes, and that update then meets the
    // bad vertex.
    p->put_linemode(1);
    const int after = count(paint(item.get()), dark);
    EXPECT_FALSE(p->m_lastUpdateOk);
    // Half the earlier count is asked for, which an emptied picture would not reach.
    EXPECT_GT(after, before / 2);
}

TEST(solids_later, HandleDragsReshapeThroughTheItem) {
    for (const MultiOps& ops : kMulti) {
        SCOPED_TRACE(QString::fromUtf16(ops.type).toStdString());
        kp::ComPtr<IKpPrimitiveItem> item = makeItem(QString::fromUtf16(ops.type));
        drawOut(item.get(), 300, 300);
        auto* art = dynamic_cast<CArtInnerObj*>(item.get());
        const QList<QPointF> model = ops.solid(item.get()).m_model;
        int32_t x = 0, y = 0;
        art->getControlEvent(0, &x, &y);
        art->setControlEvent(0, x + 30, y);
        // Without this the rectangle check below could pass on a drag that did nothing.
        EXPECT_NE(ops.solid(item.get()).m_model, model);
        // The creation rectangle is the minimum rectangle now.
        const KpArtRect r = ops.solid(item.get()).m_minRect;
        EXPECT_EQ(ops.solid(item.get()).m_rect, QRectF(r.left, r.top, r.right - r.left, r.bottom - r.top));
        // Handles at the ends of the 32-bit range.
        art->setControlEvent(0, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min());
        // The two ends lie 4294967295 apart, more than a 32-bit integer holds, so the reshaping
        // must work out its distances in a wider type to keep the vertices finite.
        art->setControlEvent(1, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
        paint(item.get());
        for (const QPointF& p : ops.solid(item.get()).m_model) EXPECT_TRUE(std::isfinite(p.x()) && std::isfinite(p.y()));
    }
}

TEST(solids_later, EveryLaterSolidPaints) {
    QImage sheet(4 * 300, 300, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    const char16_t* types[] = {CKpMath3DTetrahedral::kTypeName, CKpMath3DMultiSurfacePyramid::kTypeName,
                               CKpMath3DMultiSurfacePrism::kTypeName, CKpMath3DMultiSurfaceFrustumofPrism::kTypeName};
    for (int n = 0; n < 4; ++n) {
        kp::ComPtr<IKpPrimitiveItem> item = makeItem(QString::fromUtf16(types[n]));
        // The tetrahedron has usable corners from the start and is only shifted into view; the
        // others get their size from a drag.
        if (n > 0) drawOut(item.get(), 280, 290);
        else kp::query<IKpTransform>(item.get())->Translate(20, 20, 0);
        // Selected so that the handles appear on the sheet as well.
        item->put_StateType(StateSelect);
        const QImage image = paint(item.get(), 300, 300);
        EXPECT_GT(count(image, dark), 300) << n;
        QPainter painter(&sheet);
        painter.drawImage(n * 300, 0, image);
    }
    sheet.save(kptest::testOutputFile(QStringLiteral("later-solids.png")));
}

// Drawn out by the framework's creator and selected, the tetrahedron shows a
// green handle on each of its four corners.
TEST(solids_later, ADrawnOutTetrahedronShowsItsFourHandles) {
    kp::ComPtr<IKpPrimitiveItem> item = make<CKpMath3DTetrahedral>();
    auto* t = objectOf<CKpMath3DTetrahedral>(item.get());
    auto creator = kp::query<IKpCreator>(item.get());
    creator->CreateStart(100, 100, 0, 1, 0);
    creator->CreateDrag(200, 250, 1, 1, 0);
    creator->CreateEnd(220, 300, 2, 1, 0);
    item->put_StateType(StateSelect);
    const QImage image = paint(item.get());
    for (int i = 0; i < 4; ++i) {
        // The handle's place and the corner's are worked out from separate fields, so this catches
        // handles that no longer follow the corners after the creator has scaled or moved the
        // item.
        const QPointF at = t->m_matrix.map(QPointF(t->m_controlX[i], t->m_controlY[i]));
        const QPointF corner = t->m_matrix.map(QPointF(t->Corners()[size_t(i)]) + QPointF(t->m_originX, t->m_originY));
        EXPECT_NEAR(at.x(), corner.x(), 1.5) << i;
        EXPECT_NEAR(at.y(), corner.y(), 1.5) << i;
        // Must stop the test here, as reading a pixel outside the image gives no valid colour.
        ASSERT_TRUE(image.rect().contains(at.toPoint())) << i;
        // Opaque green with a level of 128, read at the very centre of the handle.
        EXPECT_EQ(image.pixel(at.toPoint()), 0xFF008000u) << i;
    }
}

// The select tool drags a handle through IKpAdjustments: the tetrahedron's
// corner follows the pointer.
TEST(solids_later, HandlesAreDraggedThroughTheAdjustments) {
    kp::ComPtr<IKpPrimitiveItem> item = make<CKpMath3DTetrahedral>();
    auto* t = objectOf<CKpMath3DTetrahedral>(item.get());
    kp::ComPtr<IKpAdjustments> adjustments = kp::query<IKpAdjustments>(item.get());
    ASSERT_TRUE(adjustments);
    int32_t count = 0;
    EXPECT_EQ(adjustments->GetAdjusterCount(&count), S_OK);
    EXPECT_EQ(count, 4);
    int32_t index = -1;
    // The corner itself is at (140, 0), so a press one pixel right and two below it must still
    // find the handle.
    ASSERT_EQ(adjustments->FindAdjuster(141, 2, &index), S_OK);
    EXPECT_EQ(index, 0);
    adjustments->BeginAdjust(0, 141, 2, 0);
    // Takes a distance and not a position: 140 - 20 gives 120 and 0 + 30 gives 30. Passing the
    // pointer's place would throw the corner far off.
    adjustments->Adjust(0, -20, 30, 0);
    adjustments->EndAdjust(0, 121, 32, 0);
    EXPECT_EQ(t->Corners()[0], QPoint(120, 30));
    kp::ComPtr<IKpPrimitiveItem> prism = make<CKpMath3DMultiSurfacePrism>();
    EXPECT_TRUE(kp::query<IKpAdjustments>(prism.get()));
}

namespace {
// The id is no part of the solid's shape or style, so it is taken out before two texts are
// compared.
QString withoutNetId(QString text) { return text.remove(QRegularExpression(QStringLiteral(" NetID=\"[^\"]*\""))); }
QRectF boxOf(IKpPrimitiveItem* item) {
    float x = 0, y = 0, w = 0, h = 0;
    item->GetBoundingBox(&x, &y, &w, &h);
    return QRectF(x, y, w, h);
}
} // namespace

// Drawn out to sizes whose centres are no float (a seventh of the drag),
// reshaped, saved, reopened and saved again: the same stored text and the
// same bounds, the frustum's bottom and top centres to the last digit.
TEST(solids_later, StoredTextAndBoundsStayTheSameThroughSaveAndReopen) {
    // The last end gives a drag of about 85.714 by 133.333, so already the size has no exact
    // binary form. Any value rounded on one way through the text would show as a changed digit.
    const QPointF ends[] = {{700, 700}, {341, 277}, {100 + 600.0 / 7, 100 + 400.0 / 3}};
    for (const MultiOps& ops : kMulti) {
        for (const QPointF& end : ends) {
            SCOPED_TRACE(QString::fromUtf16(ops.type).toStdString() + " to " + std::to_string(end.x()));
            kp::ComPtr<IKpPrimitiveItem> item = makeItem(QString::fromUtf16(ops.type));
            drawOut(item.get(), float(end.x()), float(end.y()));
            // Reshaped by handle 1 as the canvas drags it.
            kp::ComPtr<IKpAdjustments> adjust = kp::query<IKpAdjustments>(item.get());
            ASSERT_TRUE(adjust);
            adjust->BeginAdjust(1, 0, 0, 0);
            // Moved off the shape that the creation rectangle alone would give, so the reopened
            // item has to rely on what was stored.
            EXPECT_EQ(adjust->Adjust(1, 7, -11, 0), S_OK);
            adjust->EndAdjust(1, 0, 0, 0);
            paint(item.get());
            const QString first = withoutNetId(toText(item.get()));
            const QRectF box = boxOf(item.get());
            kp::ComPtr<IKpPrimitiveItem> read = makeItem(QString::fromUtf16(ops.type));
            kp::query<IKpStorage>(read.get())->FromString(first, loadBaseInformation);
            // Painted before it is saved again: a rebuild on the first paint would change the
            // second text.
            paint(read.get());
            // Compared as standard strings, which the test framework can print in full when they
            // differ.
            EXPECT_EQ(withoutNetId(toText(read.get())).toStdString(), first.toStdString());
            // The stored vertex lists keep six decimals: the bounds agree to them.
            const QRectF back = boxOf(read.get());
            EXPECT_NEAR(back.left(), box.left(), 1e-3);
            EXPECT_NEAR(back.top(), box.top(), 1e-3);
            EXPECT_NEAR(back.right(), box.right(), 1e-3);
            EXPECT_NEAR(back.bottom(), box.bottom(), 1e-3);
            const auto& s = ops.solid(item.get());
            const auto& r = ops.solid(read.get());
            // Given no tolerance, unlike the bounds: a small drift here would add up over repeated
            // saves.
            EXPECT_EQ(r.m_origin, s.m_origin);
            EXPECT_EQ(r.m_bottom, s.m_bottom);
            EXPECT_EQ(r.m_top, s.m_top);
        }
    }
}
