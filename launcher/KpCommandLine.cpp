/*
 * Turns the launcher's arguments into a CMyCommandLineInfo in two passes. parseCommandLine first
 * takes out the mode option and its value, then sorts each remaining argument with
 * isSwitchArgument and gives it to ParseParam, with a mark on the last one. ParseParam needs that
 * mark because it settles the max state only when the other arguments have been seen.
 */
#include "launcher/KpCommandLine.h"

#include "launcher/KpHandOver.h"

#include <QFileInfo>

namespace kp::launcher {

void CMyCommandLineInfo::ParseParam(const QString& text, bool isSwitch, bool isLast) {
    if (isSwitch) {
        struct Entry {
            const char* name;
            bool CMyCommandLineInfo::*field;
        };
        static const Entry table[] = {
            {"min", &CMyCommandLineInfo::m_bMin},
            {"max", &CMyCommandLineInfo::m_bMax},
            {"maxnote", &CMyCommandLineInfo::m_bMaxNote},
            {"maxblackpage", &CMyCommandLineInfo::m_bMaxBlackPage},
            {"maxwhitepage", &CMyCommandLineInfo::m_bMaxWhitePage},
            {"rubber", &CMyCommandLineInfo::m_bRubber},
            {"bluepen", &CMyCommandLineInfo::m_bBluePen},
            {"blackpen", &CMyCommandLineInfo::m_bBlackPen},
            {"redpen", &CMyCommandLineInfo::m_bRedPen},
            {"OfficeMode", &CMyCommandLineInfo::m_bOfficeMode},
        };
        bool matched = false;
        for (const Entry& e : table) {
            if (text.compare(QLatin1String(e.name), Qt::CaseInsensitive) == 0) {
                this->*(e.field) = true;
                matched = true;
                break;
            }
        }
        // Only a switch that is not in the table is tested for the cloud text. The whole text is
        // kept, since firstInstance passes it to FileOpen.
        if (!matched && text.contains(QLatin1String("TevCloud"), Qt::CaseSensitive)) {
            m_bCloud = true;
            m_strCloud = text;
        }
    } else {
        m_bFileOpenCommand = true;
        // The last plain argument wins: one without a document extension empties a path set
        // earlier.
        m_strFilePath = hasDocumentExtension(text) ? text : QString();
    }
    // "lesson.tev" alone sets max; "lesson.tev -min" does not, because the test waits for the last
    // argument.
    if (isLast && m_bFileOpenCommand && !m_bMin && !m_bOfficeMode) m_bMax = true;
}

bool isSwitchArgument(const QString& argument, QString* name) {
    QString rest;
    // "--" alone fails this test and becomes a switch with the text "-" in the next branch; a lone
    // "-" is a plain argument.
    if (argument.startsWith(QLatin1String("--")) && argument.size() > 2) {
        rest = argument.mid(2);
    } else if (argument.startsWith(QLatin1Char('-')) && argument.size() > 1) {
        rest = argument.mid(1);
    } else if (argument.startsWith(QLatin1Char('/')) && argument.size() > 1 && !argument.mid(1).contains(QLatin1Char('/')) &&
               !QFileInfo::exists(argument)) {
        rest = argument.mid(1);
    } else {
        return false;
    }
    if (name) *name = rest;
    return true;
}

namespace {

void takeMode(CMyCommandLineInfo& info, const QString& value) {
    bool ok = false;
    const int mode = value.trimmed().toInt(&ok, 10);
    // A refused value leaves m_mode as it was, and InitInstance stops on m_modeError. "16" is
    // taken; "17" and "8a" are refused.
    if (!ok || mode < 0 || mode > 16) {
        info.m_modeError = QStringLiteral("the product mode \"%1\" is not a number from 0 to 16").arg(value.left(40));
        return;
    }
    info.m_mode = mode;
}

} // namespace

CMyCommandLineInfo parseCommandLine(const QStringList& arguments) {
    CMyCommandLineInfo info;
    // The mode option and its value are the launcher's own and do not reach the parser.
    QStringList rest;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == QLatin1String("--mode")) {
            if (i + 1 < arguments.size()) {
                takeMode(info, arguments[++i]);
            } else {
                info.m_modeError = QStringLiteral("the option --mode needs a number from 0 to 16");
            }
            continue;
        }
        if (a.startsWith(QLatin1String("--mode="))) {
            takeMode(info, a.mid(7));
            continue;
        }
        rest << a;
    }
    // Counting in rest keeps the last-argument mark right when the mode option stands at the end,
    // as in "lesson.tev --mode 3".
    for (int i = 0; i < rest.size(); ++i) {
        QString name;
        const bool isSwitch = isSwitchArgument(rest[i], &name);
        info.ParseParam(isSwitch ? name : rest[i], isSwitch, i + 1 == rest.size());
    }
    return info;
}

} // namespace kp::launcher
