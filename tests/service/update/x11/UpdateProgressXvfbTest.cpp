// The self-update's progress dialog on a real X display, as a teacher sees
// it: its title, the file being downloaded and the share so far, Cancel
// pressed with the pointer through XTest and Escape, each ending the update
// once. A screenshot is left in the build's screenshot folder.
#include "service/shell/ConfigDir.h"
#include "service/tools/update/Renovate.h"
#include "support/XvfbWidgetApp.h"
#include "support/TestOutput.h"
#include "tests/support/Waits.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>

#include <cstring>

using namespace kp::update;

namespace {

QProgressDialog* progressDialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QProgressDialog*>(w)) return d;
    return nullptr;
}

bool waitUntil(const std::function<bool()>& done, int ms = 30000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QTest::qWait(20);
    return done();
}

} // namespace

TEST(UpdateProgressXvfb, TheTeacherSeesTheDownloadAndEndsItWithCancelOrEscape) {
    if (!kptest::xvfbWidgetApp(QSize(1280, 800))) GTEST_SKIP() << "no Xvfb";
    kptest::XTestPointer pointer;
    ASSERT_TRUE(pointer.ok());
    // The shipped texts, as the service reads them from its configuration folder.
    QTemporaryDir config;
    ASSERT_TRUE(QFile::copy(QStringLiteral(KP_SHIPPED_LANG), config.filePath("lang.dat")));
    char before[sizeof g_szConfigPath];
    std::memcpy(before, g_szConfigPath, sizeof before);
    std::strncpy(g_szConfigPath, QFile::encodeName(config.path()).constData(), sizeof g_szConfigPath - 1);
    struct Restore {
        char* saved;
        ~Restore() { std::memcpy(g_szConfigPath, saved, sizeof g_szConfigPath); }
    } restore{before};
    BoxPrompter prompter;
    int cancelled = 0;
    const QString file = QStringLiteral("/home/teacher/.cache/Gallion/download/Gallion.7z");
    prompter.showProgress(file, [&] { ++cancelled; });
    QProgressDialog* d = progressDialog();
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d, 30000));
    prompter.setProgress(qint64(2) << 30, qint64(5) << 30); // 2 GB of 5 GB
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Board service update"));
    EXPECT_EQ(d->labelText(), QStringLiteral("Downloading ") + file);
    QProgressBar* bar = d->findChild<QProgressBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->value() * 100 / bar->maximum(), 40);
    kptest::screenAtRest();
    const QRect r = d->frameGeometry();
    d->screen()->grabWindow(0, r.x(), r.y(), r.width(), r.height())
        .save(kptest::testOutputFile(QStringLiteral("update-progress.png")));

    // Cancel with the pointer.
    QPushButton* cancel = d->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    const QPoint at = cancel->mapToGlobal(cancel->rect().center());
    pointer.moveTo(at.x(), at.y());
    pointer.press();
    pointer.release();
    ASSERT_TRUE(waitUntil([&] { return cancelled == 1; })) << "Cancel did not end the update";
    EXPECT_TRUE(waitUntil([&] { return !d->isVisible(); }));

    // Shown again for the next download, Escape ends it.
    prompter.showProgress(file, [&] { ++cancelled; });
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d, 30000));
    d->activateWindow();
    QTest::keyClick(d, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return cancelled == 2; })) << "Escape did not end the update";
    EXPECT_TRUE(waitUntil([&] { return !d->isVisible(); }));
    kptest::letTimePass(100); // a second end that must not come has its chance
    EXPECT_EQ(cancelled, 2);
}
