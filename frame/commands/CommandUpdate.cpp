#include "frame/commands/CommandUpdate.h"

#include "frame/ShellwardState.h"
#include "frame/commands/FrameUIState.h"
#include "frame/commands/ItemCommands.h"
#include "frame/commands/ItemToolbars.h"
#include "frame/commands/MainFrameCommandHost.h"
#include "frame/commands/PluginButtons.h"
#include "frame/commands/RenderPropertyCommands.h"
#include "frame/commands/SlideCommands.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpSlides.h"

#include <QSet>

#include <optional>

namespace kp::frame {

namespace {
constexpr int32_t kUndo = 35516;
constexpr int32_t kRedo = 35518;
constexpr int32_t kPreviousSlide = 36504;
constexpr int32_t kNextSlide = 36505;

// The stored state; without the check when another pass decides it, and
// disabled when the lesson does not allow the command (allowed false).
void applyStoredState(const CUIManager& ui, CommandUI& cmd, bool withCheck, std::optional<bool> allowed = {}) {
    const CUIManager::CmdUIState* stored = ui.GetCmdUIState(cmd.id());
    const bool allows = allowed.value_or(true);
    if (!stored) {
        cmd.Enable(allows);
        if (withCheck) cmd.SetCheck(false);
        return;
    }
    if (withCheck) cmd.SetCheck(stored->checked);
    cmd.Enable(stored->enabled && allows);
    if (stored->iconId >= 0) cmd.SetIconID(stored->iconId);
    if (!stored->text.isEmpty()) cmd.SetText(stored->text);
}
} // namespace

void ApplyCommandUIState(const CUIManager& ui, CommandUI& cmd) { applyStoredState(ui, cmd, true); }

int32_t subjectToolbarOfCommand(int32_t id) {
    // Music and general, geography and biology stand crossed.
    switch (id) {
    case 12207: return 13052;
    case 12208: return 13053;
    case 12209: return 13054;
    case 12210: return 13055;
    case 12211: return 13056;
    case 12212: return 13057;
    case 12213: return 13059;
    case 12214: return 13058;
    case 12215: return 13061;
    case 12216: return 13060;
    default: return id;
    }
}

void OnUpdateSubjectCommand(CommandFrame& frame, CommandUI& cmd) {
    if (frame.uiState() != kUIStateDesktop) {
        ApplyCommandUIState(frame.uiManager(), cmd);
        return;
    }
    const int32_t toolbar = subjectToolbarOfCommand(cmd.id());
    if (frame.hasToolBar(toolbar)) cmd.SetCheck(frame.isToolBarVisible(toolbar));
}

void OnUpdateSubjectToolbarCommand(CommandFrame& frame, CommandUI& cmd) {
    // Greyed while no plug-in put up the bar (and the frame cannot make it
    // from its resource): the command would show nothing.
    if (!frame.hasToolBar(cmd.id())) {
        cmd.Enable(frame.canMakeToolBar(cmd.id()));
        return;
    }
    cmd.Enable(true);
    cmd.SetCheck(frame.isToolBarVisible(cmd.id()));
}

void OnUpdateUIStateCommand(CommandFrame& frame, CommandUI& cmd) {
    cmd.SetCheck(cmd.id() == frame.displayedUIState());
    if (frameUIState().desktopReturnLocked) cmd.Enable(false);
    else if (frame.slideShow) cmd.Enable(cmd.id() == kUIStateDesktopReturn);
    else cmd.Enable(true);
}

namespace {

void updateRenderPropertyControl(CommandFrame& frame, CommandUI& cmd) {
    switch (cmd.id()) {
    case 37547:
        if (auto color = PenColorSelectorValue(frame)) cmd.SetColor(*color);
        return;
    case 37551:
        if (auto color = FillColorSelectorValue(frame)) cmd.SetColor(*color);
        return;
    case 37533:
        if (auto position = TransparencySliderValue(frame)) cmd.SetSlider(0, 255, *position);
        return;
    case 37636:
        if (auto position = FillTransparencySliderValue(frame)) cmd.SetSlider(0, 255, *position);
        return;
    case 37641:
        if (auto slider = WidthSliderValue(frame)) cmd.SetSlider(slider->minimum, slider->maximum, slider->position);
        return;
    case 37642: case 37643:
        if (auto path = TexturePaletteValue(frame, cmd.id() == 37643)) cmd.SetTexture(*path);
        return;
    default: return;
    }
}

// True when the current lesson reports the tool of its pens (the tool pass
// then checks the tool commands).
bool hasActivePenTool(CommandFrame& frame) {
    IKpPresentation* lesson = frame.currentPresentation();
    if (!lesson) return false;
    kp::ComPtr<IKpModules> modules;
    if (FAILED(lesson->get_Modules(modules.put())) || !modules) return false;
    ULONG module = 0, branch = 0;
    return SUCCEEDED(modules->GetPenModuleID(-1, &module, &branch));
}

// Whether the lesson allows undo, redo and the paging to the previous or next
// slide, as the frame's own pass after the handlers decides it (nothing
// when it leaves the command alone).
std::optional<bool> lessonAllows(CommandFrame& frame, int32_t id) {
    IKpPresentation* lesson = frame.currentPresentation();
    if (!lesson) return std::nullopt;
    if (id == kUndo || id == kRedo) {
        VARIANT_BOOL can = VARIANT_FALSE;
        if (id == kUndo) lesson->IsUndoCommand(&can);
        else lesson->IsRedoCommand(&can);
        return can != VARIANT_FALSE;
    }
    kp::ComPtr<IKpSlides> slides;
    if (FAILED(lesson->get_Slides(slides.put())) || !slides) return std::nullopt;
    int32_t shown = -1;
    LONG count = 0;
    slides->get_ShowSlideID(&shown);
    slides->get_SlideCount(&count);
    if (id == kPreviousSlide) return shown - 1 >= 0;
    const int32_t next = shown + 1;
    if (next < 1) return false;
    if (count != 0) return next < count;
    return std::nullopt;
}

// The commands that save, print, export, mail or close the lesson's pages.
bool worksOnTheLesson(int32_t id) {
    static const QSet<int32_t> ids = {35354, 35355, 35375, 35358, 35359, 35360, 35361, 35373, 35376,
                                      35363, 35364, 35365, 35366, 35367, 35371, 35369};
    return ids.contains(id);
}

// False while no lesson is open (no presentation, or one File > Close left
// without pages); nothing when the lesson cannot tell.
std::optional<bool> lessonOpen(CommandFrame& frame) {
    IKpPresentation* lesson = frame.currentPresentation();
    if (!lesson) return false;
    kp::ComPtr<IKpSlides> slides;
    if (FAILED(lesson->get_Slides(slides.put())) || !slides) return std::nullopt;
    LONG count = 0;
    if (FAILED(slides->get_SlideCount(&count))) return std::nullopt;
    return count > 0;
}

} // namespace

bool isPenToolCommand(int32_t id) {
    static const QSet<int32_t> tools = {37028, 37008, 37048, 37108, 37068, 37371, 12006, 36834, 37949, 37148,
                                        37109, 36521, 36523, 36524, 37110, 37088, 40777, 12313, 37644, 35309};
    return tools.contains(id);
}

void OnUpdateCommandRange(CommandFrame& frame, CommandUI& cmd) {
    const int32_t id = cmd.id();
    if (id >= 12206 && id <= 12250) return OnUpdateSubjectCommand(frame, cmd);
    if (id >= 13051 && id <= 13100) return OnUpdateSubjectToolbarCommand(frame, cmd);
    if (id >= 35332 && id <= 35351) return OnUpdateUIStateCommand(frame, cmd);
    if (id >= 36353 && id <= 36502) {
        // Only the check: the ruling lines keep their enable state.
        cmd.SetCheck(OnUpdateSlideBackgroundLines(frame, id));
        return;
    }
    if (id >= 36803 && id <= 36903) {
        ItemCommandUI state{cmd.isEnabled(), cmd.isChecked()};
        OnUpdateItemCommand(frame, id, state);
        cmd.Enable(state.enabled);
        cmd.SetCheck(state.checked);
        return;
    }
    switch (id) {
    case 37149: case 37150: case 37151: case 37152: case 37153: case 37161: case 37164:
        // The text box's font, size, style and colour controls show the edited text box.
        OnUpdateTextControl(frame, cmd);
        return;
    case 37533: case 37547: case 37551: case 37636: case 37641: case 37642: case 37643:
        updateRenderPropertyControl(frame, cmd);
        return;
    default: break;
    }
    if (isPluginButtonId(id)) {
        PluginButtonUI button = OnUpdatePluginButton(id, frame.pluginHost(), &frame.uiManager());
        // The main-frame object keeps the buttons plug-ins added (and their proxies).
        if (!button.known && kp::frame::state().mainFrame) {
            MainFrameCommandHost owner(*kp::frame::state().mainFrame, nullptr);
            button = OnUpdatePluginButton(id, owner, &frame.uiManager());
        }
        if (!button.known) return;
        cmd.Enable(button.enabled);
        cmd.SetCheck(button.check != 0);
        return;
    }
    if (id >= 35602 && id <= 35613) return; // the recent files keep their own state
    if (id == kUndo || id == kRedo || id == kPreviousSlide || id == kNextSlide)
        return applyStoredState(frame.uiManager(), cmd, true, lessonAllows(frame, id));
    if (worksOnTheLesson(id)) return applyStoredState(frame.uiManager(), cmd, true, lessonOpen(frame));
    applyStoredState(frame.uiManager(), cmd, !(isPenToolCommand(id) && hasActivePenTool(frame)));
}

} // namespace kp::frame
