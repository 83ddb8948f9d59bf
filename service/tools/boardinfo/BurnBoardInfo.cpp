#include "service/tools/boardinfo/BurnBoardInfo.h"

#include "service/calibration/CalibrationPages.h"
#include "service/calibration/HotkeyCalibrate.h"
#include "service/device/DeviceHost.h"
#include "service/device/HIDInfoSequences.h"
#include "service/device/HIDRequests.h"
#include "service/device/HIDScan.h"
#include "service/pen/ServiceLog.h"
#include "service/shell/MainWindow.h"
#include "service/shell/ServerConfig.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTextEdit>
#include <QVBoxLayout>

#include <cstring>

int g_nBoardType = -1;
int g_nComplexCalibrate = 0;

namespace {

namespace cal = kp::calibration;

constexpr int kSerialLength = 14;
constexpr int kSerialPrefix = 8;

void pageLog(const char* tag, int level, const char* fmt, auto... v) {
    WriteDebugLog(LOG_CHANNEL_GUI, tag, level, fmt, v...);
}

QString red(const char* name) {
    return QStringLiteral("<h2><font color='red'>") + QLatin1String(name) + QStringLiteral("</font></h2>");
}

bool usesSerialBox(int type) { return type == 0 || type == 8 || type == 13; }
bool composite(int type) { return type == 7 || type == 11; }

QString fieldText(const char* field, size_t size) { return QString::fromLatin1(field, int(strnlen(field, size))); }

// The calibration's own view of the record and of the key table.
cal::HotkeyBoardInfo toCalibration(const BOARDFLASHINFO& b) {
    cal::HotkeyBoardInfo c;
    c.nLeftHotkeyNum = b.nLeftHotkeyNum;
    c.nRightHotkeyNum = b.nRightHotkeyNum;
    c.nBottomHotkeyNum = b.nBottomHotkeyNum;
    c.boardType = b.nBoardType;
    c.keyWidth = b.nHotkeyWidth;
    c.keyHeight = b.nHotkeyHeight;
    c.keyInterval = b.nHotkeyInterval;
    return c;
}

void toCalibration(const KEYINFO& k, cal::KEYINFO& c) {
    c = cal::KEYINFO{};
    c.layout = k.nExpressKey;
    for (int i = 0; i < kKeyEntries; ++i) {
        c.nSeqNo[i] = k.nSeqNo[i];
        c.X0[i] = k.X0[i], c.X1[i] = k.X1[i], c.Y0[i] = k.Y0[i], c.Y1[i] = k.Y1[i];
        c.K0[i] = k.K0[i], c.K1[i] = k.K1[i], c.K3[i] = k.K3[i];
    }
}

void fromCalibration(const cal::KEYINFO& c, KEYINFO& k) {
    for (int i = 0; i < kKeyEntries; ++i) {
        k.nSeqNo[i] = c.nSeqNo[i];
        k.X0[i] = c.X0[i], k.X1[i] = c.X1[i], k.Y0[i] = c.Y0[i], k.Y1[i] = c.Y1[i];
        k.K0[i] = uint8_t(c.K0[i]), k.K1[i] = uint8_t(c.K1[i]), k.K3[i] = uint8_t(c.K3[i]);
    }
}

} // namespace

