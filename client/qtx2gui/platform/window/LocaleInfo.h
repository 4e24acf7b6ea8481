#pragma once

#include <string>

// The number symbols of a locale, each the first character (UTF-8) of the locale's entry.
struct NumberSymbols {
    std::string negativeSign = "-";
    std::string decimal = ".";
    std::string group = ",";
};

// The user's locale: LC_ALL, else LC_NUMERIC (LC_MONETARY for the negative sign), else LANG, as
// the environment holds them at the call. Missing entries keep the defaults above.
NumberSymbols userNumberSymbols();
// The symbols of a named locale ("C", "de_DE.UTF-8"); the defaults when it is not installed.
NumberSymbols numberSymbolsOf(const char* localeName);
