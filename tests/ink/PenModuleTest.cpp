// The pen family through the built Inkrill.so and a real presentation: each
// stroke type made by type name through its module and read back from a
// slide's XML, and the texture pen putting its stroke at the end of the
// active slide's items.
#include "canvas/document/KpPresentation.h"
#include "canvas/document/KpSlide.h"
#include "canvas/document/KpSlides.h"
#include "canvas/items/KpPrimitiveItems.h"
#include "helpers/KpHelperSystem.h"
#include "interfaces/IKpCreator.h"
#include "interfaces/IKpModule.h"
#include "interfaces/IKpStroke.h"
#include "tests/support/KpTestApp.h"

#include <gtest/gtest.h>

namespace {

kp::ComPtr<IKpModule> inkModule(const QString& name) {
    void* out = nullptr;
    EXPECT_EQ(KpHelperSystem::CreateObjectFromModule("Inkrill.dll", name, &out), S_OK) << name.toStdString();
    kp::ComPtr<IKpModule> m;
    *m.put() = static_cast<IKpModule*>(out);
    return m;
}

void drawInto(IKpPrimitiveItem* item) {
    kp::ComPtr<IKpCreator> c = kp::query<IKpCreator>(item);
    ASSERT_TRUE(c);
    c->CreateStart(100, 100, 0, 0.5f, 0);
    for (int i = 1; i < 20; ++i) c->CreateDrag(100 + 5.0f * i, 100 + (i % 4) * 3.0f, uint64_t(10 * i), 0.5f, 0);
    c->CreateEnd(200, 100, 200, 0.5f, 0);
}

} // namespace

TEST(PenFamily, EachStrokeTypeIsMadeByNameAndReadBackFromTheSlide) {
    kptest::ensureGuiApp();
    CKpSlide::SetScreenSize(1024, 768);
    const struct {
        const char* module;
        const char* type;
    } cases[] = {
        {"Inkrill.KpModuleBrush", "KpBrushStroke"},
        {"Inkrill.KpModuleBrush", "KpBrushStrokeVelocity"},
        {"Inkrill.KpModuleCombine", "KpCombineStroke"},
        {"Inkrill.KpModuleFluorescent", "KpFluorescentStroke"},
        {"Inkrill.KpModuleTexture", "KpStrokeTexture"},
    };
    for (const auto& c : cases) {
        const QString type = QString::fromLatin1(c.type);
        kp::ComPtr<CKpPresentation> presentation = CKpPresentation::create();
        kp::ComPtr<IKpModule> m = inkModule(QString::fromLatin1(c.module));
        m->PutPresentation(static_cast<IKpPresentation*>(presentation.get()));
        presentation->AddItemBuilder(m.get());
        kp::ComPtr<IKpPrimitiveItem> item;
        ASSERT_EQ(presentation->CreateItemByName(type, item.put()), S_OK) << c.type;
        ASSERT_TRUE(item);
        drawInto(item.get());
        ASSERT_EQ(presentation->slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr), S_OK);
        CKpSlide* slide = presentation->slides()->activeSlide();
        slide->itemList()->AddPrimitiveItem(-1, item.get(), 0);
        const QString xml = slide->GetXml(saveBaseInformation);
        EXPECT_TRUE(xml.contains(QStringLiteral("<") + type + QLatin1Char(' '))) << c.type;

        kp::ComPtr<CKpPresentation> reader = CKpPresentation::create();
        reader->AddItemBuilder(m.get());
        ASSERT_EQ(reader->slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr), S_OK);
        CKpSlide* back = reader->slides()->activeSlide();
        ASSERT_EQ(back->LoadXml(xml, loadBaseInformation), S_OK) << c.type;
        ULONG count = 0;
        back->itemList()->get_Count(&count);
        ASSERT_EQ(count, 1u) << c.type;
        kp::ComPtr<IKpPrimitiveItem> read;
        back->itemList()->Item(KpVariant(int32_t(0)), read.put());
        QString readType;
        read->get_Type(&readType);
        EXPECT_EQ(readType, type);
        kp::ComPtr<IKpStroke> stroke = kp::query<IKpStroke>(read.get());
        ASSERT_TRUE(stroke);
        LONG points = 0;
        stroke->GetPointsCount(&points);
        EXPECT_EQ(points, 21) << c.type;
        presentation->finalRelease();
        reader->finalRelease();
    }
}

TEST(PenFamily, TheTexturePenPutsItsStrokeAtTheEndOfTheActiveSlide) {
    kptest::ensureGuiApp();
    CKpSlide::SetScreenSize(1024, 768);
    kp::ComPtr<CKpPresentation> presentation = CKpPresentation::create();
    ASSERT_EQ(presentation->slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr), S_OK);
    CKpSlide* slide = presentation->slides()->activeSlide();
    kp::ComPtr<IKpModule> smooth = inkModule(QStringLiteral("Inkrill.KpModuleSmooth"));
    presentation->AddItemBuilder(smooth.get());
    kp::ComPtr<IKpPrimitiveItem> first;
    presentation->CreateItemByName(QStringLiteral("KpSmoothStroke"), first.put());
    drawInto(first.get());
    slide->itemList()->AddPrimitiveItem(-1, first.get(), 0);

    kp::ComPtr<IKpModule> texture = inkModule(QStringLiteral("Inkrill.KpModuleTexture"));
    texture->PutPresentation(static_cast<IKpPresentation*>(presentation.get()));
    ASSERT_EQ(texture->PerformLButtonDown(0, 300, 300, 0, 0.5f), S_OK);
    for (int i = 1; i < 10; ++i) EXPECT_EQ(texture->PerformDrag(0, 300 + 6.0f * i, 300, ULONG(10 * i), 0.5f), S_OK);
    ASSERT_EQ(texture->PerformLButtonUp(0, 370, 305, 100, 0.5f), S_OK);
    ULONG count = 0;
    slide->itemList()->get_Count(&count);
    ASSERT_EQ(count, 2u);
    kp::ComPtr<IKpPrimitiveItem> last;
    slide->itemList()->Item(KpVariant(int32_t(1)), last.put());
    QString type;
    last->get_Type(&type);
    EXPECT_EQ(type, QStringLiteral("KpStrokeTexture"));
    kp::ComPtr<IKpStrokeTexture> textured = kp::query<IKpStrokeTexture>(last.get());
    ASSERT_TRUE(textured);
    QString name;
    textured->get_DrawTexture(&name);
    EXPECT_TRUE(name.endsWith(QStringLiteral("Image/Texture/TE01.bmp"))) << name.toStdString();
    // A drag after pen-up has no stroke to go to.
    EXPECT_EQ(texture->PerformDrag(0, 1, 1, 0, 0.5f), E_FAIL);
    presentation->finalRelease();
}
