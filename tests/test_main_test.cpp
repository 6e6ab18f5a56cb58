// The shared test main: ctest counts a run that selects no test as passed
// unless the main fails it. Each case runs this very program again with
// another command line.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace {

struct Outcome {
    int status = -1;     // the exit status, or -1 if the program did not exit
    std::string output;  // stdout and stderr
};

Outcome runThisProgram(const std::string& arguments) {
    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return {-1, "cannot find this program"};
    std::string command = "'";
    command.append(self).append("' ").append(arguments).append(" 2>&1");
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return {-1, "cannot run " + command};
    Outcome run;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        run.output.append(buffer, got);
    }
    const int status = pclose(pipe);
    if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
    return run;
}

struct MainCase {
    std::string name;
    std::string arguments;
    int status;
    std::string says;  // a part of the output
};

std::ostream& operator<<(std::ostream& os, const MainCase& c) { return os << c.name; }

class TestMain : public testing::TestWithParam<MainCase> {};

TEST_P(TestMain, FailsOnlyARunThatSelectsNoTest) {
    const MainCase& c = GetParam();
    const Outcome run = runThisProgram(c.arguments);
    EXPECT_EQ(run.status, c.status) << run.output;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TestMain,
    testing::Values(
        // A name that matches no test, or a '-' that gtest takes for the
        // start of the negative patterns, selects nothing.
        MainCase{"FilterSelectsNothing", "--gtest_filter=Cases/TestMain-a.*", 1,
                 "the filter \"Cases/TestMain-a.*\" selects no test"},
        // Test discovery lists the tests at build time and runs none.
        MainCase{"ListingTests", "--gtest_list_tests --gtest_filter=NoSuchSuite.*", 0, ""}),
    [](const testing::TestParamInfo<MainCase>& info) { return info.param.name; });

}  // namespace
