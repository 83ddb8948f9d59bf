// Test support: runs a test under a locale that writes decimal commas, both
// in the C library (LC_ALL) and as Qt's default locale. When the German
// locale is not installed it is compiled into a temporary folder with
// localedef (from the glibc locale sources) and found through LOCPATH.
#pragma once

#include <QDir>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>

#include <clocale>
#include <cstdlib>
#include <memory>
#include <string>

namespace kptest {

class DecimalCommaLocale {
public:
    DecimalCommaLocale() {
        const char* old = std::setlocale(LC_ALL, nullptr);
        m_saved = old ? old : "C";
        m_active = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
        if (!m_active)
            m_active = compileLocale() && std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    ~DecimalCommaLocale() {
        QLocale::setDefault(QLocale::c());
        std::setlocale(LC_ALL, m_saved.c_str());
        if (m_dir)
            ::unsetenv("LOCPATH");
    }
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

    // True when the C library's numeric locale really uses a decimal comma.
    bool cLocaleActive() const { return m_active && std::localeconv()->decimal_point[0] == ','; }

private:
    bool compileLocale() {
        if (!QDir(QStringLiteral("/usr/share/i18n/locales")).exists(QStringLiteral("de_DE")))
            return false;
        m_dir = std::make_unique<QTemporaryDir>();
        if (!m_dir->isValid())
            return false;
        QProcess p;
        p.start(QStringLiteral("localedef"),
                {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"), QStringLiteral("UTF-8"),
                 m_dir->filePath(QStringLiteral("de_DE.UTF-8"))});
        if (!p.waitForFinished(60000))
            return false;
        ::setenv("LOCPATH", m_dir->path().toLocal8Bit().constData(), 1);
        return true;
    }

    std::string m_saved;
    bool m_active = false;
    std::unique_ptr<QTemporaryDir> m_dir;
};

} // namespace kptest
