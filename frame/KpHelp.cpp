/*
 * Finds and opens the help file of an interface language, starts the updater program and builds
 * the about box. Help and updater follow the same path: a location is worked out from the program
 * folder, checked on disk, and then handed to the caller's function or, when that is empty, to the
 * desktop or a detached process. The about box reads its values from the builder, which may be
 * null, and gets its lines from aboutTexts. Nothing is remembered between calls, so each call
 * looks at the disk again.
 */
#include "frame/KpHelp.h"

#include "platform/win/KpBuildVersion.h"

#include "frame/KpNotice.h"
#include "frame/UIBuilder.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QUrl>

Q_LOGGING_CATEGORY(helpLog, "kp.frame.help")

namespace kp::frame {

namespace {
// Sorting by name makes the pick repeatable when several files match: of Help1033.htm and
// Help1033.pdf the first is taken. A folder that does not exist lists nothing and so gives an
// empty string.
QString firstFileMatching(const QString& folder, const QString& pattern) {
    const QDir dir(folder);
    // Regular files only: a folder or a link named like a help file is passed over.
    const QFileInfoList found =
        dir.entryInfoList({pattern}, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    return found.isEmpty() ? QString() : found.first().absoluteFilePath();
}
} // namespace

QString findHelpFile(const QString& helpFolder, uint16_t language) {
    // QDir takes an empty path for the current directory, so without this check the search would
    // run wherever the program was started.
    if (helpFolder.isEmpty()) return {};
    // Language 1036 looks for "Help1036.*". The dot belongs to the pattern, so "Help10360.htm"
    // does not match.
    QString file = firstFileMatching(helpFolder, QStringLiteral("Help%1.*").arg(language));
    if (file.isEmpty()) file = firstFileMatching(helpFolder, QStringLiteral("Help1033.*"));
    return file;
}

bool OpenHelp(const QString& programFolder, uint16_t language, const std::function<bool(const QUrl&)>& open) {
    const QString file = findHelpFile(QDir(programFolder).filePath(QStringLiteral("Help")), language);
    if (file.isEmpty()) {
        qCInfo(helpLog) << "no help file for language" << language;
        return false;
    }
    const QUrl url = QUrl::fromLocalFile(file);
    // False can therefore also mean that a file was found but the opener refused it.
    return open ? open(url) : QDesktopServices::openUrl(url);
}

QString updaterProgram(const QString& programFolder) {
    return QDir(programFolder).absoluteFilePath(QStringLiteral("Renov"));
}

QStringList updaterArguments(uint16_t language, const QString& dataFolder) {
    // Language 1033 and the folder /srv/my data give the one argument "1033;/srv/my data". It is a
    // single list entry, so the space does not split it.
    return {QString::number(language) + u';' + dataFolder};
}

bool StartUpdater(const QString& programFolder, uint16_t language, const QString& dataFolder,
                  const std::function<bool(const QString&, const QStringList&)>& start) {
    const QString program = updaterProgram(programFolder);
    const QFileInfo file(program);
    // The isFile test is needed beside the other one, because a folder can carry the execute
    // permission too.
    if (!file.isFile() || !file.isExecutable()) {
        qCInfo(helpLog).noquote() << "no updater at" << program;
        return false;
    }
    const QStringList arguments = updaterArguments(language, dataFolder);
    // True says that the process was started, not that an update took place.
    const bool started = start ? start(program, arguments) : QProcess::startDetached(program, arguments);
    if (!started) qCInfo(helpLog).noquote() << program << "did not start";
    return started;
}

// The dialog is returned without being shown. It belongs to the owner; with a null owner the
// caller has to delete it. The labels and buttons are children of the dialog and go with it.
QDialog* MakeAboutBox(QWidget* owner, const CUIBuilder* builder, uint16_t language) {
    auto* about = new QDialog(owner);
    about->setObjectName(QStringLiteral("AboutDialog"));
    // Without the edition's texts the program still says what it is.
    const QString version = builder && !builder->currentVersion.isEmpty() ? builder->currentVersion : programVersion();
    const AboutTexts texts = aboutTexts(language, version, builder ? builder->currentCopyright : QString(),
                                        builder ? builder->productNo : QString());
    const QString name = ProductName(builder);
    about->setWindowTitle(name);
    auto* layout = new QVBoxLayout(about);
    if (builder && !builder->aboutLogo.isEmpty()) {
        // Folder and file name are joined as they are, so imageFolder has to end with a separator.
        // A picture that cannot be loaded is skipped.
        const QPixmap logo(builder->imageFolder + builder->aboutLogo);
        if (!logo.isNull()) {
            auto* picture = new QLabel(about);
            picture->setObjectName(QStringLiteral("AboutLogo"));
            // 64 x 64 is a limit, not the exact result: a logo of 200 x 100 becomes 64 x 32.
            picture->setPixmap(logo.scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation));
            layout->addWidget(picture);
        }
    }
    // The bold tags make this rich text, so the name is escaped; otherwise a "<" in it would be
    // read as markup.
    auto* title = new QLabel(QStringLiteral("<b>%1</b>").arg(name.toHtmlEscaped()), about);
    title->setObjectName(QStringLiteral("AboutName"));
    layout->addWidget(title);
    auto* versionLine = new QLabel(texts.version, about);
    versionLine->setObjectName(QStringLiteral("AboutVersion"));
    layout->addWidget(versionLine);
    // A line whose value the edition does not give is left out.
    if (builder && !builder->currentCopyright.isEmpty()) layout->addWidget(new QLabel(texts.rights, about));
    if (builder && !builder->productNo.isEmpty()) layout->addWidget(new QLabel(texts.product, about));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, about);
    QObject::connect(buttons, &QDialogButtonBox::accepted, about, &QDialog::accept);
    layout->addWidget(buttons);
    return about;
}

AboutTexts aboutTexts(uint16_t language, const QString& version, const QString& copyright, const QString& productNo) {
    // The low ten bits of a language id are its primary language, whatever the region: 1025 &
    // 0x3FF = 1 and 1037 & 0x3FF = 13 put the value first, while 2057 & 0x3FF = 9 does not.
    const uint16_t primary = language & 0x3FF;
    const bool valueFirst = primary == 1 || primary == 13;
    // "Version" and "5.1" give "Version:5.1", or "5.1:Version" with the value first. An empty
    // label keeps the colon, so a product number "A7" reads ":A7" or "A7:".
    auto line = [valueFirst](const QString& label, const QString& value) {
        return valueFirst ? value + u':' + label : label + u':' + value;
    };
    // The product line has no label of its own.
    return {line(QStringLiteral("Version"), version), line(QStringLiteral("Copyright"), copyright), line(QString(), productNo)};
}

QString programName() { return QStringLiteral("Marmalo"); }
// The suite's build version, the one the board service gives.
QString programVersion() { return kp::win::BuildDateVersion(); }

} // namespace kp::frame
