// What the sweep display pages, the tracking view options' pages and the line section page take comes back as
// it was typed: each page's extremes (read from its controls where they have limits of their own: an edit's
// digits, decimals and sign, a list's entries) typed and applied, then the program started again from that
// profile (every record loaded afresh: nothing told, the same values held and shown), then the setup saved
// with File > Save Setup and recalled with File > Recall Setup (taken, the values unchanged).

#include "gui/pagesdialogs/PagesTestSupport.h"
#include "support/SetupFiles.h"

#include <QComboBox>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qtx2gui/source/regopts/CQTXGUISetupDoc.h"
#include "qtx2gui/source/regopts/FreeRunOpts.h"
#include "qtx2gui/source/regopts/GraphOpts.h"
#include "qtx2gui/source/ui/pagesdialogs/CArcDetectPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CLineSecPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CNumericEdit.h"
#include "qtx2gui/source/ui/pagesdialogs/CSmithChartPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CSweepAvgPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CSweepPropertySheet.h"
#include "qtx2gui/source/ui/pagesdialogs/CTimePage.h"
#include "support/DialogPeer.h"
#include "support/WarningTexts.h"

namespace {

constexpr int IDC_TIME_POINTS = 1034;
constexpr int IDC_SMITH_HISTORICAL = 1108;
constexpr int IDC_SMITH_SINGLE = 1109;
constexpr int IDC_SMITH_NORMALIZE = 1127;
constexpr int IDC_SMITH_POINTS = 1421;

// The ends of what a numeric edit takes, from its digits, decimals and sign: the greatest, the least (the
// greatest negated where a sign is taken, else 0) and the finest step (negative where a sign is taken).
struct EditEnds {
    std::string greatest;
    std::string least;
    std::string finest;
};

EditEnds endsOf(CWnd* p_page, int id)
{
    auto* p_edit = dynamic_cast<CNumericEdit*>(p_page->GetDlgItem(id));
    if (p_edit == nullptr) {
        ADD_FAILURE() << "control " << id << " is no numeric edit";
        return {};
    }
    const int whole = DialogPeer::getMaxWholeDigits(*p_edit);
    const int decimals = p_edit->getMaxDecimalPlaces();
    std::string greatest(static_cast<std::size_t>(whole), '9');
    if (decimals > 0)
        greatest += "." + std::string(static_cast<std::size_t>(decimals), '9');
    const std::string finest =
        decimals > 0 ? "0." + std::string(static_cast<std::size_t>(decimals - 1), '0') + "1" : "1";
    const bool sign = p_edit->isNegativeAllowed();
    return {greatest, sign ? "-" + greatest : "0", sign ? "-" + finest : finest};
}

int entriesOf(CWnd* p_page, int id)
{
    return static_cast<QComboBox*>(p_page->GetDlgItem(id)->widget())->count();
}

// Which of its extremes a page is given: each greatest, each least, or a fraction (a negative one where the
// page takes a sign).
enum Extreme { e_greatest, e_least, e_fraction };
const char* nameOf(Extreme extreme)
{
    return extreme == e_greatest ? "greatest" : extreme == e_least ? "least" : "fraction";
}

// A set of pages as the program holds them: built and loaded from the profile as at a start, typed into and
// applied, and read back (the values their records hold, the texts their controls show).
class PageSet {
public:
    virtual ~PageSet() = default;
    // New page objects, their records loaded from the profile as the program loads them at a start.
    virtual void start() = 0;
    // Types the extreme into the pages and applies them as the user does; false when a page refused (a page
    // may tell its refusal only in a message box).
    virtual bool typeAndApply(Extreme extreme) = 0;
    // What the pages' records hold, one line per value.
    virtual std::vector<std::string> held() = 0;
    // What the pages' controls show when they open, one line per control.
    virtual std::vector<std::string> shown() = 0;
    // What the loads found outside a range, as the notices word it.
    virtual std::vector<std::string> findings() = 0;
};

std::string line(const char* what, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%s %.9g", what, value);
    return text;
}

std::vector<std::string> noticesOf(const Persistent& record)
{
    std::vector<std::string> out;
    for (const OutOfRange& found : record.getOutOfRange())
        out.push_back(outOfRangeNotice(found));
    return out;
}

void append(std::vector<std::string>& to, const std::vector<std::string>& from)
{
    to.insert(to.end(), from.begin(), from.end());
}

// The spectral search sheet's averaging, smoothing, peak locator and graph options pages.
class SweepDisplayPages : public PageSet {
public:
    explicit SweepDisplayPages(CWnd* p_owner) : p_owner_(p_owner) {}