BurnBoardInfo::BurnBoardInfo(BurnBoardServices services, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_services(std::move(services)), m_readFlash(ServerConfig.readflash == 1) {
    setObjectName(QStringLiteral("BurnBoardInfo"));
    setWindowTitle(ShellText(450));
    setFixedSize(650, 600);

    auto* left = new QVBoxLayout;
    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(new QLabel(ShellText(458)));
    m_typeEdit = new QLineEdit;
    m_typeEdit->setReadOnly(true);
    typeRow->addWidget(m_typeEdit);
    left->addLayout(typeRow);
    m_subtype = new QComboBox;
    QFont big = m_subtype->font();
    big.setPointSize(15);
    m_subtype->setFont(big);
    left->addWidget(m_subtype);
    auto* counts = new QHBoxLayout;
    for (QLabel*& l : m_count) {
        l = new QLabel;
        counts->addWidget(l);
    }
    left->addLayout(counts);
    auto* edits = new QHBoxLayout;
    m_info = new QTextEdit(QStringLiteral("other default parameters here "));
    edits->addWidget(m_info);
    if (m_readFlash) {
        m_readEdit = new QTextEdit;
        m_readEdit->setReadOnly(true);
        edits->addWidget(m_readEdit);
    }
    left->addLayout(edits);
    m_serialRow = new QHBoxLayout;
    m_serialRow->addWidget(new QLabel(ShellText(455)));
    m_serial = new QLineEdit;
    m_serial->setMaxLength(kSerialLength);
    m_serialRow->addWidget(m_serial);
    m_needSN = new QCheckBox(ShellText(489));
    m_needSN->setChecked(true);
    m_needSN->hide();
    left->addLayout(m_serialRow);
    m_statusBar = new QStatusBar;
    m_statusBar->setSizeGripEnabled(false);
    m_status = new QLabel;
    m_status->setTextFormat(Qt::RichText);
    m_status->setObjectName(QStringLiteral("statusLabel"));
    m_statusBar->addWidget(m_status, 1);
    left->addWidget(m_statusBar);

    static const int kText[7] = {451, 456, 670, 137, 467, 469, 481};
    static const char* const kName[7] = {"detail", "default", "calibrate", "quit", "read", "burnhotkeys",
                                         "multicalibrate"};
    for (int i = 0; i < 7; ++i) {
        m_buttons[i] = new QPushButton(ShellText(kText[i]));
        m_buttons[i]->setObjectName(QLatin1String(kName[i]));
        m_buttons[i]->setMinimumHeight(40);
        m_buttons[i]->setAutoDefault(false);
    }
    auto* right = new QVBoxLayout;
    right->addWidget(m_buttons[Detail]);
    right->addStretch();
    if (m_readFlash) right->addWidget(m_buttons[Read]);
    else m_buttons[Read]->hide();
    for (int b : {Write, MultiCalibrate, Calibrate, BurnHotkeys}) right->addWidget(m_buttons[b]);
    right->addStretch();
    right->addWidget(m_buttons[Quit]);
    auto* top = new QHBoxLayout(this);
    top->addLayout(left, 1);
    top->addLayout(right);

    for (int b : {Write, Calibrate, BurnHotkeys, MultiCalibrate}) SetButtonEnabled(b, false);
    ClearInfoEdit();
    ClearInfo();
    ClearSubTypeList();

    m_writeTimer.setSingleShot(true);
    m_hotkeyTimer.setSingleShot(true);
    connect(m_buttons[Detail], &QPushButton::clicked, this, &BurnBoardInfo::SetBoardDetailInfo);
    connect(m_subtype, &QComboBox::currentIndexChanged, this, &BurnBoardInfo::ResetInfo);
    connect(m_serial, &QLineEdit::textChanged, this, &BurnBoardInfo::DealWithSerialNum);
    connect(m_buttons[Write], &QPushButton::clicked, this, &BurnBoardInfo::DealWithWriteDefaultParam);
    connect(&m_writeTimer, &QTimer::timeout, this, &BurnBoardInfo::DealWithWrite);
    connect(m_buttons[BurnHotkeys], &QPushButton::clicked, this, &BurnBoardInfo::DealWithBurnWindows);
    connect(&m_hotkeyTimer, &QTimer::timeout, this, &BurnBoardInfo::WriteHotkeyWindows);
    connect(m_buttons[Calibrate], &QPushButton::clicked, this, &BurnBoardInfo::DealWithCalibrate);
    connect(m_buttons[MultiCalibrate], &QPushButton::clicked, this, &BurnBoardInfo::DealWithMultiCalibrate);
    connect(m_needSN, &QCheckBox::stateChanged, this, &BurnBoardInfo::DealWithIsNeedSN);
    if (m_readFlash) connect(m_buttons[Read], &QPushButton::clicked, this, &BurnBoardInfo::DealWithRead);
    connect(m_buttons[Quit], &QPushButton::clicked, this, &BurnBoardInfo::DealWithQuit);
    m_buttons[Detail]->setFocus();

    const int read = ReadBoardSubtypes(BoardSubtypesPath());
    if (read == 0) pageLog("BurnBoardInfo", 3, "%s", g_stSubtypeTables.problem.toLocal8Bit().constData());
}

BurnBoardInfo::~BurnBoardInfo() = default;

QPushButton* BurnBoardInfo::button(int number) const {
    return number >= 0 && number < 7 ? m_buttons[number] : nullptr;
}

QString BurnBoardInfo::statusText() const { return m_status->text(); }
QString BurnBoardInfo::hotkeyCountText(int edge) const { return edge >= 0 && edge < 3 ? m_count[edge]->text() : QString(); }

bool BurnBoardInfo::Open() {
    if (isVisible() || g_nPageOpen) return false;
    if (g_gui_nIsScanning == 1) {
        if (m_services.stopService) m_services.stopService();
        g_gui_nIsScanning = 0;
    }
    BurnInfoMode_Start();
    g_nFlashInfoMode = m_readFlash ? 2 : 1;
    for (int b : {Detail, Quit, Read}) SetButtonEnabled(b, true);
    for (int b : {Write, Calibrate, BurnHotkeys, MultiCalibrate}) SetButtonEnabled(b, false);
    ClearInfoEdit();
    ClearInfo();
    ClearSubTypeList();
    SetEditReadOnly(1, true);
    // Without defaults every serial number is refused: say why at once.
    if (!g_stSubtypeTables.problem.isEmpty())
        SetStatusText(QStringLiteral("<font color='red'>") + g_stSubtypeTables.problem.toHtmlEscaped() +
                      QStringLiteral("</font>"));
    show();
    g_nPageOpen = 1;
    return true;
}

// ---- small operations --------------------------------------------------------

void BurnBoardInfo::ClearInfo() {
    for (QLabel* l : m_count) l->clear();
    m_info->clear();
    m_serial->clear();
    m_serial->setReadOnly(true);
    m_statusBar->clearMessage();
    m_status->clear();
    if (m_readFlash) m_readEdit->clear();
}

void BurnBoardInfo::ClearSubTypeList() { m_subtype->clear(); }
void BurnBoardInfo::ClearInfoEdit() { m_typeEdit->clear(); }

void BurnBoardInfo::SetButtonEnabled(int number, bool enabled) {
    if (number < 0 || number > 6) return;
    if (number == Read && !m_readFlash) return;
    m_buttons[number]->setEnabled(enabled);
}

void BurnBoardInfo::SetEditReadOnly(int which, bool readOnly) {
    if (which == 1) m_serial->setReadOnly(readOnly);
    else if (which == 0) m_typeEdit->setReadOnly(readOnly);
}

void BurnBoardInfo::SetStatusText(const QString& text) { m_status->setText(text); }

void BurnBoardInfo::UpdateHotkeyNum() {
    const int nums[3] = {g_stBoardInfo.nLeftHotkeyNum, g_stBoardInfo.nRightHotkeyNum, g_stBoardInfo.nBottomHotkeyNum};
    int total = 0;
    for (int e = 0; e < 3; ++e) {
        int count = 0;
        for (int i = e * kEdgeKeys; i < (e + 1) * kEdgeKeys; ++i) {
            if (nums[e] == 0) {
                g_stKeyInfo.nSeqNo[i] = 0;
                g_stKeyInfo.X0[i] = g_stKeyInfo.X1[i] = g_stKeyInfo.Y0[i] = g_stKeyInfo.Y1[i] = 0;
                g_stKeyInfo.K0[i] = g_stKeyInfo.K1[i] = g_stKeyInfo.K3[i] = 0;
            } else if (g_stKeyInfo.nSeqNo[i] != 0) {
                ++count;
            }
        }
        g_stKeyInfo.reserved[e] = count;
        total += count;
    }
    g_stKeyInfo.nKeyNum = total;
}

bool BurnBoardInfo::someEdgeHasHotkeys() const {
    return g_stBoardInfo.nLeftHotkeyNum != 0 || g_stBoardInfo.nRightHotkeyNum != 0 || g_stBoardInfo.nBottomHotkeyNum != 0;
}

bool BurnBoardInfo::IsHotkeyCoordValid() const {
    const BOARDINFO& b = g_stBoardInfo;
    const struct {
        int num;
        int32_t c[4];
    } edges[3] = {{b.nLeftHotkeyNum, {b.nHotLX0, b.nHotLY0, b.nHotLX1, b.nHotLY1}},
                  {b.nRightHotkeyNum, {b.nHotRX0, b.nHotRY0, b.nHotRX1, b.nHotRY1}},
                  {b.nBottomHotkeyNum, {b.nHotBX0, b.nHotBY0, b.nHotBX1, b.nHotBY1}}};
    bool any = false;
    for (const auto& e : edges) {
        if (e.num == 0) continue;
        any = true;
        if (e.c[0] == 0 && e.c[1] == 0 && e.c[2] == 0 && e.c[3] == 0) return false;
    }
    return any;
}

// ---- listings ----------------------------------------------------------------

int BurnBoardInfo::SetOtherInfo(const char* name, int value, QTextEdit* edit) {
    if (!edit) {
        pageLog("SetOtherInfo", 3, "pTextEdit == NULL");
        return -1;
    }
    edit->append(QLatin1String(name) + QStringLiteral(" == ") + QString::number(value));
    return 0;
}

int BurnBoardInfo::SetOtherInfoString(const char* name, const char* text, QTextEdit* edit) {
    if (!text) {
        pageLog("SetOtherInfoString", 3, "pszValue == NULL");
        return -1;
    }
    if (!edit) {
        pageLog("SetOtherInfoString", 3, "pTextEdit == NULL");
        return -2;
    }
    edit->append(QLatin1String(name) + QStringLiteral(" == ") + QString::fromLocal8Bit(text));
    return 0;
}

int BurnBoardInfo::SetCommonInfo(const BOARDFLASHINFO* r, QTextEdit* edit) {
    if (!r) {
        pageLog("SetCommonInfo", 6, "pBoardInfo == NULL");
        return -1;
    }
    if (!edit) {
        pageLog("SetCommonInfo", 6, "pTextEdit == NULL");
        return -2;
    }
    const struct {
        const char* name;
        int value;
    } head[] = {{"boardtype", r->nBoardType},     {"expresskey", r->nExpressKey},   {"hotkeywidth", r->nHotkeyWidth},
                {"hotkeyheight", r->nHotkeyHeight}, {"hotkeyinterval", r->nHotkeyInterval},
                {"hardkeynum", r->nHardKeyNum},    {"keytype", r->nKeyType}};
    for (const auto& f : head) SetOtherInfo(f.name, f.value, edit);
    if (r->nBoardType != 7) {
        const struct {
            const char* name;
            int value;
        } area[] = {{"SCRX0", r->nScrX0},   {"SCRY0", r->nScrY0},   {"SCRX1", r->nScrX1},   {"SCRY1", r->nScrY1},
                    {"hotLX0", r->nHotLX0}, {"hotLY0", r->nHotLY0}, {"hotLX1", r->nHotLX1}, {"hotLY1", r->nHotLY1},
                    {"hotRX0", r->nHotRX0}, {"hotRY0", r->nHotRY0}, {"hotRX1", r->nHotRX1}, {"hotRY1", r->nHotRY1},
                    {"hotBX0", r->nHotBX0}, {"hotBY0", r->nHotBY0}, {"hotBX1", r->nHotBX1}, {"hotBY1", r->nHotBY1}};
        for (const auto& f : area) SetOtherInfo(f.name, f.value, edit);
    }
    SetOtherInfo("leftGain", r->nLeftGain, edit);
    SetOtherInfo("topGain", r->nTopGain, edit);
    SetOtherInfo("rightGain", r->nRightGain, edit);
    SetOtherInfo("bottomGain", r->nBottomGain, edit);
    char bom[sizeof r->acBomNo + 1] = {};
    std::memcpy(bom, r->acBomNo, sizeof r->acBomNo);
    SetOtherInfoString("bomno", bom, edit);
    SetOtherInfo("specialkey", r->nSpecialKey, edit);
    if (r->nSpecialKey == 1) {
        static const char* const kNames[9] = {"leftk0",   "leftk1",   "leftk2",   "rightk0", "rightk1",
                                              "rightk2",  "bottomk0", "bottomk1", "bottomk2"};
        const uint8_t* keys[3] = {r->acLeftKey, r->acRightKey, r->acBottomKey};
        for (int i = 0; i < 9; ++i) SetOtherInfo(kNames[i], keys[i / 3][i % 3], edit);
    }
    SetOtherInfo("parmnum", r->nParmNum, edit);
    return 0;
}

namespace {
const char* const kIrList[] = {"penmode", "smoothness", "sensitivity", "stability", "halfsleeptime",
                               "sleepscaninterval", "voltageadjust", "lowlimit", "X0", "X1", "Y0", "Y1",
                               "FX", "FY", "CXY"};
const char* const kMultiList[] = {"maxpoints",   "rove",        "systemmaxpts", "steptimes", "heartbeat",  "mirroring",
                                  "stDiffRange", "noDiffRange", "layoutDiff",   "maxGroupR", "idMoveCharg"};
const char* const kOtList[] = {"L0", "L1", "T0", "T1", "T2", "V0", "H0"};
const char* const kEmList[] = {"P0", "P1", "P2"};
} // namespace

// One family list: the parameters below parmnum that the list names.
template <size_t N>
static int listParams(BurnBoardInfo& page, const char* tag, int level, const BOARDFLASHINFO* r, QTextEdit* edit,
                      const char* const (&names)[N]) {
    if (!r) {
        pageLog(tag, level, "pBoardInfo == NULL");
        return -1;
    }
    if (!edit) {
        pageLog(tag, level, "pTextEdit == NULL");
        return -2;
    }
    for (int i = 0; i < r->nParmNum && i < int(N); ++i) page.SetOtherInfo(names[i], r->acPrivateParam[i], edit);
    return 0;
}

int BurnBoardInfo::SetIrUniqueInfo(const BOARDFLASHINFO* r, QTextEdit* e) {
    return listParams(*this, "SetIrUniqueInfo", 6, r, e, kIrList);
}
int BurnBoardInfo::SetMultiIrUniqueInfo(const BOARDFLASHINFO* r, QTextEdit* e) {
    return listParams(*this, "SetMultiIrUniqueInfo", 3, r, e, kMultiList);
}
int BurnBoardInfo::SetOtUniqueInfo(const BOARDFLASHINFO* r, QTextEdit* e) {
    return listParams(*this, "SetOtUniqueInfo", 6, r, e, kOtList);
}
int BurnBoardInfo::SetEmUniqueInfo(const BOARDFLASHINFO* r, QTextEdit* e) {
    return listParams(*this, "SetEmUniqueInfo", 6, r, e, kEmList);
}

int BurnBoardInfo::SetEiUniqueInfo(const BOARDFLASHINFO* r, QTextEdit* e) {
    if (!r) {
        pageLog("SetEiUniqueInfo", 6, "pstBoardInfo == NULL");
        return -1;
    }
    if (!e) {
        pageLog("SetEiUniqueInfo", 6, "pTextEdit == NULL");
        return -2;
    }
    listParams(*this, "SetEiUniqueInfo", 6, r, e, kMultiList);
    if (r->nBoardType == 11) return 0;
    SetOtherInfo("parmnum2", r->nParmNum2, e);
    for (int j = 0; j < r->nParmNum2 && j < 3; ++j) SetOtherInfo(kEmList[j], r->acEmPrivateParam[j], e);
    return 0;
}

void BurnBoardInfo::listFamily(int type, const BOARDFLASHINFO* r, QTextEdit* e, bool forRead) {
    switch (type) {
    case 0: SetIrUniqueInfo(r, e); break;
    case 1:
    case 12: SetEmUniqueInfo(r, e); break;
    case 10:
        if (!forRead) SetEmUniqueInfo(r, e);
        break;
    case 3: SetOtUniqueInfo(r, e); break;
    case 7:
    case 11: SetEiUniqueInfo(r, e); break;
    case 8:
    case 13: SetMultiIrUniqueInfo(r, e); break;
    default: break;
    }
}

void BurnBoardInfo::SetSubTypeInfo(int boardType) {
    m_subtype->addItem(QString());
    const int f = BoardFamilyOf(boardType);
    if (f < 0) {
        pageLog("SetSubTypeInfo", 3, "SetSubTypeInfo: unknown board type");
        return;
    }
    for (int i = 0; i < g_stSubtypeTables.count[f]; ++i)
        m_subtype->addItem(QString::fromLocal8Bit(g_stSubtypeTables.records[f][i].acSubType,
                                                  int(strnlen(g_stSubtypeTables.records[f][i].acSubType, 20))));
}

int BurnBoardInfo::GetBoardInfo(int boardType, BOARDFLASHINFO* dest) {
    if (!dest) {
        pageLog("GetBoardInfo", 3, "pBoardInfo == NULL");
        return -1;
    }
    const int f = BoardFamilyOf(boardType);
    const QString chosen = m_subtype->currentText();
    int left = 0, right = 0, bottom = 0;
    for (int i = 0; f >= 0 && !chosen.isEmpty() && i < g_stSubtypeTables.count[f]; ++i) {
        const BOARDFLASHINFO& r = g_stSubtypeTables.records[f][i];
        if (QString::fromLocal8Bit(r.acSubType, int(strnlen(r.acSubType, 20))) != chosen) continue;
        m_info->append(QStringLiteral("default param"));
        left = r.nLeftHotkeyNum, right = r.nRightHotkeyNum, bottom = r.nBottomHotkeyNum;
        SetCommonInfo(&r, m_info);
        listFamily(boardType, &r, m_info, false);
        *dest = r;
        if (boardType == 12) dest->nBoardType = 12;
    }
    ShowHotkeyNum(left, right, bottom);
    return 0;
}

void BurnBoardInfo::ShowHotkeyNum(int left, int right, int bottom) {
    m_count[0]->setText(ShellText(452) + QString::number(left));
    m_count[1]->setText(ShellText(453) + QString::number(right));
    m_count[2]->setText(ShellText(454) + QString::number(bottom));
}

void BurnBoardInfo::ShowBoardTypeName() {
    QString name;
    switch (g_nBoardType) {
    case 0: name = ShellText(2); break;
    case 1:
    case 10:
    case 12: name = ShellText(3); break;
    case 2: name = ShellText(4); break;
    case 3: name = ShellText(459); break;
    case 7: name = ShellText(475); break;
    case 8: name = ShellText(531); break;
    case 11: name = QString::fromUtf8("\xE6\x96\xB0\xE5\xA4\x8D\xE5\x90\x88\xE7\x99\xBD\xE6\x9D\xBF"); break;
    case 13: name = ShellText(688); break;
    default: name = ShellText(460); break;
    }
    m_typeEdit->setText(name);
}

// ---- detection and subtype -----------------------------------------------------

int BurnBoardInfo::SetBoardDetailInfo() {
    ClearInfoEdit();
    ClearInfo();
    ClearSubTypeList();
    SetButtonEnabled(Calibrate, false);
    m_serialRow->removeWidget(m_needSN);
    m_needSN->hide();
    repaint();
    g_nBoardType = -1;
    if (DetectHidDevice_Start(&g_nBoardType) != 0) {
        g_nBoardType = -1;
        pageLog("SetBoardDetailInfo", 3, "DetectHidDevice_Start faliure");
        return -2;
    }
    if (g_nBoardType != -1) {
        SetSubTypeInfo(g_nBoardType);
        GetBoardInfo(g_nBoardType, &g_stBoardInfo);
        ShowBoardTypeName();
    }
    m_info->setReadOnly(true);
    m_serial->setReadOnly(true);
    return 0;
}

int BurnBoardInfo::ResetInfo(int) {
    ClearInfo();
    GetBoardInfo(g_nBoardType, &g_stBoardInfo);
    for (int i = 0; i < g_stSubtypeTables.layoutCount; ++i)
        if (g_stSubtypeTables.layouts[i].nExpressKey == g_stBoardInfo.nExpressKey) g_stKeyInfo = g_stSubtypeTables.layouts[i];
    m_serial->setFocus();
    if (usesSerialBox(g_nBoardType) && !m_subtype->currentText().isEmpty() && !m_readFlash) {
        m_needSN->setChecked(true);
        m_serialRow->addWidget(m_needSN);
        m_needSN->show();
    }
    m_serial->setReadOnly(m_readFlash);
    return 0;
}

// ---- serial number -------------------------------------------------------------

// The 14 characters go into the 30-byte field with a terminator; whatever an
// earlier, longer number left there is cleared, so it never reaches the flash.
void BurnBoardInfo::putSerial(const QString& text) {
    std::memset(g_stBoardInfo.acSN, 0, sizeof g_stBoardInfo.acSN);
    const QByteArray bytes = text.toLatin1();
    std::memcpy(g_stBoardInfo.acSN, bytes.constData(), size_t(std::min<qsizetype>(bytes.size(), kSerialLength)));
}

bool BurnBoardInfo::CheckSerialNum(const QString& text) {
    const char* tag = "CheckSerialNum";
    m_statusBar->clearMessage();
    m_status->clear();
    if (text.size() != kSerialLength) {
        pageLog(tag, 3, "The len of szSerialNum must be %d", kSerialLength);
        SetStatusText(ShellText(463) + QStringLiteral("14"));
        SetButtonEnabled(BurnHotkeys, false);
        return false;
    }
    if (text.trimmed().size() != kSerialLength) {
        pageLog(tag, 3, "there is blank space in the szSerialNum");
        SetStatusText(ShellText(480));
        SetButtonEnabled(BurnHotkeys, false);
        return false;
    }
    const QString prefix = text.left(kSerialPrefix);
    bool ascii = true;
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E) ascii = false;
    auto refuse = [&] {
        pageLog(tag, 3, "The first 8 bits of serialNum is incorrect");
        SetStatusText(ShellText(464));
        SetButtonEnabled(Write, false);
        return false;
    };
    // The flash holds 8-bit text: a number of other characters cannot match a prefix.
    if (!ascii) return refuse();
    if (usesSerialBox(g_nBoardType) && m_savedSerialFlag) {
        if (prefix != fieldText(m_savedSerial, kSerialPrefix)) return refuse();
        putSerial(text);
        m_savedSerialFlag = false;
        m_calibratedHotkeys = false;
        SetButtonEnabled(BurnHotkeys, true);
        m_buttons[BurnHotkeys]->setFocus();
        return true;
    }
    if (prefix != fieldText(g_stBoardInfo.acSN, kSerialPrefix)) return refuse();
    putSerial(text);
    if (usesSerialBox(g_nBoardType)) {
        m_calibratedHotkeys = false;
        SetButtonEnabled(BurnHotkeys, true);
        m_buttons[BurnHotkeys]->setFocus();
    } else {
        m_calibratedHotkeys = !IsHotkeyCoordValid();
        if (m_calibratedHotkeys) pageLog(tag, 6, "have hotkey but IsHotkeyCoordValid() return false");
        SetButtonEnabled(Write, true);
        m_buttons[Write]->setFocus();
    }
    return true;
}

