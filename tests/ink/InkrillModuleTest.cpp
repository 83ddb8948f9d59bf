// The built Inkrill.so through the real loader: the creation names it
// accepts and refuses, the modules it hands out, and a presentation that
// creates smooth strokes by type name through a registered module and reads
// them back from a slide's XML.
#include "canvas/document/KpPresentation.h"
#include "canvas/document/KpSlide.h"
#include "canvas/document/KpSlides.h"
#include "canvas/items/KpPrimitiveItems.h"
#include "helpers/KpHelperSystem.h"
#include "ink/formula/KpFormulaItems.h"
#include "interfaces/IKpCreator.h"
#include "interfaces/IKpItemBuilder.h"
#include "interfaces/IKpModule.h"
#include "interfaces/IKpPickOperation.h"
#include "interfaces/IKpStroke.h"
#include "platform/com/KpGuid.h"
#include "platform/win/KpKnownFolders.h"
#include "platform/win/KpModuleLoader.h"
#include "platform/win/KpRegistry.h"
#include "tests/support/KpTestApp.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

namespace {

// A value no creation call would hand out, placed in an out pointer beforehand. It lets a test
// tell an out pointer left alone from one set to null, and it is only ever compared, not followed.
void* const kUntouched = reinterpret_cast<void*>(0x5A5A5A5A);

// The void pointer is cast straight to IKpModule without a query, so this helper fits only names
// that create modules. A failed creation is recorded but does not stop the test: out starts as
// null, so the caller then gets an empty pointer.
kp::ComPtr<IKpModule> module(const char* name) {
    void* out = nullptr;
    const HRESULT hr = KpHelperSystem::CreateObjectFromModule("Inkrill.dll", QString::fromUtf8(name), &out);
    EXPECT_EQ(hr, S_OK) << name;
    return kp::ComPtr<IKpModule>(static_cast<IKpModule*>(out));
}

} // namespace

