/*
 * Joins the widgets of the settings window to ServerConfig through a table of field rows, where a
 * row's show fills its widget and its take checks or stores what the widget holds. The constructor
 * builds the form and fills both pages. OK and Apply share saveAndWrite, which runs SaveCfg and
 * then tries the file. Default puts other values into ServerConfig for a moment, so that the same
 * filling code can display them. m_filling is true while code rather than the user changes
 * widgets, and the portable combo's slot relies on it.
 */
#include "service/tools/config/SetConfigDetail.h"

#include "service/diagnostics/DiagnosticTexts.h"
#include "service/pen/ServiceLog.h"
#include "service/shell/BoardDataFiles.h"
#include "service/shell/LangInfo.h"
#include "service/shell/MainWindow.h"
#include "service/shell/ServerConfig.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QIntValidator>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QSlider>
#include <QTabWidget>

namespace {
// The arguments go on to WriteDebugLog as they are, so a caller turns a QString into a char
// pointer first. Calls in this class pass level 3 for refusals and failed writes, and 6 for
// ordinary progress.
void log(const char* fn, int level, const char* fmt, auto... args) {
    const QByteArray tag = QByteArray("SetConfigDetail::") + fn;
    WriteDebugLog(LOG_CHANNEL_GUI, tag.constData(), level, fmt, args...);
}
// The rows of the common page; every other row is on the special page.
const char* const kCommonRows[] = {"COMMON/hotkeytestpage", "COMMON/simulatehotkey", "COMMON/lineartest",
                                   "COMMON/lighttest",      "COMMON/multiirtest",    "touch",
                                   "COMMON/howtostartapp",  "PATH/appPath",          "COMMON/debuglevel",
                                   "COMMON/rover",          "PATH/DutchAppPath"};
// Compares text, not pointers. A row whose setting is missing from kCommonRows is filled by
// OnInitSpecialCfgWidget, so a new field for the common page must be listed there as well.
bool isCommonRow(const char* setting) {
    for (const char* c : kCommonRows)
        if (qstrcmp(c, setting) == 0) return true;
    return false;
}
// Clearing and adding items moves the current index (to -1, then to 0), which would run the slots
// connected by name; the blocker holds those signals back. The combo is left at index 0 until a
// row's show selects the stored entry, so it must be filled before the rows are shown.
void fillCombo(QComboBox* c, std::initializer_list<int> ids) {
    const QSignalBlocker block(c);
    c->clear();
    for (int id : ids) c->addItem(ShellText(id));
}
} // namespace

// refreshTray stays empty here. The owner of the window supplies it if the tray is to follow a
// save.
SetConfigServices RealSetConfigServices() {
    SetConfigServices s;
    s.chooseFile = [](QWidget* parent, const QString& start) { return QFileDialog::getOpenFileName(parent, QString(), start); };
    return s;
}

SetConfigDetail::SetConfigDetail(SetConfigServices services, QWidget* parent)
    : QMainWindow(parent), m_ui(std::make_unique<Ui::SetConfig>()), m_services(std::move(services)) {
    // Set before setupUi, because that call connects the slots and the filling below can already
    // trigger them.
    m_filling = true;
    m_ui->setupUi(this);
    setWindowTitle(ShellText(652));
    setWindowIcon(QIcon(QStringLiteral(":/images/setconfig.png")));
    m_ui->tabWidget->setCurrentIndex(0);
    m_ui->tabWidget->setTabText(0, ShellText(615));
    m_ui->tabWidget->setTabText(1, ShellText(616));
    m_ui->pushButton_4->setText(ShellText(658));
    m_ui->pushButton_2->setText(ShellText(1656)); // 206 is the calibration's Close
    m_ui->pushButton_3->setText(ShellText(207));
    m_ui->pushButton_5->setText(ShellText(661));
    // Accepts digits with at least one that is not zero: "0120" passes, while "000" is only an
    // unfinished entry.
    m_positive = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[0-9]*[1-9][0-9]*$")), this);
    m_ui->lineEdit_16->setValidator(m_positive);
    OnInitCommonCfgWidget();
    OnInitSpecialCfgWidget();
    setWindowFlags(Qt::WindowCloseButtonHint);
    // Replaces the 628 by 638 size given by setupUi, and must come before the centring, which
    // reads width() and height(). On a 1920 by 1080 screen the window goes to x = (1920 - 628) / 2
    // = 646 and y = (1080 - 642) / 2 = 219.
    setFixedSize(628, 642);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect d = screen->geometry();
        move((d.width() - width()) / 2, (d.height() - height()) / 2);
    }
    m_filling = false;
}

