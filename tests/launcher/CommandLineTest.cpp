// The launcher's command line: switches, the document path and the mode.
#include "launcher/KpCommandLine.h"

#include "support/TempRoot.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

using kp::launcher::CMyCommandLineInfo;
using kp::launcher::parseCommandLine;

// The fields as one text, so a table row states them all at once.
QString flags(const CMyCommandLineInfo& i) {
    QStringList on;
    const std::pair<const char*, bool> fields[] = {
        {"min", i.m_bMin},           {"max", i.m_bMax},         {"maxnote", i.m_bMaxNote},
        {"maxblack", i.m_bMaxBlackPage}, {"maxwhite", i.m_bMaxWhitePage}, {"office", i.m_bOfficeMode},
        {"rubber", i.m_bRubber},     {"blue", i.m_bBluePen},    {"black", i.m_bBlackPen},
        {"red", i.m_bRedPen},        {"cloud", i.m_bCloud},
    };
    for (const auto& [name, set] : fields)
        if (set) on << QString::fromLatin1(name);
    return on.join(QLatin1Char(' '));
}

TEST(CommandLineTest, SwitchesPathsAndTheImpliedMaximisedStart) {
    struct Case {
        QStringList arguments;
        const char* expectedFlags;
        QString expectedPath;
        QString expectedCloud;
    };
    const Case cases[] = {
        {{}, "", {}, {}},
        {{QStringLiteral("/min")}, "min", {}, {}},
        {{QStringLiteral("-MIN")}, "min", {}, {}},
        {{QStringLiteral("--min")}, "min", {}, {}},
        {{QStringLiteral("/OFFICEMODE")}, "office", {}, {}},
        {{QStringLiteral("/maxnote"), QStringLiteral("/maxblackpage"), QStringLiteral("/maxwhitepage")},
         "maxnote maxblack maxwhite", {}, {}},
        {{QStringLiteral("/rubber"), QStringLiteral("/bluepen"), QStringLiteral("/blackpen"), QStringLiteral("/redpen")},
         "rubber blue black red", {}, {}},
        // A plain argument implies a maximised start, unless min or OfficeMode is given.
        {{QStringLiteral("lesson.tev")}, "max", QStringLiteral("lesson.tev"), {}},
        {{QStringLiteral("/home/t/Lesson.TEV")}, "max", QStringLiteral("/home/t/Lesson.TEV"), {}},
        {{QStringLiteral("/min"), QStringLiteral("a.dpb")}, "min", QStringLiteral("a.dpb"), {}},
        {{QStringLiteral("a.kpe"), QStringLiteral("/OfficeMode")}, "office", QStringLiteral("a.kpe"), {}},
        // Another extension is dropped, but still counts as a plain argument.
        {{QStringLiteral("notes.pdf")}, "max", {}, {}},
        {{QStringLiteral("archive.tev.zip")}, "max", {}, {}},
        {{QStringLiteral("noextension")}, "max", {}, {}},
        // A later plain argument replaces an earlier one.
        {{QStringLiteral("one.tev"), QStringLiteral("two.dpb")}, "max", QStringLiteral("two.dpb"), {}},
        {{QStringLiteral("one.tev"), QStringLiteral("two.pdf")}, "max", {}, {}},
        // The cloud switch keeps case in its search and its whole text.
        {{QStringLiteral("/TevCloud:abc")}, "cloud", {}, QStringLiteral("TevCloud:abc")},
        {{QStringLiteral("/xTevCloudy")}, "cloud", {}, QStringLiteral("xTevCloudy")},
        {{QStringLiteral("/tevcloud:abc")}, "", {}, {}},
        {{QStringLiteral("/unknown")}, "", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const CMyCommandLineInfo info = parseCommandLine(c.arguments);
        EXPECT_EQ(flags(info), QString::fromLatin1(c.expectedFlags));
        EXPECT_EQ(info.m_strFilePath, c.expectedPath);
        EXPECT_EQ(info.m_strCloud, c.expectedCloud);
        EXPECT_EQ(info.m_mode, 8);
        EXPECT_TRUE(info.m_modeError.isEmpty());
    }
}

TEST(CommandLineTest, AnExistingFileAtTheRootIsADocumentNotASwitch) {
    kptest::TempRoot root;
    // "/min" is a switch; an existing file with no further slash would be a
    // document (only a file at "/" can be that, so the rule is shown on a path
    // that holds slashes and one that does not exist).
    QString name;
    EXPECT_TRUE(kp::launcher::isSwitchArgument(QStringLiteral("/min"), &name));
    EXPECT_EQ(name, QStringLiteral("min"));
    EXPECT_FALSE(kp::launcher::isSwitchArgument(root.file(QStringLiteral("min")), &name));
    EXPECT_FALSE(kp::launcher::isSwitchArgument(QStringLiteral("/"), &name));
    EXPECT_FALSE(kp::launcher::isSwitchArgument(QStringLiteral("-"), &name));
    EXPECT_TRUE(kp::launcher::isSwitchArgument(QStringLiteral("/proc"), &name) == !QFile::exists(QStringLiteral("/proc")));
}

TEST(CommandLineTest, TheModeOption) {
    struct Case {
        QStringList arguments;
        int mode;
        bool error;
    };
    const Case cases[] = {
        {{QStringLiteral("--mode"), QStringLiteral("0")}, 0, false},
        {{QStringLiteral("--mode=16")}, 16, false},
        {{QStringLiteral("--mode"), QStringLiteral("5"), QStringLiteral("a.tev")}, 5, false},
        {{QStringLiteral("--mode"), QStringLiteral("17")}, 8, true},
        {{QStringLiteral("--mode"), QStringLiteral("-1")}, 8, true},
        {{QStringLiteral("--mode=x")}, 8, true},
        {{QStringLiteral("--mode")}, 8, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const CMyCommandLineInfo info = parseCommandLine(c.arguments);
        EXPECT_EQ(info.m_mode, c.mode);
        EXPECT_EQ(!info.m_modeError.isEmpty(), c.error);
    }
    // The mode's value is not taken for a document path.
    EXPECT_EQ(parseCommandLine({QStringLiteral("--mode"), QStringLiteral("0")}).m_bMax, false);
}

} // namespace
