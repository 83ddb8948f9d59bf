/*
 * Shows the builder's users as icons under a toolbar of commands and keeps the main window
 * disabled while the window is open. Opening makes one frame, remembered in a pointer that clears
 * itself; the frame fills its list from the builder and takes the state of its toolbar actions
 * from there too. A toolbar click and a double click on a user end in the same command function,
 * which calls the builder and rebuilds the list when the builder reports a change. The builder is
 * held by reference and owns the user records, so it must outlive the frame.
 */
#include "frame/users/KpUserManagerFrame.h"

#include "frame/KpConfigUser.h"
#include "frame/ShellwardState.h"
#include "frame/UIBuilder.h"
#include "frame/devices/FileHelper.h"
#include "frame/users/KpUserInfoView.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

Q_DECLARE_LOGGING_CATEGORY(frameLog)

namespace kp::frame {

namespace {
constexpr int kPicture = 32;
constexpr int kInset = 3;

// The one open frame. The QPointer turns null when the frame is destroyed, so no code has to reset
// it after a close.
QPointer<KpUserManagerFrame>& openFrame() {
    static QPointer<KpUserManagerFrame> frame;
    return frame;
}

struct Command {
    int32_t id;
    const char* label;
    QStyle::StandardPixmap icon;
};
// The order here is the order on the toolbar. The labels are read as Latin-1, so keep them within
// that character set.
const Command kCommands[] = {
    {KpUserManagerFrame::kAddUser, "Add user", QStyle::SP_FileDialogNewFolder},
    {KpUserManagerFrame::kDeleteUser, "Remove user", QStyle::SP_TrashIcon},
    {KpUserManagerFrame::kSwitchUser, "Switch user", QStyle::SP_BrowserReload},
    {KpUserManagerFrame::kSetLaunch, "Set as the active user", QStyle::SP_DialogYesButton},
    {KpUserManagerFrame::kRestoreUser, "Restore user", QStyle::SP_DialogResetButton},
    {KpUserManagerFrame::kConfigureUser, "Configuring User", QStyle::SP_FileDialogDetailedView},
};
} // namespace

QImage userListPicture(const QString& file, bool launchUser) {
    if (QFileInfo(file).size() > kMaxAvatarBytes) return {};
    QImageReader reader(file);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) return {};
    // The canvas starts at (3, 3) and is 32 - 2 * 3 = 26 pixels wide and high.
    const QRectF canvas(kInset, kInset, kPicture - 2 * kInset, kPicture - 2 * kInset);
    // A very flat or narrow picture can round to a side of 0 pixels; the scaled size is therefore
    // raised to at least 1 x 1 before decoding.
    const QRectF place = CGraphicsHelper::CalcImageToFitCanvas(QRectF(QPointF(0, 0), QSizeF(size)), canvas);
    // Decoded at the size it is drawn: a large photograph costs no more than an icon.
    reader.setScaledSize(place.size().toSize().expandedTo(QSize(1, 1)));
    const QImage source = reader.read();
    // The size comes from the header alone, so a file with a good header can still fail here when
    // its pixels are decoded.
    if (source.isNull()) return {};
    QImage picture(kPicture, kPicture, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(place, source);
    if (launchUser) {
        p.setPen(QPen(QColor(255, 0, 0), 1));
        p.setBrush(Qt::NoBrush);
        // A one-pixel outline covers one pixel more than its rectangle in each direction, so 31 x
        // 31 reaches the last row and column of the 32 x 32 picture.
        p.drawRect(QRect(0, 0, kPicture - 1, kPicture - 1));
    }
    return picture;
}

KpUserManagerView::KpUserManagerView(QWidget* parent) : QListWidget(parent) {
    setObjectName(QStringLiteral("UserManagerView"));
    setViewMode(QListView::IconMode);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setIconSize(QSize(kPicture, kPicture));
    setWordWrap(true);
    setGridSize(QSize(96, 64));
}

// Decodes a file again only when its size or modification time differs from the kept entry. A new
// entry starts with size -1, which no file has, so the first call always loads. A null result is
// kept as well, and a file that is no picture is not tried again until it changes. The kept
// picture has no red frame, because the launch user can change while the file does not.
QImage KpUserManagerView::pictureOf(const QString& file) {
    const QFileInfo info(file);
    CachedPicture& kept = m_pictures[file];
    const qint64 modified = info.lastModified().toMSecsSinceEpoch();
    if (kept.size != info.size() || kept.modified != modified) {
        kept.size = info.size();
        kept.modified = modified;
        kept.picture = userListPicture(file, false);
    }
    return kept.picture;
}

void KpUserManagerView::Rebuild(const CUIBuilder& builder) {
    // A call that arrives while the list is being made returns at once; otherwise it would clear
    // items the outer loop is still adding.
    if (m_rebuilding) return;
    m_rebuilding = true;
    setUpdatesEnabled(false);
    // The chosen user stays chosen when the list is made again.
    const KpConfigUser* chosen = selectedUser();
    const QString chosenName = chosen ? chosen->GetName() : QString();
    clear();
    const QIcon fallback = style()->standardIcon(QStyle::SP_MessageBoxQuestion);
    const KpConfigUser* current = builder.currentUser();
    for (const auto& owned : builder.users()) {
        KpConfigUser* user = owned.get();
        // Users left out here make list rows differ from positions in builder.users(), which is
        // why each item carries its own user pointer.
        if (!user->insertList) continue;
        QString label = user->GetDisplayName();
        if (user == current) label = QStringLiteral("[ ") + label + QStringLiteral(" ]");
        QImage picture = pictureOf(user->GetIconFile());
        if (!picture.isNull() && user->GetName() == builder.launchUserName) {
            // Painting detaches this QImage from the one in the cache, so the red frame stays out
            // of the kept picture.
            QPainter p(&picture);
            p.setPen(QPen(QColor(255, 0, 0), 1));
            p.drawRect(QRect(0, 0, kPicture - 1, kPicture - 1));
        }
        auto* item = new QListWidgetItem(picture.isNull() ? fallback : QIcon(QPixmap::fromImage(picture)), label, this);
        // The item only refers to the user; the builder keeps ownership. The pointer is good for
        // as long as that record exists.
        item->setData(Qt::UserRole, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(user)));
        item->setData(Qt::UserRole + 1, user->GetName());
        item->setToolTip(user->GetName());
        if (!chosenName.isEmpty() && user->GetName() == chosenName) item->setSelected(true);
    }
    setUpdatesEnabled(true);
    viewport()->update();
    m_rebuilding = false;
}

