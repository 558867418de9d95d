#pragma once
// The user's own data, configuration and cache folders by the XDG rule: the variable's value when it
// is an absolute path, the usual folder below the home when it is unset, empty or relative. Qt
// takes a relative value as it is, so a store, preferences or address book would land below
// whatever folder the program was started from, and seem lost when it is started from another.

#include <QStandardPaths>
#include <QString>

namespace tallomer {

// GenericDataLocation, GenericConfigLocation and GenericCacheLocation by the rule above; any other
// location as Qt gives it.
QString userFolder(QStandardPaths::StandardLocation location);

// Takes XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME and XDG_STATE_HOME out of the environment
// where they are set but empty or relative, so that Qt's own uses (preferences, file dialogs) and
// the programs started from here follow the rule as well.
void dropUnusableUserFolders();

} // namespace tallomer