int BurnBoardInfo::DealWithSerialNum(const QString& text) {
    if (CheckSerialNum(text)) return 0;
    pageLog("DealWithSerialNum", 3, "CheckSerialNum() error");
    SetButtonEnabled(Write, false);
    return -1;
}

int BurnBoardInfo::DealWithIsNeedSN(int state) {
    if (!m_needSN->isVisible() || !usesSerialBox(g_nBoardType)) return 0;
    if (state == Qt::Checked) {
        m_status->clear();
        m_serial->setReadOnly(false);
        SetButtonEnabled(Write, false);
        SetButtonEnabled(BurnHotkeys, false);
        return 0;
    }
    if (state != Qt::Unchecked) return 0;
    m_serial->clear();
    m_status->clear();
    m_serial->setReadOnly(true);
    m_calibratedHotkeys = false;
    if (g_stBoardInfo.acSN[0] != 0) {
        std::memcpy(m_savedSerial, g_stBoardInfo.acSN, sizeof m_savedSerial);
        std::memset(g_stBoardInfo.acSN, 0, sizeof g_stBoardInfo.acSN);
        m_savedSerialFlag = true;
    }
    if (someEdgeHasHotkeys() && !IsHotkeyCoordValid()) {
        pageLog("DealWithIsNeedSN", 3, "have hotkey but IsHotkeyCoordValid() return false");
        SetStatusText(ShellText(490));
        return -1;
    }
    SetButtonEnabled(BurnHotkeys, true);
    return 0;
}

