/*
 * Paints the tool tray and plays the part of its movie: the frame calls functions by name through
 * CallFunction, and the panel answers with FsCommand signals. LoadItems turns the items document
 * into a list, and Layout gives each item on show a rectangle. Painting, hit tests and the
 * accessible buttons all work from these rectangles, where an empty one means not shown. A change
 * to the items, the hidden names, the desktop model or the size therefore has to run Layout again.
 * Dragging reorders the list, and LayoutXml writes it back as a document.
 */
#include "frame/tray/KpTrayPanel.h"

#include "platform/flash/KpPanelButtonsAccessible.h"

#include "platform/flash/KpFlashInvoke.h"
#include "platform/flash/KpMovieHost.h"

#include <QFileInfo>
#include <QImageReader>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>

#include <pugixml.hpp>

#include <algorithm>
#include <mutex>
#include <sstream>

Q_LOGGING_CATEGORY(lcTrayPanel, "kp.frame.tray")

namespace kp::frame::tray {

namespace {
constexpr qint64 kMaxPictureBytes = 4 * 1024 * 1024;
constexpr int kMaxPictureSide = 2048;
constexpr int kPictureSide = 36;

// A missing attribute reads as an empty string, because pugixml gives a null attribute an empty
// value.
QString attr(const pugi::xml_node& node, const char* name) { return QString::fromUtf8(node.attribute(name).value()); }
} // namespace

void RegisterTrayPanel() {
    static std::once_flag once;
    // Repeated calls, from whatever thread, register the factory once. A panel itself is made only
    // when the factory runs.
    std::call_once(once, [] {
        kp::flash::KpMovieHost::RegisterPanel(QStringLiteral("Tray.swf"), [](QWidget* parent) { return new CKpTrayPanel(parent); });
    });
}

CKpTrayPanel::CKpTrayPanel(QWidget* parent) : CKpMoviePanel(parent) {
    setObjectName(QStringLiteral("TrayPanel"));
    kp::flash::InstallPanelButtonsAccessibility();
    m_poll.setInterval(kPollMs);
    connect(&m_poll, &QTimer::timeout, this, [this] {
        // The timer goes on while the panel is hidden, but no poll is emitted, so the status
        // requests resume by themselves when it is shown.
        if (isVisible()) emit FsCommand(QStringLiteral("onGetItemStatus"), QString());
    });
}

void CKpTrayPanel::Play() { m_poll.start(); }

// Only MainFlashTraySave returns a text. An unreadable request, an unknown name and the other
// calls all give an empty string, so the caller cannot tell them apart by the result.
QString CKpTrayPanel::CallFunction(const QString& request) {
    const std::optional<kp::flash::KpRawInvoke> call = kp::flash::ReadRawInvoke(request);
    if (!call) return {};
    const QString& name = call->name;
    const QString& argument = call->argument;
    if (name == u"AddItems" || name == u"UpdateItems") {
        if (!LoadItems(argument)) qCInfo(lcTrayPanel) << name << "without an items document: the tray keeps its items";
    } else if (name == u"HideItem") {
        // LoadItems does not clear this set, so a hidden name stays hidden when new items arrive.
        // Once the set is full, further names are ignored.
        if (!argument.isEmpty() && m_hidden.size() < kMaxItems) m_hidden.insert(argument);
        Layout();
    } else if (name == u"SetItemStatus") {
        // An empty argument highlights nothing, since LoadItems drops items without an ID.
        m_active = argument;
        update();
    } else if (name == u"SetDeskTopModel") {
        m_desktop = argument == u"1";
        Layout();
    } else if (name == u"SetMouseStatus") {
        m_mouse = argument == u"1";
        update();
    } else if (name == u"AddSlide") {
        m_slide = argument;
    } else if (name == u"MainFlashTraySave") {
        return LayoutXml();
    }
    return {};
}

void CKpTrayPanel::SetReturnButton(const QString& name, const QString& caption, const QImage& picture) {
    // Starting from a blank item drops the former picture and rectangle. An empty name thus
    // removes the button, because Layout places it only when it has an ID.
    m_return = Item();
    m_return.id = name;
    m_return.caption = caption.isEmpty() ? name : caption;
    if (!picture.isNull()) m_return.picture = picture.scaled(kPictureSide, kPictureSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    Layout();
}

bool CKpTrayPanel::LoadItems(const QString& xml) {
    pugi::xml_document doc;
    const QByteArray bytes = xml.toUtf8();
    if (!doc.load_buffer(bytes.constData(), size_t(bytes.size()), pugi::parse_default, pugi::encoding_utf8)) return false;
    const pugi::xml_node root = doc.document_element();
    // A null root has an empty name, so a document without any element is refused here too.
    if (std::string_view(root.name()) != "Items") return false;
    // The items gather in a local list and replace m_items only at the end, so a refused document
    // leaves the tray as it was.
    QList<Item> items;
    for (const pugi::xml_node& node : root.children("Item")) {
        if (items.size() >= kMaxItems) {
            qCInfo(lcTrayPanel) << "the tray reads its first" << kMaxItems << "items only";
            break;
        }
        Item item;
        item.group = attr(node, "Group");
        item.id = attr(node, "ID");
        item.caption = attr(node, "Caption");
        item.icon = attr(node, "Icon");
        bool ok = false;
        const int index = attr(node, "Index").toInt(&ok);
        // "7" stays 7, while "12", "-5", "x" and a missing index all become -2. Such an item stays
        // in the list and in the saved layout, but Layout gives it no place.
        item.index = ok && index >= 0 && index <= 9 ? index : -2;
        if (item.id.isEmpty()) continue;
        items.append(item);
    }
    m_stateGroup = attr(root, "StateGroup");
    m_items = items;
    Layout();
    return true;
}

QImage CKpTrayPanel::PictureOf(const Item& item, int side) const {
    QImage picture;
    const QFileInfo file(item.icon);
    // The file's size is checked before it is opened as a picture, and the pixel size before it is
    // decoded, so an oversized icon costs neither time nor memory. A format that cannot tell its
    // size in advance is not read, and the fallback is asked instead.
    if (!item.icon.isEmpty() && file.isFile() && file.size() <= kMaxPictureBytes) {
        QImageReader reader(item.icon);
        const QSize size = reader.size();
        if (size.isValid() && size.width() <= kMaxPictureSide && size.height() <= kMaxPictureSide) picture = reader.read();
    }
    if (picture.isNull() && fallbackIcon) picture = fallbackIcon(item.id);
    if (picture.isNull()) return {};
    side = std::min(side, kPictureSide);
    return picture.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// Works in three steps: `shown` collects the row as indexes into m_items, with -1 for a gap; the
// tile size follows from the number of tiles; then a walk along the row sets the rectangles.
void CKpTrayPanel::Layout() {
    // The groups in the order they come; the desktop model shows its own group only.
    QStringList groups;
    for (const Item& item : std::as_const(m_items))
        if (!groups.contains(item.group)) groups.append(item.group);
    QList<int> shown;
    for (const QString& group : std::as_const(groups)) {
        const bool desktopGroup = group == u"Desktop";
        // Leaves out Desktop while the desktop model is off, and every other group while it is on.
        if (desktopGroup != m_desktop) continue;
        QList<int> members;
        for (int i = 0; i < m_items.size(); ++i)
            if (m_items[i].group == group && m_items[i].index >= 0 && !m_hidden.contains(m_items[i].id)) members.append(i);
        // The stable sort keeps items with the same index in their list order, so the row does not
        // change from one layout to the next.
        std::stable_sort(members.begin(), members.end(), [this](int a, int b) { return m_items[a].index < m_items[b].index; });
        if (!shown.isEmpty() && !members.isEmpty()) shown.append(-1); // a gap between groups
        shown += members;
    }
    // Rectangles from the last layout must go first: an item no longer in the row would otherwise
    // still be painted and take clicks.
    for (Item& item : m_items) item.rect = QRect();
    m_return.rect = QRect();
    // The bar's own button closes the row, after a gap (index -2 stands for it).
    const bool withReturn = !m_return.id.isEmpty() && !m_desktop;
    if (withReturn) {
        if (!shown.isEmpty()) shown.append(-1);
        shown.append(-2);
    }
    // The bar fits the screen's width: the items shrink on a narrow screen.
    const qsizetype tiles = shown.size() - shown.count(-1);
    const int groupGaps = int(shown.count(-1)) * kGroupGap;
    int side = kSide;
    // Each tile gets an equal share of the free width, less one gap: 800 pixels for 20 tiles give
    // 40 - kGap, unless kSide is smaller. The lower bound of 12 keeps the picture size, side - 8,
    // above zero.
    if (tiles > 0) side = std::clamp(int((width() - 4 * kGap - groupGaps) / tiles) - kGap, 12, kSide);
    int length = 0;
    for (int i : std::as_const(shown)) length += i == -1 ? kGroupGap : side + kGap;
    // Every tile added a gap after itself, and the last one does not count. Three tiles with one
    // group gap make 3 * side + 2 * kGap + kGroupGap.
    if (length > 0) length -= kGap;
    const int top = height() - kSide - 2 * kGap - 24;
    int x = std::max(kGap, (width() - length) / 2);
    for (int i : std::as_const(shown)) {
        if (i == -1) {
            x += kGroupGap;
            continue;
        }
        if (i == -2) {
            m_return.rect = QRect(x, top + (kSide - side), side, side);
            x += side + kGap;
            continue;
        }
        Item& item = m_items[i];
        // Adding kSide - side lines shrunken tiles up at the bottom: a tile 10 pixels smaller
        // starts 10 pixels lower.
        item.rect = QRect(x, top + (kSide - side), side, side);
        // A picture that still fits is kept, so a resize does not read the icon files again. One
        // that is missing, or too wide for a shrunken tile, is made anew.
        if (item.picture.isNull() || item.picture.width() > side - 8) item.picture = PictureOf(item, side - 8);
        x += side + kGap;
    }
    m_bar = length > 0 ? QRect(std::max(0, (width() - length) / 2 - kGap), top + (kSide - side) - kGap, length + 2 * kGap, side + 2 * kGap) : QRect();
    SetInputRegion(m_bar.isEmpty() ? QRegion() : QRegion(m_bar));
    update();
}

// An ID can occur in two groups, as ID_ITEM_SELECT does in Common and Desktop of the default
// items; the rectangle test finds the one on show.
int CKpTrayPanel::ShownItem(const QString& id) const {
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i].id == id && !m_items[i].rect.isEmpty()) return i;
    return -1;
}

int CKpTrayPanel::ItemAt(QPoint at) const {
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i].rect.contains(at)) return i;
    return -1;
}

