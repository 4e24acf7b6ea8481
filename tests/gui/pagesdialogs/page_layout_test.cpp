// Every configuration page rendered at the default font as the user first sees it: each label and each
// check box or radio button shows its whole text, inside the page, and no two of them overlap.

#include "gui/pagesdialogs/PagesTestSupport.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>

#include <memory>
#include <string>
#include <vector>

#include "qtx2gui/source/ui/pagesdialogs/CArcDetectPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CFreeRunPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CLineSecPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CScanPropertySheet.h"
#include "qtx2gui/source/ui/pagesdialogs/CSmithChartPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CSweepAvgPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CSweepPropertySheet.h"
#include "qtx2gui/source/ui/pagesdialogs/CSweepScanPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CTimeDomainMeasPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CTimeDomainTrigPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CTimePage.h"
#include "qtx2gui/source/ui/pagesdialogs/CTriggerPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CTriggerToolPage.h"
#include "qtx2gui/source/ui/pagesdialogs/StdTrackingStrings.h"

namespace {

QString shownText(QWidget* w)
{
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->pixmap().isNull() ? label->text() : QString();
    if (qobject_cast<QCheckBox*>(w) != nullptr || qobject_cast<QRadioButton*>(w) != nullptr)
        return static_cast<QAbstractButton*>(w)->text();
    return {};
}

// The faults of one rendered page, each naming the page and the texts.
std::vector<std::string> layoutFaults(const std::string& name, QWidget* page)
{
    std::vector<QWidget*> texts;
    for (QWidget* w : page->findChildren<QWidget*>())
        if (w->isVisibleTo(page) && !shownText(w).trimmed().isEmpty())
            texts.push_back(w);
    std::vector<std::string> faults;
    auto quote = [](QWidget* w) { return "\"" + shownText(w).simplified().toStdString() + "\""; };
    std::vector<QRect> rects;
    for (QWidget* w : texts) {
        const QRect r(w->mapTo(page, QPoint(0, 0)), w->size());
        rects.push_back(r);
        auto* label = qobject_cast<QLabel*>(w);
        const QSize need = label != nullptr && label->wordWrap() ? QSize(0, label->heightForWidth(w->width()))
                                                                 : w->sizeHint();
        if (need.width() > w->width() || need.height() > w->height())
            faults.push_back(name + ": " + quote(w) + " clipped: needs " + std::to_string(need.width()) +
                             "x" + std::to_string(need.height()) + ", has " + std::to_string(w->width()) +
                             "x" + std::to_string(w->height()));
        if (!page->rect().contains(r))
            faults.push_back(name + ": " + quote(w) + " leaves the page");
    }
    for (size_t i = 0; i < texts.size(); ++i)
        for (size_t j = i + 1; j < texts.size(); ++j)
            if (rects[i].intersects(rects[j]))
                faults.push_back(name + ": " + quote(texts[i]) + " overlaps " + quote(texts[j]));
    return faults;
}

class PageLayoutTest : public PagesTest {
protected:
    PageLayoutTest() { registerStdTrackingStrings(); }

    void check(const std::string& name, CMyPropPage* page)
    {
        const std::vector<std::string> f = layoutFaults(name, page->widget());
        faults_.insert(faults_.end(), f.begin(), f.end());
        saveReview(page, "layout_" + name + ".png");
    }
    std::vector<std::string> faults_;
};

TEST_F(PageLayoutTest, EveryLabelShowsWholeAndNoneOverlaps)
{
    int checked = 0;
    {
        CScanPropertySheet sheet("Standard Tracking Mode Configuration", &owner);
        CArcDetectPage arc;
        sheet.addPages(&arc);
        sheet.load();
        QTimer::singleShot(0, [&] {
            pumpEvents();
            const char* names[] = {"frequency", "averaging", "deembedding",
                                   "free_run",  "trigger",   "transient"};
            for (int slot = 0; slot < CScanPropertySheet::NUM_PAGES; ++slot) {
                if (CMyPropPage* page = sheet.getPage(slot)) {
                    sheet.SetActivePage(page);
                    pumpEvents();
                    check(std::string("tracking_") + names[slot], page);
                    ++checked;
                }
            }
            sheet.PressButton(PSBTN_CANCEL);
        });
        sheet.DoModal();
    }
    {
        CSweepPropertySheet sheet("Spectral Search (Sweep) Mode Configuration", &owner);
        CArcDetectPage arc;
        sheet.addPages(&arc);
        QTimer::singleShot(0, [&] {
            pumpEvents();
            const char* names[] = {"sweep", "averaging", "smoothing", "peaks", "graph", "transient"};
            for (int slot = 0; slot < CSweepPropertySheet::NUM_PAGES; ++slot) {
                if (CMyPropPage* page = sheet.getPage(slot)) {
                    sheet.SetActivePage(page);
                    pumpEvents();
                    check(std::string("sweep_") + names[slot], page);
                    ++checked;
                }
            }
            sheet.PressButton(PSBTN_CANCEL);
        });
        sheet.DoModal();
    }
    const struct {
        const char* name;
        std::function<std::unique_ptr<CMyPropPage>()> make;
    } single[] = {
        {"trigger_tool", [] { return std::make_unique<CTriggerToolPage>(); }},
        {"line_section", [] { return std::make_unique<CLineSecPage>(); }},
        {"time_plot", [] { return std::make_unique<CTimePage>(); }},
        {"smith_chart", [] { return std::make_unique<CSmithChartPage>(); }},
        {"td_trigger", [] { return std::make_unique<CTimeDomainTrigPage>(); }},
        {"td_measurement", [] { return std::make_unique<CTimeDomainMeasPage>(); }},
    };
    for (const auto& s : single) {
        std::unique_ptr<CMyPropPage> page = s.make();
        runPages({page.get()}, [&](PageSheet&) {
            check(s.name, page.get());
            ++checked;
        });
    }
    EXPECT_EQ(18, checked);
    EXPECT_TRUE(faults_.empty()) << ::testing::PrintToString(faults_);
}

}  // namespace
