/*
 * Shows a folder's or a caller's list of resources as pages of thumbnail cells, with selection,
 * hover, preview and drag-out by mouse. A page change stops the running page, copies the page's
 * entries into the slots, draws placeholders at once and hands the slots to a worker thread as
 * jobs. The worker makes one cell after another and queues each result back to the user-interface
 * thread, which paints it into the window's buffer. Each page carries a generation number, and
 * results whose number is no longer current are dropped. The window's slots, pictures and page
 * state belong to the user-interface thread; the worker gets copies under a lock. Clicks, double
 * clicks and drops reach the parent widget as posted events.
 */
#include "frame/library/thumbnails/ThumbnailWnd.h"

#include "frame/commands/ScreenRecorder.h"
#include "frame/library/thumbnails/ImageConvertTool.h"
#include "frame/library/thumbnails/ResPlayerDialog.h"
#include "frame/library/thumbnails/SWFFile.h"
#include "frame/library/thumbnails/ThumbnailLog.h"
#include "platform/win/KpScreenInfo.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QProcess>
#include <QStaticText>
#include <QUuid>

#include <array>
#include <chrono>
#include <cmath>

namespace kp::frame {

namespace {

const QColor kOutline(175, 202, 237);
// The selection frame is drawn 2 pixels inside the cell and the hover frame 1 pixel, so both can
// be seen on the same cell.
const QColor kSelection(255, 0, 0);
const QColor kHover(0, 228, 0);
const QColor kPageBar(175, 202, 237);
// Height in pixels of the strip at the bottom of a cell that holds the name. Rendering and drawing
// both subtract it, so a picture does not cover its own name.
constexpr int kNameStrip = 18;

// A drawn type icon for a kind whose icon file is missing: a film frame for
// videos, a note for sounds, a play triangle in a frame for Flash movies.
QImage drawnIcon(ResourceKind kind) {
    QImage icon(64, 64, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(90, 120, 170);
    p.setPen(QPen(ink, 3));
    p.setBrush(Qt::NoBrush);
    switch (kind) {
    case ResourceKind::Video:
        p.drawRoundedRect(QRectF(6, 14, 52, 36), 4, 4);
        // x runs 12, 22, 32, 42, 52: five film holes along the top edge and five along the bottom,
        // each 4 by 4.
        for (int x = 12; x < 58; x += 10) {
            p.fillRect(QRectF(x - 2, 17, 4, 4), ink);
            p.fillRect(QRectF(x - 2, 43, 4, 4), ink);
        }
        break;
    case ResourceKind::Sound:
        p.setBrush(ink);
        p.drawEllipse(QRectF(12, 40, 14, 10));
        p.drawEllipse(QRectF(36, 34, 14, 10));
        p.drawLine(QPointF(25, 45), QPointF(25, 14));
        p.drawLine(QPointF(49, 39), QPointF(49, 8));
        p.drawLine(QPointF(25, 14), QPointF(49, 8));
        break;
    case ResourceKind::Flash: {
        p.drawRoundedRect(QRectF(6, 6, 52, 52), 6, 6);
        p.setBrush(ink);
        const QPointF play[3] = {{24, 18}, {46, 32}, {24, 46}};
        p.drawPolygon(play, 3);
        break;
    }
    default: break;
    }
    return icon;
}

// The type icons of Flash movies, sounds and videos from the program folder,
// drawn ones where a file is missing.
QImage placeholderIcon(ResourceKind kind) {
    // Loaded once, at the first call, and kept until the program ends; an icon file replaced later
    // is not picked up. The order Flash, Sound, Video must match the indices in the switch below.
    static const std::array<QImage, 3> loaded = [] {
        QString folder;
        GetProgramFolder(folder);
        const QString base = folder + QStringLiteral("/Image/Interface/Neutrality/");
        const ResourceKind kinds[3] = {ResourceKind::Flash, ResourceKind::Sound, ResourceKind::Video};
        const QString names[3] = {QStringLiteral("swf.png"), QStringLiteral("audio.png"), QStringLiteral("video.png")};
        std::array<QImage, 3> icons;
        for (int i = 0; i < 3; ++i) {
            icons[size_t(i)] = QImage(base + names[i]);
            if (icons[size_t(i)].isNull()) icons[size_t(i)] = drawnIcon(kinds[i]);
        }
        return icons;
    }();
    switch (kind) {
    case ResourceKind::Flash: return loaded[0];
    case ResourceKind::Sound: return loaded[1];
    case ResourceKind::Video: return loaded[2];
    // Other kinds get a null image, which DrawPlaceholders skips, so a picture's cell stays empty
    // until its thumbnail arrives.
    default: return {};
    }
}

// The picture area of a cell: the cell less the name strip when names are shown.
QSize pictureAreaOf(const ThumbCellOptions& o) {
    // A 120 by 100 cell with names leaves 120 by 82. The height stays at least 1 even when the
    // cell is no taller than the strip.
    return QSize(o.cell.width(), std::max(1, o.cell.height() - (o.showNames ? kNameStrip : 0)));
}

// The thumbnail drawn into a cell's picture area, scaled to fit (never enlarged).
QImage renderCell(const QImage& thumb, const ThumbCellOptions& o) {
    QImage area(pictureAreaOf(o), QImage::Format_ARGB32_Premultiplied);
    area.fill(o.window);
    // A missing thumbnail still gives a filled picture, not a null one, so the cell counts as
    // having something to paint.
    if (thumb.isNull()) return area;
    // One pixel on each side is kept free for the cell's outline.
    const int aw = o.cell.width() - 2;
    const int ah = o.cell.height() - 2 - (o.showNames ? kNameStrip : 0);
    if (aw <= 0 || ah <= 0) return area;
    // The 1.0 keeps small thumbnails at their own size. A 200 by 100 thumbnail in a 102 by 120
    // cell with names has 100 by 100 to fit in, so the scale is 0.5 and it is drawn 100 by 50.
    const double scale = std::min({double(aw) / thumb.width(), double(ah) / thumb.height(), 1.0});
    const int dw = int(thumb.width() * scale), dh = int(thumb.height() * scale);
    const int left = 1 + std::abs((aw - dw) / 2);
    // Without vertical centring the thumbnail sits at the bottom of the area. For 50 rows in a
    // space of 100, top is 26 when centred and 51 otherwise.
    const int top = 1 + (o.centreVertically ? std::abs((ah - dh) / 2) : std::abs(ah - dh));
    QPainter p(&area);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(left, top, dw, dh), thumb);
    return area;
}

QString tempFolder() {
    QString folder;
    if (!GetAppDataFolder(folder)) folder = QDir::tempPath();
    // Creates the folder if needed, since the still is written here by another process.
    QDir().mkpath(folder);
    return folder;
}

} // namespace

// ---------------------------------------------------------------- layout and listing

QRect ThumbGridLayout::cell(int index, const QSize& cellSize) const {
    // Cells run row by row. With 4 columns of 100 by 80 cells and the grid at (3, 3), index 5 is
    // column 1, row 1, at (103, 83). The lower bound of 1 avoids a division by zero in a default
    // layout.
    const int c = std::max(1, columns);
    return QRect(grid.left() + (index % c) * cellSize.width(), grid.top() + (index / c) * cellSize.height(),
                 cellSize.width(), cellSize.height());
}

ThumbGridLayout LayoutThumbGrid(const QSize& client, const QSize& cellSize) {
    ThumbGridLayout l;
    // QRect's corner form includes both corners, hence the extra -1. The margin is 3 pixels, and
    // the 15 at the bottom are the 12 of the page bar plus 3. A 640 by 480 client gives a grid of
    // 634 by 462 and a bar starting at y 465.
    l.grid = QRect(QPoint(3, 3), QPoint(client.width() - 3 - 1, client.height() - 15 - 1));
    const int cw = std::max(1, cellSize.width()), ch = std::max(1, cellSize.height());
    // A client smaller than one cell still gets one column and one row, so callers can divide by
    // the counts.
    l.columns = std::max(1, (client.width() - 6) / cw);
    l.rows = std::max(1, (client.height() - 18) / ch);
    // The slot, picture and arrival vectors have kMaxPageSlots entries, so a page must not hold
    // more than that however large the window is.
    l.perPage = std::min(kMaxPageSlots, l.columns * l.rows);
    l.pageBar = QRect(l.grid.left(), l.grid.bottom() + 1, std::max(0, l.grid.width()), 12);
    return l;
}

int ThumbPageCount(int total, int perPage) {
    // An empty list counts as one page, so the bar reads 1/1 and page 0 stays valid.
    if (perPage <= 0 || total <= 0) return 1;
    // Rounds up: 24 entries at 24 per page are 1 page, 25 are 2.
    return (total + perPage - 1) / perPage;
}

QString ThumbPageBarText(int page, int pages) {
    // Pages are counted from 0 inside and shown from 1.
    return QStringLiteral(" %1/%2 ").arg(page + 1).arg(std::max(1, pages));
}

ResourceKind ListingKindOf(const QString& fileName) {
    const int dot = fileName.lastIndexOf(u'.');
    // The part after the last dot decides, so "a.b.png" counts as png. A name without a dot is
    // itself taken as the extension, and a name ending in a dot has none.
    const QString extension = dot < 0 ? fileName : fileName.mid(dot + 1);
    if (extension.isEmpty()) return ResourceKind::None;
    return ResourceKindOf(QStringLiteral(".") + extension);
}

QStringList ListFolderResources(const QString& folder, const QString& filter) {
    QStringList names;
    const QFileInfo info(folder);
    // A folder that cannot be read gives an empty list, which the grid shows as an empty page.
    if (!info.isDir() || !info.isReadable()) {
        qCInfo(thumbnailLog).noquote() << "folder" << folder << "cannot be listed";
        return names;
    }
    const QString wanted = filter.toLower();
    // Looks at the files of this folder alone, not its subfolders, and keeps them in the
    // iterator's order; nothing is sorted here.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        const QString name = it.fileName();
        if (ListingKindOf(name) == ResourceKind::None) continue;
        // Names keep their case on disk; they are compared in lower case.
        if (!wanted.isEmpty() && !name.toLower().contains(wanted)) continue;
        names.append(name);
    }
    return names;
}

