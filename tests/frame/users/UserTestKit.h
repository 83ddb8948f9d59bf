// The ground of the user tests: a temporary data root with a program
// folder of its own and no frame, builders forgotten.
#pragma once

#include "frame/ShellwardState.h"
#include "tests/frame/FrameTestKit.h"
#include "tests/support/TempRoot.h"

#include <QDir>

#include <gtest/gtest.h>

namespace kptest {

class UserGround : public ::testing::Test {
protected:
    void SetUp() override {
        m_program = m_root.path() + QStringLiteral("/program/");
        QDir().mkpath(m_program);
        kp::frame::setProgramFolder(m_program);
        kp::frame::state().frameWindow = nullptr;
        kp::frame::state().mainFrame = nullptr;
    }
    void TearDown() override { kp::frame::setProgramFolder({}); }

    TempRoot m_root;
    FreshFrameState m_fresh;
    QString m_program;
};

} // namespace kptest
