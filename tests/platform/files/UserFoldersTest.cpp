// The user's data, configuration and cache folders under every value a session may give their
// variables: only an absolute one is followed; unset, empty and relative ones mean the folder
// below the home, wherever the program was started from.

#include "platform/files/UserFolders.h"

#include <QDir>

#include <gtest/gtest.h>

#include <array>
#include <optional>

using namespace tallomer;

namespace {

constexpr std::array<const char*, 4> kUserFolderVariables{"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                                                          "XDG_STATE_HOME"};

// The variables as they were, put back after each test: the test program's own home depends on them.
class UserFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (std::size_t i = 0; i < kUserFolderVariables.size(); ++i)
            if (qEnvironmentVariableIsSet(kUserFolderVariables[i]))
                before_[i] = qgetenv(kUserFolderVariables[i]);
    }
    void TearDown() override
    {
        for (std::size_t i = 0; i < kUserFolderVariables.size(); ++i) {
            if (before_[i])
                qputenv(kUserFolderVariables[i], *before_[i]);
            else
                qunsetenv(kUserFolderVariables[i]);
        }
    }

private:
    std::array<std::optional<QByteArray>, 4> before_;
};

TEST_F(UserFolders, OnlyAnAbsoluteValueIsFollowedAndAnyOtherMeansTheFolderBelowTheHome)
{
    const QString home = QDir::homePath();
    const struct {
        std::optional<QByteArray> value;
        QString data, config, cache;
    } cases[] = {
        {std::nullopt, home + "/.local/share", home + "/.config", home + "/.cache"},
        {QByteArray(), home + "/.local/share", home + "/.config", home + "/.cache"},
        {"share", home + "/.local/share", home + "/.config", home + "/.cache"},
        {"./my data/", home + "/.local/share", home + "/.config", home + "/.cache"},
        {"~/data", home + "/.local/share", home + "/.config", home + "/.cache"},
        {"/srv/Jörg's data/", "/srv/Jörg's data", "/srv/Jörg's data", "/srv/Jörg's data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value->toStdString() : std::string("(unset)"));
        for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
            if (c.value)
                qputenv(variable, *c.value);
            else
                qunsetenv(variable);
        }
        EXPECT_EQ(userFolder(QStandardPaths::GenericDataLocation), c.data);
        EXPECT_EQ(userFolder(QStandardPaths::GenericConfigLocation), c.config);
        EXPECT_EQ(userFolder(QStandardPaths::GenericCacheLocation), c.cache);
    }
}

// What is taken out of the environment is what the rule ignores, so that Qt and the programs
// started from here agree with the program; an absolute value and an unset one stay as they are.
TEST_F(UserFolders, TheValuesTheRuleIgnoresLeaveTheEnvironment)
{
    qputenv("XDG_DATA_HOME", "relative/share");
    qputenv("XDG_CONFIG_HOME", "");
    qputenv("XDG_CACHE_HOME", "/abs/cache");
    qunsetenv("XDG_STATE_HOME");
    dropUnusableUserFolders();
    EXPECT_FALSE(qEnvironmentVariableIsSet("XDG_DATA_HOME"));
    EXPECT_FALSE(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"));
    EXPECT_EQ(qgetenv("XDG_CACHE_HOME"), QByteArray("/abs/cache"));
    EXPECT_FALSE(qEnvironmentVariableIsSet("XDG_STATE_HOME"));
    EXPECT_EQ(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
              QDir::homePath() + "/.local/share");
}

} // namespace
