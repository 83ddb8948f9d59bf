// The board service as the end-to-end benchmarks start it: a simulated EM
// board on a pseudo-terminal, Gallion on the benchmark's own X server with a
// home and runtime folder of the run's own, and the environment the
// whiteboard application starts with beside it.
#pragma once

#include "e2e/E2eKit.h"
#include "platform/win/KpWindowMessages.h"
#include "service/device/BoardSims.h"
#include "support/GallionProcess.h"
#include "support/TempRoot.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>

#include <cstdlib>

namespace e2e {

class BoardServiceRun {
public:
    BoardServiceRun() : runtime(root.file(QStringLiteral("run"))) {
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        ::setenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit().constData(), 1);
        kp::win::shutdownMessageBus();
    }
    // The board and the service started; false when the service did not find the board.
    bool start() {
        board.start();
        gallion.setPlatform(QStringLiteral("xcb"), xServer().name());
        return gallion.prepare().empty() && gallion.configureSerialBoards(QString::fromLatin1(pty.path())).empty() &&
               gallion.start() && gallion.waitForLog(QByteArray("board connected on ") + pty.path(), 25000);
    }
    void stop() {
        gallion.stop();
        board.stop();
    }
    // What the whiteboard application starts with: the service's
    // environment with the run's home and runtime folder.
    QProcessEnvironment applicationEnvironment() const {
        QProcessEnvironment env = gallion.environment();
        env.insert(QStringLiteral("HOME"), root.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        return env;
    }

    kptest::TempRoot root;
    const QString runtime;
    devtest::Pty pty;
    devtest::SimulatedEMBoard board{pty, {}};
    kptest::GallionProcess gallion{QStringLiteral(KP_GALLION_PROGRAM), root, kScreen};
};

} // namespace e2e
