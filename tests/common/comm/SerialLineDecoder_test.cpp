/*
 * Checks how SerialLineDecoder turns terminal input with PARMRK marks into data bytes and line
 * events. One table drives decode and countData over the same input, so both must agree on the
 * data ahead of the first event. A second test fills the output buffer and resumes at the consumed
 * offset.
 */
#include "common/comm/SerialLineDecoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

struct DecodeCase {
    const char* name;
    Bytes in;
    Bytes data;
    int consumed;
    SerialLineDecoder::LineEvent event;
};

TEST(SerialLineDecoderTest, DecodesMarksInPlace)
{
    // A mark is 0xFF 0xFF for one data byte, 0xFF 0 0 for a break and 0xFF 0 x for a character in
    // error. In the break case 1 data byte plus 3 mark bytes give consumed 4, and the 6 stays for
    // the next call.
    const DecodeCase cases[] = {
        {"plain bytes", {1, 2, 0, 3}, {1, 2, 0, 3}, 4, SerialLineDecoder::e_serialLineNone},
        {"doubled 0xFF is one data byte", {0xFF, 0xFF, 7}, {0xFF, 7}, 3, SerialLineDecoder::e_serialLineNone},
        {"break after data", {5, 0xFF, 0, 0, 6}, {5}, 4, SerialLineDecoder::e_serialLineBreak},
        {"character in error", {0xFF, 0, 'x', 'y'}, {}, 3, SerialLineDecoder::e_serialLineError},
        {"character 0xFF in error", {0xFF, 0, 0xFF, 9}, {}, 3, SerialLineDecoder::e_serialLineError},
        {"incomplete mark waits", {8, 0xFF}, {8}, 1, SerialLineDecoder::e_serialLineNone},
        {"incomplete break waits", {8, 0xFF, 0}, {8}, 1, SerialLineDecoder::e_serialLineNone},
        {"unmarked 0xFF stays data", {0xFF, 'a'}, {0xFF, 'a'}, 2, SerialLineDecoder::e_serialLineNone},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes out(16, 0xEE);
        const auto r = SerialLineDecoder::decode(c.in.data(), static_cast<int>(c.in.size()), out.data(),
                                                 static_cast<int>(out.size()));
        EXPECT_EQ(c.consumed, r.consumed);
        EXPECT_EQ(c.event, r.event);
        out.resize(static_cast<size_t>(r.produced));
        EXPECT_EQ(c.data, out);
        EXPECT_EQ(static_cast<int>(c.data.size()),
                  SerialLineDecoder::countData(c.in.data(), static_cast<int>(c.in.size())));
    }
}

TEST(SerialLineDecoderTest, StopsWhenOutputIsFull)
{
    const Bytes in = {1, 0xFF, 0xFF, 2, 3};
    Bytes out(2);
    // The doubled 0xFF takes two input bytes but one output byte, so 2 produced goes with 3
    // consumed.
    const auto r = SerialLineDecoder::decode(in.data(), 5, out.data(), 2);
    EXPECT_EQ(2, r.produced);
    EXPECT_EQ(3, r.consumed);
    EXPECT_EQ((Bytes{1, 0xFF}), out);
    const auto rest = SerialLineDecoder::decode(in.data() + 3, 2, out.data(), 2);
    EXPECT_EQ(2, rest.produced);
    EXPECT_EQ((Bytes{2, 3}), out);
}

}  // namespace
