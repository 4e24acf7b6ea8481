// The texts of the host's hostile mode: what a broken or malicious tool controller could put in a text
// field, so that a client's handling of host text can be tried end to end.
#pragma once

#include <cstddef>
#include <string>

namespace hostile {

// A text of exactly `bytes` bytes (no NUL: the fields are C strings) made of path separators, "..",
// "<?>", format directives, CSV commas, quotes and line breaks, control characters and invalid UTF-8.
// `variant` picks where the pattern starts, so that successive texts differ; an odd variant holds no
// "<?>" (a description without the tool link's mark).
std::string text(std::size_t bytes, unsigned variant);

}  // namespace hostile
