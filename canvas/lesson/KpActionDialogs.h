// The two dialogs that edit an action's parameters: the action dialog (173)
// for open file, web link and turn to slide, and the effect dialog (177).
// Controls are named by their ids ("ctl_208" ...; OK is "ctl_1", Cancel
// "ctl_2"). Both are centred on the primary screen of the screen-information
// provider and run modally on the user-interface thread.
#pragma once

#include <QDialog>
#include <QString>

class CKpActionSetting;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace kp::lesson {

// Runs the dialog for the setting; true when it ended with OK.
bool RunActionSetDialog(CKpActionSetting& setting);
bool RunActionSetEffectDialog(CKpActionSetting& setting);

// Places a dialog in the middle of the primary screen.
void CentreOnPrimaryScreen(QWidget& dialog);

} // namespace kp::lesson

class CKpActionSetDlg : public QDialog {
    Q_OBJECT
public:
    // A null setting closes the dialog as soon as it runs.
    explicit CKpActionSetDlg(CKpActionSetting* setting, QWidget* parent = nullptr);

    // OK: takes the input into the setting; empty input ends as Cancel.
    void onOk();
    // "Open...": a file chosen becomes the setting's file at once.
    void onOpen();

private:
    void fillSlides();

    QString m_actionType;
    CKpActionSetting* m_setting;
    QLineEdit* m_file = nullptr;      // 208
    QPushButton* m_open = nullptr;    // 209
    QLabel* m_fileLabel = nullptr;    // 210
    QLineEdit* m_link = nullptr;      // 211
    QLabel* m_linkLabel = nullptr;    // 212
    QLabel* m_slideLabel = nullptr;   // 213
    QComboBox* m_slides = nullptr;    // 214
    QCheckBox* m_include = nullptr;   // 215
};

class CKpActionSetEffectDlg : public QDialog {
    Q_OBJECT
public:
    explicit CKpActionSetEffectDlg(CKpActionSetting* setting, QWidget* parent = nullptr);

    // One row of the list: its number, the effect's name, its NetID as row data.
    void addEffectRow(const QString& name, uint64_t netId);
    void onOk();

private:
    QString m_actionType;
    CKpActionSetting* m_setting;
    QTreeWidget* m_list = nullptr;    // 216
};
