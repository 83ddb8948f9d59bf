// What every movie host does with its panel: the panel's commands become
// numbered reports through the host's command table (names compared ignoring
// case), left-button presses, moves while pressed and releases become codes
// 22, 23 and 24 with the position packed as y << 16 | x (the panel keeps the
// mouse between press and release), the right button and closing do nothing,
// and, when asked, the panel's frames go through the drawing throttle.
#pragma once

#include "platform/flash/KpFlashInvoke.h"
#include "platform/flash/KpMoviePanel.h"
#include "platform/flash/KpPaintThrottle.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>

namespace kp::flash {

inline constexpr int kPanelButtonDown = 22;
inline constexpr int kPanelButtonDrag = 23;
inline constexpr int kPanelButtonUp = 24;

// The commands the suite's movies send and their codes: 1-12 for the
// workspace, pen tube and palette, 20 and 21 the workspace's answers, 25
// "onUnlockScreen", 26 "OnSlideShowOver", 27 "onGetItemStatus";
// "onMouseEventCallback" and every other name have none. Codes 2, 3 and 25
// come without their argument.
struct KpMovieCommands {
    static const KpCommandCode* table();
    static std::size_t count();
};

class CKpPanelHostWindow : public QObject {
    Q_OBJECT
public:
    // One report: the code, the command's argument (null for the mouse codes
    // and for commands without one) and the packed position of mouse codes.
    using Report = std::function<void(int code, const QString* text, uint32_t packed)>;

    // Commands map to codes through KpMovieCommands.
    CKpPanelHostWindow();
    ~CKpPanelHostWindow() override;

    kp::flash::CKpMoviePanel* panel() const { return m_panel.data(); }
    // Takes the panel's commands and input; with `throttled` its frames go
    // through the drawing throttle.
    void SetPanel(CKpMoviePanel* panel, bool throttled);
    // Lets go of the panel: no more reports, input or throttling.
    void Detach();
    // Null: no reports (presses still reach the panel, no mouse grab).
    void SetReport(Report report) { m_report = std::move(report); }
    bool reporting() const { return bool(m_report); }
    bool buttonDown() const { return m_buttonDown; }
    const KpPaintThrottle& throttle() const { return m_throttle; }
    // The code of a command; 0 when the table has none.
    int CommandCode(const QString& command) const;
    int extra = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onCommand(const QString& command, const QString& arguments);

    QPointer<CKpMoviePanel> m_panel;
    Report m_report;
    bool m_buttonDown = false;
    KpPaintThrottle m_throttle;
};

} // namespace kp::flash