QString WithFilePrefix(const QString& folder) {
    // A folder that already has the prefix passes unchanged, so Refresh can hand the stored folder
    // back to ShowFolder.
    if (folder.startsWith(QStringLiteral("file://"))) return folder;
    return QStringLiteral("file://") + QDir::fromNativeSeparators(folder);
}

QString WithoutFilePrefix(const QString& folder) {
    if (folder.startsWith(QStringLiteral("file:///"))) return folder.mid(7); // keeps the leading "/"
    if (folder.startsWith(QStringLiteral("file://"))) return folder.mid(7);
    return folder;
}

// ---------------------------------------------------------------- the still extractor

QStringList StillArguments(const QString& video, const QString& target) {
    // "file:" keeps names that start with "-" or a protocol ("concat:") plain files.
    return {QStringLiteral("-nostdin"), QStringLiteral("-i"), QStringLiteral("file:") + video,
            QStringLiteral("-r"), QStringLiteral("1"), QStringLiteral("-ss"), QStringLiteral("00:00:02"),
            QStringLiteral("-t"), QStringLiteral("00:00:03"), QStringLiteral("-update"), QStringLiteral("1"),
            QStringLiteral("file:") + target};
}

// The launcher blocks its thread until the program ends, so it is meant for the worker. It reports
// true just for a normal exit with code 0.
StillLauncher DefaultStillLauncher() {
    return [](const QString& program, const QStringList& arguments, const std::atomic<bool>& cancel) {
        QProcess process;
        process.setProgram(program);
        process.setArguments(arguments);
        // With null devices the program cannot wait for input, and its output does not pile up in
        // memory.
        process.setStandardInputFile(QProcess::nullDevice());
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start();
        if (!process.waitForStarted(10000)) {
            qCWarning(thumbnailLog).noquote() << "still extractor" << program << "did not start:" << process.errorString();
            return false;
        }
        // The steady clock keeps the time limit right when the system time is changed.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStillTimeoutMs);
        // Waits in steps of 20 ms so that a cancelled page ends soon. A false result can also mean
        // that the process has already ended, which the state check below tells apart.
        while (!process.waitForFinished(20)) {
            if (process.state() == QProcess::NotRunning) break;
            if (cancel.load() || std::chrono::steady_clock::now() >= deadline) {
                if (!cancel.load()) qCWarning(thumbnailLog).noquote() << "still extractor" << program << "stopped after"
                                                                      << kStillTimeoutMs / 1000 << "s";
                process.kill();
                // Gives the killed process time to end before the QProcess object is destroyed and
                // before the caller removes the target file.
                process.waitForFinished(5000);
                return false;
            }
        }
        // The exit code has meaning only after a normal exit, so both are checked.
        const bool ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
        if (!ok) qCInfo(thumbnailLog).noquote() << "still extractor ended with" << process.exitCode();
        return ok;
    };
}

