// The key command dialog "Settings of function": gives a board key or a pen
// button its action, one of a tool command of the frame (chosen from the
// writing-mode toolbar's commands), a keyboard shortcut captured by
// pressing it, a file to run or an internet address (asked in "Website
// settings"). The result is one action text. In pen mode ("Pen") only the
// tool choice is offered.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace kp::frame {

class CCustomizeCommandsDlg;

class KpUniFKInternetDlg : public QDialog {
public:
    // "NULL" counts as no address.
    KpUniFKInternetDlg(const QString& address, QWidget* parent = nullptr);
    const QString& currentAddress() const { return m_current; }
    QLineEdit* currentField() const { return m_currentEdit; }
    QLineEdit* newField() const { return m_newEdit; }
    QPushButton* addButton() const { return m_add; }
    void OnAdd();
    void accept() override;

private:
    QString m_current;
    QLineEdit* m_currentEdit;
    QLineEdit* m_newEdit;
    QPushButton* m_add;
};

class KpUniFKCmdDlg : public QDialog {
public:
    // initialKind: the kind number of the given action (1, 2, 3, 4 or 7).
    KpUniFKCmdDlg(int initialKind, const QString& givenAction, const QString& modeText, QWidget* parent = nullptr);
    ~KpUniFKCmdDlg() override;

    // The action text chosen (empty after a cancelled file or address step).
    const QString& result() const { return m_result; }
    int currentKind() const { return m_currentKind; }
    bool capturing() const { return m_capturing; }

    void OnSelectTools();
    void OnSelectKeyboard();
    void OnSelectOpen();
    void OnSelectNetwork();
    void OnChooseTool();
    void OnClearKeys();
    // A key press while capturing: the modifier code 0..7 and the virtual-key code.
    void OnKeyCaptured(int modifierCode, int virtualKey);
    void FitForPen();

    void accept() override;
    void reject() override;

    QRadioButton* toolsRadio() const { return m_toolsRadio; }
    QRadioButton* keyboardRadio() const { return m_keyboardRadio; }
    QRadioButton* openRadio() const { return m_openRadio; }
    QRadioButton* networkRadio() const { return m_networkRadio; }
    QToolButton* toolButton() const { return m_toolButton; }
    QLineEdit* keyBox() const { return m_keyBox; }
    QPushButton* clearButton() const { return m_clear; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

    // The steps that ask the teacher (each has its own dialog by default):
    // the file to run (empty: cancelled); the address (none: cancelled);
    // the command list's run.
    std::function<QString()> chooseFile;
    std::function<std::optional<QString>(const QString& current)> askAddress;
    std::function<void(CCustomizeCommandsDlg&)> runCommandList;
    // Tells the teacher why the choice is not taken (a message box by default).
    std::function<void(const QString& text)> tellTeacher;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ShowTool(const QString& action);
    void setToolPicture(int32_t id, int size);
    void startHook();
    void stopHook();
    void enableFor(int kind);

    int m_initialKind;
    QString m_givenAction;
    QString m_modeText;
    QString m_lastTool = QStringLiteral("ID_SLIDE_NEW_WHITE");
    QString m_result;
    bool m_swallow = false;
    bool m_capturing = false;
    const QEvent* m_lastKey = nullptr;
    QPointer<QWidget> m_lastReceiver;
    int m_currentKind = 1;
    QGroupBox* m_toolsGroup;
    QGroupBox* m_keysGroup;
    QGroupBox* m_appGroup;
    QLabel* m_toolsText;
    QRadioButton* m_toolsRadio;
    QRadioButton* m_keyboardRadio;
    QRadioButton* m_openRadio;
    QRadioButton* m_networkRadio;
    QToolButton* m_toolButton;
    QLineEdit* m_keyBox;
    QPushButton* m_clear;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

} // namespace kp::frame
