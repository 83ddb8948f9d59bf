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
#include "interfaces/IKpModules.h"
#include "interfaces/IKpRenderProperty.h"
#include "tests/support/KpTestApp.h"
#include "tests/support/TempRoot.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

// Takes over the reference that the creation call returns: writing through put() stores the
// pointer without adding another. The out value is untyped, so the cast must name the interface
// that was written there. A failed creation is reported but does not stop the test, because ASSERT
// needs a function that returns void; if nothing was written, the caller gets an empty pointer.
kp::ComPtr<IKpModule> inkModule(const QString& name) {
    void* out = nullptr;
    EXPECT_EQ(KpHelperSystem::CreateObjectFromModule("Inkrill.dll", name, &out), S_OK) << name.toStdString();
    kp::ComPtr<IKpModule> m;
    *m.put() = static_cast<IKpModule*>(out);
    return m;
}

// Draws 1 + 19 + 1 = 21 points, the number the read-back test expects. The y offset runs 3, 6, 9,
// 0 and repeats, so the line is not straight. If the item has no IKpCreator, the failed ASSERT
// leaves only this helper, and the calling test goes on.
void drawInto(IKpPrimitiveItem* item) {
    kp::ComPtr<IKpCreator> c = kp::query<IKpCreator>(item);
    ASSERT_TRUE(c);
    c->CreateStart(100, 100, 0, 0.5f, 0);
    for (int i = 1; i < 20; ++i) c->CreateDrag(100 + 5.0f * i, 100 + (i % 4) * 3.0f, uint64_t(10 * i), 0.5f, 0);
    c->CreateEnd(200, 100, 200, 0.5f, 0);
}

// A module list that keeps the items being drawn and hands every module
// the same render property.
class DrawModules : public kp::ComObject<DrawModules, IKpModules> {
public:
    // The entries hold references, so an item stays alive while it is listed, whatever the module
    // does with its own.
    std::vector<kp::ComPtr<IKpPrimitiveItem>> drawItems;
    // The laser test leaves this empty. A module that asks for its property then gets E_FAIL, and
    // pen-down has to succeed all the same.
    kp::ComPtr<IKpRenderProperty> renderProperty;

    HRESULT get_Selection(LONG, IKpSelection** s) override {
        if (s) *s = nullptr;
        return E_FAIL;
    }
    HRESULT AddModule(IKpModule*) override { return S_OK; }
    HRESULT ProcessSwitchModule(ULONG, ULONG, const KpVariant&, LONG) override { return S_OK; }
    HRESULT FindModules(ULONG, VARIANT_BOOL, IKpModule** m) override {
        if (m) *m = nullptr;
        return S_OK;
    }
    HRESULT GetModuleRenderProperty(IKpModule*, IKpRenderProperty** p) override {
        if (!p) return E_POINTER;
        *p = nullptr;
        return renderProperty ? renderProperty.copyTo(p) : E_FAIL;
    }
    HRESULT AddDrawItem(IKpPrimitiveItem* item) override {
        drawItems.emplace_back(item);
        return S_OK;
    }
    // Matches by address and drops every entry for the item; an item that is not listed is no
    // error. Adding does not look for duplicates, so an item added twice would count twice in the
    // size checks.
    HRESULT RemoveDrawItem(IKpPrimitiveItem* item) override {
        std::erase_if(drawItems, [&](const kp::ComPtr<IKpPrimitiveItem>& i) { return i.get() == item; });
        return S_OK;
    }
    HRESULT GetPenRenderProperty(LONG, IKpRenderProperty**) override { return E_FAIL; }
    HRESULT GetPenModuleID(LONG, ULONG*, ULONG*) override { return E_FAIL; }
    HRESULT GetDevicePenCount(int32_t* count) override {
        if (count) *count = 1;
        return S_OK;
    }
    HRESULT Switch2PreCommand(LONG, PreCommandType, const KpVariant&) override { return S_OK; }
    HRESULT GetPenModulePreviewBitmap(int32_t, int32_t, ULONG, ULONG, IKpRenderProperty*, QImage*) override {
        return E_NOTIMPL;
    }
    HRESULT ModuleEditPrimitiveItem(IKpPrimitiveItem*) override { return S_OK; }
    HRESULT SetPenCursor(LONG, intptr_t) override { return S_OK; }
    HRESULT GetActionPool(IKpActionPool**) override { return E_NOTIMPL; }
    HRESULT IsWriting(VARIANT_BOOL* w) override {
        if (w) *w = VARIANT_FALSE;
        return S_OK;
    }
    HRESULT SetPensSame(VARIANT_BOOL) override { return S_OK; }
    HRESULT SetPenRenderProperty(LONG, IKpRenderProperty*) override { return S_OK; }
    HRESULT SetDeviceType(int32_t) override { return S_OK; }
};