KpConfigUser* KpUserManagerView::userAt(int row) const {
    const QListWidgetItem* entry = item(row);
    return entry ? reinterpret_cast<KpConfigUser*>(entry->data(Qt::UserRole).value<quintptr>()) : nullptr;
}

KpConfigUser* KpUserManagerView::selectedUser() const {
    const QList<QListWidgetItem*> chosen = selectedItems();
    return chosen.isEmpty() ? nullptr : userAt(row(chosen.first()));
}

KpUserManagerFrame::KpUserManagerFrame(CUIBuilder& builder, const QIcon& icon)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_builder(builder) {
    setObjectName(QStringLiteral("UserManager"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("User management"));
    if (!icon.isNull()) setWindowIcon(icon);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar13017"));
    m_toolBar->setIconSize(QSize(24, 24));
    m_toolBar->setMovable(false);
    for (const Command& c : kCommands) {
        auto* action = m_toolBar->addAction(style()->standardIcon(c.icon), QString::fromLatin1(c.label));
        action->setObjectName(QStringLiteral("Command%1").arg(c.id));
        action->setData(c.id);
        action->setToolTip(QString::fromLatin1(c.label));
        // Visibility is settled once, here; updateCommandStates() later changes only the enabled
        // and checked state and the text.
        action->setVisible(!builder.IsCommandHidden(c.id));
        const int32_t id = c.id;
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    }
    layout->addWidget(m_toolBar);
    m_view = new KpUserManagerView(this);
    layout->addWidget(m_view, 1);
    // A double click switches to the user, as the toolbar's command does, once the click is done.
    connect(m_view, &QListWidget::itemDoubleClicked, this, [this] {
        // Switching may rebuild the list, which deletes the clicked item, so it waits until the
        // view has finished with the event. With the frame as context, the call is dropped if the
        // frame goes first.
        QTimer::singleShot(0, this, [this] { OnCommand(kSwitchUser); });
    });
    resize(320, 450);
    Rebuild();
}

KpUserManagerFrame::~KpUserManagerFrame() = default;

KpUserManagerFrame* KpUserManagerFrame::current() { return openFrame().data(); }

KpUserManagerFrame* KpUserManagerFrame::Open(const QIcon& icon) {
    CUIBuilder* builder = state().builder;
    if (!builder) return nullptr;
    if (KpUserManagerFrame* old = openFrame().data()) {
        // Delete-on-close is taken off first, so that the explicit delete below is the only one.
        old->setAttribute(Qt::WA_DeleteOnClose, false);
        delete old;
    }
    auto* frame = new KpUserManagerFrame(*builder, icon);
    openFrame() = frame;
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect place(QPoint(0, 0), frame->size());
        // Centres on the whole screen, not the part free of panels: 320 x 450 on a 1920 x 1080
        // screen at the origin gives the top left corner (800, 315).
        place.moveCenter(screen->geometry().center());
        frame->move(place.topLeft());
    }
    frame->show();
    frame->raise();
    frame->activateWindow();
    builder->EnableMainUI(false);
    return frame;
}

