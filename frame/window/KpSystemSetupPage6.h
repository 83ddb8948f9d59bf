// The handwriting recognition page: the recognition language, interval and
// font size offered by the handwriting tool's settings file
// ("ScribletConfig.xml", never written here) with the user's own choices
// selected. OK writes the choices into the user's file and announces them
// (kind 0 language, 1 interval in ms, 2 font size, -1 automatic). The page
// is a tab of the setup sheet, and runs alone as a dialog of the
// young-pupil frame with its own OK and Cancel.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QComboBox;
class QDialogButtonBox;

namespace kp::frame {

class KpConfigUser;

class CSystemSetupPage6 : public QDialog {
public:
    // `ownButtons`: the page runs alone and shows its own OK and Cancel.
    CSystemSetupPage6(KpConfigUser* user, QWidget* parent = nullptr, bool ownButtons = false);

    void setUser(KpConfigUser* user) { m_user = user; }
    // The handwriting tool's settings file; by default "ScribletConfig.xml" beside the user's file.
    void setSettingsFile(const QString& path) { m_settingsFile = path; }
    QString settingsFile() const;

    // Reads the settings file. `fill`: the lists are filled again and the
    // user's choices selected; otherwise the lists keep their entries and
    // the file's defaults are selected. A missing or broken file leaves the
    // lists as they are (empty on a fill).
    void LoadSettings(bool fill);
    // The choices into the user's file, each key at once, then announced.
    void OnOK();
    // The file's defaults selected, announced and written at once.
    void RestoreDefaults();

    // The lists: 0 language (data: id), 1 interval (ms), 2 font size (-1 automatic).
    QComboBox* list(int which) const { return m_lists[which]; }
    QDialogButtonBox* buttons() const { return m_buttons; }

    // Where the choices are announced (the main frame's text information event).
    std::function<void(int kind, int value)> announceTextInfo;

    // Every run alone fills the lists again from the file.
    int exec() override;
    void accept() override;

private:
    void select(bool userChoices);
    void announce() const;
    void write();

    KpConfigUser* m_user;
    QString m_settingsFile;
    QComboBox* m_lists[3] = {};
    QDialogButtonBox* m_buttons = nullptr;
    int m_defaults[3] = {};
    int m_currentLanguage = 0;
};

} // namespace kp::frame
