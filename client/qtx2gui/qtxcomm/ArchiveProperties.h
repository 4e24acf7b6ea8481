// A property bag that writes itself into, and reads itself from, a line stream as one delimited block, so
// that a configuration's text properties can sit between other lines of a capture file:
//
//   #Archive properties : begin
//   #<header>                       when a header is given
//   #<asctime of now, 24 chars>     when the date is asked for
//   <name>=<value>                  one line per entry, in the bag's order
//   #Archive properties : end
//
// Lines of any length are written and read whole.
#pragma once

#include <string>

#include "common/util/Properties.h"

class ArchiveProperties : public Properties {
public:
    static constexpr const char* BEGIN_LINE = "#Archive properties : begin";
    static constexpr const char* END_LINE = "#Archive properties : end";

    ArchiveProperties();
    ~ArchiveProperties() override;

    using Properties::load;
    using Properties::store;
    // Writes the block; nothing for a null stream. IOExc when a line cannot be written.
    void store(OutputStream* p_ops, const char* header, bool withDate) override;
    // Cuts a line read from a comma-separated file: at the first "," followed by another "," the line ends
    // (the pair and what follows go); a "," that ends the line goes too; a single inner "," stays.
    virtual void trimLine(std::string& line);

protected:
    // Reads lines until the end line (any line containing it) or the end of the stream: each line is
    // trimmed (trimLine), split at "=" (the name before the first, the value up to the second), both
    // trimmed as text values are; an entry with a name is set. Lines before the block are read as entries
    // too, so the caller positions the stream at the block.
    void readLines(InputStream* p_ips, bool clearFirst) override;
};
