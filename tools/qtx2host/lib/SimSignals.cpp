/*
 * Turns receiver configurations into synthetic measurements. The plan functions work out once what
 * a run will measure (tones, sweep peaks, capture size), and the dataset functions then fill one
 * dataset per call from that plan, a time stamp and the random generator; arc records are built
 * straight from their configuration. Nothing is kept here between calls: a block's place in a run
 * comes from its index and the stamp. The one thing that carries over is the caller's generator,
 * so equal seeds give equal data only while the number and order of draws stay the same.
 */
#include "qtx2host/lib/SimSignals.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "qtx/source/ArcFile.h"
#include "qtx/source/StdDataset.h"
#include "qtx/source/SweepDataset.h"
#include "qtx/source/TdDataset.h"
#include "qtx2host/lib/HostClock.h"

namespace {

constexpr double TWO_PI = 2.0 * std::numbers::pi;
// Block b starts at point b * 300 in sweeps and captures alike, so the segment counts reported by
// the configuration objects must rest on the same size.
constexpr int SEGMENT_POINTS = 300;

// Reflection of the load: 6 % behind about 1.8 m of cable.
constexpr double GAMMA_MAGNITUDE = 0.06;
// With this delay the reflection's angle turns once in about 111 MHz (1 / 9 ns), so the impedance
// changes smoothly along a sweep.
constexpr double CABLE_DELAY_S = 9e-9;
constexpr double GAMMA_ANGLE = 0.4;

// Relative noise of one measurement of voltage and current, and of the phase in radians.
constexpr double LEVEL_NOISE = 0.003;
constexpr double PHASE_NOISE = 0.002;

// A tracked tone wanders by up to 12 ppm with a period of 7 s.
constexpr double TRACKING_DRIFT = 12e-6;
constexpr double DRIFT_PERIOD_US = 7e6;

double gauss(SimRng& rng, double sigma)
{
    // A new distribution per call keeps no spare value from one call to the next, so a result
    // depends on the generator's state alone. Sigma must be above 0.
    std::normal_distribution<double> dist(0.0, sigma);
    return dist(rng);
}

double wrapRadians(double x)
{
    // The result lies within -pi to pi: 3.5 becomes about -2.783.
    return std::remainder(x, TWO_PI);
}

// The frequency of fundamental index i in state index s: its state frequency when set, else Freq.
uint32_t baseFreq(const StdFundamental& f, int s)
{
    return f.StateFreq[s] != 0 ? f.StateFreq[s] : f.Freq;
}

double dbToFactor(double db)
{
    // Amplitude ratio, hence 20 and not 10: -20 dB gives 0.1.
    return std::pow(10.0, db / 20.0);
}

// The attenuation the automatic gain control would pick: 6 dB per doubling above the reference,
// 0 to 30 dB.
uint8_t autoAttn(double value, double reference)
{
    // Written as a negation so that a NaN also ends here with 0 dB and never reaches the
    // logarithm.
    if (!(value > reference)) {
        return 0;
    }
    // Only full doublings count: 45 V against 10 V is 2.17 doublings, so 2 steps and 12 dB; 19 V
    // still gives 0.
    const int steps = static_cast<int>(std::floor(std::log2(value / reference)));
    return static_cast<uint8_t>(std::clamp(steps * 6, 0, static_cast<int>(AttnCfgObj::MAX_ATTEN)));
}

void attnFor(const AttnCfgAttr& attn, double volts, double amps, uint8_t& attnV, uint8_t& attnI)
{
    // The automatic references match each other at 50 ohms (10 V / 50 = 0.2 A), so both channels
    // pick about the same attenuation. Fixed settings are only capped at the maximum.
    if (attn.isAuto != 0) {
        attnV = autoAttn(volts, 10.0);
        attnI = autoAttn(amps, 0.2);
    } else {
        attnV = std::min(attn.voltage, AttnCfgObj::MAX_ATTEN);
        attnI = std::min(attn.current, AttnCfgObj::MAX_ATTEN);
    }
}

// Nominal RMS voltage of fundamental i in state index s.
double fundamentalLevel(int i, int s)
{
    static constexpr double STATE_FACTOR[StdCfgAttr::MAX_STATES] = {1.0, 0.7, 0.45, 0.25};
    // For example, the second fundamental (i = 1) in the second state (s = 1) gets 55 * 0.7 = 38.5
    // V. The clamp keeps s inside the table.
    return (40.0 + 15.0 * i) * STATE_FACTOR[std::clamp(s, 0, StdCfgAttr::MAX_STATES - 1)];
}

// Appends a point of a sweep or a capture at x: the voltage, the current through the load z with the
// given relative noise, the load's phase with its noise (drawn in that order), and the attenuation.
void addLoadPoint(DsDataset& ds, uint32_t x, double volts, std::complex<double> z, double currentNoise,
                  const AttnCfgAttr& attn, SimRng& rng)
{
    DsPoint pt{};
    pt.x = x;
    pt.value1 = static_cast<float>(volts);
    // The current follows from the voltage that already holds its noise, so the ratio of the two
    // stays close to the load's impedance.
    pt.value2 = static_cast<float>(volts / std::abs(z) * (1.0 + gauss(rng, currentNoise)));
    pt.value3 = static_cast<float>(std::arg(z) + gauss(rng, PHASE_NOISE));
    attnFor(attn, pt.value1, pt.value2, pt.attnV, pt.attnI);
    ds.addPoint(&pt);
}

// The header of a sweep block or a capture segment: status, time, the block's number, the units.
void stampLoadDataset(DsDataset& ds, const SimStamp& stamp, int block)
{
    ds.setStatus(stamp.status);
    ds.setTimestamp(HostClock::toTimestamp(stamp.wallUs));
    ds.setInfoWord(static_cast<uint32_t>(block));
    ds.setUnits(0, e_simUnitsVoltage);
    ds.setUnits(1, e_simUnitsCurrent);
    ds.setUnits(2, e_simUnitsPhase);
}

}  // namespace

