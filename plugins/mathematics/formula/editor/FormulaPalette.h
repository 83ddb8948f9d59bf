// The editor's palette buttons: each shows its first picture and a drop-down
// arrow and opens a popup grid of pictures from which one entry is taken.
// The pictures are drawn at start-up from what each entry inserts.
#pragma once

#include <QPointer>
#include <QToolButton>
#include <QWidget>

#include <vector>

namespace kp::formula {

struct PaletteButton;

// The pictures of a button's entries, each cell width x 20.
std::vector<QImage> PalettePictures(const PaletteButton& button);

class CToolBarBtn;

// The grid of pictures inside the popup (window class "MFCToolBarBtnCtrl").
class CToolBarBtnCtrl : public QWidget {
    Q_OBJECT
public:
    explicit CToolBarBtnCtrl(QWidget* parent = nullptr);
    void SetImages(const std::vector<QImage>* images, QSize cell);
    void SetCurrent(int entry) { m_current = entry; update(); }
    void SetColumns(int columns);
    int current() const { return m_current; }
    int columns() const { return m_columns; }
    int rows() const { return m_rows; }
    QSize cellSize() const { return m_cell; }
    // The entry of the cell at a point, -1 beyond the last picture or outside.
    int entryAt(const QPoint& p) const;
    QRect cellRect(int column, int row) const;

signals:
    void entryTaken(); // posted to the popup (message 1074)

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

private:
    const std::vector<QImage>* m_images = nullptr;
    int m_columns = 4;
    int m_rows = 7;
    QSize m_cell{22, 21};
    QPoint m_hot{-1, -1};
    int m_current = -1;
};

// The popup holding the grid (control 1001); Return takes the current entry,
// Escape or losing activation cancels.
class CToolBarDlg : public QWidget {
    Q_OBJECT
public:
    explicit CToolBarDlg(CToolBarBtn* owner);
    CToolBarBtnCtrl* grid() const { return m_grid; }

signals:
    void chosen();    // 1074
    void cancelled(); // 1075

protected:
    void keyPressEvent(QKeyEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    CToolBarBtnCtrl* m_grid;
    bool m_done = false;
    bool m_forwarding = false;
};

class CToolBarBtn : public QToolButton {
    Q_OBJECT
public:
    CToolBarBtn(const PaletteButton& button, QWidget* parent = nullptr);
    void SetImages(int columns, std::vector<QImage> images, QSize cell);
    int buttonId() const { return m_id; }
    int lastEntry() const { return m_last; }
    CToolBarDlg* popup() const { return m_popup; }
    const std::vector<QImage>& images() const { return m_images; }
    int columns() const { return m_columns; }
    // Opens the popup grid under the button (what a click does).
    void openPopup();

signals:
    // An entry was chosen (message 1074: entry, the button's id; -1 for none).
    void entryChosen(int entry, int buttonId);
    void popupCancelled(int buttonId); // 1075

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void onChosen();
    void onCancelled();

    int m_id;
    std::vector<QImage> m_images;
    QSize m_cell{21, 20};
    int m_columns = 4;
    int m_last = 0;
    QPointer<CToolBarDlg> m_popup;
};

} // namespace kp::formula
