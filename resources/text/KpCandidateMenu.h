// The candidate menu, a numbered popup at the pen from which the user picks
// one recognition result, and the server's language manager.
#pragma once

#include "platform/corvent/KpCorvent.h"

#include <QPoint>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

class QMenu;
class QWidget;

namespace kp::stowery {

// The entry texts: " 1." .. " 9.", "10." ... then the candidate; the last
// entry, when it is a command, " " in place of its number; a candidate that
// is exactly "&" doubled, so the menu shows the ampersand.
QStringList CandidateMenuEntryTexts(const QStringList& candidates, bool lastIsCommand);

// Runs the filled menu at the screen point and answers the chosen entry's
// id (its 1-based position, the action's data), 0 when dismissed. The
// default runs QMenu::exec; tests put their own in.
using CandidateMenuRunner = std::function<int(QMenu& menu, const QPoint& at)>;
void SetCandidateMenuRunner(CandidateMenuRunner runner);

// Offers the candidates at the point, else at the cursor; the 1-based
// position of the chosen entry, 0 when the menu was dismissed or the list
// was empty. Modal, user-interface thread.
int ShowCandidateMenu(const QStringList& candidates, QWidget* parent, std::optional<QPoint> at, bool lastIsCommand);

} // namespace kp::stowery

// The server's language manager: the default language the recognition
// falls back to when the engine reports none.
class CLanguageMangerEx : public CLanguageManger {
public:
    CLanguageMangerEx() = default;
    uint16_t DefaultLanguage() const { return m_defaultLanguage; }

private:
    uint16_t m_defaultLanguage = 0x409;
};

namespace kp::stowery {
// The process-wide manager, made on the first call.
CLanguageMangerEx& GetLanguageManager();
} // namespace kp::stowery
