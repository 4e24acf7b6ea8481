/*
 * Loads a real shared library and checks the life of a module object: empty, loaded, unloaded.
 * getSymbol answers a missing name with null, while requireSymbol throws an exception that carries
 * the name. Failed loads must leave the object unloaded, and a load on a loaded object changes
 * nothing. The last test covers the exception's own bounded symbol field.
 */
#include "common/sys/DLLMod.h"
#include "support/TreePaths.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const char* const TEST_MODULE = dllmodTestModulePath();

using AnswerFn = int (*)();

TEST(DLLModTest, LoadsModuleAndFindsItsSymbol)
{
    DLLMod mod;
    EXPECT_EQ(nullptr, mod.getSymbol("dllmodTestAnswer"));
    mod.load(TEST_MODULE);
    ASSERT_TRUE(mod.isLoaded());
    auto answer = reinterpret_cast<AnswerFn>(mod.getSymbol("dllmodTestAnswer"));
    ASSERT_NE(nullptr, answer);
    // The function has to be called before unload(), since its code belongs to the loaded library.
    EXPECT_EQ(42, answer());
    EXPECT_EQ(reinterpret_cast<void*>(answer), mod.requireSymbol("dllmodTestAnswer"));

    mod.unload();
    EXPECT_FALSE(mod.isLoaded());
    EXPECT_EQ(nullptr, mod.getSymbol("dllmodTestAnswer"));
    mod.unload();  // nothing loaded: nothing happens
}

TEST(DLLModTest, MissingSymbolIsNullOrDLLModSymExcNamingIt)
{
    DLLMod mod;
    mod.load(TEST_MODULE);
    EXPECT_EQ(nullptr, mod.getSymbol("noSuchOperation"));
    EXPECT_EQ(nullptr, mod.getSymbol(nullptr));
    try {
        mod.requireSymbol("noSuchOperation");
        FAIL() << "no exception";
    } catch (const DLLModSymExc& e) {
        EXPECT_STREQ("noSuchOperation", e.getMessage());
    }
    // Caught as its base kinds too.
    EXPECT_THROW(mod.requireSymbol("eval"), DLLModExc);
    // The same failure has to be catchable as DLLModExc and as Exc, so that general handlers see
    // it.
    EXPECT_THROW(mod.requireSymbol("eval"), Exc);
}

TEST(DLLModTest, LoadFailuresThrowDLLModExc)
{
    DLLMod mod;
    try {
        mod.load(nullptr);
        FAIL() << "no exception";
    } catch (const DLLModExc& e) {
        EXPECT_STREQ("Invalid DLL module name!", e.getMessage());
        EXPECT_STREQ("", e.getSymbol());
    }
    const char* missing = "/nonexistent/libnothing.so";
    try {
        mod.load(missing);
        FAIL() << "no exception";
    } catch (const DLLModExc& e) {
        // For a file that cannot be loaded the message is the path itself, unlike the fixed text
        // for a null name.
        EXPECT_STREQ(missing, e.getMessage());
    }
    EXPECT_FALSE(mod.isLoaded());
    // Nothing requires a symbol from a module that is not loaded.
    EXPECT_THROW(mod.requireSymbol("dllmodTestAnswer"), DLLModSymExc);
}

TEST(DLLModTest, SecondLoadKeepsTheFirstModule)
{
    DLLMod mod;
    mod.load(TEST_MODULE);
    void* before = mod.getSymbol("dllmodTestAnswer");
    // The path does not exist, so the absence of an exception shows that the second load is not
    // even tried.
    EXPECT_NO_THROW(mod.load("/nonexistent/libnothing.so"));
    EXPECT_EQ(before, mod.getSymbol("dllmodTestAnswer"));
}

TEST(DLLModExcTest, SymbolFieldKeepsAtMost99Characters)
{
    const std::string longName(150, 's');
    DLLModExc e("missing", longName.c_str());
    // 150 characters are cut to 99, and the copy below keeps the same 99.
    EXPECT_EQ(longName.substr(0, 99), std::string(e.getSymbol()));
    EXPECT_STREQ("missing", e.getMessage());

    DLLModExc copy(e);
    EXPECT_EQ(longName.substr(0, 99), std::string(copy.getSymbol()));
    EXPECT_STREQ("missing", copy.getMessage());

    // A null symbol and an omitted one both read as empty text.
    EXPECT_STREQ("", DLLModExc("m", nullptr, nullptr).getSymbol());
    EXPECT_STREQ("", DLLModExc("m").getSymbol());
}

}  // namespace
