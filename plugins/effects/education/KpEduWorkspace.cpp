// The education workspace's movie side: making the movie's window over the
// canvas, the calls into the movie and the pictures the managers hand it.
#include "plugins/effects/education/KpEduEventRouter.h"

#include "interfaces/IKpPresentation.h"
#include "platform/flash/KpMoviePanel.h"
#include "platform/win/KpModuleLoader.h"
#include "plugins/effects/education/KpAreaSelect.h"
#include "plugins/effects/education/KpPluginSupport.h"
#include "plugins/effects/host/KpHostWindow.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>
#include <QWidget>

Q_LOGGING_CATEGORY(lcEduWorkspace, "kp.glamorel.workspace")

namespace {

QString thisModuleFolder() {
    // The function passes its own address, which lies in this module, so the lookup finds the
    // plug-in's file and not the host program's. An unknown module gives a null string.
    const QString module = kp::win::modulePathContaining(reinterpret_cast<const void*>(&thisModuleFolder));
    return module.isEmpty() ? QString() : QFileInfo(module).absolutePath();
}

bool isPreschool(const QString& mode) {
    return mode.compare(QLatin1StringView("modePreschoolEducation"), Qt::CaseInsensitive) == 0;
}

} // namespace

QString CKpEduEventRouter::MoviePathFor(const QString& pluginFolder) {
    QString folder = pluginFolder;
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) folder.chop(1);
    // The program folder is the plug-in folder's parent.
    const QString program = QFileInfo(folder).path();
    // With "C:\App\Plugins\" the folder becomes "C:/App/Plugins" and the movie
    // "C:/App/MediaFiles/Main.swf". If the last slash stayed, the parent would come out as the
    // plug-in folder itself.
    return QDir(program).filePath(QStringLiteral("MediaFiles/Main.swf"));
}

kp::glamorel::CKpEffectHostWindow* CKpEduEventRouter::hostWindow() const {
    // The guarded pointer turns null when the window object is deleted, so an attached window that
    // its owner destroyed reads as no window.
    kp::glamorel::CKpEffectHostWindow* window = m_workspace.data();
    return window && window->windowExists() ? window : nullptr;
}

int CKpEduEventRouter::CreateWorkspace() {
    // An attached window, or one left from an attempt that found no canvas, is used again instead
    // of making a second.
    if (!m_workspace) {
        m_ownHost = std::make_unique<kp::glamorel::CKpEffectHostWindow>(KpHelperSlide::CanvasWidgetOf(m_application.get()));
        m_workspace = m_ownHost.get();
        wireHost(m_ownHost.get());
    }
    // Set before the movie is looked for, so a missing file is not searched for on every call into
    // the workspace.
    m_hostMade = true;
    kp::glamorel::CKpEffectHostWindow* host = m_workspace.data();
    const QString movie = MoviePathFor(pluginFolder.isEmpty() ? thisModuleFolder() : pluginFolder);
    if (!QFileInfo(movie).isFile()) {
        qCWarning(lcEduWorkspace) << "no workspace movie at" << movie;
        return 0;
    }
    kp::ComPtr<IKpPresentation> presentation;
    LONG canvas = 0;
    if (!m_application || FAILED(m_application->get_Presentation(presentation.put())) || !presentation ||
        FAILED(presentation->get_CanvasWnd(&canvas))) {
        // Tried again by the next call: a lesson's canvas may come later.
        qCWarning(lcEduWorkspace) << "the workspace waits for a canvas window";
        m_hostMade = false;
        return 1;
    }
    // A window that already exists keeps its movie and place; the callbacks below are set in
    // either case.
    if (!host->windowExists()) {
        if (!host->LoadMovie(movie, 0, 0, 0, 1, 0)) return 0;
        // First over the canvas (the whole screen without one); the window
        // follows the slide once the movie has started.
        QRect area = CanvasScreenRect();
        if (area.isEmpty())
            if (QScreen* screen = QGuiApplication::primaryScreen()) area = screen->geometry();
        if (kp::flash::CKpMoviePanel* panel = host->window(); panel && !area.isEmpty()) panel->setGeometry(area);
    }
    // These callbacks capture the router and ask it afresh on each use, so a change of the show
    // flag or a moved canvas needs no new registration. They must not be called after the router
    // is gone.
    host->placement.showMode = [this] { return presenting; };
    host->placement.canvasScreenRect = [this]() -> std::optional<QRect> {
        const QRect r = CanvasScreenRect();
        return r.isEmpty() ? std::nullopt : std::optional<QRect>(r);
    };
    host->placement.slideSize = [this]() -> std::optional<QStringList> {
        kp::ComPtr<IKpSlide> slide;
        if (!KpHelperSlide::GetActiveSlide(m_application.get(), slide) || !slide) return std::nullopt;
        KpVariant value;
        slide->get_SlideParameter(QStringLiteral("ShowMode-SlideSize"), &value);
        QStringList texts;
        // An element without text is kept as an empty entry, so the later ones keep their
        // positions.
        for (const KpVariant& e : value.arrayElements()) texts.append(e.toText().value_or(QString()));
        return texts;
    };
    const QString mode = modeText();
    if (isPreschool(mode)) {
        if (!m_areaSelect)
            m_areaSelect = std::make_unique<CKpAreaSelect>(
                m_application.get(),
                [this](const QString& area) {
                    return CallWorkspace(KpHelperFlash::MakeInvokeXml(QStringLiteral("onAreaOperation"), area));
                },
                [this](const QString& name, const QString& param, int32_t code) { NotifyManager(name, param, code); });
        // The selection object is made once, but hooked to the current canvas on each run that
        // gets this far.
        m_areaSelect->Hook(KpHelperSlide::FindCanvasWidget(canvas));
    }
    // Sent straight to the host, after the window and the placement callbacks are in place.
    host->CallFunction(KpHelperFlash::MakeInvokeXml(QStringLiteral("OnSetEduModel"), mode));
    qCInfo(lcEduWorkspace) << "workspace movie" << movie << "shown over the canvas, mode" << mode;
    return 0;
}

