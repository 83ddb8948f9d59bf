#include <gtest/gtest.h>
TEST(PictureTool, Placeholder) {}
