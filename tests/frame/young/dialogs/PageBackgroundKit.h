// A lesson of two slides, a settings folder and a program folder in a
// temporary directory, and the page background dialog's outside scripted:
// the colour and file choosers answer from queues, notifications are
// recorded.
#pragma once

#include "frame/young/dialogs/PageBackgroundSettings.h"
#include "tests/canvas/document/DocumentTestKit.h"
#include "support/KpTestApp.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QList>
#include <QPair>
#include <QTemporaryDir>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <deque>
#include <functional>

// Runs the event loop until `done` holds, for at most `ms`.
inline bool waitUntil(const std::function<bool()>& done, int ms = 20000) {
    // Bounds the whole wait, while the 20 ms below bounds one round of events. The default of 20
    // seconds is spent just when the condition stays false.
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked once more, because the last round of events may have met the condition just as the
    // time ran out.
    return done();
}

// The callbacks in `env` capture `this`, so the kit has to stay where it was built and outlive any
// page that uses its `env`. Members are destroyed in reverse order: the environment first, then
// the lesson, and the temporary folder last.
struct PageBgKit {
    QTemporaryDir dir;
    DocumentFixture doc;
    kp::young::PageBackgroundEnv env;
    // An entry is one answer of the chooser. An empty optional stands for a cancel, and so does an
    // empty queue.
    std::deque<std::optional<uint32_t>> colors;
    std::deque<QString> pictures;
    int colorAsked = 0;
    QList<QPair<int32_t, QString>> notes;

    explicit PageBgKit(const char* type = "Normal") {
        kptest::ensureWidgetApp();
        // The slide of the given type is the active one (the last added).
        doc.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
        doc.slides()->AddSlide(-1, QString::fromUtf8(type), 0xFFFFFFFFu, QString(), nullptr);
        QDir(dir.path()).mkpath(QStringLiteral("Config"));
        // mkpath also creates the parents, so this makes the background folder as well.
        QDir(dir.path()).mkpath(QStringLiteral("Image/Background/Backgroundflash"));
        env.presentation = kp::ComPtr<IKpPresentation>(doc.ip());
        // The folder strings end in a slash because file names are appended to them directly.
        env.configFolder = dir.filePath(QStringLiteral("Config/"));
        env.backgroundFolder = dir.filePath(QStringLiteral("Image/Background/"));
        env.backgroundFlashFolder = dir.filePath(QStringLiteral("Image/Background/Backgroundflash/"));
        env.chooseColor = [this](QWidget*) -> std::optional<uint32_t> {
            // Counted before the queue is looked at, so a cancelled question counts too and a
            // count of 0 proves that no chooser was opened.
            ++colorAsked;
            if (colors.empty()) return std::nullopt;
            auto c = colors.front();
            colors.pop_front();
            return c;
        };
        env.choosePicture = [this](QWidget*) {
            if (pictures.empty()) return QString();
            QString p = pictures.front();
            pictures.pop_front();
            return p;
        };
        env.pluginNotify = [this](int32_t code, const QString& text) { notes.append({code, text}); };
    }
    // Lets go of the lesson while the document fixture is still alive.
    ~PageBgKit() { env.presentation = nullptr; }

    // Gives an empty string when there is no active slide.
    QString activeType() const {
        kp::ComPtr<IKpSlide> s;
        doc.slides()->get_ActiveSlide(s.put());
        QString t;
        if (s) s->get_SlideType(&t);
        return t;
    }

    // Reads the background from the lesson and not from a dialog, so tests see what was really
    // applied.
    kp::young::BackgroundTriple triple() const {
        kp::young::BackgroundTriple t;
        doc.slides()->GetSlidesProperty(&t.color, &t.picture, &t.animation);
        return t;
    }
    QString path(const QString& rel) const { return dir.filePath(rel); }
    // Creates missing folders, replaces the old content and reports a short write as false.
    static bool write(const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }
    // A missing file and an empty one both give an empty array; use QFile::exists where the
    // difference matters.
    static QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The format is given apart from the path, so a file's content can differ from its suffix. The
    // image has no alpha channel.
    static bool picture(const QString& path, QSize size, QColor fill, const char* format) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage i(size, QImage::Format_RGB32);
        i.fill(fill);
        return i.save(path, format);
    }
};