ULONG slideItemCount(CKpSlide* slide) {
    ULONG count = 0;
    slide->itemList()->get_Count(&count);
    return count;
}

} // namespace

// Each row is a full round trip: the module builds a stroke by type name, the slide turns it into
// XML, and a second presentation rebuilds it from that text. KpModuleBrush appears twice because
// it builds two stroke types, so it has to go by the name it is asked for.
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
        // CreateItemByName is given only a type name, so the module that can build that type has
        // to be registered before the call.
        presentation->AddItemBuilder(m.get());
        kp::ComPtr<IKpPrimitiveItem> item;
        ASSERT_EQ(presentation->CreateItemByName(type, item.put()), S_OK) << c.type;
        ASSERT_TRUE(item);
        drawInto(item.get());
        ASSERT_EQ(presentation->slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr), S_OK);
        CKpSlide* slide = presentation->slides()->activeSlide();
        slide->itemList()->AddPrimitiveItem(-1, item.get(), 0);
        const QString xml = slide->GetXml(saveBaseInformation);
        // The space after the name matters: without it, the search for KpBrushStroke would also be
        // satisfied by the element of KpBrushStrokeVelocity.
        EXPECT_TRUE(xml.contains(QStringLiteral("<") + type + QLatin1Char(' '))) << c.type;

        kp::ComPtr<CKpPresentation> reader = CKpPresentation::create();
        // The reader is a separate presentation with its own builders, so the module is registered
        // here too, before LoadXml has to turn type names back into strokes.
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

// The slide gets a smooth stroke first, so that its end differs from its start: the textured
// stroke must be at index 1 of two, where an insertion at the front would put it at 0. The texture
// module is not registered as a builder here, since it makes its own stroke at pen-down and needs
// only the presentation to reach the active slide.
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
    // The stroke comes out of a library loaded at run time, so the test asks for its interface
    // instead of casting to the class.
    kp::ComPtr<IKpStrokeTexture> textured = kp::query<IKpStrokeTexture>(last.get());
    ASSERT_TRUE(textured);
    QString name;
    textured->get_DrawTexture(&name);
    EXPECT_TRUE(name.endsWith(QStringLiteral("Image/Texture/TE01.bmp"))) << name.toStdString();
    // A drag after pen-up has no stroke to go to.
    EXPECT_EQ(texture->PerformDrag(0, 1, 1, 0, 0.5f), E_FAIL);
    presentation->finalRelease();
}

