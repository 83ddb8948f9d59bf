// The scrolling subtitle: a white strip across the upper part of the range
// in which a line of bold text runs from right to left, a step every 300 ms,
// until the strip is clicked. No command opens it; a client makes it and
// drives it through the tool contract. The steps run on a timer of the
// user-interface thread, which alone may move the text's widget.
#pragma once

#include "interfaces/IKpTools.h"
#include "plugins/tools/shell/KpToolsImpl.h"

#include <QLabel>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace kp::gizmark {

// The text's run, window-free: where the text stands in the strip.
class KpSubtitleRun {
public:
    static constexpr int kStep = 7;
    // Over a range width: the strip 2W/3 wide, the text starting at its right end.
    void layout(int rangeWidth, int characters);
    // One tick: true when the text moved, false when it starts again (it moves on the next tick).
    bool tick();
    int position() const { return m_position; }
    int restart() const { return m_restart; }
    int textWidth() const { return m_textWidth; }
    int stripWidth() const { return m_stripWidth; }

private:
    int m_position = 0;
    int m_restart = 100;
    int m_textWidth = 30;
    int m_stripWidth = 0;
};

// The strip: white, a click hides it through its tool.
class KpSubtitleStrip : public QWidget {
public:
    KpSubtitleStrip(QWidget* owner, std::function<void()> clicked);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_clicked;
};

class CKpToolsSubtitle
    : public kp::ComObject<CKpToolsSubtitle, IKpToolsImpl<CKpToolsSubtitle, IKpToolsSubtitle>,
                           kp::Via<IKpTools, IKpToolsSubtitle>, kp::Via<IDispatch, IKpToolsSubtitle>> {
public:
    static const kp::DispatchTable<CKpToolsSubtitle>& dispatchTable();
    static QString text();
    CKpToolsSubtitle();
    ~CKpToolsSubtitle();

    HRESULT CreateTool(LONG parentWindow, LONG nShow, LONG** toolWindow) override;
    HRESULT ShowTool(LONG nShow) override;

    // One scrolling step (the timer's).
    void step();
    // A click on the strip: hidden, state 1, the timer stopped.
    void click();

    const KpSubtitleRun& run() const { return m_run; }
    QLabel* label() const { return m_label.data(); }
    bool scrolling() const { return m_timer.isActive(); }
    int timerStarts() const { return m_timerStarts; }

private:
    KpSubtitleRun m_run;
    QPointer<QLabel> m_label;
    QTimer m_timer;
    int m_timerStarts = 0;
};

} // namespace kp::gizmark
