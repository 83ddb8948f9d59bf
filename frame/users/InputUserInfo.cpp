/*
 * Runs a modal name-and-password dialog whose fields are reused for different purposes depending
 * on a mode number. The constructor builds every widget once, then setUp() relabels, masks,
 * disables or hides them for the mode. accept() reads the fields, checks them by mode and copies
 * the text into the members only when nothing is refused, so the accessors are meaningful after
 * exec() has returned Accepted. reject() wipes both fields and members. The name check is a free
 * function that works without a dialog and returns the refusal text, empty when the name passes.
 */
#include "frame/users/InputUserInfo.h"

#include "frame/KpConfigUser.h"
#include "frame/KpNotice.h"
#include "frame/ShellwardState.h"
#include "frame/UIBuilder.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>

Q_DECLARE_LOGGING_CATEGORY(frameLog)

namespace kp::frame {

namespace {
constexpr int kWidth = 320;
constexpr int kHeight = 170;
} // namespace

// Tests run from cheap to specific and the first failure decides the text. A null builder skips
// the comparison with existing users, but the character and validity tests still apply.
QString userNameRefusal(const QString& name, const CUIBuilder* builder) {
    if (name.isEmpty()) return QStringLiteral("User name can not be empty");
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|[]");
    for (QChar c : name)
        if (forbidden.contains(c)) return QStringLiteral("User name can not contain \\ \\ /: *? <> | [] and other characters");
    if (builder) {
        // The typed name is lowered once before the loop, so "BOB" meets an existing user "Bob" as
        // "bob" on both sides.
        const QString lower = name.toLower();
        for (const auto& user : builder->users())
            if (lower == user->GetName().toLower() || lower == user->GetDisplayName())
                return QStringLiteral("This user already exists.  ");
    }
    QString why;
    if (!isValidUserName(name, &why)) return QStringLiteral("This name cannot be a user name: %1.").arg(why);
    return {};
}

// Without a builder argument the one in the shared state is used; if that is null too, accept()
// checks names without looking for duplicates.
CInputUserInfo::CInputUserInfo(QWidget* parent, int mode, const QString& initialName, const CUIBuilder* builder)
    : QDialog(parent), m_mode(mode), m_builder(builder ? builder : state().builder) {
    setObjectName(QStringLiteral("Dialog10007"));
    setWindowTitle(QStringLiteral("User Information"));
    // The builder and the window title are looked up when a refusal is shown, not here, so the
    // fallback title is the one setUp() chose for the mode. Callers may replace this function, or
    // empty it to refuse silently.
    showMessage = [this](const QString& text) {
        CUIBuilder* b = state().builder;
        QWidget* owner = QApplication::activeWindow() ? QApplication::activeWindow() : this;
        ShowNotice(b, owner, text, b && !b->softwareName.isEmpty() ? b->softwareName : windowTitle(), MB_OK | MB_ICONWARNING);
    };
    m_nameLabel = new QLabel(QStringLiteral("User Name:"), this);
    m_passwordLabel = new QLabel(QStringLiteral("Password:"), this);
    m_confirmLabel = new QLabel(QStringLiteral("Confirm Password:"), this);
    m_nameEdit = new QLineEdit(this);
    m_passwordEdit = new QLineEdit(this);
    m_confirmEdit = new QLineEdit(this);
    m_nameLabel->setObjectName(QStringLiteral("Label14045"));
    m_passwordLabel->setObjectName(QStringLiteral("Label14046"));
    m_confirmLabel->setObjectName(QStringLiteral("Label14047"));
    m_nameEdit->setObjectName(QStringLiteral("Edit14039"));
    m_passwordEdit->setObjectName(QStringLiteral("Edit14040"));
    m_confirmEdit->setObjectName(QStringLiteral("Edit14041"));
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_confirmEdit->setEchoMode(QLineEdit::Password);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_ok->setObjectName(QStringLiteral("OK"));
    m_cancel->setObjectName(QStringLiteral("Cancel"));
    m_ok->setDefault(true);
    auto* grid = new QGridLayout(this);
    grid->addWidget(m_nameLabel, 0, 0);
    grid->addWidget(m_nameEdit, 0, 1);
    grid->addWidget(m_passwordLabel, 1, 0);
    grid->addWidget(m_passwordEdit, 1, 1);
    grid->addWidget(m_confirmLabel, 2, 0);
    grid->addWidget(m_confirmEdit, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    grid->addLayout(buttons, 3, 0, 1, 2);
    connect(m_ok, &QPushButton::clicked, this, &CInputUserInfo::accept);
    connect(m_cancel, &QPushButton::clicked, this, &CInputUserInfo::reject);
    // Must come last: setUp() touches the labels, fields and the Cancel button created above.
    setUp(initialName);
}

void CInputUserInfo::setUp(const QString& initialName) {
    int shorter = 0;
    // Modes 4 and 6 disable the name field, which could then not take the focus, so they move it
    // to the password field.
    QWidget* focus = m_nameEdit;
    m_nameEdit->setText(initialName);
    auto hide = [](std::initializer_list<QWidget*> widgets) {
        for (QWidget* w : widgets) w->hide();
    };
    switch (m_mode) {
    case 1:
        setWindowTitle(QStringLiteral("Enter user name"));
        // Mode 1 greys the password rows but leaves them visible, so the dialog keeps its full
        // height, unlike the modes that hide rows.
        for (QWidget* w : {static_cast<QWidget*>(m_passwordEdit), static_cast<QWidget*>(m_confirmEdit),
                           static_cast<QWidget*>(m_passwordLabel), static_cast<QWidget*>(m_confirmLabel)})
            w->setEnabled(false);
        break;
    case 2:
        setWindowTitle(QStringLiteral("Enter user name"));
        // Hiding Cancel does not force an answer: Escape still ends a QDialog through reject(), so
        // callers must handle a rejected result here as well.
        hide({m_passwordEdit, m_passwordLabel, m_confirmEdit, m_confirmLabel, m_cancel});
        shorter = 80;
        break;
    case 3:
        setWindowTitle(QStringLiteral("Change user name"));
        hide({m_confirmEdit, m_confirmLabel});
        shorter = 35;
        break;
    case 4:
        setWindowTitle(QStringLiteral("Password"));
        m_nameLabel->setText(QStringLiteral("Current password:"));
        m_nameLabel->setEnabled(false);
        m_nameEdit->clear();
        m_nameEdit->setEnabled(false);
        focus = m_passwordEdit;
        break;
    case 5:
        setWindowTitle(QStringLiteral("Change password"));
        // The name field takes the current password in this mode, while the two password fields
        // take the new one and its confirmation. That is why firstText() returns m_name for mode
        // 5.
        m_nameLabel->setText(QStringLiteral("Current password:"));
        m_nameEdit->setEchoMode(QLineEdit::Password);
        break;
    case 6:
        setWindowTitle(QStringLiteral("Password verification"));
        m_nameEdit->setEnabled(false);
        hide({m_confirmEdit, m_confirmLabel});
        shorter = 35;
        focus = m_passwordEdit;
        break;
    case 7:
        setWindowTitle(QStringLiteral("Password verification"));
        m_nameLabel->setText(QStringLiteral("Password:"));
        m_nameEdit->setEchoMode(QLineEdit::Password);
        hide({m_passwordEdit, m_passwordLabel, m_confirmEdit, m_confirmLabel, m_cancel});
        shorter = 80;
        break;
    default:
        // Unknown mode numbers are folded into 0, because accept() tests for 0 to require a name
        // and matching passwords. The initial name set above is dropped again.
        m_mode = 0;
        m_nameEdit->clear();
        m_passwordEdit->clear();
        m_confirmEdit->clear();
        break;
    }
    // A masked name field holds a password: it is never offered to other programs.
    if (m_nameEdit->echoMode() == QLineEdit::Password) m_nameEdit->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText);
    // The height follows the rows hidden: 170 - 35 = 135 without the confirmation row, 170 - 80 =
    // 90 with the name row alone.
    setFixedSize(kWidth, kHeight - shorter);
    focus->setFocus();
}

QString CInputUserInfo::firstText() const {
    if (m_mode == 4) return m_password;
    if (m_mode == 5 || m_mode == 7) return m_name;
    return {};
}

// In mode 7 the password is typed into the name field, so both accessors return the same text
// there.
QString CInputUserInfo::secondText() const { return m_mode == 7 ? m_name : m_password; }

// Each refusal returns before QDialog::accept(), which keeps the dialog open with the members
// unchanged. Modes 6 and 7 have no check here; comparing the password is left to the caller.
void CInputUserInfo::accept() {
    QString name = m_nameEdit->text();
    const QString password = m_passwordEdit->text();
    const QString confirm = m_confirmEdit->text();
    auto refuse = [this](const QString& text) {
        if (showMessage) showMessage(text);
    };
    if (m_mode >= 1 && m_mode <= 3) {
        // Leading white space is dropped before the name is checked: for "  Bob" blanks ends at 2
        // and "Bob" is tested and stored. A name of blanks alone becomes empty and is refused as
        // such.
        int blanks = 0;
        while (blanks < name.size() && name.at(blanks).isSpace()) ++blanks;
        name = name.mid(blanks);
        const QString why = userNameRefusal(name, m_builder);
        if (!why.isEmpty()) {
            qCInfo(frameLog) << "user name refused:" << why.trimmed();
            refuse(why);
            m_nameEdit->setFocus();
            return;
        }
    } else if ((m_mode == 4 || m_mode == 5 || m_mode == 0) && password != confirm) {
        refuse(QStringLiteral("The two passwords inputed are inconsistent, please re-enter!"));
        m_passwordEdit->clear();
        m_confirmEdit->clear();
        m_passwordEdit->setFocus();
        return;
    } else if (m_mode == 0 && name.isEmpty()) {
        refuse(QStringLiteral("User name can not be empty"));
        m_nameEdit->setFocus();
        return;
    }
    m_name = name;
    m_password = password;
    m_confirm = confirm;
    QDialog::accept();
}

// The fields are cleared along with the members, so a cancelled dialog object keeps no typed
// password and its accessors return empty strings.
void CInputUserInfo::reject() {
    m_name.clear();
    m_password.clear();
    m_confirm.clear();
    m_nameEdit->clear();
    m_passwordEdit->clear();
    m_confirmEdit->clear();
    QDialog::reject();
}

} // namespace kp::frame
