/*
 * Reads and writes a bit mask of running instances in a profile section. The plain get and set go
 * through the member copy, loading before a read and saving after a write, as separate store
 * accesses. A change that depends on the bits already stored belongs in updateAppInstancesCode,
 * which reads, combines and writes inside one store update.
 */
#include "qtx2gui/source/regopts/AppInstanceOpts.h"

#include <cstdio>
#include <exception>
#include <string>

#include "qtx2gui/platform/registry/AppProfile.h"
#include "qtx2gui/platform/registry/RegistryStore.h"
#include "qtx2gui/source/regopts/StoredValues.h"

namespace {
const char* const SECTION = "AppInstanceOpts";
const char* const KEY = "AppInstancesCode";
}  // namespace

AppInstanceOpts::AppInstanceOpts()
{
    setPlainSection(SECTION);
}

int32_t AppInstanceOpts::getAppInstancesCode()
{
    load();
    return AppInstancesCode_;
}

bool AppInstanceOpts::setAppInstancesCode(int32_t mask)
{
    AppInstancesCode_ = mask;
    return save();
}

void AppInstanceOpts::updateAppInstancesCode(int32_t keep, int32_t set)
{
    AppProfile& prof = profile();
    const std::string key = prof.sectionKey(SECTION);
    try {
        prof.store().update([&](RegKey& root) {
            RegKey& section = root.createKey(key);
            uint32_t stored = 0;
            // A missing value, or one with no DWORD reading, counts as 0.
            if (const RegValue* p_value = section.findValue(KEY))
                stored = p_value->asDword().value_or(0);
            // With stored 0101, keep 1110 and set 0010 the result is 0110; a bit in both masks'
            // way ends up set.
            const uint32_t mask = (stored & static_cast<uint32_t>(keep)) | static_cast<uint32_t>(set);
            AppInstancesCode_ = static_cast<int32_t>(mask);
            // setValue stands first so that the short-circuit of || cannot skip the write.
            return section.setValue(KEY, RegValue::fromDword(mask)) || mask != stored;
        });
    } catch (const std::exception& e) {
        std::fprintf(stderr, "QTX2 GUI: cannot write the running instances' table: %s\n", e.what());
    }
}

void AppInstanceOpts::load()
{
    AppInstancesCode_ = getProfileInt(KEY, 0);
}

bool AppInstanceOpts::save()
{
    return writeProfileInt(KEY, AppInstancesCode_);
}

StoredSection AppInstanceOpts::storedValues()
{
    // One bit per slot.
    static const ValueRange MASK{"instance table", "running instances", 0, (1 << MAX_INSTANCES) - 1,
                                 betweenWarning};
    // The mask's upper bound is (1 << 8) - 1 = 255, all slots taken.
    return {SECTION, false, {wholeValue(KEY, MASK)}, {}};
}
