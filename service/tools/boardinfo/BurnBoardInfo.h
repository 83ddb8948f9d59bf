// The production page that gives a HID board its stored information: it
// detects the board and its type, offers the subtypes of the board's family,
// loads the subtype's defaults, takes the 14-character serial number, writes
// the information into the board's flash, starts the hotkey or composite
// calibration, writes the hotkey key table and, with COMMON/readflash 1,
// reads the stored information back and lists it.
//
// One page lives for the whole process (the main window makes it at start);
// while it is open the normal board service is stopped and the device layer
// runs in burn mode. The blocking flash calls run from 100 ms single-shot
// timers so that the status text shows first.
#pragma once

#include "service/tools/boardinfo/BoardInfoRecord.h"

#include <QDialog>
#include <QTimer>

#include <functional>

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTextEdit;

// The board type the page detected on the HID path (-1 none).
extern int g_nBoardType;
// 1 while the composite calibration runs from the page, 0 for the hotkey
// calibration of a composite board.
extern int g_nComplexCalibrate;

// What the page asks of the running service; the main window fills it.
struct BurnBoardServices {
    std::function<void()> stopService;    // socket server, device scan, board threads
    std::function<void()> restartService; // device scan and socket server again
};

class BurnBoardInfo : public QDialog {
    Q_OBJECT
public:
    // Button numbers of SetButtonEnabled.
    enum Button { Detail = 0, Write = 1, Calibrate = 2, Quit = 3, Read = 4, BurnHotkeys = 5, MultiCalibrate = 6 };

    explicit BurnBoardInfo(BurnBoardServices services = {}, QWidget* parent = nullptr);
    ~BurnBoardInfo() override;

    // The opening steps: stops the board service, enters burn mode, resets
    // the fields and shows the page; false when it is open already or
    // another page is.
    bool Open();

    void ClearInfo();
    void ClearSubTypeList();
    void ClearInfoEdit();
    void SetButtonEnabled(int number, bool enabled);
    void SetEditReadOnly(int which, bool readOnly);
    void UpdateHotkeyNum();
    bool IsHotkeyCoordValid() const;
    void SetStatusText(const QString& text);

    // Listing routines: each appends "name == value" lines to the edit.
    int SetOtherInfo(const char* name, int value, QTextEdit* edit);
    int SetOtherInfoString(const char* name, const char* text, QTextEdit* edit);
    int SetCommonInfo(const BOARDFLASHINFO* record, QTextEdit* edit);
    int SetIrUniqueInfo(const BOARDFLASHINFO* record, QTextEdit* edit);
    int SetMultiIrUniqueInfo(const BOARDFLASHINFO* record, QTextEdit* edit);
    int SetOtUniqueInfo(const BOARDFLASHINFO* record, QTextEdit* edit);
    int SetEmUniqueInfo(const BOARDFLASHINFO* record, QTextEdit* edit);
    int SetEiUniqueInfo(const BOARDFLASHINFO* record, QTextEdit* edit);
    void SetSubTypeInfo(int boardType);
    int GetBoardInfo(int boardType, BOARDFLASHINFO* destination);
    void ShowHotkeyNum(int left, int right, int bottom);
    void ShowBoardTypeName();

    // ---- what tests and the calibration pages look at ----
    QPushButton* button(int number) const;
    QLineEdit* serialEdit() const { return m_serial; }
    QLineEdit* boardTypeEdit() const { return m_typeEdit; }
    QComboBox* subtypeBox() const { return m_subtype; }
    QTextEdit* infoEdit() const { return m_info; }
    QTextEdit* readEdit() const { return m_readEdit; }
    QCheckBox* needSerialBox() const { return m_needSN; }
    QString statusText() const;
    QString hotkeyCountText(int edge) const;
    bool calibratedHotkeys() const { return m_calibratedHotkeys; }
    bool serialSaved() const { return m_savedSerialFlag; }
    const BOARDFLASHINFO& readRecord() const { return m_readInfo; }
    QTimer& writeTimer() { return m_writeTimer; }
    QTimer& hotkeyTimer() { return m_hotkeyTimer; }

public slots:
    int SetBoardDetailInfo();
    int ResetInfo(int index);
    int DealWithSerialNum(const QString& text);
    int DealWithWriteDefaultParam();
    int DealWithWrite();
    int DealWithBurnWindows();
    int WriteHotkeyWindows();
    int DealWithCalibrate();
    int DealWithMultiCalibrate();
    int DealWithIsNeedSN(int state);
    int DealWithRead();
    int DealWithQuit();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool CheckSerialNum(const QString& text);
    void putSerial(const QString& text);
    void listFamily(int boardType, const BOARDFLASHINFO* record, QTextEdit* edit, bool forRead);
    bool someEdgeHasHotkeys() const;

    BurnBoardServices m_services;
    bool m_readFlash = false;
    QLineEdit* m_typeEdit = nullptr;
    QComboBox* m_subtype = nullptr;
    QLabel* m_count[3] = {};
    QTextEdit* m_info = nullptr;
    QTextEdit* m_readEdit = nullptr;
    QLineEdit* m_serial = nullptr;
    QCheckBox* m_needSN = nullptr;
    QHBoxLayout* m_serialRow = nullptr;
    QStatusBar* m_statusBar = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_buttons[7] = {};
    QTimer m_writeTimer, m_hotkeyTimer;
    bool m_calibratedHotkeys = true;
    bool m_savedSerialFlag = false;
    char m_savedSerial[30] = {};
    BOARDFLASHINFO m_readInfo{};
    KEYINFO m_readKeys{};
};
