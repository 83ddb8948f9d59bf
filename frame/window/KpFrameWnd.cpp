#include "frame/window/KpFrameWnd.h"
#include "frame/window/KpSplash.h"

#include "frame/KpCommandNames.h"
#include "frame/KpMainFrame.h"
#include "frame/LanguageManager.h"
#include "frame/devices/KpDevices.h"
#include "interfaces/IKpApplication.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpRenderProperty.h"
#include "frame/ShellwardState.h"
#include "frame/UIBuilder.h"
#include "platform/win/KpKnownFolders.h"
#include "platform/win/KpModuleLoader.h"
#include "launcher/KpHandOver.h"
#include "platform/xml/KpXml.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QToolTip>
#include <QUrl>
#include <algorithm>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStackedWidget>
#include <QTabBar>
#include <QStatusBar>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(frameWindowLog, "kp.frame.window")

namespace kp::frame {

namespace {
const int32_t kStates[6] = {35334, 35335, 35336, 35337, 35340, 35338};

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
        if (pen.module == 9) out->ProcessSwitchModule(6, 0, KpVariant(QString()), i);
        out->GetPenRenderProperty(i, pen.property.put());
        pens.push_back(std::move(pen));
    }
    // The board service tells whether the board's pens are independent.
    if (HWND service = kp::win::FindWindow(QString(), QStringLiteral("Tev-Quillpost"))) {
        DWORD_PTR answer = 0;
        if (kp::win::SendMessageTimeout(service, 1425, 229, 0, SMTO_ABORTIFHUNG, 500, &answer)) {
            if (answer == 1) in->SetPensSame(VARIANT_FALSE);
            else if (kp::win::SendMessageTimeout(service, 1425, 229, 0, SMTO_ABORTIFHUNG, 500, &answer) && answer == 7)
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
            in->ProcessSwitchModule(6, 0, KpVariant(QString()), i);
            continue;
        }
        in->ProcessSwitchModule(pen.module, pen.branch, KpVariant(QString()), i);
        if (pen.property) in->SetPenRenderProperty(i, pen.property.get());
    }
    kp::ComPtr<IKpMessageMgr> messages;
    if (SUCCEEDED(to->QueryInterface(kp::iidOf<IKpMessageMgr>(), reinterpret_cast<void**>(messages.put()))) && messages)
        messages->MessageRouting(1424, QStringLiteral("0;0;0;"));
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

CKpFrameWnd::CKpFrameWnd(FrameWindowKind kind) : kind_(kind) {}

CKpFrameWnd::~CKpFrameWnd() {
    devices_.reset();
    if (CKpMainFrame* object = state().mainFrame; object && !documents_.empty())
        object->advisePresentationEvents(0, nullptr);
    if (hwnd_) kp::win::DestroyWindow(hwnd_);
    hwnd_ = nullptr;
    for (Document& d : documents_) {
        if (d.presentation) d.presentation->FileClose();
    }
    documents_.clear();
    delete window_;
}

bool CKpFrameWnd::create() {
    if (window_) return false;
    if (CUIBuilder* builder = state().builder) {
        const QString file = configureFileOf(builder->configurePath);
        if (QFileInfo::exists(file)) multiFile_ = multiFile_ || readMultiFileOption(file);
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
    window_ = new kp::ui::MainWindow;
    window_->setObjectName(QStringLiteral("TevMainFrame"));
    window_->setWindowTitle(QStringLiteral("Lesson board"));
    window_->resize(1280, 800);
    window_->setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks);
    window_->closeRequested = [this] {
        if (CUIBuilder* builder = state().builder) builder->SaveOnClose();
        return true;
    };

    auto* central = new QWidget(window_);
    central->setObjectName(QStringLiteral("Workspace"));
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    tabs_ = new QTabBar(central);
    tabs_->setObjectName(QStringLiteral("DocumentTabs"));
    tabs_->setTabsClosable(true);
    tabs_->setMovable(false);
    tabs_->setExpanding(false);
    tabs_->setVisible(multiFile_);
    stack_ = new QStackedWidget(central);
    layout->addWidget(tabs_);
    layout->addWidget(stack_, 1);
    window_->setCentralWidget(central);
    QObject::connect(tabs_, &QTabBar::currentChanged, window_, [this](int index) { activateDocument(index); });
    QObject::connect(tabs_, &QTabBar::tabCloseRequested, window_, [this](int index) { closeDocument(index); });

    hwnd_ = kp::win::CreateMessageWindow(QStringLiteral("TevMainFrame"), window_->windowTitle(),
                                         [this](HWND, UINT msg, WPARAM w, LPARAM l) { return windowProc(msg, w, l); });
    if (!hwnd_) {
        qCWarning(frameWindowLog) << "the frame's message window could not be made";
        delete window_;
        window_ = nullptr;
        return false;
    }
    if (!buildBars()) {
        qCWarning(frameWindowLog) << "the frame's bars could not be built";
        kp::win::DestroyWindow(hwnd_);
        hwnd_ = nullptr;
        delete window_;
        window_ = nullptr;
        return false;
    }
    if (newDocument() < 0) qCWarning(frameWindowLog) << "no first document could be made";
    window_->show();
    splash.end();
    // The board devices: the service's boards when it answers, else tablets, else the mouse.
    if (CKpMainFrame* object = state().mainFrame) {
        devices_ = std::make_unique<CKpDevices>(static_cast<IKpMainFrame*>(object), this);
        if (!devices_->OpenDevices(hwnd_)) qCInfo(frameWindowLog) << "no board device opened; mouse and touch only";
    }
    return true;
}

LRESULT CKpFrameWnd::windowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!window_) return 0;
    switch (msg) {
    case kWmActivate:
        if ((wParam & 0xFFFF) != 0) {
            if (window_->isMinimized()) window_->showNormal();
            window_->raise();
            window_->activateWindow();
        }
        return 0;
    case WM_COPYDATA: {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        kp::launcher::HandOverRefusal refusal{};
        const std::optional<QString> path = kp::launcher::readHandedOverPath(data, &refusal);
        if (!path) {
            qCWarning(frameWindowLog) << "a handed-over path was refused, reason" << int(refusal);
            return 0;
        }
        IKpPresentation* p = currentPresentation();
        return p && SUCCEEDED(p->FileOpen(*path)) ? 1 : 0;
    }
    case kWmCommand:
        return onFrameCommand(int32_t(wParam & 0xFFFF)) ? 0 : 1;
    case kKpMsgBoardEvent: case kKpMsgBoardButton: case kKpMsgBoardPen: case kKpMsgTabletProximity:
        return devices_ ? devices_->OnDeviceMessage(msg, wParam, lParam) : 0;
    case kWmClose:
        window_->close();
        return 0;
    default:
        return 0;
    }
}

