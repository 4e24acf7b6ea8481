/*
 * CEditValidation is constructed first, so the behavior receives a pointer to an already built
 * EditModel base.
 */
#include "qtx2gui/source/ui/pagesdialogs/CAlphanumericEdit.h"

#include "qtx2gui/platform/window/Utf.h"

CAlphanumericEdit::CAlphanumericEdit(int maxChars, const std::string& invalidChars)
    : CEditValidation(),
      CEditValidation::AlphanumericBehavior(static_cast<EditModel*>(this), maxChars,
                                            utf8ToUtf32(invalidChars))
{}
