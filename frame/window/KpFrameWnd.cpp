#include "frame/window/KpFrameWnd.h"
#include "frame/keys/KpUniFKCmdDlg.h"
#include "frame/keys/KpUniFunctionKeyEditor.h"
#include "frame/commands/BuiltinCommands.h"
#include "frame/commands/ShortcutText.h"
#include "frame/window/KpQuitSignals.h"
#include "frame/window/KpSplash.h"
#include "frame/window/KpBarControls.h"
#include "frame/window/KpDualBoard.h"
#include "frame/library/panes/KpPaneFrame.h"

#include "frame/KpCommandNames.h"
#include "frame/KpMainFrame.h"
#include "frame/KpRecentFiles.h"
#include "frame/LanguageManager.h"
#include "frame/devices/KpDevices.h"
#include "interfaces/KpToolModuleIds.h"
#include "interfaces/KpBoardLink.h"
#include "interfaces/IKpApplication.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpPluginMgr.h"
#include "interfaces/IKpRenderProperty.h"
#include "frame/KpNotice.h"
#include "frame/ShellwardState.h"
#include "frame/UIBuilder.h"
#include "platform/win/KpKnownFolders.h"
#include "platform/win/KpModuleLoader.h"
#include "launcher/KpHandOver.h"
#include "platform/xml/KpXml.h"
#include "platform/win/KpRegistry.h"

#include <QAction>
#include <QGuiApplication>
#include <QDockWidget>
#include <QMenu>
#include <QApplication>
#include <QDateTime>
#include <QMenuBar>
#include <QToolButton>
#include <QScreen>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QToolTip>
#include <QUrl>
#include <algorithm>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStackedWidget>
#include <QPixmap>
#include <QTabBar>
#include <QStatusBar>
#include <QTransform>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(frameWindowLog, "kp.frame.window")

namespace kp::frame {

namespace {
const int32_t kStates[6] = {ID_UISTATE_DESKTOP, ID_UISTATE_WINDOW, ID_UISTATE_FRAME, ID_UISTATE_FULLSCREEN, ID_UISTATE_WRITE_PANEL, ID_UISTATE_TRAY};

Qt::DockWidgetArea dockAreaOf(int value) {
    switch (value) {
    case Qt::LeftDockWidgetArea: case Qt::RightDockWidgetArea: case Qt::TopDockWidgetArea:
    case Qt::BottomDockWidgetArea: return Qt::DockWidgetArea(value);
    default: return Qt::NoDockWidgetArea;
    }
}
Qt::ToolBarArea barAreaOf(int value) {
    switch (value) {
    case Qt::LeftToolBarArea: case Qt::RightToolBarArea: case Qt::TopToolBarArea:
    case Qt::BottomToolBarArea: return Qt::ToolBarArea(value);
    default: return Qt::NoToolBarArea;
    }
}
// The canvas server's document class.
constexpr CLSID kPresentationClass = kp::guid("A8BF08B6-3C8E-4381-9E87-BE27BCF50370");
QString configureFileOf(const QString& configurePath) {
    if (configurePath.endsWith(u".xml", Qt::CaseInsensitive)) return configurePath;
    return QDir(configurePath).filePath(QStringLiteral("Configure.xml"));
}
} // namespace

HRESULT createPresentation(IKpPresentation** out) {
    using GetClassObject = HRESULT (*)(const CLSID&, const IID&, void**);
    *out = nullptr;
    const QString path = kp::win::programFolder() + QStringLiteral("/Slatewell.dll");
    HMODULE module = kp::win::loadLibrary(path);
    if (!module) return E_FAIL;
    auto get = reinterpret_cast<GetClassObject>(kp::win::getProcAddress(module, "DllGetClassObject"));
    if (!get) return E_FAIL;
    kp::ComPtr<IClassFactory> factory;
    HRESULT hr = get(kPresentationClass, kp::iidOf<IClassFactory>(), reinterpret_cast<void**>(factory.put()));
    if (FAILED(hr) || !factory) return FAILED(hr) ? hr : E_FAIL;
    return factory->CreateInstance(nullptr, kp::iidOf<IKpPresentation>(), reinterpret_cast<void**>(out));
}

int32_t UIStateToIndex(int32_t state) {
    for (int i = 0; i < 6; ++i)
        if (kStates[i] == state) return i;
    return -1;
}
int32_t IndexToUIState(int32_t index) { return index >= 0 && index < 6 ? kStates[index] : -1; }

int carryPens(IKpPresentation* from, IKpPresentation* to) {
    if (!from || !to || from == to) return 0;
    kp::ComPtr<IKpModules> out, in;
    if (FAILED(from->get_Modules(out.put())) || !out || FAILED(to->get_Modules(in.put())) || !in) return 0;
    struct Pen { ULONG module = 0, branch = 0; kp::ComPtr<IKpRenderProperty> property; };
    std::vector<Pen> pens;
    int32_t count = 0;
    out->GetDevicePenCount(&count);
    for (LONG i = 0; i < count; ++i) {
        Pen pen;
        out->GetPenModuleID(i, &pen.module, &pen.branch);
        if (pen.module == kp::modules::kModuleText) out->ProcessSwitchModule(kp::modules::kModuleSelection, 0, KpVariant(QString()), i);
        out->GetPenRenderProperty(i, pen.property.put());
        pens.push_back(std::move(pen));
    }
    // The board service tells whether the board's pens are independent.
    if (HWND service = kp::win::FindWindow(QString(), kp::boardlink::ServiceWindowTitle())) {
        using namespace kp::boardlink;
        DWORD_PTR answer = 0;
        const auto askKind = [&] {
            return kp::win::SendMessageTimeout(service, kBoardMsgEvent, kRequestBoardKind, 0, SMTO_ABORTIFHUNG, 500,
                                               &answer);
        };
        if (askKind()) {
            if (answer == kBoardKindPensApart) in->SetPensSame(VARIANT_FALSE);
            else if (askKind() && answer == kBoardKindDual)
                in->SetDeviceType(7);
        }
    }
    int32_t newCount = 0;
    in->GetDevicePenCount(&newCount);
    if (newCount != count) return 0;
    static const ULONG documentOnly[] = {9, 10, 11, 17, 18, 19, 20, 22, 23, 29, 33};
    for (LONG i = count - 1; i >= 0; --i) {
        const Pen& pen = pens[size_t(i)];
        if (std::find(std::begin(documentOnly), std::end(documentOnly), pen.module) != std::end(documentOnly)) {
            in->ProcessSwitchModule(kp::modules::kModuleSelection, 0, KpVariant(QString()), i);
            continue;
        }
        in->ProcessSwitchModule(pen.module, pen.branch, KpVariant(QString()), i);
        if (pen.property) in->SetPenRenderProperty(i, pen.property.get());
    }
    kp::ComPtr<IKpMessageMgr> messages;
    if (SUCCEEDED(to->QueryInterface(kp::iidOf<IKpMessageMgr>(), reinterpret_cast<void**>(messages.put()))) && messages)
        messages->MessageRouting(kp::boardlink::kFrameMsgPenState, QStringLiteral("0;0;0;"));
    return count;
}

QByteArray splashPassword(const CUIBuilder* builder) {
    kp::xml::Document doc;
    if (builder && doc.loadFile(configureFileOf(builder->configurePath))) {
        const kp::xml::Element info = doc.documentElement().firstChildElement(QStringLiteral("ParametersInfo"));
        const QString value = info.attributeOr(QStringLiteral("SplashPassword"), QString());
        if (!value.isEmpty()) return value.toUtf8();
    }
    return defaultSplashPassword();
}

bool readMultiFileOption(const QString& configureFile) {
    kp::xml::Document doc;
    if (!doc.loadFile(configureFile)) return false;
    const kp::xml::Element info = doc.documentElement().firstChildElement(QStringLiteral("ParametersInfo"));
    const QString value = info.attributeOr(QStringLiteral("MultiFile"), QString()).trimmed();
    return value == u"1" || value.compare(u"true", Qt::CaseInsensitive) == 0;
}

CKpFrameWnd::CKpFrameWnd(FrameWindowKind kind) : m_kind(kind), m_states(new FrameUIStates(static_cast<UIStateHost&>(*this))) {}

CKpFrameWnd::~CKpFrameWnd() { releaseParts(); }

void CKpFrameWnd::releaseParts() {
    m_devices.reset();
    if (CKpMainFrame* object = state().mainFrame; object && m_workspace && !m_workspace->empty())
        object->advisePresentationEvents(0, nullptr);
    if (m_hwnd) kp::win::DestroyWindow(m_hwnd);
    m_hwnd = nullptr;
    m_workspace.reset(); // every presentation still open is closed
    m_states->setWindow(nullptr); // a mode still on gives the window back first
    m_actions.clear(); // the window's children
    delete m_window;
    m_window = nullptr;
}

namespace {
// The frame's own title: the edition's software name, when its configuration gives one.
QString frameBaseTitle() { return ProductName(state().builder); }
} // namespace

namespace {
// A message window made for the frame, destroyed unless it was handed on.
class MessageWindowOwner {
public:
    explicit MessageWindowOwner(HWND hwnd) : m_hwnd(hwnd) {}
    ~MessageWindowOwner() {
        if (m_hwnd) kp::win::DestroyWindow(m_hwnd);
    }
    MessageWindowOwner(const MessageWindowOwner&) = delete;
    MessageWindowOwner& operator=(const MessageWindowOwner&) = delete;
    HWND get() const { return m_hwnd; }
    HWND release() { return std::exchange(m_hwnd, nullptr); }

private:
    HWND m_hwnd;
};
} // namespace

// Takes the parts create() handed to the frame down again unless the frame was committed.
class CKpFrameWnd::CreateCommit {
public:
    explicit CreateCommit(CKpFrameWnd& frame) : m_frame(frame) {}
    ~CreateCommit() {
        if (!m_done) m_frame.releaseParts();
    }
    CreateCommit(const CreateCommit&) = delete;
    CreateCommit& operator=(const CreateCommit&) = delete;
    void commit() { m_done = true; }

private:
    CKpFrameWnd& m_frame;
    bool m_done = false;
};

bool CKpFrameWnd::create() {
    if (m_window) return false;
    if (CUIBuilder* builder = state().builder) {
        const QString file = configureFileOf(builder->configurePath);
        if (QFileInfo::exists(file)) m_multiFile = m_multiFile || readMultiFileOption(file);
    }
    kp::ui::ensureIconTheme();
    KpSplash splash;
    if (CUIBuilder* builder = state().builder) {
        const QString program = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
        const QString archive = KpSplash::archiveFor(builder->backgroundFolder, program);
        if (!archive.isEmpty()) {
            splash.extract(archive, builder->tempFolder, splashPassword(builder));
            splash.show();
        }
    }
    // The window, its workspace and its message window are made first, as
    // locals: a failure here leaves nothing behind.
    auto window = std::make_unique<kp::ui::MainWindow>();
    window->setObjectName(QStringLiteral("TevMainFrame"));
    window->setWindowTitle(frameBaseTitle());
    window->resize(1280, 800);
    window->setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks);
    window->closeRequested = [this] { return OnClose(); };
    auto workspace = std::make_unique<FrameDocuments>(window.get(), m_multiFile);
    window->setCentralWidget(workspace->widget());
    QObject::connect(workspace->tabs(), &QTabBar::currentChanged, window.get(), [this](int index) { activateDocument(index); });
    QObject::connect(workspace->tabs(), &QTabBar::tabCloseRequested, window.get(), [this](int index) { closeDocument(index); });
    MessageWindowOwner messageWindow(kp::win::CreateMessageWindow(
        QStringLiteral("TevMainFrame"), window->windowTitle(),
        [this](HWND, UINT msg, WPARAM w, LPARAM l) { return windowProc(msg, w, l); }));
    if (!messageWindow.get()) {
        qCWarning(frameWindowLog) << "the frame's message window could not be made";
        return false;
    }