// ---- writes --------------------------------------------------------------------

int BurnBoardInfo::DealWithWriteDefaultParam() {
    m_statusBar->clearMessage();
    SetStatusText(ShellText(474));
    repaint();
    m_writeTimer.start(100);
    return 0;
}

int BurnBoardInfo::DealWithWrite() {
    const char* tag = "DealWithWrite";
    m_writeTimer.stop();
    pageLog(tag, 6, "Enter DealWithWrite");
    pageLog(tag, 6, "g_stBoardInfo.acSubType == %s", fieldText(g_stBoardInfo.acSubType, 20).toLocal8Bit().constData());
    const int result = WriteFlashInfo_Start(&g_stBoardInfo);
    if (result != OK_HID_FLASH) {
        const char* name = HID_FlashResultName(result);
        if (!name || !*name) return -1; // not a code of the write: the status stays
        pageLog(tag, 3, "HID_SetFlashInfo error:%s", name);
        SetStatusText(red(name));
        return -1;
    }
    pageLog(tag, 6, "HID_SetFlashInfo OK:OK_HID_FLASH");
    SetStatusText(ShellText(461));
    SetOtherInfoString("serialnum", fieldText(g_stBoardInfo.acSN, sizeof g_stBoardInfo.acSN).toLatin1().constData(),
                       m_info);
    if (!someEdgeHasHotkeys() && !composite(g_nBoardType)) {
        SetStatusText(ShellText(466));
        for (int b : {Calibrate, BurnHotkeys, Write}) SetButtonEnabled(b, false);
        SetButtonEnabled(Detail, true);
        return 0;
    }
    if (IsHotkeyCoordValid() && !composite(g_nBoardType)) {
        m_calibratedHotkeys = false;
        SetButtonEnabled(BurnHotkeys, true);
        SetButtonEnabled(Write, false);
        SetButtonEnabled(Detail, false);
        SetEditReadOnly(1, true);
        return 0;
    }
    kp::device::deviceClock().sleepMs(1000);
    if (ConnectHidDevice_Start() != 0) {
        SetStatusText(ShellText(473));
        SetButtonEnabled(Calibrate, false);
        return -1;
    }
    if (composite(g_stBoardInfo.nBoardType)) {
        SetButtonEnabled(MultiCalibrate, true);
        SetButtonEnabled(Calibrate, false);
    } else {
        SetButtonEnabled(Calibrate, true);
    }
    SetButtonEnabled(Write, false);
    SetButtonEnabled(Detail, false);
    SetEditReadOnly(1, true);
    return 0;
}

