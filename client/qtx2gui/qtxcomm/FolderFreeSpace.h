// The free space on the disk of a capture folder, which the connection manager checks before a capture is
// saved there. Defined in a file of its own (FolderFreeSpace.cpp): a program that links a definition of its own
// has its folders hold the space that one tells.
#pragma once

#include <cstdint>
#include <string>

// Bytes available to the program on the disk of `folder`; false when they cannot be had.
bool folderFreeBytes(const std::string& folder, uint64_t& bytes);
