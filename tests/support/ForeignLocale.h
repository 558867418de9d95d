#pragma once
// The German locale (decimal comma, German day and month names, German system messages) for the
// life of the object, as a user's session sets it: built once per test process with localedef into
// the test home, so no root and no installed locale are needed. The locale before is restored
// afterwards. available() is false, with why(), where localedef is missing or fails.

#include "tests/support/TestHome.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

namespace tallomer::test {

class ForeignLocale {
public:
    static constexpr const char* kName = "de_DE.UTF-8";

    ForeignLocale()
    {
        if (!available())
            return;
        if (const char* before = std::setlocale(LC_ALL, nullptr))
            previous_ = before;
        if (const char* path = std::getenv("LOCPATH"))
            previousPath_ = path;
        ::setenv("LOCPATH", folder().c_str(), 1);
        active_ = std::setlocale(LC_ALL, kName) != nullptr;
    }
    ~ForeignLocale()
    {
        if (!available())
            return;
        std::setlocale(LC_ALL, previous_.empty() ? "C" : previous_.c_str());
        if (previousPath_)
            ::setenv("LOCPATH", previousPath_->c_str(), 1);
        else
            ::unsetenv("LOCPATH");
    }
    ForeignLocale(const ForeignLocale&) = delete;
    ForeignLocale& operator=(const ForeignLocale&) = delete;

    // Whether the locale is in force now.
    bool active() const { return active_; }

    static bool available() { return built().isEmpty(); }
    static std::string why() { return built().toStdString(); }

private:
    static const std::string& folder()
    {
        static const std::string f = makeTempDir("locales");
        return f;
    }
    // Empty once built; else what went wrong.
    static const QString& built()
    {
        static const QString result = [] {
            QProcess localedef;
            localedef.setProcessChannelMode(QProcess::MergedChannels);
            localedef.start(QStringLiteral("localedef"),
                            {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
                             QStringLiteral("UTF-8"), QString::fromStdString(folder() + "/" + kName)});
            if (!localedef.waitForStarted(10000))
                return QStringLiteral("localedef cannot be started (package locales): %1").arg(localedef.errorString());
            if (!localedef.waitForFinished(60000) || localedef.exitStatus() != QProcess::NormalExit ||
                localedef.exitCode() > 1)
                return QStringLiteral("localedef failed: %1").arg(QString::fromLocal8Bit(localedef.readAll()));
            return QString();
        }();
        return result;
    }

    std::string previous_;
    std::optional<std::string> previousPath_;
    bool active_ = false;
};

} // namespace tallomer::test