// Lists the tones in record order: for each fundamental and state the fundamental itself, its
// harmonics upward, then its intermodulation products from -IMSel to +IMSel. With two states, two
// harmonics selected and IMSel 1, one fundamental yields 2 * (1 + 2 + 2) = 10 tones.
std::vector<SimTone> simTones(const StdCfgAttr& cfg)
{
    std::vector<SimTone> tones;
    const int numFunds = std::min<int>(cfg.NumFundamentals, StdCfgAttr::MAX_FUNDAMENTALS);
    for (int i = 0; i < numFunds; ++i) {
        const StdFundamental& f = cfg.Fundamentals[i];
        const bool perState = f.MeasMode == 2;
        // A configuration with 0 states still yields one set of tones; in the other measuring
        // modes a fundamental is listed once, as state 1.
        const int states = perState ? std::max<int>(cfg.NumStates, 1) : 1;
        // IMF2 counts fundamentals from 1. Any value outside 1 to 3 means no partner, and the
        // products then sit on the base frequency.
        const StdFundamental* partner = f.IMF2 >= 1 && f.IMF2 <= 3 ? &cfg.Fundamentals[f.IMF2 - 1] : nullptr;
        for (int s = 0; s < std::min(states, StdCfgAttr::MAX_STATES); ++s) {
            const int si = perState ? s : 0;
            const uint32_t base = baseFreq(f, si);
            const double v1 = fundamentalLevel(i, si);
            SimTone tone;
            tone.fundamental = static_cast<uint8_t>(i + 1);
            tone.state = static_cast<uint8_t>(s + 1);
            tone.tracked = f.TrackingMode == 1;
            tone.setFreq = base;
            tone.level = v1;
            tones.push_back(tone);
            // Bit 1 selects the 2nd harmonic and bit 4 the 5th; bit 0 is not looked at. HarmSel
            // 0x06 gives the 2nd and 3rd.
            for (int bit = 1; bit <= 4; ++bit) {
                if ((f.HarmSel & (1u << bit)) == 0) {
                    continue;
                }
                SimTone harm = tone;
                harm.harmonic = static_cast<uint8_t>(bit + 1);
                harm.setFreq = base * static_cast<uint32_t>(bit + 1);
                // The 2nd harmonic lies 12 dB below the fundamental and each further one 8 dB
                // lower: 40 V gives about 10 V for the 2nd and 0.63 V for the 5th.
                harm.level = v1 * dbToFactor(-12.0 - 8.0 * (bit - 1));
                tones.push_back(harm);
            }
            const int imSel = f.IMSel;
            // Negative k relies on unsigned wrap-around: with a base of 60 MHz, a partner of 2 MHz
            // and k = -1, the product wraps to 2^32 - 2000000 and the sum wraps back to 58 MHz.
            for (int k = -imSel; k <= imSel; ++k) {
                if (k == 0) {
                    continue;
                }
                SimTone im = tone;
                im.intermod = static_cast<int8_t>(k);
                // 32-bit arithmetic, as the configuration computes its tones.
                im.setFreq =
                    partner != nullptr ? base + static_cast<uint32_t>(k) * baseFreq(*partner, si) : base;
                im.level = v1 * dbToFactor(-26.0 - 8.0 * (std::abs(k) - 1));
                tones.push_back(im);
            }
        }
    }
    return tones;
}

