// Common set-up of the settings tools' tests: the shell's temporary folders
// with the shipped language texts, a default file, and the user's
// serverconfig.dat made from the fixture and read into memory.
#pragma once

#include "ShellFixture.h"

#include "service/shell/AboutInfo.h"

#include <QPushButton>
#include <QSettings>
#include <QTest>

namespace configtest {

class ConfigTest : public shelltest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(QFile::copy(KP_SHIPPED_LANG, cfgDir + "/lang.dat"));
        ASSERT_EQ(WriteDefaultCfgFile(defaultFile().constData()), 0);
        QByteArray body = shelltest::readAll(shelltest::fixture("config/serverconfig.dat"));
        ASSERT_FALSE(body.isEmpty());
        body.replace("@VERSION@", DriverVersionText().toLatin1());
        shelltest::writeFile(QString::fromLocal8Bit(userFile()), body);
        ASSERT_EQ(ReadCfgValue(), 0);
    }
    // A key of the user's file as text, "<absent>" when it has none.
    QString stored(const char* key) const {
        QSettings s(QString::fromLocal8Bit(userFile()), QSettings::IniFormat);
        const QVariant v = s.value(QLatin1String(key));
        return v.isValid() ? v.toString() : QStringLiteral("<absent>");
    }
    QByteArray fileBytes() const { return shelltest::readAll(QString::fromLocal8Bit(userFile())); }
    static void click(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
};

} // namespace configtest
