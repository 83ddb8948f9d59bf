// Windows and enhanced metafiles (WMF, EMF) as SVG documents, so that the
// picture item plays them as vectors with Qt's SVG renderer and the viewer
// tool shows them: WMF through libwmf's SVG device, EMF through libemf2svg.
#pragma once

#include <QByteArray>

#include <optional>

namespace kp {

// Metafiles above this size are not read.
constexpr qsizetype kMaxMetafileBytes = 64 * 1024 * 1024;

// The SVG text of a metafile's bytes; nothing when they do not convert.
std::optional<QByteArray> WmfToSvg(const QByteArray& bytes);
std::optional<QByteArray> EmfToSvg(const QByteArray& bytes);

} // namespace kp
