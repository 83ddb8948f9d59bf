// The frame names its commands: the frame window, its layout, the standard
// frame's command handlers, the slide show's look, the state machine and the
// board devices write a built-in command id by its name from the one list
// (kp::frame::cmd, made from BuiltinCommandNames.inc), never as a number.
// A number that is a built-in command id in their code fails this test with
// its file, line and the name to use.
#include "frame/commands/BuiltinCommands.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// The code of a line: without its comment and its string literals.
QString codeOf(const QString& line) {
    QString code;
    bool inString = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (inString) {
            if (c == u'\\') ++i;
            else if (c == u'"') inString = false;
            continue;
        }
        if (c == u'"') {
            inString = true;
            code += u' ';
            continue;
        }
        if (c == u'/' && i + 1 < line.size() && line[i + 1] == u'/') break;
        code += c;
    }
    return code;
}

// "file:line: number (name)" for every built-in id written as a number.
QStringList numericCommandIds(const QString& path, const QString& text) {
    QHash<int, QString> names;
    for (const kp::frame::BuiltinCommand& c : kp::frame::builtinCommands()) names.insert(c.id, QString::fromLatin1(c.name));
    static const QRegularExpression number(QStringLiteral("(?<![\\w.:])(\\d{5})(?![\\w.])"));
    QStringList found;
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        auto it = number.globalMatch(codeOf(lines[i]));
        while (it.hasNext()) {
            const int value = it.next().captured(1).toInt();
            if (names.contains(value))
                found << QStringLiteral("%1:%2: %3 (cmd::%4)").arg(path).arg(i + 1).arg(value).arg(names.value(value));
        }
    }
    return found;
}

} // namespace

TEST(CommandLiterals, TheFramesCodeNamesEveryBuiltinCommand) {
    const QStringList files = {
        QStringLiteral("frame/window/KpFrameWnd.cpp"),       QStringLiteral("frame/window/KpFrameWnd.h"),
        QStringLiteral("frame/window/KpFrameLayout.cpp"),    QStringLiteral("frame/window/KpMFCMainFrameCommands.cpp"),
        QStringLiteral("frame/window/KpSlideShowChrome.cpp"), QStringLiteral("frame/window/KpSlideShowChrome.h"),
        QStringLiteral("frame/window/KpFrameUIStates.cpp"),  QStringLiteral("frame/window/KpFrameUIStates.h"),
        QStringLiteral("frame/devices/KpUnifiedDevice.cpp"),
        QStringLiteral("frame/window/KpPreschoolBars.cpp"), QStringLiteral("frame/window/KpPreschoolCommands.cpp"),
    };
    QStringList found;
    for (const QString& name : files) {
        QFile file(QStringLiteral(KP_SOURCE_DIR "/") + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        found << numericCommandIds(name, QString::fromUtf8(file.readAll()));
    }
    EXPECT_TRUE(found.isEmpty()) << found.size() << " command ids written as numbers:\n"
                                 << found.join(u'\n').toStdString();
}

// The check itself: a number of the list in code is found, one in a comment,
// a string or another identifier is not, and the names agree with the enum.
TEST(CommandLiterals, TheCheckFindsNumbersInCodeOnly) {
    const QString text = QStringLiteral("    case 35354: return save();\n"
                                        "    // 35354 in a comment\n"
                                        "    const char* s = \"35354\";\n"
                                        "    int v = x35354 + 35354.0;\n"
                                        "    commandAction(37929);\n");
    const QStringList found = numericCommandIds(QStringLiteral("f.cpp"), text);
    EXPECT_EQ(found, (QStringList{QStringLiteral("f.cpp:1: 35354 (cmd::ID_KP_FILE_SAVE)"),
                                  QStringLiteral("f.cpp:5: 37929 (cmd::ID_TOOL_SCREENKEYBOARD)")}));
    static_assert(kp::frame::cmd::ID_KP_FILE_SAVE == 35354);
    static_assert(kp::frame::cmd::IDR_START == kp::frame::kFirstBuiltinCommandId);
    for (const kp::frame::BuiltinCommand& c : kp::frame::builtinCommands()) ASSERT_GT(c.id, 0);
}
