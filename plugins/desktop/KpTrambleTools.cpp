#include "plugins/desktop/KpTrambleManager.h"
#include "plugins/desktop/clock/KpToolsMiniClock.h"
#include "plugins/desktop/lock/KpToolsLockScreen.h"

namespace kp::tramble {

// The tools this plug-in carries. The loupe, the dictionary and the
// expanded screen are not among them: their commands stay greyed.
QMap<QString, ToolMaker> carriedTools() {
    return {
        {kClockCommand, []() -> kp::ComPtr<IKpTools> {
             kp::ComPtr<CKpToolsMiniClock> t = CKpToolsMiniClock::create();
             return kp::ComPtr<IKpTools>(static_cast<IKpTools*>(static_cast<IKpToolsMiniClock*>(t.get())));
         }},
        {kLockScreenCommand, []() -> kp::ComPtr<IKpTools> {
             kp::ComPtr<CKpToolsLockScreen> t = CKpToolsLockScreen::create();
             return kp::ComPtr<IKpTools>(static_cast<IKpTools*>(static_cast<IKpToolsLockScreen*>(t.get())));
         }},
    };
}

} // namespace kp::tramble
