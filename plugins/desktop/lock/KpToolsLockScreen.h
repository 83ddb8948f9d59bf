// The lock screen: the lock-screen movie over the whole primary screen, on
// top of every other window and holding the keyboard while it is up, until
// the user unlocks it inside the movie. It covers the screen; it guards
// nothing (no password is asked).
#pragma once

#include "interfaces/IKpToolsImpl.h"
#include "plugins/desktop/KpControlHost.h"
#include "plugins/desktop/KpTrambleTools.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace kp::tramble {

// The start request, as the movie takes it.
QString lockScreenStartRequest();

class CKpToolsLockScreen
    : public kp::ComObject<CKpToolsLockScreen, kp::IKpToolsImpl<CKpToolsLockScreen, IKpToolsLockScreen>,
                           kp::Via<IDispatch, IKpToolsLockScreen>, kp::Via<IKpTools, IKpToolsLockScreen>> {
public:
    CKpToolsLockScreen();
    ~CKpToolsLockScreen() override;
    static const kp::DispatchTable<CKpToolsLockScreen>& dispatchTable();

    HRESULT CreateTool(LONG parentWindow, LONG nShow, LONG** toolWindow) override;
    HRESULT ShowTool(LONG nShow) override;
    HRESULT put_ToolsState(ToolsStateType state) override;

    // The movie's window (null when the movie could not be opened).
    QWidget* movieWindow() const;
    CControlHost& host() { return *m_host; }
    // The movie file: MediaFiles/lockScreen.swf in the program folder
    // (another path when one is set; an empty one puts the default back).
    static QString movieFile();
    static void setMovieFile(const QString& path);

private:
    static int callback(uint32_t code, void* data, uint32_t user);
    void unlocked();

    std::unique_ptr<CControlHost> m_host = std::make_unique<CControlHost>();
    QPointer<QWidget> m_parent;
    QPointer<QWidget> m_grabbing;
    const uint32_t m_id;
};

} // namespace kp::tramble
