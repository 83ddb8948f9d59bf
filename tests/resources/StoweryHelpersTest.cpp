// The server's shared helpers: resource containers, widget hooks, the ".reg"
// settings import, the names and temporary folders of media items.
#include "resources/KpStoweryHelpers.h"

#include "PictureFiles.h"
#include "platform/win/KpRegistry.h"
#include "tests/support/KpTestApp.h"
#include "tests/support/TempRoot.h"

#include <QDir>
#include <QEvent>
#include <QWidget>

#include <gtest/gtest.h>

using namespace kp::stowery;

// The bad cases come from one good container, either by changing a single byte or by cutting it
// short. The header takes 128 bytes, so left(128) has no payload at all and left(200) keeps only
// its first 72 bytes.
TEST(ResourceContainer, OnlyVersionOneContainersWithTheirTagGiveAPicture) {
    kptest::ensureGuiApp();
    kptest::TempRoot root;
    const QByteArray good = MakeTevResource(kppic::png(30, 20));
    QByteArray wrongTag = good;
    wrongTag[3] = 'X';
    QByteArray version2 = good;
    // The version stands in the header as a character, so the changed byte is '2' and not the
    // number 2.
    version2[32] = '2';
    const struct {
        const char* name;
        QByteArray bytes;
        bool picture;
    } cases[] = {
        {"good", good, true},
        {"wrong tag", wrongTag, false},
        {"version 2", version2, false},
        {"header only", good.left(128), false},
        {"truncated", good.left(200), false},
        {"garbage", QByteArray(4096, '\x17'), false},
        {"empty", QByteArray(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one file name, so the picture loaded has to come from the bytes written
        // in the same pass.
        const QString path = root.file(QStringLiteral("c.image"));
        ASSERT_TRUE(kppic::write(path, c.bytes));
        const QImage image = LoadTevResourceImage(path);
        EXPECT_EQ(!image.isNull(), c.picture);
        if (c.picture) EXPECT_EQ(image.size(), QSize(30, 20));
    }
}

// The three sizes lie below, exactly on and beyond the limit of 1024 bytes, where scrambling
// stops.
TEST(ResourceContainer, OnlyTheLeadingKilobyteIsScrambled) {
    kptest::TempRoot root;
    for (int size : {10, 1024, 3000}) {
        QByteArray payload(size, '\0');
        // Since 7 is odd, 256 bytes in a row take 256 different values (i = 37 gives 259, stored
        // as 3), so a shifted or swapped byte shows up in the comparison.
        for (int i = 0; i < size; ++i) payload[i] = char(i * 7);
        const QByteArray container = MakeTevResource(payload);
        // The header has a fixed length, so 10 bytes of payload make 138 and 3000 make 3128. This
        // is an ASSERT because the indexing below relies on it.
        ASSERT_EQ(container.size(), 128 + size);
        // Bytes past the first kilobyte stand as they are.
        for (int i = 1024; i < size; ++i) ASSERT_EQ(container[128 + i], payload[i]);
        // Both sides have the same length, 10 bytes for the smallest payload and 1024 for the
        // others, so a difference can only come from the contents.
        EXPECT_NE(container.mid(128, std::min(size, 1024)), payload.left(1024));
        const QString path = root.file(QStringLiteral("p.image"));
        ASSERT_TRUE(kppic::write(path, container));
        // A payload that could not be read becomes an empty array, which matches none of the three
        // sizes and so fails here.
        EXPECT_EQ(ReadTevResourcePayload(path).value_or(QByteArray()), payload);
    }
    // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop. A
    // round trip of all 256 values also proves that no two bytes scramble to the same one.
    for (int b = 0; b < 256; ++b) EXPECT_EQ(UnscrambleByte(ScrambleByte(uint8_t(b))), b);
}

namespace {
// Records the events of its widget in a shared log under its name.
class NamedHook : public CSubclassWnd {
public:
    NamedHook(QString name, QStringList& log) : m_name(std::move(name)), m_log(log) {}
    bool WindowProc(QEvent* event) override {
        // A widget receives many events of its own; logging only the User type keeps the expected
        // lists exact.
        if (event->type() == QEvent::User) m_log << m_name;
        // The event has to go on to the base class, as a hook that kept it would stop the ones
        // attached before it from logging.
        return CSubclassWnd::WindowProc(event);
    }

private:
    QString m_name;
    // Held by reference, so the list must outlive the hook; the test declares its log before the
    // hooks for that reason.
    QStringList& m_log;
};
} // namespace

TEST(WidgetHooks, TheLaterHookSeesAnEventFirstAndTheWidgetsEndRemovesBoth) {
    kptest::ensureWidgetApp();
    QStringList log;
    auto widget = std::make_unique<QWidget>();
    NamedHook earlier(QStringLiteral("earlier"), log), later(QStringLiteral("later"), log);
    EXPECT_TRUE(earlier.HookWindow(widget.get()));
    EXPECT_TRUE(later.HookWindow(widget.get()));
    QEvent event(QEvent::User);
    // sendEvent delivers before it returns, so the log is complete on the next line.
    QCoreApplication::sendEvent(widget.get(), &event);
    EXPECT_EQ(log, (QStringList{QStringLiteral("later"), QStringLiteral("earlier")}));
    log.clear();
    // A null widget detaches the hook. Taking out the one attached first must leave the other
    // working.
    earlier.HookWindow(nullptr);
    QCoreApplication::sendEvent(widget.get(), &event);
    EXPECT_EQ(log, QStringList{QStringLiteral("later")});
    // Attached again so that both hooks hold the widget when it dies; otherwise the null check on
    // this one would hold already.
    earlier.HookWindow(widget.get());
    widget.reset();
    EXPECT_EQ(earlier.hookedWindow(), nullptr);
    EXPECT_EQ(later.hookedWindow(), nullptr);
}

TEST(RegImport, ValuesOfTheCurrentUserHiveAndTheOnceFlag) {
    kptest::TempRoot root;
    const QString file = root.file(QStringLiteral("ffdshow.reg"));
    ASSERT_TRUE(kppic::write(file, "REGEDIT4\r\n\r\n\"orphan\"=\"before any key\"\r\n"
                                   "[HKEY_CURRENT_USER\\Software\\GNU\\ffdshow]\r\n"
                                   "\"isBlacklist\"=dword:0000001f\r\n"
                                   "\"bare\"=dword:\r\n"
                                   "\"big\"=dword:ffffffff\r\n"
                                   "\"lang\"=\"en\"\r\n"
                                   "\"noequals\"\r\n"
                                   "\"\"=\"nameless\"\r\n"));
    // The once flag lasts for the whole process, so it is cleared before the import, and again at
    // the end for the tests that follow.
    ResetRegImportFlag();
    ImportRegFileOnce(file);
    kp::win::RegistryHive hive = kp::win::readRegistry(kp::win::Hive::CurrentUser);
    const QString key = QStringLiteral("Software\\GNU\\ffdshow");
    EXPECT_EQ(hive.dword(key, QStringLiteral("isBlacklist")), std::optional<DWORD>(31));
    // With no digits after "dword:" the value is not a number, and its text is kept as a string.
    EXPECT_EQ(hive.string(key, QStringLiteral("bare")), std::optional<QString>(QStringLiteral("dword:")));
    // ffffffff is 4294967295, which is held at the largest signed 32-bit number, 2147483647.
    EXPECT_EQ(hive.dword(key, QStringLiteral("big")), std::optional<DWORD>(0x7fffffff));
    EXPECT_EQ(hive.string(key, QStringLiteral("lang")), std::optional<QString>(QStringLiteral("en")));
    // Of the six lines under the key four are stored: the line without an equals sign and the one
    // with an empty name are dropped.
    EXPECT_EQ(hive.valueNames(key).size(), 4);
    EXPECT_FALSE(hive.value(QString(), QStringLiteral("orphan")));
    // A second import in the process reads nothing.
    ASSERT_TRUE(kppic::write(file, "[HKEY_CURRENT_USER\\Software\\GNU\\ffdshow]\r\n\"second\"=\"x\"\r\n"));
    ImportRegFileOnce(file);
    // The registry is read afresh, so anything the second import had written would be seen.
    hive = kp::win::readRegistry(kp::win::Hive::CurrentUser);
    EXPECT_FALSE(hive.value(key, QStringLiteral("second")));
    ResetRegImportFlag();
}

TEST(RegImport, AFileWithoutAKeyLineWritesNothing) {
    kptest::TempRoot root;
    const QString file = root.file(QStringLiteral("ffdshow.reg"));
    ASSERT_TRUE(kppic::write(file, "\"a\"=\"b\"\r\n\"c\"=dword:1\r\n"));
    kp::win::RegistryHive hive(kp::win::Hive::CurrentUser);
    // The result tells whether the file could be read, not whether it held values: true here with
    // nothing stored, false below for a missing file.
    EXPECT_TRUE(ImportRegFile(file, hive));
    EXPECT_TRUE(hive.subKeyNames(QString()).isEmpty());
    EXPECT_TRUE(hive.valueNames(QString()).isEmpty());
    EXPECT_FALSE(ImportRegFile(root.file(QStringLiteral("missing.reg")), hive));
}

TEST(MediaNames, TimeStampNamesAndTheItemTempFolder) {
    kptest::TempRoot root;
    // The parts are joined without leading zeros: 2024, 3, 5, 7, 8, 9 give 202435789. The length
    // therefore varies, and 11 January and 1 November at the same time of day give the same
    // digits.
    EXPECT_EQ(MakeTimeStampJpgName(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)), 42), QStringLiteral("202435789_42.jpg"));
    EXPECT_EQ(MakeTimeStampJpgName(QDateTime(QDate(2025, 12, 31), QTime(23, 59, 58)), 0),
              QStringLiteral("20251231235958_0.jpg"));
    QString base;
    // An empty base is filled in with the default folder, which is also the result; the folder
    // exists after the call.
    const QString first = GetItemTempFolder(base);
    EXPECT_TRUE(first.startsWith(root.path()));
    EXPECT_TRUE(first.endsWith(QStringLiteral("/Nuvaroom/Temp/")));
    EXPECT_EQ(base, first);
    EXPECT_TRUE(QDir(first).exists());
    // A base that is already set is used as given, with only "Temp/" added.
    QString data = root.file(QStringLiteral("data"));
    EXPECT_EQ(GetItemTempFolder(data), root.file(QStringLiteral("data/Temp/")));
}

