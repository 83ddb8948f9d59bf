// The colour page of the page background dialog: eight preset colours,
// five custom colours kept in the background settings file, and "more
// colours". A click applies at once; the top-right corner of a filled
// custom cell (its delete mark) empties it.
#pragma once

#include "frame/young/StyleButton.h"
#include "frame/young/dialogs/PageBackgroundSettings.h"

#include <QHash>
#include <QWidget>

namespace kp::young {

// Cell faces of the page (colour references).
constexpr uint32_t kCellFace = 0xFFDBBF;
constexpr uint32_t kCellHighlight = 0xFF3333;
QColor ColorOfRef(uint32_t colorRef);
// A click at `pos` (cell coordinates) hits the delete mark of a cell of
// `size`: the right quarter and the top quarter.
bool OnDeleteMark(const QPoint& pos, const QSize& size);
// The page's icons (130 more/browse, 131 empty picture, 133 blank page,
// 134 loading, 136 delete mark).
QIcon PageBackgroundIcon(int id);
// A square icon of `size` with the delete mark in its top-right corner,
// over `picture` stretched to the square when it is given.
QIcon MarkedIcon(const QImage& picture, int size, int inset);

class CPageBGColorDlg : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFirstCell = 14706;
    static constexpr int kMoreCell = 14719;
    static constexpr int kFirstCustom = 14714;
    static constexpr uint32_t kPresets[8] = {0xFFFFFF, 0x0066FF, 0xFF9900, 0x33CCFF, 0x6B6B6B, 0x99CCFF, 0x66FFCC, 0x000000};

    explicit CPageBGColorDlg(const PageBackgroundEnv* env, QWidget* parent = nullptr);

    void OnInitDialog();
    CStyleButton* cell(int id) const { return m_cells.value(id); }
    const CustomColors& customColors() const { return m_custom; }
    bool filled(int i) const { return m_custom[size_t(i)].has_value(); }
    const BackgroundTriple& cachedTriple() const { return m_slides.cache; }

    void OnPresetColor(int id);
    void OnCustomColor(int id);
    void OnMoreColors();
    void ApplyColor(uint32_t color);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PaintCells();
    void SetDeleteMark(int id);
    void save();

    const PageBackgroundEnv* m_env;
    PageBackgroundSlides m_slides;
    QHash<int, CStyleButton*> m_cells;
    QHash<int, QPoint> m_pressAt;
    CustomColors m_custom;
};

} // namespace kp::young