    void start() override
    {
        p_sheet_.reset();
        p_arc_ = std::make_unique<CArcDetectPage>();
        p_sheet_ =
            std::make_unique<CSweepPropertySheet>("Spectral Search (Sweep) Mode Configuration", p_owner_);
        p_sheet_->addPages(p_arc_.get());
        p_sheet_->loadAllOpts();
    }

    bool typeAndApply(Extreme extreme) override
    {
        run([&] {
            p_sheet_->SetActivePage(CSweepPropertySheet::e_pageAvg);
            pumpEvents();
            if (avg().getSweepAvgOpts()->isEnabled() == (extreme == e_least))
                clickButton(&avg(), CSweepAvgPage::IDC_ENABLE);
            // The page's own check: at most 100 sweeps, 0 taken.
            typeInto(&avg(), CSweepAvgPage::IDC_NUM_SWEEPS,
                     extreme == e_greatest ? "100"
                     : extreme == e_least  ? "0"
                                           : "1");

            p_sheet_->SetActivePage(CSweepPropertySheet::e_pageSmoothing);
            pumpEvents();
            clickButton(&smoothing(), CSmoothingPage::IDC_ENABLE);
            for (int id : {CSmoothingPage::IDC_WIN_SIZE, CSmoothingPage::IDC_PASSES})
                choose(&smoothing(), id, extreme == e_greatest ? entriesOf(&smoothing(), id) - 1 : 0);

            p_sheet_->SetActivePage(CSweepPropertySheet::e_pagePeaks);
            pumpEvents();
            const EditEnds count = endsOf(&peaks(), CPeakLocatorPage::IDC_NUM_PEAKS);
            const EditEnds threshold = endsOf(&peaks(), CPeakLocatorPage::IDC_THRESHOLD);
            typeInto(&peaks(), CPeakLocatorPage::IDC_NUM_PEAKS,
                     extreme == e_greatest ? count.greatest
                     : extreme == e_least  ? count.least
                                           : count.finest);
            typeInto(&peaks(), CPeakLocatorPage::IDC_THRESHOLD,
                     extreme == e_greatest ? threshold.greatest
                     : extreme == e_least  ? threshold.least
                                           : "-12.5");

            p_sheet_->SetActivePage(CSweepPropertySheet::e_pageGraph);
            pumpEvents();
            choose(&graph(), CSweepGraphPage::IDC_UNITS,
                   extreme == e_greatest ? entriesOf(&graph(), CSweepGraphPage::IDC_UNITS) - 1 : 0);
            clickButton(&graph(), CSweepGraphPage::IDC_ANNOTATE_PEAKS);
            // A page that refuses tells it in a message box, which the test sees.
            p_sheet_->PressButton(PSBTN_OK);
        });
        return true;
    }

    std::vector<std::string> held() override
    {
        const SweepAvgOpts& a = *avg().getSweepAvgOpts();
        const SmoothingOpts& s = *smoothing().getSmoothingOpts();
        const PeakLocatorOpts& p = *peaks().getPeakLocatorOpts();
        const SweepGraphOpts& g = *graph().getSweepGraphOpts();
        // The display units are not among them: the record keeps Voltage whatever is chosen (its save and load
        // return them to 4), so a start always shows the first entry.
        return {line("averaging", a.isEnabled()),        line("sweeps", a.getWinSize()),
                line("smoothing", s.isEnabled()),        line("window", s.getWinSize()),
                line("passes", s.getNumPasses()),        line("peaks", p.getNumPeaks()),
                line("threshold", p.getPeakThreshold()), line("annotate", g.isAnnotatePeaksEn())};
    }

