// The formula editor is a widget: one widget application for the program (offscreen).
#include "tests/support/KpTestApp.h"

#include <gtest/gtest.h>

namespace {
class WidgetEnvironment : public ::testing::Environment {
public:
    void SetUp() override { kptest::ensureWidgetApp("test_formula_item"); }
};
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment);
} // namespace
