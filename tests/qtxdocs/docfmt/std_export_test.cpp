#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <string>
#include <vector>

#include "common/io/IOExc.h"
#include "common/util/Exc.h"
#include "qtx2gui/source/docfmt/CsvRows.h"
#include "qtx2gui/source/docfmt/StdTrueCSVContentFormat.h"
#include "qtxdocs/DocFmtTestUtil.h"
#include "qtxdocs/FailingArchive.h"

namespace {

class StdExportTest : public ProfileTest {
protected:
    // 13.56 MHz alone, one state, the other fields at their defaults.
    static StdCfgObj oneFundamental1356()
    {
        StdCfgObj cfg;
        StdFundamental f;
        f.Freq = 13560000;
        cfg.setFundamentals(&f, 1);
        cfg.setNumStates(1);
        return cfg;
    }
    // A failed ASSERT in here returns from this helper alone: the failure is recorded, but the
    // calling test goes on. The last check makes sure that three datasets wait in the pool for the
    // store.
    void addCapture(StdDocContents& contents)
    {
        StdCfgObj cfg;
        makeCaptureCfg(cfg);
        contents.setStdCfg(cfg);
        ASSERT_EQ(12, cfg.getNumTones());  // each tone once per state
        for (int k = 0; k < 3; ++k) {
            contents.addDataset(*makeCaptureDataset(k));
        }
        ASSERT_EQ(3, contents.getNumPooled());
    }

    TempDir files_;
};

// Commas equal fields only because a column ends with a comma even when it is the last: "a,b,"
// gives 2. A comma inside quotes would count too, so this suits header and data rows, not revision
// lines.
size_t countFields(const std::string& line)
{
    return static_cast<size_t>(std::count(line.begin(), line.end(), ','));
}

// Splits at '\n' and keeps the '\r': "a\r\nb\r\n" gives "a\r" and "b\r", with no empty line after
// the last break. Bytes behind the last '\n' form a line of their own, and empty input gives no
// lines.
std::vector<std::string> splitLines(const std::string& bytes)
{
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < bytes.size()) {
        const size_t end = bytes.find('\n', pos);
        // With no further '\n', end is npos; the length npos - pos then exceeds what is left, and
        // substr stops at the end of the bytes.
        lines.push_back(bytes.substr(pos, end - pos));
        pos = end == std::string::npos ? bytes.size() : end + 1;
    }
    return lines;
}

}  // namespace

TEST_F(StdExportTest, DefaultAndCustomColumnsMatchTheirGoldenFiles)
{
    saveConnection(true, "qtx2-host.local", 1);
    FakeHostInfo host(true, "QTX2 Host");
    {
        StdDocContents contents;
        addCapture(contents);
        const std::string path = files_.file("default.csv");
        TimeVal start{};
        storeInto<StdTrueCSVContentFormat>(path, contents, true, start);
        expectGolden("trk_default_columns.csv", readBytes(path));
        // A store that succeeds empties the pool, so the second block needs contents of its own.
        EXPECT_EQ(0, contents.getNumPooled());
    }
    {
        StdDocContents contents;
        addCapture(contents);
        const std::string path = files_.file("custom.csv");
        const int columns[] = {12, 0, 8, 18, 19, 20, 6};
        TimeVal start{};
        storeInto<StdTrueCSVContentFormat>(path, contents, true, start, columns, 7);
        expectGolden("trk_custom_columns.csv", readBytes(path));
    }
}

