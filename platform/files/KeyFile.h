#pragma once
// The desktop's key files: desktop entries, a folder's .directory, mimeapps.list and Internet
// shortcuts (.url), read one way wherever the program reads one. A file is groups ("[Desktop
// Entry]") of "key=value" lines; '#' starts a comment. Outside input, read defensively:
// - only the first kMaxKeyFileBytes are read, and a line cut there is dropped;
// - bytes that are no text (a NUL anywhere) make no key file at all, and a line that is not
//   UTF-8 is skipped rather than read with replacement marks;
// - a key before any group, or after a header that does not close, belongs to no group;
// - the first of repeated keys counts, as the desktop reads them;
// - a flagged key ("Exec[$e]", as KDE writes them) stands for the key itself; a localised one
//   ("Name[de]") is only read when a localised value is asked for.
// Keys and group names are matched exactly (the desktop's rule); Internet shortcuts, which come
// from a system that ignores case, are read with Case::Insensitive.

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace tallomer {

inline constexpr qint64 kMaxKeyFileBytes = 1024 * 1024;

class KeyFile {
public:
    enum class Case { Sensitive, Insensitive };

    KeyFile() = default;
    static KeyFile parse(QByteArrayView bytes);
    // The file at `path` when it is a plain file (a pipe is never opened); empty otherwise.
    static KeyFile read(const QString& path);

    bool hasGroup(const QString& group, Case c = Case::Sensitive) const;
    // The value as written (its escapes kept), trimmed; absent when the group has no such key.
    std::optional<QString> value(const QString& group, const QString& key, Case c = Case::Sensitive) const;
    // The value for `locale` ("de_DE", "sr_RS@latin"): key[lang_COUNTRY@MODIFIER], then
    // key[lang_COUNTRY], key[lang@MODIFIER], key[lang], then the key itself.
    std::optional<QString> localized(const QString& group, const QString& key, const QString& locale) const;
    // The group's keys that are not localised, with their values, in the file's order.
    QList<std::pair<QString, QString>> entries(const QString& group) const;

private:
    struct Entry {
        QString key;    // flags taken off, a locale kept ("Name[de]")
        QString locale; // empty for a plain key
        QString value;
    };
    struct Group {
        QString name;
        QList<Entry> entries;
    };
    const Group* groupNamed(const QString& name, Case c) const;
    QList<Group> groups_;
};

} // namespace tallomer
