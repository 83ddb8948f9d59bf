// Windows and enhanced metafiles (WMF, EMF) as SVG documents, so that the
// picture item plays them as vectors with Qt's SVG renderer and the viewer
// tool shows them: WMF through libwmf's SVG device, EMF through libemf2svg.
#pragma once

#include <QByteArray>

#include <optional>

namespace kp {

// Metafiles above this size are not read.
constexpr qsizetype kMaxMetafileBytes = 64 * 1024 * 1024;
// What the reading of one Windows metafile may hold allocated at a time;
// an allocation beyond it fails, and so does the conversion.
constexpr size_t kMaxWmfAllocation = 256u * 1024 * 1024;

// Whether the bytes are a Windows metafile whose header agrees with them:
// an optional placeable header (key, checksum), a standard header of the
// known type, size and version, and a chain of records, each at least
// three words long and within the bytes, up to the end record; the header's
// largest-record size is no larger than what the bytes hold, and the
// records' largest is no larger than it. The library trusts these fields to
// size what it allocates, so nothing else reaches it.
bool IsSoundWmf(const QByteArray& bytes);

// The SVG text of a metafile's bytes; nothing when they do not convert.
std::optional<QByteArray> WmfToSvg(const QByteArray& bytes);
std::optional<QByteArray> EmfToSvg(const QByteArray& bytes);

} // namespace kp
