// The opener: which files and links an action may hand to the desktop, and
// that a file a lesson brings opens only after the user agreed.
#include "LessonTestKit.h"

#include "tests/support/TempRoot.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace kptest;

namespace {
// Puts a real file under the test's root and returns its full path, so the case tables can create
// their files while they are being built.
QString write(const TempRoot& root, const QString& name, const QByteArray& bytes, bool executable = false) {
    const QString path = root.file(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    // Closing flushes the bytes to disk before the permissions change and before the opener looks
    // at the file.
    file.close();
    // The execute bit is added to the permissions the file already has, so it stays readable.
    if (executable) file.setPermissions(file.permissions() | QFile::ExeOwner);
    return path;
}
} // namespace

// Names and contents are varied apart: "run.txt" has a plain name but starts as a script,
// "marked.txt" is plain text with the execute bit, and "x.SH" has its ending in capitals. The ELF
// literal is split after \x7f because the E would otherwise be read as one more hex digit.
TEST(ActionOpener, FilesThatAreProgramsAreRefused) {
    ensureWidgetApp("kptest");
    TempRoot root;
    RecordingDesktop desktop;
    const struct {
        QString path;
        bool opens;
    } cases[] = {
        {write(root, "lesson.pdf", "%PDF-1.4"), true},
        {write(root, "notes.txt", "hello"), true},
        {write(root, "tool", "\x7f" "ELF\x02\x01"), false},
        {write(root, "run.txt", "#!/bin/sh\nrm -rf ~\n"), false},
        {write(root, "marked.txt", "plain", true), false},
        {write(root, "x.desktop", "[Desktop Entry]\nExec=xterm\n"), false},
        {write(root, "x.SH", "echo"), false},
        {write(root, "setup.exe", "MZ"), false},
        {root.path(), false},
        {root.file("missing.txt"), false},
        {QString(), false},
    };
    for (const auto& c : cases) {
        // The recorder keeps adding to its list, so it is emptied to make the count below, 0 or 1,
        // belong to this case alone.
        desktop.opened.clear();
        EXPECT_EQ(kp::lesson::OpenFile(c.path, false), c.opens) << c.path.toStdString();
        EXPECT_EQ(desktop.opened.size(), c.opens ? 1 : 0) << c.path.toStdString();
    }
    EXPECT_TRUE(desktop.asked.isEmpty()) << "a file the user chose is not asked about";
}

// The consent callback reads the agree field at the time of the call, so changing the field
// between the two calls is enough to turn a refusal into an opening.
TEST(ActionOpener, AFileFromALessonOpensOnlyWhenTheUserAgrees) {
    ensureWidgetApp("kptest");
    TempRoot root;
    RecordingDesktop desktop;
    const QString file = write(root, "sheet.pdf", "%PDF");
    desktop.agree = false;
    EXPECT_FALSE(kp::lesson::OpenFile(file, true));
    EXPECT_TRUE(desktop.opened.isEmpty());
    // The size is asserted, not just expected, because front() on an empty list is invalid.
    ASSERT_EQ(desktop.asked.size(), 1);
    EXPECT_EQ(desktop.asked.front(), file) << "the user sees the path";
    desktop.agree = true;
    EXPECT_TRUE(kp::lesson::OpenFile(file, true));
    // One entry after two calls: the refused call added nothing.
    ASSERT_EQ(desktop.opened.size(), 1);
    EXPECT_EQ(desktop.opened.front(), QUrl::fromLocalFile(file));
}

TEST(ActionOpener, OnlyWebLinksOpenAndKeepTheirCase) {
    ensureWidgetApp("kptest");
    RecordingDesktop desktop;
    const std::pair<const char*, const char*> cases[] = {
        {"www.x.org/A", "http://www.x.org/A"},
        {"HTTP://www.X.org/Path", "http://www.x.org/Path"},  // the host has no case; the path keeps it
        {"https://x.org/a?b=C", "https://x.org/a?b=C"},
        {"ftp://x.org/file", nullptr},
        {"ftp:x", nullptr},
        {"javascript:alert(1)", nullptr},
        {"file:///etc/passwd", nullptr},
        {"http://", nullptr},
        {"", nullptr},
    };
    for (auto [link, want] : cases) {
        desktop.opened.clear();
        EXPECT_EQ(kp::lesson::OpenLink(QString::fromLatin1(link)), want != nullptr) << link;
        if (want) {
            ASSERT_EQ(desktop.opened.size(), 1) << link;
            EXPECT_EQ(desktop.opened.front().toString(), QString::fromLatin1(want)) << link;
        } else {
            EXPECT_TRUE(desktop.opened.isEmpty()) << link;
        }
    }
}
