/*
 * Works out per-user folder paths from the environment first and the password database second,
 * accepting absolute paths only; it does not create the folders.
 */
#include "common/sys/UserFolders.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

std::string userHomeDirectory()
{
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        return home;
    }
    struct passwd entry {};
    struct passwd* found = nullptr;
    // getpwuid_r stores the entry's strings in this buffer, so pw_dir must be copied into the
    // result before buf is destroyed.
    std::vector<char> buf(16384);
    if (::getpwuid_r(::getuid(), &entry, buf.data(), buf.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] == '/') {
        return found->pw_dir;
    }
    return {};
}

std::string userConfigFolder()
{
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/') {
        return std::string(config) + "/qtx2gui";
    }
    const std::string home = userHomeDirectory();
    if (home.empty()) {
        return {};
    }
    return home + "/.config/qtx2gui";
}
