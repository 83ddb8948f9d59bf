// The view of the resource library frames: one thumbnail grid that shows a
// folder, pages through it and turns the grid's events into actions on the
// slide. A click hands the file to the frame's picture or media tool, a drop
// outside the grid places the resource on the active slide, a double-click
// (after the preview) returns the pens to the selection tool. The template and
// tool views derive from it and replace ShowFolder, OnItemClicked and
// OnItemDropped.
#pragma once

#include "frame/library/thumbnails/ThumbnailWnd.h"

#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>

namespace kp::frame {

// The item type of a placed resource by its extension: "KpImagePic",
// "KpMediaFlash", "KpMediaVideo" or "KpMediaAudio"; empty for none.
QString ResourceItemTypeOf(const QString& path);
// A resource of `size` scaled into the insert box (enlarged when small,
// truncated); the size itself when the box is 0 by 0.
QSize ScaledInsertSize(const QSize& size, const QSize& insertBox);

class CLocalResourceView : public QWidget {
    Q_OBJECT
public:
    explicit CLocalResourceView(QWidget* parent = nullptr);
    ~CLocalResourceView() override;

    virtual bool ShowFolder(const QString& folder);
    virtual bool SearchFiles(const QString& text);
    virtual QSize GetItemSize() const;
    virtual QSize GetCellSize() const;
    virtual void SetCellSize(int width, int height);
    virtual QSize GetRowSize() const;
    virtual QSize GetMinimumSize() const;
    // 1 first page, 2 previous, 3 next, 4 last.
    virtual void PageCommand(int command);
    virtual int GetCurrentPage() const;
    virtual int GetPageCount() const;
    virtual int GetItemCount() const;
    virtual QSize GetInsertSize() const;
    virtual void SetInsertSize(int width, int height);
    virtual void OnItemClicked();
    virtual void OnItemDropped();
    virtual void OnItemDoubleClicked();

    CThumbnailWnd* grid() const { return m_grid; }
    QString folder() const { return m_folder; }

    // What the view asks of the frame (BindResourceViewToFrame sets them to the
    // standard frame's InsertMediaFile, InsertResourceItem and select tool).
    std::function<void(const QString& path)> insertMediaFile;
    std::function<int(const QString& path, const QString& itemType, float x, float y, float w, float h)> insertResourceItem;
    std::function<void()> switchPensToSelect;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    CThumbnailWnd* m_grid = nullptr;
    QString m_folder;
    QSize m_insert{120, 120};
};

} // namespace kp::frame