// ---------------------------------------------------------------- one cell

ThumbCellResult CThumbnailWnd::MakeCell(const ThumbCellJob& job, const ThumbCellOptions& options,
                                        CResItemDataBase& cache, const QString& program, const StillLauncher& launcher,
                                        const QString& uniqueName, const std::atomic<bool>& cancel) {
    // Works from its arguments alone and touches no window state, which lets both the worker and
    // SelectedSlotSize call it on their own threads. The width and height returned describe the
    // resource, not the drawn thumbnail.
    ThumbCellResult r;
    QImage thumb;
    switch (job.kind) {
    case ResourceKind::Sound:
        // Sounds have no picture size, so a fixed one is reported. The image stays null, which
        // leaves the sound icon on the cell.
        r.width = 50;
        r.height = 30;
        return r;
    case ResourceKind::Flash:
        // Set before the call, which takes both by reference, so they serve as the starting values
        // for the movie's size. The Flash icon stays on the cell here too.
        r.width = 320;
        r.height = 240;
        CSWFFile::GetMovieSize(job.path, r.width, r.height);
        return r;
    case ResourceKind::Picture:
        // With caching off the cache is neither read nor written, and the thumbnail is made from
        // the file each time.
        if (!options.cachePictures) {
            thumb = CImageConvertTool::MakeThumbnailImage(job.path, r.width, r.height);
            break;
        }
        // A hit supplies both the thumbnail and the size of the resource, so the file need not be
        // decoded again.
        if (cache.LoadThumbnail(job.path, thumb, r.width, r.height)) break;
        thumb = CImageConvertTool::MakeThumbnailImage(job.path, r.width, r.height);
        if (!thumb.isNull() && !cache.SaveThumbnail(thumb, job.path, r.width, r.height))
            qCInfo(thumbnailLog).noquote() << "thumbnail of" << job.path << "not stored";
        break;
    case ResourceKind::Video: {
        // The size reported when there is neither a cached thumbnail nor a still.
        r.width = 320;
        r.height = 240;
        if (cache.LoadThumbnail(job.path, thumb, r.width, r.height)) break;
        if (program.isEmpty()) {
            qCInfo(thumbnailLog).noquote() << "no still extractor for" << job.path;
            break;
        }
        // The name is unique to each grid window, so two grids extracting at the same time do not
        // overwrite each other's still. Within one grid the videos follow one another and can
        // share it.
        const QString target = tempFolder() + QStringLiteral("/VDO_%1.jpg").arg(uniqueName);
        // A file left from an earlier run must not be taken for this video's still if the
        // extractor writes nothing.
        QFile::remove(target);
        const bool ran = launcher && launcher(program, StillArguments(job.path, target), cancel);
        QImage still;
        // A still from a cancelled run is not read; the file is removed on the next line in either
        // case.
        if (ran && !cancel.load()) still.load(target, "JPEG");
        QFile::remove(target);
        if (still.isNull()) {
            qCInfo(thumbnailLog).noquote() << "no still of" << job.path;
            break;
        }
        // The size comes from the full still, before it is scaled down, and is stored in the cache
        // along with the smaller thumbnail.
        r.width = still.width();
        r.height = still.height();
        thumb = still.scaled(ThumbnailSizeOf(still.size()), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (!cache.SaveThumbnail(thumb, job.path, r.width, r.height))
            qCInfo(thumbnailLog).noquote() << "thumbnail of" << job.path << "not stored";
        break;
    }
    default: return r;
    }
    // Reached by pictures and videos, including those that failed, for which thumb is null.
    r.image = renderCell(thumb, options);
    return r;
}

// ---------------------------------------------------------------- the worker

class CThumbnailWorker : public QThread {
public:
    explicit CThumbnailWorker(CThumbnailWnd* grid) : m_grid(grid) { setObjectName(QStringLiteral("thumbnail grid")); }

    // Hands a page to the thread and returns at once. The page takes the place of one not yet
    // taken up, so the caller ends the previous page first with cancelAndJoin.
    void post(quint64 generation, std::vector<ThumbCellJob> jobs, ThumbCellOptions options, QString program,
              StillLauncher launcher, QString uniqueName) {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_generation = generation;
        m_jobs = std::move(jobs);
        m_options = options;
        m_program = std::move(program);
        m_launcher = std::move(launcher);
        m_uniqueName = std::move(uniqueName);
        // Clears the flag left by the last cancel; otherwise the new page would end before its
        // first cell.
        m_cancel = false;
        m_busy = true;
        m_pending = true;
        m_wake.notify_all();
    }
    // Asks the page to end after the current cell and waits until it has.
    bool cancelAndJoin(std::chrono::milliseconds limit) {
        std::unique_lock<std::mutex> hold(m_lock);
        if (m_pending) {
            // The page was never taken up: nothing runs.
            m_pending = false;
            m_busy = false;
            return true;
        }
        m_cancel = true;
        // The wait releases the lock while it sleeps, which run needs in order to clear m_busy.
        // The result is false if the page is still running when the limit is reached.
        return m_idle.wait_for(hold, limit, [this] { return !m_busy; });
    }
    void stop() {
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            m_stop = true;
            m_cancel = true;
            m_wake.notify_all();
        }
        // Called after the lock is released, since run must take it to see m_stop; waiting inside
        // the block would deadlock.
        wait();
    }
    bool busy() const {
        const std::lock_guard<std::mutex> hold(m_lock);
        return m_busy;
    }

protected:
    void run() override {
        CResItemDataBase cache; // the worker's own: the cache is used by one thread at a time
        for (;;) {
            std::vector<ThumbCellJob> jobs;
            ThumbCellOptions options;
            QString program, uniqueName;
            StillLauncher launcher;
            quint64 generation = 0;
            {
                std::unique_lock<std::mutex> hold(m_lock);
                // The condition is tested before sleeping, so a page posted before the thread gets
                // here is not missed, and a spurious wake-up does no harm.
                m_wake.wait(hold, [this] { return m_stop || m_pending; });
                // Stopping comes before a pending page, which is then not started.
                if (m_stop) return;
                m_pending = false;
                // The page is moved out under the lock and worked on without it, so the window can
                // post or cancel while a cell is being made.
                jobs = std::move(m_jobs);
                options = m_options;
                program = m_program;
                launcher = m_launcher;
                uniqueName = m_uniqueName;
                generation = m_generation;
            }
            for (const ThumbCellJob& job : jobs) {
                if (m_cancel.load()) break;
                ThumbCellResult cell = CThumbnailWnd::MakeCell(job, options, cache, program, launcher, uniqueName, m_cancel);
                // Tested again because a cancel during MakeCell may leave an incomplete cell,
                // which should not be shown.
                if (m_cancel.load()) break;
                CThumbnailWnd* grid = m_grid;
                const int index = job.index;
                // Widgets may be used only on the user-interface thread, so the call is queued
                // there. Qt discards queued calls when the grid they are aimed at is destroyed.
                QMetaObject::invokeMethod(
                    grid,
                    [grid, generation, index, cell = std::move(cell)] {
                        grid->cellArrived(generation, index, cell.image, cell.width, cell.height);
                    },
                    Qt::QueuedConnection);
            }
            {
                const std::lock_guard<std::mutex> hold(m_lock);
                if (!m_pending) m_busy = false; // a page posted meanwhile keeps it busy
                m_idle.notify_all();
            }
            CThumbnailWnd* grid = m_grid;
            // Queued after the page's cells, so it arrives behind them. It is also sent for a
            // cancelled page, and the generation then tells the grid to ignore it.
            QMetaObject::invokeMethod(grid, [grid, generation] { grid->workerIdle(generation); }, Qt::QueuedConnection);
        }
    }

private:
    CThumbnailWnd* m_grid;
    // Guards the members below except m_cancel.
    mutable std::mutex m_lock;
    // m_wake tells the thread of a new page or a stop; m_idle tells cancelAndJoin that a page has
    // ended.
    std::condition_variable m_wake, m_idle;
    std::vector<ThumbCellJob> m_jobs;
    ThumbCellOptions m_options;
    QString m_program, m_uniqueName;
    StillLauncher m_launcher;
    quint64 m_generation = 0;
    bool m_pending = false, m_busy = false, m_stop = false;
    // Atomic because the thread and the launcher read it between steps without holding the lock.
    std::atomic<bool> m_cancel{false};
};

