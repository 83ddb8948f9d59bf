/*
 * Checks the canvas point and colour objects through their COM-style interfaces: creation, writing
 * to and reading from XML attributes, comparison and cloning. Two helpers hand each test an object
 * it owns, and the tests then ask that object for IKpCustomTypeBase to reach the behaviour both
 * kinds share. The value-type point and colour serve as a contrast where the two families differ
 * or must agree. Steps inside a test build on each other, since elements and result variables are
 * reused.
 */
#include "art/KpValueObjects.h"
#include "canvas/items/KpCanvasColor.h"
#include "canvas/items/KpCanvasPoint.h"

#include <gtest/gtest.h>

namespace {

using kp::ComPtr;
using kp::xml::Document;
using kp::xml::Element;

// Takes over the reference that creation returned instead of adding one, which is why the first
// test can expect a count of exactly 1.
ComPtr<CKpCanvasPoint> point(float x, float y) {
    CKpCanvasPoint* p = nullptr;
    EXPECT_EQ(CreateCanvasPoint(&p), S_OK);
    p->put_X(x);
    p->put_Y(y);
    return ComPtr<CKpCanvasPoint>::adopt(p);
}

ComPtr<CKpCanvasColor> color() {
    CKpCanvasColor* c = nullptr;
    EXPECT_EQ(CreateCanvasColor(&c), S_OK);
    return ComPtr<CKpCanvasColor>::adopt(c);
}

// The parameter type fixes the route to IUnknown: the object is first seen as its IKpPoint or
// IKpColor, and IsEqual receives the IUnknown of that interface.
IUnknown* unk(IKpPoint* p) { return p; }
IUnknown* unk(IKpColor* c) { return c; }

TEST(CanvasValues, CreationRefusesANullOutPointer) {
    EXPECT_EQ(CreateCanvasPoint(nullptr), E_INVALIDARG);
    EXPECT_EQ(CreateCanvasColor(nullptr), E_INVALIDARG);
    auto p = point(0, 0);
    EXPECT_EQ(p->refCount(), 1u);
    // Not aggregatable.
    struct Outer : IUnknown {
        // The outer object lives on the stack, so the counts below are fixed numbers and nothing
        // is ever deleted.
        HRESULT QueryInterface(const IID&, void** o) override { *o = nullptr; return E_NOINTERFACE; }
        ULONG AddRef() override { return 2; }
        ULONG Release() override { return 1; }
    } outer;
    void* out = nullptr;
    // COM asks for IUnknown when aggregating, so the identifier is a valid one and the refusal is
    // down to the outer pointer.
    EXPECT_EQ(CKpCanvasPoint::CreateInstance(&outer, kp::iidOf<IUnknown>(), &out), CLASS_E_NOAGGREGATION);
}

TEST(CanvasValues, PointKeepsFloatsAndWritesXY) {
    // Both numbers are exact in binary, so they can be compared with == and have a short decimal
    // text.
    auto p = point(2.75f, -0.5f);
    float x = 0;
    p->get_X(&x);
    EXPECT_EQ(x, 2.75f); // unlike the value-type point, no truncation
    Document doc;
    Element e = doc.createElement(QStringLiteral("P"));
    auto base = p.as<IKpCustomTypeBase>();
    ASSERT_TRUE(base);
    base->ToXmlElement(doc, e, saveBaseInformation);
    EXPECT_EQ(e.attribute(QStringLiteral("X")).value_or(QString()), QStringLiteral("2.75"));
    EXPECT_EQ(e.attribute(QStringLiteral("Y")).value_or(QString()), QStringLiteral("-0.5"));
    // Starts at 9,9, different in both coordinates, so equality afterwards shows that X and Y were
    // both read.
    auto q = point(9, 9);
    q.as<IKpCustomTypeBase>()->FromXmlElement(doc, e, loadBaseInformation);
    VARIANT_BOOL eq = 0;
    q.as<IKpCustomTypeBase>()->IsEqual(unk(p.get()), &eq);
    EXPECT_EQ(eq, VARIANT_TRUE);
    // Zero values are left out and absent ones read as 0.
    auto z = point(0, 0.0000005f);
    Element f = doc.createElement(QStringLiteral("P"));
    z.as<IKpCustomTypeBase>()->ToXmlElement(doc, f, saveBaseInformation);
    EXPECT_EQ(f.attributeCount(), 0);
    // q still holds 2.75 and -0.5 here, so the 0 shows that a missing attribute resets the
    // coordinate rather than leaving it.
    q.as<IKpCustomTypeBase>()->FromXmlElement(doc, f, loadBaseInformation);
    q->get_X(&x);
    EXPECT_EQ(x, 0.0f);
}

TEST(CanvasValues, PointComparisonAcceptsAnyIKpPoint) {
    auto p = point(4, 5);
    VARIANT_BOOL eq = 0;
    // Floats near 4 are about 0.00000048 apart, so this is stored as the next float above 4. An
    // exact comparison would call the points different; the tolerance accepts it, while 0.01 below
    // is too much.
    auto near = point(4.0000005f, 5);
    p.as<IKpCustomTypeBase>()->IsEqual(unk(near.get()), &eq);
    EXPECT_EQ(eq, VARIANT_TRUE);
    auto far = point(4.01f, 5);
    p.as<IKpCustomTypeBase>()->IsEqual(unk(far.get()), &eq);
    EXPECT_EQ(eq, VARIANT_FALSE);
    // The value-type server's point answers the same interface identifier.
    auto other = CKpPoint::create();
    other->put_X(4);
    other->put_Y(5);
    p.as<IKpCustomTypeBase>()->IsEqual(static_cast<IKpPoint*>(other.get()), &eq);
    EXPECT_EQ(eq, VARIANT_TRUE);
    auto c = color();
    // Set to true beforehand so that the false result must have been written by the call.
    eq = VARIANT_TRUE;
    p.as<IKpCustomTypeBase>()->IsEqual(unk(c.get()), &eq);
    EXPECT_EQ(eq, VARIANT_FALSE);
    eq = VARIANT_TRUE;
    p.as<IKpCustomTypeBase>()->IsEqual(nullptr, &eq);
    EXPECT_EQ(eq, VARIANT_FALSE);
}

TEST(CanvasValues, ColourIsWhiteWhenMadeAndWritesItsFourBytes) {
    auto c = color();
    Document doc;
    Element e = doc.createElement(QStringLiteral("C"));
    c.as<IKpCustomTypeBase>()->ToXmlElement(doc, e, saveBaseInformation);
    EXPECT_EQ(e.attribute(QStringLiteral("COLOR")).value_or(QString()), QStringLiteral("255,255,255,255,"));
    auto v = CKpColor::create(); // the value-type colour starts opaque black
    Element f = doc.createElement(QStringLiteral("C"));
    v.as<IKpCustomTypeBase>()->ToXmlElement(doc, f, saveBaseInformation);
    EXPECT_EQ(f.attribute(QStringLiteral("COLOR")).value_or(QString()), QStringLiteral("255,0,0,0,"));

    // Four different bytes, so swapped channels would show: 0x80 is alpha 128, 0x10 red 16, 0x20
    // green 32 and 0x30 blue 48. The text keeps that order and ends in a comma.
    c->setArgb(0x80102030u);
    unsigned char b = 0;
    c->get_Alpha(&b);
    EXPECT_EQ(b, 0x80);
    c->get_Red(&b);
    EXPECT_EQ(b, 0x10);
    c->get_Blue(&b);
    EXPECT_EQ(b, 0x30);
    // Writes to the element that already holds the white colour, so the attribute must be
    // replaced.
    c.as<IKpCustomTypeBase>()->ToXmlElement(doc, e, saveBaseInformation);
    EXPECT_EQ(e.attribute(QStringLiteral("COLOR")).value_or(QString()), QStringLiteral("128,16,32,48,"));
    // Read back, and a short list leaves the colour unchanged.
    auto d = color();
    d.as<IKpCustomTypeBase>()->FromXmlElement(doc, e, loadBaseInformation);
    VARIANT_BOOL eq = 0;
    d.as<IKpCustomTypeBase>()->IsEqual(unk(c.get()), &eq);
    EXPECT_EQ(eq, VARIANT_TRUE);
    d.as<IKpCustomTypeBase>()->FromXmlElement(Document(), Document::fromXml("<C COLOR='1,2,3,'/>").documentElement(),
                                              loadBaseInformation);
    d.as<IKpCustomTypeBase>()->IsEqual(unk(c.get()), &eq);
    EXPECT_EQ(eq, VARIANT_TRUE);
    // Guards the two checks above: a comparison that said true to everything would fail here.
    auto white = color();
    d.as<IKpCustomTypeBase>()->IsEqual(unk(white.get()), &eq);
    EXPECT_EQ(eq, VARIANT_FALSE);
}

TEST(CanvasValues, CloneAndObjectPointer) {
    auto p = point(1.5f, 2.5f);
    ComPtr<IUnknown> copy;
    ASSERT_EQ(p.as<IKpCustomTypeBase>()->Clone(copy.put()), S_OK);
    intptr_t addr = 0;
    copy.as<IKpCustomTypeBase>()->GetObjectPtr(&addr);
    // The address is that of the object itself, so the cast holds only because a clone has the
    // same class as its source.
    auto* q = reinterpret_cast<CKpCanvasPoint*>(addr);
    ASSERT_NE(q, p.get());
    float y = 0;
    q->get_Y(&y);
    EXPECT_EQ(y, 2.5f);
    auto c = color();
    // A new colour has green 255, so reading 7 from the clone shows that the value was carried
    // over.
    c->put_Green(7);
    ComPtr<IUnknown> cc;
    ASSERT_EQ(c.as<IKpCustomTypeBase>()->Clone(cc.put()), S_OK);
    unsigned char g = 0;
    cc.as<IKpColor>()->get_Green(&g);
    EXPECT_EQ(g, 7);
    c.as<IKpCustomTypeBase>()->GetObjectPtr(&addr);
    EXPECT_EQ(reinterpret_cast<CKpCanvasColor*>(addr), c.get());
}

} // namespace
