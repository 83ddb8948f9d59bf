// The effects plug-in's string table: its texts by string id in the
// thread's user-interface language. English is built in; another language
// reads "<strings folder>/<language id>.xml" (<Strings><String id="..">text
// </String></Strings>, the form of the frame's command strings) once and
// keeps it until the next reload. A text the file does not translate stays
// English; the effect clip names and the panel's identifier are the same in
// every language and are never replaced.
#pragma once

#include <QString>

#include <cstdint>

namespace kp::glamorel {

// The text of a string id in the language of the calling thread (the low 16
// bits of its thread locale); empty for an id the table does not have.
QString LoadString(int id);
// The same in a given language.
QString LoadString(int id, uint16_t language);
// The language the thread's texts are read in.
uint16_t StringLanguage();

// Follows a change of the interface language: the thread takes the language
// (the low 16 bits of `language`; 0 changes nothing) and the translated texts
// are read again. Answers the number of texts translated in the new language.
int SwitchStringLanguage(int32_t language);

// The folder of the translated texts: "GlamorelData/Strings" beside the
// module, unless one was set.
QString StringsFolder();
// Another folder (empty: the shipped one); drops every text read so far.
void SetStringsFolder(const QString& folder);

} // namespace kp::glamorel
