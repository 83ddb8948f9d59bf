// The tools' own texts, by number and language. English (1033) is shipped
// for every text; a text missing in the tools' language is given in English.
#pragma once

#include <QString>

#include <cstdint>

namespace kp::gizmark {

inline constexpr uint16_t kEnglish = 1033;

// Texts of the error box (dialog 128).
inline constexpr uint32_t IDS_OPENFILE_ERROR_CAPTION = 12801;
inline constexpr uint32_t IDS_OPENFILE_ERROR_TEXT = 12802;
inline constexpr uint32_t IDS_OK = 12803;
// The pop-ups of the instruments' menu 40004 (its commands are their own numbers).
inline constexpr uint32_t IDS_MENU_FOOT_LENGTH = 40004 * 10 + 1;
inline constexpr uint32_t IDS_MENU_SIZE = 40004 * 10 + 2;

// The language the tools show their texts in (English until set); a
// language of 0 is ignored.
uint16_t toolLanguage();
void setToolLanguage(uint16_t language);

// The text in the tools' language, else in English; empty for an unknown number.
QString ToolString(uint32_t id);
QString ToolString(uint32_t id, uint16_t language);

} // namespace kp::gizmark
