// The point-list class client as every connection builds it: the set-up sends nothing of class 65,
// and the client it leaves reaches the host's lists.

#include "acq/AcqFixture.h"

#include "libpnp/client/PnPCIOPointListClass.h"
#include "qtx2gui/qtxcomm/CCPnPIOPtList.h"
#include "qtx2host/lib/HostInstrument.h"
#include "qtx2host/lib/HostState.h"

namespace acqtest {
namespace {

using CCPnPIOPtListConnection = AcqTest;

TEST_F(CCPnPIOPtListConnection, SetUpSendsNothingOfTheClassAndLeavesAWorkingClient)
{
    {
        CriticalSectionGuard hold(host_->state().lock());
        host_->state().instrument().pointLists().put(3)->setName("Seeded");
    }
    EXPECT_EQ(nullptr, mngr()->getIOPtListClient());
    connect();
    ASSERT_TRUE(mngr()->isConnected());
    ASSERT_FALSE(commands().empty());
    for (const std::vector<int>& cmd : commands()) {
        EXPECT_NE(e_pnpclsIOPointList, cmd[1]) << "service " << cmd[0] << " instance " << cmd[2];
    }

    CCPnPIOPtList* p_client = mngr()->getIOPtListClient();
    ASSERT_NE(nullptr, p_client);
    host_->clearReceived();
    p_client->refresh();
    EXPECT_EQ(1, p_client->getNumInst());
    EXPECT_EQ(3, p_client->getInstId(0));
    bool sawClass = false;
    for (const std::vector<int>& cmd : commands()) {
        sawClass = sawClass || cmd[1] == e_pnpclsIOPointList;
    }
    EXPECT_TRUE(sawClass);

    mngr()->disconnect();
    EXPECT_EQ(nullptr, mngr()->getIOPtListClient());
}

}  // namespace
}  // namespace acqtest
