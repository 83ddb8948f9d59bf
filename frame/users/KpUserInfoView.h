// The user information dialog "Configuring User": edits a copy of a user
// record (rename through the name field's browse button, password, picture,
// "Require password authentication"). Nothing is written to disk here; after
// OK the caller takes what it keeps from `edited()`.
#pragma once

#include "frame/KpConfigUser.h"

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace kp::frame {

// The largest picture file taken as a user's avatar.
constexpr qint64 kMaxAvatarBytes = 8 * 1024 * 1024;

// The chosen picture as the user's avatar inside the portrait folder: a file
// already in it is used as it is, any other picture is copied in under a
// name no file has (never over an existing one). Empty (with the reason)
// for no file, a file too large or no picture, or a failed copy.
QString adoptAvatar(const QString& chosen, const QString& portraitFolder, QString* why = nullptr);

class KpUserInfoView : public QDialog {
public:
    // Edits a copy of the user (none: an empty record).
    explicit KpUserInfoView(const KpConfigUser* user, QWidget* parent = nullptr);

    KpConfigUser& edited() { return m_copy; }
    QLineEdit* nameField() const { return m_name; }
    QPushButton* browseButton() const { return m_browse; }
    QPushButton* passwordButton() const { return m_changePassword; }
    QToolButton* pictureButton() const { return m_changeAvatar; }
    QCheckBox* requirePassword() const { return m_require; }
    bool passwordPending() const { return m_pendingPassword.has_value(); }
    const QString& pendingPicture() const { return m_pendingPicture; }

    void changePassword();
    void changeAvatar();
    void rename();
    void accept() override;

    // What the dialog asks; each has its own dialog by default.
    // The current (first) and the new, confirmed password (second); none: cancelled.
    std::function<std::optional<std::pair<QString, QString>>()> askPasswordChange;
    std::function<std::optional<QString>(const QString& current)> askNewName;
    std::function<QString(const QString& folder)> chooseAvatarFile;
    std::function<void(const QString&)> showMessage;
    // The password asked before a protected change (the builder's by default).
    KpConfigUser::PasswordPrompt passwordPrompt;

private:
    bool passwordPasses() const;
    void showPicture(const QString& path);
    void requireToggled(bool on);

    KpConfigUser m_copy;
    // Unset: the password stays; set: the new password, hashed at OK.
    std::optional<QString> m_pendingPassword;
    QString m_pendingPicture;
    QLineEdit* m_name;
    QPushButton* m_browse;
    QPushButton* m_changePassword;
    QToolButton* m_changeAvatar;
    QCheckBox* m_require;
};

} // namespace kp::frame
