// Fuzzes the two external forms of the configuration objects: the packet form (deserialize of arbitrary
// bytes) and the property form (fromProps of arbitrary texts under the class's keys).
//
// Input: the first byte picks the class (byte / 2 modulo the number of entries) and the form (byte % 2: 0
// packet, 1 properties); the rest is the packet, or the property texts separated by '\n', given in turn to
// the class's keys.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/util/Properties.h"
#include "qtx/source/ArcCfgObj.h"
#include "qtx/source/AttnCfgObj.h"
#include "qtx/source/AvgExObj.h"
#include "qtx/source/ComponentInfoObj.h"
#include "qtx/source/FeatureObj.h"
#include "qtx/source/HostCfgObj.h"
#include "qtx/source/QTXConfigObj.h"
#include "qtx/source/QTXProperties.h"
#include "qtx/source/StdCfgObj.h"
#include "qtx/source/SweepCfgObj.h"
#include "qtx/source/TdCfgObj.h"

namespace {

void check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

std::vector<std::string> keysOf(Properties& bag)
{
    std::vector<std::string> keys;
    for (int i = 0; i < bag.getCount(); ++i) {
        keys.emplace_back(bag.entryAt(i)->key->c_str());
    }
    return keys;
}

bool sameEntries(Properties& a, Properties& b)
{
    if (a.getCount() != b.getCount()) {
        return false;
    }
    for (int i = 0; i < a.getCount(); ++i) {
        const PropEntry* p_a = a.entryAt(i);
        const PropEntry* p_b = b.entryAt(i);
        if (!p_a->key->equals(*p_b->key) || !p_a->value->equals(*p_b->value)) {
            return false;
        }
    }
    return true;
}

// Packet form: whatever the bytes, reading must stay within them, and once read (counts and codes limited)
// the object writes a packet that reads back to the same packet.
template <typename T>
void fuzzPacket(const uint8_t* data, size_t size)
{
    const int len = static_cast<int>(size);
    T first;
    const int consumed = first.deserialize(data, len);
    check(consumed >= 0 && consumed <= len);
    if (consumed == 0) {
        return;
    }
    std::vector<uint8_t> once(static_cast<size_t>(first.size()));
    const int written = first.serialize(once.data(), static_cast<int>(once.size()));
    check(written > 0 && written <= static_cast<int>(once.size()));

    T second;
    check(second.deserialize(once.data(), written) > 0);
    std::vector<uint8_t> twice(static_cast<size_t>(second.size()));
    check(second.serialize(twice.data(), static_cast<int>(twice.size())) == written);
    check(std::vector<uint8_t>(once.begin(), once.begin() + written) ==
          std::vector<uint8_t>(twice.begin(), twice.begin() + written));
}

// Property form: arbitrary texts under the keys that keySource writes (its toProps and setDefaultProps).
// Once read and written, the property texts settle: a second write-read-write gives the same bag. verify,
// when given, checks the class's own limits on the object read from the texts.
template <typename T>
void fuzzProps(const uint8_t* data, size_t size, T& keySource, void (*verify)(T&) = nullptr)
{
    // One key source per class: the keys are collected once.
    static const std::vector<std::string> keys = [&keySource] {
        QTXProperties keyBag;
        keySource.setDefaultProps(&keyBag);
        keySource.toProps(&keyBag);
        return keysOf(keyBag);
    }();

    QTXProperties input;
    const std::string text(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    for (size_t k = 0; start <= text.size() && !keys.empty(); ++k) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        // Texts hold no NUL: the bag's values are C strings.
        std::string value = text.substr(start, end - start);
        value = value.substr(0, value.find('\0'));
        input.setProperty(keys[k % keys.size()].c_str(), value.c_str());
        start = end + 1;
    }

    T obj;
    obj.fromProps(&input);
    if (verify != nullptr) {
        verify(obj);
    }
    QTXProperties written1;
    obj.toProps(&written1);
    T again;
    again.fromProps(&written1);
    QTXProperties written2;
    again.toProps(&written2);
    T settled;
    settled.fromProps(&written2);
    QTXProperties written3;
    settled.toProps(&written3);
    check(sameEntries(written2, written3));

    std::vector<uint8_t> packet(static_cast<size_t>(obj.size()));
    check(obj.serialize(packet.data(), static_cast<int>(packet.size())) > 0);
}

// StdCfgObj: the key source holds every fundamental and segment, so all their keys are fuzzed.
StdCfgObj& fullStdCfg()
{
    static StdCfgObj obj = [] {
        StdCfgObj o;
        o.setNumFundamentals(StdCfgObj::MAX_FUNDAMENTALS);
        o.setNumDeembedSegs(StdCfgObj::MAX_DEEMBED_SEGS);
        return o;
    }();
    return obj;
}

void verifyStdCfg(StdCfgObj& obj)
{
    check(obj.getNumFundamentals() <= StdCfgObj::MAX_FUNDAMENTALS);
    check(obj.getNumDeembedSegs() <= StdCfgObj::MAX_DEEMBED_SEGS);
    check(obj.getNumStates() <= StdCfgObj::MAX_STATES);
    check(obj.getAvgWindow() <= StdCfgObj::MAX_AVG_WINDOW);
    for (int i = 0; i < obj.getNumFundamentals(); ++i) {
        const StdFundamental* p_f = obj.getFundamentalPtr(i);
        check(p_f->IMSel <= StdCfgObj::MAX_IM_SEL);
        check(p_f->MeasMode >= 0 && p_f->MeasMode <= 2);
        check(p_f->TrackingMode >= 0 && p_f->TrackingMode <= 1);
        check((p_f->HarmSel & ~0x1F) == 0);
    }
    // The tone operations must cope with whatever was read.
    obj.getNumTones();
    obj.getNumRecords();
    obj.fitsRange(300000, 253000000);
    obj.limitToRange(300000, 253000000);
    check(obj.fitsRange(300000, 253000000));
}

void stdCfgProps(const uint8_t* data, size_t size)
{
    fuzzProps<StdCfgObj>(data, size, fullStdCfg(), verifyStdCfg);
}

struct FuzzEntry {
    const char* name;
    void (*packet)(const uint8_t* data, size_t size);
    void (*props)(const uint8_t* data, size_t size);
};

// One entry per configuration class. Classes are appended at the end, so the seeds of the classes above
// keep their selector bytes.
const FuzzEntry ENTRIES[] = {
    {"StdCfgObj", fuzzPacket<StdCfgObj>, stdCfgProps},
    // Other configuration objects: add their entries below this line, each {name, fuzzPacket<Class>, a function
    // that calls fuzzProps<Class> with a key source holding every repeated item of the class}.
    // The default objects hold every repeated item of their class (the time-domain one its one fundamental).
    // ComponentInfoObj and FeatureObj have no property form: their second slot reads packets as well.
    {"SweepCfgObj", fuzzPacket<SweepCfgObj>,
     [](const uint8_t* data, size_t size) {
         static SweepCfgObj keySource;
         fuzzProps<SweepCfgObj>(data, size, keySource);
     }},
    {"TdCfgObj", fuzzPacket<TdCfgObj>,
     [](const uint8_t* data, size_t size) {
         static TdCfgObj keySource;
         fuzzProps<TdCfgObj>(data, size, keySource, [](TdCfgObj& obj) {
             check(obj.getNumPts() >= TD_MIN_POINTS && obj.getNumPts() <= TD_MAX_POINTS);
             check(obj.getTimeScale() >= TD_MIN_TIMESCALE && obj.getTimeScale() <= TD_MAX_TIMESCALE);
             check(obj.getNumFundamentals() <= TD_MAX_FUNDAMENTALS);
             check(obj.getNumSegments() >= 1 && obj.getSegmentSize() == TD_SEGMENT_POINTS);
         });
     }},
    {"ComponentInfoObj", fuzzPacket<ComponentInfoObj>, fuzzPacket<ComponentInfoObj>},
    {"FeatureObj", fuzzPacket<FeatureObj>, fuzzPacket<FeatureObj>},
    {"AvgExObj", fuzzPacket<AvgExObj>,
     [](const uint8_t* data, size_t size) {
         static AvgExObj keySource;
         fuzzProps<AvgExObj>(data, size, keySource);
     }},
    {"ArcCfgObj", fuzzPacket<ArcCfgObj>,
     [](const uint8_t* data, size_t size) {
         static ArcCfgObj keySource;
         fuzzProps<ArcCfgObj>(data, size, keySource, [](ArcCfgObj& obj) {
             check(obj.getPwrThreshold() >= 0 && obj.getPwrThreshold() <= ArcCfgObj::MAX_PWR_THRESHOLD);
         });
     }},
    {"AttnCfgObj", fuzzPacket<AttnCfgObj>,
     [](const uint8_t* data, size_t size) {
         static AttnCfgObj keySource;
         fuzzProps<AttnCfgObj>(data, size, keySource, [](AttnCfgObj& obj) { check(obj.isValid()); });
     }},
    {"HostCfgObj", fuzzPacket<HostCfgObj>,
     [](const uint8_t* data, size_t size) {
         static HostCfgObj keySource;
         fuzzProps<HostCfgObj>(data, size, keySource, [](HostCfgObj& obj) {
             char text[HostCfgAttr::TEXT_SIZE + 1];
             text[HostCfgAttr::TEXT_SIZE] = 'x';
             check(std::strlen(obj.getDbgFile(text, HostCfgAttr::TEXT_SIZE)) <= HostCfgObj::MAX_TEXT);
             check(std::strlen(obj.getIPAddr(text, HostCfgAttr::TEXT_SIZE)) <= HostCfgObj::MAX_TEXT);
             check(text[HostCfgAttr::TEXT_SIZE] == 'x');
         });
     }},
};

constexpr size_t NUM_ENTRIES = sizeof ENTRIES / sizeof ENTRIES[0];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    const FuzzEntry& entry = ENTRIES[(data[0] / 2) % NUM_ENTRIES];
    if (data[0] % 2 == 0) {
        entry.packet(data + 1, size - 1);
    } else {
        entry.props(data + 1, size - 1);
    }
    return 0;
}
