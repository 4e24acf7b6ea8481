/*
 * Builds the host's identity and hands out connection instances from a table of flags indexed by
 * instance, where 0 means none.
 */
#include "qtx2host/lib/HostState.h"

#include "qtx2host/lib/HostInstrument.h"
#include "qtx2host/lib/StandInHost.h"

HostState::HostState() : p_instrument_(std::make_unique<HostInstrument>())
{
    MCT_Identity id{};
    id.idWord1 = 1;
    id.idWord2 = 1;
    id.versionMajor = StandInHost::HOST_VERSION_MAJOR;
    id.versionMinor = StandInHost::HOST_VERSION_MINOR;
    id.build = StandInHost::HOST_BUILD;
    id.idPair1 = 0;
    id.idPair2 = 1;
    id.idByte7 = 1;
    hostIdentity_.setAttr(id);
    // The record passed to setAttr has a zeroed name field, so the name is set after it.
    hostIdentity_.setName(StandInHost::HOST_NAME, MC_IDENTITY_NAME_SIZE);
}

HostState::~HostState() = default;

uint8_t HostState::allocateConnInst()
{
    for (int step = 1; step <= 255; ++step) {
        // The search starts just after the last instance given and wraps past 255: after 5 it
        // tries 6 first, after 255 it tries 1. The 255th step comes back to the last one itself.
        const int inst = (last_ - 1 + step) % 255 + 1;
        if (!inUse_[inst]) {
            inUse_[inst] = true;
            last_ = static_cast<uint8_t>(inst);
            return last_;
        }
    }
    return 0;
}

void HostState::releaseConnInst(uint8_t inst)
{
    inUse_[inst] = false;
}

bool HostState::isConnInstInUse(uint8_t inst) const
{
    return inst != 0 && inUse_[inst];
}

std::vector<uint8_t> HostState::connInstsInUse() const
{
    std::vector<uint8_t> out;
    for (int i = 1; i <= 255; ++i) {
        if (inUse_[i]) {
            out.push_back(static_cast<uint8_t>(i));
        }
    }
    return out;
}
