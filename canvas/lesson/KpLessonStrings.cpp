#include "canvas/lesson/KpLessonStrings.h"

#include <QHash>

namespace kp::lesson {

namespace {
using Table = QHash<uint32_t, QString>;

const Table& english() {
    static const Table table = {
        {kStrOpenFile, QStringLiteral("Open file ...")},
        {kStrHyperlink, QStringLiteral("Hyper link ...")},
        {kStrTurnToSlide, QStringLiteral("Turn to Slide")},
        {229, QStringLiteral("Show or hide items ...")},
        {230, QStringLiteral("None")},
        {kStrSpecialEffects, QStringLiteral("Special effects ...")},
        {kStrNumber, QStringLiteral("No.")},
        {kStrDescription, QStringLiteral("Description")},
        {kStrQuestion, QStringLiteral("Question")},
        {kStrSlide, QStringLiteral("Slide")},
    };
    return table;
}

// The tables shipped, by language id. Only English is shipped so far.
const Table& tableFor(uint16_t language) {
    switch (language) {
    case kLanguageEnglish:
    default: return english();
    }
}
} // namespace

QString LessonString(uint32_t id, uint16_t language) { return tableFor(language).value(id); }

} // namespace kp::lesson
