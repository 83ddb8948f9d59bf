// The plug-in object itself: language changes, listener mask and the
// events it takes without a connection.
#include "plugins/effects/shell/KpEffectManager.h"
#include "platform/win/KpThreadLocale.h"

#include <gtest/gtest.h>

// The thread locale outlives the test, so the old value is saved first and put back at the end.
TEST(EffectManager, LanguageSetsTheThreadLocaleFromTheLowBits) {
    const LCID before = kp::win::GetThreadLocale();
    kp::ComPtr<kp::glamorel::CKpEffectManager> manager = kp::glamorel::CKpEffectManager::create();
    // The low 16 bits of 0x00070407 are 0x0407, and that becomes the locale. The first argument,
    // 1033 or 0x0409, has no effect on it.
    manager->OnChangeLanguage(1033, 0x00070407);
    EXPECT_EQ(kp::win::GetThreadLocale(), LCID(0x0407));
    manager->OnChangeLanguage(1031, 0x00010000);  // no language id: kept
    EXPECT_EQ(kp::win::GetThreadLocale(), LCID(0x0407));
    kp::win::SetThreadLocale(before);
}

TEST(EffectManager, WithoutConnectionEventsDoNothingAndTheMaskIsItsOwn) {
    kp::ComPtr<kp::glamorel::CKpEffectManager> manager = kp::glamorel::CKpEffectManager::create();
    LONG mask = 0;
    manager->GetOverlapMask(&mask);
    // A new manager starts with mask 6, and SetMask replaces the value instead of adding bits to
    // it.
    EXPECT_EQ(mask, 6);
    manager->SetMask(2);
    manager->GetOverlapMask(&mask);
    EXPECT_EQ(mask, 2);
    // Null arguments and a missing application: nothing happens.
    manager->OnProjectChanged(1);
    manager->OnSlideChanged("BeforeSlideChange", {});
    // The flag works without a connection: the "Before" event raises it and the "After" event
    // clears it.
    EXPECT_TRUE(manager->slideChanging());
    manager->OnSlideChanged("AfterSlideChange", {});
    EXPECT_FALSE(manager->slideChanging());
    manager->OnPresentationEvent("AfterPresentationOpen", {});
    manager->OnChangeActivePresentation("After");
    manager->OnClickSelectionItem(nullptr, nullptr);
    manager->OnPluginNotify(0, {});
    EXPECT_EQ(manager->OnConnection(nullptr), S_OK);
    EXPECT_EQ(manager->OnDisConnection(), S_OK);
    EXPECT_EQ(manager->router(), nullptr);
    manager->OnProjectChanged(1);
    manager->OnSlideChanged("BeforeSlideChange", {});
    // The same "Before" event raised the flag earlier in this test, so it is the disconnection
    // that makes the manager ignore it now.
    EXPECT_FALSE(manager->slideChanging()) << "after the disconnection nothing is taken";
}
