#include "service/tools/config/ConfigFields.h"

#include "service/pen/ServiceLog.h"
#include "service/shell/LangInfo.h"
#include "service/shell/MainWindow.h"
#include "service/shell/ServerConfig.h"
#include "service/tools/config/SetConfigForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QStringList>

#include <climits>
#include <cstring>

namespace svcconfig {

const char* const kIpPattern = R"(((2[0-4]\d|25[0-5]|[01]?\d\d?)\.){3}(2[0-4]\d|25[0-5]|[01]?\d\d?))";
const char* const kMacPattern =
    "[0-9A-Fa-f]{2}-[0-9A-Fa-f]{2}-[0-9A-Fa-f]{2}-[0-9A-Fa-f]{2}-[0-9A-Fa-f]{2}-[0-9A-Fa-f]{2}";

QRegularExpressionValidator* NewIpValidator(QObject* parent) {
    return new QRegularExpressionValidator(QRegularExpression(QLatin1String(kIpPattern)), parent);
}
QRegularExpressionValidator* NewMacValidator(QObject* parent) {
    return new QRegularExpressionValidator(QRegularExpression(QLatin1String(kMacPattern)), parent);
}

namespace {
bool wholeMatch(const char* pattern, const QString& text) {
    const QRegularExpression re(QRegularExpression::anchoredPattern(QLatin1String(pattern)));
    return re.match(text).hasMatch();
}
} // namespace

bool IsIpText(const QString& text) { return !text.isEmpty() && wholeMatch(kIpPattern, text); }

std::optional<std::vector<uint8_t>> ParseMac(const QString& text) {
    if (text.isEmpty() || !wholeMatch(kMacPattern, text)) return std::nullopt;
    const QStringList parts = text.split(QLatin1Char('-'));
    if (parts.size() != 6) return std::nullopt;
    std::vector<uint8_t> out;
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        const uint v = parts.at(i).toUInt(&ok, 16);
        if (!ok || v > 0xFF) {
            WriteDebugLog(LOG_CHANNEL_GUI, "ParseMac", 3, "  strMacList.at(%d).toShort Error!!", i);
            return std::nullopt;
        }
        out.push_back(uint8_t(v));
    }
    return out;
}

QString MacText(const uint8_t mac[6]) {
    QStringList parts;
    for (int i = 0; i < 6; ++i) parts << QStringLiteral("%1").arg(mac[i], 2, 16, QLatin1Char('0')).toUpper();
    return parts.join(QLatin1Char('-'));
}

std::optional<int> LineEditValue(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    if (!ok) {
        WriteDebugLog(LOG_CHANNEL_GUI, "SetConfigDetail::GetLineEditValue", 6, "pLineEdit->text() to Int error");
        return std::nullopt;
    }
    return v;
}

