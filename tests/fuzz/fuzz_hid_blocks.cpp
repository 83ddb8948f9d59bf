// The information blocks a HID board's flash answers (sub-type, serial
// number, defaults, private parameters, display, hotkey answer, increments,
// calibration groups): the first byte picks the block and the board type,
// the rest is the block's data. Each decoder reads only its 59 data bytes
// (the whole report for the hotkey answer) and each encoder writes only its
// 60-byte payload (the buffers are exactly that long, so the address checker
// sees any step outside); once decoded, encoding and decoding again changes
// neither the record nor the payload.
#include "FuzzCheck.h"

#include "service/device/HIDBoardInfo.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

// The last of the 60 payload bytes has no place in the 59 data bytes, so it never reaches the next
// decoder.
constexpr size_t kData = 59, kPayload = 60, kReport = 64;

// Short input is padded with zeros and long input is cut, so any fuzz data fills a buffer of n
// bytes. With n = 59, 10 input bytes give those 10 and 49 zeros, while 64 input bytes lose their
// last 5.
std::unique_ptr<uint8_t[]> exactly(size_t n, const std::string& from = {}) {
    std::unique_ptr<uint8_t[]> b(new uint8_t[n]);
    std::memset(b.get(), 0, n);
    std::memcpy(b.get(), from.data(), std::min(n, from.size()));
    return b;
}

// The payload's bytes as the next decoder's data.
std::string asData(const uint8_t* payload) { return std::string(reinterpret_cast<const char*>(payload), kData); }

// The first decoded record is not compared, as raw input may hold values that encoding does not
// keep. From the first payload on, everything must be stable: both payloads match over all 60
// bytes, and the records decoded from them pass the block's own comparison, which names the fields
// that count.
template <class Decode, class Encode, class Same>
void blockRoundTrip(const std::string& data, int32_t boardType, Decode decode, Encode encode, Same same) {
    BOARDINFO first{};
    // Each of the three records starts fresh and gets the board type before decoding, so the
    // rounds can differ only through the bytes they are given.
    first.nBoardType = boardType;
    // The temporary buffer lives until the end of this statement, long enough for the decoder
    // call.
    decode(exactly(kData, data).get(), first);
    auto p1 = exactly(kPayload);
    encode(first, p1.get());
    BOARDINFO second{};
    second.nBoardType = boardType;
    decode(exactly(kData, asData(p1.get())).get(), second);
    auto p2 = exactly(kPayload);
    encode(second, p2.get());
    KP_FUZZ_CHECK(std::memcmp(p1.get(), p2.get(), kPayload) == 0);
    BOARDINFO third{};
    third.nBoardType = boardType;
    decode(exactly(kData, asData(p2.get())).get(), third);
    KP_FUZZ_CHECK(same(second, third));
}