// ---------------------------------------------------------------- the grid window

CThumbnailWnd::CThumbnailWnd(QWidget* parent)
    : CDoubleDCBufferWnd(parent), m_slots(kMaxPageSlots), m_pictures(kMaxPageSlots), m_arrived(kMaxPageSlots, false),
      m_launcher(DefaultStillLauncher()) {
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, moves would arrive only while a button is held, and the hover frame could
    // not follow the pointer.
    setMouseTracking(true);
    // Becomes part of the file name of this window's video stills.
    m_uniqueName = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    m_tooltip = new CDoubleDCBufferWnd(this);
    m_tooltip->setBackgroundColour(QColor(254, 247, 127));
    m_tooltip->setGeometry(QRect());
    m_tooltip->hide();
    // The drag window: a translucent tool window that follows the pointer.
    m_drag = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                      Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput |
                                      Qt::X11BypassWindowManagerHint);
    m_drag->setAttribute(Qt::WA_ShowWithoutActivating);
    m_drag->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_drag->setWindowOpacity(180.0 / 255.0);
    m_drag->setCursor(Qt::PointingHandCursor);
    // Makes the window paint its palette's Window brush, which carries the picture of the dragged
    // cell.
    m_drag->setAutoFillBackground(true);
    m_layout = LayoutThumbGrid(size(), m_cell);
    m_worker = std::make_unique<CThumbnailWorker>(this);
    m_worker->start();
}

CThumbnailWnd::~CThumbnailWnd() {
    // The thread holds a pointer to this window, so it must have ended before any member goes.
    m_worker->stop();
    // The drag window was created without a parent, so it has to be deleted here.
    delete m_drag;
}

