// The setup file prompts with the file dialog answered by a hook: what they ask for (folder,
// name, filters), the ".reg" rule on the file name, Cancel, and a recall of a missing file.

#include "gui/xfolderdlg/ToolDialogTestSupport.h"

#include "qtx2gui/source/ui/pagesdialogs/CQTXGUISetupDialog.h"
#include "support/FileDialogHooks.h"

namespace {

// Runs the setup dialog's save and recall prompts with queued answers in place of a user. The
// fixture installs a hook that records each request and hands back the front of the answer queue;
// an empty queue counts as Cancel. A test therefore fills the queue before it prompts, and
// afterwards compares the returned flag, the path and the recorded requests.
class SetupFilesDlgTest : public ToolDialogTest {
protected:
    SetupFilesDlgTest()
    {
        previous_ = setFileDialogHook([this](const FileDialogRequest& r) {
            requests.push_back(r);
            if (answers.empty())
                return std::optional<std::string>();
            // Copied, not referenced: pop_front destroys the element that front() refers to.
            auto a = answers.front();
            answers.pop_front();
            return a;
        });
    }
    // The hook captures this fixture, so it must be gone before the members it writes to are
    // destroyed.
    ~SetupFilesDlgTest() override { setFileDialogHook(previous_); }

    std::vector<FileDialogRequest> requests;
    std::deque<std::optional<std::string>> answers;
    const std::vector<std::pair<std::string, std::string>> filters{{"Setup Files (*.reg)", "*.reg"},
                                                                   {"All Files (*.*)", "*.*"}};

private:
    FileDialogHook previous_;
};

TEST_F(SetupFilesDlgTest, AsksInTheSetupsFolderOrItsNearestParent)
{
    CQTXGUISetupDialog prompt;
    std::string path;
    EXPECT_FALSE(prompt.promptRecallFile(path));
    EXPECT_EQ(path, "QTXSetup.reg") << "Cancel leaves the default name";
    makeFolder("Documents");
    EXPECT_FALSE(prompt.promptSaveFile(path));
    const std::string setups = makeFolder("Documents/QTX/Setups");
    EXPECT_FALSE(prompt.promptRecallFile(path));

    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].initialDir, home_) << "neither Documents nor the setups folder exist";
    EXPECT_EQ(requests[1].initialDir, home_ + "/Documents");
    EXPECT_EQ(requests[2].initialDir, setups);
    // A prompt only settles a name; creating the file is left to its caller.
    EXPECT_FALSE(std::filesystem::exists(home_ + "/Documents/QTX/Setups/QTXSetup.reg"));
    for (const FileDialogRequest& r : requests) {
        EXPECT_EQ(r.fileName, "QTXSetup.reg");
        EXPECT_EQ(r.filters, filters);
        EXPECT_EQ(fileDialogTypeList(r),
                  (std::vector<std::string>{"Setup Files (*.reg)", "All Files (*.*)"}));
        EXPECT_EQ(r.owner, nullptr);
    }
    EXPECT_TRUE(requests[0].open);
    EXPECT_FALSE(requests[1].open);
}

TEST_F(SetupFilesDlgTest, SaveAppendsRegToAFileNameWithoutExtension)
{
    const std::string setups = makeFolder("Documents/QTX/Setups");
    const std::string dotted = makeFolder("j.doe");
    struct Case {
        std::string chosen;
        std::string result;
    };
    // The extension is looked for in the last path component alone, so the dot in "j.doe" does not
    // count and "line2" still gets ".reg". The leading dot of ".profile" does not start an
    // extension either, while ".bak" is kept. The names with percent signs must come through
    // unchanged, which fails if a path is ever used as a format string.
    const Case cases[] = {
        {setups + "/line2", setups + "/line2.reg"},       {setups + "/line2.bak", setups + "/line2.bak"},
        {dotted + "/line2", dotted + "/line2.reg"},       {setups + "/.profile", setups + "/.profile.reg"},
        {setups + "/50%_load", setups + "/50%_load.reg"}, {setups + "/a %s %d.reg", setups + "/a %s %d.reg"},
    };
    for (const Case& c : cases) {
        answers = {c.chosen};
        CQTXGUISetupDialog prompt;
        std::string path;
        ASSERT_TRUE(prompt.promptSaveFile(path)) << c.chosen;
        EXPECT_EQ(path, c.result);
    }
}

TEST_F(SetupFilesDlgTest, RecallAsksAgainForAMissingFile)
{
    MessageBoxRecorder boxes;
    const std::string setups = makeFolder("Documents/QTX/Setups");
    const std::string existing = setups + "/line2.reg";
    std::ofstream(existing) << "REGEDIT4\n";
    // One prompt call uses up both answers: the missing file brings a message box and a second
    // request, the existing one ends the loop.
    answers = {setups + "/none.reg", existing};
    CQTXGUISetupDialog prompt;
    std::string path;
    ASSERT_TRUE(prompt.promptRecallFile(path));
    EXPECT_EQ(path, existing);
    EXPECT_EQ(requests.size(), 2u);
    EXPECT_EQ(boxes.requests.size(), 1u) << "the file dialog refused the missing file";
}

}  // namespace
