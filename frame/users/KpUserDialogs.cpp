/*
 * Connects a builder's dialog hooks to the actual dialogs, filling only hooks that are still
 * empty, so a hook set earlier wins and a repeated call changes nothing.
 */
#include "frame/users/KpUserDialogs.h"

#include "frame/EditionBuilders.h"
#include "frame/KpNotice.h"
#include "frame/users/InputUserInfo.h"
#include "frame/users/KpUserInfoView.h"

#include <QApplication>

namespace kp::frame {

void installUserDialogs(CUIBuilder* builder) {
    if (!builder) return;
    if (!builder->passwordPrompt) {
        // Cancelling and a wrong password both give nullopt; a correct empty password gives an
        // engaged, empty string, so test the optional and not its text.
        builder->passwordPrompt = [builder](const KpConfigUser& user) -> std::optional<QString> {
            CInputUserInfo dialog(QApplication::activeWindow(), 6, KpConfigUser::displayNameOf(QStringLiteral("Default")), builder);
            if (dialog.exec() != QDialog::Accepted) return std::nullopt;
            const QString typed = dialog.secondText();
            if (!verifyPassword(user.passwordHash(), typed)) {
                ShowNotice(builder, QApplication::activeWindow(), QStringLiteral("Password error!"),
                           builder->softwareName.isEmpty() ? dialog.windowTitle() : builder->softwareName, MB_OK | MB_ICONWARNING);
                return std::nullopt;
            }
            return typed;
        };
    }
    // The cast gives null for other builders, which then get the password prompt alone.
    auto* multi = dynamic_cast<CMultiSubjectsBuilder*>(builder);
    if (multi && !multi->userInfoDialog) {
        multi->userInfoDialog = [](KpConfigUser& user) {
            // The view edits its own copy, so a cancelled dialog leaves the caller's user
            // untouched.
            KpUserInfoView view(&user, QApplication::activeWindow());
            if (view.exec() != QDialog::Accepted) return false;
            view.edited().CopyTo(user);
            return true;
        };
    }
}

} // namespace kp::frame
