/*
 * Turns the tray's numbered calls into frame commands and reports the active tool, slide type and
 * mouse state back to the movie. OnTrayCallback recovers the KpTrayRules from the data pointer,
 * and OnCallback picks the rule by code. The remembered item status and slide type let a poll skip
 * what the tray already has; clearing the item status makes the next poll send it again.
 */
#include "frame/tray/KpTray.h"

#include "frame/KpCommandNames.h"
#include "frame/tray/KpTrayItems.h"
#include "interfaces/KpBoardLink.h"
#include "interfaces/IKpOfficeDocOperating.h"
#include "platform/flash/KpFlashInvoke.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcTray, "kp.frame.tray.rules")

namespace kp::frame::tray {

namespace {
bool transparentType(const QString& type) { return type == u"Transparent" || type == u"Transparent_PPT"; }
} // namespace

QString TrayInvoke(const QString& function, const QString& argument) {
    return kp::flash::FormatInvoke(function, argument);
}

int KpTrayRules::OnCallback(int code, const QString& text) {
    switch (code) {
    case kTrayItemClick: return ItemClick(text);
    case kTraySlideShowOver: return SlideShowOver(text);
    case kTrayStatusPoll: return StatusPoll();
    default: return 1;
    }
}

// While the Office document has the mouse on a "Transparent" slide, the local slide type is
// emptied: AddSlide goes out once with an empty text, and "Transparent" is sent again when the
// mouse mode ends.
int KpTrayRules::StatusPoll() {
    QString slideType = m_frame.activeSlideType();
    LONG mouse = 0;
    if (kp::ComPtr<IKpOfficeDocOperating> office = m_frame.officeDocument(); office && invoke) {
        office->GetMouseMode(&mouse);
        send(QStringLiteral("SetMouseStatus"), mouse != 0 ? QStringLiteral("1") : QStringLiteral("0"));
    }
    uint32_t module = 0, branch = 0;
    const bool tool = m_frame.penTool(module, branch);
    QString itemStatus;
    if (mouse != 0 && transparentType(slideType)) {
        // The pen rests while the Office document takes the mouse.
        slideType.clear();
        m_lastItemStatus.clear();
        send(QStringLiteral("SetItemStatus"), QString());
    } else if (tool) {
        itemStatus = trayItemOfTool(module, branch);
    }
    if (invoke) {
        // A tool without a tray item gives an empty status, which is not sent, so the tray keeps
        // its last item.
        if (!itemStatus.isEmpty() && itemStatus != m_lastItemStatus) {
            send(QStringLiteral("SetItemStatus"), itemStatus);
            m_lastItemStatus = itemStatus;
        }
        if (slideType != m_lastSlideType) {
            send(QStringLiteral("AddSlide"), slideType);
            m_lastSlideType = slideType;
        }
    }
    return 1;
}

int KpTrayRules::ItemClick(const QString& name) {
    const int32_t id = GetCommandIdByName(name);
    if (id < 0) {
        qCInfo(lcTray) << "a tray item without a command:" << name.left(60);
        return 1;
    }
    if (id == kDesktopReturn) {
        m_frame.postCommand(id);
        m_lastItemStatus.clear();
        return 1;
    }
    m_frame.postCommand(id);
    if (kp::ComPtr<IKpOfficeDocOperating> office = m_frame.officeDocument()) {
        if (id == kTrayMouseMode) {
            office->PutMouseMode(1);
            m_frame.sendDeviceCommand(kp::boardlink::kRequestRoverByService, 1);
            m_frame.sendDeviceCommand(kp::boardlink::kRequestEnableTouch, 1);
        } else {
            // Other commands take the mouse back from Office only on a transparent slide, but the
            // rover request is withdrawn on every slide.
            if (transparentType(m_frame.activeSlideType())) office->PutMouseMode(0);
            m_frame.sendDeviceCommand(kp::boardlink::kRequestRoverByService, 0);
        }
    }
    return 1;
}

int KpTrayRules::SlideShowOver(const QString& layout) {
    // An empty layout must not reach UpdateTrayItemsFile: it would select the refresh mode, and
    // the blank TrayPictures would write picture paths without a folder.
    if (!layout.isEmpty()) {
        QString text = layout;
        if (!UpdateTrayItemsFile(m_frame.trayFile(), text, TrayPictures{}))
            qCInfo(lcTray) << "the tray's layout is not an items document: Tray.xml kept";
    }
    m_frame.postCommand(kSlideShowOver);
    return 1;
}

int OnTrayCallback(int code, const wchar_t* text, void* userData) {
    if (!userData) return 0;
    // The mouse codes carry a packed position, not a text.
    const bool mouse = code >= 22 && code <= 24;
    // For the mouse codes the pointer is really a number; reading it as a string would follow it
    // into arbitrary memory.
    const QString argument = text && !mouse ? QString::fromWCharArray(text) : QString();
    return static_cast<KpTrayRules*>(userData)->OnCallback(code, argument);
}

} // namespace kp::frame::tray
