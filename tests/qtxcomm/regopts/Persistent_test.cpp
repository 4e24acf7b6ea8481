/*
 * Checks the base class of the option records: how a section name gets its instance prefix, how
 * single values are read and written, and how a bag of properties is kept as numbered lines. A bag
 * is stored as NumProps plus lines P1, P2 and so on, each holding "name=value"; loading merges
 * those lines into the bag that the record already has. Reads fall back to the caller's default
 * when a value is absent or of another type. Most tests go through the fixture's profile, while
 * the last two swap in another one and must give the first back.
 */
#include "qtx2gui/source/regopts/Persistent.h"

#include <clocale>
#include <string>
#include <thread>
#include <vector>

#include "common/util/Properties.h"
#include "qtxcomm/regopts/RegOptsTestUtil.h"
#include "support/RecordsProfile.h"

namespace {

class PersistentTest : public ProfileTest {};

// The bag's entries as "name=value" texts, in order.
std::vector<std::string> entries(Properties* p_props)
{
    std::vector<std::string> out;
    // Walks the bag by index, so the order of the entries is compared along with their content.
    for (int i = 0; i < p_props->getCount(); ++i) {
        const PropEntry* e = p_props->entryAt(i);
        out.push_back(std::string(e->key->c_str()) + "=" + e->value->c_str());
    }
    return out;
}

}  // namespace

TEST_F(PersistentTest, ValuesGoToTheInstancePrefixedSection)
{
    // The prefix comes from the instance that is current when the section is set, so the number
    // has to be changed before each record is made.
    setInstanceNum(3);
    Persistent three("Rec");
    EXPECT_EQ("3\\Rec", three.getSection());
    EXPECT_TRUE(three.writeProfileInt("Count", 7));
    setInstanceNum(0);
    Persistent zero("Rec");
    EXPECT_EQ("0\\Rec", zero.getSection());
    // The 7 was written under "3\Rec"; instance 0 looks in "0\Rec" and gets the default.
    EXPECT_EQ(-1, zero.getProfileInt("Count", -1));
    EXPECT_EQ(7, storedInt("3\\Rec", "Count"));

    zero.setSection("Other");
    EXPECT_EQ("0\\Other", zero.getSection());
    // A plain section gets no instance prefix, which makes it common to all instances.
    zero.setPlainSection("Shared");
    EXPECT_EQ("Shared", zero.getSection());
    // An empty name is the instance key itself (never the invalid key "0\").
    zero.setSection("");
    EXPECT_EQ("0", zero.getSection());
    EXPECT_TRUE(zero.writeProfileString("Top", "x"));
    EXPECT_EQ("x", storedText("0", "Top"));
}

TEST_F(PersistentTest, AbsentAndMistypedValuesGiveTheDefault)
{
    Persistent rec("Rec");
    putText(section("Rec"), "Text", "abc");
    putInt(section("Rec"), "Number", 5);
    EXPECT_EQ(42, rec.getProfileInt("Missing", 42));
    // Types are not converted: a text gives no integer, and the integer 5 gives no text "5". The
    // caller's default comes back in both cases.
    EXPECT_EQ(42, rec.getProfileInt("Text", 42));
    EXPECT_EQ("dflt", rec.getProfileString("Number", "dflt"));
    EXPECT_EQ("", rec.getProfileString("Missing"));
    // Booleans are stored integers and a non-zero one is true, here 5 and below 2, even with false
    // as the default.
    EXPECT_TRUE(rec.getProfileBool("Number", false));
    putInt(section("Rec"), "Flag2", 2);
    EXPECT_TRUE(rec.getProfileBool("Flag2", false));
}

TEST_F(PersistentTest, DoublesAreFixedPointTextsReadWithStrtod)
{
    struct Case {
        const char* stored;  // null: absent
        double expected;
    };
    // An absent or empty value gives the default 7.5. Other texts go by strtod: "12.5abc" yields
    // the leading 12.5, and "abc", which has no number at its start, yields 0.0 and not the
    // default.
    const Case cases[] = {
        {nullptr, 7.5}, {"", 7.5}, {"12.5abc", 12.5}, {"abc", 0.0}, {"-3.25", -3.25}, {"1e3", 1000.0},
    };
    Persistent rec("Dbl");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored != nullptr ? c.stored : "<absent>");
        // Clears the value first, so a case can't read the text of the one before it.
        profile_.deleteProfileValue(section("Dbl"), "V");
        if (c.stored != nullptr) {
            putText(section("Dbl"), "V", c.stored);
        }
        EXPECT_EQ(c.expected, rec.getProfileDouble("V", 7.5));
    }

    struct Written {
        double value;
        const char* text;
        double readBack;
    };
    // Six decimals are kept: 0.0000004 is written as "0.000000" and is 0.0 from then on, while
    // 123456789.125 survives because its digits all fit.
    const Written written[] = {
        {0.1, "0.100000", 0.1},
        {75.0, "75.000000", 75.0},
        {0.0000004, "0.000000", 0.0},
        {-2.5, "-2.500000", -2.5},
        {123456789.125, "123456789.125000", 123456789.125},
    };
    for (const Written& w : written) {
        ASSERT_TRUE(rec.writeProfileDouble("W", w.value));
        EXPECT_EQ(w.text, storedText(section("Dbl"), "W"));
        // The default 9.0 is none of the expected results, so a failed read can't pass for a good
        // one.
        EXPECT_EQ(w.readBack, rec.getProfileDouble("W", 9.0));
    }
}

