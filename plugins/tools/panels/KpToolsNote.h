// The note (the writing panel): a small resizable tool window holding a
// canvas of its own, the canvas widget of the canvas window control
// ("Slatewell.ATLCanvasWindow") with its own presentation and one "Normal"
// slide, registered with the main frame as a writing panel so that the
// frame's pens write on it. Every note command makes a new note; a closed
// note stays closed.
#pragma once

#include "interfaces/IATLCanvasWindow.h"
#include "interfaces/IKpApplication.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpTools.h"
#include "platform/win/KpWindowMessages.h"
#include "plugins/tools/shell/KpToolsImpl.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace kp::gizmark {

// Where the note's canvas control comes from (tests put theirs in place);
// the default makes it by name from the program folder, null when it cannot.
using NoteCanvasMaker = std::function<kp::ComPtr<IATLCanvasWindow>()>;
NoteCanvasMaker& noteCanvasMaker();
void resetNoteCanvasMaker();

// A canvas of its own in a host widget: the control made by the canvas
// maker, its presentation with the application, a tablet device and one
// "Normal" slide, a window of the process by which the frame's pens find it,
// and the presentation handed to the main frame as a writing panel. Used by
// the note and by the desktop tools' expanded screen.
class KpHostedCanvas {
public:
    KpHostedCanvas() = default;
    ~KpHostedCanvas() { release(); }
    KpHostedCanvas(const KpHostedCanvas&) = delete;
    KpHostedCanvas& operator=(const KpHostedCanvas&) = delete;

    // False (and nothing kept) when the control or its presentation cannot be had.
    bool create(QWidget* host, IKpApplication* application);
    // The control lets go of its widget and window (before the host goes).
    void release();

    IATLCanvasWindow* control() const { return m_control.get(); }
    IKpPresentation* presentation() const { return m_presentation.get(); }
    QWidget* widget() const { return m_canvas.data(); }
    LONG canvasWnd() const { return m_canvasWnd; }

private:
    kp::ComPtr<IATLCanvasWindow> m_control;
    kp::ComPtr<IKpPresentation> m_presentation;
    QPointer<QWidget> m_canvas;
    HWND m_canvasWindow = nullptr;
    LONG m_canvasWnd = 0;
};

// The note's window: its host child fills the client area; closing it
// closes the note.
class KpNoteWindow : public QWidget {
public:
    KpNoteWindow(QWidget* owner, std::function<void()> closing);
    QWidget* host() const { return m_host.data(); }
    void forgetHost() { m_host = nullptr; }

protected:
    void resizeEvent(QResizeEvent*) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<QWidget> m_host;
    std::function<void()> m_closing;
};

class CKpToolsNote
    : public kp::ComObject<CKpToolsNote, IKpToolsImpl<CKpToolsNote, IKpToolsNote>, kp::Via<IKpTools, IKpToolsNote>,
                           kp::Via<IDispatch, IKpToolsNote>, IKpToolsNoteClose> {
public:
    static const kp::DispatchTable<CKpToolsNote>& dispatchTable();
    ~CKpToolsNote();

    HRESULT CreateTool(LONG parentWindow, LONG nShow, LONG** toolWindow) override;
    HRESULT get_Presentation(IKpPresentation** presentation) override;
    HRESULT get_CanvasWnd(LONG* window) override;
    HRESULT CloseNote() override;

    KpNoteWindow* window() const { return static_cast<KpNoteWindow*>(m_window.data()); }
    QWidget* canvasWidget() const { return m_canvas.widget(); }

private:
    KpHostedCanvas m_canvas;
};

} // namespace kp::gizmark