intptr_t CKpFrameWnd::sendMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return hwnd_ ? kp::win::SendMessage(hwnd_, message, wParam, lParam) : 0;
}
bool CKpFrameWnd::postMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return hwnd_ && kp::win::PostMessage(hwnd_, message, wParam, lParam);
}

bool CKpFrameWnd::onFrameCommand(int32_t id) {
    switch (id) {
    case 35353: return newDocument() >= 0;                     // ID_KP_FILE_NEW
    case 35369: return closeDocument(current_);                // ID_KP_FILE_CLOSE
    case 35354: {                                              // ID_KP_FILE_SAVE
        IKpPresentation* p = currentPresentation();
        return p && SUCCEEDED(p->FileSave());
    }
    case 35375: {                                              // ID_KP_FILE_SAVEALL
        bool all = true;
        for (Document& d : documents_) all = d.presentation && SUCCEEDED(d.presentation->FileSave()) && all;
        return all;
    }
    case 35516: if (auto* p = currentPresentation()) return SUCCEEDED(p->UndoCommand()); return false;
    case 35518: if (auto* p = currentPresentation()) return SUCCEEDED(p->RedoCommand()); return false;
    case 35310: case 35311:                                    // ID_SYSTEM_CLOSE, ID_SYSTEM_EXIT
        if (window_) window_->close();
        return true;
    case 35334: case 35335: case 35337:
        switchUIStateByIndex(UIStateToIndex(id));
        return true;
    default:
        return false;
    }
}

