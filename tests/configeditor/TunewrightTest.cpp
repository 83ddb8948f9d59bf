// The language configuration editor run as a program on a temporary data
// root: which switches write what into the two configuration files.
#include "configeditor/TunewrightCore.h"
#include "platform/xml/KpXml.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

using kp::configeditor::isSafeFolderName;
using kp::configeditor::leadingDecimal;

const char* kConfigure = R"(<?xml version="1.0" encoding="UTF-8"?>
<Configuration><ProductInfo ProductNo="X"/><ResLanguages DefaultLangID="2052" Other="1"/></Configuration>
)";
const char* kScriblet = R"(<?xml version="1.0" encoding="UTF-8"?>
<Root><Settings CurUILang="2052" CurRecogLang="2052" Pen="3"/></Root>
)";

struct ProgramRun {
    int exitCode = -1;
    QString errorText;
};

class TunewrightTest : public ::testing::Test {
protected:
    QTemporaryDir root;

    QString appFolder(const QString& name) const { return root.path() + QStringLiteral("/ProgramData/") + name; }

    void writeFiles(const QString& name, const char* configure = kConfigure, const char* scriblet = kScriblet) {
        const QString config = appFolder(name) + QStringLiteral("/Config");
        ASSERT_TRUE(QDir().mkpath(config));
        for (auto [file, text] : {std::pair{QStringLiteral("/Configure.xml"), configure},
                                  std::pair{QStringLiteral("/ScribletConfig.xml"), scriblet}}) {
            if (!text) continue;
            QFile f(config + file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(text);
        }
    }

    ProgramRun run(const QStringList& arguments) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KP_DATA_ROOT"), root.path());
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(root.path());
        p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/Tunewright"), arguments);
        EXPECT_TRUE(p.waitForFinished(20000));
        return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardError())};
    }

    // The attribute as stored, "-" when absent, "?" when the file or element is gone.
    QString attribute(const QString& name, const QString& file, const QString& element, const QString& attr) const {
        kp::xml::Document doc;
        if (!doc.loadFile(appFolder(name) + QStringLiteral("/Config/") + file)) return QStringLiteral("?");
        const auto e = doc.documentElement().firstChildElement(element);
        if (!e) return QStringLiteral("?");
        return e.attributeOr(attr, QStringLiteral("-"));
    }
    QStringList languages(const QString& name) const {
        return {attribute(name, QStringLiteral("Configure.xml"), QStringLiteral("ResLanguages"), QStringLiteral("DefaultLangID")),
                attribute(name, QStringLiteral("ScribletConfig.xml"), QStringLiteral("Settings"), QStringLiteral("CurUILang")),
                attribute(name, QStringLiteral("ScribletConfig.xml"), QStringLiteral("Settings"), QStringLiteral("CurRecogLang"))};
    }
};

