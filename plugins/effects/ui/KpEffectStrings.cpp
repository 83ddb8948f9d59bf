#include "plugins/effects/ui/KpEffectStrings.h"

#include "platform/win/KpThreadLocale.h"

#include <map>

namespace kp::glamorel {

namespace {

constexpr uint16_t kEnglish = 0x0409;

struct Row {
    int32_t id;
    const char* text;
};

// clang-format off
constexpr Row kEnglishRows[] = {
    {101, "Slide effects"}, {102, "Effects interactive panel"}, {103, "Speed Setting:"}, {104, "Sound Setting:"},
    {105, "Explosion"}, {106, "Air-exhaust"}, {107, "Thump"}, {108, "Erase"}, {109, "Typewriter"}, {110, "Fade out"},
    {111, "Release"}, {112, "Voltage"}, {113, "Stripe"}, {114, "Chime"}, {115, "Wind"}, {116, "Drum"},
    {117, "Applause"}, {118, "Laser"}, {119, "Fast"}, {120, "Medium"}, {121, "Slow"}, {122, "Mute"},
    {1010, "Glamorel.UIPanelSetParam"},
    // The clip names of the page effects (the same in every language).
    {230, "erase_1_mc"}, {231, "erase_2_mc"}, {232, "erase_3_mc"}, {233, "erase_4_mc"}, {234, "erase_6_mc"},
    {235, "erase_7_mc"}, {236, "erase_8_mc"}, {237, "erase_9_mc"}, {238, "erase_10_mc"}, {239, "erase_11_mc"},
    {240, "erase_12_mc"}, {241, "erase_13_mc"}, {242, "erase_22_mc"}, {243, "erase_24_mc"}, {244, "erase_29_mc"},
    {245, "erase_32_mc"}, {246, "fade_1_mc"}, {247, "fade_2_mc"}, {248, "fade_3_mc"}, {249, "fade_4_mc"},
    {250, "fade_5_mc"}, {251, "push_1_mc"}, {252, "push_2_mc"}, {253, "push_3_mc"}, {254, "push_4_mc"},
    {255, "push_5_mc"}, {256, "push_6_mc"}, {257, "push_7_mc"}, {258, "push_8_mc"}, {259, "push_9_mc"},
    {260, "push_10_mc"}, {261, "push_11_mc"}, {262, "push_12_mc"}, {263, "stripe_1_mc"}, {264, "stripe_2_mc"},
    {265, "stripe_3_mc"}, {133, "stripe_4_mc"}, {267, "stripe_5_mc"}, {268, "stripe_6_mc"},
    // The effect editor's commands and the slide effect frame's Clear.
    {32769, "Delete"}, {32770, "Up"}, {32771, "Down"}, {32834, "Clear"}, {32836, "Add"}, {32852, "Page in"},
    {32901, "Preview"},
    // The effect list: column captions and the vocabulary.
    {32846, "Trigger object"}, {32847, "Result object"}, {32848, "Trigger action"}, {32849, "Interactive action"},
    {32850, "Click"}, {32851, "Double-click"}, {32853, "At the same time"}, {32854, "After"},
    {32878, "Fly in"}, {32879, "Fly out"}, {32880, "Zoom"}, {32881, "Blinds in"}, {32882, "Blinds out"},
    {32883, "Circle enter"}, {32884, "Circle out"}, {32885, "Swivel"}, {32886, "Blink"}, {32887, "Fade in"},
    {32888, "Fade out"}, {32889, "Stretching enter"}, {32890, "Squeezing out"}, {32891, "Flip in"},
    {32892, "Flip out"}, {32893, "Dissolve in"}, {32894, "Dissove out"}, {32895, "Open the file"},
    {32896, "Visit website"}, {32897, "Turn to the other slide"}, {32898, "Show the object"},
    {32899, "Hide the object"}, {32900, "Command"},
    // The action dialogs.
    {DialogStringId(398), "Command"}, {DialogStringId(398, 252), "Enter the command:"}, {DialogStringId(398, 1), "Ok"},
    {DialogStringId(395), "Open the file"}, {DialogStringId(395, 248), "File path:"}, {DialogStringId(395, 3), "View"},
    {DialogStringId(395, 1), "Ok"},
    {DialogStringId(396), "Visit website"}, {DialogStringId(396, 999), "Enter a URL:"}, {DialogStringId(396, 1), "Ok"},
    {DialogStringId(397), "Turn to the other slide"}, {DialogStringId(397, 999), "Go to another page:"},
    {DialogStringId(397, 1), "Ok"},
    {DialogStringId(393), "Property setting"}, {DialogStringId(393, 227), "Speed:"}, {DialogStringId(393, 228), "Ratio:"},
    {DialogStringId(393, 1), "Ok"}, {DialogStringId(393, 2), "Cancel"},
};
// clang-format on

std::map<uint16_t, QHash<int32_t, QString>>& tables() {
    static std::map<uint16_t, QHash<int32_t, QString>> all = [] {
        std::map<uint16_t, QHash<int32_t, QString>> t;
        QHash<int32_t, QString>& english = t[kEnglish];
        for (const Row& row : kEnglishRows) english.insert(row.id, QString::fromLatin1(row.text));
        return t;
    }();
    return all;
}

} // namespace

uint16_t EffectLanguage() { return uint16_t(kp::win::GetThreadLocale() & 0xFFFFu); }

QString EffectString(int32_t id) { return EffectString(id, EffectLanguage()); }

QString EffectString(int32_t id, uint16_t language) {
    auto& all = tables();
    // The language itself, then one of the same primary language, then English.
    if (auto it = all.find(language); it != all.end())
        if (auto text = it->second.constFind(id); text != it->second.constEnd()) return *text;
    for (const auto& [lang, table] : all)
        if (lang != kEnglish && (lang & 0x3FF) == (language & 0x3FF))
            if (auto text = table.constFind(id); text != table.constEnd()) return *text;
    return all[kEnglish].value(id);
}

void RegisterEffectStringTable(uint16_t language, QHash<int32_t, QString> table) {
    tables()[language] = std::move(table);
}

} // namespace kp::glamorel
