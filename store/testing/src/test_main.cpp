// Entry point of every test without a display.
#include <gtest/gtest.h>

#include "store/scratch_folder.h"

int main(int argc, char** argv) {
    store::testing::UseBuildScratchRootUnlessSet();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