bool CKpEduEventRouter::EnsureWorkspace() {
    // m_hostMade means an attempt was settled, not that a window exists, which is why the answer
    // comes from hostWindow().
    if (!m_hostMade) CreateWorkspace();
    return hostWindow() != nullptr;
}

QString CKpEduEventRouter::CallWorkspace(const QString& callText) {
    if (!m_hostMade) CreateWorkspace();
    // The host object can exist without a movie window, and the call is still handed to it. The
    // null string returned here stands for no host object at all.
    kp::glamorel::CKpEffectHostWindow* host = m_workspace.data();
    return host ? host->CallFunction(callText) : QString();
}

int CKpEduEventRouter::SendToWorkspace(const QString& callText) {
    CallWorkspace(callText);
    return 1;
}

void CKpEduEventRouter::CallHost(const QString& callText) {
    CallWorkspace(callText);
}

QRect CKpEduEventRouter::CanvasScreenRect() const {
    const QWidget* canvas = KpHelperSlide::CanvasWidgetOf(m_application.get());
    // The size is the widget's own and only the corner is mapped to the screen.
    return canvas ? QRect(canvas->mapToGlobal(QPoint(0, 0)), canvas->size()) : QRect();
}

QSize CKpEduEventRouter::CanvasSize() const {
    const QWidget* canvas = KpHelperSlide::CanvasWidgetOf(m_application.get());
    return canvas ? canvas->size() : QSize();
}

QImage CKpEduEventRouter::CanvasPicture() const {
    QWidget* canvas = KpHelperSlide::CanvasWidgetOf(m_application.get());
    if (!canvas || canvas->size().isEmpty()) return QImage();
    // On a scaled display the grabbed picture can have more pixels than CanvasSize() reports, as
    // Qt grabs at the device pixel ratio.
    return canvas->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

void CKpEduEventRouter::OnPresentationQuit() {
    SendToWorkspace(KpHelperFlash::MakeInvokeXml(
        QStringLiteral("onInteractive"),
        QStringLiteral("<workspace><command value=\"OnPresentationQuit\"><action value=\"onPresentationQuit\"/></command></workspace>")));
    // The manager drops its pictures and what it took off the canvas.
    if (m_manager) {
        // A manager that was never made is not made just to hear of the end. The groups are
        // cleared after the event, so its handler can still read them.
        m_manager->HandleEvent(QStringLiteral("OnPresentationQuit"), QString(), -1);
        m_manager->m_hiddenGroups.clear();
    }
    KpHelperGraphics::RemoveItemPictures();
}

int CKpEduEventRouter::MakeTargetsSnapshot(QString& path, std::array<float, 4>& rect, const QList<uint64_t>& targetIds,
                                           uint64_t stamp) {
    return int(KpHelperGraphics::CaptureItemsToPng(m_application.get(), path, rect, targetIds, int64_t(stamp)));
}
