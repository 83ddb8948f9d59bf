// The built Keystane.so, created by name the way the launcher creates it.
#include "helpers/KpHelperSystem.h"
#include "interfaces/IKpApplication.h"

#include <gtest/gtest.h>

namespace {

TEST(KeystaneLoadTest, TheCreationNameTable) {
    // Empty segments between dots are ignored, so stray or doubled dots still succeed. The two
    // remaining parts must match in number and in case, which is why an added ".1" fails.
    const std::pair<const char*, HRESULT> cases[] = {
        {"Keystane.Application", S_OK},
        {".Keystane.Application", S_OK},
        {"Keystane.Application.", S_OK},
        {"Keystane..Application", S_OK},
        {"keystane.Application", E_FAIL},
        {"Keystane.application", E_FAIL},
        {"KEYSTANE.APPLICATION", E_FAIL},
        {"Keystane", E_FAIL},
        {"Application", E_FAIL},
        {"Keystane.Application.1", E_FAIL},
        {"Keystane.KpApplication", E_FAIL},
        {"Shellward.Application", E_FAIL},
        {"", E_FAIL},
    };
    for (const auto& [name, expected] : cases) {
        SCOPED_TRACE(name);
        // A non-null marker that is never dereferenced: after a failure it must still be there, so
        // even a write of null would be noticed.
        IKpApplication* app = reinterpret_cast<IKpApplication*>(0x1);
        EXPECT_EQ(KpHelperSystem::CreateObjectFromModule(QStringLiteral("Keystane.dll"), QString::fromLatin1(name), &app),
                  expected);
        if (expected != S_OK) {
            EXPECT_EQ(app, reinterpret_cast<IKpApplication*>(0x1));
            continue;
        }
        ASSERT_NE(app, nullptr);
        // A fresh object: no frame, no presentation, no plug-in manager of its own.
        IKpPresentation* presentation = nullptr;
        EXPECT_EQ(app->get_Presentation(&presentation), E_FAIL);
        IKpMainFrame* frame = nullptr;
        EXPECT_EQ(app->get_MainFrame(&frame), E_FAIL);
        IKpPluginMgr* manager = reinterpret_cast<IKpPluginMgr*>(0x2);
        // S_FALSE passes a SUCCEEDED test although no manager is delivered, so callers have to
        // compare the code or preset the pointer.
        EXPECT_EQ(app->get_PluginMgr(&manager), S_FALSE);
        EXPECT_EQ(manager, reinterpret_cast<IKpPluginMgr*>(0x2));
        // Gives back the reference that creation handed out; failed rows have left the loop body
        // by then.
        app->Release();
    }
}

} // namespace
