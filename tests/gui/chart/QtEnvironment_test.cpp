#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// One application object for the whole test program, on the offscreen platform unless another is set.
class QtEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        app_ = new QApplication(argc_, argv_);
    }
    void TearDown() override
    {
        delete app_;
        app_ = nullptr;
    }

private:
    int argc_ = 1;
    char name_[12] = "chart_tests";
    char* argv_[2] = {name_, nullptr};
    QApplication* app_ = nullptr;
};

testing::Environment* const environment = testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace
