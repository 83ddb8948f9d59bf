/*
 * Splits text into tokens, finds a file extension, positions a popup beside a control and builds a
 * menu from a folder tree. The placement overload without work areas reads them from the
 * application's screens and passes them to the other one, which picks a monitor, then a vertical
 * position, and corrects the horizontal one last. The menu builder calls itself for each
 * sub-folder with the menu under construction as parent, so the outer menu owns the nested ones.
 */
#include "frame/commands/FrameRoutines.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMenu>
#include <QScreen>

#include <algorithm>

Q_LOGGING_CATEGORY(routinesLog, "kp.frame.routines")

namespace kp::frame {

int SplitTokens(const QString& text, const QString& delimiters, QStringList& list) {
    int appended = 0;
    qsizetype start = -1;
    // The loop runs one step past the end and treats that step as a delimiter, so the last token
    // is stored without extra code; the size test must come first to keep at() in range. "a,,b"
    // split at "," appends "a" and "b" and returns 2.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool delimiter = i == text.size() || delimiters.contains(text.at(i));
        if (!delimiter) {
            if (start < 0) start = i;
            continue;
        }
        if (start >= 0) {
            list.append(text.mid(start, i - start));
            ++appended;
            start = -1;
        }
    }
    return appended;
}

QString GetFileExtension(const QString& path) {
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    const qsizetype dot = path.lastIndexOf(u'.');
    if (dot < 0) return {};
    // In C:\a.b\file the last full stop is at 4 and the last separator at 6, so there is no
    // extension.
    if (dot < slash) {
        qCDebug(routinesLog) << "file" << path << "has no extension (the full stop lies in a folder name)";
        return {};
    }
    return path.mid(dot + 1);
}

namespace {

int intersectionArea(const ScreenRect& a, const ScreenRect& b) {
    const int w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const int h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    // Both spans are tested because two rectangles apart in both directions would give two
    // negative spans and a positive product.
    return w > 0 && h > 0 ? w * h : 0;
}

long long distanceTo(const ScreenRect& area, int x, int y) {
    // The right edge is exclusive, so a point with x equal to it already lies one pixel outside.
    const long long dx = x < area.left ? area.left - x : (x >= area.right ? x - area.right + 1 : 0);
    const long long dy = y < area.top ? area.top - y : (y >= area.bottom ? y - area.bottom + 1 : 0);
    return dx * dx + dy * dy;
}

// The work area of the monitor holding the point (or the nearest one).
ScreenRect areaOfPoint(const QList<ScreenRect>& areas, int x, int y) {
    // The list must not be empty; PlacePopupNextTo sees to that. On equal distances the earlier
    // monitor stays.
    ScreenRect best = areas.first();
    long long bestDistance = distanceTo(best, x, y);
    for (const ScreenRect& a : areas) {
        const long long d = distanceTo(a, x, y);
        if (d < bestDistance) {
            best = a;
            bestDistance = d;
        }
    }
    return best;
}

// The work area of the monitor sharing most of the rectangle (or the nearest).
ScreenRect areaOfRect(const QList<ScreenRect>& areas, const ScreenRect& r) {
    const ScreenRect* best = nullptr;
    int bestArea = 0;
    for (const ScreenRect& a : areas) {
        const int shared = intersectionArea(a, r);
        if (shared > bestArea) {
            best = &a;
            bestArea = shared;
        }
    }
    // A control that overlaps no monitor is judged by its centre point.
    return best ? *best : areaOfPoint(areas, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

} // namespace

ScreenRect PlacePopupNextTo(ScreenRect& size, const ScreenRect& control, const QList<ScreenRect>& workAreas) {
    const int w = size.width();
    const int h = size.height();
    const ScreenRect& X = control;
    const bool noWidth = X.width() <= 0;
    const bool noHeight = X.height() <= 0;
    const bool empty = noWidth || noHeight;
    const QList<ScreenRect> areas = workAreas.isEmpty() ? QList<ScreenRect>{ScreenRect{0, 0, 1920, 1080}} : workAreas;
    // An empty control shares no area with any monitor, so its lower left point decides instead.
    const ScreenRect wa = empty ? areaOfPoint(areas, X.left, X.bottom) : areaOfRect(areas, X);
    const int limit = wa.bottom - 5;

    int x = X.left;
    int y = 0;
    bool side = false;
    if (noHeight && X.bottom > limit) {
        y = X.bottom - h;
    } else if (X.bottom + h <= limit) {
        y = X.bottom;
    } else if (noHeight) {
        // A point control with too little room below: in the upper half the popup ends at the
        // limit, otherwise at the point. With an area from 0 to 1080 the limit is 1075; a popup
        // 900 high gets y 175 for a point at 300, and 0 for one at 600.
        y = std::max((X.bottom < (limit - wa.top) / 2 ? limit : X.bottom) - h, wa.top);
    } else if (X.top - h >= wa.top) {
        y = X.top - h;
    } else {
        x = X.right;
        y = std::max(limit - h, wa.top);
        side = true;
    }

    if (x + w > wa.right) {
        // A popup set beside the control flips to its left side, others slide back to the right
        // edge. The clamp that follows lets the left edge win when the popup is wider than the
        // area.
        if (noWidth) x = x > wa.right ? x - w : wa.right - w;
        else x = side ? X.left - w : wa.right - w;
        x = std::max(x, wa.left);
    } else if (x < wa.left && !noWidth) {
        x = side ? X.right : wa.left;
    }
    const ScreenRect result{x, y, x + w, y + h};
    size = result;
    return result;
}

ScreenRect PlacePopupNextTo(ScreenRect& size, const ScreenRect& control) {
    QList<ScreenRect> areas;
    if (QGuiApplication::instance())
        for (const QScreen* s : QGuiApplication::screens()) {
            const QRect g = s->availableGeometry();
            // QRect::right() is one less than left plus width, so the exclusive edges are computed
            // from the size.
            areas.append({g.left(), g.top(), g.left() + g.width(), g.top() + g.height()});
        }
    return PlacePopupNextTo(size, control, areas);
}

QMenu* BuildFolderPopup(const FolderPopupRequest& request, const QString& folder, QWidget* parent) {
    if (folder.isEmpty()) return nullptr;
    const QDir dir(folder);
    if (!dir.exists()) {
        qCInfo(routinesLog) << "folder popup:" << folder << "does not exist";
        return nullptr;
    }
    auto* bar = new QMenu(parent);
    bar->setProperty(kFolderPopupBarProperty, request.barNumber);
    // Symbolic links are left out, so a link back to a parent folder cannot make the recursion
    // endless.
    const QFileInfoList subFolders =
        dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& sub : subFolders) {
        FolderPopupRequest nested = request;
        // The copy keeps siblings on the same number: a start of 5 gives 6 to all menus one level
        // down, while 0 stays 0.
        if (nested.barNumber != 0) ++nested.barNumber;
        QMenu* child = BuildFolderPopup(nested, sub.absoluteFilePath(), bar);
        // A name such as ".data" has an empty base name and is shown whole.
        const QString title = sub.completeBaseName().isEmpty() ? sub.fileName() : sub.completeBaseName();
        QAction* entry = nullptr;
        if (child && !child->actions().isEmpty()) {
            child->setTitle(title);
            entry = bar->addMenu(child);
        } else {
            delete child;
            entry = bar->addAction(title);
        }
        entry->setToolTip(title);
        entry->setData(sub.absoluteFilePath());
        entry->setProperty(kFolderPopupCommandProperty, request.commandId);
    }
    return bar;
}

} // namespace kp::frame
