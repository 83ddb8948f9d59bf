/*
 * Keeps one movie panel open, passes calls into it and reacts to the commands it emits. LoadMovie
 * opens the panel and connects its command signal before starting it; the panel then announces
 * itself, and the effect window answers that command and starts a 100 ms timer. From then on the
 * timer lays the panel over the canvas or slide, while further commands set the event, set the
 * flag or go to the manager callback. Destroy cuts these links before it lets go of the panel.
 */
#include "plugins/effects/host/KpHostWindow.h"

#include "platform/flash/KpFlashInvoke.h"
#include "platform/flash/KpMovieHost.h"
#include "plugins/effects/host/KpWorkspacePanel.h"

#include <QEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QTimerEvent>

#include <chrono>
#include <cmath>

namespace kp::glamorel {

// The listener is copied under the lock and called after it is released, so it may call Reset,
// IsSet or SetListener on this same event without locking the mutex twice.
void KpResetEvent::Set() {
    std::function<void()> listener;
    {
        std::lock_guard guard(m_lock);
        m_set = true;
        listener = m_listener;
    }
    m_changed.notify_all();
    if (listener) listener();
}

void KpResetEvent::SetListener(std::function<void()> listener) {
    std::lock_guard guard(m_lock);
    m_listener = std::move(listener);
}

void KpResetEvent::Reset() {
    std::lock_guard guard(m_lock);
    m_set = false;
}

bool KpResetEvent::IsSet() const {
    std::lock_guard guard(m_lock);
    return m_set;
}

// Returns at once if the event is already set, and leaves it set for other waiters. The predicate
// also covers wake-ups without a signal, so false means the time ran out with the event still
// unset.
bool KpResetEvent::Wait(int milliseconds) const {
    std::unique_lock guard(m_lock);
    return m_changed.wait_for(guard, std::chrono::milliseconds(milliseconds), [this] { return m_set; });
}

// The panel's factory has to be registered before LoadMovie asks the movie host for a panel, so it
// happens here.
CKpHostWindow::CKpHostWindow(QWidget* parent) : m_parent(parent) {
    RegisterWorkspacePanel();
}

CKpHostWindow::~CKpHostWindow() {
    Destroy();
}

int CKpHostWindow::LoadMovie(const QString& moviePath, int, int, int, int scale, int) {
    // m_panel is a QPointer, so a panel deleted from elsewhere counts as gone and a new movie can
    // then be loaded.
    if (m_panel) return 0;  // one movie per window
    kp::flash::CKpMoviePanel* panel = kp::flash::KpMovieHost::Open(moviePath, m_parent.data());
    if (!panel) return 0;
    m_panel = panel;
    panel->SetWindowForm(true, true);
    panel->installEventFilter(this);
    // Connected before Play, because the panel's first command starts the exchange that sets the
    // timer going.
    connect(panel, &kp::flash::CKpMoviePanel::FsCommand, this, &CKpHostWindow::OnFlashCommand);
    if (scale == 4) scaleMode = 4;
    panel->show();
    panel->Play();
    return 1;
}

QString CKpHostWindow::CallFunction(const QString& request) {
    if (!m_panel) return QString();
    // The distinction matters to callers: a null string means there was no movie to ask, an empty
    // one that the movie had nothing to say.
    const QString answer = kp::flash::StripAnswer(m_panel->CallFunction(request));
    return answer.isNull() ? QStringLiteral("") : answer;
}

void CKpHostWindow::OnFlashCommand(const QString&, const QString&) {}

int CKpHostWindow::OnHostTimer() {
    return 0;
}

// May be called repeatedly; the destructor calls it as well. The filter and the signals go first,
// so the panel, which lives on until its deferred deletion, can no longer reach this window.
// windowExists is false as soon as this returns.
void CKpHostWindow::Destroy() {
    StopTimer();
    if (m_panel) {
        m_panel->removeEventFilter(this);
        disconnect(m_panel.data(), nullptr, this, nullptr);
        // Deleted later: Destroy may run inside one of the panel's own calls.
        m_panel->hide();
        m_panel->deleteLater();
        m_panel = nullptr;
    }
}

void CKpHostWindow::StartTimer(int milliseconds) {
    StopTimer();
    m_timerId = startTimer(milliseconds, Qt::PreciseTimer);
}

void CKpHostWindow::StopTimer() {
    if (m_timerId) killTimer(m_timerId);
    m_timerId = 0;
}

void CKpHostWindow::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_timerId) OnHostTimer();
}

