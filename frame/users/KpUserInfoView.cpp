/*
 * Edits one user in a dialog without touching the caller's object. The constructor copies the user
 * into m_copy; a new password or picture waits in a pending member, while a new name goes into the
 * copy at once. accept() applies what is pending to the copy, which the caller then reads through
 * edited(). Renaming, changing the picture and toggling the password requirement first pass the
 * copy's password check, whereas changing the password asks for the current one itself. Prompts,
 * file chooser and messages are replaceable functions.
 */
#include "frame/users/KpUserInfoView.h"

#include "frame/KpNotice.h"
#include "frame/ShellwardState.h"
#include "frame/UIBuilder.h"
#include "frame/devices/FileHelper.h"
#include "frame/users/InputUserInfo.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

Q_DECLARE_LOGGING_CATEGORY(frameLog)

namespace kp::frame {

namespace {
const char kImageFilter[] =
    "Image Files(*.bmp;*.cur;*.dib;*.emf;*.ico;*.wmf;*.gif;*.jpg;*.jpeg;*.jpe;*.jfif;*.png;*.tif;*.tiff;*.image)"
    ";;Bitmap Files(*.bmp;*.dib);;Icon/Cursor Files(*.ico;*.cur);;Metafiles(*.wmf;*.emf)";

// Resolves links and dots so that two spellings of one folder compare equal. canonicalFilePath()
// is empty for a folder that does not exist, hence the fallback to the cleaned absolute path.
QString canonicalFolder(const QString& folder) {
    const QFileInfo info(folder);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}
} // namespace

// Returns the path to store for the avatar, or an empty string with the reason in why, which may
// be null. Every check on the chosen file comes before the folder is made or anything is copied.
QString adoptAvatar(const QString& chosen, const QString& portraitFolder, QString* why) {
    auto refuse = [&](const QString& reason) {
        qCWarning(frameLog) << "avatar" << chosen << "refused:" << reason;
        if (why) *why = reason;
        return QString();
    };
    const QFileInfo info(chosen);
    if (chosen.isEmpty() || !info.isFile()) return refuse(QStringLiteral("no such file"));
    // The size is tested before the reader opens the file; a file of exactly kMaxAvatarBytes still
    // passes.
    if (info.size() > kMaxAvatarBytes) return refuse(QStringLiteral("the picture is larger than 8 MB"));
    QImageReader reader(info.absoluteFilePath());
    if (!reader.canRead() || reader.size().isEmpty()) return refuse(QStringLiteral("the file is no picture"));
    // With no portrait folder there is nowhere to copy to, so the picture is used where it lies.
    if (portraitFolder.isEmpty()) return info.absoluteFilePath();
    const QDir folder(portraitFolder);
    if (canonicalFolder(info.absolutePath()) == canonicalFolder(folder.absolutePath())) return info.absoluteFilePath();
    // A picture from elsewhere is copied in under a name of its own; an
    // avatar already there is never overwritten.
    if (!folder.exists() && !QDir().mkpath(folder.absolutePath())) return refuse(QStringLiteral("the portrait folder cannot be made"));
    const QString copy = CFileHelper::GetUniqueFileName(folder.filePath(info.fileName()));
    // QFile::copy() fails when the target exists, so a name taken in the meantime leads to a
    // refusal and not to an overwrite.
    if (copy.isEmpty() || !QFile::copy(info.absoluteFilePath(), copy))
        return refuse(QStringLiteral("it could not be copied into %1").arg(portraitFolder));
    return copy;
}

// A null user means a new one: the copy stays blank, the password requirement starts checked and
// no picture is loaded.
KpUserInfoView::KpUserInfoView(const KpConfigUser* user, QWidget* parent)
    : QDialog(parent), m_copy(QString(), QString()) {
    if (user) user->CopyTo(m_copy);
    setObjectName(QStringLiteral("Dialog10005"));
    setWindowTitle(QStringLiteral("Configuring User"));
    setSizeGripEnabled(true);
    // Taken once, here; a prompt given to the builder later does not reach an open view.
    if (CUIBuilder* b = state().builder) passwordPrompt = b->passwordPrompt;
    // Mode 5 returns the current password first and the new one second, the order changePassword()
    // relies on. The dialog has already matched the new one with its confirmation.
    askPasswordChange = [this]() -> std::optional<std::pair<QString, QString>> {
        CInputUserInfo dialog(this, 5, QString());
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return std::make_pair(dialog.firstText(), dialog.secondText());
    };
    askNewName = [this](const QString& current) -> std::optional<QString> {
        CInputUserInfo dialog(this, 2, current);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.name();
    };
    chooseAvatarFile = [this](const QString& folder) {
        return QFileDialog::getOpenFileName(this, QString(), folder, QString::fromLatin1(kImageFilter));
    };
    showMessage = [this](const QString& text) {
        CUIBuilder* b = state().builder;
        ShowNotice(b, this, text, b && !b->softwareName.isEmpty() ? b->softwareName : windowTitle(), MB_OK | MB_ICONWARNING);
    };

    auto* layout = new QVBoxLayout(this);
    auto* nameRow = new QHBoxLayout;
    m_name = new QLineEdit(m_copy.GetName(), this);
    m_name->setObjectName(QStringLiteral("Edit14039"));
    m_name->setReadOnly(true);
    m_browse = new QPushButton(QStringLiteral("..."), this);
    m_browse->setObjectName(QStringLiteral("Browse14039"));
    m_browse->setToolTip(QStringLiteral("Change user name"));
    // Push buttons in a QDialog are auto-default, so a focused one would take Return away from OK.
    m_browse->setAutoDefault(false);
    nameRow->addWidget(m_name, 1);
    nameRow->addWidget(m_browse);
    layout->addLayout(nameRow);
    auto* buttons = new QHBoxLayout;
    m_changeAvatar = new QToolButton(this);
    m_changeAvatar->setObjectName(QStringLiteral("Button14038"));
    m_changeAvatar->setText(QStringLiteral("Change Avatar"));
    m_changeAvatar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_changeAvatar->setIconSize(QSize(86, 86));
    m_changePassword = new QPushButton(style()->standardIcon(QStyle::SP_DialogApplyButton), QStringLiteral("Change Password"), this);
    m_changePassword->setObjectName(QStringLiteral("Button14042"));
    m_changePassword->setAutoDefault(false);
    buttons->addWidget(m_changeAvatar);
    buttons->addWidget(m_changePassword);
    layout->addLayout(buttons);
    m_require = new QCheckBox(QStringLiteral("Require password authentication"), this);
    m_require->setObjectName(QStringLiteral("Check14049"));
    m_require->setChecked(user ? m_copy.needValidate : true);
    layout->addWidget(m_require);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(box);
    box->button(QDialogButtonBox::Ok)->setDefault(true); // Return takes the dialog wherever the focus is
    connect(box, &QDialogButtonBox::accepted, this, &KpUserInfoView::accept);
    connect(box, &QDialogButtonBox::rejected, this, &KpUserInfoView::reject);
    connect(m_browse, &QPushButton::clicked, this, [this] { rename(); });
    connect(m_changePassword, &QPushButton::clicked, this, [this] { changePassword(); });
    connect(m_changeAvatar, &QToolButton::clicked, this, [this] { changeAvatar(); });
    // Connected after setChecked() above, so setting the initial state does not ask for a
    // password.
    connect(m_require, &QCheckBox::toggled, this, [this](bool on) { requireToggled(on); });
    if (user) showPicture(m_copy.GetIconFile());
}

// Checks m_copy, whose password stays the old one until accept(); a pending new password does not
// count here.
bool KpUserInfoView::passwordPasses() const { return m_copy.CheckPassword(passwordPrompt); }

// An oversized file is not decoded, and a missing or unreadable one gives a null image; both leave
// the button without an icon. The reader scales while decoding to fit 86 by 86: 400 x 200 becomes
// 86 x 43.
void KpUserInfoView::showPicture(const QString& path) {
    QImageReader reader(path);
    QImage picture;
    if (QFileInfo(path).size() <= kMaxAvatarBytes) {
        const QSize size = reader.size();
        if (size.isValid()) reader.setScaledSize(size.scaled(86, 86, Qt::KeepAspectRatio));
        picture = reader.read();
    }
    m_changeAvatar->setIcon(picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture)));
}

