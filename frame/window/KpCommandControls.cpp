/*
 * Decides which commands appear as something other than a plain button, builds those controls, and
 * carries what the user does with them to the frame. A command id becomes a ControlShape, from
 * which makeControlWidget builds a widget for a bar or makeControlPopup a drop-down menu. Both
 * report through the ControlSinks callbacks, and HandleControlCommand turns a reported
 * notification into a call on the frame or a command function. Controls are found again by their
 * object name, "Control" and the id, which links the building code to the code that later reads or
 * updates them. Updates that come from the document block the control's signals, so they are not
 * mistaken for user input.
 */
#include "frame/window/KpCommandControls.h"

namespace kp::frame {

// The numbers after the child ids are width, minimum, maximum and starting position. The toolbar
// id matters only for the font and size boxes, which exist on bar 13006 alone; elsewhere those two
// commands get the default shape.
ControlShape controlForCommand(int32_t id, int32_t toolbarId) {
    using K = ControlKind;
    // The ranges leave gaps on purpose of the test: 12009 and 12206 to 12250 pass on to the switch
    // and get the default shape.
    if ((id >= 12001 && id <= 12008) || (id >= 12010 && id <= 12205) || (id >= 12251 && id <= 13000)) return {K::NoControl};
    switch (id) {
    case 37149: return toolbarId == 13006 ? ControlShape{K::FontCombo} : ControlShape{};
    case 37150: return toolbarId == 13006 ? ControlShape{K::SizeCombo} : ControlShape{};
    case 36511: return {K::GalleryPopup, {36511, 36512}};
    case 37007: return {K::GalleryPopup, {37007, 37111}};
    case 37027: return {K::GalleryPopup, {37028}};
    case 37157: return {K::ColorPopup, {37161, 37162}};
    case 37158: return {K::ColorPopup, {37164, 37165}};
    case 37202: return {K::Slider, {}, 80, 0, 255, 255};
    // In a popup the width and range describe its slider child, not the popup: here 37533 becomes
    // 150 wide, runs from 0 to 255 and starts at 255.
    case 37545: return {K::ColorPopup, {37547, 37548, 37533}, 150, 0, 255, 255};
    case 37549: return {K::ColorPopup, {37551, 37552, 37636}, 150, 0, 255, 255};
    case 37553: return {K::LinePopup, {37560, 37561, 37562, 37641}, 160, 1, 30, 5};
    case 37571: return {K::ColorPopup, {37642, 37638}};
    case 37572: return {K::ColorPopup, {37643, 37639}};
    case 37573: return {K::LinePopup, {37575, 37576, 37577, 37578, 37579, 37580, 37581}};
    case 37593: return {K::LinePopup, {37595, 37596, 37597, 37598, 37599}};
    case 37613: return {K::LinePopup, {37615, 37616, 37617, 37618, 37619, 37620, 37621}};
    case 37644: case 37645: return {K::NoControl};
    case 41731: return {K::TableSelector, {41731, 41731}};
    case 42575: case 42596: return {K::Slider, {}, 200, 0, 100, 0};
    case 42576: case 42597: return {K::Slider, {}, 80, 0, 10, 0};
    case 43078: return {K::StaticText, {}, 50, 0, 0, 0, QStringLiteral("100%")};
    case 43079: return {K::ZoomScrollBar, {}, 130, 0, 800, 400};
    default: return {};
    }
}

// Lists only the differences and hands every other id to controlForCommand, so a change there
// reaches this frame too unless the id is named here.
ControlShape youngControlForCommand(int32_t id, int32_t toolbarId) {
    using K = ControlKind;
    switch (id) {
    // Same width as the standard slider, but the values run from -5000 up to 0 and start at the
    // upper end.
    case 42597: return {K::Slider, {}, 80, -5000, 0, 0};
    // The texture palettes carry the command's own id.
    case 37571: return {K::ColorPopup, {37571, 37638}};
    case 37572: return {K::ColorPopup, {37572, 37639}};
    // The galleries, the zoom controls and the background entries are the standard frame's.
    case 36511: case 37007: case 37027: case 37644: case 37645: case 43078: case 43079: return {};
    default: return controlForCommand(id, toolbarId);
    }
}

// Gives the width, dash style, start cap and end cap a line button stands for; a button sets one
// of them and the rest are neutral. 37561 gives width 5, 37597 gives dash 2, and 37576 gives start
// cap 1 from the table's second entry. Other ids give no value.
std::optional<LineButtonValues> lineButtonValues(int32_t id) {
    // Shared by the start-cap and end-cap buttons, whose ids run in this order; the table needs
    // one entry for each id of the two ranges.
    static const int32_t caps[7] = {2, 1, 3, 17, 18, 19, 20};
    if (id >= 37560 && id <= 37562) return LineButtonValues{id == 37560 ? 2.f : id == 37561 ? 5.f : 8.f, 0, 16, 16};
    if (id >= 37575 && id <= 37581) return LineButtonValues{8.f, 0, caps[id - 37575], 16};
    if (id >= 37615 && id <= 37621) return LineButtonValues{8.f, 0, 16, caps[id - 37615]};
    if (id >= 37595 && id <= 37599) return LineButtonValues{8.f, id - 37595, 16, 16};
    return std::nullopt;
}

// The gate in front of HandleControlCommand: a pair of code and id that is not accepted here never
// reaches the switch there, so a new control has to be entered in both places.
bool isKnownControlNotification(int32_t code, int32_t id) {
    switch (code) {
    case NotifyExecute:
        switch (id) {
        case 36511: case 36512: case 37028: case 37161: case 37164: case 37202: case 37533: case 37547: case 37551:
        case 37636: case 37641: case 37642: case 37643: case 38695: case 38696: case 38697: case 41731: case 42575:
        case 42576: case 42596: case 42597: case 43079:
            return true;
        default: return false;
        }
    case NotifySelectionChange: return id == 37149 || id == 37150;
    case NotifyEditChange: return id == 37150;
    case NotifyTableState: return id == 41731;
    // The scroll notification comes from 43077, a different control from the toolbar's zoom scroll
    // bar 43079, which reports through NotifyExecute.
    case NotifyScroll: return id == 43077;
    default: return false;
    }
}

} // namespace kp::frame