// Watches the panel without subclassing it. Returning true stops the event there: right presses
// are dropped, and a close request is refused, so the panel stays until Destroy.
bool CKpHostWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_panel.data()) return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto button = static_cast<QMouseEvent*>(event)->button();
        if (button == Qt::RightButton) return true;  // swallowed
        if (button == Qt::LeftButton) m_buttonDown = true;
        return false;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) m_buttonDown = false;
        return false;
    case QEvent::Close:
        event->ignore();
        return true;
    default:
        return false;
    }
}

CKpEffectHostWindow::CKpEffectHostWindow(QWidget* parent) : CKpHostWindow(parent) {}

CKpEffectHostWindow::~CKpEffectHostWindow() = default;

QString CKpEffectHostWindow::ScreenCreateCompleteCall() {
    return QStringLiteral("<invoke name=\"effectScreenCreateComplete\" returntype=\"xml\"><arguments><string>"
                          "\"effectScreenCreateComplete\"</string></arguments></invoke>");
}

void CKpEffectHostWindow::OnFlashCommand(const QString& command, const QString& arguments) {
    const auto is = [&](const char* name) { return command.compare(QLatin1StringView(name), Qt::CaseInsensitive) == 0; };
    // Has to be the last thing a branch does: once the manager has been called, this window may be
    // gone and no member may be touched.
    const auto report = [&](const QString& name, const QString& param, int32_t flag) {
        // A copy: the manager may destroy this window while it handles the request.
        if (const ManagerRequest call = toManager) call(name, param, flag);
    };
    if (is("effectScreenInit")) {
        if (!windowExists()) return;
        CallFunction(ScreenCreateCompleteCall());
        StartTimer(100);
    } else if (is("effectPageEffectBgCreated")) {
        backgroundReady.Set();
    } else if (is("effectOut")) {
        effectOut = true;
    } else if (is("OnEndPlayItemEffect")) {
        report(QStringLiteral("OnEndPlayItemEffect"), arguments, 1);
    } else if (is("OnOutPlayItemEffect")) {
        // Goes out under the same name as a normal end; the flag 0 instead of 1 is what tells the
        // manager the two apart.
        report(QStringLiteral("OnEndPlayItemEffect"), arguments, 0);
    } else if (is("OnEndEffect")) {
        // nothing
    } else if (is("onDeleteInteractive")) {
        report(QStringLiteral("OnDeleteInteractiveHandle"), arguments, -1);
    } else if (is("onPresentationSave")) {
        report(QStringLiteral("onPresentationSave"), arguments, -1);
    }
}

// The texts "10.9", "-3.5", "800", "600" give x 10 + 2 = 12, y -3 + 2 = -1, width 800 and height
// 600.
std::optional<QRect> ShowModeRect(const QStringList& values) {
    if (values.size() != 4) return std::nullopt;
    double v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        // The C locale keeps the decimal point a point whatever the user's regional settings are.
        v[i] = QLocale::c().toDouble(values[i].trimmed(), &ok);
        // The limit of 1e7 keeps the later conversion to int, and the added 2, within range.
        if (!ok || !std::isfinite(v[i]) || std::fabs(v[i]) > 1e7) return std::nullopt;
    }
    return QRect(int(std::trunc(v[0])) + 2, int(std::trunc(v[1])) + 2, int(std::trunc(v[2])), int(std::trunc(v[3])));
}

int CKpEffectHostWindow::OnHostTimer() {
    kp::flash::CKpMoviePanel* panel = window();
    // The timer can outlive the panel if something else deletes it, so the tick checks first.
    if (!panel) return 0;
    const std::optional<QRect> canvas = placement.canvasScreenRect ? placement.canvasScreenRect() : std::nullopt;
    const std::optional<QStringList> slide = placement.slideSize ? placement.slideSize() : std::nullopt;
    // Without a canvas or a slide the panel keeps its last geometry. The same happens in show mode
    // when the slide's texts can't be read as four numbers.
    if (!canvas || !slide) return 0;
    if (placement.showMode && placement.showMode()) {
        // A show whose layout gives the slide no area of its own (all four
        // values 0) shows it over the whole canvas.
        if (const std::optional<QRect> r = ShowModeRect(*slide)) panel->setGeometry(r->width() > 0 && r->height() > 0 ? *r : *canvas);
    } else {
        panel->setGeometry(*canvas);
    }
    panel->update();
    return 0;
}

} // namespace kp::glamorel
