// The user dialogs as the UI builder asks for them: the password asked
// before a protected change and the user information dialog that adding
// and configuring a user go through.
#pragma once

class CUIBuilder;

namespace kp::frame {

// Sets the builder's password prompt and (multi-subject builder) its user
// information dialog where none is set yet.
void installUserDialogs(CUIBuilder* builder);

} // namespace kp::frame
