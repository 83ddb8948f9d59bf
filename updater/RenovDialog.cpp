/*
 * Shows the release notes and turns a click on a package button into a checked download. The
 * constructor builds the widgets and installs default handlers for the two callbacks; each button
 * then passes its own entry to download(). That method stores the result in m_last and ends in
 * showError on failure or confirmOpen on success.
 */
#include "updater/RenovDialog.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace kp::updater {

QString RenovDialog::buttonLabel(const QUrl& address, int languageId) {
    const QString path = address.path();
    const qsizetype dot = path.lastIndexOf(u'.');
    // A dot before the last slash belongs to a folder, not the file: "/v1.2/setup" gives no
    // extension and a label starting with the blank, while "/v1.2/setup.exe" gives "EXE".
    const QString extension = dot < 0 || dot < path.lastIndexOf(u'/') ? QString() : path.mid(dot + 1).toUpper();
    return extension + u' ' + renovString(kDownloadLabel, languageId);
}

RenovDialog::RenovDialog(const QList<UpdateEntry>& entries, const QString& notes, const QString& title, int languageId,
                         QWidget* parent)
    : QDialog(parent), m_language(languageId), m_downloadFolder(downloadFolder()) {
    setWindowTitle(title);
    setObjectName(QStringLiteral("RenovDialog"));
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(renovString(kUpdateDescription, languageId) + u':', this);
    heading->setTextFormat(Qt::PlainText);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);

    // The notes come from the server: shown as text, never as a page.
    m_notes = new QTextBrowser(this);
    m_notes->setOpenLinks(false);
    m_notes->setOpenExternalLinks(false);
    m_notes->setPlainText(notes);
    m_notes->setMinimumSize(660, 260);
    layout->addWidget(m_notes);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // Entries past the second get no button; an empty list leaves just Exit.
    for (qsizetype i = 0; i < std::min<qsizetype>(2, entries.size()); ++i) {
        // The lambda below keeps its own copy, because the caller's list may be gone by the time
        // of the click.
        const UpdateEntry entry = entries[i];
        auto* button = new QPushButton(buttonLabel(entry.address, languageId), this);
        button->setAutoDefault(false);
        button->setToolTip(entry.address.toDisplayString());
        connect(button, &QPushButton::clicked, this, [this, entry] { download(entry); });
        buttons->addWidget(button);
        m_downloadButtons.append(button);
    }
    auto* exit = new QPushButton(renovString(kExit, languageId), this);
    exit->setObjectName(QStringLiteral("close"));
    connect(exit, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(exit);
    layout->addLayout(buttons);

    // Set here, so replacements must be assigned after construction.
    confirmOpen = [this](const QString& path) {
        return QMessageBox::question(this, windowTitle(), renovString(kOpenDownloaded, m_language).arg(path)) ==
               QMessageBox::Yes;
    };
    showError = [this](const QString& message) {
        QMessageBox::warning(this, renovString(kUpdateError, m_language), message);
    };
}

void RenovDialog::download(const UpdateEntry& entry) {
    // A disabled dialog takes no clicks, so a second download cannot start before m_last is
    // written.
    setEnabled(false);
    // Folder and limits are read at each click, so later changes still apply.
    m_last = downloadPackage(entry, m_downloadFolder, m_language, downloadLimits);
    setEnabled(true);
    if (!m_last.ok) {
        if (showError) showError(m_last.error);
        return;
    }
    // Only a package that matched its checksum is offered to open.
    if (confirmOpen && confirmOpen(m_last.path)) QDesktopServices::openUrl(QUrl::fromLocalFile(m_last.path));
}

} // namespace kp::updater
