// The command bars' own look: split buttons painted part by part (command
// part and arrow part) by the theme's row rules, with the split metrics of
// the bars. The theme pictures of the row rules are not shipped with the
// program: each row is drawn with the palette instead (a highlight of its
// own strength, a frame for checked rows), so the look follows the
// desktop's colours.
#pragma once

#include "frame/window/KpThemeRows.h"

#include <QColor>
#include <QPalette>
#include <QProxyStyle>

#include <optional>

namespace kp::frame {

// The look of one row: fill and frame colours (none: the part is not painted).
struct ThemeRowLook {
    QColor fill;
    QColor frame;
};
// Command part (6 rows) and arrow part (5 rows); -1 gives none.
std::optional<ThemeRowLook> splitCommandLook(int row, const QPalette& palette);
std::optional<ThemeRowLook> splitArrowLook(int row, const QPalette& palette);

// The split state of a tool button from its style option and where the pointer is.
theme::SplitControlState splitStateOf(bool enabled, bool hot, bool pointerOnArrow, bool commandPressed,
                                      bool arrowPressed, bool checked, bool popped);

class KpRibbonTheme : public QProxyStyle {
public:
    explicit KpRibbonTheme(QStyle* base = nullptr);

    static constexpr int kSplitDropDownWidth = 20;      // toolbars (raised from 12)
    static constexpr int kPopupSplitDropDownWidth = 26; // popup bars

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr, const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget = nullptr) const override;
};

// Makes the theme the program's style (once; later calls keep it).
void applyRibbonTheme();

} // namespace kp::frame
