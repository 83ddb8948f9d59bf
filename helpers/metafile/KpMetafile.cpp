#include "helpers/metafile/KpMetafile.h"

#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/svg.h>

#include <cstdlib>

namespace kp {

std::optional<QByteArray> WmfToSvg(const QByteArray& bytes) {
    if (bytes.isEmpty() || bytes.size() > kMaxMetafileBytes) return std::nullopt;
    wmfAPI* api = nullptr;
    wmfAPI_Options options{};
    options.function = wmf_svg_function;
    // The library reports nothing itself: a failure is our log line.
    const unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    if (wmf_api_create(&api, flags, &options) != wmf_E_None) {
        if (api) wmf_api_destroy(api);
        return std::nullopt;
    }
    std::optional<QByteArray> svg;
    QByteArray input = bytes;  // the reader takes a writable buffer
    wmfD_Rect box{};
    if (wmf_mem_open(api, reinterpret_cast<unsigned char*>(input.data()), long(input.size())) == wmf_E_None &&
        wmf_scan(api, 0, &box) == wmf_E_None) {
        wmf_svg_t* device = WMF_SVG_GetData(api);
        device->out = wmf_stream_create(api, nullptr);
        static char description[] = "picture";
        device->Description = description;
        device->bbox = box;
        unsigned int width = 0, height = 0;
        wmf_display_size(api, &width, &height, 96, 96);
        device->width = width ? width : 1;
        device->height = height ? height : 1;
        const bool played = device->out && wmf_play(api, 0, &box) == wmf_E_None;
        char* text = nullptr;
        unsigned long length = 0;
        if (device->out) wmf_stream_destroy(api, device->out, &text, &length);
        if (played && text && length) svg = QByteArray(text, qsizetype(length));
        if (text) wmf_free(api, text);
        wmf_mem_close(api);
    }
    wmf_api_destroy(api);
    return svg;
}

std::optional<QByteArray> EmfToSvg(const QByteArray& bytes) {
    if (bytes.isEmpty() || bytes.size() > kMaxMetafileBytes) return std::nullopt;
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
    std::free(out);
    return svg;
}

} // namespace kp