// The bytes after the terminator must match too, and a field without a zero in its n bytes fails
// even when both sides are equal.
bool text(const char* a, const char* b, size_t n) { return std::memcmp(a, b, n) == 0 && std::memchr(a, 0, n); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    kpfuzz::Input in(bytes, size);
    const uint8_t pick = in.u8();
    const int32_t boardType = int32_t(in.u8() % 10);
    // Takes enough for the longest case, the 64-byte report; the 59-byte blocks ignore the rest.
    const std::string data = in.bytes(kReport);
    switch (pick % 8) {
    case 0:
        blockRoundTrip(data, boardType, HID_DecodeSubType, HID_EncodeSubType, [](const BOARDINFO& a, const BOARDINFO& b) {
            return text(a.acSubType, b.acSubType, sizeof a.acSubType) && text(a.acBomNo, b.acBomNo, sizeof a.acBomNo);
        });
        break;
    case 1:
        blockRoundTrip(data, boardType, HID_DecodeSn, HID_EncodeSn, [](const BOARDINFO& a, const BOARDINFO& b) {
            return std::memcmp(a.acSN, b.acSN, sizeof a.acSN) == 0;
        });
        break;
    case 2:
        blockRoundTrip(data, boardType, HID_DecodeDefault, HID_EncodeDefault, [](const BOARDINFO& a, const BOARDINFO& b) {
            return a.nExpressKey == b.nExpressKey && a.nLeftHotkeyNum == b.nLeftHotkeyNum &&
                   a.nRightHotkeyNum == b.nRightHotkeyNum && a.nBottomHotkeyNum == b.nBottomHotkeyNum &&
                   a.nHardKeyNum == b.nHardKeyNum && a.nHotkeyWidth == b.nHotkeyWidth &&
                   a.nHotkeyHeight == b.nHotkeyHeight && a.nHotkeyInterval == b.nHotkeyInterval;
        });
        break;
    case 3: {
        // The encoder needs this flag besides the record, so a lambda brings it to the
        // two-argument form blockRoundTrip calls. The same flag picks which fields are compared.
        const bool em = boardType == BOARD_EMIR;
        blockRoundTrip(
            data, boardType, HID_DecodePrivate,
            [em](const BOARDINFO& info, uint8_t* payload) { HID_EncodePrivate(info, em, payload); },
            [em](const BOARDINFO& a, const BOARDINFO& b) {
                if (em) return a.nParmNum2 == b.nParmNum2 && std::memcmp(a.acEmPrivateParam, b.acEmPrivateParam, 3) == 0;
                // Caps the compared length: a count of 45 compares 30 bytes, a count of 4 only 4.
                // The n >= 0 test must stay ahead of memcmp, because a negative count cast to
                // size_t would become a huge length.
                const int n = std::min(a.nParmNum, 30);
                return a.nParmNum == b.nParmNum && n >= 0 && std::memcmp(a.acPrivateParam, b.acPrivateParam, size_t(n)) == 0;
            });
        break;
    }
    case 4:
        blockRoundTrip(data, boardType, HID_DecodeDisplay, HID_EncodeDisplay, [](const BOARDINFO& a, const BOARDINFO& b) {
            return a.nScrX0 == b.nScrX0 && a.nScrY0 == b.nScrY0 && a.nScrX1 == b.nScrX1 && a.nScrY1 == b.nScrY1;
        });
        break;
    case 5: {
        // The hotkey answer is a whole report: four header bytes, then the record.
        auto answer = exactly(kReport, data);
        auto keys = std::make_unique<KEYINFO>();
        HID_DecodeHotkeyAnswer(answer.get(), *keys);
        // The encoder takes the three codes as one array, in the order K0, K1, K3.
        const uint8_t codes[3] = {keys->K0[0], keys->K1[0], keys->K3[0]};
        auto payload = exactly(kPayload);
        HID_EncodeHotkey(keys->nSeqNo[0], keys->X0[0], keys->Y0[0], keys->X1[0], keys->Y1[0], codes, keys->nKeyNum,
                         payload.get());
        // The payload carries no report header, so four zero bytes stand in for it. With the 59
        // data bytes that makes 63, and exactly() fills the last byte with zero.
        auto again = exactly(kReport, std::string(4, '\0') + asData(payload.get()));
        auto back = std::make_unique<KEYINFO>();
        HID_DecodeHotkeyAnswer(again.get(), *back);
        KP_FUZZ_CHECK(back->nSeqNo[0] == keys->nSeqNo[0] && back->nKeyNum == keys->nKeyNum);
        KP_FUZZ_CHECK(back->K0[0] == keys->K0[0] && back->K1[0] == keys->K1[0] && back->K3[0] == keys->K3[0]);
        // The corners come back ordered.
        KP_FUZZ_CHECK(back->X0[0] == std::min(keys->X0[0], keys->X1[0]) && back->X1[0] == std::max(keys->X0[0], keys->X1[0]));
        // Corners given as Y0 = 40 and Y1 = 10 must return as 10 and 40, so a plain field-by-field
        // comparison would fail here.
        KP_FUZZ_CHECK(back->Y0[0] == std::min(keys->Y0[0], keys->Y1[0]) && back->Y1[0] == std::max(keys->Y0[0], keys->Y1[0]));
        break;
    }
    case 6: {
        auto block = exactly(kData, data);
        BOARDINFO info{};
        int32_t gains[4];
        // The array has no starting values; the decoder must fill all four, in the order left,
        // top, right, bottom.
        HID_DecodeIncrements(block.get(), gains);
        info.nLeftGain = gains[0], info.nTopGain = gains[1], info.nRightGain = gains[2], info.nBottomGain = gains[3];
        auto payload = exactly(kPayload);
        HID_EncodeIncrements(info, payload.get());
        // Here the payload is held against the raw input itself, so the first four bytes must
        // survive decoding and encoding for any value.
        KP_FUZZ_CHECK(std::memcmp(payload.get(), block.get(), 4) == 0);
        break;
    }
    case 7: {
        // Read after the data, so in a long input this is the byte behind the two selectors and
        // the 64 data bytes.
        const int group = in.u8() % 3;
        auto block = exactly(kData, data);
        // Both value arrays start at -1, so entries a decoder leaves alone still compare equal,
        // while one written in only one of the two rounds with another value shows up.
        std::vector<int32_t> values(kFlashCalibrateValues, -1);
        int used = -1;
        HID_DecodeCalibrateGroup(group, block.get(), values.data(), &used);
        auto payload = exactly(kPayload);
        // The used value goes back in for group 0 only; the other groups pass 0.
        KP_FUZZ_CHECK(HID_EncodeCalibrateGroup(group, group == 0 ? used : 0, values.data(), payload.get()));
        std::vector<int32_t> back(kFlashCalibrateValues, -1);
        int usedBack = -1;
        HID_DecodeCalibrateGroup(group, exactly(kData, asData(payload.get())).get(), back.data(), &usedBack);
        KP_FUZZ_CHECK(back == values);
        // Both start at -1, so this also holds for a group whose decoder does not set the value.
        KP_FUZZ_CHECK(usedBack == used);
        break;
    }
    }
    return 0;
}
