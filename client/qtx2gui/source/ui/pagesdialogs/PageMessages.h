#pragma once

#include <cstdint>
#include <string>

class CWnd;
class Persistent;

// The warnings of the configuration pages: a message box with the warning icon and the application's name
// as its title, owned by the page.
void showPageWarning(CWnd* p_owner, const std::string& text);

// A save the registry store refused is never silent: "Unable to save the settings (section %s)." with the
// record's section. Returns saved, so callers can write `if (!checkSaved(...)) return FALSE;`.
bool checkSaved(CWnd* p_owner, bool saved, const std::string& section);

// Each value the record's last load found outside its page's range and took a bound for, told once in the
// program's run as a warning that does not block (the value, its page and the bound taken), and then stored
// as the record holds it (Persistent::storeHeld), so that it is not told again at the next start.
void tellOutOfRange(const Persistent& record);

// The whole number at the start of a text as "%d" reads it (leading blanks, an optional sign, digits),
// saturated at the int range instead of wrapping. `ok` tells whether any digit was read.
int scanIntSaturated(const std::string& text, bool* p_ok = nullptr);
// A value made an int: truncated toward zero and saturated at the int range; 0 for not-a-number.
int saturateToInt(double value);
int saturateToInt(int64_t value);