TEST(MediaNames, StoredPathsStayInTheItemTempFolder) {
    kptest::TempRoot root;
    QString base = root.file(QStringLiteral("data"));
    // The leading ".\" marks a path relative to the Temp folder, and backslashes come back as
    // forward slashes.
    EXPECT_EQ(ResolveTempRelativePath(QStringLiteral(".\\pics\\a.png"), base),
              std::optional<QString>(root.file(QStringLiteral("data/Temp/pics/a.png"))));
    EXPECT_EQ(ResolveTempRelativePath(QStringLiteral("/abs/a.png"), base),
              std::optional<QString>(QStringLiteral("/abs/a.png")));
    // The first climbs out at once; the second goes down one folder and up two; the third names no
    // file; the fourth leaves an absolute path once "./" is taken off.
    for (const char* bad : {".\\..\\secret.png", "./a/../../b.png", ".\\", ".//etc/passwd"})
        EXPECT_FALSE(ResolveTempRelativePath(QString::fromLatin1(bad), base)) << bad;
    for (const char* name : {"a.png", "x y.jpg"}) EXPECT_TRUE(IsBareFileName(QString::fromLatin1(name))) << name;
    // Both kinds of slash count as separators, so a backslash is refused on every platform.
    for (const char* name : {"", ".", "..", "a/b.png", "..\\b.png", "/etc/passwd"})
        EXPECT_FALSE(IsBareFileName(QString::fromLatin1(name))) << name;
}

TEST(SmallRoutines, NumbersAndColoursFromText) {
    EXPECT_EQ(StringToInt64Safe(QStringLiteral("-9000000000")), -9000000000LL);
    EXPECT_EQ(StringToInt64Safe(QStringLiteral("12abc")), 12);
    EXPECT_EQ(StringToInt64Safe(QStringLiteral("abc")), 0);
    // A number beyond 64 bits gives 0 and is not held at the limit, unlike the dword values of the
    // settings import.
    EXPECT_EQ(StringToInt64Safe(QStringLiteral("99999999999999999999")), 0);
    // The order is alpha, red, green, blue: 128 is 80, 255 is FF, 0 is 00 and 16 is 10 in
    // hexadecimal.
    EXPECT_EQ(ParseColorARGB(QStringLiteral("128,255,0,16")), 0x80FF0010u);
    // Parts left out at the end count as 0, whereas an empty text gives opaque black.
    EXPECT_EQ(ParseColorARGB(QStringLiteral("10,20")), 0x0A140000u);
    EXPECT_EQ(ParseColorARGB(QString()), 0xFF000000u);
}
