#pragma once

#include <cstdint>
#include <vector>

#include "qtx/equation/FreqVariable.h"

class StdCfgObj;
class StdDataset;

// The equation variables of a standard tracking configuration: one FreqVariable per fundamental, selected
// harmonic and intermodulation product, refreshed from tracking datasets.
//
// Each entry remembers the tone it stands for (fundamental number from 1, harmonic from 0, intermodulation
// order), and find looks the tone up by that key, so lookups work whatever the list's length or layout.
// Two layouts: the consecutive list that build makes by default (entries in build order), and the fixed
// list of 48 entries (allocateFixed), where every tone has its own slot: 16 per fundamental, harmonics 0-4
// at 0-4 and the orders -3..-1, 1..3 at 5-10.
//
// The entries' values are what the parser reads through the addresses that Equation::defineVars gives it:
// allocate and build replace the entries, so the parser's variables must be defined again afterwards.
// No lock: one thread uses a list at a time.
class VariableList {
public:
    static constexpr int FIXED_PER_FUNDAMENTAL = 16;
    static constexpr int FIXED_FUNDAMENTALS = 3;
    static constexpr int FIXED_SIZE = FIXED_PER_FUNDAMENTAL * FIXED_FUNDAMENTALS;  // 48

    VariableList() = default;
    explicit VariableList(StdCfgObj& config);
    virtual ~VariableList() = default;
    VariableList(const VariableList&) = delete;
    VariableList& operator=(const VariableList&) = delete;

    // allocate(48): the fixed layout. Any list of 48 entries has it.
    virtual void allocateFixed();
    // One variable for every tone of the configuration's fundamentals (each once, whatever the pulse
    // states): the fundamental, each selected harmonic 1-4, each intermodulation order -k..k (k the
    // fundamental's selection 1 to 3), k != 0. The list is sized by the configuration's tone count unless
    // it has the fixed layout, which it keeps.
    virtual void build(StdCfgObj& config);
    // Sets the six values of every variable whose tone a record of the dataset names: voltage, current,
    // phase, impedance (voltage / current, 0 without current), delivered power and its dBm. Returns the
    // dataset's record count.
    virtual int update(StdDataset& dataset);
    // Null when the index is outside the list.
    virtual FreqVariable* get(int index);
    virtual const FreqVariable* get(int index) const;
    // The variable of fundamental f (from 1), harmonic h (from 0) and intermodulation order m; the harmonic
    // is not compared for a product (m != 0). Null when the list has none.
    virtual FreqVariable* find(int f, int h, int m);
    virtual int getCount() const { return static_cast<int>(vars_.size()); }
    // n variables, all reset (none for n below 1). A list with the fixed layout keeps its 48 entries.
    virtual void allocate(int n);
    // Makes entry `index` the variable of fundamental f's tone (h, m) in the configuration; the partner
    // of a product is the fundamental that the fundamental's IMF2 (1-based) names, 0 when it names none.
    // Nothing for f outside the configuration's fundamentals or an index outside the list.
    virtual void setEntry(int index, StdCfgObj& config, int f, int h, int m);
    // setEntry at the tone's fixed slot; nothing when the list does not have the fixed layout or the tone
    // has no slot.
    virtual void setFixedEntry(StdCfgObj& config, int f, int h, int m);

    // The fixed slot of a tone, -1 when it has none (f outside 1..3, h outside 0..4, m outside -3..3).
    static int fixedIndex(int f, int h, int m);
    // The list has the fixed layout: exactly 48 entries.
    bool isFixed() const { return vars_.size() == FIXED_SIZE; }

private:
    struct Key {
        int f = 0;  // 0: the entry stands for no tone
        int h = 0;
        int m = 0;
    };

    std::vector<FreqVariable> vars_;
    std::vector<Key> keys_;
};
