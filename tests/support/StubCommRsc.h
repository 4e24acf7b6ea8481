#pragma once

#include "qtx/io/CommRsc.h"

// A resource that is open and listening, takes every write whole and has no input; a test overrides the
// operations it exercises.
class StubCommRsc : public CommRsc {
public:
    void open() override {}
    void close() override {}
    void clearInput() override {}
    int write(const unsigned char*, int count, int) override { return count; }
    int writeNoThrow(const unsigned char* buf, int count, int timeoutMs) override
    {
        return write(buf, count, timeoutMs);
    }
    int read(unsigned char*, int, int) override { return 0; }
    int readNoThrow(unsigned char*, int, int) override { return 0; }
    int readAvailable(unsigned char*, int) override { return 0; }
    int peek(unsigned char*, int) override { return 0; }
    int waitForInput(int, int) override { return 0; }
    int available() override { return 0; }
    bool isOpen() override { return true; }
    bool isBusy() override { return false; }
    bool setInputSize(int) override { return true; }
    MCDataIntegrity* getDataIntegrity() override { return nullptr; }
    bool isListening() override { return true; }
    InputStreamListener* createListener() override { return nullptr; }
};
