// Widgets need a widget application: one for the whole test program (offscreen).
#include "tests/support/KpTestApp.h"

#include <gtest/gtest.h>

namespace {
class WidgetEnvironment : public ::testing::Environment {
public:
    void SetUp() override { kptest::ensureWidgetApp("test_formula_editor"); }
};
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment);
} // namespace
