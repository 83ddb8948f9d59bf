/*
 * Holds the state of the running application and drives its event loop on behalf of the main
 * frame. InitApplication records the program's location, registers the document types and creates
 * the frame; AppRun then installs a LoopWatcher as event filter and blocks in the Qt loop. The
 * watcher passes events back through PreTranslateMessage and OnIdle, which forward them to the
 * frame. Questions about configuration switches take a separate path, from the frame's data folder
 * through a cache keyed on the file's state.
 */
#include "application/KpApplication.h"

#include "application/KpFileTypes.h"
#include "helpers/KpHelperSystem.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpSlides.h"
#include "platform/win/KpKnownFolders.h"
#include "platform/xml/KpXml.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QFile>
#include <QLoggingCategory>

#include <sys/stat.h>

Q_LOGGING_CATEGORY(keystaneLog, "kp.keystane")

namespace keystane {

// Paints and timers are left out because an idle step that repaints, or the idle timer itself,
// would otherwise make the next idle step due and the loop would never come to rest.
bool eventMakesIdleDue(int eventType) {
    switch (eventType) {
    case QEvent::MouseMove:
    case QEvent::HoverMove:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::Paint:
    case QEvent::UpdateRequest:
    case QEvent::Timer:
        return false;
    default:
        return true;
    }
}

LoopWatcher::LoopWatcher(CKpApplication* owner) : m_owner(owner) {
    // A single-shot timer of zero milliseconds fires once the events already waiting are handled,
    // which is what makes it an idle signal.
    m_idleTimer.setSingleShot(true);
    m_idleTimer.setInterval(0);
    QObject::connect(&m_idleTimer, &QTimer::timeout, this, [this] { m_owner->OnIdle(); });
    m_idleTimer.start(); // idle work is due when the loop starts
}

bool LoopWatcher::eventFilter(QObject* receiver, QEvent* event) {
    // The watcher's own timer events are not shown to the frame.
    if (receiver == &m_idleTimer) return false;
    // A running timer is left alone, so a burst of ten key events leads to one idle step and not
    // ten.
    if (eventMakesIdleDue(event->type()) && !m_idleTimer.isActive()) m_idleTimer.start();
    return m_owner->PreTranslateMessage(receiver, event);
}

namespace {
// The switches of a configuration file: each element from the first
// "function" child of "functions" on, by its case-folded "id" (the first of
// an id wins). False when the file does not load.
bool readFunctionSwitches(const QString& configurationFile, QHash<QString, QString>& values) {
    // Clearing first means that a file that fails to load leaves an empty table and not the values
    // of an earlier read.
    values.clear();
    kp::xml::Document doc;
    const kp::xml::Result loaded = doc.loadFile(configurationFile);
    if (!loaded) {
        qCInfo(keystaneLog) << "configuration" << configurationFile << "not read:" << loaded.message;
        return false;
    }
    const kp::xml::Element functions = doc.documentElement().firstChildElement(QStringLiteral("functions"));
    // A file that loads but has no "functions" element counts as read, with no switches in it.
    if (functions.isNull()) return true;
    // Only the first element has to be named "function"; the siblings after it are taken whatever
    // their name.
    for (kp::xml::Element e = functions.firstChildElement(QStringLiteral("function")); !e.isNull();
         e = e.nextSiblingElement()) {
        const QString id = e.attributeOr(QStringLiteral("id"), {}).toCaseFolded();
        if (!values.contains(id)) values.insert(id, e.attributeOr(QStringLiteral("value"), {}));
    }
    return true;
}
} // namespace

// Parses the file on every call and keeps nothing; FunctionSwitchCache::lookup gives the same
// answers for repeated questions. A failed read needs no check here, since the empty table already
// leads to nullopt.
std::optional<QString> functionSwitch(const QString& configurationFile, const QString& key) {
    QHash<QString, QString> values;
    readFunctionSwitches(configurationFile, values);
    const auto found = values.constFind(key.toCaseFolded());
    if (found == values.constEnd()) return std::nullopt;
    return *found;
}

// The lock is held through the status call, the parse and the search, because all of them share
// the member fields. The value is returned as a QString copy, so it stays valid after a later call
// refills the table.
std::optional<QString> FunctionSwitchCache::lookup(const QString& configurationFile, const QString& key) {
    QMutexLocker locker(&m_lock);
    // The empty m_encodedFile marks a cache that has not been given a path yet. A new path also
    // drops m_known, so the new file is parsed even if its time and size equal those of the old
    // one.
    if (m_file != configurationFile || m_encodedFile.isEmpty()) {
        m_file = configurationFile;
        m_encodedFile = QFile::encodeName(configurationFile);
        m_known = false;
    }
    // One status call: the file's time as the file system keeps it (no
    // conversion into a local date, which would cost more than the rest).
    struct stat status {};
    const bool exists = ::stat(m_encodedFile.constData(), &status) == 0;
    // Nanoseconds in one integer: 2 s and 5 ns become 2000000005. Two writes within the same
    // second therefore still differ.
    const int64_t modified = exists ? int64_t(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec : 0;
    const qint64 size = exists ? qint64(status.st_size) : -1;
    // The state is read before the parse, so a write that lands between the two shows up as a
    // difference at the next lookup. It is stored whether or not the parse succeeds, which keeps a
    // missing or broken file from being tried again on each call.
    if (!m_known || m_exists != exists || m_modified != modified || m_size != size) {
        m_known = true;
        m_exists = exists;
        m_modified = modified;
        m_size = size;
        ++m_parses;
        readFunctionSwitches(configurationFile, m_values);
    }
    // Items ask for the same key again and again: the last key's folded form is kept.
    if (key != m_lastKey) {
        // Both fields change together; m_lastFolded must always be the folded form of m_lastKey.
        m_lastKey = key;
        m_lastFolded = key.toCaseFolded();
    }
    const auto found = m_values.constFind(m_lastFolded);
    if (found == m_values.constEnd()) return std::nullopt;
    return *found;
}

} // namespace keystane

CKpApplication::CKpApplication() = default;

// The watcher goes first because it holds a plain pointer to this object and its timer calls back
// into it.
void CKpApplication::finalRelease() {
    m_watcher.reset();
    m_pMainFrame.reset();
}

// QueryInterface gives the caller a reference of its own, which the caller must release. Before
// attachMainFrame has run there is no frame and the answer is E_FAIL.
HRESULT CKpApplication::get_MainFrame(IKpMainFrame** frame) {
    if (!m_pMainFrame) return E_FAIL;
    return m_pMainFrame->QueryInterface(kp::iidOf<IKpMainFrame>(), reinterpret_cast<void**>(frame));
}

HRESULT CKpApplication::get_CommandBars(IKpCommandBars** bars) {
    if (!m_pMainFrame) return E_FAIL;
    return m_pMainFrame->get_CommandBars(bars);
}

HRESULT CKpApplication::get_Presentation(IKpPresentation** presentation) {
    if (!m_pPresentation) return E_FAIL;
    return m_pPresentation->QueryInterface(kp::iidOf<IKpPresentation>(), reinterpret_cast<void**>(presentation));
}

// Only the pointer is stored, with no AddRef, so the presentation has to be kept alive elsewhere
// for as long as it is set here. Setting null makes get_Presentation and get_PrimitiveItems answer
// E_FAIL.
HRESULT CKpApplication::put_Presentation(IKpPresentation* presentation) {
    m_pPresentation = presentation;
    return S_OK;
}

// S_FALSE passes a FAILED() test although the out pointer is not written, so callers must start
// with a null pointer and look at it.
HRESULT CKpApplication::get_PluginMgr(IKpPluginMgr**) { return S_FALSE; }

HRESULT CKpApplication::get_Name(QString* name) {
    if (name) *name = m_bstrName;
    return S_OK;
}

HRESULT CKpApplication::get_Path(QString* path) {
    if (path) *path = m_bstrPath;
    return S_OK;
}

HRESULT CKpApplication::get_PathName(QString* pathName) {
    if (pathName) *pathName = m_bstrPath + m_bstrName;
    return S_OK;
}

// Walks from the presentation over its slides to the active slide and its items. Only a missing
// presentation is an error; when a later step yields nothing the result is S_OK with *items
// unwritten, so the caller has to initialise it to null.
HRESULT CKpApplication::get_PrimitiveItems(IKpPrimitiveItems** items) {
    if (!m_pPresentation) return E_FAIL;
    kp::ComPtr<IKpSlides> slides;
    if (FAILED(m_pPresentation->get_Slides(slides.put())) || !slides) return S_OK;
    kp::ComPtr<IKpSlide> slide;
    if (FAILED(slides->get_ActiveSlide(slide.put())) || !slide) return S_OK;
    kp::ComPtr<IKpPrimitiveItems> collection;
    if (FAILED(slide->get_PrimitiveItems(collection.put())) || !collection) return S_OK;
    if (items) collection->QueryInterface(kp::iidOf<IKpPrimitiveItems>(), reinterpret_cast<void**>(items));
    return S_OK;
}

// The path fields are filled before the document types are registered, since their sum is the
// command that gets written. For "/opt/kp/board" they become "/opt/kp/" and "board".
HRESULT CKpApplication::InitApplication(LONG module) {
    m_hModule = module;
    const QString program = m_programPath.isEmpty() ? kp::win::programPath() : m_programPath;
    const QFileInfo info(program);
    m_bstrPath = info.absolutePath();
    // A program in the root folder already has the path "/", which must not get a second slash.
    if (!m_bstrPath.endsWith(QLatin1Char('/'))) m_bstrPath += QLatin1Char('/');
    m_bstrName = info.fileName();

    // The document types name the launcher as their program at every start.
    keystane::registerDocumentTypes(m_bstrPath + m_bstrName);

    IKpMainFrame* frame = nullptr;
    const HRESULT hr = KpHelperSystem::CreateObjectFromModule(QStringLiteral("Shellward.dll"),
                                                              QStringLiteral("Shellward.MainFrame"), &frame);
    // Anything but S_OK with a frame counts as failure. A success code such as S_FALSE is turned
    // into E_FAIL below, so the caller never takes a start without a frame for a good one.
    if (hr != S_OK || !frame) {
        if (frame) frame->Release();
        qCWarning(keystaneLog).noquote()
            << "the main frame could not be created from" << kp::win::programFolder() + QStringLiteral("/Shellward.so")
            << QStringLiteral("(result 0x%1)").arg(quint32(hr), 8, 16, QLatin1Char('0'));
        return FAILED(hr) ? hr : E_FAIL;
    }
    attachMainFrame(frame);
    // attachMainFrame took its own reference, so the one from the creation is given back here.
    frame->Release();
    return S_OK;
}

void CKpApplication::attachMainFrame(IKpMainFrame* frame) {
    // The reference added here is the one that adopt() takes over; without it the caller's Release
    // would take away the reference this object relies on.
    if (frame) frame->AddRef();
    m_pMainFrame = kp::ComPtr<IKpMainFrame>::adopt(frame);
    // The member is set before the frame learns of this object, so a call back to get_MainFrame
    // from put_Application already finds it.
    if (m_pMainFrame) m_pMainFrame->put_Application(this);
    if (!m_watcher) m_watcher = std::make_unique<keystane::LoopWatcher>(this);
}

HRESULT CKpApplication::AppRun() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        qCWarning(keystaneLog) << "no application event loop to run";
        return E_FAIL;
    }
    // A loop can also run without a frame; the watcher is then created here and OnIdle and
    // PreTranslateMessage do nothing.
    if (!m_watcher) m_watcher = std::make_unique<keystane::LoopWatcher>(this);
    // A filter on the application object sees the events of its thread's objects before they are
    // delivered. It is in place only while exec() runs.
    app->installEventFilter(m_watcher.get());
    QCoreApplication::exec();
    app->removeEventFilter(m_watcher.get());
    return S_OK;
}

