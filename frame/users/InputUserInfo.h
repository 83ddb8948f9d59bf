// The name-and-password dialog "User Information": asks for a user name, a
// password or both, in seven modes (1 enter a name, 2 enter a name without
// Cancel, 3 change a name, 4 a password with confirmation, 5 the current
// and a new password, 6 verify a password, 7 verify a password without
// Cancel; any other mode: name, password and confirmation).
#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class CUIBuilder;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kp::frame {

// Why a user name cannot be given to a new or renamed user (empty: it can):
// empty, one of \ / : * ? " < > | [ ], a user of that name (lower case) or
// display name, or no name a user file can carry.
QString userNameRefusal(const QString& name, const CUIBuilder* builder);

class CInputUserInfo : public QDialog {
public:
    CInputUserInfo(QWidget* parent, int mode, const QString& initialName, const CUIBuilder* builder = nullptr);

    int mode() const { return m_mode; }
    QString name() const { return m_name; }
    // The password in mode 4, the name field's text in modes 5 and 7, else empty.
    QString firstText() const;
    // The name field's text in mode 7, else the password.
    QString secondText() const;

    QLineEdit* nameField() const { return m_nameEdit; }
    QLineEdit* passwordField() const { return m_passwordEdit; }
    QLineEdit* confirmField() const { return m_confirmEdit; }
    QLabel* nameLabel() const { return m_nameLabel; }
    QLabel* passwordLabel() const { return m_passwordLabel; }
    QLabel* confirmLabel() const { return m_confirmLabel; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

    void accept() override;
    void reject() override;

    // How a refusal is told (a message box by default).
    std::function<void(const QString&)> showMessage;

private:
    void setUp(const QString& initialName);

    int m_mode;
    const CUIBuilder* m_builder;
    QString m_name, m_password, m_confirm;
    QLabel* m_nameLabel;
    QLabel* m_passwordLabel;
    QLabel* m_confirmLabel;
    QLineEdit* m_nameEdit;
    QLineEdit* m_passwordEdit;
    QLineEdit* m_confirmEdit;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

} // namespace kp::frame
