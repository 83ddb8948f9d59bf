/*
 * Builds the texts that tie the document extensions to a program on a freedesktop system and
 * writes them into the user's folders. The text functions touch no files, while
 * registerDocumentTypes calls them, passes each result to writeAtomically and at the end may run
 * the mime database tool. Files are replaced only when their bytes differ, which makes it cheap to
 * repeat the registration at every start. The mime type constant links the three files, so all of
 * them have to use the same one.
 */
#include "application/KpFileTypes.h"

#include "platform/win/KpKnownFolders.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QXmlStreamWriter>

Q_DECLARE_LOGGING_CATEGORY(keystaneLog)

namespace keystane {

// The order decides the order of the glob lines in the package. A change here alters the package
// text and so leads to a database refresh at the next registration.
QStringList documentExtensions() {
    return {QStringLiteral(".tev"), QStringLiteral(".dpb"), QStringLiteral(".prm"), QStringLiteral(".kpe")};
}

// Escapes in two layers, and the order matters: first for the quoted argument, then for the string
// value around it. A path /a$b becomes "/a\$b" after the loop and "/a\\$b" at the end; a single
// backslash in the path ends up as four.
QString desktopExecArgument(const QString& programPath) {
    QString quoted;
    quoted.reserve(programPath.size() + 2);
    quoted += QLatin1Char('"');
    for (QChar c : programPath) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        // The percent sign is doubled, so /50%f is read as a name and not as a place for the
        // document.
        if (c == QLatin1Char('%')) quoted += QLatin1Char('%'); // a field code would be expanded
        quoted += c;
    }
    quoted += QLatin1Char('"');
    // The whole key value is a string of the desktop entry format, where a
    // backslash itself is escaped once more.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return quoted;
}

// The text depends on nothing but constants, so repeated calls give equal bytes and
// writeAtomically can recognise an unchanged package.
QString mimePackageText() {
    QString text;
    QXmlStreamWriter w(&text);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("mime-info"));
    w.writeDefaultNamespace(QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info"));
    w.writeStartElement(QStringLiteral("mime-type"));
    w.writeAttribute(QStringLiteral("type"), QString::fromLatin1(kDocumentMimeType));
    w.writeTextElement(QStringLiteral("comment"), QStringLiteral("Whiteboard lesson"));
    for (const QString& ext : documentExtensions()) {
        // One empty glob element per extension, such as pattern="*.tev", all inside the one
        // mime-type element.
        w.writeEmptyElement(QStringLiteral("glob"));
        w.writeAttribute(QStringLiteral("pattern"), QLatin1Char('*') + ext);
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return text;
}

QString desktopFileText(const QString& programPath) {
    // Both values go into a single arg() call, which fills the places in one pass; a "%2" inside
    // the program path is thus not taken for the second place. The %f stays, as it is no numbered
    // place.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Whiteboard\n"
                          "Exec=%1 %f\n"
                          "MimeType=%2;\n"
                          "NoDisplay=true\n"
                          "Terminal=false\n")
        .arg(desktopExecArgument(programPath), QString::fromLatin1(kDocumentMimeType));
}

// Copies the list line by line and puts the entry at the end of the first default group, or in a
// new group at the end of the text. An empty text yields just the group line and the entry.
// Applying it to its own result changes nothing when the entry already closes the group.
QString withDefaultApplication(const QString& mimeAppsText) {
    const QString group = QStringLiteral("[Default Applications]");
    const QString entry = QString::fromLatin1(kDocumentMimeType) + QLatin1Char('=') +
                          QString::fromLatin1(kDesktopFileName) + QLatin1Char(';');
    QStringList lines = mimeAppsText.split(QLatin1Char('\n'));
    // A final line break leaves an empty last piece after the split. It is dropped because the
    // return statement adds the break again; otherwise the file would grow by a line at each
    // start.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    QStringList out;
    bool inGroup = false;
    bool written = false;
    for (const QString& line : lines) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1Char('['))) {
            // The next group header ends the default group, so this is the last place where the
            // entry still belongs to it.
            if (inGroup && !written) {
                out << entry;
                written = true;
            }
            // Only this exact header opens the group; other groups may hold lines for the same
            // type, and those are kept.
            inGroup = trimmed == group;
        } else if (inGroup && trimmed.startsWith(QString::fromLatin1(kDocumentMimeType) + QLatin1Char('='))) {
            continue; // the user's earlier choice for the type gives way
        }
        out << line;
    }
    // Reached without an entry when the default group is the last one, which needs no new header,
    // or when there is no such group.
    if (!written) {
        if (!inGroup) out << group;
        out << entry;
    }
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

