#include "qtx2gui/source/regopts/CQTXGUISetupDoc.h"

#include <climits>
#include <optional>
#include <string>
#include <sys/stat.h>

#include "qtx2gui/source/regopts/AppInstanceOpts.h"
#include "qtx2gui/source/regopts/ConnectionOpts.h"
#include "qtx2gui/source/regopts/TdCfgOpts.h"
#include "qtx2gui/source/regopts/TriggerOpts.h"
#include "qtxcomm/regopts/RegOptsTestUtil.h"

namespace {

// Answers the prompts with a fixed path, or cancels when it has none.
class FixedPrompt : public SetupFilePrompt {
public:
    explicit FixedPrompt(std::optional<std::string> path) : path_(std::move(path)) {}
    bool promptSaveFile(std::string& path) override { return answer(path); }
    bool promptRecallFile(std::string& path) override { return answer(path); }
    int calls = 0;

private:
    bool answer(std::string& path)
    {
        ++calls;
        if (!path_) {
            return false;
        }
        path = *path_;
        return true;
    }
    std::optional<std::string> path_;
};

bool exists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

class SetupDocTest : public ProfileTest {
protected:
    SetupDocTest()
    {
        ConnectionOpts::setHostResolver([] { return std::string("localhost"); });
    }
    ~SetupDocTest() override { ConnectionOpts::setHostResolver(nullptr); }

    // Options of two instances and the shared instance table.
    void writeOptions()
    {
        AppInstanceOpts instances;
        ASSERT_TRUE(instances.setAppInstancesCode(0x5));
        ConnectionOpts conn;
        conn.setTCPIP("receiver.lab", 10051);
        ASSERT_TRUE(conn.save());
        setInstanceNum(2);
        TriggerOpts trig;
        parseStepList(trig.getStepTrigger(), "1-5;7");
        trig.setAboveThreshSec(33.0);
        ASSERT_TRUE(trig.save());
        TdCfgOpts td;
        td.getTdCfgObj().setTimeScale(400);
        ASSERT_TRUE(td.save());
        setInstanceNum(0);
    }

    RegKey appTree() { return store_.readKey(profile_.appKey()).value_or(RegKey()); }
};

}  // namespace

TEST_F(SetupDocTest, ExportThenImportRestoresEverySection)
{
    writeOptions();
    const RegKey saved = appTree();
    // Blanks, shell characters and a path far beyond the 260 characters of a command buffer.
    std::string folder = dir_.file("Setups with blanks");
    while (folder.size() <= PATH_MAX) {
        folder += "/a folder named at some length, with blanks";
    }
    const std::string path = folder + "/QTX Setup \"quoted\"; $(touch pwned) `touch pwned2`.reg";
    FixedPrompt prompt(path);
    CQTXGUISetupDoc doc(prompt);
    ASSERT_EQ(e_setupDone, doc.saveSetup()) << doc.getLastError();
    EXPECT_EQ("", doc.getLastError());
    EXPECT_EQ(1, prompt.calls);

    ASSERT_TRUE(profile_.deleteProfileSection("2"));
    ASSERT_TRUE(profile_.deleteProfileSection("AppInstanceOpts"));
    putText("0\\ConnOpts", "TCPIPHost", "changed");
    putInt("0\\ConnOpts", "TCPIPPort", 1);

    ASSERT_EQ(e_setupDone, doc.recallSetup()) << doc.getLastError();
    EXPECT_TRUE(saved == appTree());
    setInstanceNum(2);
    TriggerOpts trig;
    trig.load();
    EXPECT_EQ(33.0, trig.getAboveThreshSec());
    EXPECT_EQ(6, trig.getStepTrigger().getNumSteps());
    TdCfgOpts td;
    td.load();
    EXPECT_EQ(400, td.getTdCfgObj().getTimeScale());
    setInstanceNum(0);
    AppInstanceOpts instances;
    EXPECT_EQ(0x5, instances.getAppInstancesCode());
    ConnectionOpts conn;
    conn.load();
    EXPECT_EQ("receiver.lab", conn.getTCPIPHost());
    EXPECT_EQ(10051, conn.getTCPIPPort());

    // No command line ran: the shell characters only named the file.
    EXPECT_FALSE(exists("pwned"));
    EXPECT_FALSE(exists("pwned2"));
    EXPECT_FALSE(exists(folder + "/pwned"));
}

TEST_F(SetupDocTest, ASetupFileHoldsTheProgramsKey)
{
    writeOptions();
    const std::string path = dir_.file("QTXSetup.reg");
    FixedPrompt prompt(path);
    CQTXGUISetupDoc doc(prompt);
    ASSERT_EQ(e_setupDone, doc.saveSetup()) << doc.getLastError();
    const std::string text = readFileBytes(path);
    EXPECT_NE(std::string::npos, text.find("[HKEY_CURRENT_USER\\Software\\Marn\\QTX2_GUI\\2\\TriggerOpts]"));
    EXPECT_NE(std::string::npos, text.find("\"SC.Steps\"=\"1-5;7\""));
    EXPECT_NE(std::string::npos, text.find("\"AppInstancesCode\"=dword:00000005"));

    // A fresh profile exports too.
    TempDir other;
    RegistryStore emptyStore(other.file("registry.reg"));
    AppProfile emptyProfile(emptyStore);
    Persistent::setProfile(&emptyProfile);
    FixedPrompt emptyPrompt(other.file("empty.reg"));
    CQTXGUISetupDoc emptyDoc(emptyPrompt);
    EXPECT_EQ(e_setupDone, emptyDoc.saveSetup()) << emptyDoc.getLastError();
    Persistent::setProfile(&profile_);
    EXPECT_TRUE(exists(other.file("empty.reg")));
}

TEST_F(SetupDocTest, CancellingRunsNothing)
{
    writeOptions();
    const RegKey before = appTree();
    FixedPrompt prompt(std::nullopt);
    CQTXGUISetupDoc doc(prompt);
    EXPECT_EQ(e_setupCancelled, doc.saveSetup());
    EXPECT_EQ(e_setupCancelled, doc.recallSetup());
    EXPECT_EQ(2, prompt.calls);
    EXPECT_EQ("", doc.getLastError());
    EXPECT_TRUE(before == appTree());
}

TEST_F(SetupDocTest, FailedExportsAndImportsAreReportedAndChangeNothing)
{
    writeOptions();
    const RegKey before = appTree();
    writeFileBytes(dir_.file("plainfile"), "x");
    writeFileBytes(dir_.file("damaged.reg"),
                   "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Marn\\QTX2_GUI\\0\\X]\r\n"
                   "\"A\"=dword:00000001\r\n\"B\"=nonsense\r\n");
    writeFileBytes(dir_.file("foreign.reg"), "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Other]\r\n"
                                             "\"A\"=dword:00000001\r\n");
    struct Case {
        std::string path;
        bool save;
    };
    const Case cases[] = {
        {dir_.file("plainfile/QTXSetup.reg"), true},
        {dir_.file("folder/"), true},
        {"", true},
        {dir_.file("missing.reg"), false},
        {dir_.file("damaged.reg"), false},
        {dir_.file("foreign.reg"), false},
        {dir_.path(), false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        FixedPrompt prompt(c.path);
        CQTXGUISetupDoc doc(prompt);
        EXPECT_EQ(e_setupFailed, c.save ? doc.saveSetup() : doc.recallSetup());
        EXPECT_NE("", doc.getLastError());
        EXPECT_TRUE(before == appTree());
    }
}
