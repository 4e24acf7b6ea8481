// A tracking CSV file read back as the shell tests check it: its blocks, each opened by the revision header and
// its column header, with the harmonic-1 volts of every row (the tests give each event or run its own volts);
// rows and column headers that stand outside such a block are counted apart.
#pragma once

#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace shelltest {

struct TrkFile {
    std::vector<std::vector<int>> blocks;
    int strayRows = 0;  // a row under no column header, or one too short to hold the volts
    int strayHeaders = 0;  // a column header without the revision header before it

    // The rows of every block, in the file's order.
    std::vector<int> rows() const
    {
        std::vector<int> all;
        for (const auto& b : blocks)
            all.insert(all.end(), b.begin(), b.end());
        return all;
    }
};

// A file that cannot be read reads as one without blocks or stray lines.
inline TrkFile readTrk(const std::string& path)
{
    TrkFile file;
    std::ifstream in(path, std::ios::binary);
    bool revision = false;
    bool inBlock = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind("Firmware Rev", 0) == 0) {
            revision = true;
            inBlock = false;
        } else if (line.rfind("Step,", 0) == 0) {
            if (revision)
                file.blocks.emplace_back();
            else
                ++file.strayHeaders;
            inBlock = revision;
            revision = false;
        } else if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0])) && !revision) {
            std::vector<std::string> fields;
            std::istringstream row(line);
            for (std::string f; std::getline(row, f, ',');)
                fields.push_back(f);
            if (!inBlock || fields.size() < 6)
                ++file.strayRows;
            else
                file.blocks.back().push_back(static_cast<int>(std::lround(std::stod(fields[5]))));
        }
    }
    return file;
}

// The rows of every file under the folder (its sub-folders included) that the document titled `title` wrote:
// "<title>_<counter>.csv".
inline int rowsSavedFor(const std::string& folder, const std::string& title)
{
    int rows = 0;
    if (!std::filesystem::exists(folder))
        return 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file() && entry.path().filename().string().rfind(title + "_", 0) == 0)
            rows += static_cast<int>(readTrk(entry.path().string()).rows().size());
    }
    return rows;
}

}  // namespace shelltest
