/*
 * Maps a number to its English text through a fixed table, which serves the labels and titles as
 * well as the menu, where the number is also the command id.
 */
#include "plugins/desktop/clock/KpClockTexts.h"

namespace kp::tramble {

namespace {
struct Text {
    uint32_t id;
    const char16_t* text;
};
// The rows are not in order of id, so a lookup has to scan them; a binary search would miss
// entries.
constexpr Text kTexts[] = {
    {101, u"The countdown time within 24 hours ."},
    {103, u"CurrentTime"},
    {104, u"Clock"},
    {105, u"Custom countdown"},
    {106, u"Hours"},
    {107, u"Minutes"},
    {108, u"Seconds"},
    {109, u"Countdown"},
    {110, u"Size"},
    {111, u"Transparency"},
    {10122, u"Time start / pause"},
    {10132, u"5 minutes"},
    {10133, u"10 minutes"},
    {10134, u"15 minutes"},
    {10135, u"20 minutes"},
    {10136, u"30 minutes"},
    {10137, u"45 minutes"},
    {10138, u"60 minutes"},
    {32771, u"Custom"},
    {10123, u"Reset time"},
    {10124, u"Stop timing"},
    {10125, u"Digital"},
    {10126, u"Analog"},
    {32777, u"Large"},
    {32778, u"Medium"},
    {32779, u"Small"},
    {10127, u"Timer mode"},
    {10128, u"Clock mode"},
    {10101, u"Opaque"},
    {10102, u"10%"},
    {10103, u"25%"},
    {10104, u"50%"},
    {10105, u"75%"},
    {10106, u"90%"},
    {10131, u"Auto hide"},
    {32769, u"Topmost"},
    {10139, u"Exit"},
};
} // namespace

QString ClockText(uint32_t id) {
    for (const Text& t : kTexts)
        if (t.id == id) return QString::fromUtf16(t.text);
    // The clock window's entryEnabled takes an empty text as an unknown command and refuses it.
    return QString();
}

} // namespace kp::tramble