// `n` counts down on shown items only, since the left test stops the decrement for others. With
// items 0 and 3 shown, n = 1 returns 3. The count follows the list, while the row is sorted by
// index, so button numbers need not run from left to right.
int CKpTrayPanel::ShownItemAt(int n) const {
    for (int i = 0; i < m_items.size(); ++i)
        if (!m_items[i].rect.isEmpty() && n-- == 0) return i;
    return -1;
}

int CKpTrayPanel::ShownItemCount() const {
    return int(std::count_if(m_items.begin(), m_items.end(), [](const Item& item) { return !item.rect.isEmpty(); }));
}

// The painted buttons: the shown items in order, then the bar's own button.
const CKpTrayPanel::Item* CKpTrayPanel::PaintedButton(int button) const {
    const int i = ShownItemAt(button);
    if (i >= 0) return &m_items[i];
    // With five shown items the numbers 0 to 4 are theirs and 5 is the bar's own button; a higher
    // number gives null.
    return button == ShownItemCount() && !m_return.rect.isEmpty() ? &m_return : nullptr;
}

int CKpTrayPanel::PaintedButtonCount() const { return ShownItemCount() + (m_return.rect.isEmpty() ? 0 : 1); }

QString CKpTrayPanel::PaintedButtonName(int button) const {
    const Item* item = PaintedButton(button);
    if (!item) return {};
    return item->caption.isEmpty() ? item->id : item->caption;
}

