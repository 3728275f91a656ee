#pragma once
// The store's scratch folder serves these tests too: a fresh folder per test
// under $EXAM_TEST_TMP, removed with everything in it at the end.

#include "../../../../store/tests/scratch_folder.h"

namespace examdesk::testing {
using ScratchDir = store::testing::ScratchFolder;
}  // namespace examdesk::testing
