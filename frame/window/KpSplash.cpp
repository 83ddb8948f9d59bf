/*
 * Unpacks the start-up pictures from a password-protected zip, shows the last one centred on the
 * primary screen and removes what it wrote. extract() records each written file in m_extracted and
 * loads the picture, show() needs that picture, and end(), which the destructor also runs, deletes
 * the window and the files.
 */
#include "frame/window/KpSplash.h"

#include "platform/zip/KpZip.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLoggingCategory>
#include <QScreen>

Q_DECLARE_LOGGING_CATEGORY(frameWindowLog)

namespace kp::frame {
namespace {
constexpr uint64_t kMaxPictureBytes = 32ull << 20;

// The name is joined to the temporary folder, so it must be a single plain file name: "logo.bmp"
// passes, "a/logo.bmp" and "C:logo.bmp" do not.
bool safeEntryName(const QString& name) {
    if (name.isEmpty() || name.size() > 200 || name.startsWith(u'.')) return false;
    for (QChar c : name)
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20) return false;
    return name != u"..";
}
} // namespace

QByteArray defaultSplashPassword() { return QByteArrayLiteral("quartz_fable"); }

QString KpSplash::archiveFor(const QString& backgroundFolder, const QString& programName) {
    // The empty result makes extract() answer NoArchive.
    if (backgroundFolder.isEmpty() || programName.isEmpty()) return {};
    return QDir(backgroundFolder).filePath(QStringLiteral("BackgroundLogo/") + programName + QStringLiteral(".bmp"));
}

KpSplash::~KpSplash() { end(); }

KpSplash::Extraction KpSplash::extract(const QString& archive, const QString& tempFolder, const QByteArray& password) {
    if (!QFileInfo(archive).isFile()) return Extraction::NoArchive;
    kp::zip::Archive zip;
    if (!zip.open(archive, kp::zip::Archive::Mode::ReadOnly)) {
        qCWarning(frameWindowLog).noquote() << "start-up picture archive" << archive << "not opened:" << zip.errorString();
        return Extraction::CannotOpen;
    }
    for (int64_t i = 0; i < zip.count(); ++i) {
        const kp::zip::EntryInfo info = zip.entry(i);
        if (info.isDirectory || info.name.isEmpty()) continue;
        if (!safeEntryName(info.name)) {
            qCWarning(frameWindowLog).noquote() << "start-up picture archive: entry name refused:" << info.name;
            return Extraction::EntryFailed;
        }
        const QString target = QDir(tempFolder).filePath(info.name);
        QFile::remove(target); // a picture left by an earlier start
        if (!zip.extractTo(i, target, password, kMaxPictureBytes)) {
            qCWarning(frameWindowLog).noquote() << "start-up picture" << info.name << "not extracted:" << zip.errorString();
            // Files extracted before the failure stay in m_extracted, so end() removes them, but
            // no picture is loaded.
            return Extraction::EntryFailed;
        }
        m_extracted << target;
    }
    // A last entry that is no readable image leaves m_picture null: the result is still Done and
    // show() does nothing.
    if (!m_extracted.isEmpty()) m_picture.load(m_extracted.last());
    return Extraction::Done;
}

void KpSplash::show() {
    if (m_picture.isNull() || m_window) return;
    auto* label = new QLabel;
    label->setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setPixmap(m_picture);
    label->resize(m_picture.size());
    if (QScreen* screen = QGuiApplication::primaryScreen())
        label->move(screen->availableGeometry().center() - QPoint(m_picture.width() / 2, m_picture.height() / 2));
    label->show();
    // Lets the label paint now instead of waiting for the next turn of the event loop.
    QCoreApplication::processEvents();
    m_window = label;
}

void KpSplash::end() {
    // The members are all reset here, so a second end() finds nothing to do.
    delete m_window;
    m_window = nullptr;
    m_picture = QPixmap();
    for (const QString& f : std::as_const(m_extracted)) QFile::remove(f);
    m_extracted.clear();
}

} // namespace kp::frame
