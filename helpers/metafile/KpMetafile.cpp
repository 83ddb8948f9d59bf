/*
 * Turns Windows metafiles (WMF through libwmf, EMF through libemf2svg) into SVG text, giving none
 * when a conversion fails. A WMF first has its headers and its whole chain of records checked by
 * IsSoundWmf, and only then reaches the library. While libwmf works, its memory comes from the
 * counted functions here, which share one Allowance per conversion and return null once the limit
 * would be passed. The EMF path checks the size alone and uses the library's own allocation.
 */
#include "helpers/metafile/KpMetafile.h"

// Qt's headers first: the metafile libraries' headers define macros that
// Qt's names would collide with.
#include <QLoggingCategory>

#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/svg.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

Q_LOGGING_CATEGORY(lcMetafile, "kp.helpers.metafile")

namespace kp {

namespace {

// Metafile numbers are stored low byte first. The caller makes sure that both bytes lie inside the
// array.
uint16_t word(const QByteArray& b, qsizetype at) {
    return uint16_t(uint8_t(b[at]) | (uint16_t(uint8_t(b[at + 1])) << 8));
}
uint32_t dword(const QByteArray& b, qsizetype at) { return uint32_t(word(b, at)) | (uint32_t(word(b, at + 2)) << 16); }

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7u;
constexpr qsizetype kPlaceableBytes = 22;
constexpr qsizetype kHeaderBytes = 18;

// The library's allocations, counted against kMaxWmfAllocation: each block
// carries its size in front of it.
struct Allowance {
    size_t live = 0;
};
// The head holds the block's size, yet is as wide as the strictest alignment, so the pointer
// handed out is aligned as well as malloc's own.
constexpr size_t kBlockHead = alignof(std::max_align_t);

void* countedMalloc(void* context, size_t size) {
    auto* allowance = static_cast<Allowance*>(context);
    // Because live never exceeds the limit, the subtraction can't wrap, whereas live + size could
    // for a huge size.
    if (size > kMaxWmfAllocation - allowance->live) return nullptr;
    auto* block = static_cast<unsigned char*>(std::malloc(size + kBlockHead));
    if (!block) return nullptr;
    std::memcpy(block, &size, sizeof size);
    allowance->live += size;
    return block + kBlockHead;
}

void countedFree(void* context, void* memory) {
    if (!memory) return;
    auto* block = static_cast<unsigned char*>(memory) - kBlockHead;
    size_t size = 0;
    std::memcpy(&size, block, sizeof size);
    static_cast<Allowance*>(context)->live -= size;
    std::free(block);
}

void* countedRealloc(void* context, void* memory, size_t size) {
    if (!memory) return countedMalloc(context, size);
    auto* allowance = static_cast<Allowance*>(context);
    auto* block = static_cast<unsigned char*>(memory) - kBlockHead;
    size_t old = 0;
    std::memcpy(&old, block, sizeof old);
    // Only the growth is charged. On this refusal, as when realloc fails, the old block and its
    // count stay as they were, so the library can still free it.
    if (size > old && size - old > kMaxWmfAllocation - allowance->live) return nullptr;
    auto* grown = static_cast<unsigned char*>(std::realloc(block, size + kBlockHead));
    if (!grown) return nullptr;
    std::memcpy(grown, &size, sizeof size);
    allowance->live = allowance->live - old + size;
    return grown + kBlockHead;
}

} // namespace

bool IsSoundWmf(const QByteArray& bytes) {
    const auto refuse = [](const char* why) {
        qCWarning(lcMetafile) << "the Windows metafile is refused:" << why;
        return false;
    };
    if (bytes.size() > kMaxMetafileBytes) return refuse("too large");
    qsizetype at = 0;
    if (bytes.size() >= 4 && dword(bytes, 0) == kPlaceableKey) {
        if (bytes.size() < kPlaceableBytes) return refuse("its placeable header is cut short");
        uint16_t sum = 0;
        // The eleventh word of the placeable header must equal the first ten XORed together.
        for (qsizetype i = 0; i < 20; i += 2) sum ^= word(bytes, i);
        if (sum != word(bytes, 20)) return refuse("its placeable header's checksum does not match");
        at = kPlaceableBytes;
    }
    if (bytes.size() - at < kHeaderBytes) return refuse("its header is cut short");
    const uint16_t type = word(bytes, at);
    const uint16_t headerWords = word(bytes, at + 2);
    const uint16_t version = word(bytes, at + 4);
    const uint32_t sizeWords = dword(bytes, at + 6);
    const uint32_t maxRecordWords = dword(bytes, at + 12);
    // Nine header words are the 18 bytes of kHeaderBytes, so the records start right behind them.
    if ((type != 1 && type != 2) || headerWords != 9 || (version != 0x0100 && version != 0x0300))
        return refuse("its header is of no known kind");
    at += kHeaderBytes;
    const uint64_t recordBytes = uint64_t(bytes.size() - at);
    // The stated size counts the header too; a file may hold a little more than it says.
    if (uint64_t(sizeWords) * 2 > uint64_t(bytes.size())) return refuse("its header states more words than the file holds");
    // Three words is the smallest record, a 32-bit size and a 16-bit function, and the end record
    // needs that much itself.
    if (uint64_t(maxRecordWords) * 2 > recordBytes || maxRecordWords < 3)
        return refuse("its largest record does not fit the file");
    uint32_t largest = 0;
    while (true) {
        if (bytes.size() - at < 6) return refuse("a record is cut short");
        const uint32_t words = dword(bytes, at);
        const uint16_t function = word(bytes, at + 4);
        // The size counts words and includes itself, so 5 means 10 bytes to the next record.
        // Without the lower bound a size of 0 would keep the loop on the same record for ever; the
        // doubling is done in 64 bits so that a huge count can't wrap to a small one.
        if (words < 3 || uint64_t(words) * 2 > uint64_t(bytes.size() - at)) return refuse("a record leaves the file");
        largest = std::max(largest, words);
        at += qsizetype(words) * 2;
        if (function == 0) break;  // the end record
    }
    // The header may state a larger maximum than the file uses, but not a smaller one.
    if (largest > maxRecordWords) return refuse("a record is larger than its header says any is");
    return true;
}

std::optional<QByteArray> WmfToSvg(const QByteArray& bytes) {
    if (bytes.isEmpty() || !IsSoundWmf(bytes)) return std::nullopt;
    wmfAPI* api = nullptr;
    wmfAPI_Options options{};
    options.function = wmf_svg_function;
    Allowance allowance;
    // The allowance is declared in this function and must outlive api, since blocks freed by
    // wmf_api_destroy are still counted back through it.
    options.context = &allowance;
    options.malloc = countedMalloc;
    options.realloc = countedRealloc;
    options.free = countedFree;
    // The library reports nothing itself: a failure is our log line.
    const unsigned long flags =
        WMF_OPT_ALLOC | WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    if (wmf_api_create(&api, flags, &options) != wmf_E_None) {
        // A failed creation can leave a partly built api behind, which has to be released too.
        if (api) wmf_api_destroy(api);
        return std::nullopt;
    }
    std::optional<QByteArray> svg;
    QByteArray input = bytes;  // the reader takes a writable buffer
    wmfD_Rect box{};
    // The scan has to come before playing: it fills the box that the device setup and wmf_play use
    // below.
    if (wmf_mem_open(api, reinterpret_cast<unsigned char*>(input.data()), long(input.size())) == wmf_E_None &&
        wmf_scan(api, 0, &box) == wmf_E_None) {
        wmf_svg_t* device = WMF_SVG_GetData(api);
        device->out = wmf_stream_create(api, nullptr);
        static char description[] = "picture";
        device->Description = description;
        device->bbox = box;
        unsigned int width = 0, height = 0;
        wmf_display_size(api, &width, &height, 96, 96);
        // A picture that comes out as zero pixels at 96 dots per inch gets a side of 1, so the SVG
        // has no empty dimension.
        device->width = width ? width : 1;
        device->height = height ? height : 1;
        const bool played = device->out && wmf_play(api, 0, &box) == wmf_E_None;
        char* text = nullptr;
        unsigned long length = 0;
        // Closing the stream is what hands over the text, so it happens after a failed play as
        // well; the text is then freed without being used.
        if (device->out) wmf_stream_destroy(api, device->out, &text, &length);
        // The text is copied before wmf_free, because the buffer belongs to the library's
        // allocator and must go before the api does.
        if (played && text && length) svg = QByteArray(text, qsizetype(length));
        if (text) wmf_free(api, text);
        wmf_mem_close(api);
    }
    wmf_api_destroy(api);
    return svg;
}

std::optional<QByteArray> EmfToSvg(const QByteArray& bytes) {
    if (bytes.isEmpty() || bytes.size() > kMaxMetafileBytes) return std::nullopt;
    // The library takes a non-const buffer; asking the copy for writable data detaches it, so the
    // caller's bytes stay unchanged.
    QByteArray input = bytes;
    generatorOptions options{};
    static char noNamespace[] = "";
    options.nameSpace = noNamespace;
    options.verbose = false;
    options.emfplus = true;
    options.svgDelimiter = true;
    char* out = nullptr;
    size_t length = 0;
    const int ok = emf2svg(input.data(), size_t(input.size()), &out, &length, &options);
    std::optional<QByteArray> svg;
    if (ok && out && length) svg = QByteArray(out, qsizetype(length));
    // This buffer doesn't come from countedMalloc and has no size head, so plain free is the
    // match. It stays null if nothing was produced, which free accepts.
    std::free(out);
    return svg;
}

} // namespace kp
