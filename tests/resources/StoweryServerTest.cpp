// The built Stowery.so through the real loader: the creation names it
// accepts and refuses, the picture tool it hands out, the picture item by
// class id only, and its registration.
#include "helpers/KpHelperSystem.h"
#include "interfaces/IKpItemBuilder.h"
#include "interfaces/IKpItemPic.h"
#include "interfaces/IKpModule.h"
#include "platform/win/KpKnownFolders.h"
#include "platform/win/KpModuleLoader.h"
#include "platform/win/KpRegistry.h"
#include "tests/support/KpTestApp.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

namespace {
// A marker that is only compared, never followed. It tells an output left alone from one that was
// set to null.
void* const kUntouched = reinterpret_cast<void*>(0x5A5A5A5A);
}

// Empty parts between dots are ignored, so doubled, leading and trailing dots are accepted. What
// remains must be exactly two parts that match in upper and lower case, which is why the name with
// a third part fails.
TEST(StoweryModule, CreationNames) {
    kptest::ensureGuiApp();
    const struct {
        const char* name;
        HRESULT result;
    } cases[] = {
        {"Stowery.KpModuleImage", S_OK},
        {"Stowery..KpModuleImage", S_OK},
        {".Stowery.KpModuleImage.", S_OK},
        {"stowery.KpModuleImage", E_FAIL},
        {"Stowery.kpmoduleimage", E_FAIL},
        {"Stowery.KpModuleImage.Extra", E_FAIL},
        {"Stowery.KpItemPic", E_FAIL},
        {"Stowery.KpModuleVideo", E_FAIL},
        {"Inkrill.KpModuleImage", E_FAIL},
        {"Stowery", E_FAIL},
        {".", E_FAIL},
        {"", E_FAIL},
    };
    void* previous = nullptr;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        void* out = kUntouched;
        EXPECT_EQ(KpHelperSystem::CreateObjectFromModule("Stowery.dll", QString::fromUtf8(c.name), &out), c.result);
        if (c.result != S_OK) {
            // A refused name must leave the caller's pointer as it was, not clear it.
            EXPECT_EQ(out, kUntouched);
            continue;
        }
        kp::ComPtr<IKpModule> m(static_cast<IKpModule*>(out));
        EXPECT_NE(out, previous) << "every call makes a new module";
        previous = out;
        ULONG id = 0;
        m->get_ModuleID(&id);
        EXPECT_EQ(id, 10u);
        kp::ComPtr<IKpItemBuilder> builder = kp::query<IKpItemBuilder>(m.get());
        ASSERT_TRUE(builder);
        // Both names are accepted for the same item, and it reports the type KpImagePic whichever
        // one was asked for.
        for (const char* type : {"KpImagePic", "KpImage"}) {
            kp::ComPtr<IKpPrimitiveItem> item;
            EXPECT_EQ(builder->GetSupportItem(QString::fromLatin1(type), item.put()), S_OK);
            ASSERT_TRUE(item);
            QString made;
            item->get_Type(&made);
            EXPECT_EQ(made, QStringLiteral("KpImagePic"));
            EXPECT_TRUE(kp::query<IKpItemPic>(item.get()));
        }
        kp::ComPtr<IKpPrimitiveItem> none;
        // A type the builder does not know fails and leaves the output pointer empty.
        EXPECT_EQ(builder->GetSupportItem(QStringLiteral("KpMediaVideo"), none.put()), E_FAIL);
        EXPECT_FALSE(none);
    }
}