// With a reflection of only 0.06 the denominator stays well away from 0 and the magnitude between
// about 44.3 and 56.4 ohms, which is why callers divide by it unchecked.
std::complex<double> simLoadImpedance(double hz)
{
    const std::complex<double> gamma = std::polar(GAMMA_MAGNITUDE, GAMMA_ANGLE - TWO_PI * hz * CABLE_DELAY_S);
    return 50.0 * (1.0 + gamma) / (1.0 - gamma);
}

void simTrackingDataset(StdDataset& ds, const std::vector<SimTone>& tones, const AttnCfgAttr& attn,
                        int averaged, const SimStamp& stamp, SimRng& rng)
{
    const int n = static_cast<int>(tones.size());
    ds.allocate(n, true);
    // Averaging n measurements lowers the noise by the square root of n: 4 halve it. Counts below
    // 1 are taken as 1.
    const double noise = 1.0 / std::sqrt(static_cast<double>(std::max(averaged, 1)));
    for (const SimTone& tone : tones) {
        StdRecord rec{};
        rec.fundamental = tone.fundamental;
        rec.harmonic = tone.harmonic;
        rec.intermod = tone.intermod;
        rec.state = tone.state;
        double hz = tone.setFreq;
        // The drift follows the run time, not the generator, so it costs no draw. The
        // fundamental's number shifts its phase: fundamentals wander apart, while a fundamental's
        // harmonics keep their multiples. At 13.56 MHz the swing is about 163 Hz.
        if (tone.tracked) {
            hz *=
                1.0 + TRACKING_DRIFT * std::sin(TWO_PI * static_cast<double>(stamp.runUs) / DRIFT_PERIOD_US +
                                                tone.fundamental);
        }
        // Clamped before the conversion because drift can push a frequency near the 32-bit limit
        // past it.
        rec.frequency = static_cast<uint32_t>(std::llround(std::clamp(hz, 0.0, 4294967295.0)));
        const std::complex<double> z = simLoadImpedance(hz);
        const double volts = tone.level * (1.0 + gauss(rng, LEVEL_NOISE * noise));
        const double amps = volts / std::abs(z) * (1.0 + gauss(rng, LEVEL_NOISE * noise));
        rec.voltage = static_cast<float>(volts);
        rec.current = static_cast<float>(amps);
        rec.phase = static_cast<float>(std::arg(z) + gauss(rng, PHASE_NOISE * noise));
        // The phase of a tone's voltage relative to its fundamental's: 0 for the fundamental itself.
        if (tone.harmonic != 1 || tone.intermod != 0) {
            // The 3rd harmonic in state 2 gets 0.35 * 2 + 0.1 = 0.8 rad. These tones take a fourth
            // draw where a fundamental takes three, so changing the tone list shifts the noise of
            // all records after it.
            const double rel = 0.35 * (tone.harmonic - 1) + 0.2 * tone.intermod + 0.1 * (tone.state - 1);
            rec.relPhase = static_cast<float>(wrapRadians(rel + gauss(rng, PHASE_NOISE)));
        }
        attnFor(attn, volts, amps, rec.attnV, rec.attnI);
        ds.addRecord(&rec);
    }
    ds.setStatus(stamp.status);
    ds.setTimestamp(HostClock::toTimestamp(stamp.wallUs));
    ds.setTimeVal(HostClock::toTimeVal(stamp.wallUs));
    ds.setElapsedMs(stamp.elapsedMs);
    // The count is held in one byte and saturates at 255.
    ds.setHdrByte(1, static_cast<uint8_t>(std::clamp(averaged, 1, 255)));
    ds.setStep(stamp.step);
}