    std::vector<std::string> shown() override
    {
        std::vector<std::string> out;
        run([&] {
            for (int i : {CSweepPropertySheet::e_pageAvg, CSweepPropertySheet::e_pageSmoothing,
                          CSweepPropertySheet::e_pagePeaks, CSweepPropertySheet::e_pageGraph}) {
                p_sheet_->SetActivePage(i);
                pumpEvents();
            }
            out = {textOf(&avg(), CSweepAvgPage::IDC_NUM_SWEEPS),
                   std::to_string(selectionOf(&smoothing(), CSmoothingPage::IDC_WIN_SIZE)),
                   std::to_string(selectionOf(&smoothing(), CSmoothingPage::IDC_PASSES)),
                   textOf(&peaks(), CPeakLocatorPage::IDC_NUM_PEAKS),
                   textOf(&peaks(), CPeakLocatorPage::IDC_THRESHOLD),
                   std::to_string(graph().IsDlgButtonChecked(CSweepGraphPage::IDC_ANNOTATE_PEAKS))};
        });
        return out;
    }

    std::vector<std::string> findings() override
    {
        std::vector<std::string> out;
        append(out, noticesOf(*avg().getSweepAvgOpts()));
        append(out, noticesOf(*smoothing().getSmoothingOpts()));
        append(out, noticesOf(*peaks().getPeakLocatorOpts()));
        append(out, noticesOf(*graph().getSweepGraphOpts()));
        return out;
    }

private:
    CSweepAvgPage& avg()
    {
        return *static_cast<CSweepAvgPage*>(p_sheet_->getPage(CSweepPropertySheet::e_pageAvg));
    }
    CSmoothingPage& smoothing()
    {
        return *static_cast<CSmoothingPage*>(p_sheet_->getPage(CSweepPropertySheet::e_pageSmoothing));
    }
    CPeakLocatorPage& peaks()
    {
        return *static_cast<CPeakLocatorPage*>(p_sheet_->getPage(CSweepPropertySheet::e_pagePeaks));
    }
    CSweepGraphPage& graph()
    {
        return *static_cast<CSweepGraphPage*>(p_sheet_->getPage(CSweepPropertySheet::e_pageGraph));
    }

    void run(const std::function<void()>& script)
    {
        QTimer::singleShot(0, [&] {
            pumpEvents();
            script();
            if (p_sheet_->GetSafeHwnd() != nullptr)
                p_sheet_->PressButton(PSBTN_CANCEL);
        });
        p_sheet_->DoModal();
    }

    CWnd* p_owner_;
    std::unique_ptr<CArcDetectPage> p_arc_;
    std::unique_ptr<CSweepPropertySheet> p_sheet_;
};

// The time plot and Smith chart pages of the tracking view options.
class ViewOptionPages : public PageSet {
public:
    explicit ViewOptionPages(const std::function<INT_PTR(const std::vector<CMyPropPage*>&,
                                                         const std::function<void(PageSheet&)>&)>& runPages)
        : runPages_(runPages)
    {}

    void start() override
    {
        p_time_ = std::make_unique<CTimePage>();
        p_smith_ = std::make_unique<CSmithChartPage>();
        p_time_->loadRecords();
        p_smith_->loadRecords();
    }

    bool typeAndApply(Extreme extreme) override
    {
        bool applied = false;
        runPages({p_time_.get(), p_smith_.get()}, [&](PageSheet& sheet) {
            sheet.SetActivePage(p_time_.get());
            pumpEvents();
            // The page's own check: 2 to 20000 points.
            typeInto(p_time_.get(), IDC_TIME_POINTS,
                     extreme == e_greatest ? "20000"
                     : extreme == e_least  ? "2"
                                           : "19999");
            sheet.SetActivePage(p_smith_.get());
            pumpEvents();
            // 1 point is the single-point display, a history takes up to 20000.
            const int mode = extreme == e_least ? IDC_SMITH_SINGLE : IDC_SMITH_HISTORICAL;
            if (p_smith_->IsDlgButtonChecked(mode) != BST_CHECKED)
                clickButton(p_smith_.get(), mode);
            typeInto(p_smith_.get(), IDC_SMITH_POINTS,
                     extreme == e_greatest ? "20000"
                     : extreme == e_least  ? "1"
                                           : "2");
            const EditEnds normalize = endsOf(p_smith_.get(), IDC_SMITH_NORMALIZE);
            typeInto(p_smith_.get(), IDC_SMITH_NORMALIZE,
                     extreme == e_greatest ? normalize.greatest
                     : extreme == e_least  ? normalize.finest
                                           : "0.0005");
            applied = sheet.applyAll() == TRUE;
        });
        return applied;
    }

