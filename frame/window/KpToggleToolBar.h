// Three floating toolbars held together: the first is the managed window,
// the two others follow it as companions, so that dragging, arranging or
// wrapping the first moves the set. Used by the standard frame when the main
// toolbar is shown as floating toggle bars.
#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>

namespace kp::frame {

// True when `other` covers more than a third of `managed` (area / 3,
// integer division, strictly below the intersection's area).
bool coversMoreThanAThird(const QRect& managed, const QRect& other);

class CToggleToolBar : public QObject {
public:
    CToggleToolBar() = default;
    ~CToggleToolBar() override;

    // 1 when the set is attached (first: managed window; second, third: its
    // companions); 0 and nothing kept when a bar is missing.
    int Attach(QWidget* third, QWidget* second, QWidget* first);
    void BringToTop();
    // Centres the managed window on the desktop (the primary screen's
    // available area unless given) and re-places the companions.
    void CenterOnDesktop(const QRect& desktop = QRect());
    // 0 hides, -1 decides by visibility and covering, other values show.
    void Show(int mode);

    // Lays the set out: layout 0 side by side, 1 one under another, in 1..3 rows.
    void Arrange(int layout, int rows);
    // Wraps the set onto two rows, or back onto one.
    void SetWrapped();
    int GetCurrentLayout() const { return m_layout; }
    int GetCurrentRows() const { return m_rows; }

    // Set when the user closed the managed window; Show(1) then shows only the companions.
    bool userClosed() const { return m_userClosed; }
    void setUserClosed(bool closed) { m_userClosed = closed; }
    // The windows above the managed one (nearest first) when set (tests);
    // by default every program's windows stacked above it on the desktop,
    // or, where the desktop cannot be asked, the program's active window
    // when it is not one of the set.
    std::function<QList<QWidget*>()> windowsAbove;

    QWidget* managed() const { return m_first; }
    QWidget* companion(int index) const { return index == 0 ? m_second.data() : m_third.data(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeCompanions();
    // The screen rectangles of the visible windows above the managed one.
    QList<QRect> rectanglesAbove() const;
    QPointer<QWidget> m_first, m_second, m_third;
    int m_layout = -1;
    int m_rows = 2;
    bool m_userClosed = false;
    bool m_placing = false;
};

} // namespace kp::frame
