// Shared main of every test program: a fixed random seed and no stray log noise on success.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    srand48(12345);
    return RUN_ALL_TESTS();
}
