// Desktop mode of the standard frame: in mouse mode the frame is out of the
// teacher's way; a drawing command adds a transparent page and shows the
// frame over the desktop to write on it, and leaving asks whether to keep
// what was written. Also the switch between pen and mouse input.
#include "frame/window/KpMFCMainFrame.h"

#include "frame/KpConfigUser.h"
#include "frame/KpMainFrame.h"
#include "frame/KpNotice.h"
#include "frame/LanguageManager.h"
#include "frame/ShellwardState.h"
#include "frame/UIBuilder.h"
#include "frame/commands/CommandAccess.h"
#include "frame/devices/KpDevices.h"
#include "interfaces/KpBoardLink.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpSlides.h"

#include <QAction>
#include <QSlider>
#include <QToolBar>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(frameWindowLog)

namespace kp::frame {

namespace {
// Both ids lie in the System row (35302-35331) of the command table.
constexpr int32_t ID_SYSTEM_MULTI_PEN = 35308;
constexpr int32_t ID_SYSTEM_MOUSE_MODE = 35309;
} // namespace

// Needs a presentation, its canvas handle and the device object; if one is missing it returns
// false and m_deviceMode keeps its old value. The canvas handle goes along with the request as its
// parameter.
bool CKpFrameWnd::SetDeviceMode(bool penInput) {
    IKpPresentation* p = currentPresentation();
    LONG canvas = 0;
    if (!p || FAILED(p->get_CanvasWnd(&canvas)) || !m_devices) return false;
    m_devices->SendCommand(penInput ? kp::boardlink::kRequestPenInput : kp::boardlink::kRequestMouseInput, intptr_t(canvas));
    m_deviceMode = penInput;
    if (QWidget* view = currentCanvasWidget()) view->update();
    return true;
}

// A minimised window counts as hidden because showMainWindow(false) minimises the frame and does
// not hide it. A frame without a window counts as hidden too.
bool CKpMFCMainFrame::frameWindowHidden() const {
    return !m_window || !m_window->isVisible() || m_window->isMinimized();
}

// Showing restores the window and then raises and activates it, so that it comes to the front of
// the other windows on the desktop. Without a window m_shown is left as it was.
void CKpMFCMainFrame::showMainWindow(bool show) {
    if (!m_window) return;
    m_shown = show;
    if (show) {
        m_window->showNormal();
        m_window->raise();
        m_window->activateWindow();
    } else {
        m_window->showMinimized();
    }
}

// In the desktop state exactly one of these two tests is true, decided by m_desktopAnnotation; in
// other states both are false.
bool CKpMFCMainFrame::IsDesktopMouseMode() { return m_states->state() == ID_UISTATE_DESKTOP && !m_desktopAnnotation; }
bool CKpMFCMainFrame::IsDesktopAnnotating() { return m_states->state() == ID_UISTATE_DESKTOP && m_desktopAnnotation; }

// The ranges take in the pens, the subject rows and ItemDelete, plus single ids. Of the undo and
// redo row 35516-35518 the middle id 35517 is left out.
bool CKpMFCMainFrame::IsDrawingCommand(int32_t id) {
    return (id >= 36946 && id <= 37146) || (id >= 12206 && id <= 12250) || (id >= 13051 && id <= 13100) ||
           (id >= 36925 && id <= 36945) || id == 35516 || id == 35518 || id == 37371;
}

// Adds the page first and shows the frame afterwards, so a failed AddSlide leaves the window and
// the annotation flag untouched. It does not test for the desktop state itself; desktopModeRule
// does that before calling.
bool CKpMFCMainFrame::StartDesktopAnnotation() {
    kp::ComPtr<IKpSlides> slides = slidesOf(currentPresentation());
    kp::ComPtr<IKpSlide> slide;
    if (!slides || FAILED(slides->AddSlide(-1, QStringLiteral("DesktopTransparent"), uint32_t(-1), QString(), slide.put())) ||
        !slide)
        return false;
    ULONG id = ULONG(-1);
    slide->get_SlideID(&id);
    // Remembered so that the end of the annotation can tell this page from another one the user
    // has moved to.
    m_annotationSlideId = id;
    showMainWindow(true);
    m_desktopAnnotation = true;
    return true;
}

bool CKpMFCMainFrame::IsAnnotationSlideActive() {
    kp::ComPtr<IKpSlides> slides = slidesOf(currentPresentation());
    kp::ComPtr<IKpSlide> active;
    if (!slides || FAILED(slides->get_ActiveSlide(active.put())) || !active) return false;
    VARIANT_BOOL ppt = VARIANT_FALSE;
    active->SlideTypeIsPPT(&ppt);
    ULONG id = ULONG(-1);
    active->get_SlideID(&id);
    return ppt == VARIANT_FALSE && id == m_annotationSlideId;
}

// Answers false in one case, when the user cancels the question. If another slide is active by
// then, nothing is asked or deleted and the annotation state is just cleared.
bool CKpMFCMainFrame::EndDesktopAnnotation() {
    if (IsDesktopAnnotating() && IsAnnotationSlideActive()) {
        kp::ComPtr<IKpSlides> slides = slidesOf(currentPresentation());
        kp::ComPtr<IKpSlide> active;
        kp::ComPtr<IKpPrimitiveItems> items;
        ULONG count = 0;
        if (slides && SUCCEEDED(slides->get_ActiveSlide(active.put())) && active &&
            SUCCEEDED(active->get_PrimitiveItems(items.put())) && items)
            items->get_Count(&count);
        if (count == 0) {
            DeleteSlides(); // nothing written: the page goes without a question
        } else {
            // Stands in when no m_questions object has been set; it must outlive the call in the
            // next statement.
            SystemStandardFrameQuestions system(*this);
            const int answer = (m_questions ? *m_questions : system).askKeepAnnotation();
            // Leaves before the id and the flag are reset, so the annotation goes on as before.
            if (answer == IDCANCEL) return false;
            if (answer == IDNO) DeleteSlides();
            else if (slides) {
                kp::ComPtr<IKpSlide> shown;
                slides->SlideChangeShow(-23, shown.put()); // the transparent page is finished and kept
            }
        }
    }
    m_annotationSlideId = ULONG(-1);
    m_desktopAnnotation = false;
    return true;
}

// A cancelled question stops here with the frame still on screen and the mouse-mode button
// unchanged. Otherwise the frame is minimised, unless it already is.
bool CKpMFCMainFrame::ReturnToMouseMode() {
    if (!EndDesktopAnnotation()) return false;
    m_desktopAnnotation = false;
    if (m_window && m_window->isVisible() && !m_window->isMinimized()) showMainWindow(false);
    if (CUIBuilder* builder = state().builder) builder->SetCheck(ID_SYSTEM_MOUSE_MODE, true);
    return true;
}

// True means that the command is used up and must not run. With the frame hidden, 37007 adds a
// page and returns false, so the pen command goes on to act on that page.
bool CKpMFCMainFrame::desktopModeRule(int32_t id) {
    if (m_states->state() != ID_UISTATE_DESKTOP) return false;
    if (!frameWindowHidden() && id >= 36303 && id <= 36352) {
        // A new page while annotating ends the annotation first; cancelling drops the command.
        return !EndDesktopAnnotation();
    }
    if (frameWindowHidden() && IsDrawingCommand(id)) {
        // A failure is only logged; a pen command still goes on. After a success the frame is
        // visible, so the next drawing command does not add a second page.
        if (!StartDesktopAnnotation()) qCInfo(frameWindowLog) << "no annotation page could be added";
        return id == 35516 || id == 35518; // nothing to undo on a new page
    }
    return false;
}

void CKpMFCMainFrame::OnSystemSetup() {
    CUIBuilder* builder = state().builder;
    KpConfigUser* user = builder ? builder->currentUser() : nullptr;
    if (!user) {
        qCInfo(frameWindowLog) << "no current user to set up";
        return;
    }
    QString caption, tip;
    LoadCommandString(&caption, &tip, 35307);
    if (builder->mode() == modePlentor && m_window) {
        // The floating toggle bars go out of the sheet's way: centred, 100 pixels above the frame's bottom.
        const QRect f = m_window->frameGeometry();
        // Docked bars are skipped, since isWindow() is true only for floating ones. With the frame
        // at (100, 50) sized 1200 x 800, a bar 300 wide goes to x = 100 + 900 / 2 = 550 and y = 50
        // + 800 - 100 = 750.
        for (int32_t id : {13152, 13144, 13155, 13145})
            if (QToolBar* bar = toolBar(id); bar && bar->isWindow() && bar->isVisible())
                bar->move(f.x() + (f.width() - bar->width()) / 2, f.y() + f.height() - 100);
    }
    SystemStandardFrameQuestions system(*this);
    const bool confirmed = (m_questions ? *m_questions : system).runSetupSheet(caption);
    if (confirmed) {
        // The pen-width slider of the bars offers the user's widths from now on.
        const int maximum = std::max(1, int(user->lineWidthRange));
        for (auto* slider : m_window->findChildren<QSlider*>(QStringLiteral("Control37641"))) {
            // Keeps the slider from emitting valueChanged while it is adjusted, so connected code
            // does not take this for a choice of the user.
            const QSignalBlocker quiet(slider);
            slider->setRange(1, maximum);
            // QSlider clamps the value to its range: with a maximum of 3 the slider stands at 3.
            slider->setValue(5);
        }
        CKpMainFrame* object = state().mainFrame;
        if (object) object->userSwitched = 0;
        // The confirmed settings reach the open lesson; the pens keep their colours.
        KpConfigUser::ApplyOptions apply = builder->applyOptions(false);
        user->ApplySettings(currentPresentation(), apply);
        // Fired after ApplySettings, so that listeners find the new settings already in the
        // presentation.
        if (object) object->Fire_Execute(executeChangeParameter, object);
    }
    // Runs after a cancelled sheet as well; only the missing user above skips it.
    RefreshCommandPopup(38057); // the external-resource tools
}

void CKpMFCMainFrame::OnSystemCommand(int32_t id) {
    switch (id) {
    case ID_SYSTEM_MULTI_PEN: {
        // The request can fail and leave m_deviceMode as it was. The check marks below are
        // therefore set from m_deviceMode and not from the requested value, so the buttons show
        // the mode in force.
        SetDeviceMode(!m_deviceMode);
        if (CUIBuilder* builder = state().builder) builder->SetCheck(ID_SYSTEM_MULTI_PEN, m_deviceMode);
        if (QAction* a = commandAction(ID_SYSTEM_MULTI_PEN)) {
            // Has to be set as well, because a QAction reports itself as checked only when it is
            // checkable.
            a->setCheckable(true);
            a->setChecked(m_deviceMode);
        }
        return;
    }
    case ID_SYSTEM_MOUSE_MODE:
        ReturnToMouseMode();
        return;
    default:
        OnOtherSystemCommand(id);
        return;
    }
}

} // namespace kp::frame
