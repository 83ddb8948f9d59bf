// The checked assertion: a broken contract is logged with its condition,
// file and line, and the function recovers with the answer it gave before
// the check; where aborting is on (debug builds, test programs) it aborts
// after the log line instead.
#include "platform/com/KpCheck.h"

#include <gtest/gtest.h>

#include <QtGlobal>
#include <QString>
#include <QStringList>

#include <cstdlib>

namespace {

QStringList g_logged;
void keepMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtCriticalMsg && context.category && QLatin1String(context.category) == QLatin1String("kp.check"))
        g_logged << text;
}

// Captures kp.check's lines and turns aborting off while it lives.
struct Recovering {
    Recovering() : previous(qInstallMessageHandler(keepMessage)) {
        g_logged.clear();
        kp::check::setAborts(false);
    }
    ~Recovering() {
        qInstallMessageHandler(previous);
        kp::check::resetAborts();
    }
    QtMessageHandler previous;
};

int g_checkLine = 0;
int half(const int* value) {
    g_checkLine = __LINE__ + 1;
    KP_CHECK(value != nullptr, -1);
    return *value / 2;
}

int g_touched = 0;
void touch(int* counter) {
    KP_CHECK(counter);
    ++*counter;
    ++g_touched;
}

} // namespace

TEST(Check, ABrokenContractIsLoggedWithItsConditionFileAndLineAndRecovers) {
    Recovering recovering;
    const int four = 4;
    EXPECT_EQ(half(&four), 2);
    EXPECT_TRUE(g_logged.isEmpty());
    EXPECT_EQ(half(nullptr), -1);  // the answer the code gave before it checked
    ASSERT_EQ(g_logged.size(), 1);
    EXPECT_EQ(g_logged[0], QStringLiteral("contract broken: value != nullptr at CheckTest.cpp:%1").arg(g_checkLine));
    // A function answering nothing returns before the broken step.
    g_touched = 0;
    touch(nullptr);
    EXPECT_EQ(g_touched, 0);
    ASSERT_EQ(g_logged.size(), 2);
    EXPECT_TRUE(g_logged[1].startsWith(QStringLiteral("contract broken: counter at CheckTest.cpp:"))) << g_logged[1].toStdString();
    int counter = 0;
    touch(&counter);
    EXPECT_EQ(counter, 1);
    EXPECT_EQ(g_logged.size(), 2);
}

TEST(Check, TheEnvironmentChoosesWhetherABrokenContractAborts) {
    // The test programs' main sets it, so the modules tests load abort too.
    EXPECT_STREQ(std::getenv("KP_CHECK_ABORTS"), "1");
    EXPECT_TRUE(kp::check::aborts());
    ::setenv("KP_CHECK_ABORTS", "0", 1);
    EXPECT_FALSE(kp::check::aborts());
    kp::check::setAborts(true);  // this module's own choice holds over the environment
    EXPECT_TRUE(kp::check::aborts());
    kp::check::resetAborts();
    EXPECT_FALSE(kp::check::aborts());
    ::setenv("KP_CHECK_ABORTS", "1", 1);
    EXPECT_TRUE(kp::check::aborts());
}

TEST(CheckDeathTest, ABrokenContractAbortsAfterItsLogLineWhereAbortingIsOn) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    kp::check::resetAborts();
    EXPECT_DEATH(half(nullptr), "contract broken: value != nullptr at CheckTest\\.cpp:[0-9]+");
    const int six = 6;
    EXPECT_EQ(half(&six), 3);  // a kept contract goes on as ever
}
