// A caller's broken contract told apart from an expected refusal.
//
//   KP_CHECK(condition, fallback);   // in a function answering a value
//   KP_CHECK(condition);             // in a function answering nothing
//
// When the condition does not hold, the broken contract is logged on the
// category "kp.check" with the condition's text, the file and the line, and
// the function answers `fallback` (returns): the recovery the code made
// before it checked. Where aborting is on, the program aborts after the log
// line instead, so the fault is seen where it happens.
//
// Only for what a caller guarantees (a null the interface forbids, an index
// the caller computed, a call out of order). Input from outside (files,
// peers, devices, the user) is refused with its own message, never checked
// with this.
//
// Aborting is on in debug builds (without NDEBUG) and wherever the
// environment variable KP_CHECK_ABORTS is "1" (the test programs' main sets
// it, so it also holds in the modules and programs tests load or start);
// "0" turns it off in a debug build. setAborts overrides both in this module.
#pragma once

namespace kp::check {

// Logs the broken contract and aborts where aborting is on.
[[gnu::cold]] void failed(const char* condition, const char* file, int line) noexcept;

// Whether a broken contract aborts in this module.
bool aborts() noexcept;
// Overrides the build's and the environment's choice in this module.
void setAborts(bool on) noexcept;
// Goes back to the build's and the environment's choice.
void resetAborts() noexcept;

} // namespace kp::check

#define KP_CHECK(condition, ...)                                        \
    do {                                                                \
        if (!(condition)) [[unlikely]] {                                \
            ::kp::check::failed(#condition, __FILE__, __LINE__);         \
            return __VA_ARGS__;                                         \
        }                                                               \
    } while (false)