    // The derived frame builds its bars on the window and the first document
    // goes into the workspace, so both become the frame's now; until the
    // frame is committed below, any failure takes every part down again the
    // way the destructor does.
    m_window = window.release();
    m_workspace = std::move(workspace);
    m_hwnd = messageWindow.release();
    CreateCommit pending(*this);
    m_states->setWindow(m_window);
    // Plug-ins find the frame's window by the handle the documents know as their root window.
    kp::ui::registerWindow(intptr_t(rootWindowNumber()), m_window);
    if (!buildBars()) {
        qCWarning(frameWindowLog) << "the frame's bars could not be built";
        return false;
    }
    // Other processes (and the launcher) read and set the frame's title on
    // its message window: both keep the same text.
    QObject::connect(m_window, &QWidget::windowTitleChanged, m_window, [this](const QString& title) {
        if (m_hwnd && kp::win::GetWindowText(m_hwnd) != title) kp::win::SetWindowText(m_hwnd, title);
    });
    if (newDocument() < 0 || !currentPresentation()) {
        // Without the canvas server there is nothing to show or write on: no frame.
        qCCritical(frameWindowLog) << "the frame has no document: the canvas server (Slatewell) is missing or refused";
        return false;
    }
    // A second start of the program finds this window by its marker.
    kp::win::SetProp(m_hwnd, QString::fromLatin1(kp::launcher::kFrameMarkerProperty), 1);
    pending.commit();
    m_window->show();
    splash.end();
    // SIGTERM and SIGINT close the frame as its close box does, so the layout is saved.
    new KpQuitSignals(
        m_window, [this] { if (m_window) m_window->close(); },
        [] {
            if (CUIBuilder* builder = state().builder) builder->SaveOnClose();
            QCoreApplication::exit(0);
        });
    InitDevices();
    return true;
}

bool CKpFrameWnd::StartDevices() {
    // The service's boards when it answers, else tablets, else the mouse.
    if (m_devices) {
        m_devices->ClearDevices();
    } else {
        CKpMainFrame* object = state().mainFrame;
        if (!object) return false;
        m_devices = std::make_unique<CKpDevices>(static_cast<IKpMainFrame*>(object), this);
    }
    const bool opened = m_devices->OpenDevices(m_hwnd);
    if (!opened) qCInfo(frameWindowLog) << "no board device opened; mouse and touch only";
    return opened;
}

bool CKpFrameWnd::OnClose() {
    if (CUIBuilder* builder = state().builder) builder->SaveOnClose();
    if (m_hwnd) kp::win::RemoveProp(m_hwnd, QString::fromLatin1(kp::launcher::kFrameMarkerProperty));
    CloseFrame();
    return true;
}

void CKpFrameWnd::CloseFrame() {
    CKpMainFrame* object = state().mainFrame;
    if (!object) return;
    object->Fire_ApplicationClosed();
    object->releaseProxies();
    if (IKpPluginMgr* plugins = object->pluginManager()) plugins->Uninit(KpVariant(int32_t{0}));
}

LRESULT CKpFrameWnd::windowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!m_window) return 0;
    bool handled = false;
    const LRESULT answer = frameMessage(msg, wParam, lParam, &handled);
    if (handled) return answer;
    switch (msg) {
    case kWmActivate:
        if ((wParam & 0xFFFF) != 0) {
            if (m_window->isMinimized()) m_window->showNormal();
            m_window->raise();
            m_window->activateWindow();
        }
        return 0;
    case WM_COPYDATA:
        return OnCopyData(reinterpret_cast<const COPYDATASTRUCT*>(lParam));
    case kWmPluginCommandRequest:
        return OnPluginCommandRequest();
    case kWmOpenFileRequest:
        return OnOpenFileRequest();
    case kWmCommand:
        return OnFrameCommand(int32_t(wParam & 0xFFFF)) ? 0 : 1;
    case kKpMsgBoardEvent: case kKpMsgBoardButton: case kKpMsgBoardPen: case kKpMsgTabletProximity:
        return m_devices ? m_devices->OnDeviceMessage(msg, wParam, lParam) : 0;
    case kWmClose:
        m_window->close();
        return 0;
    default:
        return 0;
    }
}

intptr_t CKpFrameWnd::sendMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (!m_hwnd) return 0;
    ++m_ownRequests;
    const intptr_t answer = kp::win::SendMessage(m_hwnd, message, wParam, lParam);
    --m_ownRequests;
    return answer;
}
bool CKpFrameWnd::postMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (!m_hwnd || !m_window) return false;
    if (message == kWmFrameRequest) {
        // The frame's own parts: delivered after the current messages, known as this process's.
        QMetaObject::invokeMethod(m_window, [this, message, wParam, lParam] {
            ++m_ownRequests;
            windowProc(message, wParam, lParam);
            --m_ownRequests;
        }, Qt::QueuedConnection);
        return true;
    }
    return kp::win::PostMessage(m_hwnd, message, wParam, lParam);
}

// ------------------------------------------------------------ requests of other processes

namespace {
// A text value under the current user's key: empty when missing, not text or 256 characters or more.
QString userRegistryText(const QString& key, const QString& name) {
    const kp::win::RegistryHive hive = kp::win::readRegistry(kp::win::Hive::CurrentUser);
    const std::optional<QString> value = hive.string(key, name);
    if (!value) return {};
    if (value->size() >= 256) {
        qCInfo(frameWindowLog).noquote() << "the value" << name << "of" << key << "is too long and is not used";
        return {};
    }
    return *value;
}

// "Prefix.Command": a plug-in's name, a full stop and a command the command table knows.
bool isPluginCommandText(const QString& text) {
    const qsizetype stop = text.indexOf(u'.');
    if (stop <= 0 || stop == text.size() - 1) return false;
    for (qsizetype i = 0; i < stop; ++i)
        if (!text[i].isLetterOrNumber() && text[i] != u'_') return false;
    return kp::frame::GetCommandIdByName(text.mid(stop + 1)) >= 0;
}
} // namespace

