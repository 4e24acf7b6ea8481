#include "qtx2gui/platform/registry/RegistryError.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <string>

namespace {

// A boundary catches one type: registry errors are the system's exceptions, and keep their whole
// message (a long path is not cut as a plain Exc message would be).
TEST(RegistryError, IsCaughtAsExcAndAsStdExceptionWithTheWholeMessage)
{
    const std::string path = "/home/user/" + std::string(400, 'p') + "/registry.reg";
    const std::string text = "cannot write \"" + path + "\"";
    try {
        throw RegistryError::fromErrno(text, EACCES);
    } catch (const Exc& e) {
        const std::string expected = text + ": " + std::strerror(EACCES);
        EXPECT_EQ(expected, e.getMessage());
        EXPECT_EQ(expected, e.what());
    }
    try {
        throw RegistryError("short");
    } catch (const std::exception& e) {
        EXPECT_STREQ("short", e.what());
    }

    RegistryError copy("first");
    copy = RegistryError(text);
    EXPECT_EQ(text, copy.what());
    copy.setMessage("set");
    EXPECT_STREQ("set", copy.getMessage());
}

}  // namespace
