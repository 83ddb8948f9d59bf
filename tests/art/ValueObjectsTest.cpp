/*
 * Checks the reference-counted value objects for colour, RGB colour, point, size, rectangle and
 * font through their interfaces. Each object is made with create, and its typed interface sets and
 * reads the value. The shared interface IKpCustomTypeBase then writes it to XML, reads it back,
 * compares and clones it. The types differ in what they do with missing attributes and in the
 * result codes of IsEqual, and the expectations pin those differences down. The last test covers
 * creation inside an outer object that takes over reference counting.
 */
#include "art/KpValueObjects.h"

#include <gtest/gtest.h>

namespace {

using kp::ComPtr;
using kp::xml::Document;
using kp::xml::Element;

template <class T>
ComPtr<T> make() {
    return T::create();
}

// Asks the object for the interface that all value types share. The returned pointer holds its own
// reference, so it can be used as a temporary in one statement.
template <class T>
ComPtr<IKpCustomTypeBase> base(const ComPtr<T>& o) {
    // The type of o depends on T, so the word template is needed for the compiler to read the
    // angle bracket as the start of a type argument.
    return o.template as<IKpCustomTypeBase>();
}

// Goes through MainInterface because a class with several interfaces can contain more than one
// IUnknown, which makes a direct cast ambiguous. No reference is added, so the result is valid
// only while o lives.
template <class T>
IUnknown* unk(const ComPtr<T>& o) {
    return static_cast<IUnknown*>(static_cast<typename T::MainInterface*>(o.get()));
}

// Clones arrive as plain IUnknown, which has no MainInterface; this overload is chosen for them
// over the template.
IUnknown* unk(const ComPtr<IUnknown>& o) { return o.get(); }

// Joins the attributes in the order in which the element holds them, so a comparison with this
// text checks order as well as values.
QString attrs(const Element& e) {
    QStringList out;
    for (const auto& a : e.attributes()) out << a.name + "=" + a.value;
    return out.join(' ');
}

// Members are initialised in the order of declaration, so doc must stay before e, which is made
// from it.
struct Xml {
    Document doc;
    Element e = doc.createElement(QStringLiteral("V"));
};

TEST(ValueObjects, InitialValues) {
    auto c = make<CKpColor>();
    // Starts at a value other than the expected 0, so the check fails if the getter writes
    // nothing.
    unsigned char v = 1;
    c->get_Red(&v);
    EXPECT_EQ(v, 0);
    c->get_Alpha(&v);
    EXPECT_EQ(v, 255);
    auto r = make<CKpRect>();
    float f = 0;
    r->get_Right(&f);
    EXPECT_EQ(f, 10.0f);
    r->get_Left(&f);
    EXPECT_EQ(f, 0.0f);
    auto font = make<CKpFont>();
    EXPECT_EQ(font->getfn(), QStringLiteral("System"));
    auto rgb = make<CKpRGBColor>();
    EXPECT_EQ(rgb->geta(), 255);
    EXPECT_EQ(rgb->getType(), 201);
}

TEST(ValueObjects, ColourXmlForms) {
    auto c = make<CKpColor>();
    c->put_Alpha(128);
    c->put_Red(1);
    c->put_Green(2);
    c->put_Blue(3);
    Xml x;
    EXPECT_EQ(base(c)->ToXmlElement(x.doc, x.e, saveBaseInformation), S_OK);
    // The order is alpha, red, green, blue, and a comma follows the last number too.
    EXPECT_EQ(attrs(x.e), "COLOR=128,1,2,3,");
    auto d = make<CKpColor>();
    base(d)->FromXmlElement(x.doc, x.e, loadBaseInformation);
    EXPECT_EQ(d->geta(), 128);
    EXPECT_EQ(d->getb(), 3);

    auto rgb = make<CKpRGBColor>();
    rgb->put_Red(255);
    Xml y;
    base(rgb)->ToXmlElement(y.doc, y.e, saveBaseInformation);
    // The RGB colour writes three numbers and leaves its alpha out.
    EXPECT_EQ(attrs(y.e), "COLOR=255,0,0,");

    // Too few numbers, or none, leave the colour as it was; empty pieces are skipped.
    struct Case { QString text; unsigned char r, g, b, a; };
    // The text lists alpha first, while the expected values run red, green, blue, alpha. In the
    // third case the empty piece is dropped, which leaves 9, 8, 7, 6 as alpha, red, green, blue,
    // and the 5 is left over. In the fourth, 511 keeps its low byte, 255, and the unreadable x
    // counts as 0.
    const Case cases[] = {
        {QStringLiteral("<V COLOR='1,2'/>"), 1, 2, 3, 128},
        {QStringLiteral("<V/>"), 1, 2, 3, 128},
        {QStringLiteral("<V COLOR='9,,8,7,6,5,'/>"), 8, 7, 6, 9},
        {QStringLiteral("<V COLOR='511,x,1,2,'/>"), 0, 1, 2, 255},
    };
    for (const auto& k : cases) {
        auto e = make<CKpColor>();
        e->seta(128);
        e->setr(1);
        e->setg(2);
        e->setb(3);
        base(e)->FromXmlElement(Document(), Document::fromXml(k.text).documentElement(), loadBaseInformation);
        EXPECT_EQ(e->getr(), k.r) << k.text.toStdString();
        EXPECT_EQ(e->getg(), k.g) << k.text.toStdString();
        EXPECT_EQ(e->getb(), k.b) << k.text.toStdString();
        EXPECT_EQ(e->geta(), k.a) << k.text.toStdString();
    }
}

TEST(ValueObjects, PointSizeAndRectXmlForms) {
    auto p = make<CKpPoint>();
    Xml x;
    base(p)->ToXmlElement(x.doc, x.e, saveBaseInformation);
    // Coordinates of 0 are not written, so a fresh point gives an element without attributes.
    EXPECT_EQ(attrs(x.e), "");
    p->put_X(2.9f);
    float f = 0;
    p->get_X(&f);
    // The setter cuts the fraction off towards zero: 2.9 becomes 2 and -2.9 becomes -2, where
    // rounding down would give -3.
    EXPECT_EQ(f, 2.0f);
    p->put_X(-2.9f);
    p->get_X(&f);
    EXPECT_EQ(f, -2.0f);
    p->put_Y(7.5f);
    base(p)->ToXmlElement(x.doc, x.e, saveBaseInformation);
    EXPECT_EQ(attrs(x.e), "X=-2 Y=7");
    // Reading truncates through the setters.
    auto q = make<CKpPoint>();
    base(q)->FromXmlElement(Document(), Document::fromXml("<V X='3.75' Y='-1.5'/>").documentElement(),
                            loadBaseInformation);
    EXPECT_EQ(q->getx(), 3);
    EXPECT_EQ(q->gety(), -1);
    base(q)->FromXmlElement(Document(), Document::fromXml("<V/>").documentElement(), loadBaseInformation);
    // A missing X sets the coordinate to 0 and does not keep the 3 read before, unlike a colour,
    // which stays as it was.
    EXPECT_EQ(q->getx(), 0);

    auto s = make<CKpSize>();
    s->put_X(640);
    s->put_Y(480);
    Xml y;
    base(s)->ToXmlElement(y.doc, y.e, saveBaseInformation);
    EXPECT_EQ(attrs(y.e), "X=640 Y=480");

    auto r = make<CKpRect>();
    r->put_Left(1.5f);
    r->put_Top(-2.25f);
    r->put_Right(30);
    r->put_Bottom(0);
    Xml z;
    base(r)->ToXmlElement(z.doc, z.e, saveBaseInformation);
    // The rectangle keeps fractions and writes a bottom of 0 as well. That is needed because a
    // missing B leaves the bottom alone, and a fresh rectangle would then read back as 10.
    EXPECT_EQ(attrs(z.e), "L=1.5 R=30 T=-2.25 B=0");
    auto r2 = make<CKpRect>();
    base(r2)->FromXmlElement(z.doc, z.e, loadBaseInformation);
    VARIANT_BOOL eq = 0;
    base(r2)->IsEqual(unk(r), &eq);
    EXPECT_EQ(eq, VARIANT_TRUE);
    // An element with the three original attributes only keeps the bottom.
    auto r3 = make<CKpRect>();
    base(r3)->FromXmlElement(Document(), Document::fromXml("<V L='1' R='2' T='3'/>").documentElement(),
                             loadBaseInformation);
    r3->get_Bottom(&f);
    EXPECT_EQ(f, 10.0f);
    r3->get_Top(&f);
    EXPECT_EQ(f, 3.0f);
}

// The answer of IsEqual is in the flag, not in the result code. Points give E_FAIL whether or not
// they match, and colours give S_OK when they differ and E_FAIL when they are equal, so a caller
// that tests only the result is misled.
TEST(ValueObjects, IsEqualFlagsAndResults) {
    auto p1 = make<CKpPoint>(), p2 = make<CKpPoint>();
    p1->put_X(4);
    p2->put_X(4);
    VARIANT_BOOL eq = 0;
    EXPECT_EQ(base(p1)->IsEqual(unk(p2), &eq), E_FAIL);
    EXPECT_EQ(eq, VARIANT_TRUE);
    p2->put_Y(1);
    EXPECT_EQ(base(p1)->IsEqual(unk(p2), &eq), E_FAIL);
    EXPECT_EQ(eq, VARIANT_FALSE);

    auto c1 = make<CKpColor>(), c2 = make<CKpColor>();
    c2->put_Green(9);
    // The flag is preset to the opposite of the expected answer, so an untouched flag would be
    // noticed.
    eq = VARIANT_TRUE;
    EXPECT_EQ(base(c1)->IsEqual(unk(c2), &eq), S_OK);
    EXPECT_EQ(eq, VARIANT_FALSE);
    c2->put_Green(0);
    EXPECT_EQ(base(c1)->IsEqual(unk(c2), &eq), E_FAIL);
    EXPECT_EQ(eq, VARIANT_TRUE);

    // Another kind of object: flag false, E_FAIL.
    eq = VARIANT_TRUE;
    EXPECT_EQ(base(c1)->IsEqual(unk(p1), &eq), E_FAIL);
    EXPECT_EQ(eq, VARIANT_FALSE);
    eq = VARIANT_TRUE;
    EXPECT_EQ(base(p1)->IsEqual(nullptr, &eq), E_FAIL);
    EXPECT_EQ(eq, VARIANT_FALSE);

    auto s1 = make<CKpSize>(), s2 = make<CKpSize>();
    EXPECT_EQ(base(s1)->IsEqual(unk(s2), &eq), E_FAIL);
    EXPECT_EQ(eq, VARIANT_TRUE);
    auto g1 = make<CKpRGBColor>(), g2 = make<CKpRGBColor>();
    g2->seta(3); // alpha is not compared
    EXPECT_EQ(base(g1)->IsEqual(unk(g2), &eq), E_FAIL);
    EXPECT_EQ(eq, VARIANT_TRUE);
    auto r1 = make<CKpRect>(), r2 = make<CKpRect>();
    // The nearest float is one step above 10, about 0.00000095 more, so these rectangles are equal
    // only within a tolerance.
    r2->put_Bottom(10.0000005f);
    EXPECT_EQ(base(r1)->IsEqual(unk(r2), &eq), E_FAIL);
    EXPECT_EQ(eq, VARIANT_TRUE);
    r2->put_Bottom(11);
    base(r1)->IsEqual(unk(r2), &eq);
    EXPECT_EQ(eq, VARIANT_FALSE);

    auto f1 = make<CKpFont>(), f2 = make<CKpFont>();
    // The font does not compare at all: it returns E_FAIL and leaves the flag alone, so the
    // arbitrary 5 must survive.
    eq = 5;
    EXPECT_EQ(base(f1)->IsEqual(unk(f2), &eq), E_FAIL);
    EXPECT_EQ(eq, 5);
}

TEST(ValueObjects, CloneCopiesTheValue) {
    auto c = make<CKpColor>();
    c->put_Red(10);
    c->put_Alpha(20);
    ComPtr<IUnknown> copy;
    ASSERT_EQ(base(c)->Clone(copy.put()), S_OK);
    auto cc = copy.as<IKpColor>();
    ASSERT_TRUE(cc);
    unsigned char v = 0;
    cc->get_Red(&v);
    EXPECT_EQ(v, 10);
    cc->get_Alpha(&v);
    EXPECT_EQ(v, 20);
    // The copy has to be a separate object and not another reference to the first one.
    EXPECT_NE(static_cast<IKpColor*>(c.get()), cc.get());

    auto rgb = make<CKpRGBColor>();
    rgb->put_Blue(77);
    rgb->seta(5);
    ComPtr<IUnknown> rc;
    ASSERT_EQ(base(rgb)->Clone(rc.put()), S_OK);
    intptr_t addr = 0;
    // The address is a raw pointer to the implementing object. The temporary interface is released
    // at the end of this statement, and rc keeps the object alive for the reads below.
    ASSERT_EQ(rc.as<IKpCustomTypeBase>()->GetObjectPtr(&addr), S_OK);
    auto* object = reinterpret_cast<CKpRGBColor*>(addr);
    EXPECT_EQ(object->getb(), 77);
    // The clone does not take over alpha: the source had 5 and the copy has the initial 255.
    EXPECT_EQ(object->geta(), 255);

    auto p = make<CKpPoint>();
    p->put_X(-3);
    p->put_Y(8);
    ComPtr<IUnknown> pc;
    base(p)->Clone(pc.put());
    VARIANT_BOOL eq = 0;
    base(p)->IsEqual(unk(pc), &eq);
    EXPECT_EQ(eq, VARIANT_TRUE);

    auto r = make<CKpRect>();
    r->put_Bottom(-4);
    ComPtr<IUnknown> rcopy;
    base(r)->Clone(rcopy.put());
    float f = 0;
    rcopy.as<IKpRect>()->get_Bottom(&f);
    EXPECT_EQ(f, -4.0f);

    auto font = make<CKpFont>();
    ComPtr<IUnknown> none;
    // Cloning and both XML directions are refused by the font, and the output pointer and the
    // element stay empty.
    EXPECT_EQ(base(font)->Clone(none.put()), E_FAIL);
    EXPECT_FALSE(none);
    Xml x;
    EXPECT_EQ(base(font)->ToXmlElement(x.doc, x.e, saveBaseInformation), E_FAIL);
    EXPECT_EQ(x.e.attributeCount(), 0);
    EXPECT_EQ(base(font)->FromXmlElement(x.doc, x.e, loadBaseInformation), E_FAIL);
    ASSERT_EQ(base(font)->GetObjectPtr(&addr), S_OK);
    EXPECT_EQ(reinterpret_cast<CKpFont*>(addr), font.get());
    EXPECT_EQ(reinterpret_cast<CKpFont*>(addr)->geth(), -2);
}

TEST(ValueObjects, AggregationHandsOutTheInnerUnknown) {
    // A minimal outer object that only counts references.
    struct Outer : IUnknown {
        // Starts at 1 for the reference of its creator, so a count of 2 later means exactly one
        // more.
        ULONG refs = 1;
        HRESULT QueryInterface(const IID&, void** out) override {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        ULONG AddRef() override { return ++refs; }
        ULONG Release() override { return --refs; }
    } outer;
    void* inner = nullptr;
    // An aggregated object must be asked for IUnknown at creation, since that is how the outer
    // object gets hold of the inner one's own unknown.
    ASSERT_EQ(CKpPoint::CreateInstance(&outer, kp::iidOf<IUnknown>(), &inner), S_OK);
    auto* unknown = static_cast<IUnknown*>(inner);
    void* point = nullptr;
    // The outer object refuses every query, so success here shows that the inner unknown looks up
    // its interfaces itself.
    ASSERT_EQ(unknown->QueryInterface(kp::iidOf<IKpPoint>(), &point), S_OK);
    EXPECT_EQ(outer.refs, 2u); // the interface's reference goes to the outer object
    static_cast<IKpPoint*>(point)->Release();
    // The point interface was counted on the outer object, so the inner unknown has just the
    // reference from creation, and this release brings it to 0.
    EXPECT_EQ(unknown->Release(), 0u);
    void* refused = reinterpret_cast<void*>(1);
    EXPECT_EQ(CKpColor::CreateInstance(&outer, kp::iidOf<IKpColor>(), &refused), CLASS_E_NOAGGREGATION);
}

} // namespace
