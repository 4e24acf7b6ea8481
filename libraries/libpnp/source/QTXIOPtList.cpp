/*
 * Keeps an ordered list of owned point copies and converts it to and from text lines, or builds it
 * from a tracking configuration. Every point enters through insertPoint, which enforces the
 * capacity, clones the point, updates the transient counters and marks the list modified. fromObj
 * and fromStdCfg first clear the list, then add points one by one, so points past the capacity are
 * dropped without an error.
 */
#include "libpnp/source/QTXIOPtList.h"

#include <cstring>

#include "libpnp/source/IOPointListObj.h"
#include "libpnp/source/IOPtListFmt.h"
#include "qtx/source/StdCfgObj.h"
#include "qtx/source/StdCfgTones.h"

QTXIOPtList::QTXIOPtList() = default;

QTXIOPtList::QTXIOPtList(int capacity) : capacity_(capacity) {}

QTXIOPtList::QTXIOPtList(IOPointListObj& obj, int capacity) : capacity_(capacity)
{
    fromObj(obj);
    // Loading marks the list modified, so the flag is cleared afterwards.
    modified_ = 0;
}

QTXIOPtList::QTXIOPtList(StdCfgObj& cfg, int capacity) : capacity_(capacity)
{
    fromStdCfg(cfg);
    modified_ = 0;
}

QTXIOPtList::~QTXIOPtList() = default;

// Tracks only the three transient kinds. The counters must follow each insertion and removal,
// since the getters return them without scanning the points.
void QTXIOPtList::count(const QTXPoint& point, int delta)
{
    int* counter = nullptr;
    switch (point.getKind()) {
    case e_ptkTransient:
        counter = &transientCount_;
        break;
    case e_ptkTransientLength:
        counter = &transientLengthCount_;
        break;
    case e_ptkTransientIntensity:
        counter = &transientIntensityCount_;
        break;
    default:
        return;
    }
    if (delta > 0 || *counter > 0) {
        *counter += delta;
    }
}

bool QTXIOPtList::addPoint(const QTXPoint* point)
{
    return insertPoint(point, getCount());
}

bool QTXIOPtList::insertPoint(const QTXPoint* point, int index)
{
    if (point == nullptr || index < 0 || index > getCount() || getCount() >= capacity_) {
        return false;
    }
    std::unique_ptr<QTXPoint> copy(clonePoint(point));
    if (!copy) {
        return false;
    }
    // Must precede the move below, which leaves copy empty.
    count(*copy, 1);
    points_.insert(points_.begin() + index, std::move(copy));
    modified_ = 1;
    return true;
}

bool QTXIOPtList::removePoint(int index)
{
    if (index < 0 || index >= getCount()) {
        return false;
    }
    // Runs before the erase, which destroys the point whose kind is read here.
    count(*points_[static_cast<size_t>(index)], -1);
    points_.erase(points_.begin() + index);
    modified_ = 1;
    return true;
}

QTXPoint* QTXIOPtList::getPoint(int index) const
{
    return index >= 0 && index < getCount() ? points_[static_cast<size_t>(index)].get() : nullptr;
}

void QTXIOPtList::clear()
{
    points_.clear();
    transientCount_ = 0;
    transientLengthCount_ = 0;
    transientIntensityCount_ = 0;
    modified_ = 1;
}

void QTXIOPtList::setCapacity(int n)
{
    // Emptying the list first means the count cannot exceed a smaller new capacity.
    clear();
    capacity_ = n;
}

void QTXIOPtList::setName(const char* name)
{
    std::memset(name_, 0, sizeof(name_));
    copyPointText(name_, NAME_SIZE, name);
    modified_ = 1;
}

void QTXIOPtList::toObj(IOPointListObj& obj) const
{
    obj.setDefaults();
    obj.setName(name_);
    char line[QTXPoint::LINE_BUF_SIZE];
    for (const auto& point : points_) {
        // A point that cannot be written as a line is skipped, so the object can hold fewer lines
        // than the list has points.
        if (point->writeLine(line, sizeof(line)) != nullptr) {
            obj.addLine(line);
        }
    }
}

