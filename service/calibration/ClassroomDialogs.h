// The classroom calibration slots and the simulated hotkey: SaveCalDlg
// stores the current calibration of a board under a name in one of eight
// classroom slots (the Class records of serverconfig.dat), SetCalDlg gives a
// board the calibration of a chosen slot and makes it the board's stored
// calibration, and SimulateHotkey lets a technician press a hotkey of a
// button solution without a board.
#pragma once

#include <QDialog>
#include <QTimer>

#include <functional>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The common frame of the two classroom dialogs: eight slot buttons, the
// status line with its clearing timer, and the close handling that shows the
// screen-assignment page again.
class ClassroomDialog : public QDialog {
    Q_OBJECT
public:
    int currentSlot() const { return m_slot; }
    QString statusText() const;
    QRadioButton* slotButton(int i) const { return m_buttons[i]; }

    // Shows the screen-assignment page again when the dialog closes.
    std::function<void()> onClosed;

public slots:
    void ClearStatusText();

protected:
    ClassroomDialog(int titleId, QWidget* parent);
    void setStatus(int textId, int clearAfterMs = 0);
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    virtual void slotChosen(int i) { m_slot = i; }

    QRadioButton* m_buttons[8] = {};
    QLabel* m_status = nullptr;
    QTimer m_statusTimer;
    int m_slot = -1;
};

class SaveCalDlg final : public ClassroomDialog {
    Q_OBJECT
public:
    explicit SaveCalDlg(QWidget* parent = nullptr);
    QLineEdit* nameField() const { return m_name; }

public slots:
    // Stores the calibration of board g_nClassRoomSeq in the current slot;
    // 0, or -1 for an empty name or one longer than a slot name holds.
    int DealWithSave();

protected:
    void slotChosen(int i) override;

private:
    QLineEdit* m_name = nullptr;
};

class SetCalDlg final : public ClassroomDialog {
    Q_OBJECT
public:
    explicit SetCalDlg(QWidget* parent = nullptr);
    QPushButton* setButton() const { return m_set; }

    // Makes the chosen slot's points the PointInfo record of board
    // g_nClassRoomSeq, in memory and in the file.
    void SaveCalToFile(const char* path);

public slots:
    // Gives board g_nClassRoomSeq the current slot's calibration; 0, or -1
    // when no slot is chosen or the slot's points give no mapping.
    int DealWithSet();

private:
    QPushButton* m_set = nullptr;
};

class SimulateHotkey final : public QDialog {
    Q_OBJECT
public:
    explicit SimulateHotkey(std::function<void(int solution, int key)> press, QWidget* parent = nullptr);
    QLineEdit* solutionField() const { return m_solution; }
    QLineEdit* keyField() const { return m_key; }
    QString statusText() const;

public slots:
    int DealWithSend();
    void DealWithQuit();
    void ClearStatusText();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void(int, int)> m_press;
    QLineEdit* m_solution = nullptr;
    QLineEdit* m_key = nullptr;
    QLabel* m_status = nullptr;
    QTimer m_statusTimer;
};