// Follows a texture from the frame to the finished stroke: DrawModules hands out its
// renderProperty, and the new stroke must take the picture name from it instead of the default
// TE01.bmp. The list of drawn items is checked on the way, with one entry while the pen is down
// and none once the stroke is on the slide.
TEST(PenFamily, ATextureTheFrameGivesTheModuleIsUsedByNewStrokes) {
    kptest::ensureGuiApp();
    CKpSlide::SetScreenSize(1024, 768);
    kptest::TempRoot root;
    const QString picture = root.path() + QStringLiteral("/stripes.bmp");
    QImage stripes(6, 6, QImage::Format_RGB32);
    stripes.fill(Qt::blue);
    ASSERT_TRUE(stripes.save(picture, "BMP"));

    kp::ComPtr<CKpPresentation> presentation = CKpPresentation::create();
    kp::ComPtr<DrawModules> modules = DrawModules::create();
    // Set before the texture module is given the presentation, through which it reaches this list.
    presentation->SetModules(modules.get());
    ASSERT_EQ(presentation->slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr), S_OK);
    CKpSlide* slide = presentation->slides()->activeSlide();
    // The module's render property: that of a smooth stroke with the texture chosen.
    kp::ComPtr<IKpModule> smooth = inkModule(QStringLiteral("Inkrill.KpModuleSmooth"));
    presentation->AddItemBuilder(smooth.get());
    kp::ComPtr<IKpPrimitiveItem> holder;
    ASSERT_EQ(presentation->CreateItemByName(QStringLiteral("KpSmoothStroke"), holder.put()), S_OK);
    modules->renderProperty = kp::query<IKpRenderProperty>(holder.get());
    ASSERT_TRUE(modules->renderProperty);
    modules->renderProperty->SetDrawTexture(picture);

    kp::ComPtr<IKpModule> texture = inkModule(QStringLiteral("Inkrill.KpModuleTexture"));
    texture->PutPresentation(static_cast<IKpPresentation*>(presentation.get()));
    ASSERT_EQ(texture->PerformLButtonDown(0, 100, 100, 0, 0.5f), S_OK);
    ASSERT_EQ(modules->drawItems.size(), 1u);  // shown while it grows
    texture->PerformDrag(0, 150, 100, 10, 0.5f);
    ASSERT_EQ(texture->PerformLButtonUp(0, 200, 110, 20, 0.5f), S_OK);
    EXPECT_TRUE(modules->drawItems.empty());
    ASSERT_EQ(slideItemCount(slide), 1u);
    kp::ComPtr<IKpPrimitiveItem> made;
    slide->itemList()->Item(KpVariant(int32_t(0)), made.put());
    kp::ComPtr<IKpStrokeTexture> textured = kp::query<IKpStrokeTexture>(made.get());
    ASSERT_TRUE(textured);
    QString name;
    textured->get_DrawTexture(&name);
    EXPECT_EQ(name, picture);
    // A pen-down while a stroke is current drops that stroke without the slide.
    texture->PerformLButtonDown(0, 10, 10, 30, 0.5f);
    // No pen-up has come for the stroke begun just before. It must leave the draw list when this
    // one starts, so the size is 1 and not 2, and the slide still has just the stroke from the
    // first part.
    texture->PerformLButtonDown(0, 20, 20, 40, 0.5f);
    EXPECT_EQ(modules->drawItems.size(), 1u);
    texture->Revert(0, 20, 20, 50, 0.5f, KpVariant());
    EXPECT_TRUE(modules->drawItems.empty());
    EXPECT_EQ(slideItemCount(slide), 1u);
    presentation->finalRelease();
}

// The trail is in the list of drawn items while the pen is down and is gone from it after pen-up.
// The slide's count is checked after both pen-ups, because that is the step at which the texture
// pen adds its stroke.
TEST(PenFamily, ALaserTrailNeverReachesTheSlideAndASecondPenDownErasesTheFirst) {
    kptest::ensureGuiApp();
    CKpSlide::SetScreenSize(1024, 768);
    kp::ComPtr<CKpPresentation> presentation = CKpPresentation::create();
    kp::ComPtr<DrawModules> modules = DrawModules::create();
    presentation->SetModules(modules.get());
    ASSERT_EQ(presentation->slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr), S_OK);
    CKpSlide* slide = presentation->slides()->activeSlide();
    kp::ComPtr<IKpModule> laser = inkModule(QStringLiteral("Inkrill.KpModuleLaser"));
    laser->PutPresentation(static_cast<IKpPresentation*>(presentation.get()));
    ASSERT_EQ(laser->PerformLButtonDown(0, 100, 100, 0, 0.5f), S_OK);
    ASSERT_EQ(modules->drawItems.size(), 1u);
    // A second reference, since pen-up takes the trail out of the list. It keeps the object valid
    // for get_Type and keeps its address from being reused, on which the comparison after the
    // second pen-down depends.
    kp::ComPtr<IKpPrimitiveItem> first = modules->drawItems[0];
    for (int i = 1; i < 10; ++i) laser->PerformDrag(0, 100 + 8.0f * i, 100, ULONG(10 * i), 0.5f);
    laser->PerformLButtonUp(0, 190, 100, 100, 0.5f);
    EXPECT_TRUE(modules->drawItems.empty());
    EXPECT_EQ(slideItemCount(slide), 0u);
    QString type;
    first->get_Type(&type);
    EXPECT_EQ(type, QStringLiteral("KpLaserStroke"));
    EXPECT_EQ(laser->Startup(VARIANT_TRUE), S_OK);
    ASSERT_EQ(laser->PerformLButtonDown(0, 300, 300, 200, 0.5f), S_OK);
    ASSERT_EQ(modules->drawItems.size(), 1u);
    EXPECT_NE(modules->drawItems[0].get(), first.get());
    laser->PerformLButtonUp(0, 320, 300, 210, 0.5f);
    EXPECT_EQ(slideItemCount(slide), 0u);
    EXPECT_FALSE(slide->GetXml(saveBaseInformation).contains(QStringLiteral("KpLaserStroke")));
    // The laser module was started and given this presentation, so it is cleared up first, before
    // the presentation's finalRelease.
    laser->Clearup();
    presentation->finalRelease();
}