TEST_F(TunewrightTest, SwitchesWriteTheLanguageIntoTheThreeAttributes) {
    struct Case {
        QStringList arguments;
        QString folder;    // the application folder the run works on
        QString expected;  // the three attributes afterwards, joined by ","
    };
    const QList<Case> cases = {
        {{"/APP:Classroom", "/UIL:1033"}, "Classroom", "1033,1033,1033"},
        {{"-app:Classroom", "-uil:1041"}, "Classroom", "1041,1041,1041"},
        {{"app:Classroom", "/UIL:1033"}, "Classroom", "2052,2052,2052"}, // no switch character: not a switch
        {{"/App:Classroom", "-uil:-1"}, "Classroom", "-,-,-"},
        {{"/APP:Classroom", "/UIL:0"}, "Classroom", "2052,2052,2052"},
        {{"/APP:Classroom"}, "Classroom", "2052,2052,2052"},
        {{"/APP:Classroom", "/UIL:abc"}, "Classroom", "2052,2052,2052"},
        {{"/APP:Classroom", "/UIL:1033x"}, "Classroom", "1033,1033,1033"},
        {{"/UIL:1036"}, "Environment", "1036,1036,1036"},
        {{"/APP:Classroom", "/APPLE", "/UIL:1031", "stray"}, "Classroom", "1031,1031,1031"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        writeFiles(c.folder);
        writeFiles(QStringLiteral("Environment"));
        const ProgramRun r = run(c.arguments);
        EXPECT_EQ(r.exitCode, 0) << r.errorText.toStdString();
        EXPECT_EQ(languages(c.folder).join(u','), c.expected);
    }
    // The other attributes of the elements stay as they were.
    writeFiles(QStringLiteral("Classroom"));
    run({"/APP:Classroom", "/UIL:-1"});
    EXPECT_EQ(attribute("Classroom", "Configure.xml", "ResLanguages", "Other"), "1");
    EXPECT_EQ(attribute("Classroom", "ScribletConfig.xml", "Settings", "Pen"), "3");
}

TEST_F(TunewrightTest, FolderIsMadeEvenWhenNothingIsWritten) {
    for (const QStringList& arguments : {QStringList{"/APP:Fresh"}, QStringList{"/APP:Fresh2", "/UIL:0"}}) {
        const QString folder = arguments.front().mid(5);
        ASSERT_FALSE(QDir(appFolder(folder)).exists());
        EXPECT_EQ(run(arguments).exitCode, 0);
        EXPECT_TRUE(QDir(appFolder(folder)).exists());
        EXPECT_TRUE(QDir(appFolder(folder)).isEmpty());
    }
    EXPECT_EQ(run({}).exitCode, 0);
    EXPECT_TRUE(QDir(appFolder("Environment")).exists());
}

TEST_F(TunewrightTest, FolderNamesThatLeaveTheDataRootAreRefused) {
    writeFiles(QStringLiteral("x"));
    const QString before = QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(u',');
    for (const QString& name : {QStringLiteral("../x"), QStringLiteral(".."), QStringLiteral("."), QStringLiteral("a/b"),
                                QStringLiteral("a\\b"), QStringLiteral("/abs"), QStringLiteral("Class room")}) {
        SCOPED_TRACE(name.toStdString());
        const ProgramRun r = run({"/APP:" + name, "/UIL:1033"});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.errorText.contains(u"refused")) << r.errorText.toStdString();
    }
    // Nothing was written or created anywhere.
    EXPECT_EQ(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(u','), before);
    EXPECT_EQ(languages(QStringLiteral("x")).join(u','), "2052,2052,2052");
    EXPECT_FALSE(QDir(appFolder("Environment")).exists());
}

TEST_F(TunewrightTest, MissingOrBrokenFilesAreLeftAloneAndTheOthersStillWritten) {
    writeFiles(QStringLiteral("A"), "this is <not xml", kScriblet);
    EXPECT_EQ(run({"/APP:A", "/UIL:1033"}).exitCode, 0);
    QFile broken(appFolder("A") + "/Config/Configure.xml");
    ASSERT_TRUE(broken.open(QIODevice::ReadOnly));
    EXPECT_EQ(broken.readAll(), QByteArray("this is <not xml"));
    EXPECT_EQ(languages(QStringLiteral("A")).join(u','), "?,1033,1033");

    writeFiles(QStringLiteral("B"), kConfigure, nullptr);
    EXPECT_EQ(run({"/APP:B", "/UIL:1033"}).exitCode, 0);
    EXPECT_EQ(languages(QStringLiteral("B")).join(u','), "1033,?,?");
    EXPECT_FALSE(QFile::exists(appFolder("B") + "/Config/ScribletConfig.xml"));

    // A file without the element is not touched.
    writeFiles(QStringLiteral("C"), "<Configuration><Other/></Configuration>", kScriblet);
    EXPECT_EQ(run({"/APP:C", "/UIL:1033"}).exitCode, 0);
    QFile untouched(appFolder("C") + "/Config/Configure.xml");
    ASSERT_TRUE(untouched.open(QIODevice::ReadOnly));
    EXPECT_EQ(untouched.readAll(), QByteArray("<Configuration><Other/></Configuration>"));
}

TEST(TunewrightParts, NumbersAndFolderNames) {
    const QList<std::pair<QString, int>> numbers = {{"1033", 1033}, {"-1", -1},   {"abc", 0},        {"", 0},
                                                    {" 42", 42},    {"12ab", 12}, {"+7", 7},         {"99999999999", 2147483647},
                                                    // every white space goes before the number, a line break too
                                                    {"\n1033", 1033}, {"\r\n 2052", 2052}, {"\t\v\f-3", -3}, {"\n\n", 0}};
    for (const auto& [text, value] : numbers) EXPECT_EQ(leadingDecimal(text), value) << text.toStdString();
    for (const QString& good : {QStringLiteral("Classroom"), QStringLiteral("a.b_c-9"), QStringLiteral("...x")})
        EXPECT_TRUE(isSafeFolderName(good)) << good.toStdString();
    for (const QString& bad : {QStringLiteral(""), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("../x"),
                               QStringLiteral("a/b"), QStringLiteral("\xe9t\xe9"), QStringLiteral("a:b")})
        EXPECT_FALSE(isSafeFolderName(bad)) << bad.toStdString();
}

} // namespace
