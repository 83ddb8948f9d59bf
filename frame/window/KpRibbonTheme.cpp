#include "frame/window/KpRibbonTheme.h"

#include <QApplication>
#include <QCursor>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLoggingCategory>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QPainter>
#include <QStatusBar>
#include <QStyleFactory>
#include <QStyleOptionToolButton>
#include <QToolButton>

Q_DECLARE_LOGGING_CATEGORY(frameWindowLog)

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

std::optional<ThemeRowLook> statusSwitchLook(int row, const QPalette& palette) {
    const QColor base = statusBarDark(palette), hi = palette.color(QPalette::Highlight);
    switch (row) {
    case 0: return ThemeRowLook{base, palette.color(QPalette::Mid)};
    case 1: return ThemeRowLook{mix(base, hi, 30), mix(base, hi, 70)};
    case 2: return ThemeRowLook{mix(base, hi, 55), hi};
    case 3: return ThemeRowLook{mix(base, hi, 25), hi};
    case 4: return ThemeRowLook{mix(base, hi, 45), hi};
    case 5: return ThemeRowLook{palette.color(QPalette::Midlight), palette.color(QPalette::Mid)};
    default: return std::nullopt;
    }
}

QColor statusBarLight(const QPalette& palette) { return mix(palette.color(QPalette::Window), palette.color(QPalette::Light), 60); }
QColor statusBarDark(const QPalette& palette) { return mix(palette.color(QPalette::Window), palette.color(QPalette::Mid), 35); }

namespace {

// The status bar's switches: its tool buttons, in the order they were added.
QList<const QWidget*> switchesOf(const QStatusBar* bar) {
    QList<const QWidget*> switches;
    for (const QToolButton* b : bar->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly))
        if (!b->isHidden() && isStatusSwitch(b)) switches << b;
    return switches;
}

const QStatusBar* statusBarOf(const QWidget* w) { return w ? qobject_cast<const QStatusBar*>(w->parentWidget()) : nullptr; }
// The bar of a switch (null for any other widget).
const QStatusBar* switchBarOf(const QWidget* w) { return isStatusSwitch(w) ? statusBarOf(w) : nullptr; }

// Where the dark part begins: 6 pixels before the first pane after the
// message (the leftmost child past the first one), else at the right edge.
int darkPartStart(const QStatusBar* bar) {
    QList<const QWidget*> panes;
    for (const QWidget* w : bar->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (w->isVisible() && !w->isWindow() && w->inherits("QWidget") && !w->inherits("QSizeGrip")) panes << w;
    std::sort(panes.begin(), panes.end(), [](const QWidget* a, const QWidget* b) { return a->x() < b->x(); });
    return panes.size() >= 2 ? panes[1]->x() - 6 : bar->width();
}

} // namespace

void markStatusSwitch(QWidget* button) {
    if (button) button->setProperty("kpStatusSwitch", true);
}
bool isStatusSwitch(const QWidget* button) { return button && button->property("kpStatusSwitch").toBool(); }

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

CommandBarMetrics commandBarMetrics(int menuFontPixels, int configuredSize) {
    CommandBarMetrics m;
    int s = configuredSize > 11 ? configuredSize : std::abs(menuFontPixels);
    if (s <= 12) s = 11;
    m.size = s;
    m.fontPixels = s * 120 / 96;
    const int control = s * 144 / 96;
    m.controlHeight = control > 15 ? control + 6 : 22;
    const int large = s * 195 / 96;
    m.largeUnit = large > 21 ? large : 22;
    m.splitDropDownWidth = std::max(12, m.controlHeight / 2);
    return m;
}

QFont commandBarFont(const CommandBarMetrics& metrics, const QFont& menuFont, const QString& configuredFace) {
    QFont font = menuFont;
    const bool configured = !configuredFace.isEmpty() && QFontDatabase::hasFamily(configuredFace);
    font.setFamilies({configured ? configuredFace : menuFont.family()});
    font.setPixelSize(std::max(1, metrics.fontPixels));
    font.setWeight(QFont::Normal);
    return font;
}

int captionStripHeight(const QFontMetrics& metrics) { return metrics.height() + 10; }

