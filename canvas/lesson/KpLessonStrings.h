// The canvas server's string table for the lesson texts (action kinds, the
// action dialogs). The language id chooses the table; a language without a
// table of its own reads the English one. Unknown ids give the empty text.
#pragma once

#include <QString>

#include <cstdint>

namespace kp::lesson {

enum StringId : uint32_t {
    kStrOpenFile = 226,
    kStrHyperlink = 227,
    kStrTurnToSlide = 228,
    kStrSpecialEffects = 231,
    kStrNumber = 232,
    kStrDescription = 233,
    kStrQuestion = 235,
    kStrSlide = 12254,
};

constexpr uint16_t kLanguageEnglish = 1033;
constexpr uint16_t kLanguageSimplifiedChinese = 2052;

QString LessonString(uint32_t id, uint16_t language);

} // namespace kp::lesson
