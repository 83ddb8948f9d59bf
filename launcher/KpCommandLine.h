// The launcher's command line: the switches that set the start-up pen, page
// and window state, the document to open, and the product mode.
//
// A switch is introduced by "-" or "--", or by "/" when the argument is not an
// existing file and holds no further "/" (so "/min" is a switch but
// "/home/t/lesson.tev" is a document). Switch names compare without regard to
// case; the cloud switch is any switch whose text holds "TevCloud" (with case).
#pragma once

#include <QString>
#include <QStringList>

namespace kp::launcher {

// The product mode the launcher asks for when none is given.
inline constexpr int kDefaultMode = 8;

struct CMyCommandLineInfo {
    bool m_bMin = false;
    bool m_bMax = false;
    bool m_bMaxNote = false;
    bool m_bMaxBlackPage = false;
    bool m_bMaxWhitePage = false;
    bool m_bOfficeMode = false;
    bool m_bRubber = false;
    bool m_bBluePen = false;
    bool m_bBlackPen = false;
    bool m_bRedPen = false;
    bool m_bCloud = false;
    QString m_strCloud;
    QString m_strFilePath;

    // True when a plain argument was given (the framework's "open a file").
    bool m_bFileOpenCommand = false;

    // The product mode ("--mode N"); m_modeError holds why a given mode was refused.
    int m_mode = kDefaultMode;
    QString m_modeError;

    // One argument as the framework hands it over: a switch without its
    // leading "/" or "-", or a plain argument.
    void ParseParam(const QString& text, bool isSwitch, bool isLast);
};

// Parses the arguments after the program name.
CMyCommandLineInfo parseCommandLine(const QStringList& arguments);

// True when the argument is a switch; *name receives its text without the prefix.
bool isSwitchArgument(const QString& argument, QString* name);

} // namespace kp::launcher
