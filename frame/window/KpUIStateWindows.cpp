// The windows of the standard frame's states: which bars each state shows,
// showing and hiding the frame, the bar rules of the 200 ms tick, the
// minimise and restore rule, and the lesson under a screen point.
#include "frame/window/KpUIStateWindows.h"

#include "frame/KpMainFrame.h"
#include "frame/ShellwardState.h"
#include "frame/UIBuilder.h"
#include "frame/commands/CommandAccess.h"
#include "frame/tray/KpTray.h"
#include "frame/window/KpFrameBars.h"
#include "frame/window/KpMFCMainFrame.h"
#include "interfaces/KpBoardLink.h"
#include "interfaces/KpToolModuleIds.h"
#include "interfaces/IKpSlide.h"
#include "platform/ui/KpUiWidgets.h"
#include "platform/ui/KpWindowStacking.h"
#include "platform/win/KpDesktopWindows.h"
#include "platform/win/KpScreenInfo.h"

#include <QApplication>
#include <QLayout>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <limits>

namespace kp::frame {

std::optional<QPoint> windowBackOnScreen(const QRect& window, const QRect& primary) {
    if (primary.isEmpty()) return std::nullopt;
    const QRect on = window.intersected(primary);
    // Exclusive edges, as the screen's own rectangle counts them.
    const int top = on.top() - primary.top(), left = on.left() - primary.left();
    const int right = on.right() + 1 - primary.left(), bottom = on.bottom() + 1 - primary.top();
    if (!on.isEmpty() && top < primary.height() - 60 && left < primary.width() - 60 && right > 60 && bottom > 60)
        return std::nullopt;
    return QPoint(primary.left() + (primary.width() - window.width()) / 2, primary.top() + (primary.height() - window.height()) / 2);
}

bool whollyOffScreen(const QRect& window, const QRect& primary) { return !window.intersects(primary); }

QPoint desktopBarHome(const QSize& bar, const QRect& primary) {
    const int freeWidth = primary.width() - bar.width(), freeHeight = primary.height() - bar.height();
    return QPoint(primary.left() + freeWidth, primary.top() + int(freeHeight * 0.78));
}

QPoint mainBarPlaceClearOf(const QSize& bar, const QRect& primary, const QList<QRect>& others) {
    const int x = primary.left() + (primary.width() - bar.width()) / 2;
    int y = primary.top();
    for (qsizetype round = 0; round <= others.size(); ++round) {
        const QRect place(QPoint(x, y), bar);
        int below = std::numeric_limits<int>::min();
        for (const QRect& other : others)
            if (other.intersects(place)) below = std::max(below, other.bottom() + 1);
        if (below == std::numeric_limits<int>::min()) return place.topLeft();
        y = below;
        if (y + bar.height() > primary.bottom() + 1) break;
    }
    return QPoint(x, primary.bottom() + 1 - bar.height());
}

bool EnsureWindowOnScreen(QWidget* window) {
    if (!window || !window->isVisible()) return false;
    const std::optional<QPoint> back = windowBackOnScreen(window->frameGeometry(), kp::win::currentScreenInfo().primaryScreen());
    if (!back) return false;
    window->move(*back);
    return true;
}

namespace {

// "Show" of a bar: shown without taking the activation, laid out again.
void showBar(QWidget* bar) {
    if (!bar) return;
    bar->setAttribute(Qt::WA_ShowWithoutActivating);
    bar->show();
    if (QLayout* layout = bar->layout()) layout->activate();
}
void hideBar(QWidget* bar) {
    if (bar) bar->hide();
}
void showTrio(CToggleToolBar* trio, bool show) {
    if (trio && trio->managed()) trio->Show(show ? 1 : 0);
}
bool trioVisible(CToggleToolBar* trio) { return trio && trio->managed() && trio->managed()->isVisible(); }

// Where the frame's other bars stand on the screen (docked in the window or
// floating over it), in screen pixels.
QList<QRect> barsBeside(QMainWindow* window, const QWidget* bar) {
    QList<QRect> out;
    if (!window) return out;
    for (QToolBar* other : window->findChildren<QToolBar*>()) {
        if (other == bar || !other->isVisible() || other->width() <= 0 || other->height() <= 0) continue;
        out << QRect(other->mapToGlobal(QPoint(0, 0)), other->size());
    }
    return out;
}

bool transparentPage(IKpPresentation* p) {
    QString type;
    if (kp::ComPtr<IKpSlide> slide = activeSlideOf(p)) slide->get_SlideType(&type);
    return type.compare(QLatin1String("Transparent"), Qt::CaseInsensitive) == 0;
}

// A see-through page: a transparent page, or one over a show's slide while the show is followed.
bool seeThroughPage(IKpPresentation* p) {
    QString type;
    if (kp::ComPtr<IKpSlide> slide = activeSlideOf(p)) slide->get_SlideType(&type);
    return type.compare(QLatin1String("Transparent"), Qt::CaseInsensitive) == 0 ||
           type.compare(QLatin1String("Transparent_PPT"), Qt::CaseInsensitive) == 0;
}

// The toggle trios while the toggle style is on (null otherwise).
struct Trios {
    CToggleToolBar* main = nullptr;
    CToggleToolBar* desktop = nullptr;
};
Trios triosOf(CKpMFCMainFrame& frame) {
    CUIBuilder* builder = state().builder;
    KpFrameBars* bars = frame.frameBars();
    if (!builder || !builder->toggleMainToolbarStyle || !bars || !bars->mainToggle().managed()) return {};
    return {&bars->mainToggle(), bars->secondToggle().managed() ? &bars->secondToggle() : nullptr};
}

} // namespace

void CKpMFCMainFrame::ApplyUIStateWindows() {
    if (!m_window) return;
    const int32_t current = m_states->state();
    if (current == ID_UISTATE_WRITE_PANEL || current == ID_UISTATE_SLIDESHOW) return;
    const bool orvane = state().builder && state().builder->orvaneMode;
    const Trios trios = triosOf(*this);
    const bool toggle = trios.main != nullptr;
    QToolBar* category = m_toolbars.value(IDR_MAIN_TOOLBAR);
    QToolBar* desktopBar = m_toolbars.value(IDR_DESKTOP_MODE_BAR);
    QToolBar* mainBar = m_toolbars.value(13002);
    QWidget* menu = m_window->menuWidget();
    // The tray floats in the tray state, and over the desktop when the
    // desktop was entered from the tray state (not beside the toggle trios).
    if (trayWindow()) {
        const bool tray = current == ID_UISTATE_TRAY || (current == ID_UISTATE_DESKTOP && !toggle && m_trayMode);
        if (tray != trayWindow()->isVisible()) ShowTray(tray ? 1 : 0);
    }
    // Full screen and the tray state have no status bar.
    if (current != ID_UISTATE_DESKTOP) putStatusBarAway(current == ID_UISTATE_FULLSCREEN || current == ID_UISTATE_TRAY);
    switch (current) {
    case ID_UISTATE_DESKTOP:
        if (toggle) {
            showTrio(trios.desktop, !IsOfficeAnnotating());
            showTrio(trios.main, false);
            hideBar(desktopBar);
        } else {
            orvane && !IsOfficeAnnotating() ? showBar(desktopBar) : hideBar(desktopBar);
        }
        hideBar(category);
        // The edition that hides the frame hides its bars with it; the
        // other only minimises the frame, whose bars stay as they are.
        if (orvane) {
            hideBar(mainBar);
            hideBar(menu);
        } else if (m_mainBarFloating) {
            // The main toolbar floated by full screen is a window of its own:
            // it goes with the frame (the state left gives it back).
            hideBar(mainBar);
        }
        break;
    case ID_UISTATE_WINDOW:
        showTrio(trios.main, false);
        showTrio(trios.desktop, false);
        // The main toolbar goes back to the side it had before full screen.
        if (!orvane) dockMainBarBack(mainBar);
        showBar(mainBar);
        showBar(menu);
        hideBar(desktopBar);
        hideBar(category);
        break;
    case ID_UISTATE_FRAME:
        showTrio(trios.main, false);
        showTrio(trios.desktop, false);
        hideBar(desktopBar);
        hideBar(mainBar);
        hideBar(menu);
        showBar(category);
        break;
    case ID_UISTATE_FULLSCREEN:
        // Full screen has no menu bar: the teacher reaches the commands on
        // the floating main toolbar (or the category bar, or the toggle
        // trio), and F11 and Escape leave it wherever the focus is.
        if (toggle) {
            showTrio(trios.main, true);
            showTrio(trios.desktop, false);
            hideBar(mainBar);
        } else if (orvane) {
            showBar(category);
            hideBar(mainBar);
        } else {
            hideBar(category);
            floatMainBar(mainBar);
        }
        hideBar(desktopBar);
        hideBar(menu);
        break;
    case ID_UISTATE_TRAY:
        showTrio(trios.main, false);
        showTrio(trios.desktop, false);
        hideBar(category);
        hideBar(desktopBar);
        hideBar(mainBar);
        hideBar(menu);
        break;
    default:
        break;
    }
}

void CKpMFCMainFrame::floatMainBar(QToolBar* bar) {
    if (!bar || !m_window) return;
    if (!m_mainBarFloating) {
        // A window of its own, its place in the frame's bar layout kept (the
        // layout skips it while it floats): the window state puts it back
        // there, on its side (a bar floating already counts as the top).
        m_mainBarFloating = true;
        m_mainBarSide = m_window->toolBarArea(bar) == Qt::NoToolBarArea ? Qt::TopToolBarArea : m_window->toolBarArea(bar);
        bar->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
        bar->setOrientation(Qt::Horizontal);
        bar->setAttribute(Qt::WA_ShowWithoutActivating);
        bar->show();
        // Its whole row of buttons, along the top of the screen in its middle.
        if (QLayout* layout = bar->layout()) {
            layout->invalidate();
            layout->activate();
        }
        const QRect primary = kp::win::currentScreenInfo().primaryScreen();
        const QSize size(std::min(bar->sizeHint().width(), primary.width()), bar->sizeHint().height());
        bar->setGeometry(QRect(mainBarPlaceClearOf(size, primary, barsBeside(m_window, bar)), size));
    }
    bar->show();
    bar->raise();
}

void CKpMFCMainFrame::keepMainBarClear() {
    QToolBar* bar = m_toolbars.value(13002);
    if (!m_window || !bar || !m_mainBarFloating || !bar->isVisible() || m_states->state() != ID_UISTATE_FULLSCREEN) return;
    // Bars the teacher opens in full screen, and the docked ones as the
    // window lays them out over the screen, stay uncovered.
    const QRect place = bar->frameGeometry();
    const QList<QRect> others = barsBeside(m_window, bar);
    if (std::none_of(others.begin(), others.end(), [&](const QRect& r) { return r.intersects(place); })) return;
    bar->move(mainBarPlaceClearOf(place.size(), kp::win::currentScreenInfo().primaryScreen(), others));
}

void CKpMFCMainFrame::putStatusBarAway(bool away) {
    QStatusBar* bar = m_window ? m_window->statusBar() : nullptr;
    if (!bar || away == m_statusBarPutAway) return;
    if (away && bar->isHidden()) return; // hidden already: nothing to give back
    m_statusBarPutAway = away;
    bar->setVisible(!away);
    RecalcLayout();
}

void CKpMFCMainFrame::dockMainBarBack(QToolBar* bar) {
    if (!bar || !m_window || !m_mainBarFloating) return;
    m_mainBarFloating = false;
    bar->hide();
    bar->setWindowFlags(Qt::Widget);
    if (m_window->toolBarArea(bar) != m_mainBarSide) m_window->addToolBar(m_mainBarSide, bar);
    if (QLayout* layout = m_window->layout()) layout->invalidate();
}

bool CKpMFCMainFrame::IsFrameShown() const {
    if (!m_shown || !m_window) return false;
    if (m_states->state() == ID_UISTATE_DESKTOP) {
        QToolBar* desktopBar = m_toolbars.value(IDR_DESKTOP_MODE_BAR);
        return desktopBar && desktopBar->isVisible();
    }
    return m_window->isVisible() && !m_window->isMinimized();
}

void CKpMFCMainFrame::showFrameBars(bool show) {
    if (!m_window) return;
    kp::ui::putWindowAside(m_window, !show);
    // What lay under the windows is painted before anyone copies the screen.
    if (!show) QApplication::sync();
}

void CKpMFCMainFrame::ShowMainWindow(int show, bool apply) {
    if (!m_window) return;
    if (show == -1) show = IsFrameShown() ? 0 : 1;
    IKpPresentation* p = currentPresentation();
    if (show) {
        if (m_window->isMinimized()) m_window->showNormal();
        m_window->show();
        m_window->raise();
        // The select tool keeps the board's own pointer.
        ULONG module = 0, branch = 0;
        if (kp::ComPtr<IKpModules> modules = modulesOf(p)) modules->GetPenModuleID(-1, &module, &branch);
        sendDeviceCommand(kp::boardlink::kRequestEnableTouch, module == kp::modules::kModuleSelection ? 1 : 0);
    } else {
        m_window->hide();
        sendDeviceCommand(kp::boardlink::kRequestEnableTouch, 1);
    }
    if (apply || show) {
        ApplyUIStateWindows();
        QTimer::singleShot(0, m_window, [this] { RecalcLayout(); });
    }
    m_shown = show != 0;
}

void CKpMFCMainFrame::parkMainBar(bool park) {
    const Trios trios = triosOf(*this);
    QWidget* bar = trios.main ? trios.main->managed() : nullptr;
    if (!bar) return;
    m_mainBarParked = park;
    if (park) hideBar(bar);
    else if (!trios.main->userClosed()) showBar(bar);
}

void CKpMFCMainFrame::KeepBarsInPlace() {
    if (!m_window) return;
    const int32_t current = m_states->state();
    const bool desktop = current == ID_UISTATE_DESKTOP;
    const bool orvane = state().builder && state().builder->orvaneMode;
    const QRect primary = kp::win::currentScreenInfo().primaryScreen();
    kp::ui::WindowStacking& stacking = kp::ui::desktopStacking();
    // The frame over a transparent page (written on over the desktop or a
    // running show) stays on top, and only then: once the page is another
    // (the show ended, its pages became screen pages) the frame goes back
    // among the normal windows, so an office window, the board service's
    // dialogs and the frame's own come above it again.
    const bool overDesktop = m_window->isVisible() && !m_window->isMinimized() && seeThroughPage(currentPresentation());
    if (overDesktop) {
        if (!stacking.isAbove(m_window)) stacking.setAbove(m_window);
        m_keptAbove = true;
    } else if (m_keptAbove && m_window->isVisible()) {
        stacking.clearAbove(m_window);
        m_keptAbove = false;
    }
    const Trios trios = triosOf(*this);
    if (trios.main && !m_mainBarParked)
        for (QWidget* bar : {trios.main->managed(), trios.main->companion(0), trios.main->companion(1)})
            if (bar && bar->isHidden() && !(bar == trios.main->managed() && trios.main->userClosed())) showBar(bar);
    // The desktop mode bar: on the screen and on top in the desktop state, hidden in the others.
    QToolBar* desktopBar = m_toolbars.value(IDR_DESKTOP_MODE_BAR);
    if (desktopBar) {
        if (desktop && (orvane || !m_trayMode)) {
            if (desktopBar->isVisible()) {
                if (IsOfficeAnnotating()) {
                    hideBar(desktopBar);
                } else {
                    if (whollyOffScreen(desktopBar->frameGeometry(), primary))
                        desktopBar->move(desktopBarHome(desktopBar->frameGeometry().size(), primary));
                    if (!stacking.isAbove(desktopBar)) stacking.setAbove(desktopBar);
                }
            } else if (m_shown && !IsOfficeAnnotating() && orvane) {
                // Only the edition that hides the frame in the desktop state
                // shows the bar there (the other minimises the frame).
                showBar(desktopBar);
            }
        } else if (!desktop && desktopBar->isVisible()) {
            hideBar(desktopBar);
        }
    }
    if (trios.main) {
        if (!desktop) {
            if (trioVisible(trios.desktop)) showTrio(trios.desktop, false);
            EnsureWindowOnScreen(trios.main->managed());
        } else if (trios.desktop) {
            if (trioVisible(trios.desktop)) {
                if (IsOfficeAnnotating()) {
                    showTrio(trios.desktop, false);
                } else {
                    if (windowBackOnScreen(trios.desktop->managed()->frameGeometry(), primary)) trios.desktop->CenterOnDesktop(primary);
                    trios.desktop->BringToTop();
                }
            } else if (m_shown && !IsOfficeAnnotating()) {
                showTrio(trios.desktop, true);
            }
            if (desktopBar && desktopBar->isVisible()) hideBar(desktopBar);
        }
    }
    keepMainBarClear();
    if (orvane) {
        if (desktop) EnsureWindowOnScreen(desktopBar);
        else if (current == ID_UISTATE_FRAME || current == ID_UISTATE_FULLSCREEN) EnsureWindowOnScreen(m_toolbars.value(IDR_MAIN_TOOLBAR));
    }
}

void CKpMFCMainFrame::WatchMinimiseRestore() {
    if (!m_window) return;
    CKpMainFrame* object = state().mainFrame;
    const bool minimised = m_window->isMinimized();
    if (minimised && m_restored) {
        for (int32_t code : {220, 248, 249}) sendDeviceCommand(code, 1);
        m_restored = false;
        if (m_askedState == ID_UISTATE_DESKTOP) m_askedDesktopMinimised = true;
        if (object) object->Fire_ShowMainFrame(0);
    } else if (!minimised && !m_restored && m_window->isVisible()) {
        IKpPresentation* p = currentPresentation();
        QString type;
        if (kp::ComPtr<IKpSlide> slide = activeSlideOf(p)) slide->get_SlideType(&type);
        const bool transparent = type.compare(QLatin1String("Transparent"), Qt::CaseInsensitive) == 0;
        const bool screenPage = transparent || type.compare(QLatin1String("Transparent_PPT"), Qt::CaseInsensitive) == 0;
        const bool orvane = state().builder && state().builder->orvaneMode;
        if (!(orvane && m_states->state() == ID_UISTATE_DESKTOP)) {
            // The board's pen is a mouse over a see-through page whose Office
            // document has the mouse, and with the select tool elsewhere.
            ULONG module = 0, branch = 0;
            if (kp::ComPtr<IKpModules> modules = modulesOf(p)) modules->GetPenModuleID(-1, &module, &branch);
            LONG officeMouse = 0;
            if (screenPage)
                if (kp::ComPtr<IKpOfficeDocOperating> office = officeDocumentOf(p)) office->GetMouseMode(&officeMouse);
            sendDeviceCommand(kp::boardlink::kRequestEnableTouch, screenPage ? (officeMouse != 0 ? 1 : 0) : (module == kp::modules::kModuleSelection ? 1 : 0));
        }
        sendDeviceCommand(kp::boardlink::kRequestDoubleClick, transparent ? 1 : 0);
        sendDeviceCommand(kp::boardlink::kRequestRoverByService, transparent ? 1 : 0);
        // The tray is painted again and marks its tool on the next poll.
        if (tray::KpTrayRules* rules = trayRules()) rules->ForgetItemStatus();
        if (QWidget* tray = trayWindow()) tray->update();
        m_restored = true;
        // Back from the desktop that minimised it: the frame is in its state again.
        if (m_askedState == ID_UISTATE_DESKTOP && m_askedDesktopMinimised) m_askedState.reset();
        if (object) object->Fire_ShowMainFrame(1);
    }
}

namespace {
constexpr ULONG kPictureTool = 10, kSelectTool = 6;
} // namespace

bool CKpMFCMainFrame::PictureWaiting() const {
    ULONG module = 0, branch = 0;
    kp::ComPtr<IKpModules> modules = modulesOf(currentPresentation());
    return modules && SUCCEEDED(modules->GetPenModuleID(-1, &module, &branch)) && module == kPictureTool;
}

void CKpMFCMainFrame::WatchWaitingPicture() {
    QStatusBar* bar = m_window ? m_window->statusBar() : nullptr;
    if (!bar) return;
    const bool waiting = PictureWaiting();
    if (waiting == m_pictureWaitShown) return;
    m_pictureWaitShown = waiting;
    if (waiting) bar->showMessage(QStringLiteral("Click on the page to place the picture (Esc: cancel)"));
    else bar->clearMessage();
}

void CKpMFCMainFrame::escapeTaken() {
    kp::ComPtr<IKpModules> modules = modulesOf(currentPresentation());
    if (!modules) return;
    // The pen goes back to selecting; the picture is not placed.
    modules->ProcessSwitchModule(kSelectTool, 0, KpVariant(QString()), -1);
    UpdateToolChecks();
    WatchWaitingPicture();
}

IKpPresentation* CKpMFCMainFrame::presentationAt(QPoint screen, intptr_t* canvasWindow) {
    if (canvasWindow) *canvasWindow = 0;
    IKpPresentation* p = currentPresentation();
    if (!p) return nullptr;
    kp::win::KpDesktopWindows& desktop = kp::win::desktopWindows();
    // Without the desktop's windows only this frame's canvas can be asked.
    if (!desktop.available()) return CKpFrameWnd::presentationAt(screen, canvasWindow);
    const std::optional<kp::win::DesktopWindow> under = desktop.windowAt(screen);
    if (!under) return nullptr;
    const bool own = under->pid == QCoreApplication::applicationPid() || QWidget::find(WId(under->id)) ||
                     (m_window && m_window->internalWinId() && under->is(m_window->internalWinId()));
    // This program's window: the frame's canvas under the point (a tool
    // window over it holds no lesson).
    if (own) return m_window && under->is(m_window->internalWinId()) ? CKpFrameWnd::presentationAt(screen, canvasWindow) : nullptr;
    // Another program's window: only over a visible canvas showing a transparent page.
    if (!transparentPage(p)) return nullptr;
    QWidget* canvas = currentCanvasWidget();
    if (!canvas || !canvas->isVisible() || !canvasScreenRect().contains(screen)) return nullptr;
    return CKpFrameWnd::presentationAt(screen, canvasWindow);
}

} // namespace kp::frame
