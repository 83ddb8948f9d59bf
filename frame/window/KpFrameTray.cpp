// The standard frame's tool tray: the tray host made on the first entry into
// the tray state, its items file, its calls into the frame and the frame's
// calls into it.
#include "frame/KpCommandNames.h"
#include "frame/ShellwardState.h"
#include "frame/UIBuilder.h"
#include "frame/commands/CommandAccess.h"
#include "frame/tray/KpTray.h"
#include "frame/tray/KpTrayItems.h"
#include "frame/tray/KpTrayPanel.h"
#include "frame/window/KpFrameSeams.h"
#include "frame/window/KpMFCMainFrame.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpOfficeDocOperating.h"
#include "platform/flash/KpFlashControlHost.h"
#include "platform/flash/KpMovieHost.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QLoggingCategory>
#include <QScreen>
#include <QTimer>

Q_LOGGING_CATEGORY(lcFrameTray, "kp.frame.window.tray")

namespace kp::frame {

using tray::KpTrayRules;

// What the tray reads of the frame, and the frame's handle on the tray.
class KpFrameTrayPart : public tray::TrayFrameAccess, public FrameTray {
public:
    explicit KpFrameTrayPart(CKpMFCMainFrame& frame) : m_frame(frame), rules(*this) {
        rules.invoke = [this](const QString& function, const QString& argument) {
            host.CallFunction(tray::TrayInvoke(function, argument));
        };
    }
    QString activeSlideType() override {
        QString type;
        if (kp::ComPtr<IKpSlide> slide = activeSlideOf(m_frame.currentPresentation())) slide->get_SlideType(&type);
        return type;
    }
    kp::ComPtr<IKpOfficeDocOperating> officeDocument() override {
        kp::ComPtr<IKpOfficeDocOperating> office;
        if (IKpPresentation* p = m_frame.currentPresentation(); p && FAILED(p->GetOfficeDocOperating(office.put()))) office = nullptr;
        return office;
    }
    bool penTool(uint32_t& module, uint32_t& branch) override {
        kp::ComPtr<IKpModules> modules = modulesOf(m_frame.currentPresentation());
        ULONG m = 0, b = 0;
        if (!modules || FAILED(modules->GetPenModuleID(-1, &m, &b))) return false;
        module = m;
        branch = b;
        return true;
    }
    void postCommand(int32_t id) override {
        CKpMFCMainFrame* frame = &m_frame;
        if (QWidget* window = frame->window()) QTimer::singleShot(0, window, [frame, id] { frame->OnFrameCommand(id); });
    }
    void sendDeviceCommand(int32_t code, intptr_t value) override { m_frame.sendDeviceCommand(code, value); }
    QString trayFile() override { return trayItemsPath(); }
    void callFunction(const QString& invokeXml) override { host.CallFunction(invokeXml); }

    static QString trayItemsPath() {
        const CUIBuilder* builder = state().builder;
        const QString folder = builder && !builder->configFolder.isEmpty() ? builder->configFolder : programFolder() + QStringLiteral("Config/");
        return QDir(folder).filePath(QStringLiteral("Tray.xml"));
    }
    static tray::TrayPictures pictures() {
        tray::TrayPictures p;
        const CUIBuilder* builder = state().builder;
        p.interfaceFolder = builder && !builder->interfaceFolder.isEmpty() ? builder->interfaceFolder : programFolder() + QStringLiteral("Image/Interface/");
        if (!p.interfaceFolder.endsWith(u'/')) p.interfaceFolder += u'/';
        if (builder && !builder->iconSetName.isEmpty()) p.iconSet = builder->iconSetName;
        return p;
    }