QSize largeSplitButtonSize(const CommandBarMetrics& metrics, QSize contents, int iconHeight, int arrowHeight) {
    const int width = std::max({contents.width(), 42, 2 * metrics.controlHeight - 3});
    const int height = metrics.largeUnit > 0 ? 3 * metrics.largeUnit : iconHeight + arrowHeight + 7;
    return QSize(width, std::max(height, contents.height()));
}

KpRibbonTheme::KpRibbonTheme(QStyle* base) : QProxyStyle(base) { setMetrics(commandBarMetrics(0)); }

void KpRibbonTheme::setMetrics(const CommandBarMetrics& metrics) {
    m_metrics = metrics;
    m_splitWidth = refreshedSplitDropDownWidth(metrics.splitDropDownWidth);
}

int KpRibbonTheme::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    if (metric == PM_MenuButtonIndicator) return m_splitWidth;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

QRect KpRibbonTheme::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                                    const QWidget* widget) const {
    const auto* button = qstyleoption_cast<const QStyleOptionToolButton*>(option);
    if (control == CC_ToolButton && button && (button->features & QStyleOptionToolButton::MenuButtonPopup) &&
        button->toolButtonStyle == Qt::ToolButtonTextUnderIcon) {
        // Caption below the icon: the arrow part is the bottom strip that holds the caption.
        // Icon and caption stand as one block in the middle, as on the buttons beside it;
        // the arrow part begins just under the icon.
        const int block = button->iconSize.height() + 4 + button->fontMetrics.height();
        const int split = button->rect.center().y() - block / 2 + button->iconSize.height() + 2;
        const int strip = std::clamp(button->rect.bottom() + 1 - split, 1, button->rect.height() - 1);
        if (sub == SC_ToolButtonMenu) return button->rect.adjusted(0, button->rect.height() - strip, 0, 0);
        if (sub == SC_ToolButton) return button->rect.adjusted(0, 0, 0, -strip);
    }
    if (control == CC_ToolButton && button && (button->features & QStyleOptionToolButton::MenuButtonPopup)) {
        // The arrow part: the right strip as wide as the split drop-down width.
        QRect arrow = button->rect;
        arrow.setLeft(arrow.right() - m_splitWidth + 1);
        if (sub == SC_ToolButtonMenu) return arrow;
        if (sub == SC_ToolButton) return button->rect.adjusted(0, 0, -m_splitWidth, 0);
    }
    return QProxyStyle::subControlRect(control, option, sub, widget);
}