SimSweepPlan simSweepPlan(SweepCfgObj& cfg, const StdCfgAttr& tracking, const AttnCfgAttr& attn)
{
    static constexpr SimPeak LINE[] = {
        {2000000, 6.0}, {13560000, 40.0}, {27120000, 5.0}, {40680000, 2.0}, {60000000, 12.0}};
    // Time to measure one point with detector filters 1 MHz, 100 kHz, 10 kHz and 1 kHz.
    static constexpr int64_t POINT_US[] = {100, 200, 500, 2000};

    SimSweepPlan plan;
    cfg.getAttr(plan.cfg);
    plan.numPts = cfg.getNumSweepPts();
    plan.numSegments = cfg.getNumSegments();
    plan.attn = attn;
    plan.peaks.assign(std::begin(LINE), std::end(LINE));
    // Each fundamental shows up in the sweep too, at 30 V unless a peak already has exactly its
    // frequency. The list is searched as it grows, so two fundamentals on one frequency add one
    // peak.
    for (int i = 0; i < std::min<int>(tracking.NumFundamentals, StdCfgAttr::MAX_FUNDAMENTALS); ++i) {
        const uint32_t hz = tracking.Fundamentals[i].Freq;
        const bool known =
            std::any_of(plan.peaks.begin(), plan.peaks.end(), [hz](const SimPeak& p) { return p.hz == hz; });
        if (hz != 0 && !known) {
            plan.peaks.push_back({hz, 30.0});
        }
    }
    double width = plan.cfg.resolution / 2.0;
    // A linear sweep may step over a narrow peak. With a half width of at least one step, the
    // nearest point is at most half a step off and still shows 1 / (1 + 0.25) = 80 % of the
    // height.
    if (plan.cfg.stepMode == e_qtxStepModeLinear) {
        width = std::max(width, static_cast<double>(plan.cfg.step));
    }
    // The lower limit also keeps the divisor in simSweepBlock above 0.
    plan.halfWidthHz = std::max(width, 1000.0);
    // Filter numbers above 3 use the slowest time.
    const int64_t pointUs = POINT_US[std::min<int>(plan.cfg.detFilter, 3)];
    // Every block is charged as a full one, even a shorter last one: 30 ms with filter 0, 600 ms
    // with filter 3.
    plan.blockUs = pointUs * SEGMENT_POINTS;
    return plan;
}

uint32_t simSweepFreq(const SimSweepPlan& plan, uint32_t n)
{
    const SweepCfgAttr& c = plan.cfg;
    if (c.stepMode == e_qtxStepModeLinear) {
        return c.start + n * c.step;
    }
    // Fewer than two points would make the exponent's divisor 0, and without a rising range there
    // is nothing to spread.
    if (plan.numPts < 2 || c.stop <= c.start) {
        return c.start;
    }
    const double ratio = static_cast<double>(c.stop) / c.start;
    // Points are spaced by equal ratios: from 1 MHz to 100 MHz in 3 points, n = 1 gives 1 MHz *
    // 100^0.5 = 10 MHz.
    const double f = c.start * std::pow(ratio, static_cast<double>(n) / (plan.numPts - 1));
    return static_cast<uint32_t>(std::llround(f));
}