QAction* CKpFrameWnd::commandAction(int32_t id) {
    if (QAction* a = actions_.value(id)) return a;
    QString text, tip;
    if (!LoadCommandString(&text, &tip, id)) return nullptr;
    auto* action = new QAction(commandIcon(id, 32), text, window_);
    action->setToolTip(tip.isEmpty() ? text : tip);
    action->setStatusTip(tip);
    action->setData(id);
    QObject::connect(action, &QAction::triggered, window_, [this, id] { onFrameCommand(id); });
    actions_.insert(id, action);
    return action;
}

void CKpFrameWnd::setCommandVisible(int32_t id, bool visible) {
    if (id == -1) {
        for (QAction* a : std::as_const(actions_)) a->setVisible(visible);
        return;
    }
    if (QAction* a = actions_.value(id)) a->setVisible(visible);
}

void CKpFrameWnd::languageChanged(uint16_t) {
    for (auto it = actions_.begin(); it != actions_.end(); ++it) {
        QString text, tip;
        if (LoadCommandString(&text, &tip, it.key())) {
            it.value()->setText(text);
            it.value()->setToolTip(tip.isEmpty() ? text : tip);
        }
    }
}

// ------------------------------------------------------------ board devices

QString CKpFrameWnd::deviceKindName() const { return devices_ ? devices_->GetName() : QString(); }

