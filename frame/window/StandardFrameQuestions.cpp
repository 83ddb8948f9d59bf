/*
 * Puts the frame's questions to the user in modal windows and turns each outcome into a plain
 * value: a command id, a bool, a button code or a path. Dismissing the pop-up, the setup sheet or
 * the file dialog gives 0, false or an empty string, so callers need no dialog types. The builder
 * and the main-frame object are looked up through state() at each call and not kept between calls.
 */
#include "frame/window/StandardFrameQuestions.h"

#include "frame/KpConfigUser.h"
#include "frame/KpHelp.h"
#include "frame/KpMainFrame.h"
#include "frame/KpNotice.h"
#include "frame/LanguageManager.h"
#include "frame/ShellwardState.h"
#include "frame/UIBuilder.h"
#include "frame/commands/LessonFolderHiding.h"
#include "frame/users/KpUserDialogs.h"
#include "frame/window/KpMFCMainFrame.h"
#include "frame/window/KpSystemSetupSheet.h"

#include <QAction>
#include <QDialog>
#include <QFileDialog>
#include <QMenu>

#include <memory>

namespace kp::frame {

// The command id travels in the action's data. A dismissed pop-up, a null one and an entry without
// a numeric id all give 0, so 0 cannot serve as a real command id.
int32_t SystemStandardFrameQuestions::choosePopupEntry(QMenu* popup, QPoint point) {
    QAction* chosen = popup ? popup->exec(point) : nullptr;
    return chosen ? chosen->data().toInt() : 0;
}

bool SystemStandardFrameQuestions::runSetupSheet(const QString& caption) {
    CUIBuilder* builder = state().builder;
    KpConfigUser* user = builder ? builder->currentUser() : nullptr;
    // Without a builder or a current user no sheet is shown, and the caller gets the same false as
    // for a cancelled one.
    if (!user) return false;
    // The default is written into the user object itself before the sheet opens, so it stays there
    // even when the sheet is cancelled.
    if (user->portraitFolder.isEmpty()) user->portraitFolder = builder->portraitFolder;
    CSystemSetupSheet sheet(caption, m_frame.window(), user, builder->restoreUser(), !builder->toggleMainToolbarStyle);
    // Comes before the builder's password prompt is handed to the sheet, so a prompt set by this
    // call reaches it.
    installUserDialogs(builder);
    sheet.passwordPrompt = builder->passwordPrompt;
    // Captures nothing and looks up the main-frame object when it fires; with none present the
    // announcement is dropped.
    sheet.announceTextInfo = [](int kind, int value) {
        if (CKpMainFrame* object = state().mainFrame) object->Fire_OnTextInfor(kind, value);
    };
    return sheet.exec() == QDialog::Accepted;
}

int SystemStandardFrameQuestions::askKeepAnnotation() {
    return ShowNotice(state().builder, m_frame.window(), QStringLiteral("Save the current annotation?"), QString(),
                      MB_YESNOCANCEL | MB_ICONQUESTION);
}

void SystemStandardFrameQuestions::showAbout() {
    std::unique_ptr<QDialog> about(MakeAboutBox(m_frame.window(), state().builder, languageManager().GetLangID()));
    about->exec();
}

void SystemStandardFrameQuestions::mailNotify(const QString& text) {
    ShowNotice(state().builder, m_frame.window(), text, QString(), MB_OK | MB_ICONERROR);
}

QString SystemStandardFrameQuestions::chooseFile(bool save, const QString& proposed) {
    const QString filter = QStringLiteral("Lessons (*.tev);;All files (*)");
    QFileDialog dialog(m_frame.window(), save ? QStringLiteral("Save lesson") : QStringLiteral("Open lesson"), proposed, filter);
    // Qt's own dialog, since Qt-side changes such as proxy models have no effect on a native one.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    HideLessonWorkingFolders(&dialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving accepts a name that does not exist yet; opening insists on a file that does.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // A name typed without a suffix gets one: "lesson1" comes back as "lesson1.tev".
    if (save) dialog.setDefaultSuffix(QStringLiteral("tev"));
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                 : QString();
}

void SystemStandardFrameQuestions::closeNotice(const QString& text) {
    CUIBuilder* builder = state().builder;
    ShowNotice(builder, m_frame.window(), text, builder ? builder->softwareName : QString(), MB_ICONWARNING);
}

} // namespace kp::frame
