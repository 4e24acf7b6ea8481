#pragma once

#include "qtx2gui/source/ui/pagesdialogs/CEditValidation.h"

// An edit for decimal numbers: at most W whole digits and D decimal places, a leading negative
// sign when allowed (a negative W forbids it), the user's locale symbols.
class CNumericEdit : public CEditValidation, public CEditValidation::NumericBehavior {
public:
    CNumericEdit(int maxWholeDigits = 9, int maxDecimalPlaces = 4);
    // The same with given symbols (a locale other than the user's).
    CNumericEdit(int maxWholeDigits, int maxDecimalPlaces, const NumberSymbols& symbols);

    using CEditValidation::adjust;
    using CEditValidation::NumericBehavior::getDouble;
    using CEditValidation::NumericBehavior::getValidText;

protected:
    CEditValidation::Behavior* behavior() override { return this; }
};
