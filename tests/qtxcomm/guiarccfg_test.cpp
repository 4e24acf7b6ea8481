#include "qtx2gui/qtxcomm/GUIArcCfgObj.h"

#include <cstdint>
#include <string>

#include "common/util/Properties.h"
#include "qtxcomm/regopts/RegOptsTestUtil.h"

namespace {

class GUIArcCfgObjTest : public ProfileTest {
protected:
    // The receiver's object copy of a configuration.
    static std::string wireOf(ArcCfgObj& cfg)
    {
        uint8_t buf[ArcCfgObj::PACKET_SIZE] = {};
        EXPECT_EQ(ArcCfgObj::PACKET_SIZE, cfg.serialize(buf, sizeof buf));
        return std::string(reinterpret_cast<char*>(buf), sizeof buf);
    }
    static int readWire(GUIArcCfgObj& obj, const std::string& wire)
    {
        return obj.deserialize(reinterpret_cast<const uint8_t*>(wire.data()), static_cast<int>(wire.size()));
    }
    // What the arc detection page saves: the object's property bag in the section "ArcCfg".
    static void saveAsPage(GUIArcCfgObj& obj)
    {
        Persistent page;
        obj.toProps(page.getProperties());
        ASSERT_TRUE(page.saveProperties("ArcCfg"));
    }
};

}  // namespace

TEST_F(GUIArcCfgObjTest, ThePopUpWindowIsOffUntilTheDefaultsAreSet)
{
    GUIArcCfgObj obj;
    EXPECT_FALSE(obj.isPopUpWindowEn());
    EXPECT_FALSE(obj.isSaveDataEn());
    EXPECT_EQ("", obj.getBaseDir());
    obj.setBaseDir("/x");
    obj.setSaveDataEn(true);
    obj.setDefaults();
    EXPECT_TRUE(obj.isPopUpWindowEn());
    EXPECT_FALSE(obj.isSaveDataEn());
    EXPECT_EQ("", obj.getBaseDir());
    EXPECT_TRUE(static_cast<ArcCfgObj&>(obj) == ArcCfgObj());

    ArcCfgObj receiver;
    receiver.setWindow(800);
    GUIArcCfgObj fromReceiver(receiver);
    EXPECT_EQ(800, fromReceiver.getWindow());
    EXPECT_FALSE(fromReceiver.isPopUpWindowEn());
}

TEST_F(GUIArcCfgObjTest, AReceiverReadKeepsTheSavedSettings)
{
    ArcCfgObj receiver;
    receiver.setPeakSample(250);
    receiver.setEnabled(true);
    const std::string wire = wireOf(receiver);

    // Nothing saved: the pop-up window comes on, nothing is saved.
    GUIArcCfgObj obj;
    EXPECT_EQ(ArcCfgObj::PACKET_SIZE, readWire(obj, wire));
    EXPECT_EQ(250, obj.getPeakSample());
    EXPECT_TRUE(obj.isPopUpWindowEn());
    EXPECT_FALSE(obj.isSaveDataEn());

    GUIArcCfgObj page;
    page.setBaseDir("/data/arcs with blanks");
    page.setSaveDataEn(true);
    page.setPopUpWindowEn(false);
    saveAsPage(page);
    EXPECT_EQ("Arc.SaveDataEn=1", storedBagLine(section("ArcCfg"), "Arc.SaveDataEn"));
    EXPECT_EQ("Arc.BaseDir=/data/arcs with blanks", storedBagLine(section("ArcCfg"), "Arc.BaseDir"));

    obj.setBaseDir("/unsaved");
    obj.setSaveDataEn(false);
    EXPECT_EQ(ArcCfgObj::PACKET_SIZE, readWire(obj, wire));
    EXPECT_EQ("/data/arcs with blanks", obj.getBaseDir());
    EXPECT_TRUE(obj.isSaveDataEn());
    EXPECT_FALSE(obj.isPopUpWindowEn());

    // A short reply changes no receiver field but still reloads the settings.
    obj.setSaveDataEn(false);
    obj.setPeakSample(7);
    EXPECT_EQ(0, readWire(obj, wire.substr(0, 10)));
    EXPECT_EQ(7, obj.getPeakSample());
    EXPECT_TRUE(obj.isSaveDataEn());

    // Another instance has its own section.
    setInstanceNum(1);
    GUIArcCfgObj other;
    readWire(other, wire);
    EXPECT_FALSE(other.isSaveDataEn());
    EXPECT_TRUE(other.isPopUpWindowEn());
}

