// Helpers shared by the configuration object tests: byte images as hex text and property bags as ordered
// key/value lists, so that failures show both sides in full.
#pragma once

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "support/HexBytes.h"

#include "common/util/Properties.h"

namespace cfgtest {

using testhex::Bytes;
using Entries = std::vector<std::pair<std::string, std::string>>;

using testhex::bytes;
using testhex::hex;

// Serialises obj into a buffer of `room` bytes pre-filled with 0xEE; returns the bytes written and the
// buffer's first `written` bytes (the whole buffer when nothing was written).
template <class Obj>
std::pair<int, Bytes> serializeInto(Obj& obj, int room)
{
    Bytes buf(static_cast<size_t>(room), 0xEE);
    const int n = obj.serialize(buf.data(), room);
    if (n > 0) {
        buf.resize(static_cast<size_t>(n));
    }
    return {n, buf};
}

template <class Obj>
std::string packetOf(Obj& obj)
{
    const int size = obj.size();
    auto [n, buf] = serializeInto(obj, size + 8);
    return n == size ? hex(buf) : "serialize returned " + std::to_string(n);
}

inline Entries entries(Properties& props)
{
    Entries out;
    for (int i = 0; i < props.getCount(); ++i) {
        const PropEntry* e = props.entryAt(i);
        out.emplace_back(e->key->c_str(), e->value->c_str());
    }
    return out;
}

// Runs the process under a locale whose decimal mark is a comma (when one is installed) and restores the
// previous one on destruction.
class CommaLocale {
public:
    CommaLocale()
    {
        const char* current = std::setlocale(LC_ALL, nullptr);
        saved_ = current != nullptr ? current : "C";
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
            if (std::setlocale(LC_ALL, name) != nullptr) {
                break;
            }
        }
    }
    ~CommaLocale() { std::setlocale(LC_ALL, saved_.c_str()); }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

private:
    std::string saved_;
};

}  // namespace cfgtest
