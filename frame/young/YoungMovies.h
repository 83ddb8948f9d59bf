// What the frame tells the movie layer about movies without a native panel:
// the movie's first picture (through ffmpeg, when it finds one) and its size
// from the movie header, so that their placeholder shows the still or a
// sized name tile.
#pragma once

#include "platform/flash/panels/KpPlaceholderPanel.h"

namespace kp::young {

// The still and header size of one movie file.
kp::flash::KpMovieDescription DescribeMovie(const QString& path);
// DescribeMovie kept per file (path, size and change time) for the process:
// a still is asked of ffmpeg once. Safe from any thread, so a worker can
// describe movies before their placeholders open.
kp::flash::KpMovieDescription CachedMovieDescription(const QString& path);
// Installs CachedMovieDescription as the movie layer's describer (once per process).
void InstallMovieDescriber();

} // namespace kp::young
