// The young-pupil frame's full-screen Window panel ("Window.swf"): bars of
// big buttons along the screen's edges, read from Window.xml (`Bar` elements
// with an `edge` of "top", "bottom", "left" or "right", holding `Button`s).
// Every button sends "onMenuItemClick" with a command name. The call
// "onInteractive" ("<data folder>|<icon folder>") names the folder of the
// buttons' pictures; the buttons are 64 pixels on screens at least 1440
// pixels wide, else 48. Only the buttons take input: the rest of the screen
// belongs to the windows below.
#pragma once

#include "platform/flash/panels/KpControlPanel.h"

#include <QList>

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
    int buttonSide() const;
    const QString& pictureFolder() const { return m_pictureFolder; }

protected:
    bool ReadData(const pugi::xml_node& root) override;
    void Layout() override;

private:
    QList<Edge> m_edges;  // the bar of each control
    QString m_pictureFolder;
};

} // namespace kp::flash
