#include <gtest/gtest.h>
TEST(KibDeterminism, Placeholder) {}
