/*
 * Builds the table from command name to maker for the clock, the lock screen, the dictionary, the
 * expanded screen and the loupe. Building the table creates no tool: a lambda calls create() only
 * when it is run, and a second run calls it again, so keeping a tool for reuse is up to the
 * caller.
 */
#include "plugins/desktop/KpTrambleManager.h"
#include "plugins/desktop/clock/KpToolsMiniClock.h"
#include "plugins/desktop/dictionary/KpToolsDictionary.h"
#include "plugins/desktop/expand/KpToolsExpandScreen.h"
#include "plugins/desktop/lock/KpToolsLockScreen.h"
#include "plugins/desktop/loupe/KpToolsZoom.h"

namespace kp::tramble {

// The tools this plug-in carries.
QMap<QString, ToolMaker> carriedTools() {
    return {
        {kClockCommand, []() -> kp::ComPtr<IKpTools> {
             // Going through the clock's own interface fixes which base the conversion to IKpTools
             // takes; the makers below do the same. A null pointer stays null through both casts.
             kp::ComPtr<CKpToolsMiniClock> t = CKpToolsMiniClock::create();
             return kp::ComPtr<IKpTools>(static_cast<IKpTools*>(static_cast<IKpToolsMiniClock*>(t.get())));
         }},
        {kLockScreenCommand, []() -> kp::ComPtr<IKpTools> {
             kp::ComPtr<CKpToolsLockScreen> t = CKpToolsLockScreen::create();
             return kp::ComPtr<IKpTools>(static_cast<IKpTools*>(static_cast<IKpToolsLockScreen*>(t.get())));
         }},
        {kDictionaryCommand, []() -> kp::ComPtr<IKpTools> {
             kp::ComPtr<CKpToolsDictionary> t = CKpToolsDictionary::create();
             return kp::ComPtr<IKpTools>(static_cast<IKpTools*>(static_cast<IStarDictionary*>(t.get())));
         }},
        {kExpandCommand, []() -> kp::ComPtr<IKpTools> {
             kp::ComPtr<CKpToolsExpandScreen> t = CKpToolsExpandScreen::create();
             return kp::ComPtr<IKpTools>(static_cast<IKpTools*>(static_cast<IKpToolsExpandScreen*>(t.get())));
         }},
        {kLoupeCommand, []() -> kp::ComPtr<IKpTools> {
             kp::ComPtr<CKpToolsZoom> t = CKpToolsZoom::create();
             return kp::ComPtr<IKpTools>(static_cast<IKpTools*>(static_cast<IKpToolsZoom*>(t.get())));
         }},
    };
}

} // namespace kp::tramble