namespace {

// What a widget showed when the page was filled: a value the user did not
// touch is kept as stored, even when the widget cannot show it.
const char* const kShown = "shownValue";

void showNumber(QLineEdit* e, int v) {
    e->setText(QString::number(v));
    e->setProperty(kShown, e->text());
}
template <class Field>
QString takeNumber(QLineEdit* e, Field& field, int lo, int hi, int labelId, bool apply) {
    if (e->text() == e->property(kShown).toString()) return {};
    const std::optional<int> v = LineEditValue(e->text());
    if (!v) return {}; // empty or not a number: the setting stays
    if (*v < lo || *v > hi)
        return ShellText(1650).arg(ShellText(labelId)).arg(lo).arg(hi);
    if (apply) field = *v;
    return {};
}

void showSlider(QSlider* s, int lo, int hi, int v) {
    s->setRange(lo, hi);
    s->setValue(v);
    s->setProperty(kShown, s->value());
}
template <class Field>
void takeSlider(QSlider* s, Field& field, bool apply) {
    if (apply && s->value() != s->property(kShown).toInt()) field = s->value();
}

void showPath(QLineEdit* e, const char* text, size_t size) {
    e->setReadOnly(true);
    e->setText(QString::fromLocal8Bit(text, int(strnlen(text, size))));
}
// A path fits when its 8-bit text leaves room for the terminating zero.
QString takePath(QLineEdit* e, char* field, size_t size, const char* key, bool apply) {
    const QByteArray bytes = e->text().toLocal8Bit();
    if (size_t(bytes.size()) >= size) return ShellText(1651).arg(int(size) - 1);
    if (apply) CopyConfigText(field, size, e->text(), key, "SetConfigDetail::SaveCommonCfg", false);
    return {};
}

void showCombo(QComboBox* c, int index) {
    c->setCurrentIndex(index);
    c->setProperty(kShown, c->currentIndex());
}
bool comboChanged(QComboBox* c) { return c->currentIndex() != c->property(kShown).toInt(); }

#define KP_CHECK_ROW(setting, w, field)                                                                        \
    FieldRow {                                                                                                 \
        setting, #w, [](Ui::SetConfig& u) { u.w->setChecked((field) == 1); },                                  \
            [](Ui::SetConfig& u, bool apply) -> QString {                                                      \
                if (apply) (field) = u.w->isChecked() ? 1 : 0;                                                 \
                return {};                                                                                     \
            }                                                                                                  \
    }

// The MT settings are edited only while the MT group is shown (no socket link).
bool mtShown(const Ui::SetConfig& u) { return !u.groupBox_8->isHidden(); }

const FieldRow kRows[] = {
    KP_CHECK_ROW("COMMON/hotkeytestpage", checkBox_4, ServerConfig.hotkeytestpage),
    KP_CHECK_ROW("COMMON/simulatehotkey", checkBox_6, ServerConfig.simulatehotkey),
    KP_CHECK_ROW("COMMON/lineartest", checkBox_5, ServerConfig.lineartest),
    KP_CHECK_ROW("COMMON/lighttest", checkBox_13, ServerConfig.lighttest),
    KP_CHECK_ROW("COMMON/multiirtest", checkBox_3, ServerConfig.multiirtest),
    {"touch", "radioButton_2 radioButton_3",
     [](Ui::SetConfig& u) { (g_nEnableTouch == 1 ? u.radioButton_2 : u.radioButton_3)->setChecked(true); },
     [](Ui::SetConfig& u, bool apply) -> QString {
         if (apply) g_nEnableTouch = u.radioButton_2->isChecked() ? 1 : 0;
         return {};
     }},
    {"COMMON/howtostartapp", "comboBox_2",
     [](Ui::SetConfig& u) {
         const int v = ServerConfig.howtostartapp;
         showCombo(u.comboBox_2, v == 0 ? 1 : (v == 2 || v == 3) ? v : 0);
     },
     [](Ui::SetConfig& u, bool apply) -> QString {
         const int i = u.comboBox_2->currentIndex();
         if (apply) ServerConfig.howtostartapp = i == 1 ? 0 : (i == 2 || i == 3) ? i : 1;
         return {};
     }},
    {"PATH/appPath", "lineEdit_17",
     [](Ui::SetConfig& u) { showPath(u.lineEdit_17, ServerConfig.appPath, sizeof ServerConfig.appPath); },
     [](Ui::SetConfig& u, bool apply) {
         return takePath(u.lineEdit_17, ServerConfig.appPath, sizeof ServerConfig.appPath, "PATH/appPath", apply);
     }},
    // A stored level is rewritten only when the user changed the entry.
    {"COMMON/debuglevel", "comboBox_17", [](Ui::SetConfig& u) { showCombo(u.comboBox_17, g_nDebugLevel != 0 ? 1 : 0); },
     [](Ui::SetConfig& u, bool apply) -> QString {
         if (apply && comboChanged(u.comboBox_17)) g_nDebugLevel = u.comboBox_17->currentIndex() == 1 ? 6 : 0;
         return {};
     }},
    KP_CHECK_ROW("COMMON/rover", roverCheckBox, ServerConfig.rover),
    {"PATH/DutchAppPath", "lineEdit_9",
     [](Ui::SetConfig& u) { showPath(u.lineEdit_9, ServerConfig.DutchAppPath, sizeof ServerConfig.DutchAppPath); },
     [](Ui::SetConfig& u, bool apply) {
         return takePath(u.lineEdit_9, ServerConfig.DutchAppPath, sizeof ServerConfig.DutchAppPath,
                         "PATH/DutchAppPath", apply);
     }},
    {"COMMON/enableMT", "checkBox_7",
     [](Ui::SetConfig& u) {
         u.checkBox_7->setChecked(ServerConfig.enableMT == 1);
         u.checkBox_7->setEnabled(g_nPortable != 1);
     },
     [](Ui::SetConfig& u, bool apply) -> QString {
         if (apply && mtShown(u)) ServerConfig.enableMT = u.checkBox_7->isChecked() ? 1 : 0;
         return {};
     }},
    {"COMMON/mtpenpressure", "lineEdit_6", [](Ui::SetConfig& u) { showNumber(u.lineEdit_6, ServerConfig.mtpenpressure); },
     [](Ui::SetConfig& u, bool apply) -> QString {
         if (!mtShown(u)) return {};
         return takeNumber(u.lineEdit_6, ServerConfig.mtpenpressure, 0, INT_MAX, 633, apply);
     }},
    {"COMMON/mtpenwidth", "lineEdit_8", [](Ui::SetConfig& u) { showNumber(u.lineEdit_8, ServerConfig.mtpenwidth); },
     [](Ui::SetConfig& u, bool apply) -> QString {
         if (!mtShown(u)) return {};
         return takeNumber(u.lineEdit_8, ServerConfig.mtpenwidth, 1, INT_MAX, 634, apply);
     }},
    {"COMMON/mtpenheight", "lineEdit_7", [](Ui::SetConfig& u) { showNumber(u.lineEdit_7, ServerConfig.mtpenheight); },
     [](Ui::SetConfig& u, bool apply) -> QString {
         if (!mtShown(u)) return {};
         return takeNumber(u.lineEdit_7, ServerConfig.mtpenheight, 1, INT_MAX, 635, apply);
     }},
    {"COMMON/portable", "portableComboBox", [](Ui::SetConfig& u) { showCombo(u.portableComboBox, g_nPortable == 1 ? 1 : 0); },
     [](Ui::SetConfig& u, bool apply) -> QString {
         if (apply && (comboChanged(u.portableComboBox) || (g_nPortable != 0 && g_nPortable != 1)))
             g_nPortable = u.portableComboBox->currentIndex();
         return {};
     }},
    {"COMMON/usesocket", "comboBox_19", [](Ui::SetConfig& u) { showCombo(u.comboBox_19, ServerConfig.usesocket == 1 ? 1 : 0); },
     [](Ui::SetConfig& u, bool apply) -> QString {
         if (apply) ServerConfig.usesocket = u.comboBox_19->currentIndex() != 0 ? 1 : 0;
         return {};
     }},
    {"COMMON/totalconnect", "comboBox",
     [](Ui::SetConfig& u) {
         const int v = ServerConfig.totalconnect;
         if (v >= 1 && v <= 3) u.comboBox->setCurrentIndex(v - 1);
     },
     [](Ui::SetConfig& u, bool apply) -> QString {
         if (apply) ServerConfig.totalconnect = u.comboBox->currentIndex() + 1;
         return {};
     }},
    {"COMMON/PHD", "horizontalSlider",
     [](Ui::SetConfig& u) {
         showSlider(u.horizontalSlider, 1, 5, ServerConfig.PHD);
         u.lineEdit_19->setText(QString::number(ServerConfig.PHD));
     },
     [](Ui::SetConfig& u, bool apply) -> QString {
         takeSlider(u.horizontalSlider, ServerConfig.PHD, apply);
         return {};
     }},
    {"IRPARAM/LMD", "horizontalSlider_2",
     [](Ui::SetConfig& u) {
         showSlider(u.horizontalSlider_2, 0, 254, g_stIRParam.LMD);
         u.lineEdit_20->setText(QString::number(g_stIRParam.LMD));
     },
     [](Ui::SetConfig& u, bool apply) -> QString {
         takeSlider(u.horizontalSlider_2, g_stIRParam.LMD, apply);
         return {};
     }},
    {"IRPARAM/WDD", "horizontalSlider_3",
     [](Ui::SetConfig& u) {
         showSlider(u.horizontalSlider_3, 0, 100, g_stIRParam.WDD);
         u.lineEdit_21->setText(QString::number(g_stIRParam.WDD));
     },
     [](Ui::SetConfig& u, bool apply) -> QString {
         takeSlider(u.horizontalSlider_3, g_stIRParam.WDD, apply);
         return {};
     }},
    {"IRPARAM/slowsmooth", "slowSmoothComboBox",
     [](Ui::SetConfig& u) { showCombo(u.slowSmoothComboBox, g_stIRParam.slowsmooth == 1 ? 1 : 0); },
     [](Ui::SetConfig& u, bool apply) -> QString {
         if (apply && (comboChanged(u.slowSmoothComboBox) || (g_stIRParam.slowsmooth != 0 && g_stIRParam.slowsmooth != 1)))
             g_stIRParam.slowsmooth = u.slowSmoothComboBox->currentIndex();
         return {};
     }},
    // The tablet numbers are shown only: the window has no way to store them.
    {"COMMON/IEEE1", "lineEdit",
     [](Ui::SetConfig& u) {
         u.lineEdit->setText(QString::number(ServerConfig.IEEE1));
         u.lineEdit->setReadOnly(true);
     },
     [](Ui::SetConfig&, bool) -> QString { return {}; }},
    {"COMMON/IEEE2", "lineEdit_2",
     [](Ui::SetConfig& u) {
         u.lineEdit_2->setText(QString::number(ServerConfig.IEEE2));
         u.lineEdit_2->setReadOnly(true);
     },
     [](Ui::SetConfig&, bool) -> QString { return {}; }},
    {"EMIRPARAM/emirtogether", "emirComboBox", [](Ui::SetConfig& u) { showCombo(u.emirComboBox, g_nEMIRTogether == 1 ? 1 : 0); },
     [](Ui::SetConfig& u, bool apply) -> QString {
         if (apply) g_nEMIRTogether = u.emirComboBox->currentIndex();
         return {};
     }},
    // A stored mode other than 0, 1 and 2 chooses no entry and stays.
    {"LAN/enableLan", "comboBox_18",
     [](Ui::SetConfig& u) {
         const int v = g_stLanParam.enableLan;
         showCombo(u.comboBox_18, v >= 0 && v <= 2 ? v : -1);
     },
     [](Ui::SetConfig& u, bool apply) -> QString {
         const int i = u.comboBox_18->currentIndex();
         if (apply && i >= 0 && i <= 2) g_stLanParam.enableLan = i;
         return {};
     }},
    {"LAN/port", "lineEdit_3", [](Ui::SetConfig& u) { showNumber(u.lineEdit_3, g_stLanParam.port); },
     [](Ui::SetConfig& u, bool apply) -> QString {
         return takeNumber(u.lineEdit_3, g_stLanParam.port, 1, 65535, 639, apply);
     }},
    {"LAN/IP", "lineEdit_4",
     [](Ui::SetConfig& u) {
         u.lineEdit_4->setText(QString::fromLocal8Bit(g_stLanParam.IP, int(strnlen(g_stLanParam.IP, sizeof g_stLanParam.IP))));
         u.lineEdit_4->setProperty(kShown, u.lineEdit_4->text());
     },
     [](Ui::SetConfig& u, bool apply) -> QString {
         const QString t = u.lineEdit_4->text();
         if (t.isEmpty() || t == u.lineEdit_4->property(kShown).toString()) return {};
         if (!IsIpText(t)) return ShellText(511);
         if (apply) CopyConfigText(g_stLanParam.IP, sizeof g_stLanParam.IP, t, "LAN/IP", "SetConfigDetail::SaveSpecialCfg", false);
         return {};
     }},
    {"LAN/mac", "lineEdit_5",
     [](Ui::SetConfig& u) {
         u.lineEdit_5->setText(MacText(g_stLanParam.mac));
         WriteDebugLog(LOG_CHANNEL_GUI, "SetConfigDetail::OnInitSpecialCfgWidget", 6, "  szMac == %s",
                       u.lineEdit_5->text().toLatin1().constData());
     },
     [](Ui::SetConfig& u, bool apply) -> QString {
         const QString t = u.lineEdit_5->text();
         if (t.isEmpty()) return {};
         const auto mac = ParseMac(t);
         if (!mac) return ShellText(539);
         if (apply) std::memcpy(g_stLanParam.mac, mac->data(), 6);
         return {};
     }},
    {"SCANSET/scantype", "checkBox_8 checkBox_9 checkBox_10",
     [](Ui::SetConfig& u) {
         const int v = g_stScanSet.scantype;
         u.checkBox_8->setChecked(v & 4);
         u.checkBox_9->setChecked(v & 2);
         u.checkBox_10->setChecked(v & 1);
     },
     [](Ui::SetConfig& u, bool apply) -> QString {
         if (apply)
             g_stScanSet.scantype = 4 * u.checkBox_8->isChecked() + 2 * u.checkBox_9->isChecked() + u.checkBox_10->isChecked();
         return {};
     }},
    {"SCANSET/com12", "checkBox_11 checkBox_12",
     [](Ui::SetConfig& u) {
         u.checkBox_11->setChecked(g_stScanSet.com12 == 1);
         u.checkBox_12->setChecked(g_stScanSet.com12 == 1);
     },
     [](Ui::SetConfig& u, bool apply) -> QString {
         if (apply) g_stScanSet.com12 = u.checkBox_11->isChecked() && u.checkBox_12->isChecked() ? 1 : 0;
         return {};
     }},
    {"SCANSET/specialcom", "lineEdit_16", [](Ui::SetConfig& u) { showNumber(u.lineEdit_16, g_stScanSet.specialcom); },
     [](Ui::SetConfig& u, bool apply) -> QString {
         return takeNumber(u.lineEdit_16, g_stScanSet.specialcom, 0, 255, 649, apply);
     }},
};
#undef KP_CHECK_ROW

template <class T>
QByteArray rawBytes(const T& v) {
    return QByteArray(reinterpret_cast<const char*>(&v), int(sizeof v));
}
template <class T>
void putRaw(T& v, const QByteArray& b) {
    if (size_t(b.size()) == sizeof v) std::memcpy(&v, b.constData(), sizeof v);
}

} // namespace