SetConfigDetail::~SetConfigDetail() = default;

void SetConfigDetail::OnInitCommonCfgWidget() {
    // The old flag is kept and put back, not simply cleared: inside the constructor it has to stay
    // true after this method returns, while after Apply or Default it returns to false.
    const bool was = m_filling;
    m_filling = true;
    Ui::SetConfig& u = *m_ui;
    u.groupBox_9->setTitle(ShellText(617));
    u.checkBox_4->setText(ShellText(134));
    u.checkBox_6->setText(ShellText(487));
    u.checkBox_5->setText(ShellText(570));
    u.checkBox_13->setText(ShellText(609));
    u.checkBox_3->setText(ShellText(545));
    u.groupBox_11->setTitle(ShellText(618));
    u.radioButton_2->setText(ShellText(603));
    u.radioButton_3->setText(ShellText(604));
    u.groupBox_10->setTitle(ShellText(619));
    u.label_13->setText(ShellText(620));
    fillCombo(u.comboBox_2, {621, 622, 623, 624});
    u.label_29->setText(ShellText(687));
    u.browseAppPathBtn->setText(ShellText(668));
    u.label_38->setText(ShellText(625));
    fillCombo(u.comboBox_17, {627, 626});
    u.roverCheckBox->setText(ShellText(674));
    u.groupBox_17->setTitle(ShellText(666));
    u.label_37->setText(ShellText(667));
    u.pushButton->setText(ShellText(668));
    // The combos have their entries by now, which an index needs in order to take effect. The
    // result of FindFieldRow is used at once, so each name in kCommonRows must exist in the table.
    for (const char* s : kCommonRows) svcconfig::FindFieldRow(s)->show(u);
    u.groupBox_17->setVisible(ServerConfig.manufacture == 10);
    m_filling = was;
}

void SetConfigDetail::OnInitSpecialCfgWidget() {
    const bool was = m_filling;
    m_filling = true;
    Ui::SetConfig& u = *m_ui;
    u.groupBox_8->setTitle(ShellText(660));
    u.checkBox_7->setText(ShellText(632));
    u.label_9->setText(ShellText(633));
    u.label_10->setText(ShellText(634));
    u.label_11->setText(ShellText(635));
    u.groupBox_16->setTitle(ShellText(628));
    u.labelPortable->setText(ShellText(691));
    // Text 689 is the calibration's notice; the normal edition has its own.
    fillCombo(u.portableComboBox, {1654, 690});
    log("OnInitSpecialCfgWidget", 6, "  portableComboBox : setCurrentIndex:%d", g_nPortable.load());
    u.label_40->setText(ShellText(636));
    fillCombo(u.comboBox_19, {643, 642});
    u.label_12->setText(ShellText(637));
    u.groupBox_5->setTitle(ShellText(629));
    u.label_3->setText(ShellText(203));
    u.label_4->setText(ShellText(201));
    u.label_5->setText(ShellText(202));
    for (QLineEdit* e : {u.lineEdit_19, u.lineEdit_20, u.lineEdit_21}) e->setReadOnly(true);
    u.slowSmoothLabel->setText(ShellText(698));
    fillCombo(u.slowSmoothComboBox, {643, 642});
    u.groupBox_6->setTitle(ShellText(630));
    u.emirGroupBox->setTitle(ShellText(675));
    u.emirLabel->setText(ShellText(676));
    fillCombo(u.emirComboBox, {678, 677});
    u.groupBox_7->setTitle(ShellText(631));
    u.label_39->setText(ShellText(638));
    u.label_6->setText(ShellText(639));
    u.label_7->setText(ShellText(640));
    u.label_8->setText(ShellText(641));
    fillCombo(u.comboBox_18, {643, 644, 645});
    u.lineEdit_3->setValidator(new QIntValidator(1, 65535, u.lineEdit_3));
    u.lineEdit_4->setValidator(svcconfig::NewIpValidator(u.lineEdit_4));
    u.lineEdit_5->setValidator(svcconfig::NewMacValidator(u.lineEdit_5));
    u.groupBox_14->setTitle(ShellText(646));
    u.label_22->setText(ShellText(647));
    u.label_34->setText(ShellText(648));
    u.label_23->setText(ShellText(649));
    // The MT group goes with the socket link; its settings then stay as stored.
    u.groupBox_8->setHidden(ServerConfig.usesocket == 1);
    for (const svcconfig::FieldRow& r : svcconfig::FieldRows())
        if (!isCommonRow(r.setting)) r.show(u);
    // Set directly, because checkBox_7 signals only a change of state: if it was already unchecked
    // and MT is stored as off, its slot does not run and the three fields would stay enabled.
    const bool mt = ServerConfig.enableMT == 1;
    for (QLineEdit* e : {u.lineEdit_6, u.lineEdit_8, u.lineEdit_7}) e->setEnabled(mt);
    // Called by hand for the same reason: with mode 0 stored, the index is already 0 after
    // fillCombo, no signal comes, and the address fields would keep their earlier state.
    on_comboBox_18_currentIndexChanged(u.comboBox_18->currentIndex());
    m_filling = was;
}

