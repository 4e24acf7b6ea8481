#pragma once

#include <clocale>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

// The user's locale for one test: the environment that the decimal symbol is read from and, as the GUI
// toolkit does at start-up, the C library's own locale. Both are restored afterwards.
class TestLocale {
public:
    explicit TestLocale(const char* name)
    {
        if (const char* old = std::getenv("LC_ALL")) {
            hadEnv_ = true;
            oldEnv_ = old;
        }
        oldC_ = std::setlocale(LC_ALL, nullptr);
        setenv("LC_ALL", name, 1);
        ok_ = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~TestLocale()
    {
        if (hadEnv_)
            setenv("LC_ALL", oldEnv_.c_str(), 1);
        else
            unsetenv("LC_ALL");
        std::setlocale(LC_ALL, oldC_.c_str());
    }
    TestLocale(const TestLocale&) = delete;
    TestLocale& operator=(const TestLocale&) = delete;

    bool ok() const { return ok_; }

private:
    bool hadEnv_ = false;
    std::string oldEnv_;
    std::string oldC_;
    bool ok_ = false;
};

// The locales the display texts are checked under: "C" and one whose decimal symbol is ','.
struct LocaleCase {
    const char* name;
    char symbol;
};

// The text with every '.' written as the locale's decimal symbol.
inline std::string localised(std::string text, char symbol)
{
    for (char& c : text)
        if (c == '.')
            c = symbol;
    return text;
}

// The cases a locale-dependent suite runs under, and their test names ("C", "Comma").
inline auto localeCases()
{
    return ::testing::Values(LocaleCase{"C", '.'}, LocaleCase{"de_DE.UTF-8", ','});
}
inline std::string localeCaseName(const ::testing::TestParamInfo<LocaleCase>& info)
{
    return info.param.symbol == '.' ? std::string("C") : std::string("Comma");
}
