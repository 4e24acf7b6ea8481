// The run command's demo setup in the repository is the one the records write.
#include "ShellFixture.h"

#include <cstdlib>

#ifndef QTX_SOURCE_DIR
#error "QTX_SOURCE_DIR names the repository"
#endif

namespace shelltest {
namespace {

TEST(DemoSetup, RepositoryFileHoldsTheRecordsOfTheRunCommand)
{
    std::remove(registryPath().c_str());
    setInstanceNum(0);
    seedDemoSetup(10050, 5);
    const std::string written = readText(registryPath());
    const std::string file = std::string(QTX_SOURCE_DIR) + "/scripts/qtx2gui-demo.reg";
    if (const char* update = std::getenv("QTX_UPDATE_DEMO_SETUP"); update != nullptr && update[0] == '1') {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << written;
    }
    EXPECT_EQ(written, readText(file));
    for (const char* key : {"0\\ConnOpts", "0\\StdCfg", "0\\TimeGraphSS", "0\\SmithChartSS"})
        EXPECT_NE(std::string::npos, written.find(key)) << key;
}

}  // namespace
}  // namespace shelltest
