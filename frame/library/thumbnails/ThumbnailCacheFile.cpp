#include "frame/library/thumbnails/ThumbnailCacheFile.h"

#include "frame/library/thumbnails/ThumbnailLog.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>

namespace kp::frame {

namespace {

// The bytes of one stream, bounded; nothing when it is too long or short.
std::optional<QByteArray> readStream(GsfInput* input, const QString& name) {
    const gsf_off_t size = gsf_input_size(input);
    if (size < 0 || size > kMaxCacheStreamBytes) {
        qCWarning(thumbnailLog) << "cache stream" << name << "of" << qint64(size) << "bytes left out";
        return std::nullopt;
    }
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    if (size > 0 && !gsf_input_read(input, size_t(size), reinterpret_cast<guint8*>(bytes.data()))) {
        qCWarning(thumbnailLog) << "cache stream" << name << "cannot be read";
        return std::nullopt;
    }
    return bytes;
}

bool isStorage(GsfInput* child) {
    return GSF_IS_INFILE(child) && gsf_infile_num_children(GSF_INFILE(child)) >= 0;
}

bool writeStream(GsfOutfile* parent, const QString& name, const QByteArray& bytes) {
    GsfOutput* out = gsf_outfile_new_child(parent, name.toUtf8().constData(), FALSE);
    if (!out) return false;
    bool ok = bytes.isEmpty() || gsf_output_write(out, size_t(bytes.size()), reinterpret_cast<const guint8*>(bytes.constData()));
    ok = gsf_output_close(out) && ok;
    g_object_unref(out);
    return ok;
}

} // namespace

std::optional<ThumbnailCacheTree> ReadThumbnailCacheTree(const QByteArray& bytes) {
    if (bytes.isEmpty() || bytes.size() > kMaxCacheFileBytes) return std::nullopt;
    GsfInput* input = gsf_input_memory_new(reinterpret_cast<const guint8*>(bytes.constData()), bytes.size(), FALSE);
    if (!input) return std::nullopt;
    GError* error = nullptr;
    GsfInfile* root = gsf_infile_msole_new(input, &error);
    g_object_unref(input);
    if (!root) {
        if (error) g_error_free(error);
        return std::nullopt;
    }
    ThumbnailCacheTree tree;
    const int count = gsf_infile_num_children(root);
    for (int i = 0; i < count; ++i) {
        const char* rawName = gsf_infile_name_by_index(root, i);
        GsfInput* child = gsf_infile_child_by_index(root, i);
        if (!rawName || !child) {
            if (child) g_object_unref(child);
            continue;
        }
        const QString name = QString::fromUtf8(rawName);
        if (isStorage(child)) {
            auto& streams = tree.storages[name];
            GsfInfile* storage = GSF_INFILE(child);
            const int inner = gsf_infile_num_children(storage);
            for (int j = 0; j < inner; ++j) {
                const char* rawStream = gsf_infile_name_by_index(storage, j);
                GsfInput* stream = gsf_infile_child_by_index(storage, j);
                if (rawStream && stream && !isStorage(stream)) {
                    const QString streamName = QString::fromUtf8(rawStream);
                    if (auto b = readStream(stream, streamName)) streams[streamName] = *b;
                } else if (rawStream) {
                    qCWarning(thumbnailLog) << "cache storage" << name << "holds a storage; left out";
                }
                if (stream) g_object_unref(stream);
            }
        } else if (auto b = readStream(child, name)) {
            tree.rootStreams[name] = *b;
        }
        g_object_unref(child);
    }
    g_object_unref(root);
    return tree;
}

QByteArray WriteThumbnailCacheTree(const ThumbnailCacheTree& tree) {
    GsfOutput* sink = gsf_output_memory_new();
    if (!sink) return {};
    GsfOutfile* root = gsf_outfile_msole_new(sink);
    if (!root) {
        g_object_unref(sink);
        return {};
    }
    bool ok = true;
    for (const auto& [name, bytes] : tree.rootStreams) ok = writeStream(root, name, bytes) && ok;
    for (const auto& [name, streams] : tree.storages) {
        GsfOutput* storage = gsf_outfile_new_child(root, name.toUtf8().constData(), TRUE);
        if (!storage) {
            ok = false;
            continue;
        }
        for (const auto& [streamName, bytes] : streams) ok = writeStream(GSF_OUTFILE(storage), streamName, bytes) && ok;
        ok = gsf_output_close(storage) && ok;
        g_object_unref(storage);
    }
    ok = gsf_output_close(GSF_OUTPUT(root)) && ok;
    g_object_unref(root);
    QByteArray bytes;
    if (ok) {
        const gsf_off_t size = gsf_output_size(sink);
        const guint8* data = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink));
        if (data && size > 0) bytes = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
    }
    if (!gsf_output_is_closed(sink)) gsf_output_close(sink);
    g_object_unref(sink);
    if (!ok) qCWarning(thumbnailLog) << "cache file content cannot be written";
    return bytes;
}

} // namespace kp::frame