void CKpFrameWnd::sendDeviceCommand(int32_t code, intptr_t value) {
    if (devices_) devices_->SendCommand(code, value);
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

bool CKpFrameWnd::ExecuteDeviceCommand(int commandId, const QString&, int, QPoint) {
    return onFrameCommand(commandId);
}

void CKpFrameWnd::ExecuteTwinBoardCommand(int commandId, int, int, int) { onFrameCommand(commandId); }

HRESULT CKpFrameWnd::GetPresentation(IKpPresentation** presentation) {
    if (!presentation) return E_POINTER;
    *presentation = currentPresentation();
    if (!*presentation) return E_FAIL;
    (*presentation)->AddRef();
    return S_OK;
}

void CKpFrameWnd::BringToForeground() { windowProc(kWmActivate, 1, 0); }

void CKpFrameWnd::ShowKeyTip(const QString& text, QPoint point) { QToolTip::showText(point, text, window_); }

void CKpFrameWnd::ShowNotice(const QString& text) {
    if (window_) window_->statusBar()->showMessage(text, 5000);
}

int CKpFrameWnd::GetCommandIdByName(const QString& name) { return kp::frame::GetCommandIdByName(name); }

bool CKpFrameWnd::LoadCommandStrings(const QString& name, QString* caption, QString* tooltip) {
    const int32_t id = kp::frame::GetCommandIdByName(name);
    return id >= 0 && LoadCommandString(caption, tooltip, id);
}

void CKpFrameWnd::ExecuteShortcutText(const QString& action) {
    const int32_t id = kp::frame::GetCommandIdByName(action);
    if (id >= 0) onFrameCommand(id);
}

bool CKpFrameWnd::OpenExternal(const QString& target) {
    // Existing files and web addresses only: the text is never split into a command line.
    const QUrl url = QFileInfo::exists(target) ? QUrl::fromLocalFile(target) : QUrl(target, QUrl::StrictMode);
    if (!url.isLocalFile() && url.scheme() != u"http" && url.scheme() != u"https") return false;
    return QDesktopServices::openUrl(url);
}

bool CKpFrameWnd::ChoosePenButtonAction(const QString&, QString*) { return false; }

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

// ------------------------------------------------------------ documents

QStringList CKpFrameWnd::documentTitles() const {
    QStringList titles;
    for (const Document& d : documents_) titles << d.title;
    return titles;
}

int CKpFrameWnd::newDocument() {
    if (!stack_) return -1;
    if (!multiFile_ && !documents_.empty()) {
        // One workspace: a new document replaces the content of the open one.
        Document& d = documents_.front();
        if (d.presentation) d.presentation->FileNew();
        if (d.view) d.view->refresh();
        return 0;
    }
    Document d;
    createPresentation(d.presentation.put());
    if (d.presentation) {
        if (FAILED(d.presentation->FileNew())) qCWarning(frameWindowLog) << "the new document has no first page";
    } else {
        qCWarning(frameWindowLog) << "no presentation could be made (canvas server missing); the page stays empty";
    }
    d.view = makeCanvasView(d.presentation.get(), stack_);
    ++newCounter_;
    d.title = QStringLiteral("New%1").arg(newCounter_);
    stack_->addWidget(d.view->widget());
    documents_.push_back(std::move(d));
    const int index = int(documents_.size()) - 1;
    {
        const QSignalBlocker block(tabs_);
        tabs_->addTab(documents_.back().title);
    }
    activateDocument(index);
    return index;
}

bool CKpFrameWnd::closeDocument(int index) {
    if (index < 0 || index >= int(documents_.size())) return false;
    if (!multiFile_ || documents_.size() == 1) {
        // The last (or only) document is emptied, never removed: the frame always has a canvas.
        Document& d = documents_[size_t(index)];
        if (d.presentation) {
            d.presentation->FileClose();
            d.presentation->FileNew();
        }
        if (d.view) d.view->refresh();
        return true;
    }
    Document d = std::move(documents_[size_t(index)]);
    documents_.erase(documents_.begin() + index);
    {
        const QSignalBlocker block(tabs_);
        tabs_->removeTab(index);
    }
    stack_->removeWidget(d.view->widget());
    delete d.view->widget();
    if (d.presentation) d.presentation->FileClose();
    const int previous = current_;
    current_ = -1;
    activateDocument(std::min(index, int(documents_.size()) - 1));
    (void)previous;
    return true;
}

bool CKpFrameWnd::activateDocument(int index) {
    if (index < 0 || index >= int(documents_.size())) return false;
    const int previous = current_;
    current_ = index;
    stack_->setCurrentWidget(documents_[size_t(index)].view->widget());
    if (tabs_->currentIndex() != index) {
        const QSignalBlocker block(tabs_);
        tabs_->setCurrentIndex(index);
    }
    if (previous != index) {
        // The main-frame object follows the current document's events.
        if (CKpMainFrame* object = state().mainFrame)
            object->advisePresentationEvents(0, documents_[size_t(index)].presentation.get());
        if (previous >= 0 && previous < int(documents_.size()))
            carryPens(documents_[size_t(previous)].presentation.get(), documents_[size_t(index)].presentation.get());
        onDocumentSwitched(previous, index);
    }
    return true;
}

IKpPresentation* CKpFrameWnd::currentPresentation() const {
    if (current_ < 0 || current_ >= int(documents_.size())) return nullptr;
    return documents_[size_t(current_)].presentation.get();
}

IKpPresentation* CKpFrameWnd::presentationAt(QPoint screen, intptr_t* canvasWindow) {
    if (canvasWindow) *canvasWindow = 0;
    if (!canvasUnderPoint(screen)) return nullptr;
    IKpPresentation* p = currentPresentation();
    if (p) p->AddRef();
    return p;
}

QPoint CKpFrameWnd::screenToClient(intptr_t, QPoint screen) const {
    if (current_ < 0) return screen;
    return documents_[size_t(current_)].view->widget()->mapFromGlobal(screen);
}

bool CKpFrameWnd::canvasUnderPoint(QPoint screen) const { return canvasScreenRect().contains(screen); }

QRect CKpFrameWnd::canvasScreenRect() const {
    if (current_ < 0 || !window_ || !window_->isVisible()) return {};
    QWidget* w = documents_[size_t(current_)].view->widget();
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

void CKpFrameWnd::setEnabled(bool enabled) {
    if (window_) window_->setEnabled(enabled);
}

void CKpFrameWnd::switchUIStateByIndex(int32_t index) {
    const int32_t code = IndexToUIState(index);
    if (code < 0 || !window_) return;
    previousUIState_ = uiState_;
    uiState_ = code;
    if (code == ID_UISTATE_FULLSCREEN) window_->showFullScreen();
    else if (code == ID_UISTATE_DESKTOP) window_->showMinimized();
    else window_->showNormal();
}

// ------------------------------------------------------------ bars and panes

bool CKpFrameWnd::hasToolBar(int32_t toolbarId) const { return toolbars_.contains(toolbarId); }

void CKpFrameWnd::setToolBarVisible(int32_t toolbarId, bool visible) {
    if (QToolBar* bar = toolbars_.value(toolbarId)) bar->setVisible(visible);
}

bool CKpFrameWnd::hasPane(const QString& name) const { return panes_.contains(name); }

bool CKpFrameWnd::paneAction(const QString& name, const QString& action, const QVariantList&) {
    QDockWidget* pane = panes_.value(name);
    if (!pane) return false;
    if (action == u"Show") pane->show();
    else if (action == u"Hide" || action == u"Close") pane->hide();
    else if (action == u"Select") { pane->show(); pane->raise(); }
    else return false;
    return true;
}

QVariant CKpFrameWnd::paneProperty(const QString& name, const QString& property) const {
    QDockWidget* pane = panes_.value(name);
    if (!pane) return {};
    if (property == u"Visible") return !pane->isHidden();
    if (property == u"Title") return pane->windowTitle();
    if (property == u"Floating") return pane->isFloating();
    return {};
}

// ------------------------------------------------------------ user-interface state file

bool CKpFrameWnd::loadUIState(const QString& file, const QString& section) {
    if (file.isEmpty() || !window_) return false;
    layoutFile_ = file;
    if (!section.isEmpty()) layoutSection_ = section;
    kp::xml::Document doc;
    const kp::xml::Result loaded = doc.loadFile(file);
    const kp::xml::Element root = doc.documentElement();
    if (!loaded || root.tagName() != u"Settings") {
        qCInfo(frameWindowLog).noquote() << "user-interface state" << file << "not used:"
                                         << (loaded ? QStringLiteral("another root") : loaded.message);
        return false;
    }
    const kp::xml::Element sec = root.firstChildElement(layoutSection_);
    if (sec.isNull()) return false;

    const kp::xml::Element bars = sec.firstChildElement(QStringLiteral("CommandBars"));
    const QByteArray geometry = QByteArray::fromBase64(bars.attributeOr(QStringLiteral("Geometry"), QString()).toLatin1());
    if (!geometry.isEmpty() && !window_->restoreGeometry(geometry))
        qCInfo(frameWindowLog) << "the stored window geometry was refused";
    for (const kp::xml::Element& b : bars.childElements(QStringLiteral("Bar"))) {
        const QString name = b.attributeOr(QStringLiteral("Name"), QString());
        QToolBar* bar = window_->findChild<QToolBar*>(name, Qt::FindDirectChildrenOnly);
        if (!bar) continue;
        const Qt::ToolBarArea area = barAreaOf(b.attributeOr(QStringLiteral("Area"), QString()).toInt());
        if (area != Qt::NoToolBarArea && area != window_->toolBarArea(bar)) window_->addToolBar(area, bar);
        bar->setVisible(b.attributeOr(QStringLiteral("Visible"), QStringLiteral("1")) != u"0");
    }

    // Options and, once per process, the start-up state of the configuration.
    const kp::xml::Element options = sec.firstChildElement(QStringLiteral("Options"));
    auto intOf = [&](const char* key, int fallback) {
        bool ok = false;
        const int v = options.attributeOr(key, QString()).toInt(&ok, 10);
        return ok ? v : fallback;
    };
    uiState_ = intOf("UIState", uiState_);
    previousUIState_ = intOf("UIStateReturn", previousUIState_);
    frameBarNormalState_ = intOf("FrameBarNormalState", 1) != 0;
    frameBarVisible_ = intOf("FrameBarVisible", 1) != 0;
    mainTabBarVisible_ = intOf("MainTabBarVisible", 1) != 0;
    paneDirection_ = intOf("PaneDirection", 0);
    if (!launchStateApplied_) {
        launchStateApplied_ = true;
        if (CUIBuilder* builder = state().builder) {
            const int launch = builder->launchUIState;
            if (launch >= 0) {
                uiState_ = previousUIState_ = IndexToUIState(UIStateToIndex(IndexToUIState(launch)) >= 0 ? launch : -1);
            } else if (launch >= -99) {
                builder->launchUIState = launch - 100;
                uiState_ = previousUIState_ = IndexToUIState(-1 - launch);
            }
        }
    }
    if (uiState_ < 35334 || uiState_ > 35340 || uiState_ == 35338) uiState_ = ID_UISTATE_WINDOW;
    if (previousUIState_ < 35335 || previousUIState_ > 35339) previousUIState_ = ID_UISTATE_WINDOW;

    // Panes: a stored pane the frame no longer has is dropped; the bars stay as loaded.
    const kp::xml::Element panes = sec.firstChildElement(QStringLiteral("DockingPane"));
    for (const kp::xml::Element& p : panes.childElements(QStringLiteral("Pane"))) {
        const QString name = p.attributeOr(QStringLiteral("Name"), QString());
        QDockWidget* pane = panes_.value(name);
        if (!pane) {
            qCInfo(frameWindowLog).noquote() << "the stored layout names a pane the frame does not have:" << name;
            continue;
        }
        const Qt::DockWidgetArea area = dockAreaOf(p.attributeOr(QStringLiteral("Area"), QString()).toInt());
        if (area != Qt::NoDockWidgetArea && area != window_->dockWidgetArea(pane)) window_->addDockWidget(area, pane);
        pane->setVisible(p.attributeOr(QStringLiteral("Visible"), QStringLiteral("1")) != u"0");
    }
    return true;
}

bool CKpFrameWnd::saveUIState(const QString& fileIn, const QString& sectionIn) {
    const QString file = fileIn.isEmpty() ? layoutFile_ : fileIn;
    const QString section = sectionIn.isEmpty() ? layoutSection_ : sectionIn;
    bool written = false;
    if (!file.isEmpty() && window_) {
        kp::xml::Document doc;
        kp::xml::Element root;
        if (doc.loadFile(file) && doc.documentElement().tagName() == u"Settings") root = doc.documentElement();
        else {
            doc = kp::xml::Document();
            root = doc.setDocumentElement(doc.createElement(QStringLiteral("Settings")));
        }
        kp::xml::Element old = root.firstChildElement(section);
        if (!old.isNull()) root.removeChild(old);
        const kp::xml::Element sec = root.appendChildElement(section);
        const kp::xml::Element bars = sec.appendChildElement("CommandBars");
        bars.setAttribute("Geometry", QString::fromLatin1(window_->saveGeometry().toBase64()));
        for (QToolBar* bar : window_->findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (bar->objectName().isEmpty()) continue;
            const kp::xml::Element b = bars.appendChildElement("Bar");
            b.setAttribute("Name", bar->objectName());
            b.setAttributeInt32("Area", int(window_->toolBarArea(bar)));
            b.setAttributeBool("Visible", !bar->isHidden());
        }
        sec.appendChildElement("Shortcuts");
        const kp::xml::Element options = sec.appendChildElement("Options");
        options.setAttributeInt32("UIState", uiState_);
        options.setAttributeInt32("UIStateReturn", previousUIState_);
        options.setAttributeBool("FrameBarNormalState", frameBarNormalState_);
        options.setAttributeBool("FrameBarVisible", frameBarVisible_);
        options.setAttributeBool("MainTabBarVisible", mainTabBarVisible_);
        options.setAttributeInt32("PaneDirection", paneDirection_);
        const kp::xml::Element panes = sec.appendChildElement("DockingPane");
        for (auto it = panes_.cbegin(); it != panes_.cend(); ++it) {
            const kp::xml::Element p = panes.appendChildElement("Pane");
            p.setAttribute("Name", it.key());
            p.setAttributeInt32("Area", int(window_->dockWidgetArea(it.value())));
            p.setAttributeBool("Visible", !it.value()->isHidden());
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