void CThumbnailWnd::setStillLauncher(StillLauncher launcher) { m_launcher = std::move(launcher); }
void CThumbnailWnd::setStillProgram(const QString& program) {
    m_program = program;
    // Marks even an empty path as chosen, so startWorker does not search for a program; videos not
    // in the cache then get no still.
    m_programSet = true;
}

bool CThumbnailWnd::busy() const { return !m_idle; }

// Ends the page being made, blocking the user-interface thread for up to 5 seconds. Call it before
// changing the entries, layout or slots that the page was built from.
void CThumbnailWnd::cancelWorker() {
    if (m_idle) return;
    if (!m_worker->cancelAndJoin(std::chrono::seconds(5)))
        qCWarning(thumbnailLog) << "thumbnail worker did not stop within 5 s; its page is dropped";
    // Cells and the idle report of the old page that are still queued are dropped.
    ++m_generation;
    // Set here because the old page's own idle report now has an outdated generation. No pageDrawn
    // signal follows for that page.
    m_idle = true;
}

// Taken on the user-interface thread as a copy, so the worker does not read the window's settings
// or palette.
ThumbCellOptions CThumbnailWnd::cellOptions() const {
    ThumbCellOptions o;
    o.cell = m_cell;
    o.showNames = showNames;
    o.cachePictures = cachePictures;
    o.centreVertically = centreVertically;
    o.window = palette().color(QPalette::Base);
    return o;
}

ThumbCellJob CThumbnailWnd::jobOf(int index) const {
    ThumbCellJob job;
    job.index = index;
    job.path = GetFolderPath() + m_slots[size_t(index)].fileName;
    job.kind = ListingKindOf(m_slots[size_t(index)].fileName);
    return job;
}

void CThumbnailWnd::startWorker() {
    std::vector<ThumbCellJob> jobs;
    jobs.reserve(size_t(m_filled));
    for (int i = 0; i < m_filled; ++i) jobs.push_back(jobOf(i));
    // The search runs once, for the first page that needs the worker, and is skipped if a program
    // was set.
    if (!m_programSet) {
        QString folder;
        GetProgramFolder(folder);
        m_program = ScreenRecorder::findProgram(QString(), folder);
        m_programSet = true;
    }
    m_idle = false;
    // The generation goes up with each page posted and comes back with its cells and its idle
    // report.
    m_worker->post(++m_generation, std::move(jobs), cellOptions(), m_program, m_launcher, m_uniqueName);
}

void CThumbnailWnd::cellArrived(quint64 generation, int index, const QImage& image, int width, int height) {
    // Drops cells of an earlier page, whose index would now name a different entry.
    if (generation != m_generation || index < 0 || index >= m_filled) return;
    m_slots[size_t(index)].width = width;
    m_slots[size_t(index)].height = height;
    m_pictures[size_t(index)] = image;
    // A slot is counted once even if its picture arrives again.
    if (!m_arrived[size_t(index)]) ++m_drawn;
    m_arrived[size_t(index)] = true;
    // Sounds and Flash movies bring a size but no picture; their icon is already in the buffer.
    if (image.isNull()) return;
    // Paints this one cell straight into the buffer, which is cheaper than redrawing the whole
    // page for each arrival.
    QImage& buffer = MutableBuffer();
    if (buffer.isNull()) return;
    QPainter painter(&buffer);
    paintCellPicture(painter, index);
    const QRect cell = m_layout.cell(index, m_cell);
    // The new picture has covered parts of the frames, so they are drawn over it again.
    if (index == m_selected) DrawCellFrame(painter, index, kSelection, 2);
    if (index == m_hover) DrawCellFrame(painter, index, kHover, 1);
    update(cell);
}

void CThumbnailWnd::workerIdle(quint64 generation) {
    if (generation != m_generation) return;
    m_idle = true;
    Redraw();
    emit pageDrawn();
}

void CThumbnailWnd::ShowFolder(const QString& folder, const QString& filter) {
    cancelWorker();
    // Kept with its prefix; GetFolderPath removes it again where a plain path is needed.
    m_folder = WithFilePrefix(folder);
    m_items.clear();
    const QStringList names = ListFolderResources(WithoutFilePrefix(m_folder), filter);
    m_items.reserve(size_t(names.size()));
    // Sizes start at 0 by 0 and are filled in per slot when the cell arrives, not in this list.
    for (const QString& name : names) m_items.push_back(CResItem{name, 0, 0, {}, {}});
    m_layout = LayoutThumbGrid(size(), m_cell);
    ShowPage(0);
}

// Lists the folder again without a filter and returns to the first page.
void CThumbnailWnd::Refresh() { ShowFolder(m_folder, QString()); }

// Starts a list made by the caller: ClearItems, then AddItem for each entry, then ShowItems. Until
// ShowItems runs, the slots still hold the old page.
void CThumbnailWnd::ClearItems() {
    cancelWorker();
    m_items.clear();
}

void CThumbnailWnd::AddItem(const QString& fileName, const QString& key, const QString& caption) {
    m_items.push_back(CResItem{fileName, 0, 0, key, caption});
}

void CThumbnailWnd::ShowItems(const QString& folder) {
    cancelWorker();
    // The folder is not listed here; it is put before the added file names to build their paths.
    m_folder = WithFilePrefix(folder);
    m_layout = LayoutThumbGrid(size(), m_cell);
    ShowPage(0);
}