LRESULT CKpFrameWnd::OnCopyData(const COPYDATASTRUCT* data) {
    if (!data || data->dwData != kp::launcher::kCopyDataDocumentPath) return 0;
    kp::launcher::HandOverRefusal refusal{};
    const std::optional<QString> path = kp::launcher::readHandedOverPath(data, &refusal);
    if (!path) {
        qCWarning(frameWindowLog) << "a handed-over path was refused, reason" << int(refusal);
        m_passedPath.clear(); // the next open request must not open an earlier hand-over
        return 0;
    }
    m_passedPath = *path;
    return 0;
}

LRESULT CKpFrameWnd::OnPluginCommandRequest() {
    const QString text = userRegistryText(QStringLiteral("SOFTWARE\\kpmsg"), QStringLiteral("msgbody"));
    // Only a command a plug-in can have registered reaches the plug-ins.
    if (!text.isEmpty() && !isPluginCommandText(text)) {
        qCInfo(frameWindowLog).noquote() << "the requested plug-in command" << text.left(64) << "is not a known command";
        return 1;
    }
    if (CKpMainFrame* object = state().mainFrame) object->Fire_PluginNotify(1, text);
    return 1;
}

LRESULT CKpFrameWnd::OnOpenFileRequest() {
    const QString path = userRegistryText(QStringLiteral("SOFTWARE\\BrevCloud"), QStringLiteral("FilePath"));
    if (path.isEmpty()) return 0;
    if (CKpMainFrame* object = state().mainFrame) object->FileOpen(path);
    return 0;
}

bool CKpFrameWnd::ShowToolBar(int32_t toolbarId, bool show) {
    if (!m_window) return false;
    QToolBar* bar = m_toolbars.value(toolbarId);
    if (!bar) {
        if (!show) return true;
        const QString name = GetCommandNameById(toolbarId);
        QString caption, tip;
        if (name.isEmpty()) return false;
        LoadCommandString(&caption, &tip, toolbarId);
        bar = kp::ui::addToolBar(m_window, name, caption.isEmpty() ? name : caption, Qt::TopToolBarArea, QSize(24, 24), true);
        m_toolbars.insert(toolbarId, bar);
    }
    bar->setVisible(show);
    return true;
}

bool CKpFrameWnd::OnFrameCommand(int32_t id) {
    // Each frame kind runs its commands through its own road (the standard
    // frame's registry, the young-pupil frame's families); the base frame
    // has none of its own.
    qCDebug(frameWindowLog) << "command" << id << "has no road in this frame";
    return false;
}

QString scalableCommandPicture(int32_t id) {
    const QString name = GetCommandNameById(id);
    if (name.isEmpty()) return {};
    CUIBuilder* builder = state().builder;
    const QString folder = builder && !builder->interfaceFolder.isEmpty()
                               ? builder->interfaceFolder + builder->iconSetName
                               : programFolder() + QStringLiteral("Image/Interface/Neutrality");
    const QString file = QDir(folder).filePath(name + QStringLiteral(".svg"));
    if (QFileInfo::exists(file)) return file;
    // The pictures shipped with the program, when the edition's folder lies elsewhere.
    const QString shipped = QCoreApplication::applicationDirPath() + QStringLiteral("/Image/Interface/Neutrality/") +
                            name + QStringLiteral(".svg");
    return QFileInfo::exists(shipped) ? shipped : QString();
}

QIcon frameCommandIcon(int32_t id, int size) {
    // A drawn picture of the icon set wins over the desktop theme's.
    if (GetCommandIconPath(id, size, size, false, size).isEmpty())
        if (const QString svg = scalableCommandPicture(id); !svg.isEmpty()) {
            QIcon icon(svg);
            if (!icon.isNull()) return icon;
            qCWarning(frameWindowLog) << "picture" << svg << "cannot be read";
        }
    return commandIcon(id, size);
}

bool hasCommandPicture(int32_t id, int size) {
    if (!GetCommandIconPath(id, size, size, false, size).isEmpty() || !scalableCommandPicture(id).isEmpty()) return true;
    const QString themeName = GetCommandNameTable().iconName(id);
    return !themeName.isEmpty() && QIcon::hasThemeIcon(themeName);
}

namespace {
// The proxy of the interface element a plug-in added for a command, null for
// a command of the frame's own.
IKpUIElmentProxy* pluginElementOf(int32_t id) {
    const CKpMainFrame* object = state().mainFrame;
    const QString name = GetCommandNameById(id);
    return object && !name.isEmpty() ? object->pluginElementProxy(name) : nullptr;
}
} // namespace

QAction* CKpFrameWnd::commandAction(int32_t id) {
    if (QAction* a = m_actions.value(id)) return a;
    QString text, tip;
    if (!LoadCommandString(&text, &tip, id)) {
        if (!pluginElementOf(id)) return nullptr;
        OnCommandCaptionRequest(id, &text);
        auto* action = new QAction(text, m_window);
        action->setToolTip(text);
        action->setData(id);
        // Pressed, it goes the way of every command: the dispatcher hands it to the plug-ins.
        QObject::connect(action, &QAction::triggered, m_window, [this, id] { OnFrameCommand(id); });
        m_actions.insert(id, action);
        OnCommandIconRequest(id, 24);
        return action;
    }
    auto* action = new QAction(frameCommandIcon(id, 32), text, m_window);
    action->setToolTip(tip.isEmpty() ? text : tip);
    // The status bar shows the command's description (the first part of its string).
    const QStringList parts = GetCommandNameTable().commandString(id).split(u'\n');
    action->setStatusTip(parts.size() > 1 && !parts.first().isEmpty() ? parts.first() : tip);
    action->setData(id);
    QObject::connect(action, &QAction::triggered, m_window, [this, id] { OnFrameCommand(id); });
    m_actions.insert(id, action);
    return action;
}

void CKpFrameWnd::setCommandVisible(int32_t id, bool visible) {
    if (id == -1) {
        for (QAction* a : std::as_const(m_actions)) a->setVisible(visible);
        return;
    }
    if (QAction* a = m_actions.value(id)) a->setVisible(visible);
}

void CKpFrameWnd::languageChanged(uint16_t) {
    for (auto it = m_actions.begin(); it != m_actions.end(); ++it) {
        QString text, tip;
        if (LoadCommandString(&text, &tip, it.key())) {
            it.value()->setText(text);
            it.value()->setToolTip(tip.isEmpty() ? text : tip);
        }
    }
    // The window's parts that keep texts of their own (tab captions) take them again.
    if (m_window) {
        QEvent changed(QEvent::LanguageChange);
        QCoreApplication::sendEvent(m_window, &changed);
    }
}

// ------------------------------------------------------------ board devices

QString CKpFrameWnd::deviceKindName() const { return m_devices ? m_devices->GetName() : QString(); }
void CKpFrameWnd::reloadDeviceSolutions() {
    if (m_devices) m_devices->ReloadSolutions();
}

void CKpFrameWnd::sendDeviceCommand(int32_t code, intptr_t value) {
    if (m_devices) m_devices->SendCommand(code, value);
}

bool CKpFrameWnd::IsMessageBoxShown() {
    CUIBuilder* builder = state().builder;
    return builder && builder->noticeShown;
}

QString CKpFrameWnd::QueryFunFromConf(const QString& name) {
    CKpMainFrame* object = state().mainFrame;
    if (!object) return {};
    kp::ComPtr<IKpApplication> application;
    object->get_Application(application.put());
    QString value;
    if (application) application->QueryFunFromConf(name, &value);
    return value;
}

bool CKpFrameWnd::ExecuteDeviceCommand(int commandId, const QString& text, int kind, QPoint point) {
    return ExecuteCommandAt(commandId, text, kind, point);
}

void CKpFrameWnd::ExecuteTwinBoardCommand(int commandId, int, int, int) { OnFrameCommand(commandId); }

HRESULT CKpFrameWnd::GetPresentation(IKpPresentation** presentation) {
    if (!presentation) return E_POINTER;
    *presentation = currentPresentation();
    if (!*presentation) return E_FAIL;
    (*presentation)->AddRef();
    return S_OK;
}

void CKpFrameWnd::BringToForeground() { windowProc(kWmActivate, 1, 0); }

void CKpFrameWnd::ShowKeyTip(const QString& text, QPoint point) { QToolTip::showText(point, text, m_window); }

