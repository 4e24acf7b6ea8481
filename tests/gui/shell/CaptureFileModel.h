// What a capture sequence acquired, and what the capture files on disk hold: the rule that every dataset is
// saved once or still held, that every block of rows starts with its own header and holds rows under it, that
// the rows of two runs never share a block nor those of two programs a file, and that a sweep or record is
// saved only whole.
#pragma once

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace seqtest {

// A tracking dataset as sent: the document (0 or 1, one per program), its run (each start) and, within a
// run, the trigger event it belongs to (the number of events that ended before it while auto-save was on:
// such an end closes its file when events go to separate files).
struct DatasetTag {
    int doc = 0;
    int run = 0;
    int event = 0;
    bool separateFiles = false;  // trigger events to separate files, as the run was started
};

// A sweep or time-domain record as sent: its points' x in the file's unit (Hz, microseconds).
struct CaptureTag {
    int doc = 0;
    int run = 0;
    bool td = false;
    std::vector<double> xs;
};

struct Violation {
    std::string kind;
    std::string detail;
};

// What a row of a capture file says, read once per file: its field count, the dataset ids its timestamp
// fields name (the Timestamp column's first), and a sweep or record row's x and voltage.
struct FileRow {
    int commas = 0;
    std::vector<uint32_t> ids;
    bool idInColumn = false;  // the first id stands under the header's Timestamp column
    bool point = false;
    double x = 0;
    double voltage = 0;
};

// One block of a capture file: a column header and the rows under it.
struct FileBlock {
    enum Kind { e_trk, e_sweep, e_td };
    Kind kind = e_trk;
    std::string header;
    int line = 0;
    std::vector<std::string> rows;
    std::vector<FileRow> facts;  // one per row
};

struct CaptureFile {
    std::vector<std::string> loose;  // rows above any header
    std::vector<FileBlock> blocks;
};

inline bool startsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

inline std::vector<std::string> splitFields(const std::string& line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    while (start < line.size()) {
        const size_t comma = line.find(',', start);
        fields.push_back(line.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return fields;
}

inline int commas(const std::string& line)
{
    int n = 0;
    for (char c : line)
        n += c == ',' ? 1 : 0;
    return n;
}

// The dataset id of a Timestamp field ("<id> <time>.<ms>"), 0 when the field is not one.
inline uint32_t timestampId(const std::string& field)
{
    const size_t space = field.find(' ');
    const size_t point = field.find('.', space == std::string::npos ? 0 : space);
    if (space == std::string::npos || space == 0 || point == std::string::npos || field.size() != point + 4)
        return 0;
    for (size_t i = 0; i < field.size(); ++i) {
        if (i != space && i != point && (field[i] < '0' || field[i] > '9'))
            return 0;
    }
    return static_cast<uint32_t>(std::strtoul(field.c_str(), nullptr, 10));
}

// The x and the voltage of a sweep row (AttnV, AttnI, Frequency, Voltage, ...) or a time-domain row (Time,
// Voltage, ...); false for a row that is not one.
inline bool pointRow(FileBlock::Kind kind, const std::vector<std::string>& fields, double& x, double& voltage)
{
    const size_t xAt = kind == FileBlock::e_sweep ? 2 : 0;
    if (fields.size() < xAt + 2 || fields[xAt].empty() || fields[xAt + 1].empty())
        return false;
    char* end = nullptr;
    x = std::strtod(fields[xAt].c_str(), &end);
    if (*end != '\0')
        return false;
    voltage = std::strtod(fields[xAt + 1].c_str(), &end);
    return *end == '\0';
}

// A tracking row is known by the dataset id of its Timestamp column, or, under the header of other
// columns, by any field of that form.
inline FileRow rowFacts(const FileBlock& block, const std::vector<std::string>& names, const std::string& row)
{
    FileRow facts;
    facts.commas = commas(row);
    const std::vector<std::string> fields = splitFields(row);
    if (block.kind != FileBlock::e_trk) {
        facts.point = pointRow(block.kind, fields, facts.x, facts.voltage);
        return facts;
    }
    for (size_t i = 0; i < names.size() && i < fields.size(); ++i) {
        if (names[i] == "Timestamp") {
            if (const uint32_t id = timestampId(fields[i]); id != 0) {
                facts.ids.push_back(id);
                facts.idInColumn = true;
            }
        }
    }
    for (const std::string& field : fields) {
        if (const uint32_t id = timestampId(field); id != 0)
            facts.ids.push_back(id);
    }
    return facts;
}

// The tracking export starts a block with three revision lines (the last one empty) and the column header;
// the sweep and time-domain exports start every store with their column header.
inline CaptureFile parseCaptureFile(const std::string& text)
{
    CaptureFile file;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    int revisionLines = 0;
    bool columnsNext = false;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (startsWith(line, "Firmware Rev")) {
            revisionLines = 2;
            continue;
        }
        if (revisionLines > 0) {
            --revisionLines;
            columnsNext = true;
            if (revisionLines == 1 || line.empty())
                continue;
        }
        FileBlock block;
        block.header = line;
        block.line = number;
        if (startsWith(line, "AttnV, AttnI, Frequency (Hz)")) {
            block.kind = FileBlock::e_sweep;
            file.blocks.push_back(block);
            columnsNext = false;
            continue;
        }
        if (startsWith(line, "Time (uSecs)")) {
            block.kind = FileBlock::e_td;
            file.blocks.push_back(block);
            columnsNext = false;
            continue;
        }
        if (columnsNext) {
            file.blocks.push_back(block);
            columnsNext = false;
            continue;
        }
        if (line.empty())
            continue;
        if (file.blocks.empty())
            file.loose.push_back(line);
        else
            file.blocks.back().rows.push_back(line);
    }
    for (FileBlock& block : file.blocks) {
        const std::vector<std::string> names = splitFields(block.header);
        for (const std::string& row : block.rows)
            block.facts.push_back(rowFacts(block, names, row));
    }
    return file;
}

inline bool isFolder(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

inline void listFiles(const std::string& dir, std::vector<std::string>& out)
{
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr)
        return;
    while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string path = dir + "/" + name;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
            listFiles(path, out);
        else
            out.push_back(path);
    }
    ::closedir(d);
}

// The rule over the capture files: every block's rows match its header and come from one run of one
// program; a file holds one program's rows (and, for a run that separates trigger events, one event's);
// each dataset is in one block at most; a sweep or record is saved whole. savedIds and savedCaptures
// receive where each dataset and capture was found.
class FileCheck {
public:
    FileCheck(const std::map<uint32_t, DatasetTag>& datasets, const std::map<uint32_t, CaptureTag>& captures)
        : datasets_(datasets), captures_(captures)
    {}

    // chosen: a file the user chose in Save As, which takes a capture's events together and may already hold
    // another program's blocks (Save As appends).
    void checkFile(const std::string& path, const CaptureFile& file, std::vector<Violation>& out,
                   bool chosen = false)
    {
        std::set<int> docs;
        std::map<std::pair<int, int>, std::set<int>> eventsByRun;
        FileBlock loose;
        for (const std::string& row : file.loose) {
            for (const uint32_t id : rowFacts(loose, {}, row).ids) {
                if (datasets_.count(id) != 0) {
                    out.push_back({"rows without a header",
                                   path + ": dataset " + std::to_string(id) + " stands above any header"});
                    break;
                }
            }
        }
        for (const FileBlock& block : file.blocks) {
            // A save writes a header only above rows of its own.
            if (block.rows.empty())
                out.push_back({"a header with no rows", path + " line " + std::to_string(block.line) +
                                                            (file.blocks.size() == 1 && file.loose.empty()
                                                                 ? ": the file holds nothing else"
                                                                 : ": a block without rows")});
            if (block.kind == FileBlock::e_trk)
                checkTrackingBlock(path, block, docs, eventsByRun, out);
            else
                checkCaptureBlock(path, block, docs, out);
        }
        if (docs.size() > 1 && !chosen)
            out.push_back({"rows of two programs in one file", path});
        for (const auto& [run, events] : eventsByRun) {
            if (events.size() > 1 && !chosen)
                out.push_back(
                    {"two trigger events in one file", path + " holds " + std::to_string(events.size()) +
                                                           " events of one run that saves each event "
                                                           "to its own file"});
        }
    }

    std::map<uint32_t, std::vector<std::string>> savedIds;
    std::map<uint32_t, std::vector<std::string>> savedCaptures;
    std::map<std::string, std::set<std::pair<int, int>>> runsByFile;  // (document, run) of the rows in a file

private:
    void checkTrackingBlock(const std::string& path, const FileBlock& block, std::set<int>& docs,
                            std::map<std::pair<int, int>, std::set<int>>& eventsByRun,
                            std::vector<Violation>& out)
    {
        const int columns = commas(block.header);
        const std::vector<std::string> names = splitFields(block.header);
        const bool stamped = std::find(names.begin(), names.end(), "Timestamp") != names.end();
        std::set<std::pair<int, int>> runs;
        bool foreign = false;

        for (const FileRow& row : block.facts) {
            uint32_t id = 0;
            for (const uint32_t candidate : row.ids) {
                if (id == 0 && datasets_.count(candidate) != 0)
                    id = candidate;
            }
            const auto it = datasets_.find(id);
            if (it == datasets_.end()) {
                foreign = true;
                continue;
            }
            const DatasetTag& tag = it->second;
            savedIds[id].push_back(path);
            runs.insert({tag.doc, tag.run});
            runsByFile[path].insert({tag.doc, tag.run});
            docs.insert(tag.doc);
            if (tag.separateFiles)
                eventsByRun[{tag.doc, tag.run}].insert(tag.event);
            if (row.commas != columns) {
                out.push_back({"a row that does not match its header",
                               path + " line " + std::to_string(block.line) + ": " + std::to_string(columns) +
                                   " columns in the header, " + std::to_string(row.commas) +
                                   " in the row of dataset " + std::to_string(id)});
            } else if (stamped != row.idInColumn) {
                // Other columns of as many fields: the row's timestamp stands elsewhere than its header's.
                out.push_back({"a row that does not match its header",
                               path + " line " + std::to_string(block.line) + ": the timestamp of dataset " +
                                   std::to_string(id) + " is not under the header's Timestamp column"});
            }
        }
        if (runs.size() > 1 || (foreign && !runs.empty())) {
            out.push_back(
                {"rows of two runs in one block", path + " block at line " + std::to_string(block.line) +
                                                      ": " + std::to_string(runs.size()) + " runs" +
                                                      (foreign ? " and rows of an earlier file" : "")});
        }
    }

    void checkCaptureBlock(const std::string& path, const FileBlock& block, std::set<int>& docs,
                           std::vector<Violation>& out)
    {
        std::set<uint32_t> ids;
        std::vector<double> xs;
        bool malformed = false;
        for (const FileRow& row : block.facts) {
            if (!row.point) {
                malformed = true;
                continue;
            }
            const double x = row.x;
            const double rounded = std::round(row.voltage);
            if (std::fabs(row.voltage - rounded) < 1e-6 && rounded >= 1 &&
                captures_.count(static_cast<uint32_t>(rounded)))
                ids.insert(static_cast<uint32_t>(rounded));
            else
                ids.insert(0);
            xs.push_back(x);
        }
        if (block.rows.empty())
            return;
        std::set<uint32_t> known;
        for (uint32_t id : ids) {
            if (id != 0)
                known.insert(id);
        }
        if (known.empty())
            return;  // a file this program did not write
        const char* what = block.kind == FileBlock::e_sweep ? "sweep" : "record";
        for (uint32_t id : known)
            docs.insert(captures_.at(id).doc);
        if (known.size() != 1 || ids.size() != 1 || malformed) {
            out.push_back({"a sweep or record saved not whole",
                           path + " block at line " + std::to_string(block.line) + ": rows of " +
                               std::to_string(ids.size()) + " captures under one header"});
            return;
        }
        const uint32_t id = *known.begin();
        const CaptureTag& tag = captures_.at(id);
        bool same = tag.xs.size() == xs.size();
        for (size_t i = 0; same && i < xs.size(); ++i)
            same = std::fabs(tag.xs[i] - xs[i]) <= 1e-6 * (1.0 + std::fabs(tag.xs[i]));
        if (!same) {
            out.push_back({"a sweep or record saved not whole",
                           path + " block at line " + std::to_string(block.line) + ": " + what + " " +
                               std::to_string(id) + " has " + std::to_string(xs.size()) + " of its " +
                               std::to_string(tag.xs.size()) + " points in order"});
            return;
        }
        savedCaptures[id].push_back(path);
    }

    const std::map<uint32_t, DatasetTag>& datasets_;
    const std::map<uint32_t, CaptureTag>& captures_;
};

inline std::string readWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace seqtest
