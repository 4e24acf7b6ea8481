/*
 * Wraps one chart control and carries its state across rebuilds. update is the driver: when the
 * graph is dirty it either rebuilds the control through the derived build or rewrites the points
 * with plot. A derived build is framed by beginBuild, which swaps the control and reloads the
 * stored properties, and endBuild, which stores them again and clears the rebuild flag. The
 * control's handle is 0 whenever there is no control, and the operations on the chart test it
 * first.
 */
#include "qtx2gui/source/graph/PEGraph.h"

#include "qtx2gui/platform/chart/ChartProps.h"
#include "qtx2gui/platform/chart/QtChartApi.h"
#include "qtx2gui/source/graph/PEAssert.h"
#include "qtx2gui/source/graph/PESubsetList.h"

#include <cstdio>

namespace {

// Scale control values: automatic, manual minimum and maximum.
constexpr int SCALE_AUTO = 0;
constexpr int SCALE_MANUAL = 3;

// At most n bytes, without a UTF-8 sequence cut in two.
std::string cut(const std::string& s, std::size_t n)
{
    if (s.size() <= n)
        return s;
    // s[n] is the first byte dropped; while it is a continuation byte, the cut would fall inside a
    // character. For a one-byte letter followed by a two-byte one and n = 2, s[2] is a
    // continuation byte, so n falls to 1 and only the first letter stays.
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
        --n;
    return s.substr(0, n);
}

std::string yLabel(const char* text)
{
    // Only the exact text "Hz" is replaced; a label such as "kHz" passes through unchanged.
    const std::string s = text ? text : "";
    return cut(s == "Hz" ? std::string("MHz") : s, PEGraph::MAX_LABEL);
}

const char* yesNo(bool flag)
{
    return flag ? "Yes" : "No";
}

}  // namespace

// No control exists yet after construction; create or the first update makes it. A chart passed in
// must outlive the graph, because the destructor may still call it.
PEGraph::PEGraph(const std::string& title, const ChartRect& rect, const ChartParent& parent,
                 PESubsetList* p_subsetList, ChartApi* chart)
    : p_chart_(chart ? chart : &QtChartApi::instance()),
      parent_(parent),
      p_subsetList_(p_subsetList),
      rect_(rect),
      title_(title)
{}

PEGraph::PEGraph(ChartApi* chart) : p_chart_(chart ? chart : &QtChartApi::instance()) {}

PEGraph::~PEGraph()
{
    destroyChart();
}

void PEGraph::moveWindow(int x, int y, int width, int height, bool repaint)
{
    if (m_hPE_)
        p_chart_->moveWindow(m_hPE_, x, y, width, height, repaint);
}

void PEGraph::show(bool visible)
{
    if (m_hPE_)
        p_chart_->show(m_hPE_, visible);
}

void PEGraph::plot()
{
    if (!m_hPE_)
        return;
    const int n = p_subsetList_ ? p_subsetList_->getMaxCount() : 0;
    const int s = p_subsetList_ ? p_subsetList_->getNumSubsets() : 0;
    // Read back from the control, so setNullData has to run before the first plot for the padding
    // to match.
    const float nullX = getNullDataX();
    const float nullY = getNullDataY();
    for (int i = 0; i < s; ++i) {
        const PESubset* p_ss = p_subsetList_->getSubset(i);
        if (!PE_ASSERT(p_ss != nullptr, "p_ss != 0"))
            continue;
        if (n > 0) {
            const PEPointBuffer& pts = p_ss->getPoints();
            for (int j = 0; j < n; ++j) {
                const PEPoint p = pts.get(j);
                p_chart_->setPointValue(m_hPE_, e_cpXData, i, j, p.x);
                p_chart_->setPointValue(m_hPE_, e_cpYData, i, j, p.y);
            }
            // Overwrites what a longer earlier plot left behind. With n = 3 and NumPts = 5,
            // indexes 3 and 4 get the null point.
            for (int j = n; j < opts_.getNumPts(); ++j) {
                p_chart_->setPointValue(m_hPE_, e_cpXData, i, j, nullX);
                p_chart_->setPointValue(m_hPE_, e_cpYData, i, j, nullY);
            }
        } else {
            // With no points to show, the null point goes to indexes 0 to 3, whatever NumPts is.
            for (int j = 0; j < 4; ++j) {
                p_chart_->setPointValue(m_hPE_, e_cpXData, i, j, nullX);
                p_chart_->setPointValue(m_hPE_, e_cpYData, i, j, nullY);
            }
        }
    }
    numPlotted_ = n;
    redraw();
}