void CKpFrameWnd::ShowNotice(const QString& text) {
    if (m_window) m_window->statusBar()->showMessage(text, 5000);
}

int CKpFrameWnd::GetCommandIdByName(const QString& name) { return kp::frame::GetCommandIdByName(name); }

bool CKpFrameWnd::LoadCommandStrings(const QString& name, QString* caption, QString* tooltip) {
    const int32_t id = kp::frame::GetCommandIdByName(name);
    return id >= 0 && LoadCommandString(caption, tooltip, id);
}

void CKpFrameWnd::ExecuteShortcutText(const QString& action) {
    // A "Keyboard" action of a board key or pen button: its keys are typed on
    // the desktop's input (to the window that has the focus), not looked up as
    // a command name.
    kp::frame::ExecuteShortcutText(action);
}

bool CKpFrameWnd::OpenExternal(const QString& target) {
    // Existing files and web addresses only: the text is never split into a command line.
    const QUrl url = QFileInfo::exists(target) ? QUrl::fromLocalFile(target) : QUrl(target, QUrl::StrictMode);
    if (!url.isLocalFile() && url.scheme() != u"http" && url.scheme() != u"https") return false;
    return QDesktopServices::openUrl(url);
}

void CKpFrameWnd::ShowFunctionKeyEditor(KpUnifiedDevice* device) {
    if (!device) return;
    const QString refusal = KpUniFunctionKeyEditor::refusalFor(*device);
    if (!refusal.isEmpty()) {
        qCWarning(frameWindowLog) << "no function-key editor:" << refusal;
        ShowNotice(refusal);
        return;
    }
    // One editor at a time: an open one goes (saving what it holds) before the new one.
    if (m_keyEditor && m_keyEditor->isVisible()) m_keyEditor->reject();
    m_keyEditor = std::make_unique<KpUniFunctionKeyEditor>(*device);
    if (CUIBuilder* b = state().builder) b->EnableMainUI(false);
    m_keyEditor->show();
    m_keyEditor->raise();
    m_keyEditor->activateWindow();
}

bool CKpFrameWnd::ChoosePenButtonAction(const QString& current, QString* chosen) {
    // The pen's button takes a tool: the key command dialog in pen mode.
    KpUniFKCmdDlg dialog(1, current, QStringLiteral("Pen"), m_window);
    SystemFrameDialogs system(m_window);
    if (!(m_dialogs ? *m_dialogs : system).runKeyCommandDialog(dialog)) return false;
    if (dialog.result().isEmpty()) return false;
    if (chosen) *chosen = dialog.result();
    return true;
}

QString CKpFrameWnd::ConfigFolder() {
    CUIBuilder* builder = state().builder;
    return builder ? builder->configFolder : QString();
}

QString CKpFrameWnd::CurrentUserConfigPath() {
    CUIBuilder* builder = state().builder;
    if (!builder) return {};
    const kp::frame::KpConfigUser* user = builder->currentUser();
    return user ? user->configFile() : QString();
}

// ------------------------------------------------------------ document operations

namespace {
QString dataFolderOfBuilder() {
    const CUIBuilder* builder = state().builder;
    return builder ? builder->dataFolder : QString();
}
} // namespace

void CKpFrameWnd::fireFileOperation(const QString& type, const QString& names, IKpPresentation* presentation) {
    uint64_t netId = 0;
    if (presentation) presentation->get_NetID(&netId);
    if (CKpMainFrame* object = state().mainFrame)
        object->Fire_FileOperateEvent(type, names, QString::number(qint64(netId)));
}

void CKpFrameWnd::refreshViewOf(IKpPresentation* presentation) {
    for (int i = 0; m_workspace && i < m_workspace->count(); ++i) {
        const Document& d = *m_workspace->at(i);
        if (d.presentation.get() != presentation) continue;
        if (d.view) d.view->refresh();
        // A document with a file is named after it; a new one keeps its "NewN".
        QString path;
        if (SUCCEEDED(presentation->get_PathName(&path)) && !path.isEmpty()) {
            m_workspace->setTitle(i, QFileInfo(path).completeBaseName(), true);
        } else if (d.namedByFile) {
            // New (or Close) left the document without a file: it is a new lesson again.
            m_workspace->setTitle(i, m_workspace->nextNewTitle(), false);
        }
    }
    onDocumentChanged();
}

QString CKpFrameWnd::currentDocumentPath() const {
    QString path;
    if (IKpPresentation* p = currentPresentation(); p && SUCCEEDED(p->get_PathName(&path))) return path;
    return {};
}

void CKpFrameWnd::SwitchPensToDefaultModule() {
    IKpPresentation* p = currentPresentation();
    kp::ComPtr<IKpModules> modules;
    if (!p || FAILED(p->get_Modules(modules.put())) || !modules) return;
    modules->ProcessSwitchModule(kp::modules::kModuleSmoothPen, 0, KpVariant(QString()), -1);
    RefreshPenState();
}

bool CKpFrameWnd::RefreshPenState() {
    IKpPresentation* p = currentPresentation();
    kp::ComPtr<IKpModules> modules;
    if (!p || FAILED(p->get_Modules(modules.put())) || !modules) return false;
    if (KpCanvasView* view = m_workspace ? m_workspace->view(m_workspace->indexOf(p)) : nullptr) view->refresh();
    return true;
}

HRESULT CKpFrameWnd::FileNew() {
    IKpPresentation* p = currentPresentation();
    if (!p) return E_POINTER;
    const HRESULT hr = p->FileNew();
    if (FAILED(hr)) return hr;
    refreshViewOf(p);
    fireFileOperation(QStringLiteral("FileNew"), QString(), p);
    return hr;
}

HRESULT CKpFrameWnd::FileOpen(IKpPresentation* presentation, const QString& path) {
    IKpPresentation* p = presentationOr(presentation);
    if (!p) return E_POINTER;
    const HRESULT hr = p->FileOpen(path);
    if (FAILED(hr)) return hr;
    refreshViewOf(p);
    fireFileOperation(QStringLiteral("FileOpen"), path, p);
    // Files reopened from the auto-save folder never become recent files.
    if (!isInAutoSaveFolder(path, dataFolderOfBuilder())) addRecentFile(path);
    return hr;
}

HRESULT CKpFrameWnd::FileSave(IKpPresentation* presentation, const QString& path) {
    IKpPresentation* p = presentationOr(presentation);
    if (!p) return E_POINTER;
    const HRESULT hr = p->FileSave();
    if (FAILED(hr)) return hr;
    fireFileOperation(QStringLiteral("FileSave"), QString(), p);
    if (!path.isEmpty()) addRecentFile(path);
    return hr;
}

HRESULT CKpFrameWnd::FileSaveAs(IKpPresentation* presentation, const QString& path) {
    IKpPresentation* p = presentationOr(presentation);
    if (!p) return E_POINTER;
    const HRESULT hr = p->FileSaveAs(path);
    if (FAILED(hr)) return hr;
    // The mail attachment copy is not a document the user keeps: the lesson
    // keeps its name in the tab, title and status bar, and the copy stays out
    // of the recent files.
    const bool mailCopy = isMailAttachmentPath(path, dataFolderOfBuilder());
    if (!mailCopy) refreshViewOf(p);
    fireFileOperation(QStringLiteral("FileSaveas"), path, p);
    if (!mailCopy) addRecentFile(path);
    return hr;
}

HRESULT CKpFrameWnd::FileClose(IKpPresentation* presentation, bool force) {
    IKpPresentation* p = presentationOr(presentation);
    if (!p) return E_POINTER;
    // The single-document frame keeps its one presentation and only empties it.
    const HRESULT hr = m_multiFile || force ? p->FileClose() : p->FileCloseLast();
    if (FAILED(hr)) qCInfo(frameWindowLog) << "closing the document answered" << Qt::hex << uint32_t(hr);
    refreshViewOf(p);
    fireFileOperation(QStringLiteral("FileClose"), QString(), p);
    return S_FALSE;
}

HRESULT CKpFrameWnd::FileCloseLast(IKpPresentation* presentation) {
    IKpPresentation* p = presentationOr(presentation);
    if (!p) return E_POINTER;
    const HRESULT hr = p->FileCloseLast();
    if (FAILED(hr)) return hr;
    refreshViewOf(p);
    fireFileOperation(QStringLiteral("FileClose"), QString(), p);
    return hr;
}

HRESULT CKpFrameWnd::FireFileChange() {
    IKpPresentation* p = currentPresentation();
    if (!p) return E_POINTER;
    fireFileOperation(QStringLiteral("FileChange"), QString(), p);
    return S_OK;
}

void CKpFrameWnd::LoadRecentFiles() {
    if (m_workspace) m_workspace->loadRecentFiles(recentFilesPath());
}

