// What the standard frame asks the teacher instead of deciding itself: the
// pop-up entry chosen, the setup sheet, whether a desktop annotation is kept,
// the about box, how a mail hand-over ended, the lesson file to open or save
// and why a close was refused. The frame is given one with setQuestions and
// does not own it; without one each place asks as it always did (the
// system's dialogs, which SystemStandardFrameQuestions also gives).
#pragma once

#include "frame/KpMail.h"

#include <QPoint>
#include <QString>

#include <cstdint>

class QMenu;

namespace kp::frame {

class CKpMFCMainFrame;

class StandardFrameQuestions {
public:
    virtual ~StandardFrameQuestions() = default;
    // Shows a pop-up at a screen point and waits: the command id of the entry chosen, 0 for none.
    virtual int32_t choosePopupEntry(QMenu* popup, QPoint point) = 0;
    // Runs the setup sheet for the current user; true when it was confirmed.
    virtual bool runSetupSheet(const QString& caption) = 0;
    // Whether the desktop annotation is kept: IDYES, IDNO or IDCANCEL.
    virtual int askKeepAnnotation() = 0;
    // Shows the about box.
    virtual void showAbout() = 0;
    // How a mail hand-over ended, and the notice shown when it failed.
    virtual void mailDone(MailResult result) = 0;
    virtual void mailNotify(const QString& text) = 0;
    // A lesson file: save true for saving under the proposed name; empty when cancelled.
    virtual QString chooseFile(bool save, const QString& proposed) = 0;
    // Tells why the frame refused to close.
    virtual void closeNotice(const QString& text) = 0;
};

// The system's answers over the frame's window: the pop-up run modally, the
// user's setup sheet, message boxes, the about box and the lesson file
// dialog; a finished mail is not reported.
class SystemStandardFrameQuestions : public StandardFrameQuestions {
public:
    explicit SystemStandardFrameQuestions(CKpMFCMainFrame& frame) : m_frame(frame) {}
    int32_t choosePopupEntry(QMenu* popup, QPoint point) override;
    bool runSetupSheet(const QString& caption) override;
    int askKeepAnnotation() override;
    void showAbout() override;
    void mailDone(MailResult) override {}
    void mailNotify(const QString& text) override;
    QString chooseFile(bool save, const QString& proposed) override;
    void closeNotice(const QString& text) override;

private:
    CKpMFCMainFrame& m_frame;
};

} // namespace kp::frame
