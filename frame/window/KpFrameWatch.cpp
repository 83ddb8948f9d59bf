// The standard frame's recording playback bar (13023), the Office bars
// (13127, 13153) and what its 200 ms tick watches for the tool tray, the
// playback and an Office document under the canvas; Escape for the
// playback and the tray state; the frame's small repaint messages.
#include "frame/KpCommandNames.h"
#include "frame/LanguageManager.h"
#include "frame/ShellwardState.h"
#include "frame/UIBuilder.h"
#include "frame/commands/BuiltinCommands.h"
#include "frame/commands/CommandAccess.h"
#include "frame/commands/ItemToolbars.h"
#include "frame/window/KpMFCMainFrame.h"
#include "frame/window/KpPlaybackWatch.h"
#include "interfaces/IKpCommandsRecordingAndPlay.h"
#include "interfaces/IKpOfficeDocOperating.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpSlide.h"
#include "platform/ui/KpWindowStacking.h"
#include "platform/win/KpScreenInfo.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QToolBar>

namespace kp::frame {

namespace {

// The standard frame's bar: its buttons run as frame commands, the finished recording closes as File > Close.
PlaybackToolBar playbackBarOf(CKpMFCMainFrame& frame) {
    CKpMFCMainFrame* f = &frame;
    return PlaybackToolBar(
        frame.window(), [f](int32_t id) { f->OnFrameCommand(id); },
        [](bool enabled) { if (CUIBuilder* builder = state().builder) builder->EnableMainUI(enabled); },
        [f] { f->OnFrameCommand(cmd::ID_KP_FILE_CLOSE); });
}

// A floating bar of the frame that never takes the activation and stays
// where the frame puts it.
QToolBar* floatingBar(QWidget* window, const QString& name, const QString& title) {
    auto* bar = new QToolBar(title, window);
    bar->setObjectName(name);
    bar->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::WindowStaysOnTopHint);
    bar->setAttribute(Qt::WA_ShowWithoutActivating);
    bar->setMovable(false);
    bar->setIconSize(QSize(32, 32));
    return bar;
}

// The Office bars: the slide-show bar and the embed bar with the frame's
// own actions for their commands.
class FrameOfficeBars : public OfficeBarsSeam {
public:
    explicit FrameOfficeBars(CKpMFCMainFrame& frame) : m_frame(frame) {}
    static QString nameOf(int32_t bar) { return bar == kSlideShowBar ? QStringLiteral("IDR_DOCPROCESS_PPT_TOOLBAR") : QStringLiteral("IDR_DOCPROCESS_EMBED_TOOLBAR"); }
    QToolBar* bar(int32_t id, bool create) {
        QWidget* window = m_frame.window();
        if (!window) return nullptr;
        auto* made = window->findChild<QToolBar*>(nameOf(id), Qt::FindDirectChildrenOnly);
        if (made || !create) return made;
        made = floatingBar(window, nameOf(id), id == kSlideShowBar ? QStringLiteral("Slide Show") : QStringLiteral("Office Document"));
        const QList<int32_t> buttons = id == kSlideShowBar ? QList<int32_t>{kDocEmbed, kPptPrevious, kPptNext, kPptEnd, kOfficeMouseMode}
                                                           : QList<int32_t>{kDocEmbed};
        for (int32_t command : buttons)
            if (QAction* a = m_frame.commandAction(command)) made->addAction(a);
        made->adjustSize();
        return made;
    }
    void showBar(int32_t id, bool show) override {
        QToolBar* b = bar(id, show);
        if (!b || b->isVisible() == show) return;
        b->setVisible(show);
        if (show) b->raise();
    }
    bool barVisible(int32_t id) override {
        QToolBar* b = bar(id, false);
        return b && b->isVisible();
    }
    QPoint barPlace(int32_t id) override {
        QToolBar* b = bar(id, false);
        return b ? b->pos() : QPoint();
    }
    void moveBar(int32_t id, QPoint at) override {
        if (QToolBar* b = bar(id, false)) b->move(at);
    }
    void showButton(int32_t id, int32_t command, bool show) override {
        QToolBar* b = bar(id, false);
        QAction* a = m_frame.commandAction(command);
        if (b && a)
            if (QWidget* button = b->widgetForAction(a); button && button->isVisibleTo(b) != show) button->setVisible(show);
    }
    void enableCommand(int32_t id, bool enabled) override {
        if (CUIBuilder* builder = state().builder; builder && builder->GetEnable(id) != enabled) builder->Enable(id, enabled);
    }
    bool transparentSlide() override {
        QString type;
        if (kp::ComPtr<IKpSlide> slide = activeSlideOf(m_frame.currentPresentation())) slide->get_SlideType(&type);
        return type.compare(QLatin1String("Transparent"), Qt::CaseInsensitive) == 0;
    }
    bool desktopAnnotating() override { return m_frame.IsDesktopAnnotating(); }
    void returnToMouseMode() override { m_frame.ReturnToMouseModeKeepingAnnotation(); }
    void trayToFront() override {
        const CUIBuilder* builder = state().builder;
        QWidget* tray = m_frame.trayWindow();
        if (!builder || !builder->flashTrayDesktopMode || !tray) return;
        tray->show();
        kp::ui::desktopStacking().setAbove(tray);
    }

private:
    CKpMFCMainFrame& m_frame;
};

// Escape for what lies over the teacher's work without taking the keyboard
// (the tray and the playback bar never take it): the frame's windows under
// them have it, so the key is taken wherever it lands in them, and only
// while the frame has a use for it.
class FrameEscapeKey : public QObject {
public:
    FrameEscapeKey(CKpMFCMainFrame& frame, QWidget* window) : QObject(window), m_frame(frame), m_window(window) {
        setObjectName(QStringLiteral("FrameEscapeKey"));
        qApp->installEventFilter(this);
    }
    ~FrameEscapeKey() override {
        if (qApp) qApp->removeEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier || !ofFrame(watched)) return false;
        const int32_t command = m_frame.escapeCommand();
        if (!command) return false;
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept(); // the key comes as a key press, not as a bar's shortcut
            return true;
        }
        if (key->isAutoRepeat()) return true;
        // After the key's own handling: the state switch may hide its receiver.
        CKpMFCMainFrame* frame = &m_frame;
        QTimer::singleShot(0, m_window, [frame, command] {
            if (frame->escapeCommand() == command) frame->OnFrameCommand(command);
        });
        return true;
    }

