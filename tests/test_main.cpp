// The main of every test program. ctest runs each test through its own
// --gtest_filter, and a run whose filter selects no test would pass having
// tested nothing: a renamed test, or a name that gtest reads as a pattern of
// its own (a '-' starts the negative patterns), would hide a test for good.
// Here such a run fails and says so.
#include <iostream>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // Listing, as test discovery does at build time, runs nothing by design.
    if (GTEST_FLAG_GET(list_tests)) return result;
    if (testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
        std::cerr << argv[0] << ": the filter \"" << GTEST_FLAG_GET(filter)
                  << "\" selects no test: nothing was tested\n";
        return 1;
    }
    return result;
}
