/*
 * Resolves the user's data, configuration and cache folders from the XDG variables in kRules,
 * falling back below the home folder. It also removes set but empty or relative values from the
 * environment, so later readers see only absolute ones.
 */
#include "platform/files/UserFolders.h"

#include <QDir>
#include <QFile>

namespace tallomer {

namespace {

struct Rule {
    const char* variable;
    const char* belowHome;
};

// userFolder picks rules by index, so the first three must stay data, configuration and cache in
// this order; the state rule is only used when cleaning the environment.
constexpr Rule kRules[] = {{"XDG_DATA_HOME", "/.local/share"},
                           {"XDG_CONFIG_HOME", "/.config"},
                           {"XDG_CACHE_HOME", "/.cache"},
                           {"XDG_STATE_HOME", "/.local/state"}};

QString followRule(const Rule& rule)
{
    const QString value = QFile::decodeName(qgetenv(rule.variable));
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir::homePath() + QString::fromLatin1(rule.belowHome);
}

} // namespace

QString userFolder(QStandardPaths::StandardLocation location)
{
    switch (location) {
    case QStandardPaths::GenericDataLocation:
        return followRule(kRules[0]);
    case QStandardPaths::GenericConfigLocation:
        return followRule(kRules[1]);
    case QStandardPaths::GenericCacheLocation:
        return followRule(kRules[2]);
    default:
        return QStandardPaths::writableLocation(location);
    }
}

void dropUnusableUserFolders()
{
    for (const Rule& rule : kRules) {
        if (!qEnvironmentVariableIsSet(rule.variable))
            continue;
        const QByteArray value = qgetenv(rule.variable);
        if (value.isEmpty() || !QDir::isAbsolutePath(QFile::decodeName(value)))
            qunsetenv(rule.variable);
    }
}

} // namespace tallomer
