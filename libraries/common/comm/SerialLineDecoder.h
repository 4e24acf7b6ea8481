#pragma once

// Decodes what a terminal delivers with input marking on (PARMRK, no IGNPAR, no IGNBRK, no
// BRKINT, no ISTRIP): 0xFF 0xFF is the data byte 0xFF, 0xFF 0x00 0x00 a break on the line, and
// 0xFF 0x00 c the character c received with a parity or framing error. Every other byte is data.
// The decoder keeps no state: an incomplete mark at the end of the input is left unconsumed for
// the next call, together with the bytes that follow it.
class SerialLineDecoder {
public:
    enum LineEvent {
        e_serialLineNone,
        e_serialLineBreak,
        e_serialLineError,  // stands for the character received in error, which is dropped
    };

    struct Result {
        int consumed = 0;  // input bytes used
        int produced = 0;  // data bytes written to out
        LineEvent event = e_serialLineNone;  // met after the produced bytes; decoding stopped there
    };

    // Decodes in[0..inLen) into out[0..outLen) until out is full, an event is met, or only an
    // incomplete mark is left.
    static Result decode(const unsigned char* in, int inLen, unsigned char* out, int outLen);
    // The data bytes that decode would produce from in before its first event.
    static int countData(const unsigned char* in, int inLen);
};
