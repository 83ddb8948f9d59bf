// Sending a lesson file by mail: the desktop's mail program is asked, with
// "xdg-email", to compose a new mail with the subject "Mail" and the file as
// its one attachment; the teacher completes it in the mail program.
#pragma once

#include <QString>

#include <functional>

class QObject;

namespace kp::frame {

enum class MailResult {
    HandedOver,   // the mail program has the attachment
    NoMailClient, // xdg-email is not there: the file is kept
    Failed,       // xdg-email answered an error: the file is removed
    BadFile,      // no such file: nothing was started
};

// The message shown when mailing fails, and the one shown when no mail
// program is there to take the lesson (it says what the teacher can do).
QString mailErrorText();
QString noMailProgramText();

// Starts the mail program for the file (no shell: an argument list) and
// answers when it has answered (done runs on the owner's thread; owner
// null: the caller waits, for tests and tools). On an error the notice
// text is shown through notify (default: the frame's message box).
// A file handed over is left in place, because the mail program reads it
// after xdg-email returns; the next mail of the same name replaces it.
void SendDocumentByMail(QObject* owner, const QString& path, std::function<void(MailResult)> done = {},
                        std::function<void(const QString&)> notify = {});

} // namespace kp::frame
