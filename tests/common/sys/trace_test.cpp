/*
 * Checks which mix of build kind and variable text turns tracing on, then sends two lines through
 * the trace functions and looks at both output streams. The second test accepts either state of
 * the running build, since isTraceOn() picks the expected text.
 */
#include "common/sys/Trace.h"

#include <gtest/gtest.h>

#include <string>

TEST(Trace, DebugBuildsTraceAndReleaseBuildsOnlyWhenAsked)
{
    struct Case {
        bool debugBuild;
        const char* qtxTrace;  // null: unset
        bool traces;
    };
    const Case cases[] = {
        {true, nullptr, true}, {true, "0", true},  {false, nullptr, false}, {false, "", false},
        {false, "0", false},   {false, "1", true}, {false, "yes", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.traces, traceWanted(c.debugBuild, c.qtxTrace))
            << c.debugBuild << " " << (c.qtxTrace != nullptr ? c.qtxTrace : "(unset)");
}

TEST(Trace, ATraceLineGoesToStandardErrorOnlyWhenTracing)
{
    // Both captures must begin before the first trace call, or the lines would escape the
    // comparison.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    traceText("Scanner --> Started\n");
    traceFormat("%s--> Stopped gracefully.\n", "Debug");
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ("", out);
    EXPECT_EQ(isTraceOn() ? "Scanner --> Started\nDebug--> Stopped gracefully.\n" : "", err);
}