bool CKpApplication::OnIdle() {
    if (m_pMainFrame) m_pMainFrame->IdleHandler();
    return false;
}

bool CKpApplication::PreTranslateMessage(QObject* receiver, QEvent* event) {
    if (!m_pMainFrame) return false;
    KpLoopMessage message{receiver, event};
    // Starts as false so that a frame that writes no answer lets the event through. Only
    // VARIANT_TRUE itself, which is -1, stops the delivery.
    VARIANT_BOOL filtered = VARIANT_FALSE;
    m_pMainFrame->PreTranslateMessageFilter(&message, &filtered);
    return filtered == VARIANT_TRUE;
}

// Every way of finding no answer gives S_FALSE and leaves *value alone, so a default the caller
// put there survives.
HRESULT CKpApplication::QueryFunFromConf(const QString& key, QString* value) {
    kp::ComPtr<IKpMainFrame> frame;
    if (FAILED(get_MainFrame(frame.put())) || !frame) return S_FALSE;
    QString dataFolder;
    if (FAILED(frame->GetDiverseInfo(4, &dataFolder)) || dataFolder.isEmpty()) return S_FALSE;
    if (!dataFolder.endsWith(QLatin1Char('/')) && !dataFolder.endsWith(QLatin1Char('\\')))
        dataFolder += QLatin1Char('/');
    QString file = dataFolder + QStringLiteral("Config/Configure.xml");
    // A data folder "data\kp" gives "data/kp/Config/Configure.xml". The cache compares paths as
    // text, so one spelling also avoids needless parses.
    file.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const std::optional<QString> found = m_switches.lookup(file, key);
    if (!found) return S_FALSE;
    if (value) *value = *found;
    return S_OK;
}

// Late-bound callers use these numbers and names, so existing ones must stay as they are. Getters
// that return objects, such as get_MainFrame, are not in the table.
const kp::DispatchTable<CKpApplication>& CKpApplication::dispatchTable() {
    static const auto table = kp::DispatchTable<CKpApplication>()
                                  .property(6, u"Name", &CKpApplication::get_Name)
                                  .property(7, u"Path", &CKpApplication::get_Path)
                                  .property(8, u"PathName", &CKpApplication::get_PathName)
                                  .method(101, u"InitApplication", &CKpApplication::InitApplication)
                                  .method(102, u"AppRun", &CKpApplication::AppRun)
                                  .method(103, u"QueryFunFromConf", &CKpApplication::QueryFunFromConf);
    return table;
}
