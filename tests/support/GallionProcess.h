// The board service program Gallion run as a separate process for a test:
// its data under the test's temporary root, the offscreen platform with one
// screen of a chosen size, a first run that lays out the user's configuration,
// serial boards named in SCANSET/extraports with a calibration that maps the
// board's units onto the whole screen, and its log (standard error) gathered
// while waiting for a line. Every wait is bounded.
#pragma once

#include "TempRoot.h"

#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QPoint>
#include <QProcess>
#include <QSettings>
#include <QSize>
#include <QString>

#include <csignal>
#include <string>

namespace kptest {

class GallionProcess {
public:
    GallionProcess(QString program, const TempRoot& root, QSize screen = QSize(1920, 1080))
        : m_program(std::move(program)), m_root(root), m_screen(screen) {}
    ~GallionProcess() { stop(); }

    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KP_DATA_ROOT", m_root.path());
        if (m_platform.isEmpty()) {
            env.insert("QT_QPA_PLATFORM", QStringLiteral("offscreen:configfile=%1").arg(screenFile()));
        } else {
            env.insert("QT_QPA_PLATFORM", m_platform);
            env.insert("DISPLAY", m_display);
        }
        env.remove("QT_LOGGING_RULES");
        return env;
    }
    // Runs on another platform (an X server of the test's: "xcb" and its
    // display) instead of the offscreen one; an empty platform keeps offscreen.
    void setPlatform(const QString& platform, const QString& display) {
        m_platform = platform;
        m_display = display;
    }
    QString userConfig() const { return m_root.file("AppData/TevDriver/serverconfig.dat"); }

    // A first run lays out the data folder and the user's configuration.
    // Returns an empty text, or what went wrong.
    std::string prepare() { return prepareRun().toStdString(); }

    // Serial ports only, with `extraPorts` as SCANSET/extraports, and every
    // board family calibrated so that board units 0..65536 span the screen.
    // Returns an empty text, or what went wrong.
    std::string configureSerialBoards(const QString& extraPorts) {
        QSettings cfg(userConfig(), QSettings::IniFormat);
        cfg.setValue("SCANSET/extraports", extraPorts);
        cfg.setValue("SCANSET/scantype", 4);
        const int lo = 2048, mid = 32768, hi = 63488;
        const int xs[9] = {mid, lo, mid, hi, hi, hi, mid, lo, lo};
        const int ys[9] = {mid, lo, lo, lo, mid, hi, hi, hi, mid};
        for (int n = 0; n < 6; ++n)
            for (int i = 0; i < 17; ++i) {
                cfg.setValue(QStringLiteral("PointInfo%1/px%2").arg(n).arg(i), i < 9 ? xs[i] : 0);
                cfg.setValue(QStringLiteral("PointInfo%1/py%2").arg(n).arg(i), i < 9 ? ys[i] : 0);
            }
        cfg.sync();
        return cfg.status() == QSettings::NoError ? std::string() : "cannot write " + userConfig().toStdString();
    }

    // The end points of the hotkey strips as the strip calibration keeps them
    // (points 9 to 16: the centres of the first and the last key of the left,
    // the right and the bottom strip, then the middles of the two bowed
    // strips), for every board family; points not given stay 0 (no strip).
    // Returns an empty text, or what went wrong.
    std::string calibrateStrips(const QList<QPoint>& ends) {
        if (ends.size() > 8)
            return "at most 8 strip points";
        QSettings cfg(userConfig(), QSettings::IniFormat);
        for (int n = 0; n < 6; ++n)
            for (int i = 0; i < 8; ++i) {
                const QPoint p = i < ends.size() ? ends[i] : QPoint();
                cfg.setValue(QStringLiteral("PointInfo%1/px%2").arg(n).arg(9 + i), p.x());
                cfg.setValue(QStringLiteral("PointInfo%1/py%2").arg(n).arg(9 + i), p.y());
            }
        cfg.sync();
        return cfg.status() == QSettings::NoError ? std::string() : "cannot write " + userConfig().toStdString();
    }

    bool start() {
        m_log.clear();
        m_process.setProcessEnvironment(environment());
        m_process.start(m_program, {});
        return m_process.waitForStarted(10000);
    }

    // Gathers the log until it holds `text` or the program ends; at most `ms`.
    bool waitForLog(const QByteArray& text, int ms) {
        QElapsedTimer t;
        t.start();
        while (!m_log.contains(text) && m_process.state() != QProcess::NotRunning && t.elapsed() < ms) {
            m_process.waitForReadyRead(20);
            m_log += m_process.readAllStandardError();
        }
        m_log += m_process.readAllStandardError();
        return m_log.contains(text);
    }
    const QByteArray& log() {
        m_log += m_process.readAllStandardError();
        return m_log;
    }

    // Asks the program to quit (SIGTERM), and kills it when it does not.
    void stop() {
        if (m_process.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(m_process.processId()), SIGTERM);
        if (!m_process.waitForFinished(15000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
        m_log += m_process.readAllStandardError();
    }
    // Ends the program at once, as a crash would.
    bool kill() {
        m_process.kill();
        return m_process.waitForFinished(10000);
    }

    QProcess& process() { return m_process; }
    QSize screen() const { return m_screen; }

private:
    QString prepareRun() {
        QFile json(screenFile());
        if (!json.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return "cannot write " + screenFile();
        json.write(QStringLiteral("{\"screens\":[{\"name\":\"board\",\"x\":0,\"y\":0,\"width\":%1,\"height\":%2,"
                                  "\"logicalDpi\":96,\"logicalBaseDpi\":96,\"dpr\":1}]}")
                       .arg(m_screen.width())
                       .arg(m_screen.height())
                       .toUtf8());
        json.close();
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(m_program, {"--exit-after-start"});
        if (!p.waitForStarted(10000))
            return "the program did not start: " + m_program;
        if (!p.waitForFinished(30000)) {
            p.kill();
            p.waitForFinished(5000);
            return "the first run did not end";
        }
        if (p.exitCode() != 0)
            return "the first run failed: " + QString::fromLocal8Bit(p.readAllStandardError());
        if (!QFile::exists(userConfig()))
            return "no user configuration at " + userConfig();
        return {};
    }
    QString screenFile() const { return m_root.file("offscreen-screens.json"); }

    QString m_program;
    const TempRoot& m_root;
    QSize m_screen;
    QString m_platform, m_display;
    QProcess m_process;
    QByteArray m_log;
};

} // namespace kptest
