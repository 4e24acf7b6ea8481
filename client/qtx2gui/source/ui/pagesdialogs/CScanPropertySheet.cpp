/*
 * Runs a modal sheet over two copies of the tracking configuration: the first three pages edit
 * workCfg_ in place, and savedCfg_ changes only when a whole apply has succeeded. DoModal starts
 * each showing from savedCfg_. OK and Apply both go through apply(), which collects the input,
 * runs the owner's check, applies the modified pages, copies workCfg_ to savedCfg_, stores it and
 * posts a command to the owner. The pages' modified flags steer all of this, since a page that is
 * not marked is passed over.
 */
#include "qtx2gui/source/ui/pagesdialogs/CScanPropertySheet.h"

#include <cstdio>

#include "qtx2gui/platform/window/MessageBox.h"
#include "qtx2gui/qtxcomm/QTXMngr.h"
#include "qtx2gui/source/regopts/ConfigRecord.h"
#include "qtx2gui/source/regopts/Persistent.h"
#include "qtx2gui/source/ui/pagesdialogs/CAvgPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CDeembedPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CFreeRunPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CStdFreqPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CTriggerPage.h"
#include "qtx2gui/source/ui/pagesdialogs/PageMessages.h"
#include "qtx2gui/source/ui/pagesdialogs/StdTrackingStrings.h"

namespace {
constexpr const char* CAPTION = "Standard Tracking Mode Configuration";
}

CScanPropertySheet::CScanPropertySheet() : CPropertySheet(CAPTION, nullptr, 0)
{
    registerHandlers();
}

// The start page is also kept in firstPage_, because OnInitDialog shows page 0 first and then has
// to find its way back to the requested one.
CScanPropertySheet::CScanPropertySheet(const std::string& caption, CWnd* parent, UINT selectPage)
    : CPropertySheet(caption, parent, selectPage), firstPage_(static_cast<int>(selectPage))
{
    registerHandlers();
}

CScanPropertySheet::CScanPropertySheet(UINT captionId, CWnd* parent, UINT selectPage)
    : CPropertySheet(captionId, parent, selectPage), firstPage_(static_cast<int>(selectPage))
{
    registerHandlers();
}

CScanPropertySheet::~CScanPropertySheet()
{
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
    // The sheet forgets every page first (the system page belongs to the connection manager and may be gone).
    for (CMyPropPage* page : p_propPages_)
        RemovePage(page);
    // Only slots 0 to 4 are deleted, as these pages were made by createOwnPage; the system page
    // was handed in and stays its owner's.
    for (int i = 0; i < e_pageSystem; ++i) {
        delete p_propPages_[i];
        p_propPages_[i] = nullptr;
    }
}

void CScanPropertySheet::registerHandlers()
{
    onCommand(ID_APPLY_NOW, [this] { apply(); });
    // OK closes with the Cancel result: the owner acts on the posted apply command only.
    onCommand(IDOK, [this] {
        if (apply())
            EndDialog(IDCANCEL);
    });
}

// The first three pages get a pointer to workCfg_, so their edits land in the sheet's working copy
// at once and the sheet must outlive them. The free-run and trigger pages get no configuration.
CMyPropPage* CScanPropertySheet::createOwnPage(int slot)
{
    switch (slot) {
    case e_pageFreq:
        return new CStdFreqPage(&workCfg_);
    case e_pageAvg:
        return new CAvgPage(&workCfg_);
    case e_pageDeembed:
        return new CDeembedPage(&workCfg_);
    case e_pageFreeRun:
        return new CFreeRunPage;
    case e_pageTrigger:
        return new CTriggerPage;
    default:
        return nullptr;
    }
}

void CScanPropertySheet::addPages(CMyPropPage* systemPage)
{
    // An own page that already exists is kept, so its pointer is not overwritten and lost.
    for (int i = 0; i < e_pageSystem; ++i)
        if (p_propPages_[i] == nullptr)
            p_propPages_[i] = createOwnPage(i);
    p_propPages_[e_pageSystem] = systemPage;
    for (CMyPropPage* page : p_propPages_)
        if (page != nullptr)
            AddPage(page);
}

CMyPropPage* CScanPropertySheet::getPage(int index) const
{
    return index >= 0 && index < NUM_PAGES ? p_propPages_[index] : nullptr;
}

void CScanPropertySheet::activateSlot(int slot)
{
    if (CMyPropPage* page = getPage(slot))
        SetActivePage(page);
}

// Writes savedCfg_, not workCfg_, so the caller must have copied the working configuration over
// first. An exception from the store is reported as false, like a refused save.
bool CScanPropertySheet::save()
{
    try {
        Persistent store;
        savedCfg_.toProps(store.getProperties());
        return store.saveProperties(SECTION);
    } catch (const std::exception&) {
        return false;
    }
}

void CScanPropertySheet::load()
{
    try {
        ConfigRecord record;
        record.load(savedCfg_);
        tellOutOfRange(record);
    } catch (const std::exception&) {
        // A damaged section leaves the configuration as it was.
    }
    // This also runs after a failed read, so unsaved edits in workCfg_ are dropped either way. It
    // must come before the reloads, because the pages read through their pointers to workCfg_.
    workCfg_ = savedCfg_;
    if (CMyPropPage* page = getPage(e_pageDeembed))
        page->reload();
    if (CMyPropPage* page = getPage(e_pageAvg))
        page->reload();
}