TEST_F(PersistentTest, DoublesIgnoreTheProcessLocale)
{
    // A locale with a decimal comma, where the machine has one; the "C" locale otherwise.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    // The same locale goes by two spellings. When neither exists, setlocale() returns null and
    // changes nothing, and the test still runs under the current locale.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
        std::setlocale(LC_ALL, "de_DE.utf8");
    }
    Persistent rec("Dbl");
    // Results go into locals and are compared only after the old locale is back, since the locale
    // holds for the whole process.
    const bool wrote = rec.writeProfileDouble("W", 2.5);
    const std::string text = storedText(section("Dbl"), "W");
    putText(section("Dbl"), "R", "3.75");
    const double read = rec.getProfileDouble("R", 0.0);
    std::setlocale(LC_ALL, before.c_str());
    EXPECT_TRUE(wrote);
    EXPECT_EQ("2.500000", text);
    EXPECT_EQ(3.75, read);
}

TEST_F(PersistentTest, BagLinesFollowTheTrimmingRules)
{
    struct Case {
        const char* line;
        const char* entry;  // null: skipped
    };
    // A second "=" ends the value, so "a=b=c" gives b. Blanks around name and value go, but one in
    // front of "#" stays: "a=b #note" gives "b ". A line without a name is skipped, whereas a name
    // without a value is kept with an empty one.
    const Case cases[] = {
        {"a=b=c", "a=b"},    {"a", "a="},           {"=x", nullptr},   {"  name \t=\t value  ", "name=value"},
        {"a=b#note", "a=b"}, {"a=b #note", "a=b "}, {"#a=b", nullptr}, {"k=", "k="},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string sect = section("Bag");
        // Removes the whole section, so no line or count of the previous case is left.
        profile_.store().deleteKey(profile_.sectionKey(sect));
        putInt(sect, "NumProps", 1);
        putText(sect, "P1", c.line);
        // Made without a section name; loadProperties() sets it, as the check below shows.
        Persistent rec;
        rec.loadProperties("Bag");
        EXPECT_EQ("0\\Bag", rec.getSection());
        const std::vector<std::string> expected =
            c.entry != nullptr ? std::vector<std::string>{c.entry} : std::vector<std::string>{};
        EXPECT_EQ(expected, entries(rec.getProperties()));
    }
}

TEST_F(PersistentTest, BagRoundTripKeepsOrderAndOldLinesStayUnread)
{
    Persistent rec;
    Properties* p_props = rec.getProperties();
    for (const char* name : {"e1", "e2", "e3", "e4", "e5"}) {
        // The joined text is a temporary that ends with this statement, so the bag has to keep its
        // own copy.
        p_props->setProperty(name, (std::string("v") + name).c_str());
    }
    ASSERT_TRUE(rec.saveProperties("Bag"));
    EXPECT_EQ(5, storedInt(section("Bag"), "NumProps"));
    EXPECT_EQ("e2=ve2", storedText(section("Bag"), "P2"));

    Persistent three;
    Properties* p_three = three.getProperties();
    for (const char* name : {"x", "y", "z"}) {
        p_three->setProperty(name, "1");
    }
    ASSERT_TRUE(three.saveProperties("Bag"));
    // Saving three entries over five rewrites NumProps and P1 to P3 and leaves P4 and P5 where
    // they are. The count alone keeps them out of the next load.
    EXPECT_EQ(sorted({"NumProps", "P1", "P2", "P3", "P4", "P5"}), storedNames(section("Bag")));
    EXPECT_EQ("e4=ve4", storedText(section("Bag"), "P4"));

    Persistent loaded;
    loaded.loadProperties("Bag");
    EXPECT_EQ((std::vector<std::string>{"x=1", "y=1", "z=1"}), entries(loaded.getProperties()));
}

