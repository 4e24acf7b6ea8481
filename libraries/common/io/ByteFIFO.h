#pragma once

#include <atomic>

#include "common/sys/CriticalSection.h"

class ManualEvent;

// A fixed-capacity ring of bytes under its own re-entrant lock. One producer thread (a stream
// listener) writes blocks into it and one consumer reads them, waiting on an attached ManualEvent
// that the FIFO sets once a threshold count of bytes is stored.
//
// Block operations (allocate, release, write, read, peek, clear, find, setEvent, setThreshold)
// hold the lock for their whole run. put, get, peekFirst and peekAt take no lock: they are for use
// inside a locked operation or between lock() and unlock() (the FIFO is BasicLockable, so a
// std::lock_guard<ByteFIFO> works). Every slot that holds no stored byte reads 0.
class ByteFIFO {
public:
    // Without a buffer: the block operations answer their failure value until allocate.
    ByteFIFO();
    explicit ByteFIFO(int size);
    ByteFIFO(const ByteFIFO&) = delete;
    ByteFIFO& operator=(const ByteFIFO&) = delete;
    // Frees the buffer; leaves the event alone.
    virtual ~ByteFIFO();

    // Replaces any buffer by a zero-filled one of size bytes and empties the ring; threshold and
    // event stay. A size below 1 gives a ring that stores nothing. False when allocation fails
    // (the FIFO is then without a buffer).
    virtual bool allocate(int size);
    // Frees the buffer; false when there was none.
    virtual bool release();
    // Stores min(n, free space) bytes of data, never dropping stored bytes, then sets the event
    // when a threshold above 0 is set, reached and an event is attached. Returns the number
    // stored; -1 for null data, a negative n or without a buffer.
    virtual int write(const unsigned char* data, int n);
    // Removes min(n, count) oldest bytes into dst; returns that number; -1 for a null dst, a
    // negative n or without a buffer.
    virtual int read(unsigned char* dst, int n);
    // The oldest byte, not removed; 0 when empty. Needs a buffer (asserted).
    virtual unsigned char peekFirst();
    // The i-th stored byte from the oldest; 0 when i is outside 0..count-1. Needs a buffer.
    virtual unsigned char peekAt(int i);
    // Copies min(n, count) oldest bytes into dst without removing them; 0 for a null dst or
    // without a buffer.
    virtual int peek(unsigned char* dst, int n);
    // all: empties the ring (n ignored); else discards min(n, count) oldest bytes.
    virtual void clear(bool all, int n);
    virtual int getCount() const;
    virtual int getCapacity() const;
    // Position from the oldest of the first stored byte equal to b; -1 when absent or no buffer.
    virtual int find(unsigned char b);
    virtual void lock();
    virtual void unlock();
    // Attaches the threshold event (not owned); null detaches.
    virtual void setEvent(ManualEvent* e);
    virtual ManualEvent* getEvent() const;
    // 0 resets the attached event; otherwise sets it at once when 1..count bytes are asked for,
    // so a reader that asks for bytes already stored is released at once.
    virtual void setThreshold(int n);
    // Stores b; a full ring drops its oldest byte first. Needs a buffer of capacity 1 or more.
    virtual void put(unsigned char b);
    // Removes and returns the oldest byte; 0 on an empty ring. Needs a buffer.
    virtual unsigned char get();

private:
    void signalIfReached();

    int head_ = 0;
    int tail_ = 0;
    // count_, size_ and p_event_ are read without the lock by getCount, getCapacity and getEvent;
    // they change only under the lock.
    std::atomic<int> count_{0};
    std::atomic<int> size_{0};
    unsigned char* p_buf_ = nullptr;
    mutable CriticalSection lock_;
    int threshold_ = 0;
    std::atomic<ManualEvent*> p_event_{nullptr};
};
