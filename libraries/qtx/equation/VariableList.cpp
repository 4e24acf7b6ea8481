/*
 * Builds the set of frequency variables that a tone configuration calls for and fills them from
 * measured datasets. Each variable has a key at the same index, made of fundamental number,
 * harmonic and product order, and that key links a dataset record to its variable. build sizes the
 * list and sets identities and keys; update then looks records up by key and writes values in
 * place, where a parser bound to their addresses sees them. Building again may move the variables,
 * so names have to be defined in the parser anew afterwards.
 */
#include "qtx/equation/VariableList.h"

#include "qtx/source/QuantityMath.h"
#include "qtx/source/StdCfgAttr.h"
#include "qtx/source/StdCfgObj.h"
#include "qtx/source/StdCfgTones.h"
#include "qtx/source/StdDataset.h"

namespace {

constexpr int MAX_HARMONIC = 4;  // harmonics 1-4 besides the fundamental (HarmSel bits 1-4)
constexpr int MAX_IM_ORDER = 3;

// The frequency of the partner fundamental that IMF2 (1-based, 0 none) names; 0 when it names none.
uint32_t partnerFrequency(const StdCfgAttr& attr, const StdFundamental& fund)
{
    // IMF2 counts from 1, so it is checked against the number of fundamentals before it becomes an
    // array index.
    if (fund.IMF2 < 1 || fund.IMF2 > attr.NumFundamentals) {
        return 0;
    }
    return attr.Fundamentals[fund.IMF2 - 1].Freq;
}

}  // namespace

VariableList::VariableList(StdCfgObj& config)
{
    VariableList::build(config);
}

void VariableList::allocateFixed()
{
    allocate(FIXED_SIZE);
}

void VariableList::allocate(int n)
{
    // A fixed list ignores n and keeps its size. Otherwise a changed count replaces the storage,
    // which invalidates addresses taken earlier, while an equal count just resets the entries
    // where they are. A negative n counts as 0.
    if (!isFixed() && n != getCount()) {
        const size_t size = n < 1 ? 0 : static_cast<size_t>(n);
        vars_.assign(size, FreqVariable());
        keys_.assign(size, Key());
    }
    for (FreqVariable& var : vars_) {
        var.reset();
    }
    for (Key& key : keys_) {
        key = Key();
    }
}

int VariableList::fixedIndex(int f, int h, int m)
{
    if (f < 1 || f > FIXED_FUNDAMENTALS || m < -MAX_IM_ORDER || m > MAX_IM_ORDER) {
        return -1;
    }
    // Every fundamental has a block of slots: 0 for itself, 1-4 for its harmonics, then the
    // products. With f = 2 and m = -3 the slot is base + 4 + 1 + 0 = base + 5; m = 1 gives base +
    // 5 + 3 = base + 8, as order 0 takes no slot.
    const int base = (f - 1) * FIXED_PER_FUNDAMENTAL;
    if (m == 0) {
        return h >= 0 && h <= MAX_HARMONIC ? base + h : -1;
    }
    // Orders -3..-1 at 5-7, 1..3 at 8-10.
    return base + MAX_HARMONIC + 1 + (m < 0 ? m + MAX_IM_ORDER : m + MAX_IM_ORDER - 1);
}

void VariableList::build(StdCfgObj& config)
{
    StdCfgAttr attr;
    config.getAttr(attr);
    // The count has to match the number of place calls below, because setEntry silently ignores an
    // index past the end.
    allocate(countTones(attr));
    if (getCount() == 0) {
        return;
    }

    const bool fixed = isFixed();
    int next = 0;
    // A fixed list puts a tone in the slot its numbers determine and leaves unselected slots
    // unset; otherwise tones are packed in the order they are placed.
    auto place = [&](int f, int h, int m) {
        if (fixed) {
            setFixedEntry(config, f, h, m);
        } else {
            setEntry(next++, config, f, h, m);
        }
    };
    for (int f = 1; f <= attr.NumFundamentals; ++f) {
        const StdFundamental& fund = attr.Fundamentals[f - 1];
        place(f, 0, 0);
        for (int h = 1; h <= MAX_HARMONIC; ++h) {
            // Bit h selects harmonic h: a HarmSel of 6 (binary 110) places harmonics 1 and 2.
            if ((fund.HarmSel >> h) & 1u) {
                place(f, h, 0);
            }
        }
        // Without a partner a product has no name of its own: it would take the fundamental's.
        if (partnerFrequency(attr, fund) == 0) {
            continue;
        }
        int lowest = 0;
        int highest = 0;
        getIMOrderRange(fund.IMSel, lowest, highest);
        for (int m = lowest; m <= highest; ++m) {
            // Order 0 is the fundamental, already placed above. A range of -1 to 2 adds orders -1,
            // 1 and 2.
            if (m != 0) {
                place(f, 0, m);
            }
        }
    }
}

