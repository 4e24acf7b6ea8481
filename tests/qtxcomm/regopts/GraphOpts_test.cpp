/*
 * Checks the options of a graph, of a line section and of the remote debug log by saving them,
 * looking at the raw registry values and loading them into fresh records. A graph record has no
 * section of its own: its owner names one with setSection() before load() or save(), so several
 * graphs can use the same class. The other two records know their section from the start.
 * Unreadable numbers are also covered, with the notice that the user gets.
 */
#include "qtx2gui/source/regopts/GraphOpts.h"
#include "qtx2gui/source/regopts/LineSecOpts.h"
#include "qtx2gui/source/regopts/RemoteDbgOpts.h"

#include <string>

#include "qtxcomm/regopts/RegOptsTestUtil.h"
#include "support/OptsPeer.h"

namespace {
class GraphOptsTest : public ProfileTest {};
}  // namespace

TEST_F(GraphOptsTest, GraphOptionsRoundTripInTheOwnersSection)
{
    GraphOpts opts;
    // Until a section is named the record points at the instance key itself, "0".
    EXPECT_EQ("0", opts.getSection());
    opts.setSection("SmithChartOpts");
    opts.load();
    EXPECT_EQ(200, opts.getNumPts());
    EXPECT_EQ(3, OptsPeer::getNumCycles(opts));
    EXPECT_EQ(100, OptsPeer::getPtsPerCycle(opts));
    EXPECT_FALSE(opts.isScroll());
    EXPECT_EQ(50.0, opts.getNormalize());
    EXPECT_EQ(200, opts.getTimeScale());
    // Starts at -1, a value that the load does not give, so the 0 below proves that getYRange()
    // wrote it.
    int manual = -1;
    double y[4] = {};
    opts.getYRange(manual, y[0], y[1], y[2], y[3]);
    EXPECT_EQ(0, manual);
    EXPECT_EQ(0.0, y[0]);
    EXPECT_EQ(10.0, y[1]);
    EXPECT_EQ(0.0, y[2]);
    EXPECT_EQ(10.0, y[3]);

    opts.setNumPts(1);
    OptsPeer::setNumCycles(opts, 5);
    OptsPeer::setPtsPerCycle(opts, 64);
    opts.setScroll(true);
    opts.setNormalize(75.0);
    // The four numbers are the yMin, yMax, R_yMin and R_yMax values of the list below, two pairs
    // of lower and upper end.
    opts.setYRange(1, -1.5, 2.5, -3.0, 4.0);
    opts.setTimeScale(500);
    ASSERT_TRUE(opts.save());
    const std::string s = section("SmithChartOpts");
    EXPECT_EQ(sorted({"IsScroll", "NumCycles", "NumPts", "Normalize", "PtsPerCycle", "R_yMax", "R_yMin",
                      "timeScale", "yManual", "yMax", "yMin"}),
              storedNames(s));
    // Real numbers are stored as texts with six decimals, flags and whole numbers as integers.
    EXPECT_EQ("75.000000", storedText(s, "Normalize"));
    EXPECT_EQ("-1.500000", storedText(s, "yMin"));
    EXPECT_EQ(1, storedInt(s, "IsScroll"));

    GraphOpts loaded;
    loaded.setSection("SmithChartOpts");
    loaded.load();
    EXPECT_EQ(1, loaded.getNumPts());
    EXPECT_EQ(5, OptsPeer::getNumCycles(loaded));
    EXPECT_EQ(64, OptsPeer::getPtsPerCycle(loaded));
    EXPECT_TRUE(loaded.isScroll());
    EXPECT_EQ(75.0, loaded.getNormalize());
    EXPECT_EQ(500, loaded.getTimeScale());
    loaded.getYRange(manual, y[0], y[1], y[2], y[3]);
    EXPECT_EQ(1, manual);
    EXPECT_EQ(-1.5, y[0]);
    EXPECT_EQ(2.5, y[1]);
    EXPECT_EQ(-3.0, y[2]);
    EXPECT_EQ(4.0, y[3]);

    // A copy takes the values but not the section: it is back at "0" and must be given a section
    // before it is loaded or saved.
    GraphOpts copied(loaded);
    EXPECT_EQ("0", copied.getSection());
    EXPECT_EQ(64, OptsPeer::getPtsPerCycle(copied));
}

TEST_F(GraphOptsTest, StoredTextsAndFlagsReadAsTheyStand)
{
    const std::string s = section("TimeGraphOpts");
    // The text need not have the six decimals that save() writes; "75" reads as 75.0.
    putText(s, "Normalize", "75");
    // A flag counts as set for 2 as well, not just for the 1 that the program stores.
    putInt(s, "yManual", 2);
    GraphOpts opts;
    opts.setSection("TimeGraphOpts");
    opts.load();
    EXPECT_EQ(75.0, opts.getNormalize());
    EXPECT_TRUE(OptsPeer::isYManual(opts));
    // A word where the number is kept loads as the default, noted for the program to tell.
    putText(s, "Normalize", "fifty");
    opts.load();
    EXPECT_EQ(50.0, opts.getNormalize());
    // Has to stop the test on failure, because the next check takes element 0 of the list. The
    // single entry belongs to the load just made; the good load before it adds none.
    ASSERT_EQ(1u, opts.getOutOfRange().size());
    EXPECT_EQ("The stored setting \"normalize impedance in ohms\" of the Time Plot page (\"fifty\") is not a "
              "number; 50 is used.",
              outOfRangeNotice(opts.getOutOfRange()[0]));
}

TEST_F(GraphOptsTest, LineSectionAndDebugLogOptionsRoundTrip)
{
    LineSecOpts line;
    line.load();
    EXPECT_EQ(50.0, line.getZ0());
    EXPECT_EQ(1.0, line.getPhaseVel());
    line.setZ0(75.0);
    line.setPhaseVel(0.66);
    ASSERT_TRUE(line.save());
    EXPECT_EQ(sorted({"PhaseVel", "Z0"}), storedNames(section("LineSec")));
    // 0.66 fits into six decimals, so the text "0.660000" reads back as the very same double and
    // the exact comparison below holds.
    EXPECT_EQ("0.660000", storedText(section("LineSec"), "PhaseVel"));
    LineSecOpts lineLoaded;
    lineLoaded.load();
    EXPECT_EQ(75.0, lineLoaded.getZ0());
    EXPECT_EQ(0.66, lineLoaded.getPhaseVel());
    LineSecOpts lineCopy(lineLoaded);
    EXPECT_EQ(75.0, lineCopy.getZ0());

    RemoteDbgOpts dbg;
    dbg.load();
    EXPECT_FALSE(dbg.isEnabled());
    EXPECT_EQ(2, dbg.getLevel());
    EXPECT_EQ("", dbg.getLogFilename());
    dbg.setEnabled(true);
    dbg.setLevel(5);
    // The blank in the path must survive the way through the registry file.
    dbg.setLogFilename("/var/log/qtx host.log");
    ASSERT_TRUE(dbg.save());
    EXPECT_EQ(sorted({"IsEnabled", "Level", "LogFilename"}), storedNames(section("RemoteDbg")));
    RemoteDbgOpts dbgLoaded;
    dbgLoaded.load();
    EXPECT_TRUE(dbgLoaded.isEnabled());
    EXPECT_EQ(5, dbgLoaded.getLevel());
    EXPECT_EQ("/var/log/qtx host.log", dbgLoaded.getLogFilename());
    RemoteDbgOpts dbgCopy(dbgLoaded);
    EXPECT_EQ(5, dbgCopy.getLevel());
}