void CThumbnailWnd::FillPageSlots() {
    for (CResItem& s : m_slots) s = CResItem{};
    std::fill(m_pictures.begin(), m_pictures.end(), QImage());
    std::fill(m_arrived.begin(), m_arrived.end(), false);
    // An empty list makes DrawPlaceholders lay out the names again for the new page.
    m_nameTexts.clear();
    m_drawn = 0;
    m_filled = 0;
    // With 24 per page, page 2 starts at entry 48. The conversion comes before the multiplication,
    // so the product is not limited to the range of int.
    const qsizetype from = qsizetype(m_page) * m_layout.perPage;
    for (qsizetype i = from; i < qsizetype(m_items.size()) && m_filled < std::min(m_layout.perPage, kMaxPageSlots);
         ++i, ++m_filled) {
        const CResItem& item = m_items[size_t(i)];
        m_slots[size_t(m_filled)] = CResItem{item.fileName, 0, 0, item.key, item.caption};
    }
}

void CThumbnailWnd::ShowPage(int index) {
    cancelWorker();
    // Requests out of range are moved to the nearest page: -1 becomes 0, and 9 of 3 pages becomes
    // 2.
    m_page = std::clamp(index, 0, std::max(0, pageCount() - 1));
    FillPageSlots();
    // The selection is a slot number, so it would point at another entry on the new page.
    m_selected = -1;
    // Drawn before the worker starts, so outlines, names and icons show while the thumbnails are
    // still being made.
    Redraw();
    // With nothing to make, pageDrawn is sent before this call returns; otherwise workerIdle sends
    // it later.
    if (drawThumbnails && m_filled > 0) startWorker();
    else emit pageDrawn();
}

void CThumbnailWnd::NextPage() {
    if (m_items.empty()) return;
    // On the last page this shows the same page again, which clears the selection and makes its
    // cells anew.
    ShowPage(std::min(m_page + 1, pageCount() - 1));
}

void CThumbnailWnd::PreviousPage() {
    if (m_items.empty()) return;
    ShowPage(std::max(m_page - 1, 0));
}

void CThumbnailWnd::LastPage() {
    if (m_items.empty()) return;
    ShowPage(pageCount() - 1);
}

QString CThumbnailWnd::GetFolderPath() const {
    QString folder = WithoutFilePrefix(m_folder);
    if (!folder.endsWith(u'/')) folder += u'/';
    return folder;
}

void CThumbnailWnd::GetSelectedItemPath(QString& path) const {
    // Without a selection the caller's path is left as it was.
    if (m_selected < 0 || m_selected >= m_filled) return;
    path = GetFolderPath() + m_slots[size_t(m_selected)].fileName;
}

QSize CThumbnailWnd::SelectedSlotSize() {
    if (m_selected < 0 || m_selected >= m_filled) return {};
    CResItem& s = m_slots[size_t(m_selected)];
    // While the worker is busy the slot's present size is returned, which is 0 by 0 until its cell
    // arrives.
    if (!m_arrived[size_t(m_selected)] && m_idle) {
        // Made here on the user-interface thread while the worker is idle; a
        // video is not sent to the still extractor (its size stays 320 by 240
        // unless the cache knows it).
        const ThumbCellJob job = jobOf(m_selected);
        // MakeCell needs a cancel flag; this one stays false.
        static const std::atomic<bool> never{false};
        // Uses the window's own cache object, not the worker's. The empty program makes MakeCell
        // skip the extractor.
        const ThumbCellResult cell = MakeCell(job, cellOptions(), m_cache, QString(), StillLauncher(), m_uniqueName, never);
        s.width = cell.width;
        s.height = cell.height;
        m_pictures[size_t(m_selected)] = cell.image;
        // Later calls for this slot then return the stored size without making the cell again.
        m_arrived[size_t(m_selected)] = true;
        ++m_drawn;
        Redraw();
    }
    return QSize(s.width, s.height);
}

QString CThumbnailWnd::pageBarText() const { return ThumbPageBarText(m_page, pageCount()); }

// ---------------------------------------------------------------- drawing

void CThumbnailWnd::DrawBuffer(QPainter& painter) {
    // The buffer was filled with the background just before.
    DrawFrame(rect(), painter);
    // The order matters: placeholders first, pictures over the icons, frames on top of both.
    DrawPlaceholders(painter);
    for (int i = 0; i < m_filled; ++i)
        if (!m_pictures[size_t(i)].isNull()) paintCellPicture(painter, i);
    if (m_selected >= 0) DrawCellFrame(painter, m_selected, kSelection, 2);
    // The hover slot is kept across page changes, so it may lie beyond the entries of a shorter
    // page.
    if (m_hover >= 0 && m_hover < m_filled) DrawCellFrame(painter, m_hover, kHover, 1);
    // The selected entry's caption comes before that of the hovered one; -1 means there is none to
    // show.
    const int shown = m_selected >= 0 ? m_selected : (m_hover >= 0 && m_hover < m_filled ? m_hover : -1);
    if (captionInPageBar && shown >= 0) {
        const CResItem& s = m_slots[size_t(shown)];
        const QString caption = s.caption.isEmpty() ? s.fileName : s.caption;
        const QRect bar = m_layout.pageBar.adjusted(2, 0, -80, 0);
        if (bar.width() > 0) {
            painter.setPen(Qt::black);
            painter.drawText(bar, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(painter.font()).elidedText(caption, Qt::ElideRight, bar.width()));
        }
    }
}

void CThumbnailWnd::DrawPageBar(QPainter& painter) {
    const QRect bar = m_layout.pageBar;
    if (bar.width() <= 0) return;
    painter.fillRect(bar, kPageBar);
    painter.setPen(Qt::black);
    painter.drawText(bar, Qt::AlignCenter | Qt::TextSingleLine, pageBarText());
    painter.setPen(QPen(kOutline, 1));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so 1 is taken
    // off to stay inside the bar.
    painter.drawRect(bar.adjusted(0, 0, -1, -1));
}

