#include "service/shell/LangInfo.h"

#include "service/pen/ServiceLog.h"
#include "service/shell/ConfigDir.h"
#include "service/shell/ServerConfig.h"

#include <QFileInfo>
#include <QLocale>
#include <QSettings>

int32_t g_nLanguage = 1;

namespace {
QString g_strLangCode = QStringLiteral("ENG");
QString g_strLocalStr;
} // namespace

int GetLangInfo() {
    const QString key = QStringLiteral("LANGUAGE/%1").arg(g_nLanguage);
    QSettings s(UserCfgFilePath(), QSettings::IniFormat);
    QString code = s.value(key, 0).toString();
    if (code == QLatin1String("0") || code.isEmpty()) {
        WriteDebugLog(LOG_CHANNEL_GUI, __func__, 6, "  g_nLanguage:%d is not support now, will set it to ENG",
                      g_nLanguage);
        code = QStringLiteral("ENG");
    }
    g_strLangCode = code;
    WriteDebugLog(LOG_CHANNEL_GUI, __func__, 6, "current language:[%s]", code.toLocal8Bit().constData());
    return 0;
}

int LanguageForCountry(QLocale::Territory c) {
    using L = QLocale;
    struct Row {
        L::Territory countries[4];
        int language;
        const char* text;
    };
    static const Row rows[] = {
        {{L::Afghanistan, L::Iran}, 15, "  LocalCountry:Iran or Afghanistan"},
        {{L::China}, 1, "  LocalCountry:China"},
        {{L::Czechia}, 24, "  LocalCountry:CzechRepublic"},
        {{L::Denmark}, 17, "  LocalCountry:Denmark"},
        {{L::Estonia}, 18, "  LocalCountry:Estonia"},
        {{L::Finland}, 19, "  LocalCountry:Finland"},
        {{L::France}, 13, "  LocalCountry:France"},
        {{L::Germany}, 10, "  LocalCountry:Germany"},
        {{L::HongKong, L::Taiwan}, 11, "  LocalCountry:Taiwan or HongKong"},
        {{L::Hungary}, 4, "  LocalCountry:Hungary"},
        {{L::Indonesia}, 14, "  LocalCountry:Indonesia"},
        {{L::Israel}, 20, "  LocalCountry:Israel"},
        {{L::Italy}, 6, "  LocalCountry:Italy"},
        {{L::NorthKorea, L::SouthKorea}, 7, "  LocalCountry:DemocraticRepublicOfKorea or RepublicOfKorea"},
        {{L::Libya, L::SaudiArabia, L::Syria, L::UnitedArabEmirates}, 16,
         "  LocalCountry:SaudiArabia or UnitedArabEmirates or LibyanArabJamahiriya or SyrianArabRepublic"},
        {{L::Netherlands}, 9, "  LocalCountry:Netherlands"},
        {{L::Poland}, 3, "  LocalCountry:Poland"},
        {{L::Romania}, 21, "  LocalCountry:Romania"},
        {{L::Russia}, 8, "  LocalCountry:RussianFederation"},
        {{L::Slovakia}, 22, "  LocalCountry:Slovakia"},
        {{L::Spain}, 12, "  LocalCountry:Spain"},
        {{L::Sweden}, 23, "  LocalCountry:Sweden"},
        {{L::Thailand}, 5, "  LocalCountry:Thailand"},
    };
    for (const Row& r : rows) {
        for (L::Territory k : r.countries) {
            if (k != L::AnyTerritory && k == c) {
                WriteDebugLog(LOG_CHANNEL_GUI, "SetLanguage", 6, "%s", r.text);
                return r.language;
            }
        }
    }
    WriteDebugLog(LOG_CHANNEL_GUI, "SetLanguage", 6, "  LocalCountry:Unkown Country will set language to English");
    return 2;
}

void SetLanguage() {
    const QLocale::Territory country = QLocale().territory();
    WriteDebugLog(LOG_CHANNEL_GUI, __func__, 6, "  localCountry:%d", int(country));
    g_nLanguage = LanguageForCountry(country);
}

QString GetLocalStr(int id) {
    const QString file = QString::fromLocal8Bit(g_szConfigPath) + QStringLiteral("/lang.dat");
    if (!QFileInfo::exists(file)) {
        WriteDebugLog(LOG_CHANNEL_GUI, __func__, 0, "(%s) is not exist", file.toLocal8Bit().constData());
        return g_strLocalStr;
    }
    const QByteArray key = QStringLiteral("STRID_%1/LANG_%2").arg(id).arg(g_strLangCode).toUtf8();
    QString text;
    if (!ReadConfigText(key.constData(), file.toLocal8Bit().constData(), &text)) text = QStringLiteral("0");
    g_strLocalStr = text;
    return g_strLocalStr;
}

QString CurrentLanguageCode() { return g_strLangCode; }
QString CurrentLocalStr() { return g_strLocalStr; }

void ResetLanguage() {
    g_nLanguage = 1;
    g_strLangCode = QStringLiteral("ENG");
    g_strLocalStr.clear();
}
