// The effects plug-in's string table: the texts of its panel, tab, bars,
// lists and dialogs by id, in the thread's user-interface language (the
// plug-in sets the thread locale on a language change). English ships with
// the module; a table of another language can be registered, and a text it
// lacks comes in English.
#pragma once

#include <QHash>
#include <QString>

#include <cstdint>

namespace kp::glamorel {

// The text of an id in the current language ("" for an id without text).
QString EffectString(int32_t id);
// The same in a given language (a Windows language id).
QString EffectString(int32_t id, uint16_t language);
// The language the texts come in now: the low 16 bits of the thread locale.
uint16_t EffectLanguage();
// Adds (or replaces) the table of a language.
void RegisterEffectStringTable(uint16_t language, QHash<int32_t, QString> table);

// Dialog texts are kept under the template's number times 1000 plus the
// control's id; the title under the template's number times 1000.
constexpr int32_t DialogStringId(int32_t templateId, int32_t controlId = 0) { return templateId * 1000 + controlId; }

} // namespace kp::glamorel
