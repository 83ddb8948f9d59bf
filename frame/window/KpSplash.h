// The start-up picture shown while the frame window is built: the edition's
// picture lies, password-protected, in a zip archive named after the
// program ("<background folder>BackgroundLogo/<program>.bmp"); its entries
// are extracted into the temporary folder, the last one is shown in a
// frameless, translucent window, and every extracted file is removed when
// the splash ends.
#pragma once

#include <QByteArray>
#include <QPixmap>
#include <QString>
#include <QStringList>

class QWidget;

namespace kp::frame {

// The archive password the shipped pictures use; a product setting
// (ParametersInfo/@SplashPassword of Configure.xml) replaces it.
QByteArray defaultSplashPassword();

class KpSplash {
public:
    enum class Extraction { Done = 0, NoArchive = 1, CannotOpen = 2, EntryFailed = 3 };

    KpSplash() = default;
    ~KpSplash();
    KpSplash(const KpSplash&) = delete;
    KpSplash& operator=(const KpSplash&) = delete;

    // Extracts the archive's pictures into tempFolder; safe entry names only
    // (no folders, no "..", no leading dot), at most 32 MiB an entry.
    Extraction extract(const QString& archive, const QString& tempFolder, const QByteArray& password);
    // Shows the last picture extracted (nothing without one).
    void show();
    // Hides the window and removes the extracted files.
    void end();

    const QStringList& extractedFiles() const { return m_extracted; }
    QString pictureFile() const { return m_extracted.isEmpty() ? QString() : m_extracted.last(); }
    bool hasPicture() const { return !m_picture.isNull(); }
    QWidget* window() const { return m_window; }

    // The archive of the running program inside a background folder.
    static QString archiveFor(const QString& backgroundFolder, const QString& programName);

private:
    QStringList m_extracted;
    QPixmap m_picture;
    QWidget* m_window = nullptr;
};

} // namespace kp::frame
