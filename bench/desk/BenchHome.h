// A benchmark's program lives in a home of its own: the real one is never read or written.
#pragma once

#include <QDir>
#include <QString>

#include <utility>
#include <vector>

namespace tallomer::bench {

// Points HOME and the XDG folders into `home`, making them.
inline void useHome(const QString& home)
{
    for (const auto& [name, sub] : std::vector<std::pair<const char*, const char*>>{
             {"HOME", ""}, {"XDG_DATA_HOME", "/.local/share"}, {"XDG_CONFIG_HOME", "/.config"},
             {"XDG_CACHE_HOME", "/.cache"}}) {
        QDir().mkpath(home + sub);
        qputenv(name, (home + sub).toUtf8());
    }
}

} // namespace tallomer::bench