TEST_F(GUIArcCfgObjTest, PropertiesCarryTheThreeSettings)
{
    GUIArcCfgObj obj;
    obj.setDefaults();
    obj.setBaseDir("/arcs");
    obj.setSaveDataEn(true);
    obj.setWindow(1200);
    Properties props;
    obj.toProps(&props);
    EXPECT_STREQ("/arcs", props.getProperty("Arc.BaseDir", "?").c_str());
    EXPECT_STREQ("1", props.getProperty("Arc.SaveDataEn", "?").c_str());
    EXPECT_STREQ("1", props.getProperty("Arc.PopUpWindowEn", "?").c_str());
    EXPECT_STREQ("1200", props.getProperty("Arc.Window", "?").c_str());

    GUIArcCfgObj back;
    back.fromProps(&props);
    EXPECT_TRUE(back == obj);

    Properties defaults;
    obj.setDefaultProps(&defaults);
    EXPECT_STREQ("", defaults.getProperty("Arc.BaseDir", "?").c_str());
    EXPECT_STREQ("0", defaults.getProperty("Arc.SaveDataEn", "?").c_str());
    EXPECT_STREQ("1", defaults.getProperty("Arc.PopUpWindowEn", "?").c_str());
    Properties empty;
    back.fromProps(&empty);
    EXPECT_EQ("", back.getBaseDir());
    EXPECT_FALSE(back.isSaveDataEn());
    EXPECT_TRUE(back.isPopUpWindowEn());
}

TEST_F(GUIArcCfgObjTest, CopiesAndComparisonsCoverTheSettings)
{
    GUIArcCfgObj a;
    a.setDefaults();
    a.setMinADCLevel(7.5f);
    a.setBaseDir("/one");
    GUIArcCfgObj b(a);
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a.equals(b));
    b.setBaseDir("/two");
    EXPECT_FALSE(a == b);
    EXPECT_FALSE(a.equals(b));
    b.setBaseDir("/one");
    b.setSaveDataEn(true);
    EXPECT_FALSE(a == b);

    GUIArcCfgObj& self = a;
    a = self;
    EXPECT_EQ("/one", a.getBaseDir());
    GUIArcCfgObj c;
    c.copy(b);
    EXPECT_TRUE(c == b);
    c.assign(&a);
    EXPECT_TRUE(c == a);

    // A plain receiver configuration brings its receiver fields only.
    ArcCfgObj receiver;
    receiver.setWindow(999);
    c.copy(receiver);
    EXPECT_EQ(999, c.getWindow());
    EXPECT_EQ("/one", c.getBaseDir());
    EXPECT_FALSE(c.equals(receiver));
}

// The folder of the record files is a path: whatever characters it holds, it reads back whole from the
// registry, although the bag's lines cut a value at "=" and "#" and trim its blanks. Folders stored by
// earlier versions (a plain bag line) read as before, and a plain line written after the whole one (by an
// earlier version) wins.
TEST_F(GUIArcCfgObjTest, TheRecordFolderReadsBackWhole)
{
    // With a "#" the plain line is cut short, so only the escaped form can bring a literal "%23" or "%25" back.
    const char* const folders[] = {
        "/data/run#2 data", "/data/a=b",       "/data/arcs #1", " /lead",        "/trail ", "/data/100% done",
        "/data/%23",        "/data/run#2 %23", "/data/x#%25",   "/plain/folder", ""};
    for (const char* folder : folders) {
        SCOPED_TRACE(folder);
        GUIArcCfgObj page;
        page.setDefaults();
        page.setBaseDir(folder);
        saveAsPage(page);
        GUIArcCfgObj back;
        back.loadGuiSettings();
        EXPECT_EQ(folder, back.getBaseDir());
        Persistent bag;
        bag.loadProperties("ArcCfg");
        GUIArcCfgObj viaProps;
        viaProps.fromProps(bag.getProperties());
        EXPECT_EQ(folder, viaProps.getBaseDir());
    }

    // An earlier version's section: the plain line only.
    putInt(section("ArcCfg"), "NumProps", 1);
    putText(section("ArcCfg"), "P1", "Arc.BaseDir=/old/arcs");
    GUIArcCfgObj old;
    old.loadGuiSettings();
    EXPECT_EQ("/old/arcs", old.getBaseDir());

    // A whole folder saved, then an earlier version changed the plain line.
    GUIArcCfgObj page;
    page.setDefaults();
    page.setBaseDir("/data/run#2");
    saveAsPage(page);
    Persistent bag;
    bag.loadProperties("ArcCfg");
    bag.getProperties()->setProperty("Arc.BaseDir", "/elsewhere");
    ASSERT_TRUE(bag.saveProperties("ArcCfg"));
    GUIArcCfgObj changed;
    changed.loadGuiSettings();
    EXPECT_EQ("/elsewhere", changed.getBaseDir());
}
