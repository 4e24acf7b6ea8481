/*
 * Joins an edit to its number rules: the object passes itself to its NumericBehavior base as the
 * edit model those rules work on.
 */
#include "qtx2gui/source/ui/pagesdialogs/CNumericEdit.h"

CNumericEdit::CNumericEdit(int maxWholeDigits, int maxDecimalPlaces)
    : CNumericEdit(maxWholeDigits, maxDecimalPlaces, userNumberSymbols())
{}

CNumericEdit::CNumericEdit(int maxWholeDigits, int maxDecimalPlaces, const NumberSymbols& symbols)
    : CEditValidation(),
      CEditValidation::NumericBehavior(static_cast<EditModel*>(this), maxWholeDigits, maxDecimalPlaces,
                                       symbols, this)
{}
