#include "service/tools/config/ParamDialogs.h"

#include "service/device/HIDRequests.h"
#include "service/device/LANDEV.h"
#include "service/diagnostics/DiagnosticTexts.h"
#include "service/pen/ServiceLog.h"
#include "service/shell/MainWindow.h"
#include "service/shell/ServerConfig.h"
#include "service/tools/config/ConfigFields.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QStatusBar>
#include <QVBoxLayout>

#include <cstring>

using diagnostics::GreenStatus;
using diagnostics::RedStatus;

ParamDialogDevice RealParamDialogDevice() {
    ParamDialogDevice d;
    d.setIRParamRate = [](uint32_t r, uint32_t e) { return SetIRParamRate_Start(r, e); };
    d.lanDetect = [](const LANPARAMINFO* p, int timeout) { return LanDeviceDetect_Start(p, timeout); };
    return d;
}

void ParamDialogBase::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        g_nPageOpen = 0;
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ParamDialogBase::closeEvent(QCloseEvent* event) {
    event->accept();
    g_nPageOpen = 0;
}

bool ParamDialogBase::configWritable() {
    const QFileInfo file(UserCfgFilePath());
    if (file.isFile() && file.isWritable()) return true;
    WriteDebugLog(LOG_CHANNEL_GUI, "ParamDialog", 3, "  %s cannot be written; the settings are changed for this run only",
                  file.filePath().toLocal8Bit().constData());
    return false;
}

namespace {
const QByteArray cfgPath() { return UserCfgFilePath().toLocal8Bit(); }
} // namespace

// ---- IR parameters ---------------------------------------------------------

SetIRParam::SetIRParam(ParamDialogDevice device) : m_device(std::move(device)) {
    setWindowTitle(ShellText(505));
    const int labels[3] = {201, 202, 203};
    const int lo[3] = {0, 0, 1}, hi[3] = {254, 100, 5};
    const int values[3] = {g_stIRParam.LMD, g_stIRParam.WDD, ServerConfig.PHD};
    auto* v = new QVBoxLayout(this);
    for (int i = 0; i < 3; ++i) {
        m_label[i] = new QLabel(ShellText(labels[i]));
        m_label[i]->setFixedWidth(50);
        m_value[i] = new QLineEdit;
        m_value[i]->setFixedWidth(40);
        m_value[i]->setReadOnly(true);
        m_slider[i] = new QSlider(Qt::Horizontal);
        m_slider[i]->setRange(lo[i], hi[i]);
        m_slider[i]->setValue(values[i]);
        m_value[i]->setText(QString::number(m_slider[i]->value()));
        auto* row = new QHBoxLayout;
        row->addWidget(m_label[i]);
        row->addWidget(m_value[i]);
        row->addWidget(m_slider[i]);
        v->addStretch();
        v->addLayout(row);
    }
    m_default = new QPushButton(ShellText(208));
    m_set = new QPushButton(ShellText(512));
    m_close = new QPushButton(ShellText(587));
    m_statusBar = new QStatusBar;
    m_status = new QLabel;
    m_statusBar->addWidget(m_status);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_default);
    buttons->addWidget(m_set);
    buttons->addWidget(m_close);
    v->addStretch();
    v->addLayout(buttons);
    v->addStretch();
    v->addWidget(m_statusBar);
    connect(m_slider[0], &QSlider::valueChanged, this, &SetIRParam::SetResponceLineEditValue);
    connect(m_slider[1], &QSlider::valueChanged, this, &SetIRParam::SetEquableLineEditValue);
    connect(m_slider[2], &QSlider::valueChanged, this, &SetIRParam::SetSmoothLineEditValue);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    connect(m_set, &QPushButton::clicked, this, &SetIRParam::DealWithSet);
    connect(m_default, &QPushButton::clicked, this, &SetIRParam::DealWithDefault);
    setFixedSize(300, 215);
}

void SetIRParam::SetResponceLineEditValue(int v) { m_value[0]->setText(QString::number(v)); }
void SetIRParam::SetEquableLineEditValue(int v) { m_value[1]->setText(QString::number(v)); }
void SetIRParam::SetSmoothLineEditValue(int v) { m_value[2]->setText(QString::number(v)); }

int SetIRParam::DealWithSet() {
    m_status->clear();
    const int r = m_slider[0]->value(), e = m_slider[1]->value(), s = m_slider[2]->value();
    // The board layer is asked first: the three values are kept together or not at all.
    if (!m_device.setIRParamRate || m_device.setIRParamRate(uint32_t(r), uint32_t(e)) != 0) {
        m_status->setText(RedStatus(ShellText(514)));
        return -1;
    }
    ServerConfig.PHD = s;
    g_stIRParam.LMD = r;
    g_stIRParam.WDD = e;
    if (!configWritable()) {
        m_status->setText(RedStatus(ShellText(1652).arg(UserCfgFilePath())));
        return 0;
    }
    const QByteArray path = cfgPath();
    ChangeConfigInfo("COMMON/PHD", s, path.constData());
    ChangeConfigInfo("IRPARAM/LMD", r, path.constData());
    ChangeConfigInfo("IRPARAM/WDD", e, path.constData());
    m_status->setText(GreenStatus(ShellText(513)));
    return 0;
}

