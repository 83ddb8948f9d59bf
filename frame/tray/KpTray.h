// The frame's side of the tool tray: what it does with the tray's calls
// (item clicks, the status poll, the layout handed back) and what it tells
// the tray. The frame reaches the lesson and its own window through
// `TrayFrameAccess`, so the rules run the same with a test's frame.
#pragma once

#include "platform/com/KpUnknown.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

struct IKpOfficeDocOperating;
class CFlashControlHost;
class QWidget;

namespace kp::frame::tray {

constexpr int32_t kDesktopReturn = 35333;     // back from the desktop
constexpr int32_t kTrayMouseMode = 43138;     // the tray's mouse mode item
constexpr int32_t kSlideShowOver = 36626;     // the tray's layout was handed back
constexpr int kTrayItemClick = 4, kTraySlideShowOver = 26, kTrayStatusPoll = 27;

class TrayFrameAccess {
public:
    virtual ~TrayFrameAccess() = default;
    // The active slide's type; empty without a lesson or slide.
    virtual QString activeSlideType() = 0;
    // The Office document under the lesson; null for none.
    virtual kp::ComPtr<IKpOfficeDocOperating> officeDocument() = 0;
    // The active pen tool; false without a lesson.
    virtual bool penTool(uint32_t& module, uint32_t& branch) = 0;
    // Runs the command after the tray's call has returned.
    virtual void postCommand(int32_t id) = 0;
    virtual void sendDeviceCommand(int32_t code, intptr_t value) = 0;
    // Where Tray.xml is.
    virtual QString trayFile() = 0;
};

// The rules of the tray's calls; `invoke` calls a movie function (unset: no tray).
class KpTrayRules {
public:
    explicit KpTrayRules(TrayFrameAccess& frame) : m_frame(frame) {}
    std::function<void(const QString& function, const QString& argument)> invoke;

    // A call of the tray: 1 when handled (every code), the code's own value otherwise.
    int OnCallback(int code, const QString& text);
    int StatusPoll();
    int ItemClick(const QString& name);
    int SlideShowOver(const QString& layout);
    // Forgets the item status sent last (the next poll sends it again).
    void ForgetItemStatus() { m_lastItemStatus.clear(); }
    const QString& lastItemStatus() const { return m_lastItemStatus; }
    const QString& lastSlideType() const { return m_lastSlideType; }

private:
    void send(const QString& function, const QString& argument) {
        if (invoke) invoke(function, argument);
    }
    TrayFrameAccess& m_frame;
    QString m_lastItemStatus, m_lastSlideType;
};

// The callback the tray's host calls; the data is a KpTrayRules. 0 without data.
int OnTrayCallback(int code, const wchar_t* text, void* userData);

// The tray's call text for a function with one text argument. The tray
// reads the argument as written (Tray.xml's markup and references stay as
// they are), so it is not escaped.
QString TrayInvoke(const QString& function, const QString& argument);

} // namespace kp::frame::tray
