/*
 * Lets GoogleTest take its flags, sets up private mounts, then runs the tests.
 */
#include <gtest/gtest.h>

#include "Mounts.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    rel::UsePrivateMounts();
    return RUN_ALL_TESTS();
}
