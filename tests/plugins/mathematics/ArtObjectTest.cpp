// The art-object base of the formula item and the whiteboard shapes: its
// storage with the "ArtInner_" attributes and the legacy archive.
#include "plugins/mathematics/framework/KpDisciplineObject.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct IKpTestShape : IKpItemProperties {};

// The smallest concrete kind that can be created. Painting, hit testing and bounds succeed with
// empty answers, while Clone and Mirror report E_NOTIMPL, so the test below exercises only what
// the base class does.
class CKpTestShape : public CIWBBaseObject<CKpTestShape, IKpTestShape> {
public:
    CKpTestShape() { m_typeName = QStringLiteral("KpTestShape"); }
    HRESULT PerformItemPaint(QPainter*, float, float, float, float) override { return S_OK; }
    HRESULT Clone(float, float, IKpPrimitiveItem**) override { return E_NOTIMPL; }
    HRESULT Mirror(DirectionType, float, float, IKpPrimitiveItem**) override { return E_NOTIMPL; }
    // The out pointer may be null; the result is S_OK either way.
    HRESULT HitTest(float, float, VARIANT_BOOL* r) override {
        if (r) *r = VARIANT_FALSE;
        return S_OK;
    }
    HRESULT GetBoundRect(QRectF* r) override {
        if (r) *r = QRectF();
        return S_OK;
    }
};

} // namespace
// The unnamed namespace is closed before this line and reopened after it, so the macro expands at
// global scope.
KP_DECLARE_IID(IKpTestShape, "3C0E52A1-7D44-4B8F-A1C6-94E2D7B05F13")

namespace {

TEST(ArtObject, WritesAndReadsItsArtPart) {
    auto shape = CKpTestShape::create();
    ASSERT_TRUE(shape);
    shape->m_text = QStringLiteral("x");
    // This clears the text set just above, so the placement is set only afterwards.
    shape->initObject();
    EXPECT_TRUE(shape->m_text.isEmpty());
    EXPECT_TRUE(shape->m_beingCreated);
    shape->setCenterPointX(40);
    shape->setRotateV(90);
    shape->setXScale(3.0);
    shape->setYScale(2.0);
    QString xml;
    static_cast<IKpStorage*>(shape.get())->ToString(saveBaseInformation, &xml);
    EXPECT_TRUE(xml.contains(QStringLiteral("ArtInner_CenterPointX=\"40\""))) << xml.toStdString();

    auto back = CKpTestShape::create();
    kp::xml::Result result;
    kp::xml::Document doc = kp::xml::Document::fromXml(xml, &result);
    // A failed parse ends the test here, because the document's root element is used next.
    ASSERT_TRUE(result);
    EXPECT_EQ(back->ItemFromXmlElement(doc, doc.documentElement(), loadBaseInformation), S_OK);
    EXPECT_EQ(back->getCenterPointX(), 40);
    // The setter takes degrees and the member holds radians with the opposite sign: 90 comes back
    // as -pi/2.
    EXPECT_NEAR(back->m_rotation, -M_PI / 2, 1e-6);
    EXPECT_DOUBLE_EQ(back->getXScale(), 2.0); // both zooms the smaller one
    EXPECT_DOUBLE_EQ(back->getYScale(), 2.0);
    EXPECT_DOUBLE_EQ(back->m_zoomX, 2.0);
    EXPECT_FLOAT_EQ(back->m_zoomAtBegin, 2.0f);

    // The legacy archive: S_FALSE; a broken one is read as a current element.
    CArtInnerObj placement;
    placement.setCenterPointX(7);
    QByteArray bytes;
    KpArchive ar(&bytes);
    placement.serializeClass(ar);
    kp::xml::Element e = doc.createElement(QStringLiteral("KpTestShape"));
    e.setAttribute("artobject", QString::fromLatin1(bytes.toBase64()));
    auto legacy = CKpTestShape::create();
    // S_FALSE marks a successful read from the archive.
    EXPECT_EQ(legacy->ItemFromXmlElement(doc, e, loadBaseInformation), S_FALSE);
    EXPECT_EQ(legacy->getCenterPointX(), 7);
    // The bytes are cut before encoding, so the text is still well-formed Base64 and fails only as
    // a short record. The center then comes from the attribute, 9, and not from the archive's 7.
    e.setAttribute("artobject", QString::fromLatin1(bytes.left(20).toBase64()));
    e.setAttribute("ArtInner_CenterPointX", "9");
    auto broken = CKpTestShape::create();
    EXPECT_EQ(broken->ItemFromXmlElement(doc, e, loadBaseInformation), S_OK);
    EXPECT_EQ(broken->getCenterPointX(), 9);
}

} // namespace