void KpUserManagerFrame::updateCommandStates() {
    for (QAction* action : m_toolBar->actions()) {
        const int32_t id = action->data().toInt();
        const CUIManager::CmdUIState* s = m_builder.GetCmdUIState(id);
        // A command the builder has no state for is enabled and unchecked. An empty state text
        // leaves the present label.
        action->setEnabled(!s || s->enabled);
        action->setCheckable(s && s->checked);
        action->setChecked(s && s->checked);
        if (s && !s->text.isEmpty()) action->setText(s->text);
    }
}

void KpUserManagerFrame::Rebuild() {
    m_view->Rebuild(m_builder);
    updateCommandStates();
}

// Returns what the builder returned, and 0 for an unknown id. The selection is read before the
// switch because a rebuild replaces the items.
int KpUserManagerFrame::OnCommand(int32_t id) {
    KpConfigUser* selected = m_view->selectedUser();
    int changed = 0;
    switch (id) {
    case kAddUser: changed = m_builder.AddUser(nullptr); break;
    case kDeleteUser: changed = m_builder.DeleteUser(selected); break;
    case kSwitchUser:
        // Users are compared by name. Without a selection, or for the user already current, the
        // builder is not called and nothing is logged.
        if (!selected || (m_builder.currentUser() && selected->GetName() == m_builder.currentUser()->GetName())) return 0;
        changed = m_builder.SwitchUser(selected);
        break;
    case kSetLaunch: changed = m_builder.SetLaunchUser(selected); break;
    case kRestoreUser: changed = m_builder.ResetUser(selected); break;
    case kConfigureUser: changed = m_builder.EditUser(selected); break;
    default: return 0;
    }
    qCInfo(frameLog) << "user manager: command" << id << (changed ? "changed the users" : "changed nothing");
    if (changed) Rebuild();
    return changed;
}

void KpUserManagerFrame::closeEvent(QCloseEvent* event) {
    // This undoes the EnableMainUI(false) of Open(). Closing by Escape passes here too, since it
    // goes through close().
    m_builder.EnableMainUI(true);
    QWidget::closeEvent(event);
}

void KpUserManagerFrame::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace kp::frame
