// The slide show as the class sees it: while the frame is in the slide-show
// state the window covers the screen and every bar, pane and the status bar
// step aside, so only the page is shown; the keys of a presenter work
// wherever the focus is (Space, Right, Down and Page Down go on, Backspace,
// Left, Up and Page Up go back, Escape ends the show). It is the slide-show
// state's guard: made when the state is entered, destroyed when it is left,
// it gives back what was shown and the window's place.
#pragma once

#include "frame/window/KpFrameUIStates.h"

#include <QObject>
#include <QPointer>
#include <QList>
#include <QRect>

class QWidget;

namespace kp::frame {

class CKpMFCMainFrame;

class SlideShowChrome : public FrameModeGuard {
public:
    explicit SlideShowChrome(CKpMFCMainFrame& frame);
    ~SlideShowChrome() override;
    // The command a key runs during the show, 0 for none.
    static int32_t commandOfKey(int key);
    // Whether the show hid this bar or pane (it comes back when the show ends).
    bool hid(const QWidget* part) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CKpMFCMainFrame& m_frame;
    QList<QPointer<QWidget>> m_hidden; // the bars and panes the show hid
};

} // namespace kp::frame
