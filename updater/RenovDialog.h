// The updater's result dialog: the release notes as plain text, one download
// button for each of the first two packages the server offers, and Exit.
// A download is checked against its SHA-256 before it is offered to open.
#pragma once

#include "updater/RenovCore.h"

#include <QDialog>

#include <functional>

class QTextBrowser;
class QPushButton;

namespace kp::updater {

class RenovDialog : public QDialog {
    Q_OBJECT
public:
    RenovDialog(const QList<UpdateEntry>& entries, const QString& notes, const QString& title, int languageId,
                QWidget* parent = nullptr);

    // The label of an address's button: its extension upper-cased, a blank
    // and "Package Download".
    static QString buttonLabel(const QUrl& address, int languageId);

    QList<QPushButton*> downloadButtons() const { return m_downloadButtons; }
    QTextBrowser* notesView() const { return m_notes; }

    // Where downloads go (the user's download folder unless set).
    void setDownloadFolder(const QString& folder) { m_downloadFolder = folder; }
    // Asked after a good download whether to open it (default: a question
    // box); shown for a failed one (default: a warning box). Tests replace them.
    std::function<bool(const QString& path)> confirmOpen;
    std::function<void(const QString& message)> showError;
    FetchLimits downloadLimits;

    // The result of the last download.
    const DownloadResult& lastDownload() const { return m_last; }

private:
    void download(const UpdateEntry& entry);

    int m_language;
    QString m_downloadFolder;
    QTextBrowser* m_notes = nullptr;
    QList<QPushButton*> m_downloadButtons;
    DownloadResult m_last;
};

} // namespace kp::updater
