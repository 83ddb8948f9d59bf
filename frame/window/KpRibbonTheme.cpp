#include "frame/window/KpRibbonTheme.h"

#include <QApplication>
#include <QCursor>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionToolButton>
#include <QToolButton>

namespace kp::frame {

namespace {

QColor mix(const QColor& a, const QColor& b, int percentOfB) {
    const auto m = [&](int x, int y) { return (x * (100 - percentOfB) + y * percentOfB) / 100; };
    return QColor(m(a.red(), b.red()), m(a.green(), b.green()), m(a.blue(), b.blue()));
}

} // namespace

std::optional<ThemeRowLook> splitCommandLook(int row, const QPalette& palette) {
    const QColor base = palette.color(QPalette::Button), hi = palette.color(QPalette::Highlight);
    switch (row) {
    case 0: return ThemeRowLook{mix(base, hi, 30), mix(base, hi, 70)};  // hot
    case 1: return ThemeRowLook{mix(base, hi, 55), hi};                 // pressed
    case 2: return ThemeRowLook{mix(base, hi, 20), hi};                 // checked
    case 3: return ThemeRowLook{mix(base, hi, 40), hi};                 // checked and hot
    case 4: return ThemeRowLook{palette.color(QPalette::Midlight), palette.color(QPalette::Mid)}; // part disabled
    case 5: return ThemeRowLook{mix(base, hi, 12), mix(base, hi, 45)};  // the other part hot, or popped
    default: return std::nullopt;
    }
}

std::optional<ThemeRowLook> splitArrowLook(int row, const QPalette& palette) {
    const QColor base = palette.color(QPalette::Button), hi = palette.color(QPalette::Highlight);
    switch (row) {
    case 0: return ThemeRowLook{mix(base, hi, 30), mix(base, hi, 70)};  // hot or pressed
    case 1: return ThemeRowLook{mix(base, hi, 55), hi};
    case 2: return ThemeRowLook{mix(base, hi, 55), hi};                 // popped, or checked
    case 3: return ThemeRowLook{palette.color(QPalette::Midlight), palette.color(QPalette::Mid)}; // part disabled
    case 4: return ThemeRowLook{mix(base, hi, 12), mix(base, hi, 45)};  // the command part hot
    default: return std::nullopt;
    }
}

theme::SplitControlState splitStateOf(bool enabled, bool hot, bool pointerOnArrow, bool commandPressed,
                                      bool arrowPressed, bool checked, bool popped) {
    theme::SplitControlState s;
    s.enabled = enabled ? 1 : 0;
    s.selected = hot ? (pointerOnArrow ? 5 : 4) : 0;
    s.pressed = commandPressed || arrowPressed ? 1 : 0;
    s.checked = checked;
    s.popped = popped;
    return s;
}

KpRibbonTheme::KpRibbonTheme(QStyle* base) : QProxyStyle(base) {}

int KpRibbonTheme::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    if (metric == PM_MenuButtonIndicator) return kSplitDropDownWidth;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

QRect KpRibbonTheme::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                                    const QWidget* widget) const {
    const auto* button = qstyleoption_cast<const QStyleOptionToolButton*>(option);
    if (control == CC_ToolButton && button && (button->features & QStyleOptionToolButton::MenuButtonPopup)) {
        // The arrow part: the right strip as wide as the split drop-down width.
        QRect arrow = button->rect;
        arrow.setLeft(arrow.right() - kSplitDropDownWidth + 1);
        if (sub == SC_ToolButtonMenu) return arrow;
        if (sub == SC_ToolButton) return button->rect.adjusted(0, 0, -kSplitDropDownWidth, 0);
    }
    return QProxyStyle::subControlRect(control, option, sub, widget);
}

void KpRibbonTheme::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                       const QWidget* widget) const {
    const auto* button = qstyleoption_cast<const QStyleOptionToolButton*>(option);
    if (control != CC_ToolButton || !button || !(button->features & QStyleOptionToolButton::MenuButtonPopup)) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const QRect command = subControlRect(control, option, SC_ToolButton, widget);
    const QRect arrow = subControlRect(control, option, SC_ToolButtonMenu, widget);
    const bool hot = button->state & State_MouseOver;
    const bool onArrow = widget && arrow.contains(widget->mapFromGlobal(QCursor::pos()));
    const bool popped = qobject_cast<const QToolButton*>(widget) && static_cast<const QToolButton*>(widget)->isDown() &&
                        (button->activeSubControls & SC_ToolButtonMenu);
    const theme::SplitControlState s =
        splitStateOf(button->state & State_Enabled, hot, onArrow, (button->state & State_Sunken) && !popped,
                     button->activeSubControls & SC_ToolButtonMenu, button->state & State_On, popped);
    painter->save();
    const auto paintPart = [&](const QRect& r, const std::optional<ThemeRowLook>& look) {
        if (!look) return;
        painter->setPen(look->frame);
        painter->setBrush(look->fill);
        painter->drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    };
    paintPart(command, splitCommandLook(theme::splitCommandRow(s), button->palette));
    paintPart(arrow, splitArrowLook(theme::splitArrowRow(s), button->palette));
    // The caption colour: dark blue when enabled, grey when not.
    QStyleOptionToolButton label = *button;
    label.rect = command;
    label.palette.setColor(QPalette::ButtonText, (button->state & State_Enabled) ? QColor(21, 66, 139) : QColor(141, 141, 141));
    label.state &= ~(State_Sunken | State_MouseOver);
    drawControl(CE_ToolButtonLabel, &label, painter, widget);
    // The drop-down glyph centred in the arrow part.
    QStyleOption glyph = *button;
    const int w = kSplitDropDownWidth;
    glyph.rect = QRect(0, 0, 8, 8);
    glyph.rect.moveCenter(QPoint(button->rect.right() - w / 2 - 1, (button->rect.top() + button->rect.bottom()) / 2));
    drawPrimitive(PE_IndicatorArrowDown, &glyph, painter, widget);
    painter->restore();
}

void applyRibbonTheme() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    if (dynamic_cast<KpRibbonTheme*>(QApplication::style())) return;
    QStyle* base = QStyleFactory::create(QApplication::style()->name());
    QApplication::setStyle(new KpRibbonTheme(base));
}

} // namespace kp::frame
