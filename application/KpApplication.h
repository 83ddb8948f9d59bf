// The application object: the root that the launcher, the frame, the document
// model and the plug-ins reach as IKpApplication. It creates the main frame,
// registers the document types and runs the event loop of the application.
#pragma once

#include "interfaces/IKpApplication.h"
#include "interfaces/IKpMainFrame.h"
#include "platform/com/KpConnectionPoint.h"
#include "platform/com/KpObject.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QTimer>

#include <memory>
#include <optional>

// {DFE0BCEA-B9E8-4332-A4ED-B5919032E2E4}
constexpr CLSID CLSID_KpApplication = kp::guid("DFE0BCEA-B9E8-4332-A4ED-B5919032E2E4");
// The event interface of the application; it has no events: sinks may connect,
// nothing is ever fired to them.
struct _IKpApplicationEvents : IDispatch {};
KP_DECLARE_IID(_IKpApplicationEvents, "F221528F-A740-464F-BD90-40FF095EDD9A")

class CKpApplication;

namespace keystane {

// Watches the events of the application's loop for the application object:
// offers each to the frame before delivery, and runs the idle step once the
// loop has nothing more to do after an event that may change what the frame shows.
class LoopWatcher : public QObject {
public:
    explicit LoopWatcher(CKpApplication* owner);
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    CKpApplication* m_owner;
    QTimer m_idleTimer;
};

// Whether an event makes idle work due again (all but pointer moves, paints and timers).
bool eventMakesIdleDue(int eventType);

// The function switches of a configuration file, read once and again only
// when the file's path, modification time or size changes (a file that
// cannot be read answers nothing until it changes). Items ask for switches
// while they paint, so a lookup must not parse the file.
class FunctionSwitchCache {
public:
    std::optional<QString> lookup(const QString& configurationFile, const QString& key);
    // How often the file was parsed (for tests).
    int parses() const { return m_parses; }

private:
    QMutex m_lock;
    QString m_file;
    QByteArray m_encodedFile;
    QString m_lastKey, m_lastFolded;
    bool m_known = false;
    bool m_exists = false;
    int64_t m_modified = 0;
    qint64 m_size = -1;
    // Case-folded id -> value of the first element with that id.
    QHash<QString, QString> m_values;
    int m_parses = 0;
};

} // namespace keystane

class CKpApplication
    : public kp::ComObject<CKpApplication, kp::DispatchImpl<CKpApplication, IKpApplication>,
                           kp::Via<IDispatch, IKpApplication>, kp::ConnectionPointContainerImpl> {
public:
    CKpApplication();
    void finalRelease();

    HRESULT get_MainFrame(IKpMainFrame** frame) override;
    HRESULT get_CommandBars(IKpCommandBars** bars) override;
    HRESULT get_Presentation(IKpPresentation** presentation) override;
    HRESULT put_Presentation(IKpPresentation* presentation) override;
    HRESULT get_PluginMgr(IKpPluginMgr** manager) override;
    HRESULT get_Name(QString* name) override;
    HRESULT get_Path(QString* path) override;
    HRESULT get_PathName(QString* pathName) override;
    HRESULT get_PrimitiveItems(IKpPrimitiveItems** items) override;
    HRESULT InitApplication(LONG module) override;
    HRESULT AppRun() override;
    HRESULT QueryFunFromConf(const QString& key, QString* value) override;

    static const kp::DispatchTable<CKpApplication>& dispatchTable();

    // Takes the main frame as its own: introduces itself to it and runs the
    // frame's idle and message hooks from the loop. InitApplication does this
    // with the frame it creates.
    void attachMainFrame(IKpMainFrame* frame);

    // The idle step of the loop: the frame's idle handler when there is a frame.
    bool OnIdle();
    // The frame's look at a message before it is delivered; true when consumed.
    bool PreTranslateMessage(QObject* receiver, QEvent* event);

    // The program whose path InitApplication records (the running executable
    // unless a test names another).
    void setProgramPathForTesting(const QString& path) { m_programPath = path; }

private:
    kp::ComPtr<IKpMainFrame> m_pMainFrame;
    IKpPresentation* m_pPresentation = nullptr; // no reference of its own
    LONG m_hModule = 0;
    keystane::FunctionSwitchCache m_switches;
    QString m_bstrName;
    QString m_bstrPath;
    QString m_programPath;
    kp::DispatchConnectionPoint m_events{this, kp::iidOf<_IKpApplicationEvents>()};
    std::unique_ptr<keystane::LoopWatcher> m_watcher;
};

namespace keystane {

// The value of a function switch in a configuration file: the first element
// among the children of "functions" (from its first "function" on) whose "id"
// equals the key without regard to case. nullopt when the file does not load,
// has no "functions" or no such element.
std::optional<QString> functionSwitch(const QString& configurationFile, const QString& key);

} // namespace keystane