void simSweepBlock(SweepDataset& ds, const SimSweepPlan& plan, int block, const SimStamp& stamp, SimRng& rng)
{
    const int64_t first = static_cast<int64_t>(block) * SEGMENT_POINTS;
    // The last block takes what is left: of 750 points, block 2 starts at 600 and gets 150. A
    // block past the end is empty.
    const int count = static_cast<int>(std::clamp<int64_t>(plan.numPts - first, 0, SEGMENT_POINTS));
    ds.allocate(count);
    for (int j = 0; j < count; ++j) {
        const uint32_t hz = simSweepFreq(plan, static_cast<uint32_t>(first + j));
        // A floor of 2 mV keeps the level above 0 far from any peak.
        double volts = 0.002;
        for (const SimPeak& p : plan.peaks) {
            // Converted to double first, since the unsigned difference would wrap below the peak.
            // One half width away a peak has half its height: 40 V gives 20 V.
            const double x = (static_cast<double>(hz) - p.hz) / plan.halfWidthHz;
            volts += p.volts / (1.0 + x * x);
        }
        volts *= 1.0 + gauss(rng, LEVEL_NOISE * 3);
        addLoadPoint(ds, hz, volts, simLoadImpedance(hz), LEVEL_NOISE * 3, plan.attn, rng);
    }
    stampLoadDataset(ds, stamp, block);
}

SimTdPlan simTdPlan(TdCfgObj& cfg, const AttnCfgAttr& attn)
{
    SimTdPlan plan;
    cfg.getAttr(plan.cfg);
    plan.numPts = cfg.getNumPts();
    plan.numSegments = cfg.getNumSegments();
    plan.attn = attn;
    // The carrier serves only to choose the load impedance; the samples hold the pulse's envelope,
    // not the RF.
    plan.carrierHz = plan.cfg.numFunds > 0 && plan.cfg.fund.freq != 0 ? plan.cfg.fund.freq : 13560000;
    return plan;
}

uint32_t simTdTimeNs(int32_t n)
{
    // Multiplied in 64 bits, then cut to 32, so the time starts over after about 4.29 s.
    return static_cast<uint32_t>(static_cast<int64_t>(n) * TD_SAMPLE_PERIOD_NS);
}

void simTdSegment(TdDataset& ds, const SimTdPlan& plan, int segment, const SimStamp& stamp, SimRng& rng)
{
    const int32_t first = segment * SEGMENT_POINTS;
    const int count = std::clamp(plan.numPts - first, 0, SEGMENT_POINTS);
    ds.allocate(count);
    const double scaleUs = std::max(plan.cfg.timeScale, 1);
    // A delay that is not finite counts as 0, because clamp would let a NaN through into every
    // sample.
    const double delay =
        std::isfinite(plan.cfg.triggerDelay) ? std::clamp<double>(plan.cfg.triggerDelay, 0, 100) : 0;
    const double onUs = scaleUs * delay / 100.0;
    const double widthUs = std::max(scaleUs / 4.0, 1.0);
    const double tauUs = std::max(scaleUs / 200.0, 0.5);
    // The height the rise has reached when the pulse ends. The decay starts from it, so the
    // envelope has no jump even when the pulse is only two time constants long (0.865).
    const double peak = 1.0 - std::exp(-widthUs / tauUs);
    const std::complex<double> z = simLoadImpedance(plan.carrierHz);
    for (int j = 0; j < count; ++j) {
        // Time counts from the capture's first sample, not the segment's, so the pulse runs on
        // unbroken across segments.
        const double t = (first + j) * (TD_SAMPLE_PERIOD_NS / 1000.0);
        double envelope = 0.0;
        if (t >= onUs + widthUs) {
            envelope = peak * std::exp(-(t - onUs - widthUs) / tauUs);
        } else if (t >= onUs) {
            envelope = 1.0 - std::exp(-(t - onUs) / tauUs);
        }
        // 2 V outside the pulse and up to 60 V in it. With a time scale of 1000 and a delay of 10,
        // the pulse starts at 100 us and has reached about 38.7 V at 105 us.
        const double volts = (2.0 + 58.0 * envelope) * (1.0 + gauss(rng, LEVEL_NOISE));
        addLoadPoint(ds, simTdTimeNs(first + j), volts, z, LEVEL_NOISE, plan.attn, rng);
    }
    stampLoadDataset(ds, stamp, segment);
}

