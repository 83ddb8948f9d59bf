// Help, the about box texts and the start of the online updater.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class QUrl;
class QWidget;
class QDialog;
class CUIBuilder;

namespace kp::frame {

// The help file of a user-interface language in the help folder: the first
// file (not a folder) named "Help<language>.*", else the first named
// "Help1033.*"; empty when neither exists.
QString findHelpFile(const QString& helpFolder, uint16_t language);
// Opens the help file of the language with the desktop's program for it
// (or `open`); false (and nothing shown) when there is none.
bool OpenHelp(const QString& programFolder, uint16_t language, const std::function<bool(const QUrl&)>& open = {});

// The updater program and its one argument: the language id in decimal, ";"
// and the data folder.
QString updaterProgram(const QString& programFolder);
QStringList updaterArguments(uint16_t language, const QString& dataFolder);
// Starts the updater detached (or through `start`), by absolute path with
// an argument list; false when the program is not there, is no executable
// file, or does not start.
bool StartUpdater(const QString& programFolder, uint16_t language, const QString& dataFolder,
                  const std::function<bool(const QString&, const QStringList&)>& start = {});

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

// The about box of the edition: its name as caption, its logo (64 x 64)
// when it names one, and the version, copyright and product lines (a line
// whose value the edition does not give is left out). Closes with OK or Escape.
QDialog* MakeAboutBox(QWidget* owner, const CUIBuilder* builder, uint16_t language);

} // namespace kp::frame
