/*
 * Checks a file path or a web link and passes what is accepted to the desktop as a URL. OpenFile
 * and OpenLink take the same course: thread check, then FileRefusal or LinkToOpen, then the
 * opener; a lesson's file is also put to the user in between. The opener and the question are
 * replaceable callbacks held in globals behind one mutex. Refusals are logged and returned as
 * false.
 */
#include "canvas/lesson/KpActionOpener.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QRegularExpression>
#include <QThread>

#include <mutex>

Q_LOGGING_CATEGORY(lcOpener, "kp.lesson.opener")

namespace kp::lesson {

namespace {
// Guards the two callbacks below; an empty one stands for the default.
std::mutex g_lock;
UrlOpener g_opener;
OpenConsent g_consent;

bool desktopOpen(const QUrl& url) { return QDesktopServices::openUrl(url); }

bool askUser(const QString& path) {
    // Without a widget application no question can be shown, and that counts as a refusal.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
    const auto answer = QMessageBox::question(
        QApplication::activeWindow(), QStringLiteral("Open file"),
        QStringLiteral("This lesson wants to open the file\n%1\nOpen it?").arg(path),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    return answer == QMessageBox::Yes;
}

// Returns a copy, so the lock is free again before the callback runs. A callback that called
// SetUrlOpener while the lock was held would block itself.
UrlOpener opener() {
    std::lock_guard lock(g_lock);
    return g_opener ? g_opener : UrlOpener(&desktopOpen);
}
OpenConsent consent() {
    std::lock_guard lock(g_lock);
    return g_consent ? g_consent : OpenConsent(&askUser);
}

bool onGuiThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

QString localPath(const QString& path) {
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p;
}
} // namespace

void SetUrlOpener(UrlOpener o) {
    std::lock_guard lock(g_lock);
    g_opener = std::move(o);
}
void SetOpenConsent(OpenConsent c) {
    std::lock_guard lock(g_lock);
    g_consent = std::move(c);
}

// The checks run from file facts to file content, and the first that fails gives the reason.
QString FileRefusal(const QString& path) {
    if (path.isEmpty()) return QStringLiteral("no file named");
    const QFileInfo info(localPath(path));
    if (!info.exists()) return QStringLiteral("the file does not exist");
    if (info.isSymLink() && !QFileInfo(info.canonicalFilePath()).isFile()) return QStringLiteral("a link to no file");
    if (!info.isFile()) return QStringLiteral("no regular file");
    // Only the part after the last dot counts, in lower case: "notes.txt.SH" gives "sh".
    const QString suffix = info.suffix().toLower();
    if (suffix == QLatin1String("desktop") || suffix == QLatin1String("sh") || suffix == QLatin1String("exe"))
        return QStringLiteral("a program or launcher (.%1)").arg(suffix);
    if (info.permissions() & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther))
        return QStringLiteral("an executable file");
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("the file cannot be read");
    const QByteArray head = file.read(4);
    // The literal is split because the E would otherwise be read as a further hex digit of the
    // escape. A file shorter than the mark simply does not match.
    if (head.startsWith("\x7f" "ELF")) return QStringLiteral("a program (ELF)");
    if (head.startsWith("#!")) return QStringLiteral("a script");
    return {};
}

std::optional<QUrl> LinkToOpen(const QString& link) {
    const QString text = link.trimmed();
    if (text.isEmpty()) return std::nullopt;
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    const QString full = scheme.match(text).hasMatch() ? text : QStringLiteral("http://") + text;
    const QUrl url(full, QUrl::StrictMode);
    if (!url.isValid()) return std::nullopt;
    const QString s = url.scheme().toLower();
    if (s != QLatin1String("http") && s != QLatin1String("https")) return std::nullopt;
    // A text such as "http:page" has an accepted scheme but names no host.
    if (url.host().isEmpty()) return std::nullopt;
    return url;
}

bool OpenFile(const QString& path, bool fromLesson) {
    if (!onGuiThread()) {
        qCWarning(lcOpener) << "a file is opened only on the user-interface thread:" << path;
        return false;
    }
    const QString refusal = FileRefusal(path);
    if (!refusal.isEmpty()) {
        qCWarning(lcOpener) << "the action does not open" << path << "-" << refusal;
        return false;
    }
    // The same absolute path is shown in the question and handed to the desktop, so the user
    // agrees to exactly what is opened.
    const QString local = QFileInfo(localPath(path)).absoluteFilePath();
    if (fromLesson && !consent()(local)) {
        qCInfo(lcOpener) << "the user did not agree to open" << local;
        return false;
    }
    const bool taken = opener()(QUrl::fromLocalFile(local));
    if (!taken) qCWarning(lcOpener) << "the desktop did not open" << local;
    return taken;
}

bool OpenLink(const QString& link) {
    if (!onGuiThread()) {
        qCWarning(lcOpener) << "a link is opened only on the user-interface thread:" << link;
        return false;
    }
    const std::optional<QUrl> url = LinkToOpen(link);
    if (!url) {
        qCWarning(lcOpener) << "the action opens only http and https links; refused:" << link;
        return false;
    }
    const bool taken = opener()(*url);
    if (!taken) qCWarning(lcOpener) << "the desktop did not open" << url->toString();
    return taken;
}

} // namespace kp::lesson
