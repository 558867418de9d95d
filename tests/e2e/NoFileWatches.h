#pragma once
// A machine whose inotify watches are all taken, made for one test alone: the test program runs
// the test again in a user namespace of its own, whose limit of watches is 0.

#include "tests/e2e/E2EFixture.h"

#include <QFileSystemWatcher>
#include <QProcess>

namespace e2e {

// Set in the test program started again where no file watch can be had.
inline constexpr char kNoFileWatches[] = "TALLOMER_E2E_NO_FILE_WATCHES";

// True in the run where no watch can be had: the caller goes on with the test there. Elsewhere
// it runs the current test there, checks that it passed (or skips it where no namespace can be
// had) and answers false: the caller returns.
inline bool whereNoFileWatchCanBeHad()
{
    if (qEnvironmentVariableIsSet(kNoFileWatches)) {
        QFileSystemWatcher probe;
        EXPECT_FALSE(probe.addPath(QDir::homePath())) << "watches can still be had here";
        return true;
    }
    QProcess inside;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kNoFileWatches), QStringLiteral("1"));
    inside.setProcessEnvironment(env);
    inside.setProcessChannelMode(QProcess::MergedChannels);
    const testing::TestInfo* self = testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(self->test_suite_name()) + "." + self->name();
    inside.start(QStringLiteral("unshare"),
                 {QStringLiteral("-Ur"), QStringLiteral("sh"), QStringLiteral("-c"),
                  QStringLiteral("echo 0 > /proc/sys/user/max_inotify_watches || exit 77; exec \"$0\" \"$@\""),
                  QCoreApplication::applicationFilePath(), q("--gtest_filter=" + name)});
    if (!inside.waitForStarted(test::kWaitMilliseconds)) {
        [] { GTEST_SKIP() << "unshare cannot be run"; }();
        return false;
    }
    if (!inside.waitForFinished(4 * test::kWaitMilliseconds)) {
        ADD_FAILURE() << "the test never ended where no watch is had";
        inside.kill();
        inside.waitForFinished();
        return false;
    }
    const QByteArray said = inside.readAll();
    if (inside.exitCode() == 77 || said.contains("unshare failed")) {
        [&] { GTEST_SKIP() << "no user namespace of the test's own: " << said.toStdString(); }();
        return false;
    }
    EXPECT_EQ(inside.exitCode(), 0) << said.toStdString();
    EXPECT_TRUE(said.contains("[  PASSED  ] 1 test")) << said.toStdString();
    return false;
}

} // namespace e2e
