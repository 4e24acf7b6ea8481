/*
 * Reads a locale's number symbols through a temporary C locale object, leaving the process's own
 * locale untouched. Both public calls go through read(), where an empty name selects the
 * environment's locale.
 */
#include "qtx2gui/platform/window/LocaleInfo.h"

#include "qtx2gui/platform/window/Utf.h"

#include <langinfo.h>
#include <locale.h>

namespace {

std::string firstChar(const char* s, const std::string& fallback)
{
    // An empty entry, such as the "C" locale's THOUSEP, keeps the default.
    if (s == nullptr || *s == '\0')
        return fallback;
    const std::u32string u = utf8ToUtf32(s);
    return u.empty() ? fallback : utf32ToUtf8(u.substr(0, 1));
}

NumberSymbols read(const char* name)
{
    NumberSymbols symbols;
    locale_t loc =
        newlocale(LC_NUMERIC_MASK | LC_MONETARY_MASK | LC_CTYPE_MASK, name, static_cast<locale_t>(nullptr));
    if (loc == static_cast<locale_t>(nullptr))
        return symbols;
    // The langinfo strings belong to loc, so they are copied out before freelocale.
    symbols.decimal = firstChar(nl_langinfo_l(RADIXCHAR, loc), symbols.decimal);
    symbols.group = firstChar(nl_langinfo_l(THOUSEP, loc), symbols.group);
    symbols.negativeSign = firstChar(nl_langinfo_l(NEGATIVE_SIGN, loc), symbols.negativeSign);
    freelocale(loc);
    return symbols;
}

}  // namespace

NumberSymbols userNumberSymbols()
{
    return read("");
}

NumberSymbols numberSymbolsOf(const char* localeName)
{
    return read(localeName != nullptr ? localeName : "C");
}