// The rows pin how a name is split. Empty parts between dots are dropped and exactly two must
// remain: "Inkrill..KpModuleBrush" gives two and works, "Inkrill.KpModuleBrush.Extra" gives three
// and "..." none, both E_FAIL. A first part other than exactly "Inkrill" is also E_FAIL, while a
// right first part with an unknown second gives CLASS_E_CLASSNOTAVAILABLE. Both parts are
// case-sensitive.
TEST(InkrillModule, CreationNames) {
    const struct {
        const char* name;
        HRESULT result;
        // Compared for successful rows only; the 0 in the failing rows is a filler.
        ULONG moduleId;
    } cases[] = {
        {"Inkrill.KpModuleSmooth", S_OK, 1},
        {"Inkrill.KpModuleBrush", S_OK, 2},
        {"Inkrill.KpModuleLaser", S_OK, 3},
        {"Inkrill.KpModuleCombine", S_OK, 4},
        {"Inkrill.KpModuleFluorescent", S_OK, 5},
        {"Inkrill.KpModuleSelect", S_OK, 6},
        {"Inkrill.KpModuleDelete", S_OK, 7},
        {"Inkrill.KpModuleSketchRecognition", S_OK, 15},
        {"Inkrill.KpModuleGesture", S_OK, 24},
        {"Inkrill.KpModuleTexture", S_OK, 25},
        {"Inkrill.KpModuleMathReco", S_OK, 26},
        {"Inkrill.KpModuleChemistryReco", S_OK, 27},
        {"Inkrill..KpModuleBrush", S_OK, 2},
        {".Inkrill.KpModuleBrush.", S_OK, 2},
        {"inkrill.KpModuleBrush", E_FAIL, 0},
        {"Inkrill.kpmodulebrush", CLASS_E_CLASSNOTAVAILABLE, 0},
        {"Inkrill.KpModuleBrush.Extra", E_FAIL, 0},
        {"Inkrill.KpBrushStroke", CLASS_E_CLASSNOTAVAILABLE, 0},
        {"Inkrill.KpSmoothStroke", CLASS_E_CLASSNOTAVAILABLE, 0},
        {"Slatewell.KpModuleBrush", E_FAIL, 0},
        {"Inkrill", E_FAIL, 0},
        {"", E_FAIL, 0},
        {"...", E_FAIL, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each row, so a pointer from an earlier row cannot pass for a result of this
        // one.
        void* out = kUntouched;
        const HRESULT hr = KpHelperSystem::CreateObjectFromModule("Inkrill.dll", QString::fromUtf8(c.name), &out);
        EXPECT_EQ(hr, c.result);
        if (c.result != S_OK) {
            // A refused name must leave the caller's pointer as it was, not clear it to null.
            EXPECT_EQ(out, kUntouched);
            // Here out still holds the marker, and the cast and calls below would follow it as if
            // it were an object.
            continue;
        }
        ASSERT_NE(out, kUntouched);
        kp::ComPtr<IKpModule> m(static_cast<IKpModule*>(out));
        ULONG id = 0;
        m->get_ModuleID(&id);
        EXPECT_EQ(id, c.moduleId);
        // One module object answers for both interfaces: ItemsByTypeName asks it for items through
        // IKpItemBuilder.
        EXPECT_TRUE(kp::query<IKpItemBuilder>(m.get()));
        EXPECT_TRUE(kp::query<IDispatch>(m.get()));
    }
}

// The formula items are made by their stored type names through the
// server's creation by name, as an item of their type, and registration
// records them.
TEST(InkrillModule, FormulaItemsAreMadeByTheirTypeNames) {
    kptest::ensureGuiApp();
    for (const char* type : {"KpFormulaMath", "KpFormulaChem"}) {
        SCOPED_TRACE(type);
        void* out = kUntouched;
        ASSERT_EQ(KpHelperSystem::CreateObjectFromModule("Inkrill.dll", QStringLiteral("Inkrill.") + QLatin1String(type), &out),
                  S_OK);
        ASSERT_NE(out, kUntouched);
        // Checked apart from the marker, since a call that returned S_OK and stored null would
        // pass the line above.
        ASSERT_NE(out, nullptr);
        // Taken as plain IUnknown, because this creation yields an item and not a module; the item
        // interface is then reached by query.
        kp::ComPtr<IUnknown> made(static_cast<IUnknown*>(out));
        kp::ComPtr<IKpPrimitiveItem> item = kp::query<IKpPrimitiveItem>(made.get());
        ASSERT_TRUE(item);
        QString madeType;
        item->get_Type(&madeType);
        EXPECT_EQ(madeType, QLatin1String(type));
        EXPECT_FALSE(kp::query<IKpModule>(made.get()));
    }
    // The first part is spelled right and only the type differs in case, so the expected refusal
    // is CLASS_E_CLASSNOTAVAILABLE and not E_FAIL.
    void* out = kUntouched;
    EXPECT_EQ(KpHelperSystem::CreateObjectFromModule("Inkrill.dll", QStringLiteral("Inkrill.kpformulamath"), &out),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(out, kUntouched);
    HMODULE m = kp::win::loadLibrary(kp::win::programFolder() + "/Inkrill.dll");
    // The lookup returns an untyped address, so the cast has to match the exported function: no
    // arguments, HRESULT result.
    auto reg = reinterpret_cast<HRESULT (*)()>(kp::win::getProcAddress(m, "DllRegisterServer"));
    auto unreg = reinterpret_cast<HRESULT (*)()>(kp::win::getProcAddress(m, "DllUnregisterServer"));
    ASSERT_TRUE(reg && unreg);
    ASSERT_EQ(reg(), S_OK);
    const auto hive = kp::win::readRegistry(kp::win::Hive::ClassesRoot);
    EXPECT_EQ(hive.string("Inkrill.KpFormulaMath\\CLSID", ""), kp::formatGuid(kp::ink::CLSID_KpFormulaMath));
    EXPECT_EQ(hive.string("Inkrill.KpFormulaChem\\CLSID", ""), kp::formatGuid(kp::ink::CLSID_KpFormulaChem));
    // The two checks above are EXPECT, not ASSERT, so a mismatch there still reaches this call and
    // the entries do not outlive the test.
    ASSERT_EQ(unreg(), S_OK);
}

// A module accepts one presentation and refuses a second. A processed command's number becomes its
// branch, here 245, and a clone takes over neither the branch nor the presentation.
TEST(InkrillModule, ModuleTemplateDefaults) {
    kp::ComPtr<IKpModule> m = module("Inkrill.KpModuleSmooth");
    ASSERT_TRUE(m);
    kp::ComPtr<CKpPresentation> first = CKpPresentation::create(), second = CKpPresentation::create();
    EXPECT_EQ(m->PutPresentation(static_cast<IKpPresentation*>(first.get())), S_OK);
    EXPECT_EQ(m->PutPresentation(static_cast<IKpPresentation*>(second.get())), E_FAIL);
    EXPECT_EQ(m->OnProcessCommand(245, KpVariant()), S_OK);
    ULONG branch = 0;
    m->get_ModuleBranchID(&branch);
    EXPECT_EQ(branch, 245u);
    kp::ComPtr<IKpModule> clone;
    ASSERT_EQ(m->Clone(clone.put()), S_OK);
    ASSERT_TRUE(clone);
    // branch still holds 245 from the original, so reading 0 next shows that the clone wrote its
    // own value.
    clone->get_ModuleBranchID(&branch);
    EXPECT_EQ(branch, 0u);
    EXPECT_EQ(clone->PutPresentation(static_cast<IKpPresentation*>(second.get())), S_OK);  // a clone has none
    // Starts at 99 so that the 0 expected below must come from the call.
    ULONG switchTo = 99;
    m->AfterPenUpIsNeedSwitchModule(&switchTo, nullptr, nullptr);
    EXPECT_EQ(switchTo, 0u);
    first->finalRelease();
    second->finalRelease();
}

TEST(InkrillModule, ItemsByTypeName) {
    const struct {
        const char* module;
        const char* type;
        HRESULT result;
        // Kept apart from result because S_OK does not promise an item: the select and laser rows
        // succeed and yield none. A caller has to test the pointer as well as the code.
        bool item;
    } cases[] = {
        {"Inkrill.KpModuleSmooth", "KpSmoothStroke", S_OK, true},
        {"Inkrill.KpModuleSmooth", "kpsmoothstroke", E_FAIL, false},
        {"Inkrill.KpModuleSmooth", "KpBrushStroke", E_FAIL, false},
        {"Inkrill.KpModuleSelect", "KpSelectStroke", S_OK, false},
        {"Inkrill.KpModuleLaser", "KpLaserStroke", S_OK, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.module) + " " + c.type);
        // The module's own pointer is a temporary that ends with this statement; the reference
        // gained by the query keeps the object alive for the call below.
        kp::ComPtr<IKpItemBuilder> builder = kp::query<IKpItemBuilder>(module(c.module).get());
        ASSERT_TRUE(builder);
        kp::ComPtr<IKpPrimitiveItem> item;
        EXPECT_EQ(builder->GetSupportItem(QString::fromLatin1(c.type), item.put()), c.result);
        EXPECT_EQ(bool(item), c.item);
        if (item) {
            QString type;
            item->get_Type(&type);
            EXPECT_EQ(type, QString::fromLatin1(c.type));
        }
    }
}

// A round trip: the first presentation makes a stroke by type name, draws it and saves its slide
// as XML, then is closed at the end of the block. Only the string crosses over to the second
// presentation, which has to rebuild the stroke from it.
TEST(InkrillModule, ThePresentationMakesAndReadsSmoothStrokesByName) {
    kptest::ensureGuiApp();
    CKpSlide::SetScreenSize(1024, 768);
    QString slideXml;
    {
        kp::ComPtr<CKpPresentation> presentation = CKpPresentation::create();
        kp::ComPtr<IKpModule> smooth = module("Inkrill.KpModuleSmooth");
        smooth->PutPresentation(static_cast<IKpPresentation*>(presentation.get()));
        presentation->AddItemBuilder(smooth.get());
        kp::ComPtr<IKpPrimitiveItem> item;
        ASSERT_EQ(presentation->CreateItemByName(QStringLiteral("KpSmoothStroke"), item.put()), S_OK);
        ASSERT_TRUE(item);
        kp::ComPtr<IKpCreator> creator = kp::query<IKpCreator>(item.get());
        ASSERT_TRUE(creator);
        // One start, 29 drags and one end make 31 points. Point i lies at x = 100 + 4i, y = 100 +
        // 3(i % 5), so point 10 is (140, 100), the spot hit-tested after loading, and the end
        // point, index 30, is (220, 100).
        creator->CreateStart(100, 100, 0, 0.5f, 0);
        for (int i = 1; i < 30; ++i) creator->CreateDrag(100 + i * 4.0f, 100 + (i % 5) * 3.0f, i * 10, 0.5f, 0);
        creator->CreateEnd(220, 100, 300, 0.5f, 0);
        ASSERT_EQ(presentation->slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr), S_OK);
        CKpSlide* slide = presentation->slides()->activeSlide();
        ASSERT_NE(slide, nullptr);
        slide->itemList()->AddPrimitiveItem(-1, item.get(), 0);
        ULONG count = 0;
        slide->itemList()->get_Count(&count);
        ASSERT_EQ(count, 1u);
        slideXml = slide->GetXml(saveBaseInformation);
        presentation->finalRelease();
    }
    ASSERT_TRUE(slideXml.contains(QStringLiteral("<KpSmoothStroke"))) << slideXml.toStdString();

    kp::ComPtr<CKpPresentation> presentation = CKpPresentation::create();
    kp::ComPtr<IKpModule> smooth = module("Inkrill.KpModuleSmooth");
    // Registered before LoadXml, so that a builder for KpSmoothStroke is there when the element is
    // read. PutPresentation is not called in this half, and the stroke is still expected to load.
    presentation->AddItemBuilder(smooth.get());
    ASSERT_EQ(presentation->slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr), S_OK);
    CKpSlide* slide = presentation->slides()->activeSlide();
    ASSERT_EQ(slide->LoadXml(slideXml, loadBaseInformation), S_OK);
    ULONG count = 0;
    slide->itemList()->get_Count(&count);
    ASSERT_EQ(count, 1u);
    kp::ComPtr<IKpPrimitiveItem> item;
    slide->itemList()->Item(KpVariant(int32_t(0)), item.put());
    ASSERT_TRUE(item);
    kp::ComPtr<IKpStroke> stroke = kp::query<IKpStroke>(item.get());
    ASSERT_TRUE(stroke);
    LONG points = 0;
    stroke->GetPointsCount(&points);
    EXPECT_EQ(points, 31);
    float x = 0, y = 0;
    // Indexes count from zero, so 30 is the last of the 31 points, the one given to CreateEnd.
    stroke->GetIndexPoint(30, &x, &y);
    EXPECT_FLOAT_EQ(x, 220);
    VARIANT_BOOL hit = VARIANT_FALSE;
    kp::query<IKpPickOperation>(item.get())->HitTest(140, 100, &hit);  // input point 10
    EXPECT_EQ(hit, VARIANT_TRUE);
    presentation->finalRelease();
}