TEST(StoweryModule, TheItemIsMadeByClassIdAndRegistrationRecordsBoth) {
    kptest::ensureGuiApp();
    kptest::TempRoot root;
    // The library is asked for under its ".dll" name, while the file registered further down is
    // Stowery.so; the loader bridges the two.
    HMODULE m = kp::win::loadLibrary(kp::win::programFolder() + "/Stowery.dll");
    ASSERT_NE(m, nullptr);
    using GetClassObject = HRESULT (*)(const CLSID&, const IID&, void**);
    // An export is found by name alone and carries no type, so each cast must match the real
    // signature; a wrong one would still compile.
    auto getClass = reinterpret_cast<GetClassObject>(kp::win::getProcAddress(m, "DllGetClassObject"));
    auto reg = reinterpret_cast<HRESULT (*)()>(kp::win::getProcAddress(m, "DllRegisterServer"));
    auto unreg = reinterpret_cast<HRESULT (*)()>(kp::win::getProcAddress(m, "DllUnregisterServer"));
    // DllInstall and DllCanUnloadNow are only checked for being exported and are not called.
    ASSERT_TRUE(getClass && reg && unreg && kp::win::getProcAddress(m, "DllInstall") &&
                kp::win::getProcAddress(m, "DllCanUnloadNow"));
    IClassFactory* factory = nullptr;
    // This goes straight to the class factory, because the creation by name tested above refuses
    // "Stowery.KpItemPic". An ASSERT guards the call, as the factory is used on the next line.
    ASSERT_EQ(getClass(kp::guid("830D7747-4A3E-4CE2-AF49-E31252CDF157"), kp::iidOf<IClassFactory>(),
                       reinterpret_cast<void**>(&factory)),
              S_OK);
    IKpItemPic* picture = nullptr;
    EXPECT_EQ(factory->CreateInstance(nullptr, kp::iidOf<IKpItemPic>(), reinterpret_cast<void**>(&picture)), S_OK);
    // The factory is let go before the picture, which has to live on by its own reference.
    factory->Release();
    ASSERT_TRUE(picture);
    picture->Release();

    ASSERT_EQ(reg(), S_OK);
    // Read only after registering, so that the keys just written are in it.
    const auto hive = kp::win::readRegistry(kp::win::Hive::ClassesRoot);
    const QString pic = QStringLiteral("CLSID\\{830D7747-4A3E-4CE2-AF49-E31252CDF157}");
    const QString tool = QStringLiteral("CLSID\\{7A26CA1B-3ADB-4ECB-A6CE-4A9367262CF5}");
    EXPECT_EQ(hive.string(pic, ""), QStringLiteral("KpItemPic Class"));
    EXPECT_EQ(hive.string(tool + "\\InprocServer32", ""), kp::win::programFolder() + "/Stowery.so");
    // The name leads to the same class id whose key was checked on the line before, so a lookup by
    // name ends at the library's path.
    EXPECT_EQ(hive.string("Stowery.KpModuleImage\\CLSID", ""), QStringLiteral("{7A26CA1B-3ADB-4ECB-A6CE-4A9367262CF5}"));
    EXPECT_EQ(hive.string("Stowery.KpModuleText\\CLSID", ""), QStringLiteral("{7164187A-9FDF-44E3-BB13-D5D159918B2C}"));
    EXPECT_EQ(hive.string("Stowery.HWRecogModueAtl\\CLSID", ""), QStringLiteral("{8EA389BC-3EA4-4CDD-9A7F-186D2DD0EC94}"));
    ASSERT_EQ(unreg(), S_OK);
    // The registry is read again here, since the copy taken above dates from before the removal
    // and still holds the key.
    EXPECT_FALSE(kp::win::readRegistry(kp::win::Hive::ClassesRoot).keyExists(pic));
}

// The handwriting recognition module by its name from the built server: the
// module contract's answers (module 9, branch 0, cursor 203, no items by
// name, one presentation) and a fresh module from Clone.
TEST(StoweryModule, TheRecognitionModuleIsMadeByName) {
    kptest::ensureWidgetApp();
    void* out = kUntouched;
    ASSERT_EQ(KpHelperSystem::CreateObjectFromModule("Stowery.dll", QStringLiteral("Stowery.HWRecogModueAtl"), &out),
              S_OK);
    kp::ComPtr<IKpModule> module = kp::ComPtr<IKpModule>::adopt(static_cast<IKpModule*>(out));
    // The branch starts at 7 so that the expected 0 can only come from the call; the id and the
    // cursor start at 0 for the same reason, as 9 and 203 are expected.
    ULONG id = 0, branch = 7;
    intptr_t cursor = 0;
    module->get_ModuleID(&id);
    module->get_ModuleBranchID(&branch);
    module->get_ModuleCursor(&cursor);
    EXPECT_EQ(id, 9u);
    EXPECT_EQ(branch, 0u);
    EXPECT_EQ(cursor, 203);
    // The command has to succeed and yet leave the module's branch at 0, so the branch is asked
    // for a second time.
    EXPECT_EQ(module->OnProcessCommand(1, KpVariant()), S_OK);
    module->get_ModuleBranchID(&branch);
    EXPECT_EQ(branch, 0u) << "commands change nothing";
    kp::ComPtr<IKpItemBuilder> builder = kp::query<IKpItemBuilder>(module.get());
    ASSERT_TRUE(builder);
    kp::ComPtr<IKpPrimitiveItem> none;
    EXPECT_EQ(builder->GetSupportItem(QStringLiteral("KpTextBoard"), none.put()), E_FAIL);
    EXPECT_FALSE(none);
    // A release without a press is refused.
    EXPECT_EQ(module->PerformLButtonUp(0, 1, 1, 0, 0), E_FAIL);
    kp::ComPtr<IKpModule> copy;
    ASSERT_EQ(module->Clone(copy.put()), S_OK);
    ASSERT_TRUE(copy);
    // A clone has to be a separate object, not another reference to the module it was made from.
    EXPECT_NE(copy.get(), module.get());
    copy->get_ModuleID(&id);
    EXPECT_EQ(id, 9u);
}