void simArcRecord(ArcFile& rec, const ArcCfgAttr& cfg, uint16_t arcId, const std::string& description,
                  const SimStamp& stamp, SimRng& rng)
{
    rec.allocate(SIM_ARC_SAMPLES);
    const int count = SIM_ARC_SAMPLES;
    const int32_t periodNs = cfg.peakSample > 0 ? cfg.peakSample : 100;
    // A window of 1000 at a period of 100 gives 10 samples. The limits keep at least one sample
    // and at most half the record; without a window it is 4.
    const int arcLength =
        cfg.window > 0 ? std::clamp(static_cast<int>(cfg.window / periodNs), 1, count / 2) : 4;
    const double share = std::isfinite(cfg.trigDelay) ? std::clamp<double>(cfg.trigDelay, 0, 100) : 50.0;
    // The delay is the share of the record after the trigger: 50 puts the trigger in the middle,
    // 100 at sample 0. At 0 the upper limit moves it back so that the whole arc still fits.
    const int trigger = std::clamp(static_cast<int>(count * (100.0 - share) / 100.0), 0, count - arcLength);
    // With both flags set, or neither, both channels report the arc.
    const bool onlyCurrent = (cfg.flags & ARC_FLAG_CURRENT) != 0 && (cfg.flags & ARC_FLAG_VOLTAGE) == 0;
    const bool onlyVoltage = (cfg.flags & ARC_FLAG_VOLTAGE) != 0 && (cfg.flags & ARC_FLAG_CURRENT) == 0;

    ArcHeader& h = rec.getHeader();
    h.status = stamp.status;
    h.timestamp = HostClock::toTimestamp(stamp.wallUs);
    h.pwrThreshold = static_cast<uint8_t>(ArcCfgObj::limitPwrThreshold(cfg.pwrThreshold));
    // Kept in tenths and capped at 1000: 12.3 is stored as 123, and a value that is not finite as
    // 0.
    h.minADCLevel = static_cast<uint16_t>(
        std::clamp(std::isfinite(cfg.minADCLevel) ? std::lround(cfg.minADCLevel * 10.0) : 0L, 0L, 1000L));
    h.elapsedMs = stamp.elapsedMs;
    h.arcId = arcId;
    h.reportV = (cfg.flags & ARC_FLAG_VOLTAGE) != 0 ? 1 : 0;
    h.reportI = (cfg.flags & ARC_FLAG_CURRENT) != 0 ? 1 : 0;
    h.step = stamp.step;
    // Stored in units of 10 ns, so 100 ns gives 10; shorter periods than that unit become 1.
    h.samplePeriod = static_cast<uint16_t>(std::clamp(periodNs / 10, 1, 65535));
    h.arcLength = static_cast<uint16_t>(arcLength);
    h.trigDelay = static_cast<uint16_t>(std::lround(share * 100.0));
    rec.setDescription(description.c_str());
    // The last index is inclusive: an arc of 4 samples from 500 ends at 503.
    const ArcChannelInfo seen{1, static_cast<uint16_t>(trigger),
                              static_cast<uint16_t>(trigger + arcLength - 1)};
    rec.setVoltageInfo(onlyCurrent ? ArcChannelInfo{} : seen);
    rec.setCurrentInfo(onlyVoltage ? ArcChannelInfo{} : seen);

    // The sampled RF: about 12.5 samples per period, 12 dB of attenuation on both channels.
    for (int n = 0; n < count; ++n) {
        // During the arc the voltage collapses and the current rises, in both channels' samples
        // whatever the flags report.
        const bool inArc = n >= trigger && n < trigger + arcLength;
        const double vAmp = inArc ? 225.0 : 1500.0;
        const double iAmp = inArc ? 1620.0 : 900.0;
        // Samples are 12-bit values around 2048. The largest swing, 1620, stays within 428 to 3668
        // before noise, so the sine is not clipped. The current lags the voltage by 0.4 rad.
        const double v = 2048.0 + vAmp * std::sin(TWO_PI * n / 12.5 + 0.3) + gauss(rng, 4.0);
        const double i = 2048.0 + iAmp * std::sin(TWO_PI * n / 12.5 - 0.1) + gauss(rng, 4.0);
        const uint32_t sample =
            makeArcSample(static_cast<unsigned>(std::clamp(std::lround(v), 0L, 4095L)), 2,
                          static_cast<unsigned>(std::clamp(std::lround(i), 0L, 4095L)), 2);
        rec.addSample(&sample);
    }
}