void PEGraph::setNullData(double x, double y)
{
    if (!m_hPE_)
        return;
    p_chart_->setDouble(m_hPE_, e_cpNullDataX, x);
    p_chart_->setDouble(m_hPE_, e_cpNullDataY, y);
}

float PEGraph::getNullDataX() const
{
    double v = 0;
    if (!m_hPE_ || !p_chart_->getDoubles(m_hPE_, e_cpNullDataX, std::span<double>(&v, 1)))
        return 0.0f;
    return static_cast<float>(v);
}

float PEGraph::getNullDataY() const
{
    double v = 0;
    if (!m_hPE_ || !p_chart_->getDoubles(m_hPE_, e_cpNullDataY, std::span<double>(&v, 1)))
        return 0.0f;
    return static_cast<float>(v);
}

void PEGraph::setXScale(double minimum, double maximum, bool manual)
{
    if (!m_hPE_)
        return;
    if (manual) {
        p_chart_->setInt(m_hPE_, e_cpXScaleControl, SCALE_MANUAL);
        p_chart_->setDouble(m_hPE_, e_cpXMin, minimum);
        p_chart_->setDouble(m_hPE_, e_cpXMax, maximum);
    } else {
        // The manual limits are not touched here; only the control mode changes.
        p_chart_->setInt(m_hPE_, e_cpXScaleControl, SCALE_AUTO);
    }
}

void PEGraph::setYScale(double minimum, double maximum, bool manual)
{
    if (!m_hPE_)
        return;
    if (manual) {
        p_chart_->setInt(m_hPE_, e_cpYScaleControl, SCALE_MANUAL);
        p_chart_->setDouble(m_hPE_, e_cpYMin, minimum);
        p_chart_->setDouble(m_hPE_, e_cpYMax, maximum);
    } else {
        p_chart_->setInt(m_hPE_, e_cpYScaleControl, SCALE_AUTO);
    }
}

void PEGraph::setYScaleManual(double& minimum, double& maximum)
{
    // Without a control the caller's two values stay as they were.
    if (!m_hPE_)
        return;
    p_chart_->setInt(m_hPE_, e_cpYScaleControl, SCALE_MANUAL);
    p_chart_->getDoubles(m_hPE_, e_cpYMin, std::span<double>(&minimum, 1));
    p_chart_->getDoubles(m_hPE_, e_cpYMax, std::span<double>(&maximum, 1));
}

void PEGraph::setXLabel(const char* text)
{
    if (!m_hPE_ || !text)
        return;
    p_chart_->setText(m_hPE_, e_cpXAxisLabel, cut(text, MAX_LABEL));
}

void PEGraph::setYLabels(const char* first, const char* second)
{
    // A null first label leaves both axes alone, even when a second one is given.
    if (!m_hPE_ || !first)
        return;
    p_chart_->setText(m_hPE_, e_cpYAxisLabel, yLabel(first));
    p_chart_->setText(m_hPE_, e_cpRightYAxisLabel, yLabel(second));
}

void PEGraph::applyTitle()
{
    if (m_hPE_)
        p_chart_->setText(m_hPE_, e_cpMainTitle, title_);
}

void PEGraph::setSubTitle(const char* text)
{
    if (m_hPE_)
        p_chart_->setText(m_hPE_, e_cpSubTitle, cut(text ? text : "", MAX_LABEL));
}

std::string PEGraph::statusRow() const
{
    // The bars are added after the cut, so the row can reach 242 bytes. The limit counts bytes,
    // not characters.
    return statusShown_ ? cut(statusText_, MAX_STATUS) + "||" : std::string();
}

void PEGraph::applyStatusText()
{
    if (m_hPE_)
        p_chart_->setTextAt(m_hPE_, e_cpBottomTexts, 0, statusRow());
}

void PEGraph::create(const ChartRect& rect)
{
    rect_ = rect;
    // The dirty flag is not cleared here, so a graph that is still dirty is processed again by the
    // next update.
    build();
}

void PEGraph::update()
{
    if (!dirty_)
        return;
    // Both flags start out true, so the first update builds.
    if (rebuild_)
        build();
    else
        plot();
    // Cleared last, so an invalidate made during the build or plot does not cause another pass.
    dirty_ = false;
}

void PEGraph::setOpts(const GraphOpts& opts)
{
    opts_.copy(opts);
    // With a limit of 1000, a request for 4000 points becomes 1000.
    if (opts_.getNumPts() > pointLimit_)
        opts_.setNumPts(pointLimit_);
    invalidate();
    // Nothing is rebuilt at once; the flag makes the next update build instead of plot.
    rebuild_ = true;
}

