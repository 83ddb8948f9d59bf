// The function-key editor "Function Editor": one group per key of the
// board's current function-key solution with its icon, a Definition button
// (the key command dialog) and its caption, and a menu to restore the
// shipped actions, clear or delete key actions and switch between the
// writing-mode and the mouse-mode actions. It works on the device's loaded
// solutions, so a change applies at once; every close writes the solution
// into the current user's file (Devices/UnifiedDevice/Solutions/Solution).
// The main window is disabled while it is open.
#pragma once

#include <QDialog>
#include <QString>

#include <array>
#include <functional>

class KpUnifiedDevice;
class KpUniSolution;
class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kp::frame {

class KpUniFKCmdDlg;

class KpUniFunctionKeyEditor : public QDialog {
public:
    static constexpr int kSlots = 30;

    KpUniFunctionKeyEditor(KpUnifiedDevice& device, QWidget* parent = nullptr);

    // Why the device's current solution cannot be edited (no such solution,
    // more keys than slots, a row count outside 1..5); empty when it can.
    static QString refusalFor(const KpUnifiedDevice& device);

    KpUniSolution* solution() const { return m_solution; }
    bool writeMode() const { return m_writeMode; }
    int selectedButton() const { return m_selected; }
    int buttonCount() const { return m_count; }
    QGroupBox* group(int slot) const { return m_slots[size_t(slot)].group; }
    QLabel* icon(int slot) const { return m_slots[size_t(slot)].icon; }
    QPushButton* defineButton(int slot) const { return m_slots[size_t(slot)].define; }
    QLineEdit* captionBox(int slot) const { return m_slots[size_t(slot)].caption; }
    QAction* menuAction(int id) const;

    // Slot numbers from 1, as the controls are numbered.
    void DefineButton(int slot);
    void OnCaptionFocus(int slot);
    void OnCaptionEdited(int slot, const QString& text);
    void ClearKeyFunctions();
    void DefaultConfiguration();
    void DeleteKeyFunctions();
    void WritingMode();
    void MouseModel();
    void RefreshCaptions();
    // Writes the current solution into the current user's file.
    bool SaveUserSolution();
    // The icon folder of the solution (Image/FucntionKeyEditorIcons/Solution<N>/).
    QString iconFolder() const;

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

public:
    // The key command dialog's run (true for OK); message boxes.
    std::function<bool(KpUniFKCmdDlg&)> runCommandDialog;
    std::function<void(const QString&)> showMessage;
    // The current user's configuration file (the builder's current user by default).
    std::function<QString()> userConfigFile;

private:
    struct Slot {
        QGroupBox* group = nullptr;
        QLabel* icon = nullptr;
        QPushButton* define = nullptr;
        QPushButton* run = nullptr;
        QLineEdit* caption = nullptr;
    };
    QString modeName() const { return m_writeMode ? QStringLiteral("WriteMode") : QStringLiteral("MouseMode"); }
    void LayoutButtons();
    void ShowActionCaption(int slot0, const QString& action);
    bool IsButtonLocked(int index) const;
    QString actionOf(int index, const QString& mode) const;
    bool setAction(int index, const QString& mode, const QString& action);

    KpUnifiedDevice& m_device;
    KpUniSolution* m_solution = nullptr;
    int m_count = 0;
    int m_perRow = 1;
    bool m_writeMode = true;
    int m_selected = -1;
    std::array<Slot, kSlots> m_slots;
    QAction* m_writing = nullptr;
    QAction* m_mouse = nullptr;
    QList<QAction*> m_menuActions;
};

} // namespace kp::frame
