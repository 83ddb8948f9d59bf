// The function-expression evaluator behind the plots: any text (ended by a
// zero) is read without reading past its end; an unreadable text gives 0
// with the error flag; the answer does not depend on earlier calls, and
// leading spaces change nothing (spaces are skipped).
#include "art/ArtMath.h"
#include "FuzzCheck.h"

#include <cmath>
#include <string>

namespace {

bool same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 512)
        return 0;
    kpfuzz::Input in(data, size);
    const double value = double(int16_t(in.u16())) / 16.0;
    const double scale = 1 + in.u8() % 8;
    const std::string body = in.rest();
    std::u16string text(body.begin(), body.end()); // the bytes as Latin-1 characters
    const std::u16string spaced = u"   " + text;
    const double first = fxyt(value, text.c_str(), scale);
    const int firstError = fxytLastError();
    if (firstError)
        KP_FUZZ_CHECK(first == 0);
    // Once more after an unrelated call: the same answer.
    fxyt(1.0, u"(1#$", 1.0);
    const double second = fxyt(value, text.c_str(), scale);
    KP_FUZZ_CHECK(same(first, second) && fxytLastError() == firstError);
    // Leading spaces are skipped.
    const double withSpaces = fxyt(value, spaced.c_str(), scale);
    KP_FUZZ_CHECK(fxytLastError() == firstError);
    KP_FUZZ_CHECK(same(first, withSpaces));
    return 0;
}