INT_PTR CScanPropertySheet::DoModal()
{
    // Edits left over from an earlier showing that was cancelled are thrown away here, and the
    // flags below are cleared to match.
    workCfg_ = savedCfg_;
    checkedWithoutApply_ = false;
    for (CMyPropPage* page : p_propPages_) {
        if (page == nullptr)
            continue;
        page->setApplyCommand(ID_SCAN_SHEET_APPLIED);
        page->setModified(FALSE);
        page->setApplied(FALSE);
        page->setLimits(*getReceiverLimits());
    }
    return CPropertySheet::DoModal();
}

BOOL CScanPropertySheet::OnInitDialog()
{
    // The frequency page's window is made first whatever page opens: every apply applies it again.
    if (GetPageCount() == 0)
        return FALSE;
    SetActivePage(0);
    // The index counts added pages, not slots. With no system page there are five pages, so a
    // request for 5 fails the test and page 0 stays in front.
    if (firstPage_ > 0 && firstPage_ < GetPageCount())
        SetActivePage(firstPage_);
    return TRUE;
}

BOOL CScanPropertySheet::isModified()
{
    for (CMyPropPage* page : p_propPages_)
        if (page != nullptr && page->isModified())
            return TRUE;
    return FALSE;
}

void CScanPropertySheet::update()
{
    if (auto* page = dynamic_cast<CDeembedPage*>(getPage(e_pageDeembed)))
        page->syncProbe();
}

// An unmodified page counts as applied and is not touched, so a caller that wants a page applied
// again must mark it first. On a refusal the page is brought to the front and stays marked, which
// lets the next apply try it again.
BOOL CScanPropertySheet::applyPage(CMyPropPage* page)
{
    if (page == nullptr)
        return FALSE;
    if (!page->isModified())
        return TRUE;
    if (CWnd* control = page->validate()) {
        SetActivePage(page);
        control->SetFocus();
        return FALSE;
    }
    if (page->apply() != TRUE) {
        SetActivePage(page);
        return FALSE;
    }
    page->setModified(FALSE);
    page->setApplied(TRUE);
    return TRUE;
}

// A rehearsal of the apply that stops at the first refusal, so that the owner's question is asked
// only when the pages are ready.
BOOL CScanPropertySheet::checkPages()
{
    // The frequency page is applied again after every other page: checked whenever anything changed.
    for (int slot = 0; slot < NUM_PAGES; ++slot) {
        CMyPropPage* page = p_propPages_[slot];
        if (page == nullptr || (!page->isModified() && slot != e_pageFreq))
            continue;
        if (CWnd* control = page->validate()) {
            SetActivePage(page);
            control->SetFocus();
            return FALSE;
        }
        if (!page->checkApply()) {
            SetActivePage(page);
            return FALSE;
        }
    }
    return TRUE;
}

BOOL CScanPropertySheet::apply()
{
    CPropertyPage* active = GetActivePage();
    if (active == nullptr)
        return FALSE;
    active->UpdateData(TRUE);
    if (applyCheck_ && isModified()) {
        if (!checkPages())
            return FALSE;
        // A page whose checks took back all it held (a value it does not take) leaves nothing to ask about.
        if (isModified()) {
            if (!applyCheck_())
                return FALSE;
            // Stays set if a page refuses below or the store fails; only a completed apply or the
            // next DoModal clears it.
            checkedWithoutApply_ = true;
        }
    }
    CMyPropPage* freqPage = getPage(e_pageFreq);
    bool changed = false;
    bool freqApplied = false;
    BOOL ok = TRUE;
    // If only the averaging page is marked, the first pass skips slot 0, applies slot 1 and then
    // the frequency page. The second pass finds work only if an apply or reload marked a page
    // again, for instance one in a slot already passed.
    for (int pass = 0; pass < 2 && ok; ++pass) {
        for (int slot = 0; slot < NUM_PAGES && ok; ++slot) {
            CMyPropPage* page = p_propPages_[slot];
            if (page == nullptr || !page->isModified())
                continue;
            changed = true;
            ok = applyPage(page);
            if (slot == e_pageFreq) {
                freqApplied = freqApplied || ok;
                continue;
            }
            if (ok && freqPage != nullptr) {
                // applyPage skips unmarked pages, so the frequency page is marked to force it
                // through again with the configuration the other page has just changed.
                freqPage->setModified(TRUE);
                ok = applyPage(freqPage);
                freqApplied = freqApplied || ok;
                page->reload();
            }
        }
    }
    // The frequency page may have raised the free-run display rate: the free-run page reads it again,
    // only after an apply that succeeded (a refused one keeps what the user typed there).
    if (freqApplied && ok)
        if (CMyPropPage* freeRun = getPage(e_pageFreeRun))
            freeRun->reload();
    // With nothing modified this returns TRUE without storing or posting, so OK simply closes the
    // sheet.
    if (!changed || !ok)
        return ok;
    const StdCfgObj previous(savedCfg_);
    savedCfg_ = workCfg_;
    if (!save()) {
        savedCfg_ = previous;
        char text[256];
        std::snprintf(text, sizeof(text), SAVE_FAILED_TEXT, SECTION);
        ::MessageBox(this, text, AfxGetAppName(), MB_OK | MB_ICONWARNING);
        // The applied pages have lost their marks by now. Without this one, a second try would
        // find nothing changed and return TRUE without saving the edits still held in workCfg_.
        if (freqPage != nullptr)
            freqPage->setModified(TRUE);
        return FALSE;
    }
    CWnd* owner = GetParent();
    if (owner == nullptr)
        owner = AfxGetMainWnd();
    if (owner != nullptr)
        owner->PostMessage(WM_COMMAND, ID_SCAN_SHEET_APPLIED, 0);
    checkedWithoutApply_ = false;
    return TRUE;
}
