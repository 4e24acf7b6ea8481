/*
 * Splits texts with StrToken from either end and compares the full list of tokens with the
 * expected one. The direction given at the start must match the method used afterwards: next() for
 * a forward scan and prev() for a backward one, both ending with null. Texts lie in exactly sized
 * heap blocks, so a scan that runs over an edge does not go unnoticed.
 */
#include "common/util/StrToken.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The text in a heap block of exactly its size, so that a read before its start or after its end
// is caught by the address sanitizer.
std::unique_ptr<char[]> exactCopy(const char* text)
{
    // The terminator is part of the block; without it a correct forward scan would already read
    // past the end.
    const size_t n = std::strlen(text) + 1;
    auto copy = std::make_unique<char[]>(n);
    std::memcpy(copy.get(), text, n);
    return copy;
}

std::vector<std::string> allTokens(StrToken& tok, bool backward)
{
    std::vector<std::string> out;
    // Caps the loop far above the longest expected list, so a tokenizer that never returns null
    // fails the test instead of hanging it.
    for (int guard = 0; guard < 32; ++guard) {
        const char* t = backward ? tok.prev() : tok.next();
        if (t == nullptr) {
            return out;
        }
        out.emplace_back(t);
    }
    ADD_FAILURE() << "tokenizer did not end";
    return out;
}

struct TokenCase {
    const char* text;
    const char* delimiters;
    // Used twice: as the start position for the tokenizer and as the choice between prev() and
    // next().
    bool fromEnd;
    std::vector<std::string> expected;
};

TEST(StrTokenScan, TokensInBothDirections)
{
    // An empty piece where the scan begins or between two delimiters is a token, but one where the
    // scan ends is not. So "a=" forward gives just "a", while "a/" backward gives "" and then "a".
    // An empty text has no tokens at all.
    const TokenCase cases[] = {
        {"a==b", "=", false, {"a", "", "b"}},
        {"a=b=c", "=", false, {"a", "b", "c"}},
        {"a=", "=", false, {"a"}},
        {"=a", "=", false, {"", "a"}},
        {"a_b,c", "_,", false, {"a", "b", "c"}},
        {"plain", "=", false, {"plain"}},
        {"", "=", false, {}},
        {"C:\\dir\\file.ext", "\\", true, {"file.ext", "dir", "C:"}},
        {"/home/user/file.csv", "/\\", true, {"file.csv", "user", "home"}},
        {"C:\\dir/file.ext", "/\\", true, {"file.ext", "dir", "C:"}},
        {"file.ext", "\\", true, {"file.ext"}},
        {"a==b", "=", true, {"b", "", "a"}},
        {"a/", "/", true, {"", "a"}},
        {"x", "/", true, {"x"}},
        {"", "/", true, {}},
    };
    for (const TokenCase& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.fromEnd ? " backward" : " forward"));
        auto text = exactCopy(c.text);
        StrToken tok(text.get(), c.delimiters, c.fromEnd);
        EXPECT_EQ(c.expected, allTokens(tok, c.fromEnd));
    }
}

TEST(StrTokenScan, PrevDoesNotReadBeforeTheStartOfTheText)
{
    // No delimiter before the first token: the scan must stop at the start of the block.
    auto text = exactCopy("first\\second");
    StrToken tok(text.get(), "\\", true);
    EXPECT_STREQ("second", tok.prev());
    EXPECT_STREQ("first", tok.prev());
    EXPECT_EQ(nullptr, tok.prev());
    // Asking again after the end must keep giving null and not start over.
    EXPECT_EQ(nullptr, tok.prev());
}

TEST(StrTokenScan, InitRestartsOnAnotherTextAndDelimitersAreCappedAtTwenty)
{
    StrToken tok;
    // A tokenizer without a text answers null in both directions.
    EXPECT_EQ(nullptr, tok.next());
    EXPECT_EQ(nullptr, tok.prev());

    // The 21st delimiter character ('z') is not kept.
    auto text = exactCopy("x9yzw");
    // The digits and the letters a to j make up the twenty kept delimiters. "x9yzw" is therefore
    // split at '9' but not at 'z'.
    tok.init(text.get(), "0123456789abcdefghijz", false);
    EXPECT_STREQ("x", tok.next());
    EXPECT_STREQ("yzw", tok.next());
    EXPECT_EQ(nullptr, tok.next());

    auto other = exactCopy("k_v");
    // The tokenizer is used up at this point, so init() has to reset the position as well as
    // replace the text and the delimiters.
    tok.init(other.get(), "_", false);
    EXPECT_STREQ("k", tok.next());
    EXPECT_STREQ("v", tok.next());
    EXPECT_EQ(nullptr, tok.next());
}

}  // namespace