void QTXIOPtList::fromObj(IOPointListObj& obj)
{
    clear();
    char name[NAME_SIZE] = {};
    obj.getName(name, sizeof(name));
    std::memcpy(name_, name, sizeof(name_));
    char line[QTXPoint::LINE_BUF_SIZE];
    const int n = obj.getCount();
    for (int i = 0; i < n; ++i) {
        if (!obj.getLine(i, line, sizeof(line))) {
            continue;
        }
        std::unique_ptr<QTXPoint> point(parsePointLine(line));
        if (point) {
            // The list stores its own clone; the parsed point is freed at the end of each pass.
            addPoint(point.get());
        }
    }
}

void QTXIOPtList::fromStdCfg(StdCfgObj& cfg)
{
    fromCfg_ = 1;
    clear();
    FreqQTXPoint freqTemplate;
    MeasQTXPoint measTemplate;
    IOPtParams params;
    char name[NAME_SIZE];
    const int numFunds = cfg.getNumFundamentals();
    StdFundamental funds[StdCfgAttr::MAX_FUNDAMENTALS];
    const int got = cfg.getFundamentals(funds, StdCfgAttr::MAX_FUNDAMENTALS);
    // Limits the loops to entries that are both configured and actually returned.
    const int n = got < numFunds ? got : numFunds;

    for (int i = 0; i < n; ++i) {
        params = IOPtParams{};
        params.type = IOPtListFmt::e_typeFrequency;
        params.fundIdx = i;
        params.freq = funds[i].Freq;
        freqTemplate.setName(IOPtListFmt::buildName(name, sizeof(name), params));
        // Kept as the lists have always been written: the frequency field of these points stays 0.
        freqTemplate.setFundIdx(i);
        addPoint(&freqTemplate);
    }

    // The lambda reuses one template and the current params; this works because addPoint clones.
    // One fundamental with harmonics 1 and 2 and no IMF2 gives 1 + 3 * (1 + 2) = 10 points.
    const auto addMeas = [&]() {
        measTemplate.setName(IOPtListFmt::buildName(name, sizeof(name), params));
        IOPtListFmt::toPoint(&measTemplate, params);
        addPoint(&measTemplate);
    };
    for (int fmt = IOPtListFmt::e_fmtVoltage; fmt <= IOPtListFmt::e_fmtPhase; ++fmt) {
        for (int i = 0; i < n; ++i) {
            const StdFundamental& fund = funds[i];
            params = IOPtParams{};
            params.type = IOPtListFmt::e_typeHarmonic;
            params.fmtUnits = fmt;
            params.fundIdx = i;
            params.freq = fund.Freq;
            addMeas();
            for (int k = 1; k <= 4; ++k) {
                // Bit k selects harmonic k: 0x12 has bits 1 and 4 set, which adds H1 and H4.
                if ((fund.HarmSel & (1u << k)) != 0) {
                    params.harmonic = k;
                    addMeas();
                }
            }
            // IMF2 counts from 1, so 2 means funds[1]; a value outside 1-3 adds no products.
            if (fund.IMF2 >= 1 && fund.IMF2 <= 3) {
                params.type = IOPtListFmt::e_typeIntermod;
                params.harmonic = 0;
                const int partner = fund.IMF2 - 1;
                // A partner beyond the returned entries gives frequency 0 instead of reading an
                // unfilled one.
                params.f2Freq = partner < got ? funds[partner].Freq : 0;
                int lowest = 0;
                int highest = 0;
                getIMOrderRange(fund.IMSel, lowest, highest);
                for (int order = lowest; order <= highest; ++order) {
                    // Order 0 is no product, and kindToType would read it as Harmonic. A range of
                    // -1 to 2 adds -1, 1 and 2.
                    if (order != 0) {
                        params.imOrder = order;
                        addMeas();
                    }
                }
            }
        }
    }
}
