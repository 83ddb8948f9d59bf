// What the frame window is handed from outside instead of deciding itself:
// the dialogs that ask the user (a test answers them), the tray's movie it
// calls, and a part of the frame that keeps keys of its own in the layout
// file's "Options". Each is an interface the frame is given with its
// setter; the frame does not own it, and without one it does what it always
// does (the system's dialog, no tray, only its own keys).
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>

namespace kp::xml {
class Element;
}

namespace kp::frame {

class KpUniFKCmdDlg;

class FrameDialogs {
public:
    virtual ~FrameDialogs() = default;
    // A colour, 0x00BBGGRR in and out; none when cancelled.
    virtual std::optional<uint32_t> chooseColor(uint32_t initialColorRef) = 0;
    // A picture, video or sound file to insert; empty when cancelled.
    virtual QString choosePictureFile() = 0;
    // A slide or object template file; empty when cancelled.
    virtual QString chooseTemplateFile() = 0;
    // Runs the key command dialog of a board key or pen button; true for OK.
    virtual bool runKeyCommandDialog(KpUniFKCmdDlg& dialog) = 0;
};

// The system's dialogs over a parent window: what the frame asks with when
// it was given no dialogs (the colour dialog, the open-file dialogs with the
// insert's and the templates' filters, the key command dialog run modally).
class SystemFrameDialogs : public FrameDialogs {
public:
    explicit SystemFrameDialogs(QWidget* parent = nullptr) : m_parent(parent) {}
    std::optional<uint32_t> chooseColor(uint32_t initialColorRef) override;
    QString choosePictureFile() override;
    QString chooseTemplateFile() override;
    bool runKeyCommandDialog(KpUniFKCmdDlg& dialog) override;

private:
    QPointer<QWidget> m_parent;
};

// The tray's movie while there is one.
class FrameTray {
public:
    virtual ~FrameTray() = default;
    // Calls a function of the movie with its call text.
    virtual void callFunction(const QString& invokeXml) = 0;
};

// A part of the frame with keys of its own in the layout file's "Options".
class FrameOptionsPart {
public:
    virtual ~FrameOptionsPart() = default;
    // Reads (loading) or writes the part's keys, after the frame's own. A
    // state it answers becomes both the current and the return state.
    virtual std::optional<int32_t> exchangeOptions(const kp::xml::Element& options, bool loading) = 0;
};

} // namespace kp::frame
