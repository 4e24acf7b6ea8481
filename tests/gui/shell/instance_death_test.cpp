// The ninth program: with every instance slot held, start-up says so and ends with exit code 1.
#include "ShellFixture.h"

#include <cstdio>

#include "qtx2gui/platform/instance/InstanceSlot.h"

namespace shelltest {
namespace {

TEST(InstanceDeathTest, NinthInstanceSaysMaxInstanceAndExitsWithOne)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    registryPath();
    InstanceSlot held[InstanceSlot::MAX_SLOTS];
    for (InstanceSlot& slot : held)
        ASSERT_GE(slot.acquire(), 0);
    EXPECT_EXIT(
        {
            setMessageBoxHook([](const MessageBoxRequest& r) {
                std::fprintf(stderr, "box: %s\n", r.text.c_str());
                std::fflush(stderr);
                return IDOK;
            });
            CQTXGUIApp app;
            app.InitInstance();
            std::fprintf(stderr, "started\n");
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), "box: Max Instance is reached, exiting\\.\\.\\.");
}

}  // namespace
}  // namespace shelltest
