#!/usr/bin/env python3
"""The page check on a small tree: clean as written, and failing once a cited
file, folder, class, member or function is renamed, naming the stale citation."""
import os
import subprocess
import sys
import tempfile

check = sys.argv[1]


def run(top):
    r = subprocess.run([sys.executable, check, top], capture_output=True, text=True)
    return r.returncode, r.stdout


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as fh:
        fh.write(text)


failures = []
with tempfile.TemporaryDirectory() as top:
    cache_h = "class CKpSlideCache {\n    void Draw();\n};\n"
    cache_cpp = ('// CKpSlideCache\n#include "KpSlideCache.h"\n'
                 'void CKpSlideCache::Draw() { kp_DrawPicture(); }\n')
    write(os.path.join(top, "canvas", "paint", "KpSlideCache.h"), cache_h)
    write(os.path.join(top, "canvas", "paint", "KpSlideCache.cpp"), cache_cpp)
    write(os.path.join(top, "canvas", "paint", "KpPaintRoutines.cpp"),
          "namespace kp::paint {\nvoid kp_DrawPicture() {}\nvoid FillPage() {}\n}\n")
    write(os.path.join(top, "docs", "architecture.md"),
          "Painting: `canvas/paint/` (`canvas/paint/KpSlideCache.*`), `CKpSlideCache::Draw`.\n"
          "It calls `kp_DrawPicture` (`KpPaintRoutines.cpp`) and `kp::paint::FillPage()`.\n")
    write(os.path.join(top, "canvas", "README.md"),
          "# `canvas/`\n\nThe cache `canvas/paint/KpSlideCache` in `KpSlideCache.cpp`.\n")
    code, out = run(top)
    if code != 0:
        failures.append("clean tree reported stale: " + out)

    os.rename(os.path.join(top, "canvas", "paint", "KpSlideCache.cpp"),
              os.path.join(top, "canvas", "paint", "KpSlideStore.cpp"))
    code, out = run(top)
    if code != 1 or "canvas/README.md:3: `KpSlideCache.cpp`" not in out:
        failures.append("renamed source file not reported: %d %s" % (code, out))
    os.rename(os.path.join(top, "canvas", "paint", "KpSlideStore.cpp"),
              os.path.join(top, "canvas", "paint", "KpSlideCache.cpp"))

    # A renamed member, a function no longer in the file cited with it (still
    # called elsewhere), a renamed function of a namespace.
    write(os.path.join(top, "canvas", "paint", "KpSlideCache.h"), cache_h.replace("Draw", "Paint"))
    write(os.path.join(top, "canvas", "paint", "KpSlideCache.cpp"), cache_cpp.replace("::Draw", "::Paint"))
    write(os.path.join(top, "canvas", "paint", "KpPaintRoutines.cpp"),
          "namespace kp::paint {\nvoid kp_PaintPicture() {}\nvoid FillSlide() {}\n}\n")
    code, out = run(top)
    for stale in ("docs/architecture.md:1: `CKpSlideCache::Draw`: no such name",
                  "docs/architecture.md:2: `kp_DrawPicture`: not in the file cited with it",
                  "docs/architecture.md:2: `kp::paint::FillPage()`: no such name"):
        if code != 1 or stale not in out:
            failures.append("renamed name not reported: %s: %d %s" % (stale, code, out))
    write(os.path.join(top, "canvas", "paint", "KpSlideCache.cpp"), cache_cpp)
    write(os.path.join(top, "canvas", "paint", "KpPaintRoutines.cpp"),
          "namespace kp::paint {\nvoid kp_DrawPicture() {}\nvoid FillPage() {}\n}\n")

    write(os.path.join(top, "canvas", "paint", "KpSlideCache.h"), "class CKpSlidePicture {};\n")
    write(os.path.join(top, "canvas", "paint", "KpSlideCache.cpp"), "\n")
    code, out = run(top)
    if code != 1 or "`CKpSlideCache::Draw`: no such class" not in out:
        failures.append("renamed class not reported: %d %s" % (code, out))

    os.rename(os.path.join(top, "canvas", "paint"), os.path.join(top, "canvas", "painting"))
    code, out = run(top)
    if code != 1 or "docs/architecture.md:1: `canvas/paint/`" not in out:
        failures.append("renamed folder not reported: %d %s" % (code, out))

for f in failures:
    print(f)
sys.exit(1 if failures else 0)
