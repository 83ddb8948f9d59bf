// The slide order of the two boards: the dual-board information a prepared
// document carries (which slide each board activity shows) and the moves of
// the aid board's slide list. The information is the presentation tag
// "DUAL_BOARD_INFORMATION": one element per record below the document
// element's first child, with the attributes "slideNetID", "slideType",
// "slideIndex", "teachActivityIndex", "teachActivityNetID" and
// "linkedSlideNetID".
#pragma once

#include "platform/com/KpUnknown.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

class CKpSlides;

namespace kp::dualboard {

struct Record {
    uint64_t slideNetId = 0;
    int32_t slideType = 0;
    int32_t slideIndex = 0;
    int32_t teachActivityIndex = 0;
    uint64_t teachActivityNetId = 0;
    uint64_t linkedSlideNetId = 0;
};

inline constexpr const char* kEmptyInformation = "<DualBoardInformation></DualBoardInformation>";

// The records of the text; nothing when it is not XML.
std::optional<std::vector<Record>> Parse(const QString& text);

// Whether every record that names a slide of the list at a position inside
// it names the slide that is there (others are passed over).
bool Verify(const std::vector<Record>& records, const std::vector<uint64_t>& slideNetIds);

// The new order as positions in the list: the records' slides by teach
// activity (then slide type), then every other slide in its order. Records
// with a NetID of 0, a NetID or position not in the list, or a slide or
// position already taken by an earlier record are ignored with a log line.
std::vector<int> Order(std::vector<Record> records, const std::vector<uint64_t>& slideNetIds);

// Puts the shown slides of the list in the order of the information when
// it reads and verifies; S_FALSE (nothing changed) for empty information,
// E_FAIL for unreadable or contradicting information.
HRESULT ApplyToSlides(CKpSlides* slides, const QString& text);

// Moves the element at `from` to `to` (counted after the removal): S_OK
// also when the two are equal, E_FAIL when either is not below the count.
template <class T>
HRESULT AdjustSequence(std::vector<T>& list, long from, long to) {
    const long count = long(list.size());
    if (from < 0 || to < 0 || from >= count || to >= count) return E_FAIL;
    if (from == to) return S_OK;
    T moved = list[size_t(from)];
    list.erase(list.begin() + from);
    list.insert(list.begin() + to, moved);
    return S_OK;
}

// The same on the shown slides of a slide list (no command, no event).
HRESULT AdjustAidSlideSequence(CKpSlides* slides, long from, long to);

} // namespace kp::dualboard