// Works in two passes over all rows. The first only checks and collects every message, so two bad
// fields are reported together; the second stores, and is reached only when nothing was refused.
// Merging the passes would leave ServerConfig half changed after a refusal.
QStringList SetConfigDetail::SaveCfg() {
    QStringList refused;
    for (const svcconfig::FieldRow& r : svcconfig::FieldRows()) {
        const QString e = r.take(*m_ui, false);
        if (!e.isEmpty()) refused << e;
    }
    if (!refused.isEmpty()) return refused;
    // The defaults go in before the rows are stored, so edits made on the pages after Default win.
    // In the other order the snapshot would overwrite them.
    if (m_defaults) m_defaults->Restore();
    // Dropped once used, otherwise the next Apply would lay the defaults over the settings again.
    m_defaults.reset();
    for (const svcconfig::FieldRow& r : svcconfig::FieldRows()) r.take(*m_ui, true);
    return {};
}

// Returns false only when a field was refused. A file that cannot be written gives a warning but
// still counts as success, since the settings in memory have already changed.
bool SetConfigDetail::saveAndWrite() {
    const QStringList refused = SaveCfg();
    if (!refused.isEmpty()) {
        log("SaveSpecialCfg", 3, "  refused: %s", refused.join(QStringLiteral("; ")).toLocal8Bit().constData());
        ShowWarningBox(ShellText(652), refused.join(QLatin1Char('\n')));
        return false;
    }
    log("on_pushButton_2_clicked", 6, "  Save Config to File:");
    PutConfigInfoToLog();
    const QFileInfo file(UserCfgFilePath());
    // A missing file fails isFile, so it leads to the warning and is not created here.
    if (!file.isFile() || !file.isWritable()) {
        log("on_pushButton_2_clicked", 3, "  %s cannot be written; the settings are changed for this run only",
            file.filePath().toLocal8Bit().constData());
        ShowWarningBox(ShellText(652), ShellText(1652).arg(file.filePath()));
    } else {
        SaveConfigToFile();
    }
    // Tested after the save, because the user may have switched these on just now and their data
    // is then needed.
    if (ServerConfig.lighttest == 1) ReadLightDat();
    if (ServerConfig.multiirtest == 1) ReadMultiIRDat();
    GetLangInfo();
    // Comes last, so the tray is rebuilt from the finished settings. Calling an empty
    // std::function would throw, hence the test.
    if (m_services.refreshTray) m_services.refreshTray();
    return true;
}

void SetConfigDetail::on_pushButton_2_clicked() {
    // After a refusal the window stays open with the entries as typed, so they can be corrected.
    if (saveAndWrite()) close();
}

void SetConfigDetail::on_pushButton_5_clicked() {
    if (!saveAndWrite()) return;
    // The pages show the settings as now stored (and the hotkey group by maker).
    OnInitCommonCfgWidget();
    OnInitSpecialCfgWidget();
}

void SetConfigDetail::on_pushButton_3_clicked() { close(); }

void SetConfigDetail::on_pushButton_4_clicked() {
    // The shipped defaults are read into memory only long enough to fill the
    // pages; the running service keeps its settings until OK or Apply.
    const svcconfig::SettingsSnapshot live = svcconfig::SettingsSnapshot::Take();
    if (ReadDefaultCfgValue() == 0) m_defaults = svcconfig::SettingsSnapshot::Take();
    OnInitCommonCfgWidget();
    OnInitSpecialCfgWidget();
    // Must follow both fills, which read ServerConfig; restoring earlier would show the live
    // settings instead of the defaults.
    live.Restore();
}

