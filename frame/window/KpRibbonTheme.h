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
#include <QFont>
#include <QFontMetrics>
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

// Makes a status-bar tool button one of the bar's switches (drawn and sized
// as a switch); other tool buttons on the status bar stay plain buttons.
void markStatusSwitch(QWidget* button);
bool isStatusSwitch(const QWidget* button);

// The split state of a tool button from its style option and where the pointer is.
theme::SplitControlState splitStateOf(bool enabled, bool hot, bool pointerOnArrow, bool commandPressed,
                                      bool arrowPressed, bool checked, bool popped);

// The fonts and sizes of the command bars, worked out from the desktop's
// menu font: the size s is the menu font's pixel height, or the configured
// size when that is above 11, and never below 11.
struct CommandBarMetrics {
    int size = 11;                // s
    int fontPixels = 13;          // the bars' font height: s * 120 / 96
    int controlHeight = 22;       // s * 144 / 96 + 6 once s * 144 / 96 exceeds 15
    int largeUnit = 22;           // s * 195 / 96 once that exceeds 21
    int splitDropDownWidth = 12;  // half the control height, at least 12
};
CommandBarMetrics commandBarMetrics(int menuFontPixels, int configuredSize = 0);
// The bars' font: the metrics' height, normal weight, the configured face
// when one is given and installed, else the menu font's face.
QFont commandBarFont(const CommandBarMetrics& metrics, const QFont& menuFont, const QString& configuredFace = QString());
// The arrow part of a split button after a metrics refresh: at least 20 pixels.
constexpr int refreshedSplitDropDownWidth(int width) { return width < 20 ? 20 : width; }
// A split button with its caption below the icon: at least 42 pixels wide
// (twice the control height less 3 when that is more), and as high as three
// large-control units, or the icon + the arrow strip + 7 without a unit.
QSize largeSplitButtonSize(const CommandBarMetrics& metrics, QSize contents, int iconHeight, int arrowHeight);
// The bottom strip of such a button (its arrow part): the caption's line and a margin.
int captionStripHeight(const QFontMetrics& metrics);

class KpRibbonTheme : public QProxyStyle {
public:
    explicit KpRibbonTheme(QStyle* base = nullptr);

    static constexpr int kSplitDropDownWidth = 20;      // toolbars: the least after a refresh
    static constexpr int kPopupSplitDropDownWidth = 26; // popup bars

    // The metrics of the font set-up; the split drop-down width follows
    // them (raised to at least 20).
    const CommandBarMetrics& metrics() const { return m_metrics; }
    void setMetrics(const CommandBarMetrics& metrics);
    int splitDropDownWidth() const { return m_splitWidth; }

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

private:
    CommandBarMetrics m_metrics;
    int m_splitWidth = kSplitDropDownWidth;
};

// Makes the theme the program's style (once; later calls keep it) and sets
// the bars' fonts and metrics from the desktop's menu font.
void applyRibbonTheme();
// The font set-up on its own (the theme keeps its metrics; menus, menu
// bars, toolbars and status bars take the font). Called again after the
// desktop's font or scaling changed.
void applyCommandBarFonts(int configuredSize = 0, const QString& configuredFace = QString());

} // namespace kp::frame
