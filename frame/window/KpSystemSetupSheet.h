// The setup sheet of the current user: the User page (password change,
// avatar, password authentication), the Shortcuts page (the paths of the
// external-resource tools; left out when the main toolbar is the toggle
// style), the Pen page (the largest width offered, the thin,
// medium and thick widths, the highlighter's width ratio and transparency)
// and the Other page (time and page number on the page, auto-save). OK
// writes the values into the user's file; "Restore default settings" shows
// the values of the user "Restore" again.
#pragma once

#include "frame/KpConfigUser.h"

#include <QDialog>
#include <QSet>

#include <functional>
#include <optional>
#include <utility>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSlider;
class QTabWidget;
class QToolButton;

namespace kp::frame {

class CSystemSetupPage6;

// The three widths of the Pen page for a largest width: a third, a half
// and nine tenths of it.
struct PenWidths {
    int maximum = 0, thin = 0, medium = 0, thick = 0;
};
PenWidths widthsForMaximum(int maximum);
// After one width moved (0 thin, 1 medium, 2 thick) the others keep thin < medium < thick.
void keepWidthsOrdered(PenWidths& widths, int moved);
// The highlighter transparency in percent to the slider's 0..255 and back.
int highlighterTransparencyPosition(int percent);
int highlighterTransparencyPercent(int position);

class CSystemSetupSheet : public QDialog {
public:
    // Restore may be null (no restore button then).
    CSystemSetupSheet(const QString& caption, QWidget* parent, KpConfigUser* user, const KpConfigUser* restore,
                      bool withShortcuts = true);

    // The values of the pages shown so far, from a user record. A page
    // reads the current user's values when it is first shown.
    void loadFrom(const KpConfigUser& user);
    // The values of the pages shown into the record (and its file).
    void saveTo(KpConfigUser& user) const;
    // Shows the page (0 User, 1 Shortcuts, 2 Pen, 3 Handwriting recognition, 4 Other).
    void showPage(int page);
    QTabWidget* pages() const { return m_pages; }
    CSystemSetupPage6* handwritingPage() const { return m_handwriting; }
    void accept() override;

    QComboBox* maximumWidth() const { return m_maximum; }
    QSlider* widthSlider(int which) const { return m_widths[which]; }
    QSlider* ratioSlider() const { return m_ratio; }
    QSlider* transparencySlider() const { return m_transparency; }
    QCheckBox* requirePassword() const { return m_require; }
    QCheckBox* showTime() const { return m_showTime; }
    QCheckBox* showPage() const { return m_showPage; }
    QCheckBox* autoSave() const { return m_autoSave; }
    QComboBox* autoSaveInterval() const { return m_interval; }
    QPushButton* changePasswordButton() const { return m_changePassword; }
    QToolButton* changeAvatarButton() const { return m_changeAvatar; }
    QListWidget* resourceList() const { return m_resources; } // null without the Shortcuts page
    // The handwriting page's lists: language (data: id), interval (ms), font size (-1 automatic).
    QComboBox* handwritingList(int which) const;
    // Fills the handwriting lists from the handwriting tool's settings file
    // ("ScribletConfig.xml" beside the user files) and the user's choices.
    void loadHandwriting(const QString& settingsFile);
    const QString& avatarPath() const { return m_avatarPath; }
    void restoreDefaults();

    // What the pages ask the teacher; each has a dialog of its own by default.
    // The current and the new password (cancel: nothing).
    std::function<std::optional<std::pair<QString, QString>>()> askPasswordChange;
    // The typed password before a protected change (CheckPassword).
    KpConfigUser::PasswordPrompt passwordPrompt;
    std::function<QString()> chooseAvatarFile;
    std::function<QString()> chooseResourceFile;
    std::function<void(const QString&)> showMessage;
    // The handwriting choices announced to the application: kind 0 language,
    // 1 interval, 2 font size.
    std::function<void(int kind, int value)> announceTextInfo;
    // Where avatars live; a picture from elsewhere is copied in.
    QString portraitFolder;

    void changePassword();
    void changeAvatar();
    void addResource();

private:
    void showAvatar();
    // The page of a tab (-1 for none).
    int pageOf(int tab) const;
    void pageShown(int tab);
    void loadPage(int page, const KpConfigUser& user);
    void setMaximum(int maximum);
    void widthMoved(int which);
    void updateLabels();
    KpConfigUser* m_user;
    const KpConfigUser* m_restore;
    QComboBox* m_maximum = nullptr;
    QSlider* m_widths[3] = {};
    QLabel* m_widthLabels[3] = {};
    QSlider* m_ratio = nullptr;
    QLabel* m_ratioLabel = nullptr;
    QSlider* m_transparency = nullptr;
    QLabel* m_transparencyLabel = nullptr;
    QCheckBox* m_require = nullptr;
    QPushButton* m_changePassword = nullptr;
    QToolButton* m_changeAvatar = nullptr;
    QListWidget* m_resources = nullptr;
    // The new password's hash once changed here (the clear text is never kept).
    std::optional<QString> m_newPasswordHash;
    QString m_avatarPath;
    QTabWidget* m_pages = nullptr;
    CSystemSetupPage6* m_handwriting = nullptr;
    QSet<int> m_shown;
    QCheckBox* m_showTime = nullptr;
    QCheckBox* m_showPage = nullptr;
    QCheckBox* m_autoSave = nullptr;
    QComboBox* m_interval = nullptr;
    bool m_loading = false;
};

} // namespace kp::frame
