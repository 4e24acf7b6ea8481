#pragma once

#include <cstdint>
#include <functional>

#include "qtx/source/StdCfgObj.h"
#include "qtx2gui/source/ui/qtxview/AvgPowerCalc.h"
#include "qtx2gui/source/ui/qtxview/TableView.h"

class StdDataset;
struct StdRecord;

// The tracking table: one tracking dataset as a header block (dataset number, time, elapsed time, AGC,
// calibration, transients, attenuations, the step number with the tool link) and one row per measured
// tone with its electrical values, values relative to its fundamental and the running average of its
// delivered power. Keeps no data between draws; its average power calculator is its own.
class StdTableView : public TableView {
public:
    static constexpr int NUM_COLS = 16;
    static constexpr int e_hdcolLast = 8;
    static constexpr int FIRST_TONE_ROW = 4;
    enum ToneKind { e_kindFundamental = 0, e_kindHarmonic = 1, e_kindIntermod = 2 };

    // Whether the receiver has the tool link; the id of the last transient (arc) record.
    using FlagSource = std::function<bool()>;
    using IdSource = std::function<int()>;

    explicit StdTableView(AvgPowerCalc::TickSource tick = {});
    ~StdTableView() override;

    // Nothing without a device context or dataset. cfg is the capture's configuration (a copy).
    void drawTable(CDC* pDC, StdCfgObj& cfg, uint32_t sampleNum, StdDataset* p_dataset);
    // The same with the capture's tracking contents (their getStdCfg gives the configuration).
    template <class Contents>
    void drawTable(CDC* pDC, Contents* p_contents, uint32_t sampleNum, StdDataset* p_dataset);
    // One tone row; p_ref is the record of the fundamental the relative values refer to (null: "n/a").
    void drawToneRow(CDC* pDC, int row, int kind, const StdRecord* p_rec, const StdRecord* p_ref, bool shade,
                     uint32_t fSet, int fund, StdCfgObj& cfg);
    // Row 3 header of a quantity code: "<short name> (<unit>)".
    void drawQuantityHeader(CDC* pDC, int col, int code);
    // Restarts the average power of every row with a window of `seconds`.
    void resetAvgPower(uint32_t seconds) { avgPower_.reset(seconds); }

    void setToolLinkSource(FlagSource source) { toolLink_ = std::move(source); }
    void setLastArcIdSource(IdSource source) { lastArcId_ = std::move(source); }

    // The background of a tone-row cell of column 0 to 14 (14 the average power, in column 9's colour).
    static COLORREF columnColour(int col, bool shade);

private:
    AvgPowerCalc avgPower_;
    FlagSource toolLink_;
    IdSource lastArcId_;
};

template <class Contents>
void StdTableView::drawTable(CDC* pDC, Contents* p_contents, uint32_t sampleNum, StdDataset* p_dataset)
{
    if (!pDC || !p_contents || !p_dataset)
        return;
    StdCfgObj cfg;
    p_contents->getStdCfg(cfg);
    drawTable(pDC, cfg, sampleNum, p_dataset);
}
