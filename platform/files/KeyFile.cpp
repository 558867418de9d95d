#include "platform/files/KeyFile.h"

#include "platform/files/PlainFile.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>

namespace tallomer {

namespace {

// "Exec[$e]" → "Exec"; "Name[de][$e]" → "Name[de]". Only a trailing bracket of flags is taken off.
QString withoutFlags(QString key)
{
    if (key.endsWith(u']'))
        if (const qsizetype open = key.lastIndexOf(QStringLiteral("[$")); open > 0)
            key.truncate(open);
    return key;
}

} // namespace

KeyFile KeyFile::parse(QByteArrayView bytes)
{
    KeyFile file;
    if (bytes.size() > kMaxKeyFileBytes) {
        // What lies past the bound is not read; the line it cuts is not read either.
        bytes = bytes.first(kMaxKeyFileBytes);
        const qsizetype lastEnd = bytes.lastIndexOf('\n');
        bytes = lastEnd < 0 ? QByteArrayView() : bytes.first(lastEnd + 1);
    }
    // Text has no NUL: such bytes are some other kind of file under a key file's name.
    if (bytes.contains('\0'))
        return file;
    Group* group = nullptr;
    qsizetype from = 0;
    while (from < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', from);
        if (end < 0)
            end = bytes.size();
        QByteArrayView raw = bytes.sliced(from, end - from);
        from = end + 1;
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString decoded = utf8(raw);
        if (utf8.hasError())
            continue;
        const QString line = decoded.trimmed(); // a CR of a CRLF end goes with the blanks
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            // A header that does not close names no group: what follows it is no group's.
            group = nullptr;
            if (!line.endsWith(u']') || line.size() < 3)
                continue;
            const QString name = line.mid(1, line.size() - 2);
            if (name.contains(u'[') || name.contains(u']'))
                continue;
            // A group named twice goes on where it was: its first keys still count.
            for (Group& g : file.groups_)
                if (g.name == name)
                    group = &g;
            if (!group) {
                file.groups_.append(Group{name, {}});
                group = &file.groups_.last();
            }
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (!group || eq <= 0)
            continue;
        QString key = withoutFlags(line.left(eq).trimmed());
        QString locale;
        if (key.endsWith(u']')) {
            const qsizetype open = key.indexOf(u'[');
            if (open <= 0)
                continue;
            locale = key.mid(open + 1, key.size() - open - 2);
            key.truncate(open);
            if (locale.isEmpty())
                continue;
        }
        if (key.isEmpty() || key.contains(u'[') || key.contains(u']'))
            continue;
        group->entries.append(Entry{key, locale, line.mid(eq + 1).trimmed()});
    }
    return file;
}

KeyFile KeyFile::read(const QString& path)
{
    if (!siPlainFile(path))
        return {};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // One byte past the bound tells a file that goes on from one that ends there.
    return parse(f.read(kMaxKeyFileBytes + 1));
}

const KeyFile::Group* KeyFile::groupNamed(const QString& name, Case c) const
{
    const Qt::CaseSensitivity cs = c == Case::Sensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (const Group& g : groups_)
        if (g.name.compare(name, cs) == 0)
            return &g;
    return nullptr;
}

bool KeyFile::hasGroup(const QString& group, Case c) const { return groupNamed(group, c) != nullptr; }

std::optional<QString> KeyFile::value(const QString& group, const QString& key, Case c) const
{
    const Group* g = groupNamed(group, c);
    if (!g)
        return std::nullopt;
    const Qt::CaseSensitivity cs = c == Case::Sensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (const Entry& e : g->entries)
        if (e.locale.isEmpty() && e.key.compare(key, cs) == 0)
            return e.value;
    return std::nullopt;
}

std::optional<QString> KeyFile::localized(const QString& group, const QString& key, const QString& locale) const
{
    const Group* g = groupNamed(group, Case::Sensitive);
    if (!g)
        return std::nullopt;
    // lang_COUNTRY.ENCODING@MODIFIER: the encoding is no part of a key's locale.
    QString wanted = locale;
    QString modifier;
    if (const qsizetype at = wanted.indexOf(u'@'); at >= 0) {
        modifier = wanted.mid(at + 1);
        wanted.truncate(at);
    }
    if (const qsizetype dot = wanted.indexOf(u'.'); dot >= 0)
        wanted.truncate(dot);
    const QString lang = wanted.section(u'_', 0, 0);
    const bool country = wanted.contains(u'_');
    QStringList tried;
    if (country && !modifier.isEmpty())
        tried << wanted + u'@' + modifier;
    if (country)
        tried << wanted;
    if (!modifier.isEmpty())
        tried << lang + u'@' + modifier;
    if (!lang.isEmpty())
        tried << lang;
    for (const QString& l : tried)
        for (const Entry& e : g->entries)
            if (e.key == key && e.locale == l)
                return e.value;
    return value(group, key);
}

QList<std::pair<QString, QString>> KeyFile::entries(const QString& group) const
{
    QList<std::pair<QString, QString>> out;
    const Group* g = groupNamed(group, Case::Sensitive);
    if (!g)
        return out;
    for (const Entry& e : g->entries) {
        if (!e.locale.isEmpty())
            continue;
        const bool seen = std::any_of(out.cbegin(), out.cend(), [&](const auto& p) { return p.first == e.key; });
        if (!seen)
            out.append({e.key, e.value});
    }
    return out;
}

} // namespace tallomer
