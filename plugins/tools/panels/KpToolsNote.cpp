/*
 * Runs a small writing panel: a tool window hosting a canvas control that has its own presentation
 * with one slide. CreateTool makes the window, and KpHostedCanvas::create then obtains the
 * control, puts its widget into the host and announces the presentation to the main frame. Closing
 * goes the other way, from the window's close event through a queued call to CloseNote, which
 * releases the canvas before it deletes the window. The maker of the control is a replaceable
 * function.
 */
#include "plugins/tools/panels/KpToolsNote.h"

#include "platform/ui/KpWindowRegistry.h"
#include "helpers/KpHelperSystem.h"
#include "interfaces/IKpApplication.h"
#include "interfaces/IKpMainFrame.h"
#include "interfaces/IKpSlides.h"
#include "platform/win/KpScreenInfo.h"
#include "platform/win/KpWindowMessages.h"
#include "plugins/tools/shell/KpGizmarkManager.h"
#include "plugins/tools/shell/KpToolWindows.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLoggingCategory>

namespace kp::gizmark {

namespace {

Q_LOGGING_CATEGORY(noteLog, "kp.gizmark.note")

kp::ComPtr<IATLCanvasWindow> canvasFromModule() {
    kp::ComPtr<IUnknown> object;
    if (KpHelperSystem::CreateObjectFromModule(QStringLiteral("Slatewell.dll"), QStringLiteral("Slatewell.ATLCanvasWindow"),
                                               object.put()) != S_OK ||
        !object)
        return {};
    return kp::query<IATLCanvasWindow>(object.get());
}

} // namespace

// Returns a reference, so a caller can assign another maker; it stays in force for later notes
// until resetNoteCanvasMaker().
NoteCanvasMaker& noteCanvasMaker() {
    static NoteCanvasMaker maker = canvasFromModule;
    return maker;
}

void resetNoteCanvasMaker() { noteCanvasMaker() = canvasFromModule; }

KpNoteWindow::KpNoteWindow(QWidget* owner, std::function<void()> closing)
    : QWidget(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_closing(std::move(closing)) {
    setWindowTitle(QString());
    // Without a title assistive technology names the note by the command that opens it.
    setAccessibleName(QStringLiteral("Writing Panel"));
    // The canvas widget is put in this child rather than in the window itself, so resizing needs
    // to look only at the host's direct children.
    m_host = new QWidget(this);
    m_host->setObjectName(QStringLiteral("NoteHost"));
}

// There is no layout, so host and canvas are stretched to the window by hand.
void KpNoteWindow::resizeEvent(QResizeEvent*) {
    if (m_host) {
        m_host->setGeometry(rect());
        for (QWidget* child : m_host->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->setGeometry(m_host->rect());
    }
}

void KpNoteWindow::closeEvent(QCloseEvent* event) {
    // The note closes itself (and destroys this window) later in the event loop.
    event->ignore();
    // Calling directly would delete the window inside its own event handler. With the window as
    // context, Qt drops the queued call if the window is destroyed first.
    if (m_closing) QMetaObject::invokeMethod(this, m_closing, Qt::QueuedConnection);
}

const kp::DispatchTable<CKpToolsNote>& CKpToolsNote::dispatchTable() {
    static const kp::DispatchTable<CKpToolsNote> table;
    return table;
}

// Covers a tool that is let go without CloseNote.
CKpToolsNote::~CKpToolsNote() { m_canvas.release(); }

bool KpHostedCanvas::create(QWidget* host, IKpApplication* application) {
    // Lets go of an earlier canvas, so a repeated create() does not leave its message window
    // behind.
    release();
    m_control = noteCanvasMaker() ? noteCanvasMaker()() : kp::ComPtr<IATLCanvasWindow>();
    if (!m_control) return false;
    // A control without a presentation is useless here, so both pointers are cleared and the
    // caller sees the same failure as with no control.
    if (FAILED(m_control->get_Presentation(m_presentation.put())) || !m_presentation) {
        m_presentation.reset();
        m_control.reset();
        return false;
    }
    QWidget* canvas = nullptr;
    // The widget is optional: without it create() goes on and still succeeds.
    if (SUCCEEDED(m_control->get_CanvasWidget(&canvas)) && canvas) {
        canvas->setParent(host);
        canvas->setGeometry(host->rect());
        // Needed because Qt hides a widget when its parent changes.
        canvas->show();
        m_canvas = canvas;
    }
    // A window of the process for the canvas, by which the frame's pens find it.
    m_canvasWindow = kp::win::CreateMessageWindow(QStringLiteral("KpCanvasWindow"), QString(),
                                                  [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    // Keeps the low 31 bits, so the number is never negative as a LONG: 0x80010004 becomes
    // 0x00010004.
    if (m_canvasWindow) m_control->put_CanvasWnd(LONG(reinterpret_cast<uintptr_t>(m_canvasWindow) & 0x7FFFFFFFu));
    m_presentation->put_Application(application);
    void* device = nullptr;
    m_presentation->CreateTabletDevice(&device); // not kept
    // Read only after the control has been given its window.
    m_presentation->get_CanvasWnd(&m_canvasWnd);
    if (m_canvas) {
        m_canvas->setProperty("kpCanvasWnd", QVariant::fromValue(qlonglong(m_canvasWnd)));
        // Ties the number to the widget, so code that knows only the number can find it.
        kp::ui::registerWindow(intptr_t(m_canvasWnd), m_canvas);
    }
    kp::ComPtr<IKpSlides> slides;
    if (SUCCEEDED(m_presentation->get_Slides(slides.put())) && slides) {
        kp::ComPtr<IKpSlide> slide;
        slides->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), slide.put());
    }
    kp::ComPtr<IKpMainFrame> frame;
    // Comes last, so the frame receives a presentation that already has its application and has
    // been asked for a slide.
    if (application && SUCCEEDED(application->get_MainFrame(frame.put())) && frame) frame->AddWritingPanel(m_presentation.get());
    return true;
}

// Can be called repeatedly, as the pointers are cleared. The control is told 0 before the window
// is destroyed, so it does not keep the number of a dead window.
void KpHostedCanvas::release() {
    if (m_canvasWindow) {
        if (m_control) m_control->put_CanvasWnd(0);
        kp::win::DestroyWindow(m_canvasWindow);
        m_canvasWindow = nullptr;
    }
    m_presentation.reset();
    m_control.reset();
    // The canvas's number stays known after it is let go.
}

HRESULT CKpToolsNote::CreateTool(LONG parentWindow, LONG nShow, LONG**) {
    // A second call leaves the existing note untouched, whatever nShow says.
    if (m_window) return S_OK;
    const QSize screen = kp::win::currentScreenInfo().primaryScreen().size();
    // On a 1920x1080 screen the note is 640x360. Centred on a range of that size at (0, 0) it
    // lands at (640, 360); with the range at (1920, 0), at (2560, 360).
    const int w = screen.width() / 3, h = screen.height() / 3;
    QWidget* owner = findWindowWidget(parentWindow);
    auto* note = new KpNoteWindow(owner ? owner->window() : QApplication::activeWindow(), [this] { CloseNote(); });
    m_window = note;
    // Escape and a close button at its corner close the note as they close every tool.
    new ToolWindowCloser(note, [note] { note->close(); });
    // Centred on the range, its origin included (so a range away from (0, 0) keeps the note on it).
    const QRect range = m_resetRange.translated(m_origin);
    note->setGeometry(range.x() + (range.width() - w) / 2, range.y() + (range.height() - h) / 2, w, h);
    // Failure is not passed on: the result is still S_OK, and get_Presentation then answers
    // E_FAIL.
    if (!m_canvas.create(note->host(), moduleApplication().get())) {
        qCInfo(noteLog) << "note: the canvas control cannot be made; an empty note";
        return S_OK;
    }
    if (nShow != 0) note->show();
    // Qt holds back resize events until a widget is shown, so with nShow 0 the host would not have
    // its size yet.
    note->host()->setGeometry(note->rect());
    return S_OK;
}

HRESULT CKpToolsNote::get_Presentation(IKpPresentation** presentation) {
    if (!presentation) return E_POINTER;
    *presentation = nullptr;
    // No canvas was made, or the note has been closed. On success the caller gets its own
    // reference and must release it.
    if (!m_canvas.presentation()) return E_FAIL;
    *presentation = m_canvas.presentation();
    (*presentation)->AddRef();
    return S_OK;
}

// Answers S_OK even after the note is closed, with the last canvas's number.
HRESULT CKpToolsNote::get_CanvasWnd(LONG* window) {
    if (!window) return E_POINTER;
    *window = m_canvas.canvasWnd();
    return S_OK;
}

HRESULT CKpToolsNote::CloseNote() {
    KpNoteWindow* note = window();
    // Makes a second close harmless.
    if (!note) return S_FALSE;
    note->hide();
    note->forgetHost();
    // Cleared before the canvas and window go, so a call arriving meanwhile finds no note.
    m_window = nullptr;
    // The control lets go of its widget before the window (and the widget with it) goes.
    m_canvas.release();
    // Qt widgets must not be destroyed once the application object is gone, so the window is then
    // left alone.
    if (QCoreApplication::instance()) delete note;
    m_state = ToolsState_Hide;
    return S_OK;
}

} // namespace kp::gizmark
