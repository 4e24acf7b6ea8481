// The folders the program makes before a save show the wait cursor while the GUI thread makes them; a folder made
// on another thread leaves the cursor alone.
#include "ShellFixture.h"

#include <thread>
#include <vector>

#include "qtx2gui/platform/window/CWaitCursor.h"
#include "qtx2gui/source/ui/FileNameUtil.h"
#include "support/WaitCursorHook.h"

namespace shelltest {
namespace {

TEST_F(ShellTest, FoldersMadeOnTheGuiThreadShowTheWaitCursorAndNoneElsewhere)
{
    startApp();
    std::vector<int> depths;
    const WaitCursorHook previous = setWaitCursorHook([&depths](int depth) { depths.push_back(depth); });
    const std::string onGui = captures_.path() + "/gui/a/b";
    EXPECT_TRUE(makeDirPath(onGui));
    EXPECT_EQ((std::vector<int>{1, 0}), depths) << "shown while the folders are made, then gone";

    depths.clear();
    const std::string elsewhere = captures_.path() + "/worker/a/b";
    bool made = false;
    std::thread worker([&] { made = makeDirPath(elsewhere); });
    worker.join();
    setWaitCursorHook(previous);
    EXPECT_TRUE(made);
    EXPECT_TRUE(depths.empty()) << "the cursor is the GUI thread's";
    EXPECT_EQ(0, waitCursorDepth());
}

}  // namespace
}  // namespace shelltest