int BurnBoardInfo::DealWithBurnWindows() {
    m_statusBar->clearMessage();
    for (int b : {Calibrate, Quit, BurnHotkeys, MultiCalibrate}) SetButtonEnabled(b, false);
    SetStatusText(ShellText(470));
    repaint();
    m_hotkeyTimer.start(100);
    return 0;
}

int BurnBoardInfo::WriteHotkeyWindows() {
    m_hotkeyTimer.stop();
    SetButtonEnabled(BurnHotkeys, false);
    if (m_services.stopService) m_services.stopService();
    int result;
    if (m_calibratedHotkeys) {
        result = WriteHotkeyToHidFlash_Start(&g_stKeyInfo, &g_stBoardInfo);
    } else {
        const BOARDINFO& b = g_stBoardInfo;
        const QPoint points[6] = {{b.nHotLX0, b.nHotLY0}, {b.nHotLX1, b.nHotLY1}, {b.nHotRX0, b.nHotRY0},
                                  {b.nHotRX1, b.nHotRY1}, {b.nHotBX0, b.nHotBY0}, {b.nHotBX1, b.nHotBY1}};
        cal::SaveHotkeyCalibrateParm(6, points, toCalibration(b), cal::g_pHotkeyCalibratePoints, cal::g_stRealHotkeyInfo);
        UpdateHotkeyNum();
        toCalibration(g_stKeyInfo, cal::g_stKeyInfo);
        cal::SetHotkeyBoundInfo(cal::g_stRealHotkeyInfo, cal::g_pHotkeyCalibratePoints, cal::g_stKeyInfo);
        fromCalibration(cal::g_stKeyInfo, g_stKeyInfo);
        result = WriteEasyFlashInfo_Start(&g_stBoardInfo, &g_stKeyInfo);
    }
    if (result != 0) {
        SetStatusText(ShellText(465));
        SetButtonEnabled(BurnHotkeys, true);
    } else {
        SetStatusText(ShellText(466));
        SetButtonEnabled(BurnHotkeys, false);
        SetButtonEnabled(Calibrate, false);
        if (g_stBoardInfo.nBoardType == 7) SetButtonEnabled(MultiCalibrate, false);
    }
    SetButtonEnabled(Quit, true);
    SetButtonEnabled(Detail, true);
    m_buttons[Detail]->setFocus();
    return result == 0 ? 0 : -1;
}

