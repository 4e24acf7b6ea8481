/*
 * Checks how the host keeps its point lists: numbering of new instances, whole copies, single
 * attributes, and the functions that empty, save and bring back lists. Commands go over the link,
 * and a test judges the reply by its type, instance, payload or NAK code. Where the reply is not
 * enough, withLists reaches the host's own objects, either to place a list before the first
 * command or to see what a command left behind. Instance 0 addresses the class as a whole, other
 * numbers a single list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "libpnp/client/PnPCIOPointListClass.h"
#include "qtx2host/lib/HostInstrument.h"
#include "qtx2host/lib/HostState.h"
#include "tools/qtx2host/InstrumentFixture.h"

namespace {

constexpr uint8_t CLS = e_pnpclsIOPointList;

class HostPointListTest : public InstrumentTest {
protected:
    // Runs fn on the host's lists under the host's lock.
    template <class Fn>
    void withLists(Fn&& fn)
    {
        // The guard lives until fn has returned, so a callback that makes several changes does
        // them all under one hold of the lock.
        CriticalSectionGuard hold(host_->state().lock());
        fn(host_->state().instrument().pointLists());
    }

    // Puts a named list straight into the host without sending a command, so a test can start from
    // a chosen instance number.
    void preload(uint8_t inst, const char* name, std::vector<const char*> lines)
    {
        withLists([&](HostPointLists& lists) {
            IOPointListObj* p = lists.put(inst);
            p->setName(name);
            for (const char* line : lines) {
                p->addLine(line);
            }
        });
    }

    Reply create() { return send(e_mcsvcCreateInst, CLS, 0, 0); }
    Reply destroy(uint8_t inst) { return send(e_mcsvcDestroyInst, CLS, inst, 0); }
};

}  // namespace

TEST_F(HostPointListTest, CreateGivesTheLowestFreeInstanceUpToTen)
{
    // With 2 already taken, the creates must give 1, then 3, then 4 to 10. The next one finds all
    // ten in use and gets NAK 16, until destroying 2 makes that number free again.
    preload(2, "two", {});
    Reply r = create();
    EXPECT_EQ(e_mcpktReply, r.type());
    EXPECT_EQ(1, r.instance());
    EXPECT_EQ(3, create().instance());
    for (int i = 4; i <= 10; ++i) {
        EXPECT_EQ(i, create().instance());
    }
    EXPECT_EQ(16, create().nak());
    EXPECT_EQ(Bytes({10, CLS, 1, CLS, 2, CLS, 3, CLS, 4, CLS, 5, CLS, 6, CLS, 7, CLS, 8, CLS, 9, CLS, 10}),
              ok(instList(CLS)));
    EXPECT_EQ(e_mcpktACK, destroy(2).type());
    EXPECT_EQ(2, create().instance());
}

TEST_F(HostPointListTest, ObjectCopiesAndAttributes)
{
    const uint8_t inst = create().instance();
    // Name "L1" with its zero, a count of 2, then the lines "a" and "bc", each ended by a zero.
    // Attribute 2 below reads that same count.
    const Bytes form = {'L', '1', 0, 2, 'a', 0, 'b', 'c', 0};
    EXPECT_EQ(e_mcpktACK, setCopy(CLS, inst, form).type());
    Reply got = getCopy(CLS, inst);
    EXPECT_EQ(inst, got.instance());
    EXPECT_EQ(form, ok(got));

    Reply name = getAttr(CLS, inst, e_ptLstName);
    EXPECT_EQ(inst, name.instance());
    EXPECT_EQ(textBytes("L1"), ok(name));
    EXPECT_EQ(Bytes({2}), ok(getAttr(CLS, inst, 2)));
    EXPECT_EQ(e_mcpktACK, setAttr(CLS, inst, e_ptLstName, textBytes("Renamed")).type());
    EXPECT_EQ(textBytes("Renamed"), ok(getAttr(CLS, inst, e_ptLstName)));
    withLists([&](HostPointLists& lists) { EXPECT_EQ("Renamed", lists.list(inst)->name()); });
}

TEST_F(HostPointListTest, Refusals)
{
    preload(1, "one", {"x,,Transient"});
    struct Case {
        std::string label;
        Reply reply;
        uint8_t code;
    };
    // The commands are sent while this vector is built, in the order of the rows; the loop below
    // merely checks replies already received.
    const std::vector<Case> cases = {
        {"unreadable copy", setCopy(CLS, 1, {'L', '1'}), 10},
        {"count beyond lines", setCopy(CLS, 1, {'L', 0, 3, 'a', 0}), 10},
        {"copy of no list", setCopy(CLS, 4, {0, 0}), 8},
        {"get copy of no list", getCopy(CLS, 4), 8},
        {"name of no list", getAttr(CLS, 4, 1), 8},
        {"set line count", setAttr(CLS, 1, 2, {5}), 21},
        {"instance attribute 3", getAttr(CLS, 1, 3), 9},
        {"active no list", setAttr(CLS, 0, 1, {4}), 8},
        {"class attribute 2", getAttr(CLS, 0, 2), 21},
        {"set class attribute 3", setAttr(CLS, 0, 3, {1}), 21},
        {"class function 1", exec(CLS, 0, 1), 21},
        {"class function 4", exec(CLS, 0, 4), 9},
        {"instance function 2", exec(CLS, 1, 2), 9},
        {"delete no list", exec(CLS, 4, 3), 8},
        {"destroy no list", destroy(4), 8},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.code, c.reply.nak()) << c.label;
    }
    // List 1 still has its one line, so neither the bad copies nor the refused count of 5 got
    // through.
    withLists([&](HostPointLists& lists) { EXPECT_EQ(1, lists.list(1)->getCount()); });
}

TEST_F(HostPointListTest, ActiveDeleteDestroySaveAndRestore)
{
    preload(1, "one", {"a,,Transient", "b,,Transient"});
    preload(2, "two", {"c,,Transient"});
    EXPECT_EQ(Bytes({0}), ok(getAttr(CLS, 0, 1)));
    EXPECT_EQ(e_mcpktACK, setAttr(CLS, 0, 1, {2}).type());
    EXPECT_EQ(Bytes({2}), ok(getAttr(CLS, 0, 1)));

    Reply saved = exec(CLS, 0, e_ptLstClsFnSave);
    EXPECT_EQ(e_mcpktReply, saved.type());
    EXPECT_EQ(e_mcsvcExecute, saved.service());

    // This function empties list 1 but keeps the instance and its name: "one", a zero, and a count
    // of 0. Destroying list 2 removes the instance itself.
    Reply emptied = exec(CLS, 1, e_ptLstFnDelete);
    EXPECT_EQ(e_mcpktReply, emptied.type());
    EXPECT_EQ(1, emptied.instance());
    EXPECT_EQ(Bytes({'o', 'n', 'e', 0, 0}), ok(getCopy(CLS, 1)));
    EXPECT_EQ(e_mcpktACK, destroy(2).type());
    EXPECT_EQ(Bytes({0}), ok(getAttr(CLS, 0, 1)));  // no longer active
    EXPECT_EQ(Bytes({1, CLS, 1}), ok(instList(CLS)));

    // Brings back the state at the save: list 2 exists again and is active, and list 1 has its two
    // lines.
    EXPECT_EQ(e_mcpktReply, exec(CLS, 0, e_ptLstClsFn3).type());
    EXPECT_EQ(Bytes({2, CLS, 1, CLS, 2}), ok(instList(CLS)));
    EXPECT_EQ(Bytes({2}), ok(getAttr(CLS, 0, 1)));
    EXPECT_EQ(Bytes({2}), ok(getAttr(CLS, 1, 2)));
}
