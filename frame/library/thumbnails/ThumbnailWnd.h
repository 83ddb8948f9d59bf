// The thumbnail grid: the resources of one folder (pictures, videos, sounds,
// Flash movies) as pages of fixed-size cells with a thumbnail and the file
// name. The user-interface thread draws outlines, names and type icons at
// once; one worker thread per grid then makes the cell pictures one after the
// other (from the folder's thumbnail cache, or made and stored there) and
// hands each over by queued signal; only the user-interface thread paints the
// window's buffer. Clicks, drops and double-clicks reach the parent window as
// posted grid events (ThumbGridEvent) with the message numbers below.
#pragma once

#include "frame/library/thumbnails/DoubleDCBufferWnd.h"
#include "frame/library/thumbnails/ResItemDataBase.h"
#include "frame/library/thumbnails/ResourceKinds.h"

#include <QEvent>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QStaticText>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace kp::frame {

// Grid messages to the parent window.
constexpr int WM_THUMB_ITEMCLICK = 2047;  // an entry was clicked and is now selected
constexpr int WM_THUMB_ITEMDROP = 2049;   // the selected entry was dropped outside the grid, on its screen
constexpr int WM_THUMB_ENDDRAG = 2050;    // ends a drag (accepted by the grid)
constexpr int WM_THUMB_ITEMDBLCLK = 2051; // an entry was double-clicked (after its preview)

// The posted event of a grid message; its type is QEvent::User + message.
class ThumbGridEvent : public QEvent {
public:
    explicit ThumbGridEvent(int message) : QEvent(typeOf(message)), m_message(message) {}
    static QEvent::Type typeOf(int message) { return QEvent::Type(QEvent::User + message); }
    int message() const { return m_message; }

private:
    int m_message;
};

// The largest number of cells of a page.
constexpr int kMaxPageSlots = 512;
// How long the still extractor may run for one video.
constexpr int kStillTimeoutMs = 120000;

// One entry of the grid.
struct CResItem {
    QString fileName; // the name within the grid's folder, as the folder listing gave it
    int width = 0;    // the resource's pixel size; set on the page slots when the cell is drawn
    int height = 0;
    QString key;      // free text of views that fill the grid themselves
    QString caption;  // shown in the page bar; the file name when empty
};

// Where the cells of a client area lie.
struct ThumbGridLayout {
    QRect grid;    // the client less 3 on the left, top and right, bottom 15 above the client's
    QRect pageBar; // 12 pixels below the grid, across its width
    int columns = 1, rows = 1, perPage = 1;
    QRect cell(int index, const QSize& cellSize) const;
};
ThumbGridLayout LayoutThumbGrid(const QSize& client, const QSize& cellSize);
// The number of pages that holds `total` entries (1 when none fit a page or there are none).
int ThumbPageCount(int total, int perPage);
// The text of the page bar: " page/pages " (1-based).
QString ThumbPageBarText(int page, int pages);
// What a listed file is by its extension: the text after the last full stop,
// the whole name when it has none (so a file named "gif" is a picture).
ResourceKind ListingKindOf(const QString& fileName);
// The folder's resource files whose lower-case name contains the lower-case
// filter, in the order the file system returns them; empty (with a log line)
// for a folder that cannot be read.
QStringList ListFolderResources(const QString& folder, const QString& filter);
// A folder as the grid keeps it ("file://" and an absolute path) and back.
QString WithFilePrefix(const QString& folder);
QString WithoutFilePrefix(const QString& folder);

// Runs the still extractor: the program with its arguments (no shell), stopped
// when `cancel` is set or after kStillTimeoutMs; true when it ended with 0.
using StillLauncher = std::function<bool(const QString& program, const QStringList& arguments,
                                         const std::atomic<bool>& cancel)>;
StillLauncher DefaultStillLauncher();
// The arguments that write one still from the third second of a video.
QStringList StillArguments(const QString& video, const QString& target);

// What the worker needs to make one cell picture.
struct ThumbCellJob {
    int index = 0;
    QString path; // the full path of the file
    ResourceKind kind = ResourceKind::None;
};
struct ThumbCellOptions {
    QSize cell{80, 98};
    bool showNames = true;
    bool cachePictures = true;
    bool centreVertically = false;
    QColor window{Qt::white};
};
// The picture area of one cell and the resource's pixel size, made (or read
// from the cache) the way the worker does; `image` stays null when there is no
// thumbnail (sounds, Flash movies, unreadable files).
struct ThumbCellResult {
    QImage image;
    int width = 0, height = 0;
};

class CThumbnailWorker;

class CThumbnailWnd : public CDoubleDCBufferWnd {
    Q_OBJECT
public:
    explicit CThumbnailWnd(QWidget* parent = nullptr);
    ~CThumbnailWnd() override;