TEST(InkrillModule, RegistrationWritesEveryModuleAndTakesThemOutAgain) {
    kptest::TempRoot root;
    HMODULE m = kp::win::loadLibrary(kp::win::programFolder() + "/Inkrill.dll");
    ASSERT_NE(m, nullptr);
    auto reg = reinterpret_cast<HRESULT (*)()>(kp::win::getProcAddress(m, "DllRegisterServer"));
    auto unreg = reinterpret_cast<HRESULT (*)()>(kp::win::getProcAddress(m, "DllUnregisterServer"));
    auto canUnload = reinterpret_cast<HRESULT (*)()>(kp::win::getProcAddress(m, "DllCanUnloadNow"));
    // DllInstall and DllGetClassObject are only checked to be exported; this test does not call
    // them.
    ASSERT_TRUE(reg && unreg && canUnload && kp::win::getProcAddress(m, "DllInstall") &&
                kp::win::getProcAddress(m, "DllGetClassObject"));
    ASSERT_EQ(reg(), S_OK);
    const auto hive = kp::win::readRegistry(kp::win::Hive::ClassesRoot);
    const QString brush = QStringLiteral("CLSID\\{8860952D-B73B-443C-9BB7-1FF65D34F473}");
    EXPECT_EQ(hive.string(brush, ""), QStringLiteral("KpModuleBrush Class"));
    // The library is requested as Inkrill.dll, but the path registered is that of the .so file.
    EXPECT_EQ(hive.string(brush + "\\InprocServer32", ""), kp::win::programFolder() + "/Inkrill.so");
    EXPECT_EQ(hive.string("Inkrill.KpModuleMathReco\\CLSID", ""),
              QStringLiteral("{9572FF66-D7D3-45C3-B187-8458291DD789}"));
    // The stroke has a registry key of its own even though CreationNames expects creation by that
    // same name to be refused.
    EXPECT_TRUE(hive.keyExists("Inkrill.KpSmoothStroke"));
    ASSERT_EQ(unreg(), S_OK);
    // Read again after unregistering, because hive was read while the entries were still present.
    const auto after = kp::win::readRegistry(kp::win::Hive::ClassesRoot);
    EXPECT_FALSE(after.keyExists(brush));
    EXPECT_FALSE(after.keyExists("Inkrill.KpModuleMathReco"));
    // A module still alive holds the server.
    kp::ComPtr<IKpModule> alive = module("Inkrill.KpModuleLaser");
    // alive must still be in scope here, since its reference is what makes the answer S_FALSE. It
    // was created after unregistering, so creation by name does not depend on the entries just
    // removed.
    EXPECT_EQ(canUnload(), S_FALSE);
}