    std::vector<std::string> held() override
    {
        return {line("time plot points", p_time_->getGraphOptsPtr()->getNumPts()),
                line("smith chart points", p_smith_->getGraphOptsPtr()->getNumPts()),
                line("normalize", p_smith_->getGraphOptsPtr()->getNormalize())};
    }

    std::vector<std::string> shown() override
    {
        std::vector<std::string> out;
        runPages({p_time_.get(), p_smith_.get()}, [&](PageSheet& sheet) {
            sheet.SetActivePage(p_smith_.get());
            pumpEvents();
            out = {textOf(p_time_.get(), IDC_TIME_POINTS), textOf(p_smith_.get(), IDC_SMITH_POINTS),
                   textOf(p_smith_.get(), IDC_SMITH_NORMALIZE),
                   std::to_string(p_smith_->IsDlgButtonChecked(IDC_SMITH_SINGLE))};
        });
        return out;
    }

    std::vector<std::string> findings() override
    {
        std::vector<std::string> out;
        for (CViewOptsPropPage* p_page : {static_cast<CViewOptsPropPage*>(p_time_.get()),
                                          static_cast<CViewOptsPropPage*>(p_smith_.get())}) {
            append(out, noticesOf(*p_page->getGraphOptsPtr()));
            append(out, noticesOf(*p_page->getSubsetList()));
        }
        return out;
    }

private:
    std::function<INT_PTR(const std::vector<CMyPropPage*>&, const std::function<void(PageSheet&)>&)>
        runPages_;
    void runPages(const std::vector<CMyPropPage*>& pages, const std::function<void(PageSheet&)>& script)
    {
        runPages_(pages, script);
    }

    std::unique_ptr<CTimePage> p_time_;
    std::unique_ptr<CSmithChartPage> p_smith_;
};

// The line section page (no sheet of the program adds it; its apply saves its record).
class LineSectionPage : public PageSet {
public:
    explicit LineSectionPage(const std::function<INT_PTR(const std::vector<CMyPropPage*>&,
                                                         const std::function<void(PageSheet&)>&)>& runPages)
        : runPages_(runPages)
    {}

    void start() override { p_page_ = std::make_unique<CLineSecPage>(); }

    bool typeAndApply(Extreme extreme) override
    {
        bool applied = false;
        runPages_({p_page_.get()}, [&](PageSheet& sheet) {
            const EditEnds z0 = endsOf(p_page_.get(), CLineSecPage::IDC_Z0);
            const EditEnds velocity = endsOf(p_page_.get(), CLineSecPage::IDC_PHASE_VEL);
            typeInto(p_page_.get(), CLineSecPage::IDC_Z0,
                     extreme == e_greatest ? z0.greatest
                     : extreme == e_least  ? z0.least
                                           : z0.finest);
            // The page's own check: a phase velocity of at most 1.
            typeInto(p_page_.get(), CLineSecPage::IDC_PHASE_VEL,
                     extreme == e_greatest ? "1"
                     : extreme == e_least  ? velocity.least
                                           : velocity.finest);
            applied = sheet.applyAll() == TRUE;
        });
        return applied;
    }

    std::vector<std::string> held() override
    {
        return {line("Z0", p_page_->getLineSecOpts()->getZ0()),
                line("phase velocity", p_page_->getLineSecOpts()->getPhaseVel())};
    }

    std::vector<std::string> shown() override
    {
        std::vector<std::string> out;
        runPages_({p_page_.get()}, [&](PageSheet&) {
            for (int id : {CLineSecPage::IDC_Z0, CLineSecPage::IDC_L, CLineSecPage::IDC_C,
                           CLineSecPage::IDC_PHASE_VEL, CLineSecPage::IDC_ER})
                out.push_back(textOf(p_page_.get(), id));
        });
        return out;
    }

