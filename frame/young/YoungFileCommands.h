// The file commands of the young-pupil frame (35352 .. 35401) and its save
// question. The frame holds one document: New, Open and Close first ask
// whether to save a changed document, and a save that fails or is cancelled
// keeps the document open with its changes. The single steps (save, export,
// print, preview) are the shared ones of the standard frame.
#pragma once

#include "frame/commands/CommandFrame.h"

#include <functional>

namespace kp::young {

// What the frame drops with its document besides the presentation: the item
// toolbars' timers, their items and the tools it started.
using ForgetDocumentParts = std::function<void()>;

// The item toolbars go with their item: the item is let go and every item
// bar (not the paste bar) is hidden.
void ForgetItemToolbars(kp::frame::CommandFrame& frame);

// The save question, then the close: 1 when the caller may go on (saved,
// declined or nothing to save; the document is closed), 2 when it stays
// (the question or the save was cancelled, or the save failed).
// Without a presentation: 2.
int CloseDocument(kp::frame::CommandFrame& frame, const ForgetDocumentParts& forget = {});

// One id of 35352 .. 35401; ids without a command do nothing and answer 1,
// as does every id without a presentation.
int OnYoungFileCommand(kp::frame::CommandFrame& frame, int32_t id, const ForgetDocumentParts& forget = {});
// Whether an id of the range has a command (the others are greyed).
bool YoungFileCommandServed(int32_t id);

} // namespace kp::young
