#pragma once

#include <cstdint>

// A named value source for the equation evaluator.
class Variable {
public:
    virtual ~Variable() = default;

    // The variable's name for one unit, written into buf (at most length - 1 characters and a NUL);
    // returns buf, or null for a null buf or a length below 1.
    virtual char* toText(char* buf, int length, int unit, bool withoutPrefix) const = 0;
    // Replaces the identity with the one a name gives; null changes nothing.
    virtual void parse(const char* text) = 0;
    virtual void clearValues() = 0;
    virtual void reset() = 0;
    virtual bool isSet() const = 0;
    virtual void setValue(double value, int unit) = 0;
    virtual double getValue(int unit) const = 0;
    virtual double* valueAddress(int unit) = 0;
};

// One tracked frequency component (a fundamental, one of its harmonics or an intermodulation product with a
// second tone) and its six quantities.
//
// Name form, parts joined by "_": [_]<frequency>_H<harmonic>[_<unit>] for a fundamental or harmonic,
// [_]<frequency>_IMD_<neg|pos>_<order magnitude>_<partner frequency>[_<unit>] for a product; so the
// fundamental of a 13.56 MHz tone in volts is _13560000_H0_V and the third-order lower product with a
// 2 MHz partner in ohms is _13560000_IMD_neg_3_2000000_Z. The leading underscore makes the name a valid
// parser identifier, which may not start with a digit.
//
// Harmonic numbers here count from 0 (0: the fundamental itself); dataset records count from 1.
// recordToVariableHarmonic and variableToRecordHarmonic convert between the two.
class FreqVariable : public Variable {
public:
    enum Units : int {
        e_vunitsV = 0,  // voltage
        e_vunitsI = 1,  // current
        e_vunitsPh = 2,  // phase
        e_vunitsZ = 3,  // impedance
        e_vunitsPwr = 4,  // delivered power
        e_vunitsDBm = 5,  // delivered power in dBm
        e_vunitsLast = 6
    };
    // The longest name the evaluator gives the parser, in characters.
    static constexpr int MAX_NAME_LENGTH = 47;

    FreqVariable() = default;
    FreqVariable(uint32_t frequency, int32_t harmonic, int8_t imOrder, uint32_t partner);
    explicit FreqVariable(const char* text);
    FreqVariable(const FreqVariable& other);
    FreqVariable& operator=(const FreqVariable& other);
    ~FreqVariable() override = default;

    // A unit outside 0..5 leaves the unit part out.
    char* toText(char* buf, int length, int unit, bool withoutPrefix) const override;
    // Reads at most the first 47 characters; the unit part and anything after it are ignored.
    void parse(const char* text) override;
    void clearValues() override;
    void reset() override;
    bool isSet() const override { return frequency_ != 0; }
    // The unit must be 0..5 (asserted).
    void setValue(double value, int unit) override;
    double getValue(int unit) const override;
    double* valueAddress(int unit) override;
    virtual void assign(const FreqVariable& other);

    // The unit's name part ("V", "I", "Ph", "Z", "Pwr", "dBm"); null outside 0..5.
    static const char* unitName(int unit);

    uint32_t getFrequency() const { return frequency_; }
    int32_t getHarmonic() const { return harmonic_; }
    int8_t getIMOrder() const { return imOrder_; }
    uint32_t getPartner() const { return partner_; }
    void setIdentity(uint32_t frequency, int32_t harmonic, int8_t imOrder, uint32_t partner);

private:
    uint32_t frequency_ = 0;  // the fundamental's frequency, Hz; 0: not set
    int32_t harmonic_ = 0;  // 0: the fundamental itself; written in names as 0-255
    int8_t imOrder_ = 0;  // 0: none
    uint32_t partner_ = 0;  // frequency of the product's second tone, Hz; 0: none
    double values_[e_vunitsLast] = {};
};

// A dataset record's harmonic number (1: the fundamental) as a variable's (0: the fundamental); -1 for the
// record value 0, which names no harmonic.
inline int32_t recordToVariableHarmonic(uint8_t recordHarmonic)
{
    return recordHarmonic == 0 ? -1 : static_cast<int32_t>(recordHarmonic) - 1;
}

// A variable's harmonic number as a dataset record's.
inline int32_t variableToRecordHarmonic(int32_t variableHarmonic)
{
    return variableHarmonic + 1;
}
