// The service's user-visible texts: looked up by id in lang.dat (an INI
// file, key "STRID_<id>/LANG_<code>") in the language chosen by
// LANGUAGE/Langtype of serverconfig.dat.
#pragma once

#include <QLocale>
#include <QString>

#include <cstdint>

// The language number; 0 means "choose by the system's country".
extern int32_t g_nLanguage;

// Sets the current language code from g_nLanguage ("ENG" when the number has none).
int GetLangInfo();
// Sets g_nLanguage from the country of the system's locale.
void SetLanguage();
// The language number for a country (and its log line).
int LanguageForCountry(QLocale::Territory country);
// Looks up a text in the current language; answers the current string,
// which stays unchanged when lang.dat is missing and is "0" for an absent text.
QString GetLocalStr(int id);
// The current language code and the current string.
QString CurrentLanguageCode();
QString CurrentLocalStr();
// The language as the service starts with it: number 1, code "ENG", no text
// read yet (a test case starting as a fresh service would).
void ResetLanguage();
