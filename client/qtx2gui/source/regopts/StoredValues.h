#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "qtx2gui/source/regopts/ValueRange.h"

class RegKey;

// Every value the program keeps in its profile, with the range it is taken in. Each record declares the
// values of its section beside its load and save (its `storedValues`), with the ranges its page checks what
// the user types with, or, for a value no page edits, the range of what reads it (an index into a list, a
// count that sizes memory, a time that goes into a field of the receiver's). The catalogue gathers those
// declarations; a recalled setup is checked value by value against it, so that a word where a number is
// kept, or a number outside its range, refuses the setup whole. A value or section the catalogue does not
// know (one kept by another version or installation) is read by nothing and recalled as it is.

enum StoredKind {
    e_storedWhole,  // a whole number: a profile integer, or a whole number's text in a property bag
    e_storedReal,  // a number with decimals, kept as text
    e_storedFlag,  // a profile integer 0 or 1; in a property bag the text "true" or "false"
    e_storedText,  // any text: a name, a folder, a list that its record reads and checks itself
    e_storedBinary  // bytes the window layer keeps (a bar layout)
};

struct StoredValue {
    std::string key;  // as stored; "#" stands for a decimal number (a condition, a segment, a line)
    StoredKind kind = e_storedText;
    ValueRange whole{};  // e_storedWhole
    RealRange real{};  // e_storedReal
    const char* page = "";  // e_storedFlag: the page and the value's name, for the refusal
    const char* what = "";
};

StoredValue wholeValue(std::string key, const ValueRange& range);
StoredValue realValue(std::string key, const RealRange& range);
StoredValue flagValue(std::string key, const char* page, const char* what);
StoredValue textValue(std::string key);
StoredValue binaryValue(std::string key);

// The values of one section: its own and, for a record kept as a property bag, the names of the bag's lines
// ("NumProps" and "P1" to "Pn" hold them).
struct StoredSection {
    std::string name;  // the record's section name; "#" stands for a decimal number
    bool perInstance = true;  // below the instance number's key ("0\ConnOpts"); else below the program's key
    std::vector<StoredValue> values;
    std::vector<StoredValue> bag;
};

// Every section the program stores, from the records' own declarations.
const std::vector<StoredSection>& storedCatalogue();

// The catalogue's declaration of a value of a section (the section as stored below the instance key, or an
// unprefixed one); null when the program stores no such value. `inBag` looks among a bag's names.
const StoredValue* findStoredValue(const std::string& section, bool perInstance, const std::string& key,
                                   bool inBag);

// The number a stored text holds entirely, read as the records store it (blanks around allowed; decimals in
// the "C" locale, whatever the user's); nothing for a word, a whole number beyond 64 bits or a value that is
// not finite.
std::optional<int64_t> storedWholeOf(const std::string& text);
std::optional<double> storedRealOf(const std::string& text);
// True when the value is in the range as the value's record keeps it: a float rounds a value just past an end
// of its range onto it.
bool storedRealHolds(const RealRange& range, double value);
// The range of a declared whole number or flag (0 to 1, named with the flag's page and name).
ValueRange storedWholeRange(const StoredValue& declared);

// Why a setup holding the program's key `app` (the key "Software\Marn\QTX2_GUI" as the setup file has it) is
// refused: its first value that the catalogue declares and that is kept as another kind (a word where a
// number is kept), named with its page and what is stored (e_checkKinds); with e_checkRanges also its first
// number outside its range, named with its page, the number and the range. Empty when every value is taken.
// What the catalogue does not declare is taken whatever it holds, since nothing reads it: a value of the
// program's key or of an instance's key, a section the program does not keep (an unknown name, or an
// instance number past the last), a key below a section, a value a section does not declare, and a line of a
// property bag whose name the bag does not declare.
// A recall checks the kinds first, then the rules of the pages (which name a value in the page's own words
// and check values that depend on one another), then every range.
enum StoredCheck { e_checkKinds, e_checkRanges };
std::string storedValuesRefusal(const RegKey& app, StoredCheck check);
