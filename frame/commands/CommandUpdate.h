// The standard frame's update-UI dispatcher: for one command it asks the
// command's update handler (items, slide ruling lines, subjects, UI states,
// text controls, render-property controls, plug-in buttons) what its button
// or menu entry shows, and gives every other command the UI builder's
// stored state. The frame runs it on idle and when a menu opens.
#pragma once

#include "frame/commands/CommandFrame.h"

namespace kp::frame {

// One update request: the command's control as the frame shows it.
class CommandUI {
public:
    explicit CommandUI(int32_t id) : m_id(id) {}
    virtual ~CommandUI() = default;
    int32_t id() const { return m_id; }

    virtual bool isEnabled() const = 0;
    virtual bool isChecked() const = 0;
    virtual void Enable(bool enable) = 0;
    virtual void SetCheck(bool check) = 0;
    // Caption and icon of the stored state (empty text, icon -1: keep the control's own).
    virtual void SetText(const QString& text) { (void)text; }
    virtual void SetIconID(int32_t iconId) { (void)iconId; }
    // Values of the richer controls: colour selectors (0x00BBGGRR), sliders, texture palettes.
    virtual void SetColor(uint32_t colorRef) { (void)colorRef; }
    virtual void SetSlider(int32_t minimum, int32_t maximum, int32_t position) {
        (void)minimum; (void)maximum; (void)position;
    }
    virtual void SetTexture(const QString& path) { (void)path; }

private:
    int32_t m_id;
};

// The stored check, enable, icon and caption of the command; a command
// without stored state is enabled and unchecked.
void ApplyCommandUIState(const CUIManager& ui, CommandUI& cmd);

// 12206..12250: outside the desktop state the stored state; in the desktop
// state the subject's toolbar decides the check (when the frame has it).
void OnUpdateSubjectCommand(CommandFrame& frame, CommandUI& cmd);
// 13051..13100: checked exactly while the subject toolbar of the id is shown.
void OnUpdateSubjectToolbarCommand(CommandFrame& frame, CommandUI& cmd);
// 35332..35351: checked for the displayed state; disabled while desktop
// return is locked, and during a slide show (all but desktop return).
void OnUpdateUIStateCommand(CommandFrame& frame, CommandUI& cmd);
// The subject toolbar of a subject command (12207..12216), else the id itself.
int32_t subjectToolbarOfCommand(int32_t id);

// The pen tools the frame's tool pass checks as one group (the active tool
// checked, the others not).
bool isPenToolCommand(int32_t id);

// The dispatcher: routes the request by its id. While the lesson has an
// active pen tool the check of the tool commands is the tool pass's: the
// dispatcher gives them the UI builder's state without its check, so the active
// tool's check is set once per pass instead of off and on again. Undo, redo
// and the paging to the previous and next slide are enabled only when the
// builder's state and the lesson both allow them, as the frame's own pass
// after this one decides, so their enable state does not flip either.
void OnUpdateCommandRange(CommandFrame& frame, CommandUI& cmd);

} // namespace kp::frame