QString CKpTrayPanel::PaintedButtonDescription(int button) const {
    const Item* item = PaintedButton(button);
    return item ? item->id : QString();
}

QRect CKpTrayPanel::PaintedButtonRect(int button) const {
    const Item* item = PaintedButton(button);
    return item ? item->rect : QRect();
}

int CKpTrayPanel::PaintedButtonAt(const QPoint& point) const {
    if (!m_return.rect.isEmpty() && m_return.rect.contains(point)) return ShownItemCount();
    const int item = ItemAt(point);
    if (item < 0) return -1;
    int n = 0;
    // Turns a list index back into a button number, the reverse of ShownItemAt: a hit on item 3
    // with item 1 hidden gives 2.
    for (int i = 0; i < item; ++i) n += !m_items[i].rect.isEmpty();
    return n;
}

// Sends the same command as a mouse click, so the frame handles both alike; false means that no
// button has this number now.
bool CKpTrayPanel::PressPaintedButton(int button) {
    const Item* item = PaintedButton(button);
    if (!item) return false;
    emit FsCommand(QStringLiteral("onMenuItemClick"), item->id);
    return true;
}

// Writes the whole list, not just the row, so hidden and unplaced items survive a save. The bar's
// own button is not an item and is left out. The root is "Items", which UpdateTrayItemsFile
// requires.
QString CKpTrayPanel::LayoutXml() const {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("Items");
    root.append_attribute("StateGroup").set_value(m_stateGroup.toUtf8().constData());
    for (const Item& item : m_items) {
        pugi::xml_node node = root.append_child("Item");
        node.append_attribute("Group").set_value(item.group.toUtf8().constData());
        node.append_attribute("Default").set_value(item.group.toUtf8().constData());
        node.append_attribute("Index").set_value(item.index);
        node.append_attribute("ID").set_value(item.id.toUtf8().constData());
        node.append_attribute("Caption").set_value(item.caption.toUtf8().constData());
        node.append_attribute("Icon").set_value(item.icon.toUtf8().constData());
    }
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return QString::fromStdString(out.str());
}