    // Lists the folder (with or without "file://") through the filter and shows page 0.
    void ShowFolder(const QString& folder, const QString& filter);
    void Refresh();
    void ClearItems();
    void AddItem(const QString& fileName, const QString& key, const QString& caption);
    void ShowItems(const QString& folder);
    void ShowPage(int index);
    void NextPage();
    void PreviousPage();
    void LastPage();
    // The folder without "file://", with a trailing "/".
    QString GetFolderPath() const;
    // The folder plus the selected entry's file name; `path` is untouched without a selection.
    void GetSelectedItemPath(QString& path) const;
    // Ends a drag: the drag window goes, the saved cursor comes back.
    void EndDrag();

    QSize cellSize() const { return m_cell; }
    void setCellSize(const QSize& s) { m_cell = s; }
    int selectedIndex() const { return m_selected; }
    int currentPage() const { return m_page; }
    int perPage() const { return m_layout.perPage; }
    int totalCount() const { return int(m_items.size()); }
    int pageCount() const { return ThumbPageCount(totalCount(), m_layout.perPage); }
    int filledSlots() const { return m_filled; }
    const CResItem& slot(int i) const { return m_slots[size_t(i)]; }
    const ThumbGridLayout& layout() const { return m_layout; }
    QPoint dropPoint() const { return m_dropPoint; }
    QPoint grabOffset() const { return m_grabOffset; }
    QString pageBarText() const;
    bool busy() const;
    // Cells of the current page whose picture arrived.
    int drawnCells() const { return m_drawn; }
    // The selected slot's size, made now when its cell was never drawn (a
    // drop can come before the worker reached it).
    QSize SelectedSlotSize();
    QWidget* dragWindow() const { return m_drag; }

    bool showNames = true;
    bool previewOnDoubleClick = true;
    bool cachePictures = true;
    bool drawThumbnails = true;
    bool captionInPageBar = true;
    bool centreVertically = false;

    // Tests replace the still extractor and the program it finds.
    void setStillLauncher(StillLauncher launcher);
    void setStillProgram(const QString& program);
    // The preview of a double-click; tests replace the modal dialog.
    std::function<void(const QRect& display, const QString& path)> openPreview;

    void DrawBuffer(QPainter& painter) override;

    // One cell picture (the worker's step, callable from any thread that owns `cache`).
    static ThumbCellResult MakeCell(const ThumbCellJob& job, const ThumbCellOptions& options, CResItemDataBase& cache,
                                    const QString& program, const StillLauncher& launcher, const QString& uniqueName,
                                    const std::atomic<bool>& cancel);

signals:
    // Every cell of the page has its picture (or none) and the worker is idle.
    void pageDrawn();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    friend class CThumbnailWorker;
    void cellArrived(quint64 generation, int index, const QImage& image, int width, int height);
    void workerIdle(quint64 generation);
    void cancelWorker();
    void startWorker();
    void FillPageSlots();
    void DrawPlaceholders(QPainter& painter);
    void prepareNames(const QFont& font);
    void DrawPageBar(QPainter& painter);
    void DrawCellFrame(QPainter& painter, int index, const QColor& colour, int inset);
    void paintCellPicture(QPainter& painter, int index);
    void refreshBuffer();
    int HitTest(const QPoint& p) const;
    bool overPageBar(const QPoint& p) const;
    ThumbCellJob jobOf(int index) const;
    ThumbCellOptions cellOptions() const;
    void OpenPreview();
    int GetWindowMonitor() const;
    int GetCursorMonitor(const QPoint& global) const;
    void postToParent(int message);

    std::vector<CResItem> m_items;
    std::vector<CResItem> m_slots;
    std::vector<QImage> m_pictures; // the arrived cell pictures of the page
    std::vector<bool> m_arrived;
    std::vector<QStaticText> m_nameTexts; // the page's names, laid out once
    int m_filled = 0;
    int m_drawn = 0;
    QString m_folder; // with "file://"
    QString m_uniqueName;
    QSize m_cell{80, 98};
    ThumbGridLayout m_layout;
    int m_page = 0;
    int m_selected = -1;
    int m_hover = 0;
    bool m_pressed = false;
    // The entry under the press and where it was pressed: a drag takes that
    // entry even when the first move already reaches another cell.
    int m_pressedIndex = -1;
    QPoint m_pressPoint;
    bool m_dragging = false;
    QPoint m_grabOffset;
    QPoint m_dropPoint;
    QWidget* m_drag = nullptr;
    CDoubleDCBufferWnd* m_tooltip = nullptr;
    QImage m_dragPicture;
    CResItemDataBase m_cache; // the user-interface thread's, used only while the worker is idle
    std::unique_ptr<CThumbnailWorker> m_worker;
    quint64 m_generation = 0;
    bool m_idle = true;
    QString m_program;
    bool m_programSet = false;
    StillLauncher m_launcher;
};

} // namespace kp::frame
