/*
 * Carries out the slide commands by id on the frame's current presentation, or on the frame's
 * target for some commands in dual-board mode. Each handler fetches the slide list or active slide
 * anew and gives up quietly when it is not there. The handlers keep the mouse mode in step with
 * the kind of slide shown: 0 for transparent slides, 1 for others. Starting and ending the slide
 * show are sequences of frame, tray and project notifications whose order is fixed here, and a
 * flag shared across calls keeps them from nesting.
 */
#include "frame/commands/SlideCommands.h"

#include "frame/commands/ItemToolbars.h"

#include "frame/KpNotice.h"
#include "frame/commands/CommandAccess.h"
#include "frame/commands/PenCommands.h"
#include "frame/commands/TemplateCommands.h"
#include "interfaces/KpToolModuleIds.h"
#include "interfaces/IKpModules.h"
#include "interfaces/KpBoardLink.h"
#include "interfaces/IKpOfficeDocOperating.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpSelection.h"
#include "interfaces/IKpSlideRange.h"
#include "interfaces/IKpSlides.h"

#include <QFileInfo>

namespace kp::frame {

namespace {


// Does nothing for a null presentation or one without the office interface, so callers need no
// check of their own.
void putMouseMode(IKpPresentation* presentation, LONG mode) {
    kp::ComPtr<IKpOfficeDocOperating> office;
    if (presentation && SUCCEEDED(presentation->GetOfficeDocOperating(office.put())) && office)
        office->PutMouseMode(mode);
}

// After a copy or cut: the voting toolbar gives way to the selection tool.
void leaveVoting(CommandFrame& frame) {
    if (!frame.isToolBarVisible(kPasteToolBar)) return;
    frame.showToolBar(kPasteToolBar, false);
    SwitchAllPens(frame.currentPresentation(), 6, 0);
    frame.refreshPenState();
}

// Both positions count from zero: the callers pass 0 for the front and count - 1 for the end.
void moveShownSlide(IKpSlides* slides, int32_t from, int32_t to) {
    kp::ComPtr<IKpSlideRange> range;
    if (FAILED(slides->ToSlideRange(KpVariant(QString()), range.put())) || !range) return;
    kp::ComPtr<IKpSlide> moved;
    range->ChangePos(from, to, moved.put());
}

void changeColorOf(CommandFrame& frame, IKpPresentation* presentation) {
    auto slide = activeSlideOf(presentation);
    // The slide is looked up before the dialog opens, so the user is never asked for a colour that
    // has nowhere to go. A dialog without an answer leaves the slide as it is.
    if (!slide) return;
    if (auto color = frame.colorDialog(255)) slide->put_SlideColor(*color);
}

// Leaving editing: an active selection is cleared, the text tool ends.
void leaveEditing(IKpPresentation* presentation) {
    auto modules = modulesOf(presentation);
    if (!modules) return;
    kp::ComPtr<IKpSelection> selection;
    // Starting at 0 matters: when the selection cannot be fetched, the code falls through to the
    // text tool check, and a count above 0 proves that the selection pointer is set.
    LONG count = 0;
    if (SUCCEEDED(modules->get_Selection(-1, selection.put())) && selection) selection->Count(&count);
    if (count > 0) {
        selection->ClearItems();
        modules->ProcessSwitchModule(kp::modules::kModuleSelection, 0, KpVariant(QString()), -1);
        return;
    }
    ULONG module = 0, branch = 0;
    if (SUCCEEDED(modules->GetPenModuleID(-1, &module, &branch)) && module == kp::modules::kModuleText)
        modules->ProcessSwitchModule(kp::modules::kModuleSelection, 0, KpVariant(QString()), -1);
}

// Set while a slide show command runs. A command arriving meanwhile, such as during the question
// about ending the show, is dropped.
bool g_slideShowBusy = false;

} // namespace

void OnSlideNew(CommandFrame& frame, int32_t id) {
    IKpPresentation* current = frame.currentPresentation();
    if (!current) return;
    // The tray hears of the new slide before the slide list is fetched, so it is told even when
    // nothing gets added afterwards.
    if (frame.hasTray())
        frame.invokeTray(QStringLiteral("AddSlide"), id == 36311 ? QStringLiteral("ID_SLIDE_NEW_TRANSPARENT")
                                                                 : QStringLiteral("ID_SLIDE_NEW_NOTRANSPARENT"));
    auto slides = slidesOf(current);
    if (!slides) return;

    struct Kind { int32_t id; const char16_t* type; uint32_t color; };
    static const Kind kinds[] = {
        {36304, u"Normal", 0xFFFFFFFF}, {36305, u"Normal", 0xFF000000}, {36306, u"Normal", 0xFF0000FF},
        {36307, u"Screen", 0xFFFFFFFF}, {36310, u"Normal", 0xFFFFFFFF}, {36311, u"Transparent", 0xFFFFFFFF},
    };
    for (const Kind& kind : kinds) {
        if (kind.id != id) continue;
        // The kind and the icon of the button are updated before the background is looked up, so
        // they change even if the user background turns out to be missing.
        frame.lastNewSlideKind = id;
        frame.uiManager().SetIconID(36303, id);
        uint32_t color = kind.color;
        QString file;
        if (id == 36310) {
            const auto background = frame.currentUserBackground();
            if (!background) return; // no user: nothing added, the state stays
            if (background->isColor) {
                // Packs the parts as red, green, blue from the high end down: 255, 128, 0 becomes
                // 0x00FF8000. The casts widen each part before it is shifted.
                color = (uint32_t(background->red) << 16) | (uint32_t(background->green) << 8) | background->blue;
            } else {
                file = background->picture;
                // A picture that is unset or no longer on disk is replaced by the one in the image
                // folder.
                if (file.isEmpty() || !QFileInfo::exists(file)) file = frame.imageFolder() + QStringLiteral("Winter.jpg");
            }
        }
        kp::ComPtr<IKpSlide> added;
        slides->AddSlide(-1, QString::fromUtf16(kind.type), color, file, added.put());
        if (id == 36311) {
            putMouseMode(current, 0);
            if (frame.hasTray()) frame.sendDeviceCommand(kp::boardlink::kRequestEnableTouch, 1);
        } else {
            putMouseMode(current, 1);
        }
        break;
    }
    // Reached after a slide was added and also for an id that matches no kind; the early return
    // for a missing user background skips it.
    if (frame.uiState() == kUIStateDesktop) frame.setUIState(kUIStateDesktopReturn);
}

void OnSlideBackgroundLines(CommandFrame& frame, int32_t id) {
    // Narrower than the id range the command is declared for: only 36355 to 36365 map to a line
    // type, 0 to 10.
    if (id < 36355 || id > 36365) return;
    if (auto slide = activeSlideOf(frame.currentPresentation()))
        slide->put_SlideBackgroundTextureLine(BackgroundTextureLineType(id - 36355));
}

bool OnUpdateSlideBackgroundLines(CommandFrame& frame, int32_t id) {
    auto slide = activeSlideOf(frame.currentPresentation());
    if (!slide) return false;
    BackgroundTextureLineType type = BackgroundTextureLineType(-1);
    if (FAILED(slide->get_SlideBackgroundTextureLine(&type))) return false;
    // The inverse of the subtraction in OnSlideBackgroundLines, so exactly the id that would set
    // the current type is checked; type 3 checks 36358.
    return id == int32_t(type) + 36355;
}

void OnSlideCommand(CommandFrame& frame, int32_t id) {
    IKpPresentation* current = frame.currentPresentation();
    auto slides = slidesOf(current);
    if (!slides) return;
    LONG count = 0;
    slides->get_SlideCount(&count);
    // Pasting is the one command here that makes sense without slides, as it can fill an empty
    // list.
    if (count == 0 && id != 36508) return;
    int32_t shown = 0;
    slides->get_ShowSlideID(&shown);

    switch (id) {
    case 36504: case 36505: {
        int32_t answer = 0;
        frame.fireDualBoardSlideRange(&answer, id == 36504 ? 1 : 0, uint32_t(id));
        // A non-zero answer from the dual-board event ends the command, and the frame does not
        // turn the page itself.
        if (answer != 0) return;
        frame.showSlide(current, id == 36504 ? shown - 1 : shown + 1);
        QString type;
        // Asked after the turn, because the mouse mode must follow the slide now shown and not the
        // one just left.
        if (auto active = activeSlideOf(current)) active->get_SlideType(&type);
        const bool transparent = type == QLatin1String("Transparent") || type == QLatin1String("Transparent_PPT");
        putMouseMode(current, transparent ? 0 : 1);
        return;
    }
    case 36506: frame.copySlides(current); leaveVoting(frame); return;
    case 36507: frame.cutSlides(frame.dualBoard() ? frame.target() : current); leaveVoting(frame); return;
    case 36508: frame.pasteSlides(current); return;
    case 36509: frame.deleteSlides(current); return;
    case 36602: AddSlideToUserTemplates(frame, current); return;
    case 36510:
        if (auto active = activeSlideOf(current)) active->put_SlideBackFile(QString());
        return;
    case 36511: frame.trackPopupAtCursor(id); return;
    case 36513:
        if (frame.aidCommand) {
            // The flag counts for one command only. It is cleared before any dialog opens, so the
            // next colour command goes to the current presentation again.
            frame.aidCommand = false;
            if (frame.chooseAidSlideColor()) return;
            if (IKpPresentation* aid = frame.aidPresentation()) changeColorOf(frame, aid);
        } else {
            changeColorOf(frame, current);
        }
        return;
    case 36516: moveShownSlide(slides.get(), shown, 0); return;
    case 36517: moveShownSlide(slides.get(), shown, shown - 1); return;
    case 36518: moveShownSlide(slides.get(), shown, shown + 1); return;
    case 36519: moveShownSlide(slides.get(), shown, count - 1); return;
    case 36521:
        SwitchAllPens(frame.dualBoard() ? frame.target() : current, 16, 1);
        frame.refreshPenState();
        return;
    case 36522: SwitchAllPens(current, 16, 1, QStringLiteral("Finger")); frame.refreshPenState(); return;
    case 36523: SwitchAllPens(current, 16, 2); frame.refreshPenState(); return;
    case 36524: SwitchAllPens(current, 16, 3); frame.refreshPenState(); return;
    case 36530:
        if (auto active = activeSlideOf(current)) active->SlideAllItemsVisible();
        return;
    case 36531:
        // Playback must not be entered twice. The frame is switched to playback before the slides
        // start, and passing the shown slide as both ends limits the range to it.
        if (frame.recordingPlayback) return;
        frame.enterRecordingPlayback(false);
        slides->SlidesPlayback(shown, shown);
        return;
    case 36603:
        // The texts go to the slide list as chosen or typed.
        if (auto size = frame.slideSizeDialog(slides.get()))
            slides->put_SlidesParameter(QStringLiteral("SlideSize"), KpVariant(QStringList{size->first, size->second}));
        return;
    case 36607: slides->put_SlideRatioSize(-10000.0f); return;
    default: return;
    }
}

void OnSlideShowCommand(CommandFrame& frame, int32_t id) {
    frame.lastToolStatus.clear();
    IKpPresentation* current = frame.currentPresentation();
    auto slides = slidesOf(current);
    LONG count = 0;
    if (slides) slides->get_SlideCount(&count);
    // Ending the show stays possible with no slides left; otherwise the frame could not get out of
    // it.
    if (count == 0 && id != 36626) return;
    if (id != 36624 && id != 36625 && id != 36626) return;
    if (g_slideShowBusy) return;
    g_slideShowBusy = true;
    // Resets the flag on every way out below, including the return after Cancel.
    struct Clear { ~Clear() { g_slideShowBusy = false; } } clear;

    if (id == 36624 || id == 36625) {
        leaveEditing(current);
        // Has to come before the show flag is set further down: the tabs are hidden only when the
        // show begins, not when it is restarted from within.
        if (!frame.slideShow) frame.setDocumentTabsVisible(false);
        if (id == 36624) frame.showSlide(current, 0);
        frame.setUIState(kUIStateSlideShow);
        frame.slideShow = true;
        frame.invokeTray(QStringLiteral("SetSlideShow"), QStringLiteral("1"));
        // Notifications come in pairs around the repaint: 1 then 8 when starting at the first
        // slide, 2 then 16 when starting at the shown one.
        frame.fireProjectChanged(id == 36624 ? 1 : 2);
        frame.repaintCanvas(current);
        frame.fireProjectChanged(id == 36624 ? 8 : 16);
        if (frame.aidPresentation()) frame.adviseAidPresentation(true);
        frame.fireDualBoardShapWndEvent(0, 1, QString());
        return;
    }

    // Asked before anything is changed, so Cancel leaves the show running untouched. Further down,
    // any answer other than No is handled as Yes.
    const int answer = frame.question(commandText(29251), MB_YESNOCANCEL);
    if (answer == IDCANCEL) return;
    leaveEditing(current);
    frame.invokeTray(QStringLiteral("onSetMouseStatus"), QStringLiteral("0"));
    frame.sendDeviceCommand(kp::boardlink::kRequestRoverByService, 0);
    frame.returnToRememberedUIState();
    frame.slideShow = false;
    frame.invokeTray(QStringLiteral("SetSlideShow"), QStringLiteral("0"));
    if (auto modules = modulesOf(current)) {
        ULONG module = 0, branch = 0;
        modules->GetPenModuleID(-1, &module, &branch);
        const int32_t tool = GetToolCommandId(module, branch);
        // These two tools are not kept after the show; the pen goes back to selection. Other tools
        // stay active.
        if (tool == 36523 || tool == 36524) modules->ProcessSwitchModule(kp::modules::kModuleSelection, 0, KpVariant(QString()), -1);
    }
    // A remembered transparent kind does not outlive the show: it is replaced by the "Screen"
    // kind.
    if (frame.lastNewSlideKind == 36311) frame.lastNewSlideKind = 36307;
    frame.setDocumentTabsVisible(true);
    putMouseMode(current, 1);
    frame.sendDeviceCommand(kp::boardlink::kRequestRoverByService, 0);
    if (answer == IDNO) {
        frame.fireProjectChanged(32);
        frame.fireProjectChanged(0);
    } else {
        frame.fireProjectChanged(64);
        frame.fireProjectChanged(4);
    }
    if (frame.aidPresentation()) frame.adviseAidPresentation(false);
    frame.fireDualBoardShapWndEvent(0, 0, QString());
    frame.fireShowAidTools(0, QString());
    if (frame.dualBoard()) {
        frame.enableToolBar(kPasteToolBar, true);
        if (current) frame.placeVotingToolBar();
    }
}

} // namespace kp::frame