// Puts a chosen path into the field only; the setting itself changes with OK or Apply. `size` is
// the capacity of the target buffer in bytes, including the terminating zero.
void SetConfigDetail::browse(QLineEdit* field, size_t size, const char* logName) {
    const QString chosen = m_services.chooseFile ? m_services.chooseFile(this, field->text()) : QString();
    if (chosen.isEmpty()) {
        log("browse", 6, "  user cancel to select a path! Not save path to %s!", logName);
        return;
    }
    // Measured in local 8-bit bytes, as one character can take several. With a size of 260, a path
    // of 259 bytes fits and one of 260 is refused, and the message names 259 as the limit.
    if (size_t(chosen.toLocal8Bit().size()) >= size) {
        log("browse", 3, "  path of %d bytes too long for %s", int(chosen.toLocal8Bit().size()), logName);
        ShowWarningBox(ShellText(652), ShellText(1651).arg(int(size) - 1));
        return;
    }
    log("browse", 6, "  %s: %s", logName, chosen.toLocal8Bit().constData());
    field->setText(chosen);
}

void SetConfigDetail::on_browseAppPathBtn_clicked() {
    // sizeof yields the capacity only as long as appPath is an array; for a pointer it would give
    // the pointer's size.
    browse(m_ui->lineEdit_17, sizeof ServerConfig.appPath, "g_szAppPath");
}
void SetConfigDetail::on_pushButton_clicked() {
    browse(m_ui->lineEdit_9, sizeof ServerConfig.DutchAppPath, "g_acHotkeyCustomedAppFullPath");
}

void SetConfigDetail::on_portableComboBox_currentIndexChanged(int index) {
    log("on_portableComboBox_currentIndexChanged", 6, "  PortableComboBox Index Changed:%d", index);
    if (m_filling) return; // filling shows the stored MT state as it is
    // Unchecking also runs on_checkBox_7_stateChanged, which disables the three MT fields.
    // ServerConfig.enableMT is untouched, so going from entry 1 back to entry 0 checks the box
    // again if MT is stored as on.
    if (index == 1) {
        m_ui->checkBox_7->setChecked(false);
        m_ui->checkBox_7->setEnabled(false);
    } else {
        m_ui->checkBox_7->setEnabled(true);
        if (ServerConfig.enableMT == 1) m_ui->checkBox_7->setChecked(true);
    }
}

void SetConfigDetail::on_comboBox_18_currentIndexChanged(int index) {
    Ui::SetConfig& u = *m_ui;
    // An index of -1, as an empty combo has, leaves the fields as they are. Index 0 disables all
    // three, 1 enables lineEdit_3 and lineEdit_4, and 2 enables lineEdit_5.
    if (index < 0 || index > 2) return;
    u.lineEdit_3->setEnabled(index == 1);
    u.lineEdit_4->setEnabled(index == 1);
    u.lineEdit_5->setEnabled(index == 2);
}

void SetConfigDetail::on_checkBox_7_stateChanged(int state) {
    for (QLineEdit* e : {m_ui->lineEdit_6, m_ui->lineEdit_8, m_ui->lineEdit_7}) e->setEnabled(state == Qt::Checked);
}

// The three number fields are read-only and follow their sliders, so the slider is where the user
// changes the value.
void SetConfigDetail::on_horizontalSlider_valueChanged(int v) { m_ui->lineEdit_19->setText(QString::number(v)); }
void SetConfigDetail::on_horizontalSlider_2_valueChanged(int v) { m_ui->lineEdit_20->setText(QString::number(v)); }
void SetConfigDetail::on_horizontalSlider_3_valueChanged(int v) { m_ui->lineEdit_21->setText(QString::number(v)); }

void SetConfigDetail::keyPressEvent(QKeyEvent* event) {
    // A QMainWindow, unlike a QDialog, does not close on Escape by itself.
    if (event->key() == Qt::Key_Escape) {
        g_nPageOpen = 0;
        close();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void SetConfigDetail::closeEvent(QCloseEvent* event) {
    // Staged edits are dropped: nothing in memory changed since opening or
    // the last Apply.
    m_defaults.reset();
    event->accept();
    g_nPageOpen = 0;
}