TEST_F(PersistentTest, LoadMergesIntoTheBagAndAnEmptyCountChangesNothing)
{
    Persistent rec;
    rec.getProperties()->setProperty("keep", "old");
    rec.getProperties()->setProperty("x", "old");
    rec.loadProperties("Bag");  // no NumProps at all
    EXPECT_EQ((std::vector<std::string>{"keep=old", "x=old"}), entries(rec.getProperties()));

    // P1 is there, but a count of 0 means that it isn't read.
    putInt(section("Bag"), "NumProps", 0);
    putText(section("Bag"), "P1", "x=new");
    rec.loadProperties("Bag");
    EXPECT_EQ((std::vector<std::string>{"keep=old", "x=old"}), entries(rec.getProperties()));

    // Now P1 ("x=new") counts too. It replaces the value of x in its old place, P2 adds an entry
    // at the end, and "keep", which no line names, stays.
    putInt(section("Bag"), "NumProps", 2);
    putText(section("Bag"), "P2", "added=1");
    rec.loadProperties("Bag");
    EXPECT_EQ((std::vector<std::string>{"keep=old", "x=new", "added=1"}), entries(rec.getProperties()));
}

TEST_F(PersistentTest, ADamagedLineCountReadsOnlyTheStoredLines)
{
    // The count claims 2147483647 lines where three exist. The load must pass over the gap from P3
    // to P9 and finish, taking the lines by number: P10 comes after P2, though it sorts before it
    // as a text and P2 was written first.
    putInt(section("Bag"), "NumProps", 2147483647);
    putText(section("Bag"), "P2", "b=2");
    putText(section("Bag"), "P1", "a=1");
    putText(section("Bag"), "P10", "c=3");
    Persistent rec;
    rec.loadProperties("Bag");
    EXPECT_EQ((std::vector<std::string>{"a=1", "b=2", "c=3"}), entries(rec.getProperties()));

    // A count below the stored lines still limits the load: P10 is left out.
    putInt(section("Bag"), "NumProps", 2);
    Persistent two;
    two.loadProperties("Bag");
    EXPECT_EQ((std::vector<std::string>{"a=1", "b=2"}), entries(two.getProperties()));
}

TEST_F(PersistentTest, AStoreThatRefusesWritesAnswersFalseAndReadsDefaults)
{
    // The registry file's folder is a plain file: nothing can be written below it.
    writeFileBytes(dir_.file("blocker"), "not a folder");
    RegistryStore blocked(dir_.file("blocker/registry.reg"));
    AppProfile blockedProfile(blocked);
    // From here the records use the blocked profile, a local of this test. The fixture's profile
    // must be set again before the end, or the records would keep a pointer to a destroyed object.
    recordsprofile::set(&blockedProfile);
    Persistent rec("Rec");
    // These checks don't stop the test when they fail, so the line that puts the profile back is
    // reached.
    EXPECT_FALSE(rec.writeProfileInt("N", 1));
    // The refused 1 must not show up in a read either; the default 5 comes back.
    EXPECT_EQ(5, rec.getProfileInt("N", 5));
    rec.getProperties()->setProperty("a", "b");
    EXPECT_FALSE(rec.saveProperties("Bag"));
    recordsprofile::set(&profile_);
}

TEST_F(PersistentTest, AThreadProfileIsReadOnlyByItsOwnThread)
{
    putInt(section("Rec"), "Count", 1);
    RegistryStore otherStore(dir_.file("other.reg"));
    AppProfile other(otherStore);
    // The same section and name hold 2 here and 1 in the fixture's store, so the number read tells
    // which profile answered.
    otherStore.createKey(other.sectionKey(section("Rec")));
    otherStore.setValue(other.sectionKey(section("Rec")), "Count", RegValue::fromDword(2));
    {
        // Redirects the records of this thread only, and only until the end of the block.
        Persistent::ThreadProfile scope(other);
        Persistent here("Rec");
        EXPECT_EQ(2, here.getProfileInt("Count", -1));
        // Another thread reading meanwhile (a worker loading its options) sees the stored profile.
        int seen = 0;
        std::thread worker([&seen] { seen = Persistent("Rec").getProfileInt("Count", -1); });
        // Joining first makes the worker's write to seen complete before it is read here. The
        // initial 0 matches neither profile.
        worker.join();
        EXPECT_EQ(1, seen);
    }
    // With the scope gone this thread reads the fixture's profile again.
    EXPECT_EQ(1, Persistent("Rec").getProfileInt("Count", -1));
}