void VariableList::setEntry(int index, StdCfgObj& config, int f, int h, int m)
{
    if (f < 1 || index < 0 || index >= getCount()) {
        return;
    }
    StdCfgAttr attr;
    config.getAttr(attr);
    if (f > attr.NumFundamentals) {
        return;
    }
    const StdFundamental& fund = attr.Fundamentals[f - 1];
    FreqVariable& var = vars_[static_cast<size_t>(index)];
    // A non-zero order wins over h, which is stored as 0 in variable and key alike. Both must be
    // written together, since find matches on the key and returns the variable at the same index.
    if (m != 0) {
        var.setIdentity(fund.Freq, 0, static_cast<int8_t>(m), partnerFrequency(attr, fund));
        keys_[static_cast<size_t>(index)] = Key{f, 0, m};
    } else {
        var.setIdentity(fund.Freq, h, 0, 0);
        keys_[static_cast<size_t>(index)] = Key{f, h, 0};
    }
    // setIdentity keeps old values, so they are zeroed here lest another tone's readings appear
    // under the new name.
    var.clearValues();
}

void VariableList::setFixedEntry(StdCfgObj& config, int f, int h, int m)
{
    const int index = fixedIndex(f, h, m);
    if (!isFixed() || index < 0) {
        return;
    }
    setEntry(index, config, f, h, m);
}

FreqVariable* VariableList::get(int index)
{
    return index >= 0 && index < getCount() ? &vars_[static_cast<size_t>(index)] : nullptr;
}

const FreqVariable* VariableList::get(int index) const
{
    return index >= 0 && index < getCount() ? &vars_[static_cast<size_t>(index)] : nullptr;
}

FreqVariable* VariableList::find(int f, int h, int m)
{
    if (f < 1) {
        return nullptr;
    }
    for (size_t i = 0; i < keys_.size(); ++i) {
        const Key& key = keys_[i];
        // For a product h is not compared, as the order alone tells the products of one
        // fundamental apart.
        if (key.f == f && key.m == m && (m != 0 || key.h == h)) {
            return &vars_[i];
        }
    }
    return nullptr;
}

// Variables without a record in this dataset keep their previous values. The return value is the
// number of records looked at, including those skipped.
int VariableList::update(StdDataset& dataset)
{
    const int count = dataset.getCount();
    for (int i = 0; i < count; ++i) {
        const StdRecord* p_rec = dataset.getRecord(i);
        if (p_rec == nullptr || p_rec->fundamental == 0) {
            continue;
        }
        // Record harmonics count from 1: record 1 finds the fundamental (0) and record 3 finds
        // harmonic 2. Record 0 becomes -1 and is skipped, unless the record is a product, whose
        // harmonic is not read.
        const int h = p_rec->intermod != 0 ? 0 : recordToVariableHarmonic(p_rec->harmonic);
        if (h < 0) {
            continue;
        }
        FreqVariable* p_var = find(p_rec->fundamental, h, p_rec->intermod);
        if (p_var == nullptr) {
            continue;
        }
        const double v = p_rec->voltage;
        const double c = p_rec->current;
        const double ph = p_rec->phase;
        // Power, impedance and dBm are derived from this record's voltage, current and phase, so
        // the six values of a variable belong to the same measurement.
        const double power = calcDelPower(v, c, ph);
        p_var->setValue(v, FreqVariable::e_vunitsV);
        p_var->setValue(c, FreqVariable::e_vunitsI);
        p_var->setValue(ph, FreqVariable::e_vunitsPh);
        p_var->setValue(safeDiv(v, c), FreqVariable::e_vunitsZ);
        p_var->setValue(power, FreqVariable::e_vunitsPwr);
        p_var->setValue(wattsToDbm(power), FreqVariable::e_vunitsDBm);
    }
    return count;
}