private:
    bool ofFrame(QObject* receiver) const {
        for (auto* w = qobject_cast<QWidget*>(receiver); w; w = w->parentWidget())
            if (w == m_window) return true;
        return false;
    }
    CKpMFCMainFrame& m_frame;
    QPointer<QWidget> m_window;
};

} // namespace

void CKpMFCMainFrame::watchEscapeKey() {
    if (m_window && !m_window->findChild<QObject*>(QStringLiteral("FrameEscapeKey"), Qt::FindDirectChildrenOnly))
        new FrameEscapeKey(*this, m_window);
}

void CKpMFCMainFrame::UpdateOfficeDocumentToolbars() {
    if (!m_window) return;
    FrameOfficeBars seam(*this);
    const bool desktop = m_states->state() == ID_UISTATE_DESKTOP;
    // The Office annotation over the desktop has the document's own bars.
    if (desktop && IsOfficeAnnotating() && !IsDesktopAnnotating()) {
        KpOfficeBarsWatch::HideBars(seam);
        return;
    }
    kp::ComPtr<IKpOfficeDocOperating> office;
    if (IKpPresentation* p = currentPresentation(); p && FAILED(p->GetOfficeDocOperating(office.put()))) office = nullptr;
    OfficeTick tick;
    tick.playback = m_playbackWatch.playback();
    tick.frameVisible = m_window->isVisible() && !m_window->isMinimized();
    tick.desktop = desktop;
    tick.orvane = state().builder && state().builder->orvaneMode;
    tick.hasLesson = currentPresentation() != nullptr;
    QWidget* canvas = currentCanvasWidget();
    tick.canvasShown = canvas && canvas->isVisible() && !m_window->isMinimized();
    tick.primary = kp::win::currentScreenInfo().primaryScreen();
    m_officeBarsWatch.Tick(seam, office.get(), tick);
}

bool CKpMFCMainFrame::ReturnToMouseModeKeepingAnnotation() {
    // The annotation page is no longer the one to ask about: it stays.
    m_annotationSlideId = ULONG(-1);
    return ReturnToMouseMode();
}

int32_t CKpMFCMainFrame::escapeCommand() const {
    if (!m_window) return 0;
    if (m_playbackWatch.playback()) return kPlaybackStop;
    if (m_states->state() == ID_UISTATE_TRAY) {
        // Back to the window-type state the tray was entered from.
        const int32_t back = m_states->previous();
        return back == ID_UISTATE_FRAME || back == ID_UISTATE_FULLSCREEN ? back : ID_UISTATE_WINDOW;
    }
    return 0;
}

QToolBar* CKpMFCMainFrame::playbackToolBar() const {
    return PlaybackToolBar::barOf(m_window, false);
}

void CKpMFCMainFrame::ShowRecordPlaybackToolbar(bool nextCommand) {
    PlaybackToolBar seam = playbackBarOf(*this);
    m_playbackWatch.Enter(seam, nextCommand);
    setPlaybackMode(true);
    watchEscapeKey();
}

void CKpMFCMainFrame::UpdatePlaybackToolbar() {
    IKpPresentation* p = currentPresentation();
    kp::ComPtr<IKpCommandsRecordingAndPlay> recording;
    if (p && FAILED(p->GetRecordingAndPlayInterface(recording.put()))) recording = nullptr;
    if (!recording) return;
    PlaybackToolBar seam = playbackBarOf(*this);
    QScreen* screen = QGuiApplication::primaryScreen();
    m_playbackWatch.Tick(seam, recording.get(), p != nullptr, screen ? screen->geometry() : QRect(0, 0, 1024, 768));
    setPlaybackMode(m_playbackWatch.playback());
}

void CKpMFCMainFrame::OnHideTextToolbar() {
    if (QToolBar* bar = itemToolBar(kTextToolBar, true)) bar->hide();
}

void CKpMFCMainFrame::OnRepaintCanvas() {
    IKpPresentation* p = currentPresentation();
    QWidget* canvas = currentCanvasWidget();
    if (p && canvas) p->RepaintRect(0, 0, float(canvas->width()), float(canvas->height()), VARIANT_TRUE);
}

void CKpMFCMainFrame::KeepTrayInFront() {
    QWidget* tray = trayWindow();
    if (!tray) return;
    // Over the desktop (the desktop state entered with a tray) the tray is
    // shown again when something hid it and kept above every other window.
    const CUIBuilder* builder = state().builder;
    if (builder && builder->flashTrayDesktopMode) {
        kp::ui::WindowStacking& stacking = kp::ui::desktopStacking();
        if (!tray->isVisible()) ShowTray(1);
        else if (!stacking.isAbove(tray)) stacking.setAbove(tray);
    }
    if (tray->isVisible()) tray->raise();
}

} // namespace kp::frame