void CThumbnailWnd::DrawPlaceholders(QPainter& painter) {
    DrawPageBar(painter);
    painter.setPen(QPen(kOutline, 1));
    painter.setBrush(Qt::NoBrush);
    for (int i = 0; i < m_filled; ++i) painter.drawRect(m_layout.cell(i, m_cell).adjusted(0, 0, -1, -1));
    if (showNames) {
        // The names are laid out once per page (elided to the strip) and only drawn here.
        if (int(m_nameTexts.size()) != m_filled) prepareNames(painter.font());
        painter.setPen(Qt::black);
        for (int i = 0; i < m_filled; ++i) {
            const QRect cell = m_layout.cell(i, m_cell);
            // bottom() is the last row inside the cell, so the + 1 makes the strip end exactly
            // there, 18 rows high.
            const QRect strip(cell.left() + 2, cell.bottom() - kNameStrip + 1, cell.width() - 4, kNameStrip);
            const QSizeF size = m_nameTexts[size_t(i)].size();
            painter.drawStaticText(QPointF(strip.left() + (strip.width() - size.width()) / 2,
                                           strip.top() + (strip.height() - size.height()) / 2),
                                   m_nameTexts[size_t(i)]);
        }
    }
    for (int i = 0; i < m_filled; ++i) {
        const QImage icon = placeholderIcon(ListingKindOf(m_slots[size_t(i)].fileName));
        if (icon.isNull()) continue;
        const QRect cell = m_layout.cell(i, m_cell);
        // Leaves 22 rows free at the bottom, the 18 of the name strip and 4 more. The icon is
        // stretched to this rectangle without keeping its proportions.
        painter.drawImage(QRect(QPoint(cell.left() + 5, cell.top() + 5), QPoint(cell.right() - 4, cell.bottom() - 22)), icon);
    }
}

void CThumbnailWnd::prepareNames(const QFont& font) {
    const QFontMetrics metrics(font);
    // Must match the strip width in DrawPlaceholders, or names would run over the cell's edge or
    // be cut too early.
    const int width = std::max(1, m_cell.width() - 4);
    m_nameTexts.clear();
    m_nameTexts.reserve(size_t(m_filled));
    for (int i = 0; i < m_filled; ++i) {
        QStaticText text(metrics.elidedText(m_slots[size_t(i)].fileName, Qt::ElideRight, width));
        // Keeps a file name that looks like markup, such as "<b>a", from being shown as rich text.
        text.setTextFormat(Qt::PlainText);
        text.prepare(QTransform(), font);
        m_nameTexts.push_back(std::move(text));
    }
}

void CThumbnailWnd::paintCellPicture(QPainter& painter, int index) {
    const QRect cell = m_layout.cell(index, m_cell);
    painter.drawImage(cell.topLeft(), m_pictures[size_t(index)]);
    painter.setPen(QPen(kOutline, 1));
    painter.setBrush(Qt::NoBrush);
    // The picture is as wide as the cell and covers the outline drawn with the placeholders, so
    // the outline is drawn again.
    painter.drawRect(cell.adjusted(0, 0, -1, -1));
}