    std::vector<std::string> findings() override { return noticesOf(*p_page_->getLineSecOpts()); }

private:
    std::function<INT_PTR(const std::vector<CMyPropPage*>&, const std::function<void(PageSheet&)>&)>
        runPages_;
    std::unique_ptr<CLineSecPage> p_page_;
};

class ViewPageExtremesTest : public PagesTest {
protected:
    ViewPageExtremesTest()
    {
        // The Smith chart keeps no more points than the free run measures: room for its greatest.
        FreeRunOpts freeRun;
        freeRun.setNumSamples(20000);
        EXPECT_TRUE(freeRun.save());
        told();
    }

    // The notices the connection manager was given since the last call.
    static std::vector<std::string> told() { return takeToldNotices(); }

    // File > Save Setup, then File > Recall Setup of that file: the recall's refusal, empty when recalled.
    std::string saveAndRecall() { return saveAndRecallSetup(dir_.file("setup.reg")); }

    std::function<INT_PTR(const std::vector<CMyPropPage*>&, const std::function<void(PageSheet&)>&)>
    pageRunner()
    {
        return [this](const std::vector<CMyPropPage*>& pages, const std::function<void(PageSheet&)>& script) {
            return runPages(pages, script);
        };
    }

    // Each extreme typed and applied, then a start from that profile and a setup saved and recalled: the same
    // values held and shown each time, and nothing told.
    void expectEachExtremeComesBack(PageSet& pages)
    {
        for (Extreme extreme : {e_greatest, e_least, e_fraction}) {
            SCOPED_TRACE(nameOf(extreme));
            boxes.requests.clear();
            pages.start();
            ASSERT_TRUE(pages.typeAndApply(extreme)) << testing::PrintToString(boxes.texts());
            EXPECT_TRUE(boxes.requests.empty()) << testing::PrintToString(boxes.texts());
            const std::vector<std::string> held = pages.held();
            const std::vector<std::string> shown = pages.shown();
            told();

            pages.start();
            EXPECT_EQ(std::vector<std::string>(), told()) << "at the start";
            EXPECT_EQ(std::vector<std::string>(), pages.findings()) << "at the start";
            EXPECT_EQ(held, pages.held()) << "at the start";
            EXPECT_EQ(shown, pages.shown()) << "at the start";

            EXPECT_EQ("", saveAndRecall());
            pages.start();
            EXPECT_EQ(std::vector<std::string>(), told()) << "after the recall";
            EXPECT_EQ(std::vector<std::string>(), pages.findings()) << "after the recall";
            EXPECT_EQ(held, pages.held()) << "after the recall";
            EXPECT_EQ(shown, pages.shown()) << "after the recall";
            EXPECT_TRUE(boxes.requests.empty()) << testing::PrintToString(boxes.texts());
        }
    }
};

}  // namespace

// The peak threshold takes a sign and three decimals: -12.5 and -999.999 are kept as typed.
TEST_F(ViewPageExtremesTest, TheSweepDisplayPagesGetBackEachExtremeTheyTake)
{
    SweepDisplayPages pages(&owner);
    expectEachExtremeComesBack(pages);
}

// The Smith chart's normalize takes six decimals: 0.0005 and 0.000001 are kept as typed.
TEST_F(ViewPageExtremesTest, TheViewOptionPagesGetBackEachExtremeTheyTake)
{
    ViewOptionPages pages(pageRunner());
    expectEachExtremeComesBack(pages);
}

// What the Smith chart page shows of its normalize is what was typed: applied again unchanged, it stays.
TEST_F(ViewPageExtremesTest, TheSmithNormalizeIsShownAsTyped)
{
    ViewOptionPages pages(pageRunner());
    for (const auto& [extreme, typed] : {std::pair{e_least, "0.000001"}, std::pair{e_fraction, "0.0005"}}) {
        SCOPED_TRACE(typed);
        pages.start();
        ASSERT_TRUE(pages.typeAndApply(extreme)) << testing::PrintToString(boxes.texts());
        pages.start();
        EXPECT_EQ(typed, pages.shown()[2]);
    }
}

// The line section takes a characteristic impedance and a phase velocity of 0 (its inductance, capacitance and
// permittivity then show 0).
TEST_F(ViewPageExtremesTest, TheLineSectionPageGetsBackEachExtremeItTakes)
{
    LineSectionPage page(pageRunner());
    expectEachExtremeComesBack(page);
}