TEST_F(StdExportTest, EveryRowHasTheHeadersFields)
{
    saveConnection(false, "", 3);
    StdDocContents contents;
    addCapture(contents);
    const std::string path = files_.file("fields.csv");
    // Holds each index from 0 to 20 once, with 20 moved to the front, so the width check does not
    // depend on an ascending list.
    const int columns[] = {20, 4, 5, 6, 0, 1, 2, 3, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    TimeVal start{};
    storeInto<StdTrueCSVContentFormat>(path, contents, true, start, columns, 21);
    const std::vector<std::string> lines = splitLines(readBytes(path));
    ASSERT_EQ(7u, lines.size());  // three revision lines, the column header, three rows
    const size_t fields = countFields(lines[3]);
    // Seven fields stand once in a row and 14 quantities take 11 fields each: 7 + 154 = 161.
    // Pinning the header's number keeps the loop below from passing when header and rows are short
    // by the same amount.
    EXPECT_EQ(4u + 3u + 14u * 11u, fields);
    for (size_t i = 4; i < lines.size(); ++i) {
        EXPECT_EQ(fields, countFields(lines[i])) << lines[i];
        EXPECT_EQ('\r', lines[i].back());
    }
}

TEST_F(StdExportTest, OneFundamentalHeaderWithTheDefaults)
{
    StdCfgObj cfg = oneFundamental1356();
    StdDocContents contents;
    // The header is built from the configuration passed to columnHeader, so the contents can stay
    // empty and the archive null.
    StdTrueCSVContentFormat fmt(&contents, nullptr);
    EXPECT_EQ(
        "Step,Timestamp,Time(ms),Arc,13.56MHz_Freq_h_1,13.56MHz_V_h_1,13.56MHz_I_h_1,13.56MHz_PhDeg_h_1,"
        "13.56MHz_Impedance_h_1,13.56MHz_DelPower_h_1,\r\n",
        fmt.columnHeader(cfg));
    // With no fundamentals the tone columns vanish, while the four dataset-level ones keep their
    // trailing comma.
    StdCfgObj none;
    none.setNumFundamentals(0);
    EXPECT_EQ("Step,Timestamp,Time(ms),Arc,\r\n", fmt.columnHeader(none));
    // NumAvg without the attenuations: named after the other dataset-level columns.
    const int columns[] = {6, 2, 8};
    // Names follow the order of the list: 6 gives Time(ms) and 2 gives NumAvg, so the higher index
    // comes first here.
    StdTrueCSVContentFormat avg(&contents, nullptr, columns, 3);
    EXPECT_EQ("Time(ms),NumAvg,13.56MHz_V_h_1,\r\n", avg.columnHeader(cfg));
}

// AttnV and AttnI each come from their own attenuation byte of the first fundamental's record.
TEST_F(StdExportTest, AttenuationColumnsTakeTheirOwnBytes)
{
    StdCfgObj cfg = oneFundamental1356();
    StdDocContents contents;
    contents.setStdCfg(cfg);
    // The two bytes of a pair differ, so swapped columns would show. 200 lies above the signed
    // byte range and would turn negative if read as signed; 0 must appear as a digit, not as an
    // empty field.
    const std::pair<int, int> bytes[] = {{3, 200}, {17, 0}};
    for (const auto& [attnV, attnI] : bytes) {
        StdDataset ds(1);
        const StdRecord r = makeRecord(1, 1, 0, 1, 13560000, 40.0f, 0.5f, 0.25f, 0.0f, attnV, attnI);
        ds.addRecord(&r);
        ds.setExpectedCount(1);
        contents.addDataset(ds);
    }
    const std::string path = files_.file("attn.csv");
    const int columns[] = {4, 5};
    TimeVal start{};
    storeInto<StdTrueCSVContentFormat>(path, contents, true, start, columns, 2);
    const std::vector<std::string> lines = splitLines(readBytes(path));
    ASSERT_EQ(6u, lines.size()) << readBytes(path);  // three revision lines, the column header, two rows
    // A position of 0 means the line starts with this text, which leaves the '\r' at its end out
    // of the comparison.
    EXPECT_EQ(0u, lines[3].find("AttnV,AttnI,")) << lines[3];
    EXPECT_EQ(0u, lines[4].find("3,200,")) << lines[4];
    EXPECT_EQ(0u, lines[5].find("17,0,")) << lines[5];
}

TEST_F(StdExportTest, LongValuesAreWrittenWhole)
{
    StdCfgObj cfg;
    StdFundamental f;
    f.Freq = 1000000;
    cfg.setFundamentals(&f, 1);
    StdDocContents contents;
    contents.setStdCfg(cfg);
    StdDataset ds(1);
    // The float nearest to 1e30 has 31 whole digits, so with the point and six decimals the field
    // takes 38 characters. A short fixed buffer would cut it.
    const StdRecord r = makeRecord(1, 1, 0, 1, 1000000, 1e30f, 2.0f, 0.0f, 0.0f);
    ds.addRecord(&r);
    ds.setTimeVal(TimeVal{100, 0});
    contents.addDataset(ds);
    const std::string path = files_.file("long.csv");
    const int columns[] = {8, 9};
    TimeVal start{};
    // Passing false leaves out the revision lines and the column header, so the file holds the
    // data row alone.
    storeInto<StdTrueCSVContentFormat>(path, contents, false, start, columns, 2);
    EXPECT_EQ("1000000015047466219876688855040.000000,2.000000,\r\n", readBytes(path));
}

TEST_F(StdExportTest, RevisionHeaders)
{
    saveConnection(false, "", 3);
    expectGolden("rev_serial_not_connected.txt", QTXContentFormat::revisionHeader());
    saveConnection(true, "192.168.1.20", 1);
    {
        FakeHostInfo host(true, "QTX2 Host");
        expectGolden("rev_tcp_connected.txt", QTXContentFormat::revisionHeader());
    }
    {
        FakeHostInfo host(true, "");
        expectGolden("rev_tcp_connected_empty_name.txt", QTXContentFormat::revisionHeader());
    }
    // A saved connection is not enough: when the host is down, the header reports no connection.
    FakeHostInfo down(false, "QTX2 Host");
    EXPECT_NE(std::string::npos, QTXContentFormat::revisionHeader().find("Not Connected to the QTX2,"));
}

TEST_F(StdExportTest, AHostNameWithCommasQuotesAndLineBreaksKeepsTheRevisionRowWhole)
{
    saveConnection(true, "192.168.1.20", 1);
    // The name holds what could break a CSV row, and %s%n, which would be acted on if the name
    // were used as a format string.
    FakeHostInfo host(true, "Q,T\"X\r\n2%s%n");
    const std::string header = QTXContentFormat::revisionHeader();
    ASSERT_EQ(3, std::count(header.begin(), header.end(), '\n')) << header;
    // Takes the second line, between the first and second '\n'. For "a\nb\n" these are at 1 and 3,
    // so the length is 3 - 1 - 1 = 1.
    const std::string values = header.substr(header.find('\n') + 1, header.find('\n', header.find('\n') + 1) -
                                                                        header.find('\n') - 1);
    const std::vector<std::string> fields = csvrows::splitFields(values);
    ASSERT_EQ(3u, fields.size()) << values;
    // The comma and the quote survive splitting, while '\r' and '\n' have each become one space,
    // hence the two spaces before the 2.
    EXPECT_EQ(0u, fields[0].find("Q,T\"X  2%s%n")) << fields[0];
    EXPECT_EQ("192.168.1.20", fields[2]);
}

TEST_F(StdExportTest, ThreeStoresIntoOneFileCarryTheElapsedOrigin)
{
    saveConnection(false, "", 3);
    StdDocContents contents;
    StdCfgObj cfg;
    makeCaptureCfg(cfg);
    contents.setStdCfg(cfg);
    const std::string path = files_.file("appended.csv");
    TimeVal start{};
    // The third store sets the new-file flag again although the file already holds rows; the
    // golden file fixes what that adds.
    const bool newFile[3] = {true, false, true};
    for (int k = 0; k < 3; ++k) {
        contents.addDataset(*makeCaptureDataset(k));
        storeInto<StdTrueCSVContentFormat>(path, contents, newFile[k], start);
    }
    // The origin is still the first dataset's second after the third store, so elapsed times run
    // on across all three.
    EXPECT_EQ(1618932607, start.tv_sec);
    expectGolden("trk_three_stores.csv", readBytes(path));
}

TEST_F(StdExportTest, AFailedStoreLeavesTheDatasetsPooledAndTheFileAsItWas)
{
    saveConnection(false, "", 3);
    StdDocContents contents;
    addCapture(contents);
    const std::string path = files_.file("failing.csv");
    // Earlier content lets the test tell a file put back to its old length from one merely
    // emptied.
    writeBytes(path, "earlier rows\r\n");
    TimeVal start{};
    {
        AppendFd out(path);
        FailingArchive ar(out.fd(), 700, 64, "capture.csv");
        StdTrueCSVContentFormat fmt(&contents, &ar);
        fmt.setStartTime(0, 0);
        try {
            fmt.store(true);
            // FAIL records the failure and returns from the test, so the checks below run only
            // after the expected exception.
            FAIL() << "the store did not fail";
        } catch (const IOExc& e) {
            EXPECT_STREQ("capture.csv: No space left on device", e.getMessage());
        }
        // A failed store must not move the elapsed origin, or the retry would count from a store
        // that left no rows.
        EXPECT_EQ(0, fmt.getStartTime().tv_sec);
    }
    EXPECT_EQ("earlier rows\r\n", readBytes(path));
    EXPECT_EQ(3, contents.getNumPooled());
    // The next store writes each dataset once.
    storeInto<StdTrueCSVContentFormat>(path, contents, false, start);
    const std::vector<std::string> lines = splitLines(readBytes(path));
    ASSERT_EQ(4u, lines.size());
    EXPECT_EQ(0u, lines[1].find("7,20210420 153007.042,0,0,"));
    // The third dataset is 2.5 s after the first (09.542 - 07.042), which gives 2500 ms. The first
    // row shows 0, so the origin was set by this store.
    EXPECT_EQ(0u, lines[3].find("9,20210420 153009.542,2500,0,"));
    EXPECT_EQ(0, contents.getNumPooled());
}

TEST_F(StdExportTest, LoadIsRefusedAndTheFirstLineIsNeverRecognised)
{
    StdDocContents contents;
    StdTrueCSVContentFormat fmt(&contents, nullptr);
    try {
        fmt.load();
        FAIL();
    } catch (const Exc& e) {
        EXPECT_STREQ("CSV load file not supported!", e.getMessage());
    }
    // Even the format's own default header is not recognised.
    EXPECT_FALSE(StdTrueCSVContentFormat::isFormatOf("Step,Timestamp,Time(ms),Arc,"));
    const std::string path = files_.file("empty.csv");
    // An empty file has no first line to read, and loadConfig must answer that with an exception.
    writeBytes(path, "");
    ReadFd in(path);
    CArchive ar(in.fd(), CArchive::load);
    StdTrueCSVContentFormat reader(&contents, &ar);
    try {
        reader.loadConfig();
        FAIL();
    } catch (const Exc& e) {
        EXPECT_STREQ("Invalid QTX2 data file!", e.getMessage());
    }
}

TEST_F(StdExportTest, NumbersStayInTheCFormUnderACommaLocale)
{
    // Qt sets the process locale from the environment; the files must not follow it.
    struct LocaleGuard {
        // A German locale writes the decimal point as a comma, which in a CSV row would also split
        // the number into two fields. The destructor puts "C" back however the test ends, so later
        // tests in the process are not affected.
        LocaleGuard() { std::setlocale(LC_ALL, "de_DE.utf8"); }
        ~LocaleGuard() { std::setlocale(LC_ALL, "C"); }
    } guard;
    saveConnection(true, "qtx2-host.local", 1);
    FakeHostInfo host(true, "QTX2 Host");
    StdDocContents contents;
    addCapture(contents);
    const std::string path = files_.file("locale.csv");
    TimeVal start{};
    storeInto<StdTrueCSVContentFormat>(path, contents, true, start);
    // Connection, host name and capture equal those of the default-columns test, so the same
    // golden file must match.
    expectGolden("trk_default_columns.csv", readBytes(path));
}
