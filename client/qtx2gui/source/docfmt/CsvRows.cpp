/*
 * Turns points into CSV rows and CSV lines back into fields and numbers. On the way out,
 * writePointRows asks a row function to append each point to a buffer and passes that buffer on in
 * large pieces. On the way in, splitFields separates a line and the parse functions accept a field
 * only as a whole number text. Nothing is kept between calls.
 */
#include "qtx2gui/source/docfmt/CsvRows.h"

#include <charconv>

#include "qtx2gui/source/docfmt/CsvText.h"

namespace csvrows {

void writePointRows(const DispDataBase& data, void (*appendRow)(std::string&, const SweepPoint&),
                    const std::function<void(const std::string&)>& write)
{
    // Rows go out in chunks, and the processor is never handed away per row: a sweep or record of a
    // capture that runs on is saved before the next one replaces it, also on a core shared with a busy
    // process, where each hand-off costs a whole time slice.
    constexpr size_t CHUNK_BYTES = 64 * 1024;
    std::string chunk;
    // The size is tested after a row is added, so the buffer can pass the limit by one row; the
    // extra 256 bytes let an ordinary row fit without a reallocation.
    chunk.reserve(CHUNK_BYTES + 256);
    for (int i = 0; i < data.getNumPoints(); ++i) {
        appendRow(chunk, data.getPoint(i));
        if (chunk.size() >= CHUNK_BYTES) {
            write(chunk);
            chunk.clear();
        }
    }
    // Writes the last partial chunk. With no points at all, write is not called.
    if (!chunk.empty())
        write(chunk);
}

void appendSweepRow(std::string& out, const SweepPoint& p)
{
    csvtext::appendInt(out, p.attnV);
    out += ',';
    csvtext::appendInt(out, p.attnI);
    out += ',';
    csvtext::appendUInt(out, p.x);
    // Nine columns in all, with the attenuations ahead of the frequency, unlike appendPointRow,
    // which puts them last.
    for (const double v : {p.voltage, p.current, p.phase, p.impedance, p.power, p.powerDbm}) {
        out += ',';
        csvtext::appendFixed(out, v);
    }
    out += "\r\n";
}

namespace {

// The fields after a point's first column: voltage, current, phase and the two attenuations.
void appendPointValues(std::string& out, const SweepPoint& p)
{
    // Each value brings its own leading comma, so callers write the first column without a
    // trailing one.
    for (const double v : {p.voltage, p.current, p.phase}) {
        out += ',';
        csvtext::appendFixed(out, v);
    }
    out += ',';
    csvtext::appendInt(out, p.attnV);
    out += ',';
    csvtext::appendInt(out, p.attnI);
    out += "\r\n";
}

}  // namespace

void appendPointRow(std::string& out, const SweepPoint& p)
{
    csvtext::appendUInt(out, p.x);
    appendPointValues(out, p);
}

void appendMicroseconds(std::string& out, uint32_t ns)
{
    csvtext::appendUInt(out, ns / 1000);
    unsigned fraction = ns % 1000;
    if (fraction == 0) {
        return;
    }
    int digits = 3;
    // Drops trailing zeros while digits keeps count of the decimals left. For 12050 ns the
    // fraction 50 becomes 5 with digits 2, and the padding below restores the lost zero: "12.05".
    // A zero fraction has already returned, otherwise this loop would not end.
    while (fraction % 10 == 0) {
        fraction /= 10;
        --digits;
    }
    out += '.';
    const std::string text = std::to_string(fraction);
    out.append(static_cast<size_t>(digits) - text.size(), '0');
    out += text;
}

void appendTimeRow(std::string& out, const SweepPoint& p)
{
    appendMicroseconds(out, p.x);
    appendPointValues(out, p);
}

std::vector<std::string> splitFields(const std::string& line)
{
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false;
    for (std::string::size_type i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c != '"') {
                field += c;
            } else if (i + 1 < line.size() && line[i + 1] == '"') {
                field += '"';
                ++i;
            } else {
                quoted = false;
            }
        } else if (c == ',') {
            fields.push_back(std::move(field));
            // A moved-from string has an unspecified value, so it is cleared before reuse.
            field.clear();
        } else if (c == '"' && field.empty()) {
            quoted = true;
        } else {
            field += c;
        }
    }
    // The last field has no comma after it, so it is added here; an empty line thus yields one
    // empty field.
    fields.push_back(std::move(field));
    return fields;
}

namespace {

// Removes spaces and tabs only; any other stray character stays and makes the number parsers fail.
std::string trimmed(const std::string& s)
{
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

}  // namespace

bool parseLong(const std::string& field, long long& out)
{
    const std::string s = trimmed(field);
    const char* b = s.data();
    const char* e = b + s.size();
    // from_chars ignores the locale and takes no leading plus sign. For "12x" it stores 12 before
    // the end test fails, so out counts only when the result is true.
    const auto r = std::from_chars(b, e, out);
    return !s.empty() && r.ec == std::errc() && r.ptr == e;
}

bool parseDouble(const std::string& field, double& out)
{
    const std::string s = trimmed(field);
    const char* b = s.data();
    const char* e = b + s.size();
    const auto r = std::from_chars(b, e, out);
    return !s.empty() && r.ec == std::errc() && r.ptr == e;
}

}  // namespace csvrows
