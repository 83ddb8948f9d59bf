// The board service's settings window: a common and a special page over the
// in-memory settings. Edits are staged in the widgets and reach the settings
// (and serverconfig.dat) only on OK or Apply; Default fills the pages with
// the shipped defaults, which are taken only by a later OK or Apply; Cancel,
// Escape and the close box leave the settings as they were at opening (or at
// the last Apply).
#pragma once

#include "service/tools/config/ConfigFields.h"
#include "service/tools/config/SetConfigForm.h"

#include <QMainWindow>

#include <functional>
#include <memory>
#include <optional>

class QRegularExpressionValidator;

// What the window asks of the rest of the service; tests replace it.
struct SetConfigServices {
    // Chooses a file to open, starting at `start`; empty when cancelled.
    std::function<QString(QWidget* parent, const QString& start)> chooseFile;
    // After saving: the tray menu built anew from the changed settings.
    std::function<void()> refreshTray;
};
SetConfigServices RealSetConfigServices();

class SetConfigDetail final : public QMainWindow {
    Q_OBJECT
public:
    explicit SetConfigDetail(SetConfigServices services = RealSetConfigServices(), QWidget* parent = nullptr);
    ~SetConfigDetail() override;

    Ui::SetConfig& ui() { return *m_ui; }
    void OnInitCommonCfgWidget();
    void OnInitSpecialCfgWidget();
    // Checks every field and, when all hold, takes the pages into memory.
    // The refused fields' messages when not.
    QStringList SaveCfg();

private slots:
    void on_portableComboBox_currentIndexChanged(int index);
    void on_browseAppPathBtn_clicked();
    void on_pushButton_clicked();
    void on_pushButton_5_clicked(); // Apply
    void on_pushButton_3_clicked(); // Cancel
    void on_pushButton_4_clicked(); // Default
    void on_comboBox_18_currentIndexChanged(int index);
    void on_checkBox_7_stateChanged(int state);
    void on_pushButton_2_clicked(); // OK
    void on_horizontalSlider_3_valueChanged(int v);
    void on_horizontalSlider_2_valueChanged(int v);
    void on_horizontalSlider_valueChanged(int v);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool saveAndWrite(); // OK and Apply; false when a field was refused
    void browse(QLineEdit* field, size_t size, const char* logName);

    std::unique_ptr<Ui::SetConfig> m_ui;
    SetConfigServices m_services;
    QRegularExpressionValidator* m_positive = nullptr;
    // The shipped defaults chosen with Default and not yet taken.
    std::optional<svcconfig::SettingsSnapshot> m_defaults;
    bool m_filling = false;
};