int SetIRParam::DealWithDefault() {
    m_status->clear();
    m_slider[0]->setValue(0);
    m_slider[1]->setValue(0);
    m_slider[2]->setValue(4);
    return 0;
}

// ---- LAN parameters -------------------------------------------------------

SetLanParam::SetLanParam(ParamDialogDevice device) : m_device(std::move(device)) { OnInitDialog(); }

void SetLanParam::makeAddressWidgets() {
    m_ipLabel = new QLabel(QStringLiteral("IP"), this);
    m_ipLabel->setFixedWidth(50);
    m_macLabel = new QLabel(QStringLiteral("Mac"), this);
    m_macLabel->setFixedWidth(50);
    m_ipEdit = new QLineEdit(this);
    m_ipEdit->setValidator(svcconfig::NewIpValidator(m_ipEdit));
    m_ipEdit->setText(QString::fromLocal8Bit(g_stLanParam.IP, int(strnlen(g_stLanParam.IP, sizeof g_stLanParam.IP))));
    m_ipEdit->setFixedWidth(110);
    m_macEdit = new QLineEdit(this);
    m_macEdit->setValidator(svcconfig::NewMacValidator(m_macEdit));
    m_macEdit->setText(svcconfig::MacText(g_stLanParam.mac));
    WriteDebugLog(LOG_CHANNEL_GUI, "SetLanParam::OnInitDialog", 6, "  szMac == %s", m_macEdit->text().toLatin1().constData());
    m_macEdit->setFixedWidth(110);
}

void SetLanParam::OnInitDialog() {
    makeAddressWidgets();
    m_notUse = new QRadioButton(ShellText(535));
    m_useIP = new QRadioButton(ShellText(536));
    m_useMac = new QRadioButton(ShellText(537));
    // A stored mode other than 0, 1 and 2 chooses no button.
    const int mode = g_stLanParam.enableLan;
    if (mode == 0) m_notUse->setChecked(true);
    if (mode == 1) m_useIP->setChecked(true);
    if (mode == 2) m_useMac->setChecked(true);
    m_useLan = mode == 1 || mode == 2 ? 1 : 0;
    m_check = new QPushButton(ShellText(564));
    m_set = new QPushButton(ShellText(478));
    m_closeBtn = new QPushButton(ShellText(587)); // 137 is the tray's Quit
    for (QPushButton* b : {m_check, m_set, m_closeBtn}) b->setFixedHeight(30);
    m_check->setEnabled(m_useLan == 1);
    m_statusBar = new QStatusBar;
    m_status = new QLabel;
    m_statusBar->addWidget(m_status);

    m_addrBox = new QVBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(m_notUse);
    left->addWidget(m_useIP);
    left->addWidget(m_useMac);
    left->addStretch();
    left->addLayout(m_addrBox);
    left->addStretch();
    left->addWidget(m_statusBar);
    auto* right = new QVBoxLayout;
    right->addStretch();
    right->addWidget(m_check);
    right->addStretch();
    right->addWidget(m_set);
    right->addStretch();
    right->addWidget(m_closeBtn);
    auto* main = new QHBoxLayout(this);
    main->addLayout(left);
    main->addLayout(right);
    UpdateAddrLayout();

    connect(m_check, &QPushButton::clicked, this, &SetLanParam::DealWithCheck);
    connect(m_set, &QPushButton::clicked, this, &SetLanParam::DealWithSet);
    connect(m_notUse, &QRadioButton::toggled, this, &SetLanParam::DealWithNotUseLantoggled);
    connect(m_useIP, &QRadioButton::toggled, this, &SetLanParam::DealWithUseLanIPtoggled);
    connect(m_useMac, &QRadioButton::toggled, this, &SetLanParam::DealWithUseLanMactoggled);
    connect(m_closeBtn, &QPushButton::clicked, this, &QWidget::close);
    setFixedSize(400, 200);
}

