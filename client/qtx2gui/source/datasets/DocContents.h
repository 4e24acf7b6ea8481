// What every capture document's contents offer, whatever the mode: the lock that guards the held data and
// the operations the document, the views and the capture formats call without knowing the mode. Also the
// version of a document-contents header text.
#pragma once

#include <cstdint>
#include <string>

#include "common/sys/CriticalSection.h"

class DocContents {
public:
    DocContents();
    virtual ~DocContents();
    DocContents(const DocContents&) = delete;
    DocContents& operator=(const DocContents&) = delete;

    // Under the lock: clear, then the held configuration back to its defaults.
    virtual void reset() = 0;
    // Drops the held data.
    virtual void clear() = 0;
    virtual void setNumSamples(uint32_t n) = 0;
    // Tracking: the datasets added since the last clear; sweep and time domain: the value last set.
    virtual uint32_t getNumSamples() = 0;
    // Datasets held in memory (sweep and time domain: 0).
    virtual int getNumDatasets() = 0;
    // Datasets waiting in the export pool (sweep and time domain: 0).
    virtual int getNumPooled() = 0;
    virtual void clearPool() = 0;
    virtual bool isEmpty() = 0;

    // The contents' lock, re-entrant; the graph subsets hold it while they copy display data.
    CriticalSection& getLock() const { return lock_; }

    // The text the capture carries (the trigger description of the current trigger event), under the lock.
    std::string getText() const;
    void setText(const std::string& text);

protected:
    std::string name_;
    std::string text_;
    mutable CriticalSection lock_;
};

// The version of a document-contents header text ("<title> document contents v<major>.<minor> <text>");
// compared by its number major x 100 + minor.
class DocVersion {
public:
    DocVersion() = default;
    DocVersion(int major, int minor) : major_(major), minor_(minor) {}
    // Zeros, then parse.
    explicit DocVersion(const char* header);
    DocVersion(const DocVersion& other) { *this = other; }
    virtual ~DocVersion();

    virtual DocVersion& operator=(const DocVersion& other);
    virtual bool operator>(const DocVersion& other) const
    {
        return getVersionNumber() > other.getVersionNumber();
    }
    virtual bool operator>=(const DocVersion& other) const
    {
        return getVersionNumber() >= other.getVersionNumber();
    }
    virtual bool operator<(const DocVersion& other) const
    {
        return getVersionNumber() < other.getVersionNumber();
    }
    virtual bool operator<=(const DocVersion& other) const
    {
        return getVersionNumber() <= other.getVersionNumber();
    }
    virtual bool operator==(const DocVersion& other) const
    {
        return getVersionNumber() == other.getVersionNumber();
    }
    // From "contents" on: the token from the first "v" up to the next blank gives major (before the first
    // ".") and minor (after it), each read as "%d" and kept when it does not read; the text after the
    // blank becomes the trailing text. Nothing changes for null, without "contents", without a "v" or
    // without a blank after it.
    virtual void parse(const char* text);
    virtual int getMajor() const { return major_; }
    virtual int getMinor() const { return minor_; }
    virtual int getVersionNumber() const { return makeVersionNumber(major_, minor_); }
    virtual std::string getContents() const { return text_; }

    static int makeVersionNumber(int major, int minor) { return major * 100 + minor; }

private:
    int major_ = 0;
    int minor_ = 0;
    std::string text_;
};
