/*
 * Checks which folder is chosen as the user's home and which for the program's settings under each
 * combination of HOME and XDG_CONFIG_HOME. The expected fallback is read straight from the
 * password database, so the test fits whichever account runs it. The fixture saves both variables
 * and restores them, because the environment is shared by the whole process.
 */
#include "common/sys/UserFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <pwd.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The home folder of this user's password entry, read apart from the library; empty when none.
std::string passwordHome()
{
    struct passwd entry {};
    struct passwd* found = nullptr;
    // getpwuid_r puts the entry's strings in this buffer, so the path is returned as a std::string
    // copy before the buffer goes away.
    std::vector<char> buf(16384);
    if (::getpwuid_r(::getuid(), &entry, buf.data(), buf.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] == '/') {
        return found->pw_dir;
    }
    return {};
}

class UserFoldersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"HOME", "XDG_CONFIG_HOME"}) {
            const char* value = std::getenv(name);
            // nullopt records a variable that was unset, which differs from one set to an empty
            // text and is restored by unsetting it.
            saved_.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    void TearDown() override
    {
        for (const auto& [name, value] : saved_) {
            set(name, value ? value->c_str() : nullptr);
        }
    }
    static void set(const std::string& name, const char* value)
    {
        if (value != nullptr) {
            ::setenv(name.c_str(), value, 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(UserFoldersTest, ConfigFolderFollowsXdgThenHomeThenThePasswordEntry)
{
    const std::string pw = passwordHome();
    // Without a home folder there is nothing to append to, so the expected settings folder is
    // empty too.
    const std::string pwConfig = pw.empty() ? "" : pw + "/.config/qtx2gui";
    struct Case {
        const char* what;
        const char* home;  // null: unset
        const char* xdg;  // null: unset
        std::string home_expected;
        std::string config_expected;
    };
    // Empty and relative values count as unset. An absolute XDG_CONFIG_HOME takes the place of the
    // home folder plus "/.config": "/tmp/cfg" gives "/tmp/cfg/qtx2gui" and leaves the home folder
    // as it was.
    const Case cases[] = {
        {"HOME set", "/home/someone", nullptr, "/home/someone", "/home/someone/.config/qtx2gui"},
        {"HOME unset", nullptr, nullptr, pw, pwConfig},
        {"HOME empty", "", nullptr, pw, pwConfig},
        {"HOME relative", "home/someone", nullptr, pw, pwConfig},
        {"XDG_CONFIG_HOME set", "/home/someone", "/tmp/cfg", "/home/someone", "/tmp/cfg/qtx2gui"},
        {"XDG_CONFIG_HOME set, HOME unset", nullptr, "/tmp/cfg", pw, "/tmp/cfg/qtx2gui"},
        {"XDG_CONFIG_HOME empty", "/home/someone", "", "/home/someone", "/home/someone/.config/qtx2gui"},
        {"XDG_CONFIG_HOME relative", "/home/someone", "cfg", "/home/someone",
         "/home/someone/.config/qtx2gui"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set("HOME", c.home);
        set("XDG_CONFIG_HOME", c.xdg);
        EXPECT_EQ(c.home_expected, userHomeDirectory());
        EXPECT_EQ(c.config_expected, userConfigFolder());
    }
}

}  // namespace