void CKpFrameWnd::SaveRecentFiles() {
    if (m_workspace) m_workspace->saveRecentFiles(recentFilesPath());
}

QStringList CKpFrameWnd::GetRecentFiles() const {
    return m_workspace ? m_workspace->recentFiles() : readRecentFiles(recentFilesPath());
}

void CKpFrameWnd::addRecentFile(const QString& path) {
    if (path.isEmpty()) return;
    if (m_workspace)
        m_workspace->useRecentFile(recentFilesPath(), path);
    else
        writeRecentFiles(recentFilesPath(), withRecentFile(readRecentFiles(recentFilesPath()), path));
    RefreshCommandPopup(ID_KP_FILE_RECENT_USE);
}

// ------------------------------------------------------------ documents

void CKpFrameWnd::setDocumentTitle(const QString& fileName) {
    // A document without a file (a new one) shows the frame's own title.
    if (m_window) m_window->setWindowTitle(fileName.isEmpty() ? frameBaseTitle() : fileName);
    // The current tab shows its lesson's name.
    if (m_multiFile && !fileName.isEmpty() && m_workspace)
        if (const Document* d = m_workspace->at(m_workspace->current()))
            m_workspace->setTitle(m_workspace->current(), QFileInfo(fileName).completeBaseName(), d->namedByFile);
}

QStringList CKpFrameWnd::documentTitles() const { return m_workspace ? m_workspace->titles() : QStringList(); }

int CKpFrameWnd::newDocument() {
    if (!m_workspace) return -1;
    if (!m_multiFile && !m_workspace->empty()) {
        // One workspace: a new document replaces the content of the open one.
        Document& d = *m_workspace->at(0);
        if (d.presentation) d.presentation->FileNew();
        if (d.view) d.view->refresh();
        return 0;
    }
    Document d;
    // The canvas control brings the presentation a user draws on; a test's
    // view maker, or a missing control, falls back to a plain presentation.
    KpCanvasView* control = hasCanvasViewMaker() ? nullptr : makeCanvasControlView(m_workspace->stack());
    if (control) {
        d.presentation = kp::ComPtr<IKpPresentation>(control->presentation());
    } else {
        createPresentation(d.presentation.put());
    }
    if (d.presentation) {
        if (FAILED(d.presentation->FileNew())) qCWarning(frameWindowLog) << "the new document has no first page";
    } else {
        qCWarning(frameWindowLog) << "no presentation could be made (canvas server missing); the page stays empty";
    }
    d.view = control ? control : makeCanvasView(d.presentation.get(), m_workspace->stack());
    return appendDocument(std::move(d));
}

int CKpFrameWnd::appendDocument(Document&& d) {
    // Every document knows the frame's window as its root window (a
    // presentation that has one already keeps it).
    if (d.presentation) d.presentation->put_RootWnd(rootWindowNumber());
    const int index = m_workspace->append(std::move(d));
    activateDocument(index);
    return index;
}

int CKpFrameWnd::addDocument(IKpPresentation* presentation) {
    if (!m_workspace || !presentation) return -1;
    if (!m_multiFile && !m_workspace->empty()) {
        Document& d = *m_workspace->at(0);
        if (KpCanvasView* old = m_workspace->replaceView(0, nullptr)) old->dispose();
        if (d.presentation) d.presentation->FileClose();
        d.presentation = kp::ComPtr<IKpPresentation>(presentation);
        presentation->put_RootWnd(rootWindowNumber());
        m_workspace->replaceView(0, makeCanvasView(presentation, m_workspace->stack()));
        if (CKpMainFrame* object = state().mainFrame) object->advisePresentationEvents(0, presentation);
        onDocumentSwitched(0, 0);
        return 0;
    }
    Document d;
    d.presentation = kp::ComPtr<IKpPresentation>(presentation);
    d.view = makeCanvasView(presentation, m_workspace->stack());
    return appendDocument(std::move(d));
}

bool CKpFrameWnd::closeDocument(int index) {
    if (!m_workspace || !m_workspace->contains(index)) return false;
    if (!m_multiFile || m_workspace->count() == 1) {
        // The last (or only) document is emptied, never removed: the frame always has a canvas.
        Document& d = *m_workspace->at(index);
        if (d.presentation) {
            d.presentation->FileClose();
            d.presentation->FileNew();
        }
        if (d.view) d.view->refresh();
        return true;
    }
    Document d = m_workspace->take(index);
    if (d.view) d.view->dispose();
    if (d.presentation) d.presentation->FileClose();
    // The next document is activated as a switch from none.
    m_workspace->clearCurrent();
    activateDocument(std::min(index, m_workspace->count() - 1));
    return true;
}

bool CKpFrameWnd::activateDocument(int index) {
    if (!m_workspace || !m_workspace->contains(index)) return false;
    const int previous = m_workspace->current();
    CKpMainFrame* events = m_multiFile && previous != index ? state().mainFrame : nullptr;
    // Plug-ins hear of a switch of tabs before and after it.
    if (events) events->Fire_ChangeActivePresentation(QStringLiteral("Before"));
    m_workspace->show(index);
    IKpPresentation* shown = m_workspace->presentation(index);
    if (previous != index) {
        // The main-frame object follows the current document's events.
        if (CKpMainFrame* object = state().mainFrame) {
            object->advisePresentationEvents(0, shown);
            // The application's current presentation is the active document's
            // (the launcher opens a command-line lesson in it).
            if (IKpApplication* application = object->application()) {
                application->put_Presentation(shown);
                // The presentation reaches the frame through the application
                // (tools read the user's settings and hear the frame's events);
                // it takes its application once.
                if (shown) shown->put_Application(application);
            }
        }
        if (m_workspace->contains(previous)) carryPens(m_workspace->presentation(previous), shown);
        onDocumentSwitched(previous, index);
    }
    if (events) {
        events->Fire_ChangeActivePresentation(QStringLiteral("After"));
        if (IKpPresentation* p = currentPresentation()) {
            QString path;
            p->get_PathName(&path);
            setDocumentTitle(QFileInfo(path).fileName());
        }
        FireFileChange();
    }
    return true;
}

QWidget* CKpFrameWnd::currentCanvasWidget() const {
    return m_workspace ? m_workspace->canvas(m_workspace->current()) : nullptr;
}

IKpPresentation* CKpFrameWnd::currentPresentation() const {
    return m_workspace ? m_workspace->presentation(m_workspace->current()) : nullptr;
}

IKpPresentation* CKpFrameWnd::presentationAt(QPoint screen, intptr_t* canvasWindow) {
    if (canvasWindow) *canvasWindow = 0;
    if (!canvasUnderPoint(screen)) return nullptr;
    IKpPresentation* p = currentPresentation();
    if (!p) return nullptr;
    // The pen's strokes go to the canvas window the presentation names.
    LONG canvas = 0;
    if (canvasWindow && SUCCEEDED(p->get_CanvasWnd(&canvas))) *canvasWindow = intptr_t(canvas);
    p->AddRef();
    return p;
}

QRectF canvasPageRect(QWidget* canvas, const QRect& screen) {
    const QRectF client(QPointF(canvas->mapFromGlobal(screen.topLeft())), QSizeF(screen.size()));
    // A canvas that scales its page tells where the page stands in it.
    const QVariant view = canvas->property("kpPageTransform");
    if (!view.canConvert<QTransform>()) return client;
    return view.value<QTransform>().inverted().mapRect(client);
}

QPoint CKpFrameWnd::screenToClient(intptr_t, QPoint screen) const {
    QWidget* canvas = currentCanvasWidget();
    if (!canvas) return screen;
    return canvasPageRect(canvas, QRect(screen, QSize(0, 0))).topLeft().toPoint();
}

bool CKpFrameWnd::canvasUnderPoint(QPoint screen) const { return canvasScreenRect().contains(screen); }

