// The launcher's two messages in the languages of the user interface.
#pragma once

#include <QString>

namespace kp::launcher {

inline constexpr int kRestoreQuestion = 129; // whether to restore auto-saved documents
inline constexpr int kCannotOpen = 130;      // a document that cannot be opened

// The text of a message for a language id; English (1033) for a language without its own text.
QString launcherString(int id, int languageId);
// The language id of the user interface language (from the process locale).
int userInterfaceLanguageId();

} // namespace kp::launcher
