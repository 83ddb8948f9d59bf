// Two small dialogs of the board service: the IR touch parameters
// (response, equable, smooth) and how the service reaches a board on the
// local network (not at all, by IP address, by MAC address). Each checks
// what the user chose before anything is stored, and stores all of it or
// nothing.
#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QStatusBar;
class QVBoxLayout;
struct LANPARAMINFO;

// The board layer as the dialogs use it; tests replace it.
struct ParamDialogDevice {
    std::function<int(uint32_t response, uint32_t equable)> setIRParamRate; // 0 taken
    std::function<int(const LANPARAMINFO* parameters, int timeoutMs)> lanDetect; // 0 found
};
ParamDialogDevice RealParamDialogDevice();

// Dialog shared behaviour: Escape and the close box clear the page flag.
class ParamDialogBase : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;
    QLabel* statusLabel() const { return m_status; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // serverconfig.dat can take single keys; otherwise the user is told.
    bool configWritable();
    QStatusBar* m_statusBar = nullptr;
    QLabel* m_status = nullptr;
};

class SetIRParam final : public ParamDialogBase {
    Q_OBJECT
public:
    explicit SetIRParam(ParamDialogDevice device = RealParamDialogDevice());
    QSlider* responseSlider() const { return m_slider[0]; }
    QSlider* equableSlider() const { return m_slider[1]; }
    QSlider* smoothSlider() const { return m_slider[2]; }
    QLineEdit* valueField(int row) const { return m_value[row]; }
    QPushButton* defaultButton() const { return m_default; }
    QPushButton* setButton() const { return m_set; }
    QPushButton* closeButton() const { return m_close; }

public slots:
    void SetResponceLineEditValue(int v);
    void SetEquableLineEditValue(int v);
    void SetSmoothLineEditValue(int v);
    int DealWithSet();
    int DealWithDefault();

private:
    ParamDialogDevice m_device;
    QLabel* m_label[3] = {};
    QLineEdit* m_value[3] = {};
    QSlider* m_slider[3] = {};
    QPushButton *m_default = nullptr, *m_set = nullptr, *m_close = nullptr;
};

class SetLanParam final : public ParamDialogBase {
    Q_OBJECT
public:
    explicit SetLanParam(ParamDialogDevice device = RealParamDialogDevice());
    QRadioButton* notUsedButton() const { return m_notUse; }
    QRadioButton* ipButton() const { return m_useIP; }
    QRadioButton* macButton() const { return m_useMac; }
    QLineEdit* ipField() const { return m_ipEdit; }
    QLineEdit* macField() const { return m_macEdit; }
    QPushButton* checkButton() const { return m_check; }
    QPushButton* setButton() const { return m_set; }
    // The address row shown now: the IP field, the MAC field or null.
    QLineEdit* shownAddressField() const;

public slots:
    int DealWithSet();
    int DealWithCheck();
    void DealWithNotUseLantoggled(bool on);
    void DealWithUseLanIPtoggled(bool on);
    void DealWithUseLanMactoggled(bool on);

private:
    void OnInitDialog();
    void UpdateAddrLayout();
    void makeAddressWidgets();
    int chosenMode() const; // 0, 1, 2 or -1 when no button is chosen
    // Checks the address of `mode`; the status message and false when refused.
    bool addressValid(int mode);
    void fail(int textId);

    ParamDialogDevice m_device;
    QRadioButton *m_notUse = nullptr, *m_useIP = nullptr, *m_useMac = nullptr;
    QLabel *m_ipLabel = nullptr, *m_macLabel = nullptr;
    QLineEdit *m_ipEdit = nullptr, *m_macEdit = nullptr;
    QPushButton *m_check = nullptr, *m_set = nullptr, *m_closeBtn = nullptr;
    QVBoxLayout* m_addrBox = nullptr;
    int m_useLan = 0;
};
