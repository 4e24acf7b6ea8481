/*
 * Keeps a capture's text under the contents' lock and reads a version out of a header text by
 * searching for its markers in turn. A missing marker ends the parse before any member is written,
 * so the earlier version stays.
 */
#include "qtx2gui/source/datasets/DocContents.h"

#include <cstdio>
#include <cstring>
#include <mutex>

DocContents::DocContents() = default;

DocContents::~DocContents() = default;

std::string DocContents::getText() const
{
    std::lock_guard<CriticalSection> hold(lock_);
    // The returned copy is made before the guard releases the lock, so a concurrent setText cannot
    // change it halfway.
    return text_;
}

void DocContents::setText(const std::string& text)
{
    std::lock_guard<CriticalSection> hold(lock_);
    text_ = text;
}

DocVersion::DocVersion(const char* header)
{
    parse(header);
}

DocVersion::~DocVersion() = default;

DocVersion& DocVersion::operator=(const DocVersion& other)
{
    if (this != &other) {
        major_ = other.major_;
        minor_ = other.minor_;
        text_ = other.text_;
    }
    return *this;
}

void DocVersion::parse(const char* text)
{
    if (text == nullptr) {
        return;
    }
    const char* p_contents = std::strstr(text, "contents");
    if (p_contents == nullptr) {
        return;
    }
    const std::string s(p_contents);
    const auto v = s.find('v');
    if (v == std::string::npos) {
        return;
    }
    const auto blank = s.find(' ', v);
    if (blank == std::string::npos) {
        return;
    }
    // In "contents v3.12 Sweep" v is 9 and blank 14, giving "3.12": major 3, minor 12.
    const std::string token = s.substr(v + 1, blank - v - 1);
    const auto dot = token.find('.');
    const std::string majorText = dot == std::string::npos ? std::string() : token.substr(0, dot);
    const std::string minorText = dot == std::string::npos ? token : token.substr(dot + 1);
    int value = 0;
    if (std::sscanf(majorText.c_str(), "%d", &value) == 1 && dot != std::string::npos) {
        major_ = value;
    }
    if (dot != std::string::npos && std::sscanf(minorText.c_str(), "%d", &value) == 1) {
        minor_ = value;
    }
    // Runs without a dot too: "contents v7 abc" keeps both numbers but sets the text to "abc".
    text_ = s.substr(blank + 1);
}