namespace {

// Writes the file unless it holds the text already (*changed tells which).
bool writeAtomically(const QString& path, const QString& text, bool* changed = nullptr) {
    const QByteArray bytes = text.toUtf8();
    if (changed) *changed = false;
    QFile existing(path);
    // The sizes are compared first, so the content is read only when it can be equal.
    if (existing.open(QIODevice::ReadOnly) && existing.size() == bytes.size() && existing.readAll() == bytes) return true;
    existing.close();
    // Set before the attempt to write, so it reports a difference in content even if the write
    // then fails.
    if (changed) *changed = true;
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and replaces the target at commit(), so a failure on
    // the way leaves the old file whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) < 0 || !file.commit()) {
        qCWarning(keystaneLog) << "document types: cannot write" << path << file.errorString();
        return false;
    }
    return true;
}

} // namespace

bool registerDocumentTypes(const QString& programPath) {
    const QString data = kp::win::knownFolder(kp::win::KnownFolder::XdgData);
    const QString config = kp::win::knownFolder(kp::win::KnownFolder::XdgConfig);
    const QString mimeRoot = data + QStringLiteral("/mime");
    bool packageChanged = false;
    // The package has to be in place before the tool runs below, since the tool builds the
    // database from the packages folder.
    bool ok = writeAtomically(mimeRoot + QStringLiteral("/packages/") + QString::fromLatin1(kMimePackageFileName),
                              mimePackageText(), &packageChanged);
    // A line break cannot stand in a desktop file's value: such a program path
    // gets no desktop file rather than a command that names another program.
    if (programPath.contains(QLatin1Char('\n')) || programPath.contains(QLatin1Char('\r'))) {
        qCWarning(keystaneLog) << "document types: the program path holds a line break; no desktop file written";
        ok = false;
    } else {
        // The write stands to the left of "&& ok", here and for the list below, so that it runs
        // even when an earlier step failed.
        ok = writeAtomically(data + QStringLiteral("/applications/") + QString::fromLatin1(kDesktopFileName),
                             desktopFileText(programPath)) && ok;
    }

    const QString mimeApps = config + QStringLiteral("/mimeapps.list");
    // Stays empty when there is no list yet, from which withDefaultApplication makes a new one.
    QString current;
    QFile existing(mimeApps);
    if (existing.open(QIODevice::ReadOnly)) current = QString::fromUtf8(existing.readAll());
    existing.close();
    ok = writeAtomically(mimeApps, withDefaultApplication(current)) && ok;

    // Refreshing the database takes a good part of a start: only when the
    // package is new or changed, or the database is missing.
    const bool refresh = packageChanged || !QFile::exists(mimeRoot + QStringLiteral("/mime.cache"));
    // An empty name stands for two cases, no refresh needed and no tool installed, and both skip
    // the block below.
    const QString tool = refresh ? QStandardPaths::findExecutable(QStringLiteral("update-mime-database")) : QString();
    if (!tool.isEmpty()) {
        QProcess update;
        // Error output joins the normal output, so readAll() below has the tool's messages for the
        // log.
        update.setProcessChannelMode(QProcess::MergedChannels);
        update.start(tool, {mimeRoot});
        // This blocks the start for at most ten seconds, plus one more for the killed process to
        // end. The outcome is only logged and does not change the result, which speaks for the
        // files alone.
        if (!update.waitForFinished(10000)) {
            update.kill();
            update.waitForFinished(1000);
            qCWarning(keystaneLog) << "document types: the mime database was not refreshed in time";
        } else if (update.exitCode() != 0) {
            qCWarning(keystaneLog) << "document types: refreshing the mime database failed:" << update.readAll();
        }
    }
    return ok;
}

} // namespace keystane
