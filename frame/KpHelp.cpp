#include "frame/KpHelp.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QUrl>

Q_LOGGING_CATEGORY(helpLog, "kp.frame.help")

namespace kp::frame {

namespace {
QString firstFileMatching(const QString& folder, const QString& pattern) {
    const QDir dir(folder);
    const QFileInfoList found = dir.entryInfoList({pattern}, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    return found.isEmpty() ? QString() : found.first().absoluteFilePath();
}
} // namespace

QString findHelpFile(const QString& helpFolder, uint16_t language) {
    if (helpFolder.isEmpty()) return {};
    QString file = firstFileMatching(helpFolder, QStringLiteral("Help%1.*").arg(language));
    if (file.isEmpty()) file = firstFileMatching(helpFolder, QStringLiteral("Help1033.*"));
    return file;
}

bool OpenHelp(const QString& programFolder, uint16_t language) {
    const QString file = findHelpFile(QDir(programFolder).filePath(QStringLiteral("Help")), language);
    if (file.isEmpty()) {
        qCInfo(helpLog) << "no help file for language" << language;
        return false;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

QString updaterProgram(const QString& programFolder) {
    return QDir(programFolder).absoluteFilePath(QStringLiteral("Renov"));
}

QStringList updaterArguments(uint16_t language, const QString& dataFolder) {
    return {QString::number(language) + u';' + dataFolder};
}

bool StartUpdater(const QString& programFolder, uint16_t language, const QString& dataFolder) {
    const QString program = updaterProgram(programFolder);
    if (!QFileInfo(program).isExecutable()) {
        qCInfo(helpLog).noquote() << "no updater at" << program;
        return false;
    }
    return QProcess::startDetached(program, updaterArguments(language, dataFolder));
}

AboutTexts aboutTexts(uint16_t language, const QString& version, const QString& copyright, const QString& productNo) {
    const uint16_t primary = language & 0x3FF;
    const bool valueFirst = primary == 1 || primary == 13;
    auto line = [valueFirst](const QString& label, const QString& value) {
        return valueFirst ? value + u':' + label : label + u':' + value;
    };
    // The product line has no label of its own.
    return {line(QStringLiteral("Version"), version), line(QStringLiteral("Copyright"), copyright), line(QString(), productNo)};
}

QString programName() { return QStringLiteral("Marmalo"); }
QString programVersion() { return QStringLiteral("1.0"); }

} // namespace kp::frame