QRect CKpFrameWnd::canvasScreenRect() const {
    QWidget* w = currentCanvasWidget();
    if (!w || !m_window || !m_window->isVisible()) return {};
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

void CKpFrameWnd::setEnabled(bool enabled) {
    if (m_window) m_window->setEnabled(enabled);
}

void CKpFrameWnd::switchUIStateByIndex(int32_t index) {
    const int32_t code = IndexToUIState(index);
    if (code < 0 || !m_window) return;
    // A switch ends the start-up state the layout file keeps until then.
    m_launchState.reset();
    // The state machine's guards take the window into the mode and give it back.
    m_states->switchTo(code);
}

// ------------------------------------------------------------ bars and panes

bool CKpFrameWnd::hasToolBar(int32_t toolbarId) const { return m_toolbars.contains(toolbarId); }

bool CKpFrameWnd::ShowToolBar(int show, int32_t toolbarId, bool place) {
    const bool existed = m_toolbars.contains(toolbarId);
    if (!existed && show == 0) return true;
    if (!existed && !ShowToolBar(toolbarId, true)) return false;
    QToolBar* bar = m_toolbars.value(toolbarId);
    if (!bar) return false;
    ShowFloatingBar(existed ? show : 1, bar, place);
    return true;
}

bool CKpFrameWnd::ShowFloatingBar(int show, QWidget* bar, bool place) {
    if (!bar) return false;
    const bool visible = show == -1 ? !bar->isVisible() : show != 0;
    bar->setVisible(visible);
    if (visible && place) {
        const QScreen* screen = bar->screen() ? bar->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            bar->adjustSize();
            const QRect area = screen->geometry();
            const QSize size = bar->frameGeometry().size();
            bar->move(area.left() + int((area.width() - size.width()) * 0.5),
                      area.top() + int((area.height() - size.height()) * 0.91));
        }
        bar->raise();
    }
    return bar->isVisible();
}

QMenu* CKpFrameWnd::BuildPaneListMenu() {
    if (!m_window) return nullptr;
    auto* menu = m_window->findChild<QMenu*>(QStringLiteral("PaneList"), Qt::FindDirectChildrenOnly);
    if (!menu) {
        menu = new QMenu(m_window);
        menu->setObjectName(QStringLiteral("PaneList"));
    }
    menu->clear();
    // The panes in the order the frame made them.
    for (QDockWidget* pane : m_panes.panes()) {
        if (pane->windowTitle().isEmpty()) {
            qCInfo(frameWindowLog).noquote() << "pane" << pane->objectName() << "has no title: no pane list";
            menu->clear();
            return nullptr;
        }
        QAction* item = menu->addAction(pane->windowTitle());
        // A pane named otherwise than its command ("ActionPane") carries the command's id.
        const int id = GetCommandIdByName(pane->objectName());
        item->setData(id < 0 && pane->property("kpCommandId").isValid() ? pane->property("kpCommandId").toInt() : id);
        QObject::connect(item, &QAction::triggered, pane, [pane] {
            pane->show();
            pane->raise();
        });
    }
    return menu->isEmpty() ? nullptr : menu;
}

bool CKpFrameWnd::AttachWindowToPane(const QString& name, QWidget* content) {
    QDockWidget* pane = name.isEmpty() ? nullptr : m_panes.value(name);
    if (!pane || !content) return false;
    kp::panes::CKpPaneFrame* frame = kp::panes::PaneFrameOf(pane);
    if (!frame) {
        frame = new kp::panes::CKpPaneFrame(m_window);
        frame->setIconSize(QSize(normalIconSize(), normalIconSize()));
        // The commands of its bars are the frame's own.
        frame->dispatchCommand = [this](int id) { return OnFrameCommand(id); };
        // Its resize has moved the canvas beside it: the whole canvas is painted again.
        frame->view()->repaintCanvas = [this] {
            IKpPresentation* p = currentPresentation();
            const QWidget* canvas = canvasWidgetOf(p);
            if (p && canvas) p->RepaintRect(0, 0, canvas->width(), canvas->height(), VARIANT_TRUE);
        };
        // A window the pane showed before goes into the view first, so that
        // the new one hides it as a second content does.
        if (QWidget* old = pane->widget(); old && old != content) frame->view()->SetContent(old);
        pane->setWidget(frame);
        frame->show();
        m_paneFrames.insert(name, frame);
    }
    frame->view()->SetContent(content);
    return true;
}

kp::panes::CKpPaneFrame* CKpFrameWnd::paneFrame(const QString& name) const {
    QDockWidget* pane = m_panes.value(name);
    return pane ? kp::panes::PaneFrameOf(pane) : nullptr;
}

QWidget* CKpFrameWnd::paneContent(const QString& name) const { return kp::panes::PaneContent(m_panes.value(name)); }

LRESULT CKpFrameWnd::OnDockingPaneNotify(int code, int action, const QString& paneName, bool* cancel, int value) {
    switch (code) {
    case 1: {
        // A pane to be shown without its frame takes the one kept under its name.
        QDockWidget* pane = m_panes.value(paneName);
        if (pane && !pane->widget())
            if (kp::panes::CKpPaneFrame* frame = m_paneFrames.value(paneName)) pane->setWidget(frame);
        return 1;
    }
    case 4: {
        if (action == 16) {
            if (cancel) *cancel = true; // panes stay docked
            return 1;
        }
        if (paneName.isEmpty()) return 1;
        int32_t event = 0;
        switch (action) {
        case 10: event = PaneActionCollapsing; break;
        case 11: event = PaneActionCollapsed; break;
        case 12: event = PaneActionExpanding; break;
        case 13: event = PaneActionExpanded; break;
        default: return 1;
        }
        // The plug-ins get the address of the pane's name, valid during the call.
        QString name = paneName;
        if (CKpMainFrame* object = state().mainFrame) object->Fire_PaneNotify(event, reinterpret_cast<intptr_t>(&name));
        if (action == 11) {
            if (KpCanvasView* view = currentView(); view && view->widget()) view->widget()->update();
        } else if (action == 13) {
            if (QDockWidget* pane = m_panes.value(paneName); pane && pane->widget()) pane->widget()->repaint();
        }
        return 1;
    }
    case 5:
        return value != 0 ? 1 : 0;
    default:
        return 0;
    }
}

void CKpFrameWnd::watchPaneActions(QDockWidget* pane) {
    if (!pane) return;
    const QString name = pane->objectName();
    QObject::connect(pane, &QDockWidget::visibilityChanged, pane, [this, name](bool visible) {
        OnDockingPaneNotify(4, visible ? 12 : 10, name);
        OnDockingPaneNotify(4, visible ? 13 : 11, name);
    });
}

QString CKpFrameWnd::languageSelectCaption(uint16_t current, uint16_t systemDefault, bool ownLanguage) {
    static const QHash<uint16_t, const char16_t*> own = {
        {1025, u"اختر اللغة"}, {1028, u"語言選擇"}, {1029, u"Výběr jazyka"}, {1030, u"Valg af sprog"},
        {1031, u"Sprachauswahl"}, {1035, u"Kielen valitseminen"}, {1036, u"Sélectionner la langue"},
        {1037, u"בחירת שפה"}, {1038, u"Nyelv Kiválasztása"}, {1040, u"Seleziona lingua"}, {1041, u"言語を選択"},
        {1042, u"언어 선택"}, {1045, u"Wybór języka"}, {1048, u"Selectare limbă"}, {1049, u"Выбор языка"},
        {1087, u"Выбор языка"}, {1051, u"Výber jazyka"}, {1053, u"Välj språk"}, {1054, u"เลือกภาษา"},
        {1055, u"Dil Seçimi"}, {1061, u"Keelevalik"}, {1065, u"انتخاب زبان"}, {1066, u"Lựa chọn ngôn ngữ"},
        {1086, u"Pilihan Bahasa"},
        {1104, u"\uE266\uE275\uE249 \uE277\uE24E\uE254\uE26D\uE24E\uE275\uE27E\uE249 "},
        {1124, u"Pagpili ng Wika"}, {2052, u"语言选择"}, {3082, u"Selección de Idioma"}};
    const QString english = QStringLiteral("Language Select");
    if (ownLanguage) {
        const char16_t* text = own.value(current);
        return text ? QString::fromUtf16(text) : english;
    }
    if (systemDefault == 1042) return english;
    if (current == 2052 || current == 1028 || current == 3082) return QString::fromUtf16(own.value(current));
    return english;
}

void CKpFrameWnd::FillLanguageSelectControl(QAction* control) {
    if (!control || control->data().toInt() != cmd::IDR_LANG_MANAGER) return;
    QMenu* menu = control->menu();
    if (!menu) {
        menu = new QMenu(m_window);
        menu->setObjectName(QStringLiteral("LanguageSelect"));
        control->setMenu(menu);
    }
    menu->clear();
    CLanguageMangerEx& languages = languageManager();
    for (const LanguageRecord& r : languages.records()) {
        const int32_t command = r.commandId ? r.commandId : languageCommandId(r.languageId);
        QString name = r.name.isEmpty() ? CLanguageMangerEx::languageName(r.languageId) : r.name;
        if (name.isEmpty()) name = QString::number(r.languageId);
        QAction* item = menu->addAction(name);
        item->setData(command);
        item->setCheckable(true);
        item->setChecked(r.languageId == languages.GetLangID());
        QObject::connect(item, &QAction::triggered, m_window, [this, command] { OnFrameCommand(command); });
    }
    const CUIBuilder* builder = state().builder;
    // An edition that hides the control keeps it hidden, whatever the choice;
    // with one language only there is nothing to choose and it is not shown.
    const bool choice = menu->actions().size() > 1 && !(builder && builder->IsCommandHidden(cmd::IDR_LANG_MANAGER));
    control->setVisible(choice);
    control->setEnabled(choice);
    if (!choice) return;
    const bool ownLanguage = QueryFunFromConf(QStringLiteral("BO_Shellward_Scriblet_LanguageSelect_UseSelfLanguage")) == u"1";
    const uint16_t system = languages.systemDefaultLanguage ? languages.systemDefaultLanguage() : 0;
    const QString caption = languageSelectCaption(languages.GetLangID(), system, ownLanguage);
    control->setText(caption);
    control->setIconText(caption);
}