void KpRibbonTheme::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                       const QWidget* widget) const {
    const auto* button = qstyleoption_cast<const QStyleOptionToolButton*>(option);
    if (const QStatusBar* bar = switchBarOf(widget); control == CC_ToolButton && button && bar) {
        // A status-bar switch: its row by state, its column by its place among the switches.
        const QList<const QWidget*> switches = switchesOf(bar);
        const int index = int(switches.indexOf(widget));
        theme::SwitchState s;
        s.enabled = button->state & State_Enabled;
        s.pressed = button->state & State_Sunken;
        s.checked = button->state & State_On;
        s.hot = button->state & State_MouseOver;
        const int column = theme::statusSwitchColumn(std::max(0, index), int(switches.size()), bar->isRightToLeft());
        const std::optional<ThemeRowLook> look = statusSwitchLook(theme::statusSwitchRow(s), button->palette);
        painter->save();
        if (look) {
            painter->setPen(look->frame);
            painter->setBrush(look->fill);
            // Outer corners rounded: the first switch on its left, the last on its right, a single one on both.
            const QRectF r = QRectF(button->rect).adjusted(0.5, 0.5, -0.5, -0.5);
            painter->drawRoundedRect(r, column == 1 ? 0 : 3, column == 1 ? 0 : 3);
        }
        const QIcon::Mode mode = !s.enabled ? QIcon::Disabled : QIcon::Normal;
        const QPixmap icon = button->icon.pixmap(button->iconSize, painter->device()->devicePixelRatio(), mode,
                                                 s.checked ? QIcon::On : QIcon::Off);
        QRect at(QPoint(), button->iconSize);
        at.moveCenter(button->rect.center());
        painter->drawPixmap(at, icon);
        painter->restore();
        return;
    }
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
    const QColor caption = (button->state & State_Enabled) ? QColor(21, 66, 139) : QColor(141, 141, 141);
    if (button->toolButtonStyle == Qt::ToolButtonTextUnderIcon) {
        // The icon in the command part; the caption and the drop-down glyph in the arrow part.
        const QIcon::Mode mode = (button->state & State_Enabled) ? QIcon::Normal : QIcon::Disabled;
        const QPixmap icon = button->icon.pixmap(button->iconSize, painter->device()->devicePixelRatio(), mode,
                                                 (button->state & State_On) ? QIcon::On : QIcon::Off);
        QRect at(QPoint(), button->iconSize);
        at.moveCenter(command.center());
        at.moveBottom(command.bottom() - 2);
        painter->drawPixmap(at, icon);
        const int glyphWidth = 8;
        const QString text = button->fontMetrics.elidedText(button->text, Qt::ElideRight, arrow.width() - glyphWidth - 8);
        const int textWidth = button->fontMetrics.horizontalAdvance(text);
        const int left = arrow.left() + (arrow.width() - textWidth - glyphWidth - 3) / 2;
        painter->setPen(caption);
        const QRect line(left, arrow.top() + 2, textWidth, button->fontMetrics.height());
        painter->drawText(line, Qt::AlignCenter, text);
        QStyleOption glyph = *button;
        glyph.rect = QRect(left + textWidth + 3, line.center().y() - glyphWidth / 2, glyphWidth, glyphWidth);
        drawPrimitive(PE_IndicatorArrowDown, &glyph, painter, widget);
        painter->restore();
        return;
    }
    // The caption colour: dark blue when enabled, grey when not.
    QStyleOptionToolButton label = *button;
    label.rect = command;
    label.palette.setColor(QPalette::ButtonText, caption);
    label.state &= ~(State_Sunken | State_MouseOver);
    drawControl(CE_ToolButtonLabel, &label, painter, widget);
    // The drop-down glyph centred in the arrow part.
    QStyleOption glyph = *button;
    const int w = m_splitWidth;
    glyph.rect = QRect(0, 0, 8, 8);
    glyph.rect.moveCenter(QPoint(button->rect.right() - w / 2 - 1, (button->rect.top() + button->rect.bottom()) / 2));
    drawPrimitive(PE_IndicatorArrowDown, &glyph, painter, widget);
    painter->restore();
}