// ------------------------------------------------------------ the controls themselves

#include "frame/LanguageManager.h"
#include "frame/ShellwardState.h"
#include "frame/commands/RenderPropertyCommands.h"
#include "frame/commands/CommandAccess.h"
#include "frame/commands/ItemToolbars.h"
#include "frame/commands/SmallCommands.h"
#include "frame/window/KpBarControls.h"
#include "frame/window/KpMFCMainFrame.h"
#include "frame/window/KpZoomControls.h"
#include "frame/window/StandardFrameCommands.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpRenderProperty.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpSlides.h"

#include <QComboBox>
#include <QStyleOptionComboBox>
#include <QEvent>
#include <algorithm>
#include <cmath>
#include <QDir>
#include <QFontComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTransform>
#include <QWidgetAction>

Q_DECLARE_LOGGING_CATEGORY(frameWindowLog)

namespace kp::frame {

namespace {

bool isColorSelector(int32_t id) { return id == 37161 || id == 37164 || id == 37547 || id == 37551; }
// Holds the palette ids of both frames: 37642 and 37643 come from controlForCommand, 37571 and
// 37572 from youngControlForCommand.
bool isTexturePalette(int32_t id) { return id == 37642 || id == 37643 || id == 37571 || id == 37572; }
bool isPopupSlider(int32_t id) { return id == 37533 || id == 37636 || id == 37641; }

// refreshPopup reads the id back by skipping the seven letters of "Control", so the prefix cannot
// change here alone.
QString objectNameOf(int32_t id) { return QStringLiteral("Control%1").arg(id); }

// Falls back to the bare number when the command has no text, so a menu entry or tooltip is never
// blank.
QString captionOf(int32_t id) {
    QString text, tip;
    if (LoadCommandString(&text, &tip, id) && !text.isEmpty()) return text;
    return QString::number(id);
}

// The colours of the selector: five rows of eight (0x00BBGGRR).
const QList<uint32_t>& selectorColors() {
    static const QList<uint32_t> colors = {
        0x000000, 0x003399, 0x003333, 0x003300, 0x663300, 0x800000, 0x993333, 0x333333,
        0x000080, 0x0066FF, 0x008080, 0x008000, 0x808000, 0xFF0000, 0x996666, 0x808080,
        0x0000FF, 0x0099FF, 0x00CC99, 0x669933, 0xCCCC33, 0xFF6633, 0x800080, 0x999999,
        0xFF00FF, 0x00CCFF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFFCC00, 0x663399, 0xC0C0C0,
        0xCC99FF, 0x99CCFF, 0x99FFFF, 0xCCFFCC, 0xFFFFCC, 0xFFCC99, 0xFF99CC, 0xFFFFFF,
    };
    return colors;
}

// Red sits in the lowest byte, the reverse of the usual web order: 0x003399 is red 0x99, green
// 0x33, blue 0, which Qt names #993300.
QColor qcolorOf(uint32_t colorRef) { return QColor(int(colorRef & 0xFF), int((colorRef >> 8) & 0xFF), int((colorRef >> 16) & 0xFF)); }

// A line button's picture: a line of a width, a dash style (0 solid .. 4
// dash-dot-dot) and the start and end caps (1 square, 2 round, 3 triangle,
// 16 none, 17 square, 18 round, 19 diamond and 20 arrow anchors).
QIcon lineIcon(int width, int dash, int startCap, int endCap) {
    QPixmap pixmap(48, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Qt's pen styles follow one another from SolidLine to DashDotDotLine, so adding 0 to 4 picks
    // one; the clamp keeps a larger number from reaching the custom dash style.
    QPen pen(Qt::black, width, Qt::PenStyle(Qt::SolidLine + std::clamp(dash, 0, 4)));
    // A QPen has one cap style for both ends, so round wins over square if either end asks for it.
    // Anchors and "none" leave the line flat.
    pen.setCapStyle(startCap == 2 || endCap == 2 ? Qt::RoundCap : startCap == 1 || endCap == 1 ? Qt::SquareCap : Qt::FlatCap);
    p.setPen(pen);
    // Eight pixels stay free at both ends, enough for the arrow, whose tip reaches five pixels
    // past the line.
    const int y = 8, left = 8, right = 40;
    p.drawLine(left, y, right, y);
    // Direction is -1 at the start and 1 at the end, so triangle and arrow point away from the
    // line. The caps the pen already draws, 1 and 2, add nothing here.
    auto anchor = [&](int cap, int x, int direction) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        switch (cap) {
        case 3: p.drawPolygon(QPolygon{{x, y - 3}, {x, y + 3}, {x + 4 * direction, y}}); break;
        case 17: p.drawRect(x - 3, y - 3, 6, 6); break;
        case 18: p.drawEllipse(QPoint(x, y), 3, 3); break;
        case 19: p.drawPolygon(QPolygon{{x, y - 4}, {x + 4, y}, {x, y + 4}, {x - 4, y}}); break;
        case 20: p.drawPolygon(QPolygon{{x + 5 * direction, y}, {x - 2 * direction, y - 5}, {x - 2 * direction, y + 5}}); break;
        default: break;
        }
    };
    anchor(startCap, left, -1);
    anchor(endCap, right, 1);
    return QIcon(pixmap);
}

QIcon lineButtonIcon(int32_t id) {
    // Ids without line values, such as the "more" commands of a colour popup, get an empty icon
    // and show only their text.
    const std::optional<LineButtonValues> v = lineButtonValues(id);
    if (!v) return {};
    // The dash buttons are drawn thin enough to show their dashes.
    const bool dashButton = id >= 37595 && id <= 37599;
    return lineIcon(dashButton ? 2 : int(v->width), v->dash, v->startCap, v->endCap);
}


// The control's widget of a popup holding a grid of buttons.
QGridLayout* buttonGrid(QWidget* grid, int32_t id) {
    grid->setObjectName(objectNameOf(id));
    auto* layout = new QGridLayout(grid);
    layout->setSpacing(2);
    layout->setContentsMargins(4, 4, 4, 4);
    return layout;
}

// A grid of colour buttons; a click sends the selector's notification.
QWidget* makeColorSelector(const ControlSinks& sinks, QMenu* menu, int32_t id) {
    auto* grid = new QWidget(menu);
    QGridLayout* layout = buttonGrid(grid, id);
    const QList<uint32_t>& colors = selectorColors();
    for (int i = 0; i < colors.size(); ++i) {
        auto* button = new QToolButton(grid);
        const uint32_t color = colors[i];
        // The colour is written as six hex digits, so 0x0066FF gives "Color0066ff". refreshPopup
        // builds the same name to find the button to check; both formats must stay alike.
        button->setObjectName(QStringLiteral("Color%1").arg(color, 6, 16, QChar(u'0')));
        button->setCheckable(true);
        button->setFixedSize(18, 18);
        button->setStyleSheet(QStringLiteral("QToolButton{background:%1;border:1px solid #808080;}"
                                             "QToolButton:checked{border:2px solid #202020;}")
                                  .arg(qcolorOf(color).name()));
        button->setToolTip(qcolorOf(color).name());
        layout->addWidget(button, i / 8, i % 8);
        // The callback is copied because the sinks are only borrowed for this call, while the
        // button lives on with the menu.
        const auto notify = sinks.notify;
        QObject::connect(button, &QToolButton::clicked, menu, [notify, menu, id, color] {
            // A click on a widget inside a menu does not close the menu by itself. Closing first
            // also means the popup is gone before the handler runs.
            menu->close();
            // The colour travels in a signed field and is cast back to uint32_t in
            // HandleControlCommand, so its bits survive unchanged.
            if (notify) notify(ControlNotification{NotifyExecute, id, int32_t(color), 0, {}});
        });
    }
    return grid;
}

// The pictures of the program's texture folder; a click sends the palette's notification with the file.
QWidget* makeTexturePalette(const ControlSinks& sinks, QMenu* menu, int32_t id) {
    auto* grid = new QWidget(menu);
    QGridLayout* layout = buttonGrid(grid, id);
    // The two parts are joined without a separator, so the program folder has to end with one. A
    // folder that does not exist simply gives an empty grid.
    const QDir folder(programFolder() + QStringLiteral("Image/Texture"));
    const QFileInfoList files =
        folder.entryInfoList({QStringLiteral("*.bmp"), QStringLiteral("*.png"), QStringLiteral("*.jpg"), QStringLiteral("*.jpeg")},
                             QDir::Files, QDir::Name | QDir::IgnoreCase);
    int shown = 0;
    for (const QFileInfo& file : files) {
        const QPixmap picture(file.absoluteFilePath());
        if (picture.isNull()) continue; // a file that does not load takes no place
        auto* button = new QToolButton(grid);
        // Numbered by the pictures shown, not by the files found, so skipped files leave no gap in
        // the names or in the grid. The seventh picture, number 6, opens the second row.
        button->setObjectName(QStringLiteral("Texture%1").arg(shown));
        button->setIcon(QIcon(picture.scaled(24, 24, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
        button->setIconSize(QSize(24, 24));
        button->setToolTip(file.fileName());
        layout->addWidget(button, shown / 6, shown % 6);
        ++shown;
        const QString path = file.absoluteFilePath();
        const auto notify = sinks.notify;
        QObject::connect(button, &QToolButton::clicked, menu, [notify, menu, id, path] {
            menu->close();
            // A palette is the one popup grid that answers with text: the file's path, with value
            // and position left at 0.
            if (notify) notify(ControlNotification{NotifyExecute, id, 0, 0, path});
        });
    }
    return grid;
}

// A bar's slider that shows its marked part (a video's loop range) as a
// band along its groove, under its handle.
class MarkedSlider : public QSlider {
public:
    using QSlider::QSlider;

protected:
    // Splits the style's drawing in two, groove first and handle last, because the band has to lie
    // between them. Without a valid band the stock painting is used.
    void paintEvent(QPaintEvent* event) override {
        const std::optional<std::pair<int, int>> band = markedPixels();
        if (!band) {
            QSlider::paintEvent(event);
            return;
        }
        // As the plain slider paints itself, with the band between its groove and its handle.
        QPainter painter(this);
        QStyleOptionSlider option;
        initStyleOption(&option);
        option.subControls = QStyle::SC_SliderGroove;
        if (tickPosition() != QSlider::NoTicks) option.subControls |= QStyle::SC_SliderTickmarks;
        style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
        const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
        const int thickness = std::max(4, groove.height() / 2);
        // Both band ends are pixel columns that belong to the band, hence the 1 added to the
        // width.
        painter.fillRect(QRect(band->first, groove.center().y() - thickness / 2, band->second - band->first + 1, thickness),
                         QColor::fromRgb(kMarkedRangeColour));
        option.subControls = QStyle::SC_SliderHandle;
        style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
    }

private:
    // The band's first and last pixel column, none without a marked part.
    std::optional<std::pair<int, int>> markedPixels() const {
        // Written by SetControlSliderSelection as a list of start and end; anything but two
        // entries counts as no marked part.
        const QVariantList range = property("kpSelection").toList();
        if (range.size() != 2 || orientation() != Qt::Horizontal || maximum() <= minimum()) return std::nullopt;
        const int start = std::clamp(range[0].toInt(), minimum(), maximum());
        const int end = std::clamp(range[1].toInt(), minimum(), maximum());
        // Clamping can collapse a range: on a slider from 0 to 100, a part from 120 to 150 becomes
        // 100 to 100 and draws nothing.
        if (end <= start) return std::nullopt;
        QStyleOptionSlider option;
        initStyleOption(&option);
        const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
        const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
        // Where the handle's middle stands at a value.
        const int span = std::max(1, groove.width() - handle.width());
        const auto at = [&](int value) {
            return groove.left() + handle.width() / 2 +
                   QStyle::sliderPositionFromValue(minimum(), maximum(), value, span, option.upsideDown);
        };
        return std::pair<int, int>{at(start), at(end)};
    }
};

QSlider* makeSlider(QWidget* parent, int32_t id, const ControlShape& shape) {
    auto* slider = new MarkedSlider(Qt::Horizontal, parent);
    slider->setObjectName(objectNameOf(id));
    // The range must be set before the position: a fresh slider ends at 99 and would cut a
    // starting position of 255. Callers connect their signals after this function, so none of this
    // is reported as a move.
    slider->setRange(shape.minimum, shape.maximum);
    slider->setValue(shape.position);
    if (shape.width > 0) slider->setFixedWidth(shape.width);
    slider->setToolTip(captionOf(id));
    return slider;
}

// The QWidgetAction takes ownership of the widget and the menu owns the action, so both go with
// the menu.
void addToMenu(QMenu* menu, QWidget* widget) {
    auto* host = new QWidgetAction(menu);
    host->setDefaultWidget(widget);
    menu->addAction(host);
}

// Calls back on every pointer move over a widget and when the pointer leaves it.
class HoverRelay : public QObject {
public:
    HoverRelay(QObject* parent, std::function<void()> moved) : QObject(parent), m_moved(std::move(moved)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseMove || event->type() == QEvent::Leave) {
            // After the widget's own handling: it decides what is hovered.
            QTimer::singleShot(0, this, [this] { m_moved(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_moved;
};

// Before the popup shows, its selector and slider take the current style.
void refreshPopup(CKpMFCMainFrame& frame, QMenu* menu) {
    CommandFrame& commands = commandFrameOf(frame);
    for (auto* slider : menu->findChildren<QSlider*>()) {
        const int32_t id = slider->objectName().mid(7).toInt();
        std::optional<int32_t> value;
        if (id == 37533) value = TransparencySliderValue(commands);
        else if (id == 37636) value = FillTransparencySliderValue(commands);
        else if (id == 37641) {
            if (const std::optional<SliderState> width = WidthSliderValue(commands)) {
                // A new range can move the slider's value, which would otherwise be sent out as a
                // width picked by the user.
                const QSignalBlocker block(slider);
                slider->setRange(width->minimum, width->maximum);
                value = width->position;
            }
        }
        if (value) {
            const QSignalBlocker block(slider);
            slider->setValue(*value);
        }
    }
    for (int32_t id : {37547, 37551}) {
        QWidget* selector = menu->findChild<QWidget*>(objectNameOf(id));
        if (!selector) continue;
        const std::optional<uint32_t> color = id == 37547 ? PenColorSelectorValue(commands) : FillColorSelectorValue(commands);
        // With no current colour, or one outside the forty offered, every button ends up
        // unchecked. This also undoes the check a click leaves behind. setChecked does not emit
        // clicked, so no blocker is needed.
        for (auto* button : selector->findChildren<QToolButton*>())
            button->setChecked(color && button->objectName() == QStringLiteral("Color%1").arg(*color, 6, 16, QChar(u'0')));
    }
}

} // namespace

// Returns null for kinds that are no popup built here, galleries included. The menu belongs to the
// parent and follows the order of the shape's children.
QMenu* makeControlPopup(QWidget* parent, int32_t id, const ControlShape& shape, const ControlSinks& sinks) {
    if (shape.kind != ControlKind::ColorPopup && shape.kind != ControlKind::LinePopup &&
        shape.kind != ControlKind::TableSelector)
        return nullptr;
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("Popup%1").arg(id));
    if (shape.kind == ControlKind::TableSelector) {
        // The size picker and its caption ("3 x 2" while hovered): the pick
        // and the hover reach the frame as the picker's notifications.
        auto* selector = new CControlTable(menu);
        selector->setObjectName(objectNameOf(id));
        addToMenu(menu, selector);
        auto* caption = new QLabel(menu);
        caption->setObjectName(QStringLiteral("Caption%1").arg(id));
        addToMenu(menu, caption);
        const auto notify = sinks.notify;
        selector->picked = [notify, menu, id](QSize size) {
            menu->close();
            // Columns go in the value and rows in the position: a pick of 3 columns by 2 rows
            // sends 3 and 2, the order InsertTableFromSelector is given them in.
            if (notify) notify(ControlNotification{NotifyExecute, id, size.width(), size.height(), {}});
        };
        // The relay is a child of the selector it watches, so the pointer it captures cannot
        // outlive its use.
        auto* hover = new HoverRelay(selector, [notify, selector, id] {
            const QSize at = selector->hovered();
            if (notify) notify(ControlNotification{NotifyTableState, id, at.width(), at.height(), {}});
        });
        selector->installEventFilter(hover);
        return menu;
    }
    for (int32_t child : shape.children) {
        if (isColorSelector(child)) {
            addToMenu(menu, makeColorSelector(sinks, menu, child));
        } else if (isTexturePalette(child)) {
            addToMenu(menu, makeTexturePalette(sinks, menu, child));
        } else if (isPopupSlider(child)) {
            // The slider takes its range from the popup's own shape, so one shape can describe
            // only one slider.
            QSlider* slider = makeSlider(menu, child, shape);
            const auto notify = sinks.notify;
            // Reports every step of a drag and leaves the popup open, unlike the colour and
            // texture buttons.
            QObject::connect(slider, &QSlider::valueChanged, menu, [notify, child](int value) {
                if (notify) notify(ControlNotification{NotifyExecute, child, value, 0, {}});
            });
            menu->addSeparator();
            addToMenu(menu, slider);
        } else {
            // A command of its own: more colours, more textures, a width, a cap or a dash style.
            QAction* button = menu->addAction(lineButtonIcon(child), captionOf(child));
            button->setObjectName(objectNameOf(child));
            button->setData(child);
            const auto command = sinks.command;
            // These go out as ordinary commands, not as notifications. The menu closes itself when
            // an action is triggered.
            QObject::connect(button, &QAction::triggered, menu, [command, child] {
                if (command) command(child);
            });
        }
    }
    return menu;
}

// A null result means the command needs no widget; addCommandToBar then adds it as a normal
// button.
QWidget* makeControlWidget(QWidget* parent, int32_t id, const ControlShape& shape, const ControlSinks& sinks) {
    const auto notify = sinks.notify;
    auto send = [notify](int32_t code, int32_t control, int32_t value, int32_t position, const QString& text) {
        if (notify) notify(ControlNotification{code, control, value, position, text});
    };
    QWidget* widget = nullptr;
    switch (shape.kind) {
    case ControlKind::FontCombo: {
        auto* fonts = new QFontComboBox(parent);
        fonts->setEditable(false);
        // textActivated is emitted only when the user picks an entry, so a face set by code is not
        // reported back.
        QObject::connect(fonts, &QComboBox::textActivated, parent,
                         [send, id](const QString& family) { send(NotifySelectionChange, id, 0, 0, family); });
        widget = fonts;
        break;
    }
    case ControlKind::SizeCombo: {
        auto* sizes = new QComboBox(parent);
        sizes->setEditable(true);
        for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72}) sizes->addItem(QString::number(size));
        // Sizes of text boxes reach three digits (a heading of 192): the box
        // is as wide as three of the widest digits, whatever its list holds.
        QStyleOptionComboBox room;
        room.initFrom(sizes);
        room.editable = true;
        // Only the digits are measured here; the style then adds its own frame and arrow for an
        // editable box.
        const QSize digits(sizes->fontMetrics().horizontalAdvance(QStringLiteral("888")), sizes->fontMetrics().height());
        sizes->setMinimumWidth(sizes->style()->sizeFromContents(QStyle::CT_ComboBox, &room, digits, sizes).width());
        // The text is sent along with the number because toInt gives 0 for an entry such as
        // "10.5"; CharFormatOfChoice reads the text.
        QObject::connect(sizes, &QComboBox::textActivated, parent,
                         [send, id](const QString& size) { send(NotifySelectionChange, id, size.toInt(), 0, size); });
        // A size typed in counts as chosen; the box asks for the current format as it opens.
        QObject::connect(sizes->lineEdit(), &QLineEdit::editingFinished, parent, [send, id, sizes] {
            send(NotifySelectionChange, id, sizes->currentText().toInt(), 0, sizes->currentText());
        });
        widget = sizes;
        break;
    }
    case ControlKind::Slider: {
        QSlider* slider = makeSlider(parent, id, shape);
        // Connected after makeSlider has set the starting position, so building the bar sends
        // nothing.
        QObject::connect(slider, &QSlider::valueChanged, parent, [send, id](int value) { send(NotifyExecute, id, value, 0, {}); });
        widget = slider;
        break;
    }
    case ControlKind::StaticText: {
        auto* label = new QLabel(shape.text, parent);
        label->setAlignment(Qt::AlignCenter);
        label->setFixedWidth(shape.width);
        widget = label;
        break;
    }
    case ControlKind::ZoomScrollBar: {
        auto* scroll = new QScrollBar(Qt::Horizontal, parent);
        scroll->setRange(shape.minimum, shape.maximum);
        scroll->setValue(shape.position);
        scroll->setFixedWidth(shape.width);
        scroll->setToolTip(QStringLiteral("Zoom"));
        scroll->setAccessibleName(QStringLiteral("Zoom Slider"));
        // At this signal sliderPosition already holds the new place while value still holds the
        // old one, so the position is the one to send. Actions that map to a negative code are
        // dropped.
        QObject::connect(scroll, &QAbstractSlider::actionTriggered, parent, [send, id, scroll](int action) {
            const int32_t code = zoomScrollCodeOf(ZoomControl::ToolBarScrollBar, action);
            if (code >= 0) send(NotifyExecute, id, code, scroll->sliderPosition(), {});
        });
        widget = scroll;
        break;
    }
    default: return nullptr;
    }
    // The one place where bar widgets are named; the slider, zoom and size-box updates below
    // depend on it to find them.
    widget->setObjectName(objectNameOf(id));
    return widget;
}

namespace {
// Both callbacks keep a plain pointer to the frame, so the frame must outlive the controls made
// with them.
ControlSinks sinksOf(CKpMFCMainFrame& frame) {
    CKpMFCMainFrame* target = &frame;
    return {[target](const ControlNotification& note) { target->OnControlCommand(note); },
            [target](int32_t id) { target->OnFrameCommand(id); }};
}
} // namespace

// Gives the command's shared action a colour or line popup; true means the action has a menu
// afterwards. Table selectors and galleries are refused.
bool attachCommandPopup(CKpMFCMainFrame& frame, int32_t id) {
    const ControlShape shape = controlForCommand(id, 0);
    if (shape.kind != ControlKind::ColorPopup && shape.kind != ControlKind::LinePopup) return false;
    QAction* action = frame.commandAction(id);
    if (!action) return false;
    // The action is the same on each bar that shows it, so a second bar reuses the menu made for
    // the first.
    if (action->menu()) return true;
    QMenu* menu = makeControlPopup(frame.window(), id, shape, sinksOf(frame));
    CKpMFCMainFrame* target = &frame;
    QObject::connect(menu, &QMenu::aboutToShow, menu, [target, menu] { refreshPopup(*target, menu); });
    action->setMenu(menu);
    return true;
}

// Tries a widget first and a plain action second. False means there was no bar or the frame has no
// action for the id, and nothing was added.
bool addCommandToBar(CKpMFCMainFrame& frame, QToolBar* bar, int32_t toolbarId, int32_t id) {
    if (!bar) return false;
    if (QWidget* widget = makeControlWidget(bar, id, controlForCommand(id, toolbarId), sinksOf(frame))) {
        bar->addWidget(widget);
        return true;
    }
    QAction* action = frame.commandAction(id);
    if (!action) return false;
    // The result is not needed: a plain command has no popup and is still added.
    attachCommandPopup(frame, id);
    // The bar creates the tool button while adding the action, so the popup mode can be set only
    // after this line.
    bar->addAction(action);
    // A command with a popup is a split button: command part and arrow part.
    if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action)); button && action->menu())
        button->setPopupMode(QToolButton::MenuButtonPopup);
    return true;
}

namespace {
// Finds the first slider of that name anywhere below the root; a null root gives null, so callers
// need no check of their own.
QSlider* sliderUnder(QWidget* root, int32_t id) { return root ? root->findChild<QSlider*>(objectNameOf(id)) : nullptr; }
// The bar's controls: its actions without the separators.
QList<QAction*> controlsOf(QToolBar* bar) {
    // Widgets placed on a bar have an action too and are counted. For a button, a separator and a
    // button, index 1 is the second button.
    QList<QAction*> controls;
    if (bar)
        for (QAction* action : bar->actions())
            if (!action->isSeparator()) controls << action;
    return controls;
}
} // namespace

// Does nothing if no such slider exists; a position outside the slider's range is limited by the
// slider itself.
void SetControlSlider(QWidget* root, int32_t id, int32_t position) {
    if (QSlider* slider = sliderUnder(root, id)) {
        const QSignalBlocker block(slider); // setting it from the item is no user move
        slider->setValue(position);
    }
}

std::optional<int32_t> ControlSliderValue(QWidget* root, int32_t id) {
    if (QSlider* slider = sliderUnder(root, id)) return slider->value();
    return std::nullopt;
}

// Stores the two positions as given; they are limited to the slider's range only when the band is
// painted, and an end not after its start shows no band.
void SetControlSliderSelection(QWidget* root, int32_t id, int32_t start, int32_t end) {
    if (QSlider* slider = sliderUnder(root, id)) {
        slider->setProperty("kpSelection", QVariantList{start, end});
        // The marked loop shows as a band along the groove between the two positions.
        slider->setToolTip(QStringLiteral("%1 - %2").arg(start).arg(end));
        // Setting a dynamic property does not repaint the slider, so the new band has to be asked
        // for.
        slider->update();
    }
}

// Answers the stored pair even where no band is drawn, and nothing when no slider or no pair is
// found.
std::optional<std::pair<int32_t, int32_t>> ControlSliderSelection(QWidget* root, int32_t id) {
    QSlider* slider = sliderUnder(root, id);
    const QVariantList range = slider ? slider->property("kpSelection").toList() : QVariantList();
    if (range.size() != 2) return std::nullopt;
    return std::pair<int32_t, int32_t>{range[0].toInt(), range[1].toInt()};
}

int BarControlCount(QToolBar* bar) { return int(controlsOf(bar).size()); }

void RemoveBarControl(QToolBar* bar, int index) {
    const QList<QAction*> controls = controlsOf(bar);
    // A null bar gives an empty list, so this test also keeps the lines below from using it.
    if (index < 0 || index >= controls.size()) return;
    // removeAction takes the action off this bar without deleting it, so a shared command stays
    // usable elsewhere.
    bar->removeAction(controls.at(index));
    bar->adjustSize();
}

// The caller decides through addControl how an id becomes a control, so the same resource can
// serve different frames. The callback must be set: it is called without a check.
QToolBar* MakeItemToolBar(QWidget* window, const ItemToolBarResource& resource,
                          const std::function<bool(QToolBar*, int32_t)>& addControl) {
    auto* bar = new QToolBar(QString::fromLatin1(resource.caption), window);
    bar->setObjectName(QString::fromLatin1(resource.objectName));
    bar->setProperty("kpItemBar", true);
    // A floating bar of its own: it never docks and never takes the focus from the canvas.
    bar->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    bar->setAttribute(Qt::WA_ShowWithoutActivating);
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setIconSize(QSize(24, 24));
    bar->setStyleSheet(QStringLiteral("QToolBar{border:1px solid #7a8aa0;background:#f4f6fa;padding:1px;}"));
    for (int32_t id : resource.commands) {
        // An id of 0 in the resource stands for a separator.
        if (id == 0) {
            bar->addSeparator();
            continue;
        }
        // A control that is refused costs only its own place; the loop goes on with the rest.
        if (!addControl(bar, id))
            qCInfo(frameWindowLog) << "item toolbar" << resource.objectName << ": command" << id << "has no string, left out";
    }
    // The bar is a window of its own that no main-window layout sizes, so it is fitted once its
    // contents are complete.
    bar->adjustSize();
    return bar;
}

// Turns a box in page units into screen coordinates. With a view that doubles and then moves by
// 10, a box at (5, 5) sized 10 x 10 becomes (20, 20) sized 20 x 20; a canvas at (100, 50) on
// screen puts it at (120, 70). Without a stored transform the box is taken as canvas pixels.
std::optional<QRectF> CanvasBoxOnScreen(QWidget* canvas, const QRectF& box) {
    if (!canvas) return std::nullopt;
    // The canvas shows the page zoomed and moved: its view transform maps page units to its pixels.
    const QVariant view = canvas->property("kpPageTransform");
    const QRectF shown = view.canConvert<QTransform>() ? view.value<QTransform>().mapRect(box) : box;
    return shown.translated(canvas->mapToGlobal(QPoint(0, 0)));
}

// Brings the zoom scroll bars and percent labels of the window in line with the zoom the frame
// displays. Nothing changes while no presentation is open.
void UpdateZoomScrollBar(CKpMFCMainFrame& frame) {
    QWidget* window = frame.window();
    if (!window || !frame.currentPresentation()) return;
    // Rounded once so that bar and label agree: 99.6 is treated and shown as 100.
    const int32_t percent = int32_t(std::lround(frame.displayedZoom()));
    for (auto* scroll : window->findChildren<QScrollBar*>(objectNameOf(ID_ZOOM_SCROLL_BAR))) {
        const QSignalBlocker block(scroll);
        // The limits are those of the scroll bar's shape in controlForCommand and have to follow
        // it.
        scroll->setSliderPosition(std::clamp(ZoomPercentToPosition(percent), 0, 800));
    }
    for (auto* label : window->findChildren<QLabel*>(objectNameOf(ID_ZOOM_PERCENT_PANE))) label->setText(QStringLiteral("%1%").arg(percent));
}

namespace {
// A smooth-pen gallery entry: every pen takes the smooth pen, then the
// entry's colour, width, dash style and start cap. Unknown entries change
// only the tool.
void OnSmoothPenGallery(CKpMFCMainFrame& frame, int32_t entry) {
    IKpPresentation* p = frame.currentPresentation();
    if (!p) return;
    // Comes before the check of the entry, which is why an unknown entry still changes the tool.
    frame.SwitchPensToDefaultModule();
    struct Preset {
        uint32_t argb;
        float width;
        int32_t dash, startCap;
    };
    static const Preset kPresets[] = {
        {0xFFFF0000u, 3.f, 0, 2}, {0xFF008000u, 6.f, 1, 2}, {0xFF0000FFu, 9.f, 3, 3},
        {0xFFFF8C00u, 12.f, 2, 20}, {0xFF000000u, 15.f, 3, 0},
    };
    if (entry < 0 || entry >= int32_t(std::size(kPresets))) return;
    kp::ComPtr<IKpModules> modules;
    kp::ComPtr<IKpRenderProperty> pens;
    if (FAILED(p->get_Modules(modules.put())) || !modules || FAILED(modules->GetPenRenderProperty(-1, pens.put())) || !pens)
        return;
    const Preset& preset = kPresets[entry];
    pens->SetDrawColor(preset.argb);
    pens->SetWidth(preset.width);
    pens->SetDashStyle(preset.dash);
    pens->SetStartCap(preset.startCap);
}
} // namespace

// Fills in only the chosen property; the mask tells the receiver which one, so choosing a face
// leaves the size alone and the other way round.
CharFormat CharFormatOfChoice(const ControlNotification& note) {
    CharFormat format;
    if (note.id == 37149) {
        format.mask = kCfmFace | kCfmCharset;
        format.face = note.text;
    } else {
        format.mask = kCfmSize;
        bool ok = false;
        const double points = note.text.trimmed().toDouble(&ok);
        format.heightTwips = ok && std::isfinite(points) ? int32_t(std::clamp(points, 0.0, 100000.0) * 20) : 0;
    }
    return format;
}

void ShowSizeInCombos(QWidget* window, const CharFormat& format) {
    // A height of 0 or less means there is no size to show, so the boxes keep their text.
    if (!window || format.heightTwips <= 0) return;
    for (auto* sizes : window->findChildren<QComboBox*>(objectNameOf(37150))) {
        const QSignalBlocker block(sizes);
        // Twips go back to points: 240 is shown as "12". An editable box accepts a size that is
        // not in its list.
        sizes->setCurrentText(QString::number(format.heightTwips / 20));
    }
}

// The answer tells whether the notification belongs here, not whether it changed something. With
// execute false it is a pure question and nothing is run.
bool HandleControlCommand(CKpMFCMainFrame& frame, const ControlNotification& note, bool execute) {
    if (!isKnownControlNotification(note.code, note.id)) return false;
    if (!execute) return true;
    CommandFrame& commands = commandFrameOf(frame);
    switch (note.code) {
    case NotifyExecute:
        switch (note.id) {
        case 37547: OnPenColorSelector(commands, uint32_t(note.value)); return true;
        case 37533: OnTransparencySlider(commands, note.value); return true;
        case 37551: frame.SetFillColor(uint32_t(note.value)); return true;
        case 37636: frame.SetFillTransparency(note.value); return true;
        case 37641: OnWidthSlider(commands, note.value); return true;
        // The flag separates the two palettes: true for 37643, false for 37642.
        case 37642: case 37643: OnTexturePalette(commands, note.id == 37643, note.text); return true;
        case 38695: case 38696: case 38697:
            // Without an open presentation the pen style is ignored, yet the notification still
            // counts as handled.
            if (frame.currentPresentation()) OnElectromagneticPenStyle(commands, note.id);
            return true;
        case 41731: InsertTableFromSelector(commands, note.value, note.position); return true;
        case 37028: OnSmoothPenGallery(frame, note.value); return true;
        case ID_ZOOM_SCROLL_BAR:
            frame.OnZoomScrollBar(note.value, note.position);
            // The frame may settle on another zoom than the thumb's place suggests, so the bar and
            // its label are set again from the result.
            UpdateZoomScrollBar(frame);
            return true;
        case 36511: // a background picture of the gallery (an empty description: no picture)
            OnBackgroundImageGallery(commands, note.text);
            return true;
        case 36512: OnBackgroundImageOther(commands); return true;
        case 37161: OnTextColor(commands, uint32_t(note.value)); return true;
        case 37164: OnTextBackColor(commands, uint32_t(note.value)); return true;
        // The item bars' sliders share one handler, which tells them apart by the id passed on.
        case 37202: case 42575: case 42576: case 42596: case 42597:
            OnItemToolbarSlider(commands, note.id, note.value);
            return true;
        default: break;
        }
        break;
    case NotifySelectionChange: // a face or a size was chosen in the text bar's boxes
        // Serves both the font and the size box; CharFormatOfChoice tells them apart by the note's
        // id.
        OnTextFormatChosen(commands, CharFormatOfChoice(note));
        return true;
    case NotifyEditChange: // the size box asks for the format: it shows the frame's size
        ShowSizeInCombos(frame.window(), OnTextSizeFormatQuery(commands));
        return true;
    case NotifyScroll: // the status-bar slider
        frame.OnZoomSliderPane(note.value, note.position);
        // The status-bar slider is another control for the same zoom, so the toolbar's scroll bar
        // has to follow it.
        UpdateZoomScrollBar(frame);
        return true;
    default: break;
    }
    // Reached by known notifications without a case above, such as the table selector's hover
    // report; they are logged and still answered as handled.
    qCInfo(frameWindowLog) << "control" << note.id << "notification" << note.code << "has no effect in this frame";
    return true;
}

} // namespace kp::frame
