// What the frame tells the movie layer about movies without a native panel:
// the movie's first picture (through ffmpeg, when it finds one) and its size
// from the movie header, so that their placeholder shows the still or a
// sized name tile.
#pragma once

#include "platform/flash/panels/KpPlaceholderPanel.h"

namespace kp::young {

// The still and header size of one movie file.
kp::flash::KpMovieDescription DescribeMovie(const QString& path);
// Installs DescribeMovie as the movie layer's describer (once per process).
void InstallMovieDescriber();

} // namespace kp::young
