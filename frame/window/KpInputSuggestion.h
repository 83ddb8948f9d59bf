// The frame's input suggestion window stands back while the outside
// handwriting input tool runs (its named mutex is held) or while the keyboard
// focus is in another program: on each tick of its timer it hides itself,
// without activating, moving or restacking anything; otherwise the
// suggestion's own tick runs.
#pragma once

#include <QTimer>
#include <QWidget>

#include <functional>

namespace kp::frame {

// Where the keyboard focus is: nowhere, in this program, in another one.
enum class FocusOwner { None, ThisProcess, OtherProcess };

// The mutex the outside input tool holds while it runs.
QString inputToolMutexName();
// True while some process holds the input tool's mutex.
bool inputToolRunning();
// Where the focus is, as the desktop tells it: the process of the focus
// window from the desktop window layer where it knows it (X11); else this
// program while it is the active application and has a focus widget,
// another program while this one is not active, none otherwise.
FocusOwner currentFocusOwner();

class CInputIntellisenceEx : public QWidget {
public:
    explicit CInputIntellisenceEx(QWidget* parent = nullptr);
    // One tick of its timer (also called by tests).
    void tick();
    // The suggestion's own tick (the base's work: follow the caret).
    std::function<void()> baseTick;
    // The input tool's mutex and the focus owner (tests answer in their place).
    std::function<bool()> inputToolRuns = inputToolRunning;
    std::function<FocusOwner()> focusOwner = currentFocusOwner;
    QTimer& timer() { return m_timer; }

private:
    void standBack();
    QTimer m_timer;
};

} // namespace kp::frame