bool CKpFrameWnd::tabToolBarCollapsed(const QTabWidget* bar) {
    return bar && bar->property("kpCollapsed").toBool();
}

LRESULT CKpFrameWnd::OnTabToolBarRequest(QTabWidget* bar, int index) {
    if (!bar || index < 0 || index >= bar->count()) return 0;
    if (tabToolBarCollapsed(bar)) {
        bar->setProperty("kpCollapsed", false);
        bar->setMinimumHeight(0);
        bar->setMaximumHeight(QWIDGETSIZE_MAX);
        if (QWidget* page = bar->widget(index)) page->show();
        bar->setCurrentIndex(index);
    } else if (index == bar->currentIndex()) {
        // Only the tab row stays: the slide gets the room of the buttons.
        bar->setProperty("kpCollapsed", true);
        if (QWidget* page = bar->currentWidget()) page->hide();
        bar->setFixedHeight(bar->tabBar()->sizeHint().height());
    } else {
        return 0;
    }
    if (QWidget* holder = bar->parentWidget()) holder->updateGeometry();
    return 1;
}

void CKpFrameWnd::watchTabToolBar(QTabWidget* bar) {
    if (!bar) return;
    // A click on a tab of the collapsed bar opens it on that tab; the
    // double click that click began does not close it again.
    QObject::connect(bar->tabBar(), &QTabBar::tabBarClicked, bar, [bar](int index) {
        if (tabToolBarCollapsed(bar) && OnTabToolBarRequest(bar, index))
            bar->setProperty("kpOpenedAt", QDateTime::currentMSecsSinceEpoch());
    });
    QObject::connect(bar->tabBar(), &QTabBar::tabBarDoubleClicked, bar, [bar](int index) {
        const qint64 opened = bar->property("kpOpenedAt").toLongLong();
        if (opened && QDateTime::currentMSecsSinceEpoch() - opened <= QApplication::doubleClickInterval()) return;
        OnTabToolBarRequest(bar, index);
    });
}

LRESULT CKpFrameWnd::OnCommandIconRequest(int32_t id, int width) {
    if (GetCommandNameById(id).isEmpty()) return 0;
    constexpr int kNormal = 24, kMedium = 24, kLarge = 32;
    const int wanted = width >= kLarge ? kLarge : kNormal;
    if (IKpUIElmentProxy* proxy = pluginElementOf(id)) {
        const QImage picture = proxyImage(proxy, wanted == kLarge ? u"Image_Large" : u"Image_Small");
        if (picture.isNull()) return 0;
        QAction* a = m_actions.value(id);
        if (!a) return 0;
        a->setIcon(QIcon(QPixmap::fromImage(picture)));
        return 1;
    }
    QString file = GetCommandIconPath(id, wanted, wanted, false, wanted);
    for (int other : {kMedium, kLarge})
        if (file.isEmpty() && other != wanted) file = GetCommandIconPath(id, other, other, false, other);
    if (file.isEmpty()) file = scalableCommandPicture(id);
    if (file.isEmpty()) return 0;
    const QIcon icon(file);
    if (icon.isNull()) return 0;
    if (QAction* a = commandAction(id)) a->setIcon(icon);
    return 1;
}

LRESULT CKpFrameWnd::OnCommandCaptionRequest(int32_t id, QString* text) {
    IKpUIElmentProxy* proxy = pluginElementOf(id);
    QString caption;
    if (!text || !proxy || !proxyText(proxy, u"Caption", &caption)) return 0;
    *text = caption;
    return 1;
}

void CKpFrameWnd::AddScreenKeyboardCaptionButton() {
    if (!m_window) return;
    QAction* keyboard = commandAction(cmd::ID_TOOL_SCREENKEYBOARD);
    if (!keyboard) return;
    QMenuBar* bar = m_window->menuBar();
    if (bar->cornerWidget(Qt::TopRightCorner)) return;
    auto* button = new QToolButton(bar);
    button->setObjectName(QStringLiteral("ScreenKeyboardCaptionButton"));
    button->setDefaultAction(keyboard);
    button->setIcon(frameCommandIcon(cmd::ID_TOOL_SCREENKEYBOARD, 24));
    button->setIconSize(QSize(24, 24));
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    QString text, tip;
    LoadCommandString(&text, &tip, cmd::ID_TOOL_SCREENKEYBOARD);
    button->setToolTip(text.isEmpty() ? tip : text);
    bar->setCornerWidget(button, Qt::TopRightCorner);
}

void CKpFrameWnd::EnablePaneByName(const QString& name, bool enable) {
    if (QDockWidget* pane = m_panes.value(name)) pane->setEnabled(enable);
}

void CKpFrameWnd::DestroyPaneByName(const QString& name) {
    QDockWidget* pane = m_panes.take(name);
    if (!pane) return;
    m_paneFrames.remove(name); // the pane frame and its window go with the pane
    if (m_window) m_window->removeDockWidget(pane);
    pane->deleteLater();
}

void CKpFrameWnd::setToolBarVisible(int32_t toolbarId, bool visible) {
    if (QToolBar* bar = m_toolbars.value(toolbarId)) bar->setVisible(visible);
}

bool CKpFrameWnd::hasPane(const QString& name) const { return m_panes.contains(name); }

bool CKpFrameWnd::paneAction(const QString& name, const QString& action, const QVariantList&) {
    QDockWidget* pane = m_panes.value(name);
    if (!pane) return false;
    if (action == u"Show") pane->show();
    else if (action == u"Hide" || action == u"Close") pane->hide();
    else if (action == u"Select") { pane->show(); pane->raise(); }
    else if (action == u"Destroy") DestroyPaneByName(name);
    else return false;
    return true;
}

QVariant CKpFrameWnd::paneProperty(const QString& name, const QString& property) const {
    QDockWidget* pane = m_panes.value(name);
    if (!pane) return {};
    if (property == u"Visible") return !pane->isHidden();
    if (property == u"Title") return pane->windowTitle();
    if (property == u"Floating") return pane->isFloating();
    return {};
}

// ------------------------------------------------------------ user-interface state file

bool CKpFrameWnd::loadUIState(const QString& file, const QString& section) {
    if (file.isEmpty() || !m_window) return false;
    const bool loaded = readUIStateFile(file, section);
    notifyPluginsOfNewUI();
    return loaded;
}

// Last step of loading a layout, also when the file gave none: the plug-ins
// put up their tools.
void CKpFrameWnd::notifyPluginsOfNewUI() {
    if (CKpMainFrame* object = state().mainFrame) object->Fire_PluginNotify(pluginUpdateUI, QString());
}

namespace {
// A stored state the frame can start in (never the slide show), and a state to return to.
void keepStatesInRange(int32_t& uiState, int32_t& previousUIState) {
    if (uiState < ID_UISTATE_DESKTOP || uiState > ID_UISTATE_WRITE_PANEL || uiState == ID_UISTATE_TRAY) uiState = ID_UISTATE_WINDOW;
    if (previousUIState < ID_UISTATE_WINDOW || previousUIState > 35339) previousUIState = ID_UISTATE_WINDOW;
}
} // namespace