std::span<const FieldRow> FieldRows() { return kRows; }

const FieldRow* FindFieldRow(const char* setting) {
    for (const FieldRow& r : kRows)
        if (std::strcmp(r.setting, setting) == 0) return &r;
    return nullptr;
}

SettingsSnapshot SettingsSnapshot::Take() {
    SettingsSnapshot s;
    for (const ConfigKey& k : ConfigKeys()) {
        if (k.number) s.m_numbers.push_back(*k.number);
        else if (k.atomicNumber) s.m_numbers.push_back(k.atomicNumber->load());
        else if (k.text) s.m_texts.push_back(QByteArray(k.text, int(k.textSize)));
    }
    s.m_numbers.push_back(g_nEMIRTogether);
    s.m_numbers.push_back(g_nEnableTouch);
    s.m_numbers.push_back(g_nLanguage);
    s.m_texts.push_back(rawBytes(g_stScanSet));
    s.m_texts.push_back(rawBytes(g_stLanParam));
    return s;
}

void SettingsSnapshot::Restore() const {
    size_t n = 0, t = 0;
    for (const ConfigKey& k : ConfigKeys()) {
        if (k.number) *k.number = int32_t(m_numbers[n++]);
        else if (k.atomicNumber) k.atomicNumber->store(int(m_numbers[n++]));
        else if (k.text) std::memcpy(k.text, m_texts[t++].constData(), k.textSize);
    }
    g_nEMIRTogether = int32_t(m_numbers[n++]);
    g_nEnableTouch = int32_t(m_numbers[n++]);
    g_nLanguage = int32_t(m_numbers[n++]);
    putRaw(g_stScanSet, m_texts[t++]);
    putRaw(g_stLanParam, m_texts[t++]);
}

} // namespace svcconfig
