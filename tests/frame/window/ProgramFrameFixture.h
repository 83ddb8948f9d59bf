// A frame test that also drives the real program on the runner's X server
// through XTest: skipped where xdotool or a usable screen is missing.
#pragma once

#include "tests/frame/window/FrameTestFixture.h"
#include "tests/frame/window/ProgramScreenKit.h"

namespace kptest {

class ProgramFrameFixture : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        QString why;
        if (!hasXdotool()) GTEST_SKIP() << "xdotool is not installed";
        if (!m_screen.ready(&why)) GTEST_SKIP() << why.toStdString();
    }
    ProgramOnScreen m_screen;
};

} // namespace kptest
