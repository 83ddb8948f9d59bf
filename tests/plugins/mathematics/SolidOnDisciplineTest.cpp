// The solids over the discipline item base, as the maths item classes will
// put them: the base's painting builds their paths, its fill clicks find and
// fill their faces, and its adjusters drive their handles (a press and
// release without moving changes nothing).
#include "plugins/mathematics/framework/KpDisciplineObject.h"
#include "plugins/mathematics/solids/KpSolidRound.h"
#include "plugins/mathematics/solids/KpSolidStraight.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

struct IKpTestSolidCube : IKpItemProperties {};
KP_DECLARE_IID(IKpTestSolidCube, "2B9C7E51-6A1D-4F3B-8E27-5D0C4A9B1F36")
struct IKpTestSolidCone : IKpItemProperties {};
KP_DECLARE_IID(IKpTestSolidCone, "7D41A2C8-3E5F-4B69-A1D0-8C2F6E9B4A17")

namespace {

template <class Item, class I, template <class> class Solid>
class TestSolidItem : public Solid<CDisciplineObject<Item, I>> {
public:
    TestSolidItem() { this->InitArt(); }
    HRESULT Clone(float, float, IKpPrimitiveItem** copy) override {
        if (copy) *copy = nullptr;
        return E_NOTIMPL;
    }
    HRESULT Mirror(DirectionType, float, float, IKpPrimitiveItem** copy) override {
        if (copy) *copy = nullptr;
        return E_NOTIMPL;
    }
};

class CKpTestSolidCube : public TestSolidItem<CKpTestSolidCube, IKpTestSolidCube, kp::solids::KpSolidCube> {
public:
    static constexpr char16_t kTypeName[] = u"KpTestSolidCube";
    CKpTestSolidCube() { m_typeName = QString::fromUtf16(kTypeName); }
};
class CKpTestSolidCone : public TestSolidItem<CKpTestSolidCone, IKpTestSolidCone, kp::solids::KpSolidCone> {
public:
    static constexpr char16_t kTypeName[] = u"KpTestSolidCone";
    CKpTestSolidCone() { m_typeName = QString::fromUtf16(kTypeName); }
};

} // namespace

TEST(SolidOnDiscipline, CubeIsPaintedPickedFilledAndAdjusted) {
    kp::ComPtr<CKpTestSolidCube> cube = CKpTestSolidCube::create();
    ASSERT_TRUE(cube);
    cube->setControlEvent(CArtInnerObj::HandleCenter, 100, 150);
    cube->setControlEvent(CArtInnerObj::HandleRotateCenter, 0, 0);
    QImage image(300, 300, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    cube->Paint(&painter);
    painter.end();
    ASSERT_NE(cube->m_fillRegions[0].m_shape, nullptr);

    // The fill tool: the base centre names the base; filling face 3 with the
    // switch on fills face 3 only.
    cube->m_extendHatch = true;
    QString name;
    ASSERT_EQ(cube->QueryPropertyAt(100, 150, QString(), &name), S_OK);
    EXPECT_EQ(name, QStringLiteral("FillRegion0"));
    EXPECT_EQ(cube->ApplyProperty(QStringLiteral("FillRegion3 Fill=1"), QStringLiteral("BrushTypeSolidColor"),
                                  QString(), nullptr),
              S_OK);
    EXPECT_EQ(cube->m_solid.m_fill[3], 1);
    EXPECT_EQ(cube->m_solid.m_fill[0], 0);

    // The adjusters: a press and release without moving leaves a and the
    // angle; a real drag of handle 0 grows a.
    for (int32_t handle = 0; handle < 2; ++handle) {
        const float x = float(cube->m_controlX[handle]), y = float(cube->m_controlY[handle]);
        ASSERT_EQ(cube->StartAdjust(0, x, y, 0), S_OK);
        EXPECT_EQ(cube->Adjust(handle, 0, 0, 0), S_OK);
        cube->EndAdjust(0, x, y, 0);
        cube->m_solid.EndHandleDrag();
        EXPECT_EQ(cube->m_solid.m_mw, 100) << handle;
        EXPECT_EQ(cube->m_solid.m_angle, 0) << handle;
    }
    EXPECT_EQ(cube->Adjust(0, 20, 0, 0), S_OK);
    EXPECT_GT(cube->m_solid.m_mw, 130);
}

TEST(SolidOnDiscipline, ConeKeepsItsRecordLayout) {
    kp::ComPtr<CKpTestSolidCone> cone = CKpTestSolidCone::create();
    ASSERT_TRUE(cone);
    EXPECT_EQ(cone->m_fillRegions.size(), 3u);
    cone->setControlEvent(CArtInnerObj::HandleCenter, 100, 150);
    QImage image(300, 300, QImage::Format_ARGB32);
    QPainter painter(&image);
    cone->Paint(&painter);
    QString name;
    ASSERT_EQ(cone->QueryPropertyAt(100, 140, QString(), &name), S_OK);
    EXPECT_EQ(name, QStringLiteral("FillRegion0"));
}
