// The free space of a capture folder, as a test program has it. FolderFreeSpace.cpp, linked into a test program,
// defines folderFreeBytes for that whole program: what the file system tells (the program's own answer) until a
// test gives a query of its own (a disk that is full, one that fills between two checks).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace freespace {

// Bytes available on the disk of `folder`; false when they cannot be had.
using Query = std::function<bool(const std::string& folder, uint64_t& bytes)>;

// From now on the free space of a folder is what `query` answers (null: the file system's answer). Returns the
// query given before. On the thread that saves.
Query setQuery(Query query);

}  // namespace freespace
