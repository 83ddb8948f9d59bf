// The answers a test gives the standard frame's questions. An answer the
// test does not give is asked the system's way, over the frame it was
// attached to (attachTo), as the frame would. scriptedQuestions(frame)
// gives a frame its own set, kept as long as the frame's window.
#pragma once

#include "frame/window/KpMFCMainFrame.h"
#include "frame/window/StandardFrameQuestions.h"

#include <QObject>

#include <functional>

namespace kptest {

class ScriptedStandardFrameQuestions : public kp::frame::StandardFrameQuestions {
public:
    std::function<int32_t(QMenu* popup, QPoint point)> popupEntry;
    std::function<bool(const QString& caption)> setupSheet;
    std::function<int()> keepAnnotation;
    std::function<void()> about;
    std::function<void(kp::frame::MailResult)> mailResult;
    std::function<void(const QString&)> mailNotice;
    std::function<QString(bool save, const QString& proposed)> file;
    std::function<void(const QString&)> closeRefused;
    kp::frame::CKpMFCMainFrame* frame = nullptr; // of the system's answers

    // Gives the frame these answers and keeps it for the system's.
    void attachTo(kp::frame::CKpMFCMainFrame& f) {
        frame = &f;
        f.setQuestions(this);
    }

    int32_t choosePopupEntry(QMenu* popup, QPoint point) override {
        return popupEntry ? popupEntry(popup, point) : system().choosePopupEntry(popup, point);
    }
    bool runSetupSheet(const QString& caption) override {
        return setupSheet ? setupSheet(caption) : system().runSetupSheet(caption);
    }
    int askKeepAnnotation() override { return keepAnnotation ? keepAnnotation() : system().askKeepAnnotation(); }
    void showAbout() override { about ? about() : system().showAbout(); }
    void mailDone(kp::frame::MailResult result) override { mailResult ? mailResult(result) : system().mailDone(result); }
    void mailNotify(const QString& text) override { mailNotice ? mailNotice(text) : system().mailNotify(text); }
    QString chooseFile(bool save, const QString& proposed) override {
        return file ? file(save, proposed) : system().chooseFile(save, proposed);
    }
    void closeNotice(const QString& text) override { closeRefused ? closeRefused(text) : system().closeNotice(text); }

private:
    kp::frame::SystemStandardFrameQuestions system() const { return kp::frame::SystemStandardFrameQuestions(*frame); }
};

// The frame's scripted answers: the ones it was given, or a new set attached
// to it that goes with its window.
inline ScriptedStandardFrameQuestions& scriptedQuestions(kp::frame::CKpMFCMainFrame& frame) {
    if (auto* given = dynamic_cast<ScriptedStandardFrameQuestions*>(frame.questions())) return *given;
    auto* made = new ScriptedStandardFrameQuestions;
    made->attachTo(frame);
    QObject::connect(frame.window(), &QObject::destroyed, [made] { delete made; });
    return *made;
}

} // namespace kptest
