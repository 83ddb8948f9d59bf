// The language configuration editor: sets the user-interface language of the
// application and of the handwriting input tool from outside, by writing one
// language id into the configuration files of an application data folder.
#pragma once

#include <QString>
#include <QStringList>

namespace kp::configeditor {

// The parsed command line. Switches start with "/" or "-" and are compared
// without regard to case: "APP:<folder name>" and "UIL:<language id>".
struct TunewrightOptions {
    QString applicationFolder; // empty: the shared "Environment" folder
    int language = 0;          // 0: nothing to write; -1: remove the settings
};

TunewrightOptions parseTunewrightArguments(const QStringList& arguments);

// Leading decimal number of a text, as the C runtime reads it: blanks, a
// sign, digits; 0 when there is none ("abc" gives 0).
int leadingDecimal(const QString& text);

// True when the name is one folder name of letters, digits, ".", "_" and "-",
// and neither "." nor "..": the name becomes a path below the data root, so
// it must not climb out of it or into another folder.
bool isSafeFolderName(const QString& name);

// The data folder for an application folder name (with a trailing "/"):
// the shared application-data folder + the name (or "Environment"). Created
// with its parents when missing; empty when it cannot be created.
QString tunewrightDataFolder(const QString& applicationFolder);

// Sets (or, for -1, removes) one attribute of the first child `element` of
// the document element of `file`. A missing or unreadable file or a missing
// element leaves the file unchanged (false). The file is saved atomically.
bool applyLanguageAttribute(const QString& file, const QString& element, const QString& attribute, int language);

// The whole program. Returns the exit code: 0 done, 2 the folder name was
// refused (the message goes to `error`; nothing is created or written).
int runTunewright(const QStringList& arguments, QString* error = nullptr);

} // namespace kp::configeditor
