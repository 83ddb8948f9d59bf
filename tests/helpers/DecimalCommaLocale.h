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
        saved_ = old ? old : "C";
        active_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
        if (!active_)
            active_ = compileLocale() && std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    ~DecimalCommaLocale() {
        QLocale::setDefault(QLocale::c());
        std::setlocale(LC_ALL, saved_.c_str());
        if (dir_)
            ::unsetenv("LOCPATH");
    }
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

    // True when the C library's numeric locale really uses a decimal comma.
    bool cLocaleActive() const { return active_ && std::localeconv()->decimal_point[0] == ','; }

private:
    bool compileLocale() {
        if (!QDir(QStringLiteral("/usr/share/i18n/locales")).exists(QStringLiteral("de_DE")))
            return false;
        dir_ = std::make_unique<QTemporaryDir>();
        if (!dir_->isValid())
            return false;
        QProcess p;
        p.start(QStringLiteral("localedef"),
                {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"), QStringLiteral("UTF-8"),
                 dir_->filePath(QStringLiteral("de_DE.UTF-8"))});
        if (!p.waitForFinished(60000))
            return false;
        ::setenv("LOCPATH", dir_->path().toLocal8Bit().constData(), 1);
        return true;
    }

    std::string saved_;
    bool active_ = false;
    std::unique_ptr<QTemporaryDir> dir_;
};

} // namespace kptest