// ---- calibrations --------------------------------------------------------------

int BurnBoardInfo::DealWithCalibrate() {
    m_status->clear();
    if (composite(g_stBoardInfo.nBoardType)) g_nComplexCalibrate = 0;
    cal::g_stBoardInfo = toCalibration(g_stBoardInfo);
    UpdateHotkeyNum();
    toCalibration(g_stKeyInfo, cal::g_stKeyInfo);
    HotkeyCalibrate* page = CalibrationPages::instance().StartHotkeyCalibration();
    if (!page) return -1;
    // The page fills the calibration's key table before it calls back.
    page->finished = [this] {
        fromCalibration(cal::g_stKeyInfo, g_stKeyInfo);
        UpdateHotkeyNum();
        SetButtonEnabled(BurnHotkeys, true);
    };
    pageLog("DealWithCalibrate", 6, "Start Calibrate: comNo(%d)", page->comNo());
    return 0;
}

int BurnBoardInfo::DealWithMultiCalibrate() {
    m_status->clear();
    g_nComplexCalibrate = 1;
    EMIRHID_ChangeNormalModToDouble();
    cal::g_stBoardInfo = toCalibration(g_stBoardInfo);
    ComplexBrdCalibrate* page = CalibrationPages::instance().StartCompositeCalibration();
    if (!page) return -1;
    page->finished = [this] {
        if (g_stBoardInfo.nBoardType == 7) SetButtonEnabled(BurnHotkeys, true);
        else if (g_stBoardInfo.nBoardType == 11) {
            if (someEdgeHasHotkeys() && !IsHotkeyCoordValid()) SetButtonEnabled(Calibrate, true);
            else SetButtonEnabled(BurnHotkeys, true);
        }
    };
    pageLog("DealWithMultiCalibrate", 6, "Start MultiCalibrate: comNo(%d)", page->comNo());
    return 0;
}

