#pragma once

#include <cstdint>

#include "qtx2gui/source/regopts/Persistent.h"

class ArcCfgObj;
class AvgExObj;
class Properties;
class StdCfgObj;
struct StoredSection;

// A configuration object kept as a property bag in a section of its own, read with the ranges of the page
// that edits it held: a stored value outside is taken as the nearest bound and noted (getOutOfRange), as the
// option records do with their values. Each load starts from an empty bag.
class ConfigRecord : public Persistent {
public:
    // The names of the bag kept in `section` ("StdCfg", "AvgEx", "ArcCfg"), with their ranges.
    static StoredSection storedValues(const char* section);

    // "AvgEx": a fixed window of more than 16 samples.
    void load(AvgExObj& cfg);
    // "ArcCfg" (a GUIArcCfgObj reads its own settings too). With detection on, as the page checks them: the
    // sample period for the lowest frequency, then the arc length for that period, then the minimum ADC level.
    void load(ArcCfgObj& cfg);
    // "StdCfg": its moving averaging window code, and of its de-embedding: at most 10 segments, and each one's
    // length, impedance and velocity factor. Its data update rate is the free-run options' display data rate.
    // Of each fundamental: an intermodulation partner that is none of the fundamentals is no partner (0), and
    // a harmonic index outside H1 to H5 (or an item that is no number) is left out of its selection; the
    // notice names the selection measured instead, and storeHeld stores it.
    void load(StdCfgObj& cfg);

private:
    // The bag of the section, read afresh.
    Properties* readBag(const char* section);
    // The partners and harmonic selections of the fundamentals a "StdCfg" bag holds, held in the bag.
    void holdFundamentals(Properties& bag);
    // The stored text of the bag's key read as a whole number; `value` when the bag holds no such key.
    int64_t storedInt(const char* key, int64_t value);
    // What the configuration took for each word of the bag that the load left out (noteTakenFrom).
    template <class Cfg>
    void noteTaken(Cfg& cfg);
};
