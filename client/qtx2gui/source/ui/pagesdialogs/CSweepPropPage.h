#pragma once

#include "qtx2gui/source/ui/pagesdialogs/CMyPropPage.h"

class SpectralOpts;

// The base of the spectral search sheet's own pages: a page that knows its option record (held by the
// derived page), which the sheet loads and saves with the others.
class CSweepPropPage : public CMyPropPage {
public:
    CSweepPropPage() = default;
    CSweepPropPage(SpectralOpts* p_opts, UINT templateId, UINT captionId)
        : CMyPropPage(templateId, captionId), p_opts_(p_opts)
    {}

    SpectralOpts* getOpts() { return p_opts_; }

protected:
    // The common ending of the pages' initialisation: unmodified once the notifications raised while
    // filling the controls have been handled, and initialised.
    void endInit()
    {
        setModified(FALSE);
        postSetModified(FALSE);
        initialize(TRUE);
    }

private:
    SpectralOpts* p_opts_ = nullptr;
};
