#include "common/comm/SerialLineDecoder.h"

namespace {

constexpr unsigned char MARK = 0xFF;

struct Step {
    int length = 0;  // input bytes of this item; 0: incomplete mark, wait for more input
    int data = -1;  // the data byte, or -1
    SerialLineDecoder::LineEvent event = SerialLineDecoder::e_serialLineNone;
};

Step nextItem(const unsigned char* in, int left)
{
    Step step;
    if (in[0] != MARK) {
        step.length = 1;
        step.data = in[0];
        return step;
    }
    if (left < 2) {
        return step;
    }
    if (in[1] == MARK) {
        step.length = 2;
        step.data = MARK;
        return step;
    }
    if (in[1] != 0) {
        // Not a mark the terminal makes: keep both bytes as they came.
        step.length = 1;
        step.data = MARK;
        return step;
    }
    if (left < 3) {
        return step;
    }
    if (in[2] == 0) {
        step.length = 3;
        step.event = SerialLineDecoder::e_serialLineBreak;
        return step;
    }
    // The character received in error is not data; the event stands for it.
    step.length = 3;
    step.event = SerialLineDecoder::e_serialLineError;
    return step;
}

}  // namespace

SerialLineDecoder::Result SerialLineDecoder::decode(const unsigned char* in, int inLen, unsigned char* out,
                                                    int outLen)
{
    Result result;
    while (result.consumed < inLen && result.produced < outLen) {
        const Step step = nextItem(in + result.consumed, inLen - result.consumed);
        if (step.length == 0) {
            break;
        }
        result.consumed += step.length;
        if (step.event != e_serialLineNone) {
            result.event = step.event;
            break;
        }
        out[result.produced++] = static_cast<unsigned char>(step.data);
    }
    return result;
}

int SerialLineDecoder::countData(const unsigned char* in, int inLen)
{
    int pos = 0;
    int count = 0;
    while (pos < inLen) {
        const Step step = nextItem(in + pos, inLen - pos);
        if (step.length == 0 || step.event != e_serialLineNone) {
            break;
        }
        pos += step.length;
        ++count;
    }
    return count;
}
