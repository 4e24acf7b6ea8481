/*
 * Checks the CSV writer for arc records, the file names made from them and the client that fetches
 * records from a source. fillHeader supplies a record with extreme header values, and the written
 * file is compared with golden files, which a change of format must update as well. Other tests
 * cover paths that cannot be written, descriptions that contain separators or path characters, and
 * the lifetime of the source.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <filesystem>
#include <string>

#include "common/io/IOExc.h"
#include "qtx2gui/source/docfmt/ArcCSVFile.h"
#include "qtx2gui/source/docfmt/ArchiveClient.h"
#include "qtx2gui/source/docfmt/CsvRows.h"
#include "qtxdocs/DocsTestUtil.h"

namespace {

// A record as the receiver reports one: 2021/04/20 15:30:07.042, id 17.
void fillHeader(ArcCSVFile& f, const char* description)
{
    ArcHeader& h = f.getHeader();
    // Date, time of day and microseconds: 42123 microseconds appear as 042 milliseconds, the
    // remainder being cut.
    h.timestamp = MCT_Timestamp{20210420, 153007, 42123};
    h.pwrThreshold = 0x07;  // code 3: 6 dB
    h.minADCLevel = 125;
    // Above 2147483647, so printing it as a signed 32-bit number would give a negative value.
    h.elapsedMs = 4000000000u;
    h.arcId = 17;
    h.reportV = 0;
    h.reportI = 0;
    h.step = 65535;
    h.samplePeriod = 65535;  // x 10 ns
    h.arcLength = 65535;  // length x period x 10 overflows 32 bits
    h.trigDelay = 1234;
    f.setDescription(description);
    h.voltageInfo = ArcChannelInfo{1, 100, 200};
    h.currentInfo = ArcChannelInfo{0xFFFFFFFFu, 300, 400};
}

std::string writeRecord(ArcCSVFile& f, const TempDir& dir)
{
    // The name is the same on repeated calls with one folder, so writeFile has to replace the old
    // content for the golden comparison to hold.
    const std::string path = dir.file("arc.csv");
    f.writeFile(path.c_str());
    return readBytes(path);
}

}  // namespace

TEST(ArcCSVFile, RecordsOfZeroOneAndThreeSamplesMatchTheirGoldenFiles)
{
    TempDir dir;
    ArcCSVFile f(2048);
    fillHeader(f, "A12<?>R7");
    expectGolden("arc_0_samples.csv", writeRecord(f, dir));

    // The second and fourth arguments are codes written times 6: 5 gives 30 and 10 gives 60.
    const uint32_t first = makeArcSample(291, 5, 1110, 10);  // gives 291,1110,30,60
    ASSERT_TRUE(f.addSample(&first));
    f.getHeader().reportV = 1;
    expectGolden("arc_1_sample.csv", writeRecord(f, dir));

    const uint32_t more[2] = {makeArcSample(4095, 15, 0, 0), makeArcSample(1, 1, 2, 2)};
    ASSERT_EQ(2, f.addSamples(more, 2));
    f.getHeader().reportI = 1;
    f.setDescription("Tool, \"Lot\" 7");  // written as one quoted field
    expectGolden("arc_3_samples.csv", writeRecord(f, dir));
}

TEST(ArcCSVFile, ReportFlagsAndThresholdCodes)
{
    struct Case {
        uint8_t reportV, reportI, threshold;
        const char* flags;
        const char* dB;
    };
    // With both report flags 0 the two fields read "or"; otherwise they say yes or no. The
    // threshold code is the low two bits, so 0xFF counts as 3 and gives 6 dB.
    const Case cases[] = {
        {0, 0, 0, ",or,or,", ",1,"},
        {1, 0, 1, ",yes,no,", ",2,"},
        {0, 1, 2, ",no,yes,", ",3,"},
        {1, 1, 0xFF, ",yes,yes,", ",6,"},
    };
    ArcCSVFile f(16);
    for (const Case& c : cases) {
        f.getHeader().reportV = c.reportV;
        f.getHeader().reportI = c.reportI;
        f.getHeader().pwrThreshold = c.threshold;
        const std::string info = f.infoText();
        EXPECT_NE(std::string::npos, info.find(c.flags)) << info;
        // Power threshold sits before Min ADC(%), written with one decimal.
        EXPECT_NE(std::string::npos, info.find(std::string(c.dB) + "0.0,")) << info;
    }
}

TEST(ArcCSVFile, WriteFailuresThrowWithTheirCause)
{
    ArcCSVFile f(4);
    try {
        f.writeFile("");
        FAIL();
    } catch (const InvalidFilenameIOExc& e) {
        EXPECT_STREQ("Empty filename", e.getMessage());
    }
    EXPECT_THROW(f.writeFile(nullptr), InvalidFilenameIOExc);
    TempDir dir;
    const std::string missing = dir.file("no/such/folder/a.csv");
    try {
        f.writeFile(missing.c_str());
        FAIL();
    } catch (const IOExc& e) {
        EXPECT_NE(std::string::npos, std::string(e.getMessage()).find(missing.substr(0, 40)));
    }
    EXPECT_THROW(f.writeFile(dir.path().c_str()), IOExc);  // a folder of that name
}

TEST(ArcCSVFile, ADescriptionWithCommasQuotesAndLineBreaksKeepsItsRowWhole)
{
    TempDir dir;
    ArcCSVFile f(4);
    // CR, LF and tab each become a space, while the comma and the quotes survive because the field
    // is quoted. The %s and %n must pass as plain text, not as a format.
    fillHeader(f, "a,\"b\"\r\nc%s%n\t");
    const std::string text = writeRecord(f, dir);
    std::vector<std::string> lines;
    for (std::string::size_type start = 0; start < text.size();) {
        const auto end = text.find("\r\n", start);
        ASSERT_NE(std::string::npos, end) << "every line ends in CR LF";
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    ASSERT_EQ(2u, lines.size()) << text;
    const std::vector<std::string> header = csvrows::splitFields(lines[0]);
    const std::vector<std::string> row = csvrows::splitFields(lines[1]);
    ASSERT_EQ(24u, header.size());
    ASSERT_EQ(header.size(), row.size()) << lines[1];
    EXPECT_EQ("Desc", header[6]);
    EXPECT_EQ("a,\"b\"  c%s%n ", row[6]);
}

TEST(ArcFileName, NamesFromDescriptionsStayInsideTheirFolder)
{
    struct Case {
        const char* description;
        uint32_t signV, signI;
        int index;
        const char* expected;
    };
    // The first "<?>" becomes one underscore; in a later one the three characters are replaced
    // singly, so "W<?>R<?>S" gives W_R___S. Slashes turn into underscores while dots stay. In the
    // last case the four non-ASCII bytes and the "<?>" give five underscores, and the separator
    // before the date makes six. Index -1 gives "Arc" and index 2 gives "Arc3"; with both signs 0
    // the letter is I.
    const Case cases[] = {
        {"A12<?>R7", 1, 1, -1, "Arc_A12_R7_2021-04-20_1530_07_042_VI_17"},
        {"W<?>R<?>S", 1, 0, -1,
         "Arc_W_R___S_2021-04-20_1530_07_042_V_17"},  // the second "<?>" kept, made safe
        {"../../etc/x", 0, 1, -1, "Arc_.._.._etc_x_2021-04-20_1530_07_042_I_17"},
        {"..", 0, 0, 2, "Arc3_.._2021-04-20_1530_07_042_I_17"},
        {"a\\b:c*d?e\"f<g>h|i", 1, 0, -1, "Arc_a_b_c_d_e_f_g_h_i_2021-04-20_1530_07_042_V_17"},
        {"tab\there\nnl", 1, 0, -1, "Arc_tab_here_nl_2021-04-20_1530_07_042_V_17"},
        {"", 1, 0, -1, "Arc_2021-04-20_1530_07_042_V_17"},
        {"w\xFF\xC3<?>\xE2\x82", 1, 0, -1, "Arc_w______2021-04-20_1530_07_042_V_17"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        ArcCSVFile f(4);
        fillHeader(f, c.description);
        f.getHeader().voltageInfo.sign = c.signV;
        f.getHeader().currentInfo.sign = c.signI;
        // makeArcFileName records the id of the record it names; the reset makes the check for 17
        // meaningful on every pass.
        setLastArcId(0);
        const std::string name = makeArcFileName(c.index, f.getHeader());
        EXPECT_EQ(c.expected, name);
        EXPECT_EQ(17, getLastArcId());
        const std::string path = dir.path() + "/" + name + ".csv";
        ASSERT_NO_THROW(f.writeFile(path.c_str()));
        // Resolving the path first would reveal a name that climbs out of the folder.
        EXPECT_EQ(std::filesystem::path(dir.path()), std::filesystem::weakly_canonical(path).parent_path());
    }
}

namespace {

// A source with preset answers: the id 99 shows that the caller's record was reached, and reads
// counts the calls.
class FakeArcSource : public ArcRecordSource {
public:
    int getNextDataset(ArcFile* p_ds) override
    {
        ++reads;
        p_ds->setArcId(99);
        return answer;
    }
    int getNumPending() override { return pending; }
    int answer = 1;
    int pending = 3;
    int reads = 0;
};

}  // namespace

TEST(ArchiveClient, ReadsThroughItsSourceAndNeverOwnsIt)
{
    FakeArcSource source;
    ArcCSVFile f(8);
    {
        ArchiveClient client;
        EXPECT_EQ(0, client.getNumPending());
        EXPECT_FALSE(client.readNext(&f));
        client.setSink(&source);
        EXPECT_EQ(3, client.getNumPending());
        f.setArcId(5);
        // Refused before the source is asked, so the count of reads below is 2, from the two calls
        // that pass a record.
        EXPECT_FALSE(client.readNext(nullptr));
        EXPECT_TRUE(client.readNext(&f));
        EXPECT_EQ(99, f.getArcId());
        source.answer = 0;
        EXPECT_FALSE(client.readNext(&f));
        EXPECT_EQ(2, source.reads);
    }
    // The client is gone; the source, a stack object of its owner, is still whole.
    EXPECT_EQ(3, source.getNumPending());
    ArchiveClient other(&source);
    other.setSink(nullptr);
    EXPECT_EQ(0, other.getNumPending());
}

TEST(ArcCSVFile, NumbersStayInTheCFormUnderACommaLocale)
{
    // German number format uses a decimal comma, which the C library's formatting picks up from
    // the locale. The destructor restores the C locale even when a check ends the test early, so
    // later tests are not affected.
    struct LocaleGuard {
        LocaleGuard() { std::setlocale(LC_ALL, "de_DE.utf8"); }
        ~LocaleGuard() { std::setlocale(LC_ALL, "C"); }
    } guard;
    TempDir dir;
    ArcCSVFile f(2048);
    fillHeader(f, "A12<?>R7");
    expectGolden("arc_0_samples.csv", writeRecord(f, dir));
}
