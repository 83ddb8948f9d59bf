/*
 * Hosts one thumbnail grid that fills the view and turns its click, drop and double-click events
 * into calls on callbacks set from outside. ShowFolder remembers the folder and SearchFiles
 * filters that same folder, so ShowFolder has to come first. Paging, counts and cell size are
 * passed on to the grid. The event handler reaches the OnItem methods through virtual calls, so a
 * derived view changes the reaction by overriding them.
 */
#include "frame/library/thumbnails/LocalResourceView.h"

#include "frame/library/thumbnails/ThumbnailLog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QResizeEvent>

#include <cmath>

namespace kp::frame {

// Only the part after the last slash is searched for a dot, so "/a.b/readme" has no type although
// its folder has a dot. The extension keeps its dot and is lowercased: "/x/Clip.SWF" gives ".swf",
// which is decided before ResourceKindOf is asked.
QString ResourceItemTypeOf(const QString& path) {
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    const int dot = name.lastIndexOf(u'.');
    if (dot < 0) return {};
    const QString extension = name.mid(dot).toLower();
    if (extension == u".swf") return QStringLiteral("KpMediaFlash");
    switch (ResourceKindOf(extension)) {
    case ResourceKind::Picture: return QStringLiteral("KpImagePic");
    case ResourceKind::Video: return QStringLiteral("KpMediaVideo");
    case ResourceKind::Sound: return QStringLiteral("KpMediaAudio");
    default: return {};
    }
}

// The smaller ratio keeps the proportions and fits both edges. In a box of 120 by 120, 240 by 60
// is scaled by 0.5 to 120 by 30, and 60 by 30 by 2 to 120 by 60. A resource without a positive
// width and height comes back unchanged, so there is no division by zero.
QSize ScaledInsertSize(const QSize& size, const QSize& box) {
    if ((box.width() == 0 && box.height() == 0) || size.width() <= 0 || size.height() <= 0) return size;
    const double scale = std::min(double(box.width()) / size.width(), double(box.height()) / size.height());
    return QSize(int(size.width() * scale), int(size.height() * scale));
}

CLocalResourceView::CLocalResourceView(QWidget* parent) : QWidget(parent) {
    m_grid = new CThumbnailWnd(this);
    // A provisional rectangle; resizeEvent and ShowFolder set the grid to the view's full area.
    m_grid->setGeometry(1, 1, 49, 49);
    m_grid->show();
}

CLocalResourceView::~CLocalResourceView() {
    delete m_grid;
    m_grid = nullptr;
}

bool CLocalResourceView::ShowFolder(const QString& folder) {
    m_folder = WithoutFilePrefix(folder);
    if (m_grid->geometry() != rect()) m_grid->setGeometry(rect()); // a view not shown yet has had no resize
    m_grid->ShowFolder(WithFilePrefix(m_folder), QString());
    return m_grid->totalCount() > 0;
}

bool CLocalResourceView::SearchFiles(const QString& text) {
    m_grid->ShowFolder(WithFilePrefix(m_folder), text.trimmed());
    return m_grid->totalCount() > 0;
}

QSize CLocalResourceView::GetItemSize() const { return GetCellSize(); }
QSize CLocalResourceView::GetCellSize() const { return m_grid->cellSize(); }

void CLocalResourceView::SetCellSize(int width, int height) {
    // An unchanged size causes no new layout. The event posted below is heap-allocated because
    // postEvent takes ownership of it, and it is delivered only after this method has returned to
    // the event loop.
    if (m_grid->cellSize() == QSize(width, height)) return;
    m_grid->setCellSize(QSize(width, height));
    // The grid lays itself out again, as after a resize.
    QCoreApplication::postEvent(m_grid, new QResizeEvent(m_grid->size(), m_grid->size()));
}

// A cell of 75 by 75 gives a row size of 75 by 97. The size is asked through the virtual
// GetItemSize, so an override there also changes the row and minimum sizes.
QSize CLocalResourceView::GetRowSize() const { return GetItemSize() + QSize(0, 22); }
QSize CLocalResourceView::GetMinimumSize() const { return GetRowSize(); }

void CLocalResourceView::PageCommand(int command) {
    switch (command) {
    case 1: m_grid->ShowPage(0); break;
    case 2: m_grid->PreviousPage(); break;
    case 3: m_grid->NextPage(); break;
    case 4: m_grid->LastPage(); break;
    default: break;
    }
}

int CLocalResourceView::GetCurrentPage() const { return m_grid->currentPage(); }
int CLocalResourceView::GetPageCount() const { return m_grid->pageCount(); }
int CLocalResourceView::GetItemCount() const { return m_grid->totalCount(); }
QSize CLocalResourceView::GetInsertSize() const { return m_insert; }
void CLocalResourceView::SetInsertSize(int width, int height) { m_insert = QSize(width, height); }

void CLocalResourceView::OnItemClicked() {
    m_grid->EndDrag();
    QString path;
    m_grid->GetSelectedItemPath(path);
    if (insertMediaFile) insertMediaFile(path);
}

void CLocalResourceView::OnItemDropped() {
    m_grid->EndDrag();
    // The top left corner of the dragged picture, not the pointer: a drop at (300, 200) grabbed at
    // (10, 15) places the item at (290, 185).
    const QPoint corner = m_grid->dropPoint() - m_grid->grabOffset();
    const QSize size = ScaledInsertSize(m_grid->SelectedSlotSize(), m_insert);
    QString path;
    m_grid->GetSelectedItemPath(path);
    const QString type = ResourceItemTypeOf(path);
    // Tested before the pens are switched, so dropping a file of no placeable type leaves the
    // current tool as it is.
    if (type.isEmpty()) {
        qCInfo(thumbnailLog).noquote() << "no item places" << path;
        return;
    }
    if (switchPensToSelect) switchPensToSelect();
    if (insertResourceItem)
        insertResourceItem(path, type, float(corner.x()), float(corner.y()), float(size.width()), float(size.height()));
}

void CLocalResourceView::OnItemDoubleClicked() {
    if (switchPensToSelect) switchPensToSelect();
}

bool CLocalResourceView::event(QEvent* event) {
    if (event->type() == ThumbGridEvent::typeOf(WM_THUMB_ITEMCLICK)) {
        OnItemClicked();
        return true;
    }
    if (event->type() == ThumbGridEvent::typeOf(WM_THUMB_ITEMDROP)) {
        OnItemDropped();
        return true;
    }
    if (event->type() == ThumbGridEvent::typeOf(WM_THUMB_ITEMDBLCLK)) {
        OnItemDoubleClicked();
        return true;
    }
    // Everything but the three grid events must go on to QWidget, which dispatches painting,
    // resizing and closing from here.
    return QWidget::event(event);
}

void CLocalResourceView::resizeEvent(QResizeEvent* event) {
    m_grid->setGeometry(rect());
    QWidget::resizeEvent(event);
}

// The frames hide themselves; closing the view does nothing.
void CLocalResourceView::closeEvent(QCloseEvent* event) { event->ignore(); }

} // namespace kp::frame