void KpUserInfoView::changePassword() {
    if (!askPasswordChange) return;
    const auto typed = askPasswordChange();
    if (!typed) return;
    // After a first change the pending password counts as the current one: with "a" stored and "b"
    // pending, a second change must start from "b".
    const bool right = m_pendingPassword ? typed->first == *m_pendingPassword
                                         : verifyPassword(m_copy.passwordHash(), typed->first);
    if (!right) {
        qCInfo(frameLog) << "user" << m_copy.GetName() << ": wrong current password, password kept";
        if (showMessage) showMessage(QStringLiteral("Password error!"));
        return;
    }
    // The pending value is an optional, so an empty new password is still a change that accept()
    // applies.
    m_pendingPassword = typed->second;
}

void KpUserInfoView::changeAvatar() {
    if (!passwordPasses() || !chooseAvatarFile) return;
    const QString chosen = chooseAvatarFile(m_copy.portraitFolder);
    if (chosen.isEmpty()) return;
    QString why;
    const QString path = adoptAvatar(chosen, m_copy.portraitFolder, &why);
    if (path.isEmpty()) {
        if (showMessage) showMessage(QStringLiteral("The picture cannot be used: %1.").arg(why));
        return;
    }
    m_pendingPicture = path;
    showPicture(path);
}

// toggled arrives after the box has changed, so a failed check has to put the old state back. The
// blocker keeps that from emitting toggled again and asking a second time.
void KpUserInfoView::requireToggled(bool on) {
    if (passwordPasses()) return;
    const QSignalBlocker quiet(m_require);
    m_require->setChecked(!on);
}

void KpUserInfoView::rename() {
    if (!passwordPasses() || !askNewName) return;
    const std::optional<QString> name = askNewName(m_copy.GetName());
    // A name the copy does not take leaves the field as it was; otherwise the field is refilled
    // from the copy and so shows the name actually held.
    if (!name || !m_copy.SetName(*name, false)) return;
    m_name->setText(m_copy.GetName());
    m_name->selectAll();
    m_name->setFocus();
}

// The password is the step that can stop the dialog from closing, so it comes before the
// requirement and the picture are written. On failure the pending values remain and the user can
// try again or cancel.
void KpUserInfoView::accept() {
    m_copy.SetName(m_name->text(), false);
    if (m_pendingPassword && !m_copy.SetPassword(*m_pendingPassword, false)) {
        if (showMessage) showMessage(QStringLiteral("Password error!"));
        return;
    }
    m_copy.needValidate = m_require->isChecked();
    if (!m_pendingPicture.isEmpty()) m_copy.SetIconFile(m_pendingPicture, false);
    QDialog::accept();
}

} // namespace kp::frame
