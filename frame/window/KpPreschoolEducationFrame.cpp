#include "frame/window/KpPreschoolEducationFrame.h"

#include "frame/KpCommandNames.h"
#include "frame/KpNotice.h"
#include "frame/ShellwardState.h"
#include "frame/UIBuilder.h"
#include "frame/commands/CommandAccess.h"
#include "platform/flash/KpFlashControlHost.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMenu>
#include <QScreen>
#include <QToolBar>

#include <string>

Q_LOGGING_CATEGORY(youngFrameLog, "kp.frame.young")

namespace kp::frame {

namespace {
constexpr int32_t ID_SLIDE_NEW_TRANSPARENT = 36311;
constexpr int32_t kPageMenu = 12254;
constexpr int32_t kRightBar = 13048;
constexpr int kMaterialWidth = 100, kMaterialHeight = 240, kMaterialInset = 64;

// The material panel's commands (the host's codes).
enum : int {
    panelAppendEffect = 1,
    panelRemoveAllEffects = 2,
    panelRemoveEffect = 3,
    panelMenuItemClick = 4,
    panelHideEffectSprite = 12,
};

bool isScreenAnnotation(const QString& slideType) { return slideType == u"Transparent"; }
} // namespace

CPreschoolEducationFrame::CPreschoolEducationFrame() : CKpMFCMainFrame(FrameWindowKind::YoungPupil) {}

CPreschoolEducationFrame::~CPreschoolEducationFrame() {
    // The panel goes before the window it stands on.
    m_materialPanel.reset();
}

QString CPreschoolEducationFrame::materialRefusedText() {
    return QStringLiteral("Page effects can not be used on Screen Annotations");
}

QString CPreschoolEducationFrame::materialMovie() {
    const CUIBuilder* builder = state().builder;
    const QString set = builder && !builder->iconSetName.isEmpty() ? builder->iconSetName : QStringLiteral("Neutrality");
    if (builder && !builder->interfaceFolder.isEmpty()) {
        const QString edition = QDir(builder->interfaceFolder + set).filePath(QStringLiteral("material.swf"));
        if (QFileInfo::exists(edition)) return edition;
    }
    // The movie shipped with the program, when the edition's folder has none.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Image/Interface/Neutrality/material.swf");
}

QRect CPreschoolEducationFrame::materialPanelRect(QPoint point, QSize screen) {
    const int left = point.x() < screen.width() / 2 ? kMaterialInset : screen.width() - kMaterialInset - kMaterialWidth;
    return QRect(left, point.y(), kMaterialWidth, kMaterialHeight);
}

QString CPreschoolEducationFrame::activeSlideType() const {
    QString type;
    if (kp::ComPtr<IKpSlide> slide = activeSlideOf(currentPresentation())) slide->get_SlideType(&type);
    return type;
}

bool CPreschoolEducationFrame::materialPanelVisible() const {
    const QWidget* panel = m_materialPanel ? m_materialPanel->GetHwnd() : nullptr;
    return panel && panel->isVisible();
}

void CPreschoolEducationFrame::ShowMaterialPanel(const QPoint* point, int show) {
    if (show != 0 && isScreenAnnotation(activeSlideType())) {
        // A screen annotation lies over the desktop: it has no page to put effects on.
        if (showRefusal) showRefusal(materialRefusedText());
        else kp::frame::ShowNotice(state().builder, m_window, materialRefusedText(), m_window ? m_window->windowTitle() : QString(),
                        MB_OK | MB_ICONINFORMATION);
        return;
    }
    const QPoint at = point ? *point : QCursor::pos();
    const QScreen* screen = QGuiApplication::screenAt(at);
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QSize screenSize = screen ? screen->geometry().size() : QSize(1024, 768);
    const QRect rect = materialPanelRect(at - (screen ? screen->geometry().topLeft() : QPoint()), screenSize)
                           .translated(screen ? screen->geometry().topLeft() : QPoint());
    if (!m_materialPanel) {
        if (show == 0) return;
        auto host = std::make_unique<CFlashControlHost>();
        const std::wstring movie = materialMovie().toStdWString();
        if (!host->CreateFlashWindow(m_window, movie.c_str(), &CPreschoolEducationFrame::OnPanelCallback, this, 4, true,
                                     rect)) {
            qCWarning(youngFrameLog) << "the material panel cannot be opened from" << materialMovie();
            return;
        }
        m_materialPanel = std::move(host);
        return; // a new panel is shown where it was made
    }
    QWidget* panel = m_materialPanel->GetHwnd();
    if (!panel) return;
    if (show == -1) show = panel->isVisible() ? 0 : 1;
    if (show == 0) {
        panel->hide();
        return;
    }
    panel->setGeometry(rect);
    panel->show();
}

int CPreschoolEducationFrame::OnPanelCallback(int code, const wchar_t* text, void* frame) {
    // The button codes carry the packed position in place of a text.
    if (!frame || (code >= kp::flash::kPanelButtonDown && code <= kp::flash::kPanelButtonUp)) return 0;
    const QString value = text ? QString::fromWCharArray(text) : QString();
    static_cast<CPreschoolEducationFrame*>(frame)->panelCommand(code, text ? &value : nullptr);
    return 0;
}

void CPreschoolEducationFrame::panelCommand(int code, const QString* text) {
    switch (code) {
    case panelAppendEffect: firePluginNotify(materialAppendEffect, text ? *text : QString()); break;
    case panelRemoveAllEffects: firePluginNotify(materialRemoveAllEffects, QString()); break;
    case panelRemoveEffect: firePluginNotify(materialRemoveEffect, QString()); break;
    case panelMenuItemClick:
        if (const int32_t id = text ? GetCommandIdByName(*text) : 0; id > 0) postMessage(kWmCommand, uintptr_t(id), 0);
        break;
    case panelHideEffectSprite: ShowMaterialPanel(nullptr, 0); break;
    default: break;
    }
}

bool CPreschoolEducationFrame::OnFrameCommand(int32_t id) {
    if (id == IDR_SLIDES_EFFECTS) {
        if (!IsCommandAllowed(id)) return false;
        ShowMaterialPanel(nullptr, -1);
        return true;
    }
    return CKpMFCMainFrame::OnFrameCommand(id);
}

bool CPreschoolEducationFrame::ExecuteCommandAt(int32_t id, const QString& text, int kind, QPoint point) {
    if (id == IDR_SLIDES_EFFECTS) {
        if (!IsCommandAllowed(id)) return false;
        ShowMaterialPanel(&point, -1);
        return true;
    }
    return CKpMFCMainFrame::ExecuteCommandAt(id, text, kind, point);
}

void CPreschoolEducationFrame::onSlideActivated(IUnknown* slide) {
    CKpMFCMainFrame::onSlideActivated(slide);
    kp::ComPtr<IKpSlide> active;
    QString type;
    if (slide && SUCCEEDED(slide->QueryInterface(kp::iidOf<IKpSlide>(), reinterpret_cast<void**>(active.put()))) && active)
        active->get_SlideType(&type);
    if (isScreenAnnotation(type) && materialPanelVisible()) ShowMaterialPanel(nullptr, 0);
}

bool CPreschoolEducationFrame::buildBars() {
    if (!CKpMFCMainFrame::buildBars()) return false;
    // The way to the material panel: the Page menu, after the screen
    // annotation, and the page buttons of the right bar.
    if (isCommandHidden(IDR_SLIDES_EFFECTS)) return true;
    QAction* effects = commandAction(IDR_SLIDES_EFFECTS);
    if (!effects) return true;
    if (QMenu* page = m_window->findChild<QMenu*>(QStringLiteral("Menu%1").arg(kPageMenu))) {
        QAction* before = nullptr;
        const QList<QAction*> entries = page->actions();
        for (qsizetype i = 0; i < entries.size(); ++i)
            if (entries[i] == commandAction(ID_SLIDE_NEW_TRANSPARENT) && i + 1 < entries.size()) before = entries[i + 1];
        page->insertAction(before, effects);
    }
    if (QToolBar* bar = toolBar(kRightBar)) bar->addAction(effects);
    return true;
}

} // namespace kp::frame