void CThumbnailWnd::DrawCellFrame(QPainter& painter, int index, const QColor& colour, int inset) {
    if (index < 0 || index >= m_filled) return;
    const QRect cell = m_layout.cell(index, m_cell).adjusted(inset, inset, -inset - 1, -inset - 1);
    painter.setPen(QPen(colour, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(cell);
}

// ---------------------------------------------------------------- mouse and keys

int CThumbnailWnd::HitTest(const QPoint& p) const {
    if (!m_layout.grid.contains(p)) return -1;
    const int column = (p.x() - m_layout.grid.left()) / std::max(1, m_cell.width());
    const int row = (p.y() - m_layout.grid.top()) / std::max(1, m_cell.height());
    // Space left over at the right or bottom belongs to no cell. With 6 columns of 100 in a grid
    // 634 wide, offset 620 gives column 6, which would otherwise count as the first cell of the
    // next row.
    if (column >= m_layout.columns || row >= m_layout.rows) return -1;
    const int index = row * m_layout.columns + column;
    // Places after the last entry of a partly filled page give -1.
    return index < m_filled ? index : -1;
}

bool CThumbnailWnd::overPageBar(const QPoint& p) const { return m_layout.pageBar.contains(p); }

void CThumbnailWnd::resizeEvent(QResizeEvent* event) {
    CDoubleDCBufferWnd::resizeEvent(event);
    cancelWorker();
    m_layout = LayoutThumbGrid(size(), m_cell);
    // The number of cells per page may have changed, so old page numbers no longer fit and the
    // grid starts again at the first page.
    ShowPage(0);
}

void CThumbnailWnd::mousePressEvent(QMouseEvent* event) {
    m_pressed = true;
    // Remembered so that a drag can start from the pressed cell even when the first move event
    // comes from outside it.
    m_pressPoint = event->position().toPoint();
    m_pressedIndex = HitTest(m_pressPoint);
    event->accept();
}

void CThumbnailWnd::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const bool button = event->buttons() & (Qt::LeftButton | Qt::RightButton);
    // The first move with a button held starts the drag; there is no minimum distance.
    if (button && m_pressed && !m_dragging) {
        int index = HitTest(at);
        QPoint grabbed = at;
        // A quick first move may already be over the next cell: the entry
        // pressed is the one dragged, held where it was pressed.
        if (m_pressedIndex >= 0 && m_pressedIndex < m_filled && index != m_pressedIndex) {
            index = m_pressedIndex;
            grabbed = m_pressPoint;
        }
        if (index < 0) return;
        m_dragging = true;
        m_selected = index;
        m_tooltip->hide();
        const QRect cell = m_layout.cell(index, m_cell);
        // Keeps the pointer at the same spot of the cell during the drag: grabbed at (30, 20) with
        // the pointer at (500, 400), the drag window is placed at (470, 380).
        m_grabOffset = grabbed - cell.topLeft();
        Redraw();
        // The cell's picture (inset by 2) travels in the drag window.
        QImage picture(cell.size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(backgroundColour());
        {
            // The inner block ends the painter before the image is turned into a pixmap.
            QPainter p(&picture);
            p.drawImage(QPoint(2, 2), GetBuffer(), cell.adjusted(2, 2, -2, -2));
        }
        QPalette pal = m_drag->palette();
        pal.setBrush(QPalette::Window, QBrush(QPixmap::fromImage(picture)));
        m_drag->setPalette(pal);
        m_drag->setFixedSize(cell.size());
        m_drag->move(event->globalPosition().toPoint() - m_grabOffset);
        m_drag->show();
        setCursor(Qt::PointingHandCursor);
        return;
    }
    if (button && m_dragging) {
        m_drag->move(event->globalPosition().toPoint() - m_grabOffset);
        return;
    }
    const int index = HitTest(at);
    // Leaving the cells keeps the last hover slot; the frame moves only when another cell is
    // entered.
    if (index >= 0 && index != m_hover) {
        m_hover = index;
        Redraw();
    }
    // A move without a button while dragging means the release did not arrive here. The drag ends
    // and no drop is reported.
    if (m_dragging) EndDrag();
}

void CThumbnailWnd::EndDrag() {
    m_dragging = false;
    m_drag->hide();
    unsetCursor();
}

void CThumbnailWnd::mouseReleaseEvent(QMouseEvent* event) {
    m_drag->hide();
    const QPoint at = event->position().toPoint();
    const int index = HitTest(at);
    // A release over a cell counts as a click on that cell, even at the end of a drag that began
    // on another one.
    if (index >= 0 && m_pressed) {
        m_dragging = false;
        unsetCursor();
        m_selected = index;
        Redraw();
        m_pressed = false;
        postToParent(WM_THUMB_ITEMCLICK);
        return;
    }
    m_pressed = false;
    if (m_dragging) {
        EndDrag();
        // Stored before the event is posted, so the point is ready when the parent handles the
        // drop.
        m_dropPoint = event->globalPosition().toPoint();
        // A drop is reported only outside the grid and on the monitor that holds the grid's
        // top-left corner.
        if (!rect().contains(mapFromGlobal(m_dropPoint)) && GetWindowMonitor() == GetCursorMonitor(m_dropPoint))
            postToParent(WM_THUMB_ITEMDROP);
    }
}

void CThumbnailWnd::mouseDoubleClickEvent(QMouseEvent* event) {
    EndDrag();
    const QPoint at = event->position().toPoint();
    const int index = HitTest(at);
    if (index >= 0) {
        m_selected = index;
        Redraw();
        // With the built-in dialog this returns after the dialog has closed, so the double-click
        // event is posted after that.
        OpenPreview();
        postToParent(WM_THUMB_ITEMDBLCLK);
    } else if (overPageBar(at)) {
        // A double click on the page bar deletes the folder's cache; the page on screen is left as
        // it is.
        CResItemDataBase::DeleteFolderCache(GetFolderPath());
    }
}

void CThumbnailWnd::keyReleaseEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: OpenPreview(); break;
    case Qt::Key_PageUp:
    case Qt::Key_Left:
    case Qt::Key_Up: PreviousPage(); break;
    case Qt::Key_PageDown:
    case Qt::Key_Right:
    case Qt::Key_Down: NextPage(); break;
    case Qt::Key_End: LastPage(); break;
    case Qt::Key_Home: ShowPage(0); break;
    // Unhandled keys go to the base class and return early, so they are not marked as accepted
    // here.
    default: CDoubleDCBufferWnd::keyReleaseEvent(event); return;
    }
    event->accept();
}

bool CThumbnailWnd::event(QEvent* event) {
    // Lets another object end a drag by sending this event; the window then hides the drag picture
    // and restores the cursor.
    if (event->type() == ThumbGridEvent::typeOf(WM_THUMB_ENDDRAG)) {
        EndDrag();
        return true;
    }
    return CDoubleDCBufferWnd::event(event);
}

void CThumbnailWnd::postToParent(int message) {
    // Posted, not sent, so the parent acts after the mouse handler has returned. Qt deletes the
    // event after delivery, and a grid without a parent posts nothing.
    if (QWidget* parent = parentWidget()) QCoreApplication::postEvent(parent, new ThumbGridEvent(message));
}

void CThumbnailWnd::OpenPreview() {
    if (!previewOnDoubleClick || m_selected < 0) return;
    QString path;
    GetSelectedItemPath(path);
    const win::ScreenInfo& screens = win::currentScreenInfo();
    // The preview goes to the screen holding the grid's top-left corner, or to the primary screen
    // if that corner is on none.
    QRect display = screens.primaryScreen();
    QRect holding;
    if (screens.screenAt(mapToGlobal(QPoint(0, 0)), &holding)) display = holding;
    // A handler set by the owner takes the place of the built-in dialog.
    if (openPreview) {
        openPreview(display, path);
        return;
    }
    CResPlayerDialog dialog(display, this, path);
    dialog.exec();
}

// Screens other than the primary one, in the provider's order, are 1, 2, ...;
// the primary screen and points on no screen are 0.
static int monitorOf(const QPoint& p) {
    int n = 0;
    for (const win::ScreenGeometry& s : win::currentScreenInfo().screens()) {
        if (s.primary) continue;
        // Counted before the test, so numbers start at 1. For screens A, B (primary) and C, a
        // point on A gives 1, on C 2 and on B 0.
        ++n;
        if (s.geometry.contains(p)) return n;
    }
    return 0;
}

// The top-left corner decides, even when the window reaches across two screens.
int CThumbnailWnd::GetWindowMonitor() const { return monitorOf(mapToGlobal(QPoint(0, 0))); }
int CThumbnailWnd::GetCursorMonitor(const QPoint& global) const { return monitorOf(global); }

} // namespace kp::frame
