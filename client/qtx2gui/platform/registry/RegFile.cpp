/*
 * Turns the bytes of a registry file into statements, applies statements to a key tree, and writes
 * a tree back as text. Reading runs through `parseInto`, which brings the bytes to UTF-8, and
 * `Parser`, which cuts them into lines and passes finished statements to an `EntrySink`: one sink
 * lists them, the other changes a tree at once. Syntax errors are collected as text and parsing
 * goes on after them. Writing descends from `writeKey` through `writeValue` to `writeHex`, in
 * forms the parser reads back. The parser's lines are views, so the decoded text has to outlive
 * the run.
 */
#include "qtx2gui/platform/registry/RegFile.h"

#include "common/util/Utf8.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <utility>

namespace {

constexpr std::string_view CRLF = "\r\n";
// Hex data lines are wrapped with a trailing "\" once they pass this width, as the registry editor does.
constexpr std::size_t HEX_LINE_WIDTH = 76;

// The first name of a key path must match one of these through `regNameEqual`, or the parser
// rejects the key line. Short forms such as HKCU are not in the list.
constexpr std::array<std::string_view, 5> ROOT_KEYS = {
    "HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER", "HKEY_CLASSES_ROOT", "HKEY_USERS", "HKEY_CURRENT_CONFIG"};

// UTF-16 to UTF-8. On an odd byte count or an unpaired surrogate it stops there and returns false with
// what was decoded before.
bool decodeUtf16(std::string_view bytes, bool bigEndian, std::string& out)
{
    // Reads the two bytes at `i`, so the caller must have checked that `i + 1` is in range. The
    // casts to an unsigned byte matter where `char` is signed: 0xFF would otherwise widen to a
    // negative number and spoil the upper bits.
    const auto unit = [&](std::size_t i) -> std::uint32_t {
        const auto b0 = static_cast<std::uint8_t>(bytes[i]);
        const auto b1 = static_cast<std::uint8_t>(bytes[i + 1]);
        return bigEndian ? (std::uint32_t{b0} << 8) | b1 : (std::uint32_t{b1} << 8) | b0;
    };
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        std::uint32_t cp = unit(i);
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            // The low half of the pair takes bytes `i + 2` and `i + 3`, so both must exist before
            // it is read.
            if (i + 3 >= bytes.size()) {
                return false;
            }
            const std::uint32_t low = unit(i + 2);
            if (low < 0xDC00 || low > 0xDFFF) {
                return false;
            }
            // Each half gives 10 bits above 0x10000. For D83D DE00: 0x10000 + (0x3D << 10) + 0x200
            // = 0x1F600. The extra step of 2 skips the low half, and the loop adds the other 2.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return false;
        }
        appendUtf8(out, cp);
    }
    // With an odd byte count the loop stops one short of the size, so the leftover byte makes this
    // false.
    return i == bytes.size();
}

