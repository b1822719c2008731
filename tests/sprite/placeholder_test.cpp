// Placeholder until the first core tests land; delete then.
#include <gtest/gtest.h>
TEST(Skeleton, Builds) { SUCCEED(); }
