// The answers a test gives the frame's dialogs, and a tray that records the
// calls the frame makes on its movie. An answer the test does not give is
// asked with the system's dialog, as the frame would.
#pragma once

#include "frame/window/KpFrameSeams.h"

#include <QStringList>

#include <functional>

namespace kptest {

class ScriptedFrameDialogs : public kp::frame::FrameDialogs {
public:
    std::function<std::optional<uint32_t>(uint32_t initialColorRef)> color;
    std::function<QString()> pictureFile;
    std::function<QString()> templateFile;
    std::function<bool(kp::frame::KpUniFKCmdDlg&)> keyCommand;
    QWidget* parent = nullptr; // of the system's dialogs

    std::optional<uint32_t> chooseColor(uint32_t initial) override {
        return color ? color(initial) : system().chooseColor(initial);
    }
    QString choosePictureFile() override { return pictureFile ? pictureFile() : system().choosePictureFile(); }
    QString chooseTemplateFile() override { return templateFile ? templateFile() : system().chooseTemplateFile(); }
    bool runKeyCommandDialog(kp::frame::KpUniFKCmdDlg& dialog) override {
        return keyCommand ? keyCommand(dialog) : system().runKeyCommandDialog(dialog);
    }

private:
    kp::frame::SystemFrameDialogs system() const { return kp::frame::SystemFrameDialogs(parent); }
};

class RecordingTray : public kp::frame::FrameTray {
public:
    void callFunction(const QString& invokeXml) override { calls << invokeXml; }
    QStringList calls;
};

} // namespace kptest
