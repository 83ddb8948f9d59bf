// The young-pupil frame's full-screen Window panel ("Window.swf"): bars of
// big buttons along the screen's edges, read from Window.xml (`Bar` elements
// with an `edge` of "top", "bottom", "left" or "right", holding `Button`s),
// and a frame around the page (a `Frame` element with its `width` in pixels
// and its `colour`). The call "onPageNumber" with a text ("2 / 5") shows
// it in the frame's colour at the top right (an empty text shows none).
// Every button sends "onMenuItemClick" with a command name. The call
// "onInteractive" ("<data folder>|<icon folder>") names the folder of the
// buttons' pictures; the buttons are 64 pixels on screens at least 1440
// pixels wide, else 48. The call "onActiveTool" with a command name marks
// the button of the tool in use (an empty name marks none). Only the
// buttons take input: the rest of the screen belongs to the windows below.
#pragma once

#include "platform/flash/panels/KpControlPanel.h"

#include <QColor>
#include <QList>
#include <QRegion>

namespace kp::flash {

void RegisterWindowPanel();

class CKpWindowPanel : public CKpControlPanel {
    Q_OBJECT
public:
    enum Edge { Top, Bottom, Left, Right };
    static constexpr int kMargin = 12;
    static constexpr int kGap = 8;

    explicit CKpWindowPanel(QWidget* parent = nullptr);

    QString CallFunction(const QString& request) override;
    // The index of the button that sends the command name; -1 for none.
    int ButtonOf(const QString& commandName) const;
    // Where the buttons of the bar on that edge stand (empty without one).
    QRect BarRect(Edge edge) const;
    int buttonSide() const;
    const QString& pictureFolder() const { return m_pictureFolder; }
    // The frame drawn around the screen's edge (empty without one).
    QRegion FrameRegion() const;
    // Where the page number stands (empty while there is none).
    QRect PageNumberRect() const;
    const QString& pageNumber() const { return m_pageNumber; }
    // The button marked as the tool in use; -1 for none.
    int markedButton() const { return m_marked; }

protected:
    bool ReadData(const pugi::xml_node& root) override;
    void Layout() override;
    void paintEvent(QPaintEvent* event) override;
    QRegion ExtraInput() const override { return FrameRegion() + PageNumberRect(); }

private:
    QList<Edge> m_edges;  // the bar of each control
    QString m_pictureFolder;
    int m_marked = -1;
    int m_frameWidth = 0;
    QColor m_frameColour;
    QString m_pageNumber;
};

} // namespace kp::flash