    CKpMFCMainFrame& m_frame;
    KpTrayRules rules;
    CFlashControlHost host;
};

namespace {
// The tray's movie, always of the "Neutrality" set.
QString trayMovie(const tray::TrayPictures& pictures) { return pictures.interfaceFolder + QStringLiteral("Neutrality/Tray.swf"); }
} // namespace

bool CKpMFCMainFrame::TrayOffered() const {
    return m_trayPart || kp::flash::KpMovieHost::MovieFileExists(trayMovie(KpFrameTrayPart::pictures()));
}

int CKpMFCMainFrame::CreateTray() {
    if (m_trayPart) return 1;
    if (!m_window) return 0;
    const tray::TrayPictures pictures = KpFrameTrayPart::pictures();
    const QString movie = trayMovie(pictures);
    tray::RegisterTrayPanel();
    auto part = std::make_shared<KpFrameTrayPart>(*this);
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect whole = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    const std::wstring file = movie.toStdWString();
    if (!part->host.CreateFlashWindow(m_window, file.c_str(), tray::OnTrayCallback, &part->rules, 0, true, whole)) {
        qCInfo(lcFrameTray) << "no tool tray: its movie is missing or cannot be shown:" << movie;
        return 0;
    }
    m_trayPart = part;
    setTray(part.get());
    watchEscapeKey();
    QWidget* window = trayWindow();
    if (auto* panel = qobject_cast<tray::CKpTrayPanel*>(window)) {
        panel->fallbackIcon = [](const QString& name) {
            const int32_t id = kp::frame::GetCommandIdByName(name);
            return id < 0 ? QImage() : frameCommandIcon(id, 32).pixmap(32, 32).toImage();
        };
        // The bar's own button: the tray state's command, which in the tray
        // state gives the state before it back.
        panel->SetReturnButton(kp::frame::GetCommandNameById(ID_UISTATE_TRAY), tray::trayCaption(ID_UISTATE_TRAY),
                               frameCommandIcon(ID_UISTATE_TRAY, 32).pixmap(32, 32).toImage());
    }
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    ShowTray(0);
    const QString path = KpFrameTrayPart::trayItemsPath();
    QString text;
    if (!tray::UpdateTrayItemsFile(path, text, pictures)) {
        text = tray::defaultTrayXml(state().mode, pictures);
        QString written = text;
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (!tray::UpdateTrayItemsFile(path, written, pictures)) qCInfo(lcFrameTray) << "Tray.xml could not be written:" << path;
    }
    invokeTray(QStringLiteral("AddItems"), text);
    if (const CUIBuilder* builder = state().builder) {
        QSet<int32_t> hidden = builder->configurationHidden;
        hidden.unite(builder->userHidden);
        for (int32_t id : std::as_const(hidden))
            if (const QString name = kp::frame::GetCommandNameById(id); !name.isEmpty()) invokeTray(QStringLiteral("HideItem"), name);
    }
    return 1;
}

void CKpMFCMainFrame::DestroyTray() {
    if (!m_trayPart) return;
    if (QWidget* window = trayWindow()) window->hide();
    setTray(nullptr);
    m_trayPart.reset();
}

QWidget* CKpMFCMainFrame::trayWindow() const { return m_trayPart ? m_trayPart->host.GetHwnd() : nullptr; }

tray::KpTrayRules* CKpMFCMainFrame::trayRules() const { return m_trayPart ? &m_trayPart->rules : nullptr; }

void CKpMFCMainFrame::ShowTray(int show) {
    QWidget* window = trayWindow();
    if (!window) return;
    if (show == -1) show = window->isVisible() ? 0 : 1;
    if (show == 0) {
        window->move(99999, 99999);
        window->hide();
        return;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen) window->setGeometry(screen->geometry());
    window->show();
    window->raise();
}

void CKpMFCMainFrame::invokeTray(const QString& function, const QString& argument) {
    if (m_trayPart) m_trayPart->rules.invoke(function, argument);
}

void CKpMFCMainFrame::ReloadTrayItems() {
    if (!m_trayPart) return;
    QString text;
    if (tray::UpdateTrayItemsFile(KpFrameTrayPart::trayItemsPath(), text, KpFrameTrayPart::pictures()))
        invokeTray(QStringLiteral("UpdateItems"), text);
}

} // namespace kp::frame

namespace kp::frame {

void CKpMFCMainFrame::SaveTrayFromMovie() {
    if (!m_trayPart) {
        // No tray to ask: the show still ends.
        if (m_window) QTimer::singleShot(0, m_window, [this] { OnFrameCommand(tray::kSlideShowOver); });
        return;
    }
    QString layout;
    m_trayPart->host.CallFunctionWithResult(tray::TrayInvoke(QStringLiteral("MainFlashTraySave"), QString()), layout);
    m_trayPart->rules.SlideShowOver(layout);
}

void CKpMFCMainFrame::frameRequest(const QString& request) {
    if (request.compare(u"Twinpane.SlideShowOver", Qt::CaseInsensitive) == 0) {
        SaveTrayFromMovie();
        return;
    }
    // The Office viewer opens over the tray state: the tray steps aside
    // while it shows and comes back when it ends. In any other state the
    // tray is not the state's to show (it would cover the window).
    const bool viewerShown = request.compare(u"Twinpane.OfficeViewerShow", Qt::CaseInsensitive) == 0;
    const bool viewerEnded = request.compare(u"Twinpane.OfficeViewerShowEnd", Qt::CaseInsensitive) == 0;
    if ((viewerShown || viewerEnded) && m_states->state() == ID_UISTATE_TRAY && trayWindow()) ShowTray(viewerShown ? 0 : 1);
}

} // namespace kp::frame
