#pragma once

#include <string>

#include "qtx2gui/qtxcomm/DeeSegmentList.h"
#include "qtx2gui/source/regopts/TrackingRules.h"
#include "qtx2gui/source/ui/pagesdialogs/CAlphanumericEdit.h"
#include "qtx2gui/source/ui/pagesdialogs/CNumericEdit.h"
#include "qtx2gui/source/ui/pagesdialogs/CStdCfgPage.h"

// The "De-embedding" page: the chain of line segments through which the measurement plane is rotated,
// toward the load or the source. The list holds the connected probe's segments first, then the user's;
// the user's go into the tracking configuration, the whole list into the section "DeeSegList". The list
// box shows one line per segment of the working list, in its order.
class CDeembedPage : public CStdCfgPage {
public:
    static constexpr UINT IDD = 150;
    static constexpr int MAX_USER_SEGMENTS = DEEMBED_MAX_USER_SEGMENTS;

    explicit CDeembedPage(StdCfgObj* cfg = nullptr);

    // Loads the registry list and brings its probe segments up to date with the receiver.
    void reload() override;
    // FALSE, with a warning naming the section, when the store refuses "DeeSegList".
    BOOL apply() override;
    void setEditable(BOOL editable) override;
    // The probe's segments of the registry list again (after a new connection).
    void syncProbe() { syncProbe(registryList_); }

    // "<name>: <length> cm".
    static std::string segmentLine(const DeeSegment& seg);

protected:
    BOOL OnInitDialog() override;

private:
    // Tests read the state through a peer of their own.
    friend struct DialogPeer;

    static void syncProbe(DeeSegmentList& list);
    void addOrUpdate();
    void removeSelected();
    void showSelected();
    void changeDirection();
    void changeImpedanceEntry();
    void changeVelocityEntry();
    void changeLossUnit();
    void enableControls(BOOL enable);
    void refreshStateText();
    void refillList();
    bool readInto(DeeSegment& seg, const std::string& name);
    int userCount();
    std::string unusedName();
    int selection(int id) const;
    double value(int id) const;
    void show(int id, double value);
    double fieldZ0() const;

    DeeSegmentList registryList_;
    DeeSegmentList workList_;
    int lastVpSel_ = 0;
    int lastZSel_ = 1;
    int lastLossSel_ = 0;
    int lastDirSel_ = 0;
    CAlphanumericEdit name_{10, "'*\"+?><:;,\\"};
    CNumericEdit length_{-3, 6};
    CNumericEdit fieldA_{-3, 6};
    CNumericEdit fieldB_{-3, 6};
    CNumericEdit velocity_{-3, 6};
    CNumericEdit loss_{-3, 6};
};
