// The slide show as the class sees it: while the frame is in the slide-show
// state the window covers the screen and every bar, pane and the status bar
// step aside, so only the page is shown; the keys of a presenter work
// wherever the focus is (Space, Right, Down and Page Down go on, Backspace,
// Left, Up and Page Up go back, Escape ends the show). Leaving the state gives back what was shown.
#pragma once

#include <QObject>
#include <QPointer>
#include <QList>
#include <QRect>

class QWidget;

namespace kp::frame {

class CKpMFCMainFrame;

constexpr int32_t ID_UISTATE_SLIDESHOW = 35338;

class SlideShowChrome : public QObject {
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
    QRect m_normalGeometry;            // the window's place before the show
};

// Enters or leaves the show's look as the frame's state says.
void applySlideShowChrome(CKpMFCMainFrame& frame, bool inShow);
// Whether the running show hid this bar or pane of the frame.
bool hiddenBySlideShow(const CKpMFCMainFrame& frame, const QWidget* part);

} // namespace kp::frame
