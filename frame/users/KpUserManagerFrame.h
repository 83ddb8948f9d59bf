// The user manager: a small floating window listing the users with their
// pictures (the current user's label in "[ ]", the launch user's picture
// framed in red) and a toolbar to add, remove, switch, set as launch user,
// restore and configure users. The main window is disabled while it is open.
#pragma once

#include <QHash>
#include <QIcon>
#include <QImage>
#include <QListWidget>
#include <QPointer>
#include <QWidget>

#include <cstdint>

class CUIBuilder;
class QToolBar;

namespace kp::frame {

class KpConfigUser;

// The 32 x 32 picture of a user in the list: the picture fitted inside a
// white square 3 pixels in from each side, a one-pixel red frame for the
// launch user. Null when the file is no picture.
QImage userListPicture(const QString& file, bool launchUser);

class KpUserManagerView : public QListWidget {
public:
    explicit KpUserManagerView(QWidget* parent);
    // The users of the builder's list that are listed, in list order.
    void Rebuild(const CUIBuilder& builder);
    KpConfigUser* selectedUser() const;
    KpConfigUser* userAt(int row) const;

private:
    struct CachedPicture {
        qint64 size = -1;
        qint64 modified = 0;
        QImage picture;
    };
    QImage pictureOf(const QString& file);
    bool m_rebuilding = false;
    QHash<QString, CachedPicture> m_pictures;
};

class KpUserManagerFrame : public QWidget {
public:
    // The toolbar's commands in their order.
    static constexpr int32_t kAddUser = 38677, kDeleteUser = 38669, kSwitchUser = 38671, kSetLaunch = 38672,
                             kRestoreUser = 38681, kConfigureUser = 38680;

    KpUserManagerFrame(CUIBuilder& builder, const QIcon& icon);
    ~KpUserManagerFrame() override;

    // Opens the user manager (an open one goes first), centred on the
    // screen, and disables the main window; null without a builder.
    static KpUserManagerFrame* Open(const QIcon& icon = {});
    static KpUserManagerFrame* current();

    KpUserManagerView* view() const { return m_view; }
    QToolBar* toolBar() const { return m_toolBar; }
    // Runs a toolbar command; nonzero when it changed something (the list is rebuilt then).
    int OnCommand(int32_t id);
    void Rebuild();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void updateCommandStates();

    CUIBuilder& m_builder;
    KpUserManagerView* m_view;
    QToolBar* m_toolBar;
};

} // namespace kp::frame
