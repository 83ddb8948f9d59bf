// The command bars' own look: split buttons painted part by part (command
// part and arrow part) by the theme's row rules, with the split metrics of
// the bars; the status bar's light and dark parts, its pane separators, its
// gripper and its switches (the tool buttons on it, 28 pixels wide, the last
// one 29). The theme pictures of the row rules are not shipped with the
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

// A status-bar switch (6 rows: idle, hot, pressed, checked, checked and
// hot, disabled).
std::optional<ThemeRowLook> statusSwitchLook(int row, const QPalette& palette);
// The status bar's two parts: the light one under the message, the dark one under the panes.
QColor statusBarLight(const QPalette& palette);
QColor statusBarDark(const QPalette& palette);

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
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void polish(QWidget* widget) override;
    using QProxyStyle::polish;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget = nullptr) const override;
};

// Makes the theme the program's style (once; later calls keep it).
void applyRibbonTheme();

} // namespace kp::frame