void CKpTrayPanel::resizeEvent(QResizeEvent*) { Layout(); }

void CKpTrayPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Source mode replaces the old pixels with transparent ones; painting transparent in the
    // normal mode would leave them as they were.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (m_bar.isEmpty()) return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(40, 48, 60, 215));
    painter.drawRoundedRect(m_bar, 10, 10);
    QList<const Item*> tiles;
    for (const Item& item : m_items) tiles.append(&item);
    tiles.append(&m_return);
    for (const Item* tile : std::as_const(tiles)) {
        const Item& item = *tile;
        if (item.rect.isEmpty()) continue;
        // The mouse mode item lights up in addition to the active tool, so two tiles can be
        // highlighted at once.
        const bool active = item.id == m_active || (m_mouse && item.id == u"ID_FLASH_TRAY_MOUSEMODE");
        const bool own = tile == &m_return;
        painter.setBrush(active ? QColor(255, 190, 40) : own ? QColor(190, 214, 250) : QColor(236, 240, 245));
        painter.drawRoundedRect(item.rect.adjusted(1, 1, -1, -1), 6, 6);
        if (!item.picture.isNull()) {
            const QRect at(QPoint(0, 0), item.picture.size());
            painter.drawImage(at.translated(item.rect.center() - at.center()), item.picture);
        } else {
            painter.setPen(Qt::black);
            painter.drawText(item.rect, Qt::AlignCenter | Qt::TextWordWrap, item.caption.left(6));
            // Without this reset the next tile's rounded background would get a black outline.
            painter.setPen(Qt::NoPen);
        }
    }
}

void CKpTrayPanel::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // A press only records what lies under it; the command or the exchange follows on release,
    // when it is known where the pointer ended.
    m_returnPressed = event->button() == Qt::LeftButton && !m_return.rect.isEmpty() && m_return.rect.contains(at);
    m_pressed = event->button() == Qt::LeftButton ? ItemAt(at) : -1;
    event->accept();
}

void CKpTrayPanel::mouseReleaseEvent(QMouseEvent* event) {
    // A press that began on the bar's own button ends here in any case: released elsewhere, it
    // neither clicks nor moves an item.
    if (std::exchange(m_returnPressed, false)) {
        if (event->button() == Qt::LeftButton && m_return.rect.contains(event->position().toPoint()))
            emit FsCommand(QStringLiteral("onMenuItemClick"), m_return.id);
        return;
    }
    const int pressed = std::exchange(m_pressed, -1);
    // The list may have been replaced by a shorter one since the press, so the remembered index is
    // checked again.
    if (event->button() != Qt::LeftButton || pressed < 0 || pressed >= m_items.size()) return;
    const int released = ItemAt(event->position().toPoint());
    if (released == pressed) {
        const QString id = m_items[pressed].id;
        emit FsCommand(QStringLiteral("onMenuItemClick"), id);
        return;
    }
    // Dropped on another item of its group: the two change places.
    if (released >= 0 && m_items[released].group == m_items[pressed].group) {
        // Both the index and the list position change hands. If A with index 2 is dropped on B
        // with index 5, B takes place 2 and A place 5, and the list order changes to match. With
        // equal indexes the list exchange alone changes the row, through the stable sort. No
        // signal goes out; the new order leaves the panel when MainFlashTraySave asks for the
        // layout.
        std::swap(m_items[released].index, m_items[pressed].index);
        m_items.swapItemsAt(released, pressed);
        Layout();
    }
}

} // namespace kp::frame::tray