bool CKpFrameWnd::readUIStateFile(const QString& file, const QString& section) {
    m_layoutFile = file;
    if (!section.isEmpty()) m_layoutSection = section;
    kp::xml::Document doc;
    const kp::xml::Result loaded = doc.loadFile(file);
    const kp::xml::Element root = doc.documentElement();
    if (!loaded || root.tagName() != u"Settings") {
        qCInfo(frameWindowLog).noquote() << "user-interface state" << file << "not used:"
                                         << (loaded ? QStringLiteral("another root") : loaded.message);
        return false;
    }
    const kp::xml::Element sec = root.firstChildElement(m_layoutSection);
    if (sec.isNull()) return false;

    const kp::xml::Element bars = sec.firstChildElement(QStringLiteral("CommandBars"));
    const QByteArray geometry = QByteArray::fromBase64(bars.attributeOr(QStringLiteral("Geometry"), QString()).toLatin1());
    if (!geometry.isEmpty() && !m_window->restoreGeometry(geometry))
        qCInfo(frameWindowLog) << "the stored window geometry was refused";
    for (const kp::xml::Element& b : bars.childElements(QStringLiteral("Bar"))) {
        const QString name = b.attributeOr(QStringLiteral("Name"), QString());
        // An empty name would match any bar.
        QToolBar* bar = name.isEmpty() ? nullptr : m_window->findChild<QToolBar*>(name, Qt::FindDirectChildrenOnly);
        if (!bar) {
            qCInfo(frameWindowLog).noquote() << "the stored layout names a bar the frame does not have:" << name;
            continue;
        }
        const Qt::ToolBarArea area = barAreaOf(b.attributeOr(QStringLiteral("Area"), QString()).toInt());
        if (area != Qt::NoToolBarArea && area != m_window->toolBarArea(bar)) m_window->addToolBar(area, bar);
        bar->setVisible(b.attributeOr(QStringLiteral("Visible"), QStringLiteral("1")) != u"0");
        if (auto* ex = dynamic_cast<CToolBarEx*>(bar)) ex->DoPropExchange(b, true, [this](int32_t id) { return commandAction(id); });
    }

    // Options and, once per process, the start-up state of the configuration.
    const kp::xml::Element options = sec.firstChildElement(QStringLiteral("Options"));
    auto intOf = [&](const char* key, int fallback) {
        bool ok = false;
        const int v = options.attributeOr(key, QString()).toInt(&ok, 10);
        return ok ? v : fallback;
    };
    int32_t uiState = intOf("UIState", m_states->state());
    int32_t previousUIState = intOf("UIStateReturn", m_states->previous());
    m_frameBarNormalState = intOf("FrameBarNormalState", 1) != 0;
    m_frameBarVisible = intOf("FrameBarVisible", 1) != 0;
    m_mainTabBarVisible = intOf("MainTabBarVisible", 1) != 0;
    m_paneDirection = intOf("PaneDirection", 0);
    const std::optional<int32_t> partState = m_optionsPart ? m_optionsPart->exchangeOptions(options, true) : std::nullopt;
    applyLaunchUIState(uiState, previousUIState);
    keepStatesInRange(uiState, previousUIState);
    if (partState) uiState = previousUIState = *partState;
    m_states->adopt(uiState, previousUIState);

    // Panes, where the frame keeps their layout: a stored pane the frame no
    // longer has is dropped; the bars stay as loaded.
    const kp::xml::Element panes = keepsPaneLayout() ? sec.firstChildElement(QStringLiteral("DockingPane")) : kp::xml::Element();
    for (const kp::xml::Element& p : panes.childElements(QStringLiteral("Pane"))) {
        const QString name = p.attributeOr(QStringLiteral("Name"), QString());
        QDockWidget* pane = m_panes.value(name);
        if (!pane) {
            qCInfo(frameWindowLog).noquote() << "the stored layout names a pane the frame does not have:" << name;
            continue;
        }
        const Qt::DockWidgetArea area = dockAreaOf(p.attributeOr(QStringLiteral("Area"), QString()).toInt());
        if (area != Qt::NoDockWidgetArea && area != m_window->dockWidgetArea(pane)) m_window->addDockWidget(area, pane);
        pane->setVisible(p.attributeOr(QStringLiteral("Visible"), QStringLiteral("1")) != u"0");
    }
    onUIStateChanged();
    return true;
}

bool CKpFrameWnd::applyLaunchUIState(int32_t& uiState, int32_t& previousUIState) {
    if (m_launchStateApplied) return false;
    m_launchStateApplied = true;
    CUIBuilder* builder = state().builder;
    if (!builder) return false;
    // The configured start-up state, once per process: 0..5 is a state index;
    // -1..-99 is a first-run state (index -1 - value), kept as value - 100 so
    // later runs keep what the user left; -100 and below change nothing.
    const int launch = builder->launchUIState;
    if (launch >= 0) {
        uiState = previousUIState = IndexToUIState(UIStateToIndex(IndexToUIState(launch)) >= 0 ? launch : -1);
    } else if (launch >= -99) {
        builder->launchUIState = launch - 100;
        uiState = previousUIState = IndexToUIState(-1 - launch);
    }
    return true;
}

bool CKpFrameWnd::saveUIState(const QString& fileIn, const QString& sectionIn) {
    const QString file = fileIn.isEmpty() ? m_layoutFile : fileIn;
    const QString section = sectionIn.isEmpty() ? m_layoutSection : sectionIn;
    bool written = false;
    if (!file.isEmpty() && m_window) {
        kp::xml::Document doc;
        kp::xml::Element root;
        if (doc.loadFile(file) && doc.documentElement().tagName() == u"Settings") root = doc.documentElement();
        else {
            doc = kp::xml::Document();
            root = doc.setDocumentElement(doc.createElement(QStringLiteral("Settings")));
        }
        kp::xml::Element old = root.firstChildElement(section);
        // During the slide show the window covers the screen and its bars and
        // panes stand aside: what is kept is the layout the show returns to
        // (the bars it hid as shown, the window's place from before), so a
        // program closed during a show starts again with its bars.
        int32_t uiState = m_states->state(), previousUIState = m_states->previous();
        const bool inShow = uiState == ID_UISTATE_SLIDESHOW;
        // A mode that holds the window (full screen, the desktop) keeps the place from before it.
        QString geometry = QString::fromLatin1(m_states->layoutGeometry().toBase64());
        if (inShow) geometry = old.isNull() ? QString() : old.firstChildElement(QStringLiteral("CommandBars")).attributeOr(QStringLiteral("Geometry"), QString());
        auto shown = [this](const QWidget* part) { return !part->isHidden() || hiddenForTheShow(part); };
        if (!old.isNull()) root.removeChild(old);
        const kp::xml::Element sec = root.appendChildElement(section);
        const kp::xml::Element bars = sec.appendChildElement("CommandBars");
        if (!geometry.isEmpty()) bars.setAttribute("Geometry", geometry);
        for (QToolBar* bar : m_window->findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (bar->objectName().isEmpty()) continue;
            const kp::xml::Element b = bars.appendChildElement("Bar");
            b.setAttribute("Name", bar->objectName());
            b.setAttributeInt32("Area", int(m_window->toolBarArea(bar)));
            b.setAttributeBool("Visible", shown(bar));
            if (auto* ex = dynamic_cast<CToolBarEx*>(bar)) ex->DoPropExchange(b, false);
        }
        sec.appendChildElement("Shortcuts");
        const kp::xml::Element options = sec.appendChildElement("Options");
        // On a first run nothing was loaded: the first exchange is this save.
        // The start-up state it takes is the one the next start begins in;
        // the running frame stays in the state it shows (it has not switched).
        if (applyLaunchUIState(uiState, previousUIState)) {
            keepStatesInRange(uiState, previousUIState);
            m_launchState = {uiState, previousUIState};
        }
        // Until the frame switches its state, the stored one stays the start-up state.
        const int32_t shownState = m_states->state(), shownReturn = m_states->previous();
        const int32_t storedState = m_askedState ? *m_askedState
                                    : m_launchState ? m_launchState->first
                                                    : (inShow ? shownReturn : shownState);
        const int32_t storedReturn = m_launchState ? m_launchState->second : shownReturn;
        options.setAttributeInt32("UIState", storedState);
        options.setAttributeInt32("UIStateReturn", storedReturn);
        options.setAttributeBool("FrameBarNormalState", m_frameBarNormalState);
        options.setAttributeBool("FrameBarVisible", m_frameBarVisible);
        options.setAttributeBool("MainTabBarVisible", m_mainTabBarVisible);
        options.setAttributeInt32("PaneDirection", m_paneDirection);
        if (m_optionsPart) {
            if (const std::optional<int32_t> state = m_optionsPart->exchangeOptions(options, false)) {
                m_states->adopt(*state, *state);
                options.setAttributeInt32("UIState", *state);
                options.setAttributeInt32("UIStateReturn", *state);
            }
        }
        if (keepsPaneLayout()) {
            const kp::xml::Element panes = sec.appendChildElement("DockingPane");
            for (const auto& [name, pane] : m_panes.entries()) {
                const kp::xml::Element p = panes.appendChildElement("Pane");
                p.setAttribute("Name", name);
                p.setAttributeInt32("Area", int(m_window->dockWidgetArea(pane)));
                p.setAttributeBool("Visible", shown(pane));
            }
        }
        QDir().mkpath(QFileInfo(file).absolutePath());
        const kp::xml::Result saved = doc.saveFile(file);
        written = bool(saved);
        if (!written) qCWarning(frameWindowLog).noquote() << "user-interface state not written to" << file << saved.message;
    }
    if (CUIBuilder* builder = state().builder) languageManager().SaveLanguageID(builder->configurePath);
    return written;
}

} // namespace kp::frame