// Strips spaces and tabs at both ends; line ends are gone already when the parser calls it. The
// result is a view into the same text, and a blank line gives an empty view.
std::string_view trim(std::string_view s)
{
    const std::size_t first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

bool startsWithNoCase(std::string_view s, std::string_view prefix)
{
    return s.size() >= prefix.size() && regNameEqual(s.substr(0, prefix.size()), prefix);
}

// Accepts a number only if the whole text is hexadecimal digits: "1g" stops `from_chars` at the
// 'g' and is refused. Callers pass at most 8 digits, which is what fits 32 bits. Leading zeros
// count toward the limit.
std::optional<std::uint32_t> parseHex(std::string_view text, std::size_t maxDigits)
{
    if (text.empty() || text.size() > maxDigits) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Receives the statements of a file in order. Values come without their key: they belong to the last key
// statement.
class EntrySink {
public:
    virtual ~EntrySink() = default;
    virtual void add(RegFileEntry&& entry) = 0;
};

// Collects the statements, each value with its key's path.
class ListSink : public EntrySink {
public:
    explicit ListSink(std::vector<RegFileEntry>& entries) : entries_(entries) {}
    void add(RegFileEntry&& entry) override
    {
        if (entry.kind == RegFileEntry::e_regentryKey || entry.kind == RegFileEntry::e_regentryDeleteKey) {
            // Copied rather than moved, because the entry itself still goes into the list with its
            // path.
            key_ = entry.key;
        } else {
            entry.key = key_;
        }
        entries_.push_back(std::move(entry));
    }

private:
    std::vector<RegFileEntry>& entries_;
    std::string key_;
};

// Applies the statements to a tree as they come.
class TreeSink : public EntrySink {
public:
    explicit TreeSink(RegKey& root) : root_(root) {}
    void add(RegFileEntry&& entry) override
    {
        switch (entry.kind) {
        case RegFileEntry::e_regentryKey:
            // Keeps the key's address so that the values that follow need no path lookup.
            key_ = &root_.createKey(entry.key);
            break;
        case RegFileEntry::e_regentryDeleteKey:
            root_.removeKey(entry.key);
            // The removed key, or one below it, may be the one `key_` points to, so the pointer is
            // dropped before another value can use it.
            key_ = nullptr;
            break;
        case RegFileEntry::e_regentrySetValue:
            // Null before the first key statement and after a deletion; a value arriving then has
            // no key to go to and is dropped.
            if (key_ != nullptr) {
                key_->setValue(entry.name, std::move(entry.value));
            }
            break;
        case RegFileEntry::e_regentryDeleteValue:
            if (key_ != nullptr) {
                key_->removeValue(entry.name);
            }
            break;
        }
    }

private:
    RegKey& root_;
    RegKey* key_ = nullptr;
};

// The registry editor's grammar, line by line:
// - "\r\n", "\n" and a lone "\r" each end a line; a line whose first non-blank character is ';' or '#' is a
//   comment, also between the lines of a wrapped hex value.
// - "[path]" or "[-path]": the path runs to the last ']' of the line; blanks and a ';' comment may follow.
// - "name"=data or @=data, where data is "text", dword:n, hex:.., hex(n):.. or -; blanks and a ';' comment
//   may follow a complete value (a ';' inside the quotes is text).
// - A hex list goes on on the next line only when its line ends with ",\" (blanks and a ';' comment may
//   follow the '\'); the next line's leading blanks are skipped.
// A statement in error is reported with its line and left out; the other statements are kept.
class Parser {
public:
    // Keeps references to the caller's objects. `format_` is assigned when a known header is
    // found, and otherwise keeps the value the caller gave it. `lines_` is not cleared between
    // runs, so use a new parser for each text.
    Parser(RegFileFormat& format, std::vector<std::string>& errors, EntrySink& sink)
        : format_(format), errors_(errors), sink_(sink)
    {}

    void run(std::string_view text)
    {
        splitLines(text);
        std::size_t i = 0;
        // Blank lines may precede the header, but comments may not: the first line with content is
        // taken as the header.
        while (i < lines_.size() && trim(lines_[i]).empty()) {
            ++i;
        }
        if (i == lines_.size()) {
            errors_.push_back(
                "the file is empty (expected \"REGEDIT4\" or \"Windows Registry Editor Version 5.00\")");
            return;
        }
        const std::string_view header = trim(lines_[i]);
        if (header == RegFile::HEADER_REGEDIT4) {
            format_ = e_regfmtRegedit4;
            ++i;
        } else if (header == RegFile::HEADER_VERSION5) {
            format_ = e_regfmtVersion5;
            ++i;
        } else if (header == "REGEDIT") {
            error(i, "the Windows 3.1 registry format (\"REGEDIT\") cannot be read (expected \"REGEDIT4\" or "
                     "\"Windows Registry Editor Version 5.00\")");
            // Steps past the header, since `parseLine` would report the same line a second time.
            ++i;
        } else {
            // `i` stays on this line so that it is still read as a statement. A file that starts
            // directly with "[HKEY_CURRENT_USER\X]" gets this error and keeps its key.
            error(i,
                  "not a registry file (expected \"REGEDIT4\" or \"Windows Registry Editor Version 5.00\")");
        }
        // `parseLine` returns an index beyond the one it was given, even after an error, which is
        // what ends this loop.
        while (i < lines_.size()) {
            i = parseLine(i);
        }
    }

private:
    void splitLines(std::string_view text)
    {
        // Text after the last line end becomes a line of its own, even when empty, so `lines_`
        // holds at least one element afterwards.
        std::size_t start = 0;
        for (;;) {
            const std::size_t end = text.find_first_of("\r\n", start);
            if (end == std::string_view::npos) {
                lines_.push_back(text.substr(start));
                return;
            }
            lines_.push_back(text.substr(start, end - start));
            // "\r\n" is one line end of two characters; treating it as two would add blank lines,
            // which break off wrapped hex data. In "a\r\nb" the end is at 1 and the next line
            // starts at 3.
            start = end + (text.compare(end, 2, CRLF) == 0 ? 2 : 1);
        }
    }

    void error(std::size_t index, const std::string& what)
    {
        errors_.push_back("line " + std::to_string(index + 1) + ": " + what);
    }

    static std::string_view trimLeft(std::string_view s)
    {
        const std::size_t first = s.find_first_not_of(" \t");
        return first == std::string_view::npos ? std::string_view() : s.substr(first);
    }

    // True when only blanks, or blanks and a ';' comment, are left of a line.
    static bool atLineEnd(std::string_view rest)
    {
        rest = trimLeft(rest);
        return rest.empty() || rest.front() == ';';
    }

    // Trims for itself because the hex continuation loop passes raw lines. '#' counts here but not
    // in `atLineEnd`, so it cannot start a comment after a statement.
    static bool isComment(std::string_view line)
    {
        line = trimLeft(line);
        return !line.empty() && (line.front() == ';' || line.front() == '#');
    }

    // Parses the statement starting at line `index`; returns the index of the next statement.
    std::size_t parseLine(std::size_t index)
    {
        // The first character decides the kind of statement. Key lines take one line, while a
        // value can take several, so `parseValue` says where to go on.
        const std::string_view line = trim(lines_[index]);
        if (line.empty() || isComment(line)) {
            return index + 1;
        }
        if (line.front() == '[') {
            parseKey(index, line);
            return index + 1;
        }
        if (line.front() == '"' || line.front() == '@') {
            return parseValue(index, line);
        }
        error(index, "expected a [key] or a \"name\"=value line");
        return index + 1;
    }

    void parseKey(std::size_t index, std::string_view line)
    {
        // Cleared before any check, so that after a faulty key line the following values are
        // reported as outside a key instead of landing in the previous key.
        keyValid_ = false;
        // Searching from the right lets a key name contain ']': "[HKEY_CURRENT_USER\a]b]" gives
        // the path "HKEY_CURRENT_USER\a]b".
        const std::size_t close = line.rfind(']');
        if (close == std::string_view::npos || close == 0) {
            error(index, "key line without closing ']'");
            return;
        }
        if (!atLineEnd(line.substr(close + 1))) {
            error(index, "text after the key's closing ']'");
            return;
        }
        std::string_view path = line.substr(1, close - 1);
        const bool remove = !path.empty() && path.front() == '-';
        if (remove) {
            path.remove_prefix(1);
        }
        // `splitPath` can throw on a malformed path. Catching it here turns it into one error
        // line, and the rest of the file is still read.
        try {
            const std::vector<std::string> names = RegKey::splitPath(path);
            if (names.empty() || !RegFile::isRootKeyName(names.front())) {
                error(index, "key \"" + std::string(path) +
                                 "\" does not start with a root key such as "
                                 "HKEY_CURRENT_USER");
                return;
            }
        } catch (const std::invalid_argument& e) {
            error(index, e.what());
            return;
        }
        RegFileEntry entry;
        entry.kind = remove ? RegFileEntry::e_regentryDeleteKey : RegFileEntry::e_regentryKey;
        entry.key = std::string(path);
        entry.line = static_cast<int>(index + 1);
        sink_.add(std::move(entry));
        // After "[-path]" there is no current key, so `keyValid_` stays false and values that
        // follow are reported.
        if (!remove) {
            keyValid_ = true;
        }
    }

    // A quoted text starting at s[0] == '"', with the escapes \\ and \" (any other backslash stays, as
    // written). Sets `rest` to what follows the closing quote.
    static std::optional<std::string> parseQuoted(std::string_view s, std::string_view& rest)
    {
        std::string out;
        for (std::size_t i = 1; i < s.size(); ++i) {
            const char c = s[i];
            if (c == '"') {
                rest = s.substr(i + 1);
                return out;
            }
            // The second character is taken at once and skipped, so an escaped quote does not end
            // the text. The written text "C:\\a\"b\n" reads as C:\a"b\n, where the last backslash
            // stays because 'n' is no escape.
            if (c == '\\' && i + 1 < s.size() && (s[i + 1] == '\\' || s[i + 1] == '"')) {
                out.push_back(s[++i]);
            } else {
                out.push_back(c);
            }
        }
        // No closing quote was found; `rest` is left untouched and the caller must not use it.
        return std::nullopt;
    }

    std::size_t parseValue(std::size_t index, std::string_view line)
    {
        // The statement after a value normally starts on the next line. `parseHexValue` alone
        // moves this further, for wrapped data.
        std::size_t next = index + 1;
        std::string name;
        std::string_view rest;
        // The unnamed value keeps the empty `name`.
        if (line.front() == '@') {
            rest = line.substr(1);
        } else {
            auto quoted = parseQuoted(line, rest);
            if (!quoted) {
                error(index, "value name without closing '\"'");
                return next;
            }
            name = std::move(*quoted);
        }
        rest = trimLeft(rest);
        if (rest.empty() || rest.front() != '=') {
            error(index, "expected '=' after the value name");
            return next;
        }
        rest = trimLeft(rest.substr(1));

        RegFileEntry entry;
        entry.name = std::move(name);
        entry.line = static_cast<int>(index + 1);
        if (!rest.empty() && rest.front() == '-') {
            if (!atLineEnd(rest.substr(1))) {
                error(index, "text after '-'");
                return next;
            }
            entry.kind = RegFileEntry::e_regentryDeleteValue;
        } else if (!rest.empty() && rest.front() == '"') {
            std::string_view after;
            auto text = parseQuoted(rest, after);
            if (!text) {
                error(index, "string value without closing '\"'");
                return next;
            }
            if (!atLineEnd(after)) {
                error(index, "text after the string value");
                return next;
            }
            entry.kind = RegFileEntry::e_regentrySetValue;
            entry.value = RegValue::fromString(std::move(*text));
        } else if (startsWithNoCase(rest, "dword:")) {
            const std::string_view digits = trimLeft(rest.substr(6));
            // The digits end at a blank or at a comment, or at the end of the line when neither is
            // found. In "dword:0000000a ; ten" the digits are "0000000a", giving 10.
            const std::size_t end = std::min(digits.find_first_of(" \t;"), digits.size());
            const auto number = parseHex(digits.substr(0, end), 8);
            if (!number || !atLineEnd(digits.substr(end))) {
                error(index, "dword value needs 1 to 8 hexadecimal digits");
                return next;
            }
            entry.kind = RegFileEntry::e_regentrySetValue;
            entry.value = RegValue::fromDword(*number);
        } else if (startsWithNoCase(rest, "hex")) {
            // `next` is passed by reference so that lines used up by the hex data are skipped even
            // when the value turns out to be bad.
            auto value = parseHexValue(index, rest, next);
            if (!value) {
                return next;
            }
            entry.kind = RegFileEntry::e_regentrySetValue;
            entry.value = std::move(*value);
        } else {
            error(index, "unknown value data (expected \"text\", dword:, hex:, hex(n): or -)");
            return next;
        }
        // Checked after the data has been read. Returning earlier would leave the continuation
        // lines of a wrapped hex value to be read, and reported, as statements of their own.
        if (!keyValid_) {
            error(index, "value outside a key");
            return next;
        }
        // A name to be set is checked here so that a bad one becomes an error line and does not
        // throw out of the sink. Deletions skip this check.
        if (entry.kind == RegFileEntry::e_regentrySetValue) {
            try {
                RegKey::checkValueName(entry.name);
            } catch (const std::invalid_argument& e) {
                error(index, e.what());
                return next;
            }
        }
        sink_.add(std::move(entry));
        return next;
    }

    // "hex:" or "hex(n):" followed by comma-separated bytes of one or two hexadecimal digits. Sets `next`
    // past the lines that the value takes.
    std::optional<RegValue> parseHexValue(std::size_t index, std::string_view rest, std::size_t& next)
    {
        // Plain "hex:" means binary. In "hex(7):" the number between the parentheses replaces it;
        // it is hexadecimal, so "hex(b):" is type 11.
        std::uint32_t type = e_regtypeBinary;
        std::string_view data = rest.substr(3);
        if (!data.empty() && data.front() == '(') {
            const std::size_t close = data.find(')');
            const auto number =
                close == std::string_view::npos ? std::nullopt : parseHex(data.substr(1, close - 1), 8);
            if (!number) {
                error(index, "hex(n) needs a hexadecimal type number");
                return std::nullopt;
            }
            type = *number;
            // What is left should start with the ':', as it does for plain "hex:", so both forms
            // share the check below.
            data = data.substr(close + 1);
        }
        if (data.empty() || data.front() != ':') {
            error(index, "expected ':' after hex");
            return std::nullopt;
        }
        std::string bytes;
        if (!parseHexList(index, data.substr(1), bytes, next)) {
            return std::nullopt;
        }
        return toValue(index, type, std::move(bytes));
    }

    // The byte list of the hex value that starts on line `first`, from `s` on; reports what is wrong.
    bool parseHexList(std::size_t first, std::string_view s, std::string& bytes, std::size_t& next)
    {
        std::size_t at = first;  // the line that `s` is part of
        // Tells whether the last thing read was a comma. It decides if the data may end, if a '\'
        // may continue it and if another byte may follow.
        bool afterComma = false;
        // Names the line where the trouble is and, when that is a continuation line, also the line
        // where the value began. Returns false so that callers can return its result directly.
        const auto fail = [&](std::size_t lineIndex, const std::string& what) {
            error(lineIndex, at == first
                                 ? what
                                 : what + " (in the hex value of line " + std::to_string(first + 1) + ")");
            return false;
        };
        for (;;) {
            s = trimLeft(s);
            if (s.empty() || s.front() == ';') {
                // The end of the line completes the data unless a comma promised more. "hex:" with
                // nothing after it passes and gives an empty value.
                if (afterComma) {
                    return fail(at,
                                "hex data ends with ',' (it goes on on the next line only after \",\\\")");
                }
                next = at + 1;
                return true;
            }
            if (s.front() == '\\') {
                if (!afterComma) {
                    return fail(at, "'\\' without ',' before it in hex data");
                }
                if (!atLineEnd(s.substr(1))) {
                    return fail(at, "text after the '\\' that continues hex data");
                }
                // Moves on at least one line, then past comment lines inside the wrapped value.
                do {
                    ++at;
                } while (at < lines_.size() && isComment(lines_[at]));
                // Set before the new line is examined. If it is blank or starts another statement,
                // the value fails but that line is still read by `parseLine`.
                next = at;
                if (at == lines_.size()) {
                    // Steps back to the last real line so that the error names a line that exists.
                    --at;
                    return fail(at, "the file ends where hex data should go on");
                }
                s = trimLeft(lines_[at]);
                if (s.empty()) {
                    return fail(at, "blank line where hex data should go on");
                }
                if (s.front() == '\\') {
                    // This line is used up here, because as a statement of its own it would be
                    // reported again.
                    next = at + 1;
                    return fail(at, "line holding only '\\' where hex data should go on");
                }
                // The cast is needed because `isxdigit` is undefined for negative `char` values,
                // which bytes of UTF-8 text can be. A line such as "Name"=dword:1 stops the hex
                // value here and is then parsed normally.
                if (!std::isxdigit(static_cast<unsigned char>(s.front()))) {
                    // A new statement: it is read as one.
                    return fail(at, "expected hex bytes where hex data should go on");
                }
                next = at + 1;
                // `afterComma` stays true across the line change, so the first byte of the new
                // line counts as following the comma.
                continue;
            }
            const std::size_t end = std::min(s.find_first_of(", \t;\\"), s.size());
            const auto byte = parseHex(s.substr(0, end), 2);
            // Fails on a token that is not one or two hex digits, including the empty one in
            // "01,,02", and on a byte after another without a comma, as in "01 02". The rest of
            // this line is given up.
            if (!byte || (!afterComma && !bytes.empty())) {
                next = at + 1;
                return fail(at, bytes.empty() || afterComma
                                    ? "bad byte \"" + std::string(s.substr(0, end)) + "\" in hex data"
                                    : "expected ',' between the bytes of hex data");
            }
            bytes.push_back(static_cast<char>(*byte));
            // Blanks are allowed on both sides of the comma, so "01 , 02" reads as two bytes.
            s = trimLeft(s.substr(end));
            afterComma = !s.empty() && s.front() == ',';
            if (afterComma) {
                s.remove_prefix(1);
            }
        }
    }

    // Text types are stored as text: UTF-16LE in version 5 files, single bytes in REGEDIT4 files. Every
    // byte is kept, those after an embedded NUL too; only the terminator goes (one NUL, two for the list
    // of a REG_MULTI_SZ).
    std::optional<RegValue> toValue(std::size_t index, std::uint32_t type, std::string bytes)
    {
        // Types other than the three text ones keep their bytes exactly, with no decoding and no
        // terminator removed.
        if (type != e_regtypeSz && type != e_regtypeExpandSz && type != e_regtypeMultiSz) {
            return RegValue(type, std::move(bytes));
        }
        std::string text;
        if (format_ == e_regfmtVersion5) {
            if (!decodeUtf16(bytes, false, text)) {
                error(index, "hex(" + std::to_string(type) + ") text is not valid UTF-16");
                return std::nullopt;
            }
        } else {
            // Also taken when the header was not recognised: the bytes are then kept as they are.
            text = std::move(bytes);
        }
        // The lengths are given explicitly because a view made from a plain literal would stop at
        // its first NUL and be empty.
        const std::string_view ends =
            type == e_regtypeMultiSz ? std::string_view("\0\0", 2) : std::string_view("\0", 1);
        // In a version 5 file, hex(1) data 61,00,62,00,00,00 decodes to "ab" plus one NUL and is
        // stored as "ab". A list "a\0b\0\0" is stored as "a\0b". `writeValue` puts these
        // terminators back.
        if (text.size() >= ends.size() && text.compare(text.size() - ends.size(), ends.size(), ends) == 0) {
            text.resize(text.size() - ends.size());
        } else if (!text.empty() && text.back() == '\0') {
            text.pop_back();
        }
        return RegValue(type, std::move(text));
    }

    RegFileFormat& format_;
    std::vector<std::string>& errors_;
    EntrySink& sink_;
    // Views into the text given to `run`, valid as long as that text is.
    std::vector<std::string_view> lines_;
    // True while the last key line was a good "[path]"; values are accepted only then.
    bool keyValid_ = false;
};

// The counterpart of `parseQuoted`: a\b becomes "a\\b". Line breaks have no escape, so
// `writeValue` keeps text with them away from here.
std::string quote(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (c == '\\' || c == '"') {
            out.push_back('\\');
        }
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

// `line` arrives holding the name and type prefix, which counts toward the width. Empty data
// writes just that prefix and a line end.
void writeHex(std::string& out, std::string line, std::string_view bytes)
{
    static constexpr char DIGITS[] = "0123456789abcdef";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Unsigned, because shifting a negative `char` would give an index outside `DIGITS`.
        const auto b = static_cast<std::uint8_t>(bytes[i]);
        line.push_back(DIGITS[b >> 4]);
        line.push_back(DIGITS[b & 0xF]);
        if (i + 1 < bytes.size()) {
            line.push_back(',');
            // Breaks come right after a comma with more bytes to follow, which is the one place
            // where the parser accepts a '\'. A full continuation line has 2 blanks and 25 bytes
            // of 3 characters, 77 in total, before the '\'.
            if (line.size() > HEX_LINE_WIDTH) {
                out += line;
                out += "\\";
                out += CRLF;
                line = "  ";
            }
        }
    }
    out += line;
    out += CRLF;
}

void writeValue(std::string& out, const std::string& name, const RegValue& value)
{
    std::string line = name.empty() ? std::string("@") : quote(name);
    line.push_back('=');
    const std::string& data = value.data();
    // A line break would cut the quoted text in two, and NUL has no quoted form, so such strings
    // are written as hex(1) further down. The length 3 is needed to include the NUL in the search
    // set.
    const bool plainText = data.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
    if (value.type() == e_regtypeSz && plainText) {
        out += line + quote(data) + std::string(CRLF);
        return;
    }
    if (const auto number = value.asDword()) {
        char digits[9] = {};
        const auto result = std::to_chars(digits, digits + 8, *number, 16);
        const std::size_t len = static_cast<std::size_t>(result.ptr - digits);
        // Pads to 8 digits: 10 gives "a", one character, so 7 zeros go before it and the result is
        // dword:0000000a.
        out += line + "dword:" + std::string(8 - len, '0') + std::string(digits, len) + std::string(CRLF);
        return;
    }
    if (value.type() == e_regtypeBinary) {
        writeHex(out, line + "hex:", data);
        return;
    }
    // The type is written in hexadecimal because `parseHexValue` reads it that way; type 11
    // becomes hex(b).
    char type[9] = {};
    const auto result = std::to_chars(type, type + 8, value.type(), 16);
    line += "hex(" + std::string(type, result.ptr) + "):";
    if (value.isText()) {
        // Restores the terminators that `toValue` removes. The list "a\0b" is written as
        // 61,00,62,00,00. An empty list gets a single NUL, which reads back as empty.
        std::string bytes = data;
        bytes.push_back('\0');
        if (value.type() == e_regtypeMultiSz && !data.empty()) {
            bytes.push_back('\0');
        }
        writeHex(out, std::move(line), bytes);
    } else {
        writeHex(out, std::move(line), data);
    }
}

// Writes a key's own values before descending, because the reader assigns values to the last key
// line above them; a sub-key written in between would take them over. Recursion goes as deep as
// the tree.
void writeKey(std::string& out, const RegKey& key, const std::string& path)
{
    out += "[" + path + "]" + std::string(CRLF);
    for (const auto& [name, value] : key.values()) {
        writeValue(out, name, value);
    }
    out += CRLF;
    for (const auto& [name, sub] : key.subKeys()) {
        writeKey(out, *sub, path + "\\" + sub->name());
    }
}

}  // namespace

bool RegFile::isRootKeyName(std::string_view name)
{
    for (const std::string_view root : ROOT_KEYS) {
        if (regNameEqual(root, name)) {
            return true;
        }
    }
    return false;
}

namespace {

// Chooses the decoding by the byte-order mark, then runs the parser with the caller's sink.
// Without a mark the bytes are taken as they are.
void parseInto(std::string_view bytes, RegFileFormat& format, std::vector<std::string>& errors,
               EntrySink& sink)
{
    std::string decoded;
    std::string_view text = bytes;
    const auto starts = [&](std::string_view bom) { return bytes.substr(0, bom.size()) == bom; };
    if (starts("\xFF\xFE") || starts("\xFE\xFF")) {
        // A decoding failure is recorded but does not stop the reading: the text decoded before
        // the bad spot is still parsed, so its statements are kept.
        if (!decodeUtf16(bytes.substr(2), starts("\xFE\xFF"), decoded)) {
            errors.push_back("the file is not valid UTF-16 text past its first " +
                             std::to_string(decoded.size()) + " characters");
        }
        // `decoded` is declared outside this block because the parser's lines point into it until
        // `run` returns.
        text = decoded;
    } else if (starts("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    Parser(format, errors, sink).run(text);
}

}  // namespace

RegFileContent RegFile::parse(std::string_view bytes)
{
    RegFileContent content;
    ListSink sink(content.entries);
    parseInto(bytes, content.format, content.errors, sink);
    return content;
}

// Statements take effect while the text is being read, so an error further down does not undo
// earlier changes. The result stays `e_regfmtUnknown` when no supported header is found.
RegFileFormat RegFile::load(std::string_view bytes, RegKey& root, std::vector<std::string>& errors)
{
    RegFileFormat format = e_regfmtUnknown;
    TreeSink sink(root);
    parseInto(bytes, format, errors, sink);
    return format;
}

bool RegFile::apply(const std::vector<RegFileEntry>& entries, RegKey& root)
{
    bool changed = false;
    // The values of one [key] follow each other: find their key once.
    const std::string* lastPath = nullptr;
    RegKey* lastKey = nullptr;
    for (const RegFileEntry& entry : entries) {
        if (entry.kind == RegFileEntry::e_regentrySetValue) {
            // Compares the path text, not the address, since entries carry their own copies of the
            // path.
            if (lastPath == nullptr || *lastPath != entry.key) {
                lastKey = &root.createKey(entry.key);
                lastPath = &entry.key;
            }
            // The call stands before `|| changed` on purpose: the other way round,
            // short-circuiting would skip the work once something had changed.
            changed = lastKey->setValue(entry.name, entry.value) || changed;
            continue;
        }
        // Another kind of statement may delete the remembered key, so the next value looks its key
        // up again.
        lastPath = nullptr;
        switch (entry.kind) {
        case RegFileEntry::e_regentryKey:
            // Looked up first so that a key that exists already does not count as a change.
            if (root.findKey(entry.key) == nullptr) {
                root.createKey(entry.key);
                changed = true;
            }
            break;
        case RegFileEntry::e_regentryDeleteKey:
            changed = root.removeKey(entry.key) || changed;
            break;
        case RegFileEntry::e_regentrySetValue:
            break;
        case RegFileEntry::e_regentryDeleteValue:
            // Uses `findKey`, so deleting a value below a missing key does not create that key.
            if (RegKey* key = root.findKey(entry.key)) {
                changed = key->removeValue(entry.name) || changed;
            }
            break;
        }
    }
    return changed;
}

std::string RegFile::format(const RegKey& key, const std::string& path)
{
    std::string out(HEADER_REGEDIT4);
    out += CRLF;
    out += CRLF;
    writeKey(out, key, path);
    return out;
}

// The root has no path of its own: its sub-keys start the paths, and values held directly by the
// root are not written.
std::string RegFile::formatAll(const RegKey& root)
{
    std::string out(HEADER_REGEDIT4);
    out += CRLF;
    out += CRLF;
    for (const auto& [name, hive] : root.subKeys()) {
        writeKey(out, *hive, hive->name());
    }
    return out;
}
