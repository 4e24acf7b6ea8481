#pragma once

#include "qtx2gui/source/ui/pagesdialogs/CEditValidation.h"

#include <string>

// An edit for text of at most `maxChars` characters (0: any length) without `invalidChars`.
class CAlphanumericEdit : public CEditValidation, public CEditValidation::AlphanumericBehavior {
public:
    explicit CAlphanumericEdit(int maxChars = 0, const std::string& invalidChars = std::string());

    using CEditValidation::adjust;
    using CEditValidation::AlphanumericBehavior::getValidText;

protected:
    CEditValidation::Behavior* behavior() override { return this; }
};
