// The multi-select slide dialog: a maximized dialog with the slide
// thumbnails below a toolbar holding "Delete multiple choice pages"; a click
// toggles a slide in or out of the selection, the button deletes the
// selected slides in one undoable command.
#pragma once

#include "platform/com/KpObject.h"

#include <QDialog>
#include <vector>

class CKpPresentation;
class QToolBar;

class CMultiSelectSlideDlg : public QDialog {
public:
    explicit CMultiSelectSlideDlg(CKpPresentation* presentation, QWidget* parent = nullptr);
    ~CMultiSelectSlideDlg() override;

    const std::vector<int>& selection() const { return m_selection; }
    // The slide under a point of the dialog, or -1.
    int SlideAt(QPoint point) const;
    QRect Rect(int index) const;
    // Deletes the selected slides; E_FAIL (nothing deleted, the selection
    // kept) when one is not a slide of the list.
    HRESULT DeleteSelected();
    int first() const { return m_first; }
    void ScrollRows(int rows);
    int toolbarHeight() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    int columns() const;
    int rows() const;
    int slideCount() const;
    int activeIndex() const;

    kp::ComPtr<CKpPresentation> m_presentation;
    QToolBar* m_toolbar = nullptr;
    std::vector<int> m_selection;
    bool m_showSelection = false;
    int m_first = 0;
    int m_width = 150, m_height = 112;
};
