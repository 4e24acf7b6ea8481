// One rule for text from outside (the host's descriptions, a trigger text) that becomes part of a path.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pathcomp {

// The longest file or folder name the file systems take, in bytes.
constexpr std::size_t MAX_COMPONENT_BYTES = 255;

// The text as one file or folder name that stays where it is put and that any file system or share takes:
// - every byte that no name may hold is replaced by "_": the separators "/" and "\", NUL and the other
//   control characters, DEL, and : * ? " < > | (refused by Windows and SMB shares);
// - every byte that is not part of a valid UTF-8 character is replaced by "_";
// - a leading dot becomes "_" (so "." and ".." name no other folder and nothing is hidden), and so does
//   each trailing dot or space (Windows drops them, which would name another file);
// - the result is at most maxBytes bytes (at most MAX_COMPONENT_BYTES), cut before a whole UTF-8 character.
// A text that needs none of this comes back unchanged; an empty text stays empty.
std::string safePathComponent(std::string_view text, std::size_t maxBytes = MAX_COMPONENT_BYTES);

// True when the "/" path holds a "." or ".." component (one that could climb out of its folder).
bool hasDotComponent(std::string_view path);

}  // namespace pathcomp
