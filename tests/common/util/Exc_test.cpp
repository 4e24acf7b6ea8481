/*
 * Checks the messages, debug details and catch behaviour of the exception family, and the
 * functions that turn error numbers into text. Expected system texts come from systemText(), which
 * asks the C library directly, so the tests do not depend on the wording of one platform. Messages
 * are read through the Exc base or std::exception, as a handler would read them.
 */
#include "common/util/Exc.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <functional>
#include <string>

namespace {

// The system's own text for an errno value, taken apart from the library.
std::string systemText(int code)
{
    char buf[256] = {};
    // The GNU form of strerror_r returns a pointer to the text and may leave buf unused, while the
    // POSIX form returns an int and fills buf. The type of the result therefore tells where the
    // text is.
    const auto rc = strerror_r(code, buf, sizeof buf);
    if constexpr (std::is_same_v<decltype(rc), const int>) {
        return buf;
    } else {
        return rc;
    }
}

struct ExcMessageCase {
    const char* what;
    // A derived kind returned by the lambda is converted to a plain Exc, so the message has to
    // live in the base part to pass.
    std::function<Exc()> make;
    std::string expected;
};

TEST(ExcMessage, EveryKindFormatsItsMessage)
{
    // For STDCExc a call name puts "failed. errno message: " between the name and the system text;
    // with a null name the system text stands alone.
    const ExcMessageCase cases[] = {
        {"default", [] { return Exc(); }, ""},
        {"null", [] { return Exc(nullptr); }, ""},
        {"text", [] { return Exc("CSV file load not supported!"); }, "CSV file load not supported!"},
        {"index", [] { return IndexOutOfBoundsExc(7, 4, nullptr); }, "requested index=7; list capacity=4"},
        {"buffer", [] { return InsufficientBufferExc(16, 32, nullptr); }, "dest buf sz=16; src buf size=32"},
        {"memory", [] { return InsufficientSystemMemoryExc(nullptr); }, ""},
        {"critical section", [] { return CriticalSectionExc(); }, ""},
        {"property", [] { return PropNotFoundExc("Sweep.Freq.Start", nullptr); }, "Sweep.Freq.Start"},
        {"stdc with call", [] { return STDCExc("_beginthreadex()", EAGAIN, nullptr); },
         "_beginthreadex()failed. errno message: " + systemText(EAGAIN)},
        {"stdc null call", [] { return STDCExc(nullptr, EAGAIN, nullptr); }, systemText(EAGAIN)},
        {"stdc number", [] { return STDCExc(ENOENT); }, systemText(ENOENT)},
    };
    for (const ExcMessageCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Exc e = c.make();
        // This has to stop the test on null, because the next comparison reads the pointer as a C
        // string.
        ASSERT_NE(nullptr, e.getMessage());
        EXPECT_EQ(c.expected, e.getMessage());
        EXPECT_STREQ("", e.getTrace());
    }
}

TEST(ExcMessage, LongMessagesAreCutAt255Characters)
{
    const std::string text(300, 'm');
    Exc e(text.c_str());
    EXPECT_EQ(text.substr(0, 255), e.getMessage());
    // A shorter text must replace the long one completely, and null must empty the message instead
    // of keeping the old one.
    e.setMessage("short");
    EXPECT_STREQ("short", e.getMessage());
    e.setMessage(nullptr);
    EXPECT_STREQ("", e.getMessage());

    const std::string call(300, 'c');
    const STDCExc longCall(call.c_str(), EAGAIN);
    // The call name alone fills all 255 characters, so nothing of the errno text is left.
    EXPECT_EQ(call.substr(0, 255), longCall.getMessage());
}

TEST(ExcDebugInfo, TakesOverTheHeapObjectAndKeepsItInCopies)
{
    // The leak checker of the sanitizer build catches a DebugInfo that is not deleted.
    const Exc e("x", newDebugInfo("module", 12));
    EXPECT_STREQ("File: module at line 12", e.getDebugInfo().getText().c_str());
    // The copy must bring the debug text along with the message, since a thrown exception may be
    // copied on its way to the handler.
    const Exc copy(e);
    EXPECT_STREQ("x", copy.getMessage());
    EXPECT_STREQ("File: module at line 12", copy.getDebugInfo().getText().c_str());
    EXPECT_STREQ("", copy.getTrace());

    const PropNotFoundExc derived("key", Exc::newDebugInfo("props", 3));
    EXPECT_STREQ("File: props at line 3", derived.getDebugInfo().getText().c_str());
    // Without a DebugInfo the getter still returns an object, whose text is empty.
    EXPECT_STREQ("", Exc("y").getDebugInfo().getText().c_str());

    DebugInfo info("a", 1);
    // Assigning an object to itself must not clear the text before it has been read.
    info.assign(info);
    EXPECT_STREQ("File: a at line 1", info.getText().c_str());
}

TEST(ExcFamily, HandlersCatchDerivedKindsByReference)
{
    try {
        throw PropNotFoundExc("Sweep.Freq.Stop");
    } catch (const Exc& e) {
        EXPECT_STREQ("Sweep.Freq.Stop", e.getMessage());
    }
    try {
        throw STDCExc("_beginthreadex()", EAGAIN);
    } catch (const Exc& e) {
        // The first 23 characters are the 16 of the call name and the 7 of "failed."; the system
        // text after them is left out of the comparison.
        EXPECT_EQ(0, std::strncmp(e.getMessage(), "_beginthreadex()failed.", 23));
    }
}

TEST(ExcFamily, AStandardBoundaryCatchesEveryKindWithItsMessage)
{
    try {
        throw PropNotFoundExc("Sweep.Freq.Stop");
    } catch (const std::exception& e) {
        EXPECT_STREQ("Sweep.Freq.Stop", e.what());
    }
    try {
        throw STDCExc("_beginthreadex()", EAGAIN);
    } catch (const std::exception& e) {
        EXPECT_EQ("_beginthreadex()failed. errno message: " + systemText(EAGAIN), e.what());
    }
    Exc e;
    EXPECT_STREQ("", e.what());
    // what() has to follow a later setMessage() and not hold on to the text from construction.
    e.setMessage("changed");
    EXPECT_STREQ("changed", e.what());
}

TEST(ErrorText, FormatErrnoTextCutsAndFallsBack)
{
    char buf[8];
    // The filler makes a write past the given size visible: with size 5, four characters and the
    // terminator use indexes 0 to 4, and index 5 must still be '#'.
    std::memset(buf, '#', sizeof buf);
    formatErrnoText(ENOENT, buf, 5);
    EXPECT_EQ(systemText(ENOENT).substr(0, 4), buf);
    EXPECT_EQ('\0', buf[4]);
    EXPECT_EQ('#', buf[5]);

    formatErrnoText(ENOENT, nullptr, 5);  // nothing happens

    char big[128];
    // A number the system has no text for gets a fallback that names the code; negative numbers
    // take the same way.
    formatErrnoText(99999, big, sizeof big);
    EXPECT_STREQ("Unknown error std error string for code 99999", big);
    EXPECT_EQ("Unknown error std error string for code -3", errnoString(-3));
    EXPECT_EQ(systemText(EACCES), errnoString(EACCES));
}

TEST(ErrorText, PlatformErrorTextsUseTheSystemTextsAndCountCharacters)
{
    char buf[256];
    // On this platform the function answers with the errno text, and its result is the length
    // without the terminator.
    const int n = formatWin32Error(EACCES, buf, sizeof buf);
    EXPECT_EQ(systemText(EACCES), buf);
    EXPECT_EQ(static_cast<int>(std::strlen(buf)), n);

    const int fallback = formatWin32Error(99999, buf, sizeof buf);
    EXPECT_STREQ("Unable to get Win32 error string for code 99999", buf);
    EXPECT_EQ(static_cast<int>(std::strlen(buf)), fallback);

    char tiny[6];
    // The result counts what was really written, 5 characters in a buffer of 6, and not the length
    // of the full fallback text.
    EXPECT_EQ(5, formatWin32Error(99999, tiny, sizeof tiny));
    EXPECT_STREQ("Unabl", tiny);
    EXPECT_EQ(0, formatWin32Error(1, nullptr, 10));
    EXPECT_EQ(systemText(EPIPE), win32ErrorString(EPIPE));
}

}  // namespace
