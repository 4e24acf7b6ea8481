// An IOStream whose input the test scripts turn by turn (bytes, an error, the end of the stream)
// and whose reads block until the next turn or a close, as a socket's do.
#pragma once

#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

#include "common/io/IOExc.h"
#include "common/io/Stream.h"
#include "common/net/SocketIOExc.h"

namespace linktest {

// The test thread pushes turns while a reader thread blocks in read(). The queue, the closed flag
// and the read count are shared between them and are touched only under m_.
class ScriptedInput : public InputStream {
public:
    enum class Kind { Bytes, Error, EndOfStream };

    void close() override
    {
        std::lock_guard<std::mutex> lock(m_);
        // Closing is final: the flag is never reset, and turns still queued are not delivered,
        // because read() checks it before the queue.
        closed_ = true;
        cv_.notify_all();
    }
    bool isBlocking() const override { return true; }
    int available() override { return -1; }
    int read(unsigned char* buf, int offset, int length) override
    {
        std::unique_lock<std::mutex> lock(m_);
        cv_.wait(lock, [this] { return closed_ || !turns_.empty(); });
        if (closed_)
            throw IOStreamClosedExc();
        // The turn is removed before its kind is acted on, so an error or end of stream happens
        // once and the next read moves on. Both count as reads; a read ended by close does not.
        Turn turn = turns_.front();
        turns_.pop_front();
        ++reads_;
        switch (turn.kind) {
        case Kind::Error:
            throw SocketIOExc("", ECONNABORTED);
        case Kind::EndOfStream:
            return -1;
        case Kind::Bytes:
            break;
        }
        // Bytes beyond the requested length are lost, not kept for the next read: a 5-byte turn
        // read with length 3 drops two.
        const int n = std::min(length, static_cast<int>(turn.bytes.size()));
        std::memcpy(buf + offset, turn.bytes.data(), static_cast<size_t>(n));
        return n;
    }

    void push(Kind kind, std::vector<uint8_t> bytes = {})
    {
        std::lock_guard<std::mutex> lock(m_);
        turns_.push_back(Turn{kind, std::move(bytes)});
        cv_.notify_all();
    }
    int reads()
    {
        std::lock_guard<std::mutex> lock(m_);
        return reads_;
    }
    // True as soon as the last turn is taken, which can be before the reader has finished handling
    // it.
    bool drained()
    {
        std::lock_guard<std::mutex> lock(m_);
        return turns_.empty();
    }

private:
    struct Turn {
        Kind kind;
        std::vector<uint8_t> bytes;
    };
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<Turn> turns_;
    bool closed_ = false;
    int reads_ = 0;
};

class DiscardingOutput : public OutputStream {
public:
    void close() override {}
    bool isBlocking() const override { return true; }
    void flush() override {}
    void write(const unsigned char*, int, int length) override { written_ += length; }
    int written() const { return written_; }

private:
    int written_ = 0;
};

class ScriptedIOStream : public IOStream {
public:
    // Closing the input is what releases a blocked reader; the output has nothing to release. Both
    // streams are members, so the pointers handed out last as long as this object.
    void close() override { in_.close(); }
    InputStream* getInputStream() override { return &in_; }
    OutputStream* getOutputStream() override { return &out_; }
    void bindStreams() override {}
    ScriptedInput& input() { return in_; }

private:
    ScriptedInput in_;
    DiscardingOutput out_;
};

}  // namespace linktest