void KpRibbonTheme::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget) const {
    if (element == PE_PanelStatusBar) {
        // Light under the message, one divider, dark under the panes.
        const auto* bar = qobject_cast<const QStatusBar*>(widget);
        const int split = bar ? std::clamp(darkPartStart(bar), 0, option->rect.width()) : option->rect.width();
        const QRect r = option->rect;
        painter->fillRect(QRect(r.left(), r.top(), split, r.height()), statusBarLight(option->palette));
        painter->fillRect(QRect(r.left() + split, r.top(), r.width() - split, r.height()), statusBarDark(option->palette));
        painter->fillRect(QRect(r.left() + split, r.top(), 2, r.height()), option->palette.color(QPalette::Dark));
        return;
    }
    if (element == PE_FrameStatusBarItem) {
        // A 2-pixel separator along the pane's right edge, from 2 pixels above it to its bottom.
        const QRect r = option->rect;
        painter->fillRect(QRect(r.right() - 1, r.top() - 2, 1, r.height() + 2), option->palette.color(QPalette::Mid));
        painter->fillRect(QRect(r.right(), r.top() - 2, 1, r.height() + 2), option->palette.color(QPalette::Light));
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void KpRibbonTheme::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const {
    if (element == CE_SizeGrip) {
        // The gripper: a triangle of dots, bottom right, 4 pixels above the bar's bottom edge.
        painter->save();
        painter->setPen(Qt::NoPen);
        painter->setBrush(option->palette.color(QPalette::Dark));
        const QPoint corner = option->rect.bottomRight() - QPoint(2, 4);
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col <= row; ++col) painter->drawRect(corner.x() - col * 4, corner.y() - (2 - row) * 4, 2, 2);
        painter->restore();
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

QSize KpRibbonTheme::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                      const QWidget* widget) const {
    QSize answer = QProxyStyle::sizeFromContents(type, option, size, widget);
    if (type == CT_ToolButton) {
        if (const QStatusBar* bar = switchBarOf(widget)) {
            const QList<const QWidget*> switches = switchesOf(bar);
            answer.setWidth(!switches.isEmpty() && switches.last() == widget ? 29 : 28);
            return answer;
        }
        const auto* button = qstyleoption_cast<const QStyleOptionToolButton*>(option);
        if (button && qobject_cast<const QToolBar*>(widget ? widget->parentWidget() : nullptr)) {
            // Toolbar controls are at least one control high; a split button
            // with its caption below the icon takes the large size.
            if ((button->features & QStyleOptionToolButton::MenuButtonPopup) &&
                button->toolButtonStyle == Qt::ToolButtonTextUnderIcon)
            {
                const int strip = captionStripHeight(button->fontMetrics);
                // As high as its neighbours with the caption below the icon (the base style's menu indicator adds none).
                const int width = std::max(answer.width(), button->fontMetrics.horizontalAdvance(button->text) + 8 + 3 + 10);
                QSize large = largeSplitButtonSize(m_metrics, QSize(width, 0), button->iconSize.height(), strip);
                large.setHeight(std::max(large.height(), button->iconSize.height() + strip + 8));
                return large;
            }
            // Buttons with the caption below the icon are as high as the large split buttons beside them.
            const int least = button->toolButtonStyle == Qt::ToolButtonTextUnderIcon ? 3 * m_metrics.largeUnit
                                                                                       : m_metrics.controlHeight;
            answer.setHeight(std::max(answer.height(), least));
        }
    }
    return answer;
}

void KpRibbonTheme::polish(QWidget* widget) {
    QProxyStyle::polish(widget);
    // Switches added later change which one is last: all are sized again.
    if (const QStatusBar* bar = switchBarOf(widget); bar && qobject_cast<QToolButton*>(widget)) {
        const QList<const QWidget*> switches = switchesOf(bar);
        for (const QWidget* s : switches)
            const_cast<QWidget*>(s)->setFixedWidth(s == switches.last() ? 29 : 28);
    }
}

namespace {
// The desktop's menu font, which the bars' font is made from, and the font
// last set on the bars: the menus take the bars' font too, so the font the
// menus have is the desktop's only until it is first set here (or until the
// desktop sets another).
struct CommandBarFonts {
    QFont desktopMenu;
    QFont set;
    bool made = false;
};
CommandBarFonts& commandBarFonts() {
    static CommandBarFonts fonts;
    return fonts;
}
} // namespace

void applyCommandBarFonts(int configuredSize, const QString& configuredFace) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    // Made from the desktop's menu font every time, never from the font set
    // here before: each call would otherwise make the bars' font larger.
    CommandBarFonts& kept = commandBarFonts();
    const QFont current = QApplication::font("QMenu");
    if (!kept.made || current != kept.set) kept.desktopMenu = current;
    const QFont menuFont = kept.desktopMenu;
    const CommandBarMetrics metrics = commandBarMetrics(QFontInfo(menuFont).pixelSize(), configuredSize);
    if (auto* theme = dynamic_cast<KpRibbonTheme*>(QApplication::style())) theme->setMetrics(metrics);
    const QFont font = commandBarFont(metrics, menuFont, configuredFace);
    for (const char* kind : {"QMenuBar", "QMenu", "QToolBar", "QToolButton", "QStatusBar", "QTabBar"}) QApplication::setFont(font, kind);
    kept.set = QApplication::font("QMenu");
    kept.made = true;
    qCDebug(frameWindowLog) << "command-bar font" << font.family() << metrics.fontPixels
                                                 << "px, control height" << metrics.controlHeight;
}

void applyRibbonTheme() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    if (dynamic_cast<KpRibbonTheme*>(QApplication::style())) return;
    QStyle* base = QStyleFactory::create(QApplication::style()->name());
    QApplication::setStyle(new KpRibbonTheme(base));
    applyCommandBarFonts();
}

} // namespace kp::frame
