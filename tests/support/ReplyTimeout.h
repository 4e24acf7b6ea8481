// The reply time-out of the class clients' transactions, as a test program has it. ReplyTimeout.cpp, linked into
// a test program, defines the time-out for that whole program: the program's own (REPLY_TIMEOUT_MS) except while
// a test shortens it, so that a reply the host holds back ends the transaction within the test.
#pragma once

namespace replytimeout {

// While it lives, the class clients wait `ms` milliseconds for a reply.
class Shortened {
public:
    explicit Shortened(int ms);
    ~Shortened();
    Shortened(const Shortened&) = delete;
    Shortened& operator=(const Shortened&) = delete;

private:
    int previous_;
};

}  // namespace replytimeout