void PEGraph::redraw()
{
    if (m_hPE_)
        p_chart_->refresh(m_hPE_);
}

void PEGraph::destroyChart()
{
    if (!m_hPE_)
        return;
    p_chart_->destroy(m_hPE_);
    // Zeroing the handle makes a second call, including the destructor's, do nothing.
    m_hPE_ = 0;
}

void PEGraph::storeProps()
{
    if (!m_hPE_)
        return;
    // Dropped first, so after a failed store there is no block and loadProps does nothing. The
    // check above comes earlier still: without a control, the last stored block is kept.
    hProps_.reset();
    std::vector<std::uint8_t> block;
    if (PE_ASSERT(p_chart_->storeProps(m_hPE_, block), "PEstorepartial(m_hPE_, &hProps_, &propsSize) != 0"))
        hProps_ = std::move(block);
}

void PEGraph::loadProps()
{
    if (!m_hPE_ || !hProps_)
        return;
    PE_ASSERT(p_chart_->loadProps(m_hPE_, *hProps_), "PEloadpartial(m_hPE_, &hProps_) != 0");
}

void PEGraph::customize()
{
    if (!m_hPE_)
        return;
    p_chart_->customize(m_hPE_);
    storeProps();
}

bool PEGraph::hasWindow() const
{
    return m_hPE_ != 0 && p_chart_->isWindow(m_hPE_);
}

PESubsetList* PEGraph::getSubsetList() const
{
    // A null list is reported but still returned, so callers have to test the result.
    PE_ASSERT(p_subsetList_ != nullptr, "p_subsetList_ != 0");
    return p_subsetList_;
}

PEPoint PEGraph::pixelToGraph(ChartPixel p) const
{
    double x = 0;
    double y = 0;
    if (!m_hPE_ || !p_chart_->pixelToData(m_hPE_, p.x, p.y, x, y))
        return PEPoint();
    return PEPoint(static_cast<float>(x), static_cast<float>(y));
}

ChartPixel PEGraph::graphToPixel(PEPoint p) const
{
    ChartPixel px;
    // A failed conversion returns a fresh value, so a half-written px never gets out.
    if (!m_hPE_ || !p_chart_->dataToPixel(m_hPE_, p.x, p.y, px.x, px.y))
        return ChartPixel();
    return px;
}

ChartPixel PEGraph::getCursorPos() const
{
    int v[2] = {0, 0};
    if (!m_hPE_ || !p_chart_->getInts(m_hPE_, e_cpCursorPos, v))
        return ChartPixel();
    return ChartPixel{v[0], v[1]};
}

bool PEGraph::getHotSpot(std::array<int, 3>& record) const
{
    return m_hPE_ != 0 && p_chart_->getInts(m_hPE_, e_cpKeyRecord, record);
}

void PEGraph::formatElapsedStatus(const std::string& label, int elapsedMs, int transients, bool agc,
                                  int attnV, int attnI, bool cal)
{
    char buf[512];
    // Cal is printed before the attenuations although it is the last parameter, so the argument
    // order follows the format. Text beyond the buffer is truncated. The result reaches the chart
    // only through applyStatusText.
    std::snprintf(
        buf, sizeof buf,
        "(%s) Elapsed (ms): %d    Transient(s): %d  AGC: %s     Cal: %s     AttnV: %d dB     AttnI: %d dB",
        label.c_str(), elapsedMs, transients, yesNo(agc), yesNo(cal), attnV, attnI);
    statusText_ = buf;
}

void PEGraph::formatSampleStatus(int sample, const std::string& label, bool cal)
{
    char buf[384];
    std::snprintf(buf, sizeof buf, "(%s) Sample: %d Cal: %s", label.c_str(), sample, yesNo(cal));
    statusText_ = buf;
}

bool PEGraph::beginBuild(int objectType, int controlId, const std::function<void()>& onCreated)
{
    // Storing needs the old control, so it precedes the destruction. If an earlier creation failed
    // there is no control, and the block from before that failure is still there to load.
    storeProps();
    destroyChart();
    const ChartHandle h = p_chart_->create(objectType, rect_, parent_, controlId);
    if (h == 0)
        return false;
    m_hPE_ = h;
    // Runs before loadProps so that stored properties override these settings.
    if (onCreated)
        onCreated();
    // The derived class clears this flag through clearFirstBuild; until then no stored block is
    // loaded.
    if (!firstBuild_) {
        loadProps();
        redraw();
    }
    return true;
}

void PEGraph::endBuild()
{
    redraw();
    // Taken after the build has written its settings, so the block reflects the finished control.
    storeProps();
    rebuild_ = false;
}
