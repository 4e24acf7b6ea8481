// Fuzzes the registry file reader with the input in both encodings: its bytes as they are (8-bit text, or
// UTF-16 when they start with a byte-order mark) and each byte widened to a UTF-16LE code unit after a
// byte-order mark.
//
// Whatever the bytes, reading them straight into a tree gives the same tree and errors as parsing and
// applying; a file read without errors writes a file that reads back without errors to the same tree, and
// writes again to the same text. An ASCII input reads the same in both encodings.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "qtx2gui/platform/registry/RegFile.h"

namespace {

void check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

bool sameEntries(const RegFileContent& a, const RegFileContent& b)
{
    if (a.format != b.format || a.errors != b.errors || a.entries.size() != b.entries.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.entries.size(); ++i) {
        const RegFileEntry& x = a.entries[i];
        const RegFileEntry& y = b.entries[i];
        if (x.kind != y.kind || x.key != y.key || x.name != y.name || !(x.value == y.value) ||
            x.line != y.line) {
            return false;
        }
    }
    return true;
}

RegFileContent readFile(std::string_view bytes)
{
    RegFileContent content = RegFile::parse(bytes);
    RegKey applied;
    RegFile::apply(content.entries, applied);
    RegKey loaded;
    std::vector<std::string> errors;
    RegFile::load(bytes, loaded, errors);
    check(errors == content.errors);
    check(loaded == applied);
    if (content.errors.empty()) {
        check(content.format != e_regfmtUnknown);
        const std::string text = RegFile::formatAll(applied);
        const RegFileContent again = RegFile::parse(text);
        check(again.errors.empty());
        RegKey back;
        RegFile::apply(again.entries, back);
        check(back == applied);
        check(RegFile::formatAll(back) == text);
    }
    return content;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const RegFileContent asIs = readFile(bytes);

    std::string wide = "\xFF\xFE";
    bool ascii = true;
    for (const char c : bytes) {
        wide.push_back(c);
        wide.push_back('\0');
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    }
    const RegFileContent widened = readFile(wide);
    if (ascii) {
        check(sameEntries(asIs, widened));
    }
    return 0;
}