void SetLanParam::UpdateAddrLayout() {
    // The address row is made anew from the settings in memory: text typed
    // and not taken by Set or Check goes.
    while (QLayoutItem* item = m_addrBox->takeAt(0)) {
        if (QLayout* l = item->layout()) {
            while (QLayoutItem* inner = l->takeAt(0)) delete inner;
        }
        delete item;
    }
    delete m_ipLabel;
    delete m_ipEdit;
    delete m_macLabel;
    delete m_macEdit;
    makeAddressWidgets();
    auto* ipRow = new QHBoxLayout;
    ipRow->addWidget(m_ipLabel);
    ipRow->addWidget(m_ipEdit);
    ipRow->addStretch();
    auto* macRow = new QHBoxLayout;
    macRow->addWidget(m_macLabel);
    macRow->addWidget(m_macEdit);
    macRow->addStretch();
    const bool ip = m_useIP->isChecked(), mac = m_useMac->isChecked();
    m_ipLabel->setVisible(ip);
    m_ipEdit->setVisible(ip);
    m_macLabel->setVisible(mac);
    m_macEdit->setVisible(mac);
    if (ip) {
        m_addrBox->addLayout(ipRow);
        delete macRow;
    } else if (mac) {
        m_addrBox->addLayout(macRow);
        delete ipRow;
    } else {
        delete ipRow;
        delete macRow;
    }
    if (layout()) layout()->activate();
}

QLineEdit* SetLanParam::shownAddressField() const {
    if (m_useIP->isChecked()) return m_ipEdit;
    if (m_useMac->isChecked()) return m_macEdit;
    return nullptr;
}

void SetLanParam::DealWithNotUseLantoggled(bool on) {
    if (!on) return;
    m_useLan = 0;
    m_check->setEnabled(false);
    UpdateAddrLayout();
}

void SetLanParam::DealWithUseLanIPtoggled(bool on) {
    if (!on) return;
    m_useLan = 1;
    m_check->setEnabled(true);
    UpdateAddrLayout();
}

void SetLanParam::DealWithUseLanMactoggled(bool on) { DealWithUseLanIPtoggled(on); }

int SetLanParam::chosenMode() const {
    if (m_notUse->isChecked()) return 0;
    if (m_useIP->isChecked()) return 1;
    if (m_useMac->isChecked()) return 2;
    return -1;
}

void SetLanParam::fail(int textId) { m_status->setText(RedStatus(ShellText(textId))); }

bool SetLanParam::addressValid(int mode) {
    if (mode == 1) {
        if (m_ipEdit->text().isEmpty()) return fail(509), false;
        if (!svcconfig::IsIpText(m_ipEdit->text())) return fail(511), false;
    } else if (mode == 2) {
        if (m_macEdit->text().isEmpty()) return fail(538), false;
        if (!svcconfig::ParseMac(m_macEdit->text())) return fail(539), false;
    }
    return true;
}

int SetLanParam::DealWithSet() {
    m_status->clear();
    const int mode = chosenMode();
    if (mode < 0) return fail(1653), -1;
    // The address is checked before anything is stored: mode and address
    // change together or not at all.
    if (!addressValid(mode)) return -1;
    g_stLanParam.enableLan = mode;
    if (mode == 1)
        CopyConfigText(g_stLanParam.IP, sizeof g_stLanParam.IP, m_ipEdit->text(), "LAN/IP", "SetLanParam::DealWithSet", false);
    if (mode == 2) std::memcpy(g_stLanParam.mac, svcconfig::ParseMac(m_macEdit->text())->data(), 6);
    if (!configWritable()) {
        m_status->setText(RedStatus(ShellText(1652).arg(UserCfgFilePath())));
        return 0;
    }
    const QByteArray path = cfgPath();
    ChangeConfigInfo("LAN/enableLan", mode, path.constData());
    if (mode == 1) ChangeConfigInfo("LAN/IP", m_ipEdit->text(), path.constData());
    if (mode == 2) ChangeConfigInfo("LAN/mac", svcconfig::MacText(g_stLanParam.mac), path.constData());
    m_status->setText(GreenStatus(ShellText(1655)));
    return 0;
}

int SetLanParam::DealWithCheck() {
    m_status->clear();
    const int mode = chosenMode();
    if (mode != 1 && mode != 2) return -1;
    if (!addressValid(mode)) return -1;
    g_stLanParam.enableLan = mode;
    if (mode == 1)
        CopyConfigText(g_stLanParam.IP, sizeof g_stLanParam.IP, m_ipEdit->text(), "LAN/IP", "SetLanParam::DealWithCheck", false);
    else
        std::memcpy(g_stLanParam.mac, svcconfig::ParseMac(m_macEdit->text())->data(), 6);
    const int rc = m_device.lanDetect ? m_device.lanDetect(&g_stLanParam, 1000) : -1;
    if (rc == 0) {
        WriteDebugLog(LOG_CHANNEL_GUI, "SetLanParam::DealWithCheck", 6, "  LanDeviceDetect OK! enableLan(%d)", mode);
        m_status->setText(GreenStatus(ShellText(mode == 1 ? 572 : 573)));
        return 0;
    }
    WriteDebugLog(LOG_CHANNEL_GUI, "SetLanParam::DealWithCheck", 3, "  LanDeviceDetect failed! enableLan(%d)", mode);
    m_status->setText(RedStatus(ShellText(mode == 1 ? 574 : 575)));
    return rc;
}
