/*
 * Looks up lesson texts in two fixed tables, English and simplified Chinese, each built on the
 * first call that needs it and then kept until the program ends. The language picks the table
 * first and the id is looked up in that table alone, so an id entered in English but not in
 * Chinese would read as empty text in Chinese. A new id therefore belongs in both tables.
 */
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

const Table& simplifiedChinese() {
    static const Table table = {
        {kStrOpenFile, QStringLiteral("打开文件 ...")},
        {kStrHyperlink, QStringLiteral("超链接 ...")},
        {kStrTurnToSlide, QStringLiteral("转到幻灯片")},
        {229, QStringLiteral("显示或隐藏对象 ...")},
        {230, QStringLiteral("无")},
        {kStrSpecialEffects, QStringLiteral("特效 ...")},
        {kStrNumber, QStringLiteral("序号")},
        {kStrDescription, QStringLiteral("描述")},
        {kStrQuestion, QStringLiteral("问题")},
        {kStrSlide, QStringLiteral("幻灯片")},
    };
    return table;
}

// The tables shipped, by language id: English and simplified Chinese.
const Table& tableFor(uint16_t language) {
    // Id 228 gives "转到幻灯片" for 2052, and "Turn to Slide" for 1033 or for a language without a
    // table, such as 1036.
    switch (language) {
    case kLanguageSimplifiedChinese: return simplifiedChinese();
    case kLanguageEnglish:
    default: return english();
    }
}
} // namespace

QString LessonString(uint32_t id, uint16_t language) { return tableFor(language).value(id); }

} // namespace kp::lesson
