// A request for a new document (its title, whether to apply it, a value) and the bounded, locked queue
// through which such requests reach the documents the framework creates.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/sys/CriticalSection.h"

class DocParams {
public:
    DocParams() = default;
    DocParams(const std::string& title, int flag, int value) : title_(title), flag_(flag), value_(value) {}
    DocParams(const DocParams& other) = default;
    DocParams& operator=(const DocParams& other) = default;
    virtual ~DocParams();

    const std::string& getTitle() const { return title_; }
    int getFlag() const { return flag_; }
    int getValue() const { return value_; }

private:
    std::string title_;
    int flag_ = 0;  // 0: the receiving document ignores the request
    int value_ = 0;  // kept by a triggered tracking document
};

class DocParamList {
public:
    static constexpr int DEFAULT_CAPACITY = 10;

    DocParamList() : DocParamList(DEFAULT_CAPACITY) {}
    explicit DocParamList(int capacity);
    ~DocParamList();
    DocParamList(const DocParamList&) = delete;
    DocParamList& operator=(const DocParamList&) = delete;

    // Appends a copy; false when full.
    bool push(const DocParams& params);
    // The oldest entry into out; false (out untouched) when empty.
    bool pop(DocParams& out);
    void clear();
    int getCount() const;

private:
    std::vector<std::unique_ptr<DocParams>> list_;
    int capacity_;
    mutable CriticalSection lock_;
};
