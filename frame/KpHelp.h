// Help, the about box texts and the start of the online updater.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

namespace kp::frame {

// The help file of a user-interface language in the help folder: the first
// file (not a folder) named "Help<language>.*", else the first named
// "Help1033.*"; empty when neither exists.
QString findHelpFile(const QString& helpFolder, uint16_t language);
// Opens the help file of the language with the desktop's program for it;
// false (and nothing shown) when there is none.
bool OpenHelp(const QString& programFolder, uint16_t language);

// The updater program and its one argument: the language id in decimal, ";"
// and the data folder.
QString updaterProgram(const QString& programFolder);
QStringList updaterArguments(uint16_t language, const QString& dataFolder);
// Starts the updater detached, by absolute path with an argument list;
// false when the program is not there or does not start.
bool StartUpdater(const QString& programFolder, uint16_t language, const QString& dataFolder);

// The three lines of the about box: label and value joined by ":" (value
// first for right-to-left languages, Arabic and Hebrew).
struct AboutTexts {
    QString version, rights, product;
};
AboutTexts aboutTexts(uint16_t language, const QString& version, const QString& copyright, const QString& productNo);
// The program's own name and version, which the about box shows when the
// edition's configuration names none.
QString programName();
QString programVersion();

} // namespace kp::frame