// ---- read back and leave ---------------------------------------------------------

int BurnBoardInfo::DealWithRead() {
    if (!m_readEdit) return -1;
    m_readEdit->clear();
    m_status->clear();
    m_statusBar->clearMessage();
    m_readInfo = BOARDFLASHINFO{};
    m_readKeys = KEYINFO{};
    int rc = 0;
    if (ReadHidFlashInfo_Start(&m_readInfo, &m_readKeys) != 0) {
        pageLog("DealWithRead", 3, "ReadInfoFromHidDevice_Start error!");
        SetStatusText(ShellText(468));
        rc = -1;
    }
    m_readEdit->append(QStringLiteral("Read From Flash"));
    SetCommonInfo(&m_readInfo, m_readEdit);
    listFamily(m_readInfo.nBoardType, &m_readInfo, m_readEdit, true);
    SetOtherInfo("leftHotkeyNum", m_readInfo.nLeftHotkeyNum, m_readEdit);
    SetOtherInfo("rightHotkeyNum", m_readInfo.nRightHotkeyNum, m_readEdit);
    SetOtherInfo("bottomHotkeyNum", m_readInfo.nBottomHotkeyNum, m_readEdit);
    SetOtherInfoString("serialnum", fieldText(m_readInfo.acSN, sizeof m_readInfo.acSN).toLatin1().constData(),
                       m_readEdit);
    // The pen tray the board keeps (the EM board reads none).
    if (m_readInfo.nBoardType != 1) SetOtherInfo("pentraynum", m_readInfo.nPenTrayNum, m_readEdit);
    return rc;
}

int BurnBoardInfo::DealWithQuit() {
    pageLog("DealWithQuit", 6, "DealWithQuit BurnBoardInfo");
    if (m_services.stopService) m_services.stopService();
    close();
    return 0;
}

void BurnBoardInfo::closeEvent(QCloseEvent* event) {
    pageLog("closeEvent", 6, "closeEvent, BurnBoardInfoPage");
    event->accept();
    // A close before the page was opened (the service ending) changes nothing.
    if (!g_nFlashInfoMode) return;
    g_nPageOpen = 0;
    BurnInfoMode_Stop();
    g_nFlashInfoMode = 0;
    if (m_services.restartService) m_services.restartService();
    g_gui_nIsScanning = 1;
}

void BurnBoardInfo::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}
