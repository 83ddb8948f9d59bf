// Opening movies: a path opens only when it names an existing regular file;
// the panel shown is the one registered for the file's name ("Main.swf",
// "lockScreen.swf", ...), compared ignoring case; a movie without a
// registered panel gets the placeholder (CKpPlaceholderPanel: its still or a
// tile with its name and size), which answers nothing.
// No movie code is loaded or run.
#pragma once

#include "platform/flash/KpMoviePanel.h"

#include <QString>

#include <functional>

namespace kp::flash {

using KpMoviePanelFactory = std::function<CKpMoviePanel*(QWidget* parent)>;

class KpMovieHost {
public:
    // Registers (or, with an empty factory, removes) the panel for a movie
    // file name.
    static void RegisterPanel(const QString& fileName, KpMoviePanelFactory factory);
    static bool HasPanel(const QString& fileName);
    // True when the path names an existing regular file (not a folder, not a
    // device, pipe or socket, also behind links). Backslashes are separators.
    static bool MovieFileExists(const QString& path);
    // The panel for the movie, made with the parent; null when the file does
    // not exist or the panel cannot read its data. The caller owns the panel (or its parent does).
    static CKpMoviePanel* Open(const QString& path, QWidget* parent = nullptr);
};

} // namespace kp::flash
