/*
 * Writes property entries as a delimited text block and parses such a block back into entries.
 * Both directions work line by line through two helpers that choose the line call by the stream's
 * dynamic type, so store and readLines need not know which stream they hold. When reading,
 * trimLine runs before the search for the end marker and the split at "=".
 */
#include "qtx2gui/qtxcomm/ArchiveProperties.h"

#include <cassert>
#include <cerrno>
#include <ctime>
#include <vector>

#include "common/io/IOExc.h"
#include "common/io/Stream.h"
#include "qtx2gui/platform/archive/ArchiveStreams.h"

namespace {

// A line stream is handed the bare text; for other streams CR LF is appended here. A failed line
// write becomes an IOExc that carries errno, or EIO when errno is 0.
void writeLine(OutputStream* p_ops, const std::string& line)
{
    if (auto* p_lines = dynamic_cast<ASCIIOutputStream*>(p_ops)) {
        if (!p_lines->writeLine(line.c_str())) {
            throw IOExc("Unable to write property line", errno != 0 ? errno : EIO);
        }
        return;
    }
    const std::string bytes = line + "\r\n";
    p_ops->write(reinterpret_cast<const unsigned char*>(bytes.data()), 0, static_cast<int>(bytes.size()));
}

// One whole line; false at the end of the stream.
bool readLine(InputStream* p_ips, std::string& out)
{
    if (auto* p_ar = dynamic_cast<ASCIIArchiveInputStream*>(p_ips)) {
        return p_ar->readLine(out);
    }
    auto* p_lines = dynamic_cast<ASCIIInputStream*>(p_ips);
    // A stream that is neither kind of line reader counts as already ended, so readLines sets no
    // entries from it.
    if (p_lines == nullptr) {
        return false;
    }
    std::vector<char> buf(65536);
    if (p_lines->readLine(buf.data(), static_cast<int>(buf.size()) - 1) == nullptr) {
        return false;
    }
    out = buf.data();
    return true;
}

}  // namespace

ArchiveProperties::ArchiveProperties() = default;

ArchiveProperties::~ArchiveProperties() = default;

void ArchiveProperties::store(OutputStream* p_ops, const char* header, bool withDate)
{
    if (p_ops == nullptr) {
        return;
    }
    writeLine(p_ops, BEGIN_LINE);
    if (header != nullptr) {
        writeLine(p_ops, std::string("#") + header);
    }
    if (withDate) {
        const std::time_t now = std::time(nullptr);
        struct tm cal {};
        char text[64] = {};
        if (localtime_r(&now, &cal) != nullptr && asctime_r(&cal, text) != nullptr) {
            // The asctime_r text has 24 characters before its newline, as in "Thu Jan  1 00:00:00
            // 1970"; taking just those keeps a stray line break out of the block.
            writeLine(p_ops, std::string("#") + std::string(text, 24));
        }
    }
    for (int i = 0; i < getCount(); ++i) {
        const PropEntry* p_e = entryAt(i);
        if (p_e != nullptr && p_e->key != nullptr) {
            writeLine(p_ops, std::string(p_e->key->c_str()) + "=" + (p_e->value ? p_e->value->c_str() : ""));
        }
    }
    writeLine(p_ops, END_LINE);
}

// For example "a=1,2,,," becomes "a=1,2": the first comma is followed by 2 and stays, the second
// is followed by another comma and is cut with the rest.
void ArchiveProperties::trimLine(std::string& line)
{
    for (std::string::size_type i = 0; i < line.size(); ++i) {
        if (line[i] != ',') {
            continue;
        }
        if (i + 1 < line.size() && line[i + 1] == ',') {
            line.erase(i);
            return;
        }
        if (i + 1 == line.size()) {
            line.erase(i);
            return;
        }
    }
}

void ArchiveProperties::readLines(InputStream* p_ips, bool clearFirst)
{
    assert(p_ips != nullptr && "p_ips != 0");
    if (p_ips == nullptr) {
        return;
    }
    if (clearFirst) {
        clear();
    }
    std::string line;
    while (readLine(p_ips, line)) {
        trimLine(line);
        if (line.find(END_LINE) != std::string::npos) {
            break;
        }
        // Split as the registry's property lines are: a line without "=" is a name with an empty value.
        const auto eq = line.find('=');
        // Without "=" eq is npos, and substr then takes the whole line as the name. "a=b=c" gives
        // the name "a" and the value "b".
        const std::string name = line.substr(0, eq);
        std::string value;
        if (eq != std::string::npos) {
            const auto eq2 = line.find('=', eq + 1);
            value = line.substr(eq + 1, eq2 == std::string::npos ? std::string::npos : eq2 - eq - 1);
        }
        const String key = trimValue(name.c_str());
        if (key.length() > 0) {
            setProperty(key, trimValue(value.c_str()));
        }
    }
}
