// What the container tests share: files, outside programs (bounded in
// time), the entries of a container, and a sample lesson.
#pragma once

#include "canvas/commands/KpCommandItemRangeGroup.h"
#include "canvas/storage/KpStorageSettings.h"
#include "platform/zip/KpZip.h"
#include "tests/canvas/document/DocumentTestKit.h"
#include "tests/support/TempRoot.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <map>
#include <ostream>

// Readable texts in test messages.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace kpstore {

inline void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

inline QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QByteArray randomBytes(qsizetype size, quint32 seed) {
    QRandomGenerator generator(seed);
    QByteArray b(size, Qt::Uninitialized);
    generator.fillRange(reinterpret_cast<quint32*>(b.data()), size / 4);
    return b;
}

// Exit code of a program (-1 when it did not end within a minute), its output in `out`.
inline int run(const QString& program, const QStringList& args, QByteArray* out = nullptr,
               const QString& workingFolder = {}) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (!workingFolder.isEmpty()) p.setWorkingDirectory(workingFolder);
    p.start(program, args);
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished(5000);
        return -1;
    }
    if (out) *out = p.readAll();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
}

inline QString password() { return QString::fromUtf8(kp::storage::documentPassword()); }

// Every entry of a container with its bytes (read with the document password).
inline std::map<QString, QByteArray> entries(const QString& container, const QByteArray& pw = kp::storage::documentPassword()) {
    std::map<QString, QByteArray> out;
    kp::zip::Archive a;
    if (!a.open(container, kp::zip::Archive::Mode::ReadOnly)) return out;
    for (int64_t i = 0; i < a.count(); ++i) {
        QByteArray bytes;
        if (a.read(i, pw, &bytes, 1u << 30)) out[a.entry(i).name] = bytes;
        else out[a.entry(i).name] = QByteArray("<unreadable>");
    }
    return out;
}

// Every file and folder below the folder, relative to it, sorted.
inline QStringList listTree(const QString& folder) {
    QStringList names;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) names << QDir(folder).relativeFilePath(it.next());
    names.sort();
    return names;
}

// A lesson of three slides: two backgrounds named pic.png in different
// folders, a 6 MB background, a group of two probe items made through a
// command, a file tag and an attached-file tag.
// Two probe items on the active slide grouped by a recorded "ItemRange_Group"
// command, so that a lesson carries a command to store.
template <class Fixture>
void addGroupCommand(Fixture& f) {
    kp::ComPtr<IKpPrimitiveItem> p1 = f.addProbe(10, 10), p2 = f.addProbe(60, 10);
    kp::ComPtr<IKpPrimitiveItemRange> range;
    f.ip()->GetCommandItemRange(range.put());
    range->AddPrimitiveItem(VARIANT_TRUE, p1.get());
    range->AddPrimitiveItem(VARIANT_TRUE, p2.get());
    kp::ComPtr<IKpPrimitiveItem> group;
    f.presentation->CreateItemByName("KpGroupItem", group.put());
    kp::ComPtr<IKpCommand> command;
    f.presentation->CreateCommandByName("ItemRange_Group", command.put());
    static_cast<CKpCommandItemRangeGroup*>(command.get())->SetParameters(range.get(), group.get());
    f.ip()->AddCommand(command.get());
}

struct SampleLesson {
    QString a, b, big, attached;
    QByteArray aBytes, bBytes, bigBytes, attachedBytes;

    SampleLesson(const QString& root, DocumentFixture& f) {
        a = root + "/pictures/a/pic.png";
        b = root + "/pictures/b/pic.png";
        big = root + "/media/film.mp4";
        attached = root + "/notes/worksheet.pdf";
        aBytes = randomBytes(3000, 1);
        bBytes = randomBytes(5000, 2);
        bigBytes = randomBytes(6 * 1024 * 1024, 3);
        attachedBytes = randomBytes(700, 4);
        writeFile(a, aBytes);
        writeFile(b, bBytes);
        writeFile(big, bigBytes);
        writeFile(attached, attachedBytes);
        f.slides()->AddSlide(-1, "Normal", 0xFFFFFFFFu, a, nullptr);
        addGroupCommand(f);
        f.slides()->AddSlide(-1, "Normal", 0xFF00FF00u, b, nullptr);
        f.addProbe(5, 5);
        f.slides()->AddSlide(-1, "Normal", 0xFFFFFFFFu, big, nullptr);
        f.slides()->ShowSlideByIndex(0);
        f.presentation->fileSetTag("Subject", "Geography");
        static_cast<IKpAttachTags*>(f.presentation.get())->SetTag("Sheet", attached);
        f.ip()->SetDirty(VARIANT_TRUE);
    }
};

} // namespace kpstore
