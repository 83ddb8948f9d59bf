// A headless LibreOffice of a test's own (private profile, own pipe),
// killed with its children at the end; shared by the tests and the
// benchmarks of the Office link.
#pragma once

#include "canvas/office/KpOfficeBridge.h"
#include "helpers/office/KpLibreOffice.h"

#include <QDeadlineTimer>
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QFileInfo>
#include <QRegularExpression>
#include <QImage>
#include <QRectF>
#include <QProcess>
#include <QThread>
#include <QUrl>

#include <csignal>
#include <memory>
#include <unistd.h>

namespace kptest {

using kp::office::KpLibreOfficeBridge;

// Whether the Python the helper runs on has the UNO bridge.
inline bool unoInstalled() {
    QProcess p;
    p.start(KpLibreOfficeBridge::DefaultPython(), {QStringLiteral("-c"), QStringLiteral("import uno")});
    return p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

class Office {
public:
    // `helper`: the helper script to talk through. `withWindows`: the office
    // shows its windows (and slide shows) on the display, else it runs
    // headless. `pipeName`: the pipe it accepts on (none: one of the test's own).
    Office(const QString& folder, QString helperScript, bool withWindows = false, const QString& pipeName = {})
        : helper(std::move(helperScript)) {
        static int n = 0;
        pipe = pipeName.isEmpty() ? QStringLiteral("kp-test-%1-%2").arg(::getpid()).arg(++n) : pipeName;
        m_profile = QStringLiteral("-env:UserInstallation=") +
                    QUrl::fromLocalFile(QDir(folder).filePath(QStringLiteral("profile"))).toString();
        QStringList arguments{m_profile, QStringLiteral("--norestore"), QStringLiteral("--nologo"),
                              QStringLiteral("--nodefault"), QStringLiteral("--accept=pipe,name=%1;urp;").arg(pipe)};
        if (!withWindows) arguments.insert(1, QStringLiteral("--headless"));
        m_process.setProgram(kp::office::LibreOfficeProgram());
        m_process.setArguments(arguments);
        m_process.setStandardInputFile(QProcess::nullDevice());
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setChildProcessModifier([] { ::setsid(); });
        m_process.start();
        m_process.waitForStarted(10000);
    }
    ~Office() {
        const qint64 pid = m_process.processId();
        if (pid > 0) ::kill(pid_t(-pid), SIGKILL);
        m_process.kill();
        m_process.waitForFinished(10000);
    }
    // A bridge once the office listens (a first profile takes a while).
    std::unique_ptr<KpLibreOfficeBridge> bridge(const QVariantMap& first) {
        auto b = std::make_unique<KpLibreOfficeBridge>(pipe, helper);
        b->askOfficeToListen = false;
        b->requestTimeoutMs = 20000;  // a first start on a loaded machine
        QDeadlineTimer deadline(90000);
        while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
            if (b->request(first)) {
                b->requestTimeoutMs = 10000;
                return b;
            }
            QThread::msleep(200);
        }
        return nullptr;
    }
    // Opens a deck in the running office's editor window and starts its
    // slide show there (F5), as the teacher does; false when the editor
    // window did not come within `ms`. The show comes up full screen.
    bool startShow(const QString& deck, int ms = 60000) {
        QProcess second;  // the second start hands the deck to the first and ends
        second.setProgram(kp::office::LibreOfficeProgram());
        second.setArguments({m_profile, QStringLiteral("--norestore"), deck});
        second.setStandardInputFile(QProcess::nullDevice());
        second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        second.start();
        if (!second.waitForFinished(ms) || second.exitStatus() != QProcess::NormalExit) return false;
        QDeadlineTimer deadline(ms);
        const QString title = QFileInfo(deck).fileName() + QStringLiteral(" - LibreOffice Impress");
        while (!deadline.hasExpired()) {
            QProcess search;
            search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                     QStringLiteral("--name"), QRegularExpression::escape(title)});
            search.waitForFinished(5000);
            const QString id = QString::fromLatin1(search.readAllStandardOutput()).section(u'\n', 0, 0).trimmed();
            // A show started before the editor has drawn its slide stays
            // blank: F5 once the slide (white) shows in the editor.
            if (!id.isEmpty() && editorShowsSlide())
                return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), id,
                                                                     QStringLiteral("key"), QStringLiteral("F5")}) == 0;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(200);
        }
        return false;
    }
    QString pipe, helper;

private:
    // Whether a white slide of a good size shows in the middle of the screen.
    static bool editorShowsSlide() {
        QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen) return false;
        const QImage shot = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
        int white = 0, all = 0;
        for (int y = shot.height() / 3; y < shot.height() * 2 / 3; y += 4)
            for (int x = shot.width() / 3; x < shot.width() * 2 / 3; x += 4, ++all)
                white += shot.pixel(x, y) == qRgb(255, 255, 255);
        return all > 0 && white * 2 > all;
    }
    QString m_profile;
    QProcess m_process;
};

// A deck of one slide with a picture of one colour at `mark` (1/100 mm on
// the slide), made and written to `path` (.odp) by the office itself.
inline bool writeMarkedDeck(KpLibreOfficeBridge& office, const QString& path, const QRectF& mark, const QColor& colour) {
    QImage dot(64, 40, QImage::Format_RGB32);
    dot.fill(colour);
    const QString dotFile = path + QStringLiteral(".mark.png");
    return dot.save(dotFile) && office.request({{"op", "new"}, {"kind", "impress"}}) &&
           office.request({{"op", "addpicture"}, {"position", 1}, {"path", dotFile}, {"x", mark.x()}, {"y", mark.y()},
                           {"w", mark.width()}, {"h", mark.height()}}) &&
           office.request({{"op", "store"}, {"path", path}}) && office.request({{"op", "close"}});
}

} // namespace kptest
