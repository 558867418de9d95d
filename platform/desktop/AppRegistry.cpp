/*
 * Finds the installed desktop applications and the ones chosen for MIME types and URL schemes,
 * following the XDG desktop entry and MIME applications rules. It also turns an application's Exec
 * line into command lines to start. The constructor does all the file reading once: it collects
 * valid entries per data dir, where the first dir with an id decides it, and reads every
 * mimeapps.list in precedence order into the shared Data. Queries after that only look things up:
 * a type is widened to its alias and ancestors, and explicit defaults are tried before
 * associations. openWith combines these lookups over several subjects into one menu.
 */
#include "platform/desktop/AppRegistry.h"

#include "platform/NameText.h"
#include "platform/files/KeyFile.h"
#include "platform/files/PlainFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QMimeDatabase>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>

namespace tallomer {

namespace {

// A string value: \s \n \t \r \\ stand for their characters; other escapes are kept as written.
QString unescapeString(const QString& raw)
{
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        // A backslash at the very end has nothing to escape and is kept.
        if (c != u'\\' || i + 1 == raw.size()) {
            out += c;
            continue;
        }
        const QChar n = raw.at(++i);
        switch (n.unicode()) {
        case 's':
            out += u' ';
            break;
        case 'n':
            out += u'\n';
            break;
        case 't':
            out += u'\t';
            break;
        case 'r':
            out += u'\r';
            break;
        case '\\':
            out += u'\\';
            break;
        // An unknown escape such as \x stays as both characters, while a\sb gives "a b".
        default:
            out += c;
            out += n;
            break;
        }
    }
    return out;
}

// A list value: ";" separates, "\;" is a semicolon in an item.
QStringList splitList(const QString& raw)
{
    QStringList items;
    QString item;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        // Escaped semicolons are resolved here, before unescapeString sees the item, so they never
        // split it.
        if (c == u'\\' && i + 1 < raw.size() && raw.at(i + 1) == u';') {
            item += u';';
            ++i;
        } else if (c == u';') {
            // Items are trimmed and blank ones dropped, e.g. "text/plain; ;image/png;" gives two
            // items.
            if (!item.trimmed().isEmpty())
                items.append(unescapeString(item.trimmed()));
            item.clear();
        } else {
            item += c;
        }
    }
    if (!item.trimmed().isEmpty())
        items.append(unescapeString(item.trimmed()));
    return items;
}

const QString kEntryGroup = QStringLiteral("Desktop Entry");

// A missing key reads as an empty string.
QString entryValue(const KeyFile& file, const QString& key) { return file.value(kEntryGroup, key).value_or(QString()); }

QString localized(const KeyFile& file, const QString& key)
{
    return unescapeString(file.localized(kEntryGroup, key, QLocale::system().name()).value_or(QString())); // "de_DE"
}

// Only the exact value "true" counts; a missing key reads as false.
bool isTrue(const KeyFile& file, const QString& key) { return entryValue(file, key) == u"true"; }

// Exec split into arguments: double quotes group, and in them a backslash keeps the next character;
// outside quotes a backslash escapes one character and single quotes group literally. nullopt for
// an unbalanced quote.
std::optional<QStringList> splitExec(const QString& exec)
{
    QStringList args;
    QString arg;
    bool inArg = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        // A quote opens a group even in the middle of a word, so a"b c" is the single argument "ab
        // c". A lone "" still makes an empty argument, because inArg is set.
        if (c == u'"' || c == u'\'') {
            inArg = true;
            const QChar quote = c;
            bool closed = false;
            for (++i; i < exec.size(); ++i) {
                const QChar q = exec.at(i);
                if (q == quote) {
                    closed = true;
                    break;
                }
                // Only inside double quotes does a backslash keep the next character; inside
                // single quotes it is literal.
                if (quote == u'"' && q == u'\\' && i + 1 < exec.size())
                    arg += exec.at(++i);
                else
                    arg += q;
            }
            if (!closed)
                return std::nullopt;
        } else if (c == u'\\' && i + 1 < exec.size()) {
            // Outside quotes a backslash escapes one character; a backslash that ends the string
            // has no next character and is kept by the last branch instead.
            inArg = true;
            arg += exec.at(++i);
        } else if (c == u' ' || c == u'\t' || c == u'\n') {
            // Runs of blanks separate arguments without making empty ones.
            if (inArg)
                args.append(arg);
            arg.clear();
            inArg = false;
        } else {
            inArg = true;
            arg += c;
        }
    }
    if (inArg)
        args.append(arg);
    return args;
}

// From the root: a relative "-notes.txt" would be one of the program's options.
QString fileArgument(const QUrl& url)
{
    return url.isLocalFile() ? QFileInfo(url.toLocalFile()).absoluteFilePath() : url.toString(QUrl::FullyEncoded);
}
QString urlArgument(const QUrl& url) { return url.toString(QUrl::FullyEncoded); }

// One command line from the split Exec for `urls` (all of them for %F and %U, the first for %f
// and %u).
QStringList expand(const Application& app, const QStringList& exec, const QList<QUrl>& urls)
{
    QStringList out;
    for (const QString& arg : exec) {
        // %F and %U as whole arguments become one argument per URL, or none when urls is empty.
        if (arg == u"%F" || arg == u"%U") {
            for (const QUrl& url : urls)
                out.append(arg == u"%F" ? fileArgument(url) : urlArgument(url));
            continue;
        }
        // %i becomes two arguments, --icon and the icon name, or nothing when there is no icon.
        if (arg == u"%i") {
            if (!app.iconName.isEmpty())
                out << QStringLiteral("--icon") << app.iconName;
            continue;
        }
        QString expanded;
        // onlyCodes tracks whether any literal text was copied, so "%f" with no URLs vanishes
        // while "--file=%f" stays as "--file=".
        bool onlyCodes = true;
        for (qsizetype i = 0; i < arg.size(); ++i) {
            // A lone % at the end of an argument is kept literally.
            if (arg.at(i) != u'%' || i + 1 == arg.size()) {
                expanded += arg.at(i);
                onlyCodes = false;
                continue;
            }
            switch (arg.at(++i).unicode()) {
            case '%':
                expanded += u'%';
                onlyCodes = false;
                break;
            case 'f':
            // Inside a larger argument even a list code takes only the first URL, e.g. --open=%F
            // with two files gives --open= followed by the first path.
            case 'F':
                if (!urls.isEmpty())
                    expanded += fileArgument(urls.first());
                break;
            case 'u':
            case 'U':
                if (!urls.isEmpty())
                    expanded += urlArgument(urls.first());
                break;
            case 'c':
                expanded += app.name;
                break;
            case 'k':
                expanded += app.entryPath;
                break;
            default: // the deprecated %d %D %n %N %v %m, and unknown codes
                break;
            }
        }
        // An argument that was only field codes and came to nothing is no argument.
        if (!expanded.isEmpty() || !onlyCodes)
            out.append(expanded);
    }
    return out;
}

// The terminal a Terminal=true program runs in: the desktop's chosen one where the system names
// it, else xterm. Empty when there is none.
QStringList terminalCommand()
{
    // Tried in this order, and the first one found on PATH is used; xdg-terminal-exec takes the
    // command directly, the others take it after -e.
    const std::pair<const char*, const char*> terminals[] = {
        {"xdg-terminal-exec", nullptr}, {"x-terminal-emulator", "-e"}, {"xterm", "-e"}};
    for (const auto& [program, option] : terminals) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(program));
        if (path.isEmpty())
            continue;
        QStringList command{path};
        if (option)
            command.append(QString::fromLatin1(option));
        return command;
    }
    return {};
}

// The three groups of one mimeapps.list, each mapping a MIME type to application ids in the file's
// order.
struct MimeAppsFile {
    QHash<QString, QStringList> defaults;
    QHash<QString, QStringList> added;
    QHash<QString, QStringList> removed;
};

QHash<QString, QStringList> listGroup(const KeyFile& file, const QString& group)
{
    QHash<QString, QStringList> out;
    for (const auto& [key, value] : file.entries(group))
        out.insert(key, splitList(value));
    return out;
}

// Relative entries are dropped, and the fallback is used when none remain, which includes an unset
// variable.
QStringList splitPaths(const QByteArray& value, const QStringList& fallback)
{
    QStringList out;
    for (const QString& p : QString::fromLocal8Bit(value).split(u':', Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(p))
            out.append(p);
    return out.isEmpty() ? fallback : out;
}

// A relative or empty variable is ignored in favour of the path under home.
QString homeOr(const char* variable, const QString& underHome)
{
    const QString v = qEnvironmentVariable(variable);
    return QDir::isAbsolutePath(v) ? v : QDir::homePath() + u'/' + underHome;
}

} // namespace

struct AppRegistry::Data {
    Folders folders;
    // Valid entries by id, each taken from the first data dir that has a file for that id.
    QHash<QString, Application> installed;
    QHash<QString, QStringList> mimeTypes; // by id, as the entry lists them
    QList<QStringList> byDir;              // installed ids whose entry each data dir gives, sorted
    QList<MimeAppsFile> lists;             // in precedence order

    QStringList associated(const QString& mime) const;
    QString explicitDefault(const QString& mime) const;
    QStringList withParents(const QString& mime) const;
    std::optional<Application> defaultOf(const QStringList& types) const;
};

// Defaults and Added Associations count in precedence order, followed by entries whose own
// MimeType lists the type, dir by dir. A removal hides an id from files of lower precedence and
// from the entries' own lists. It does not hide the same file's additions, because those are taken
// before that file's removals are recorded. Only installed ids are returned, each once.
QStringList AppRegistry::Data::associated(const QString& mime) const
{
    QStringList result;
    QSet<QString> removed;
    auto add = [&](const QString& id) {
        if (installed.contains(id) && !removed.contains(id) && !result.contains(id))
            result.append(id);
    };
    for (const MimeAppsFile& list : lists) {
        for (const QString& id : list.defaults.value(mime))
            add(id);
        for (const QString& id : list.added.value(mime))
            add(id);
        for (const QString& id : list.removed.value(mime))
            removed.insert(id);
    }
    for (const QStringList& ids : byDir)
        for (const QString& id : ids)
            if (mimeTypes.value(id).contains(mime))
                add(id);
    return result;
}

// Unlike in associated, a file's removals are recorded before its defaults, so they also cancel
// defaults in the same file. The first installed, unremoved default of the highest-precedence file
// that has one decides; the result is empty when there is none.
QString AppRegistry::Data::explicitDefault(const QString& mime) const
{
    QSet<QString> removed;
    for (const MimeAppsFile& list : lists) {
        for (const QString& id : list.removed.value(mime))
            removed.insert(id);
        for (const QString& id : list.defaults.value(mime))
            if (installed.contains(id) && !removed.contains(id))
                return id;
    }
    return {};
}

// An unknown type is only itself; known ancestors follow in allAncestors order, without repeats.
QStringList AppRegistry::Data::withParents(const QString& mime) const
{
    const QMimeType type = QMimeDatabase().mimeTypeForName(mime);
    if (!type.isValid())
        return {mime};
    QStringList types{mime};
    if (type.name() != mime)
        types.append(type.name()); // the canonical name of an alias
    for (const QString& parent : type.allAncestors())
        if (!types.contains(parent))
            types.append(parent);
    return types;
}

// Home dirs come first so they take precedence, and desktop names are lowercased, so "KDE" looks
// for kde-mimeapps.list.
AppRegistry::Folders AppRegistry::foldersFromEnvironment()
{
    Folders f;
    f.dataDirs.append(homeOr("XDG_DATA_HOME", QStringLiteral(".local/share")));
    f.dataDirs.append(
        splitPaths(qgetenv("XDG_DATA_DIRS"), {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")}));
    f.configDirs.append(homeOr("XDG_CONFIG_HOME", QStringLiteral(".config")));
    f.configDirs.append(splitPaths(qgetenv("XDG_CONFIG_DIRS"), {QStringLiteral("/etc/xdg")}));
    for (const QString& d : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts))
        f.desktops.append(d.toLower());
    return f;
}

AppRegistry::AppRegistry() : AppRegistry(foldersFromEnvironment()) {}

AppRegistry::AppRegistry(Folders folders)
{
    auto data = std::make_shared<Data>();
    data->folders = std::move(folders);
    const Folders& f = data->folders;

    // Each id is decided by the first data dir that has a file for it, even a hidden one.
    QSet<QString> decided;
    for (const QString& dataDir : f.dataDirs) {
        const QString root = dataDir + QStringLiteral("/applications");
        QStringList ids;
        QDirIterator it(root, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        QStringList paths;
        while (it.hasNext())
            paths.append(it.next());
        // Sorted so that when two files in one dir give the same id, e.g. a/b.desktop and
        // a-b.desktop, the lexically first one decides.
        std::sort(paths.begin(), paths.end());
        for (const QString& path : paths) {
            // Subdirectories join the id with dashes, e.g. kde/okular.desktop gives
            // kde-okular.desktop.
            const QString id = QDir(root).relativeFilePath(path).replace(u'/', u'-');
            if (decided.contains(id))
                continue;
            // Marked decided before the checks, so a Hidden or broken entry in a home dir also
            // masks the same id in the system dirs.
            decided.insert(id);
            const KeyFile entry = KeyFile::read(path);
            if (entryValue(entry, QStringLiteral("Type")) != u"Application" || isTrue(entry, QStringLiteral("Hidden")))
                continue;
            const QString exec = unescapeString(entryValue(entry, QStringLiteral("Exec")));
            // Entries whose Exec cannot be split, such as one with an unbalanced quote, are
            // dropped here, so splitting an installed app's Exec later does not fail on quotes.
            if (exec.isEmpty() || !splitExec(exec))
                continue;
            if (const QString tryExec = unescapeString(entryValue(entry, QStringLiteral("TryExec")));
                !tryExec.isEmpty()) {
                // An absolute TryExec must be executable; a bare name is looked up in the folders'
                // search path.
                const bool found = QDir::isAbsolutePath(tryExec)
                                       ? QFileInfo(tryExec).isExecutable()
                                       : !QStandardPaths::findExecutable(tryExec, f.searchPath).isEmpty();
                if (!found)
                    continue;
            }
            // NoDisplay keeps an application out of launchers, not out of the types it opens.
            Application app;
            app.id = id;
            app.name = localized(entry, QStringLiteral("Name"));
            // Without a Name the id's base name is shown, e.g. org.example.Notes.desktop gives
            // org.example.Notes.
            if (app.name.isEmpty())
                app.name = QFileInfo(id).completeBaseName();
            app.iconName = localized(entry, QStringLiteral("Icon"));
            app.exec = exec;
            app.workingDirectory = unescapeString(entryValue(entry, QStringLiteral("Path")));
            app.entryPath = path;
            app.terminal = isTrue(entry, QStringLiteral("Terminal"));
            data->installed.insert(id, app);
            data->mimeTypes.insert(id, splitList(entryValue(entry, QStringLiteral("MimeType"))));
            ids.append(id);
        }
        // One list per data dir, empty ones included, so byDir follows the dirs' order.
        data->byDir.append(ids);
    }

    // Missing files add nothing; the order of the calls below sets the precedence in lists.
    auto readList = [&](const QString& path, bool desktopSpecific) {
        if (!QFileInfo::exists(path))
            return;
        const KeyFile file = KeyFile::read(path);
        MimeAppsFile list;
        list.defaults = listGroup(file, QStringLiteral("Default Applications"));
        // Only the plain mimeapps.list files may add or remove associations.
        if (!desktopSpecific) {
            list.added = listGroup(file, QStringLiteral("Added Associations"));
            list.removed = listGroup(file, QStringLiteral("Removed Associations"));
        }
        data->lists.append(list);
    };
    // Config dirs come before the data dirs' applications folders, and within each dir the
    // desktop-specific files come before the plain one. This order is the precedence that
    // associated and explicitDefault walk.
    QStringList listDirs = f.configDirs;
    for (const QString& d : f.dataDirs)
        listDirs.append(d + QStringLiteral("/applications"));
    for (const QString& dir : listDirs) {
        for (const QString& desktop : f.desktops)
            readList(dir + u'/' + desktop + QStringLiteral("-mimeapps.list"), true);
        readList(dir + QStringLiteral("/mimeapps.list"), false);
    }
    data_ = std::move(data);
}

std::optional<Application> AppRegistry::application(const QString& id) const
{
    if (const auto it = data_->installed.constFind(id); it != data_->installed.cend())
        return *it;
    return std::nullopt;
}

std::optional<Application> AppRegistry::Data::defaultOf(const QStringList& types) const
{
    // The most specific type that any application opens decides: a type's own handlers come
    // before its parents' defaults, so that a contact card does not go to the text editor.
    for (const QString& t : types) {
        QString id = explicitDefault(t);
        if (id.isEmpty())
            id = associated(t).value(0);
        // Both lookups return only installed ids, so this never yields a default-constructed
        // Application.
        if (!id.isEmpty())
            return installed.value(id);
    }
    return std::nullopt;
}

std::optional<Application> AppRegistry::defaultForMimeType(const QString& mimeType) const
{
    return data_->defaultOf(data_->withParents(mimeType));
}

QList<Application> AppRegistry::applicationsForMimeType(const QString& mimeType) const
{
    // The default comes first, then every associated application of the type and its ancestors,
    // each once.
    QList<Application> apps;
    if (const auto def = defaultForMimeType(mimeType))
        apps.append(*def);
    for (const QString& t : data_->withParents(mimeType))
        for (const QString& id : data_->associated(t))
            if (const auto app = application(id); app && !apps.contains(*app))
                apps.append(*app);
    return apps;
}

std::optional<Application> AppRegistry::defaultForFile(const QString& path) const
{
    return defaultForMimeType(mimeTypeOfFile(path).name());
}

QList<Application> AppRegistry::applicationsForFile(const QString& path) const
{
    return applicationsForMimeType(mimeTypeOfFile(path).name());
}

std::optional<Application> AppRegistry::defaultForScheme(const QString& scheme) const
{
    if (scheme.isEmpty())
        return std::nullopt;
    // Schemes are matched lowercased, e.g. MAILTO looks up x-scheme-handler/mailto; an empty
    // scheme has no handler.
    return defaultForMimeType(QStringLiteral("x-scheme-handler/") + scheme.toLower());
}

// Only a program for the type itself stands for them: text/vcard is text, but the text editor is
// no address book.
std::optional<Application> AppRegistry::addressBook() const { return data_->defaultOf({QStringLiteral("text/vcard")}); }

std::optional<Application> AppRegistry::mail() const { return data_->defaultOf({QStringLiteral("message/rfc822")}); }

OpenWithMenu AppRegistry::openWith(const QList<OpenWithSubject>& subjects) const
{
    using Kind = OpenWithSubject::Kind;
    // previous carries the last default over to subjects of no known kind and to files without a
    // path, which add no candidates.
    std::optional<Application> previous;
    std::optional<Application> common;
    bool known = false;
    QList<Application> offered;
    QList<int> counts;
    for (const OpenWithSubject& s : subjects) {
        std::optional<Application> def = previous;
        QList<Application> candidates;
        if (s.kind == Kind::File && !s.path.isEmpty()) {
            def = defaultForFile(s.path);
            candidates = applicationsForFile(s.path);
        } else if (s.kind == Kind::Contact || s.kind == Kind::Mail) {
            def = s.kind == Kind::Contact ? addressBook() : mail();
            if (def)
                candidates.append(*def);
        }
        previous = def;
        // The first known default is the common one; any later difference clears it for good.
        if (!known) {
            common = def;
            known = def.has_value();
        } else if (common && def != common) {
            common.reset();
        }
        for (const Application& app : candidates) {
            // Each subject's candidates hold an application once, so a count reaches the number of
            // subjects only for an application that every subject offers.
            const qsizetype at = offered.indexOf(app);
            if (at < 0) {
                offered.append(app);
                counts.append(1);
            } else {
                ++counts[at];
            }
        }
    }

    QList<Application> listed;
    // The common default is left out here and given as defaultChoice; one subject without
    // candidates leaves nothing listed.
    for (qsizetype i = 0; i < offered.size(); ++i)
        if (counts.at(i) == subjects.size() && offered.at(i) != common)
            listed.append(offered.at(i));
    // In the order a person reads names: "gedit" among the g's, not after every capital.
    std::sort(listed.begin(), listed.end(), [](const Application& a, const Application& b) { return a.id < b.id; });
    std::vector<Application> byName(listed.begin(), listed.end());
    sortByName(byName, [](const Application& app) { return app.name; });
    listed = QList<Application>(byName.begin(), byName.end());

    // Applications that share a Name show their ids to tell them apart, the default included.
    auto withId = [](const Application& app) {
        // An app named Edit with id org.example.Edit.desktop is shown as "Edit
        // (org.example.Edit)".
        QString id = app.id;
        if (id.endsWith(QStringLiteral(".desktop")))
            id.chop(8);
        return app.name + QStringLiteral(" (") + id + u')';
    };
    OpenWithMenu menu;
    bool defaultMarked = false;
    for (qsizetype i = 0; i < listed.size(); ++i) {
        const Application& app = listed.at(i);
        // Equal names sit next to each other after the name sort, so checking the neighbours finds
        // every shared name.
        const bool sameAsNeighbour = (i > 0 && listed.at(i - 1).name == app.name) ||
                                     (i + 1 < listed.size() && listed.at(i + 1).name == app.name);
        const bool sameAsDefault = common && common->name == app.name;
        // When any listed application shares the default's name, the default shows its id too.
        defaultMarked = defaultMarked || sameAsDefault;
        menu.choices.append({app, sameAsNeighbour || sameAsDefault ? withId(app) : app.name});
    }
    if (common)
        menu.defaultChoice = OpenWithChoice{*common, defaultMarked ? withId(*common) : common->name};
    return menu;
}

QList<QStringList> AppRegistry::commandLines(const Application& app, const QList<QUrl>& urls)
{
    const std::optional<QStringList> exec = splitExec(app.exec);
    if (!exec || exec->isEmpty())
        return {};
    // Looks for field codes inside any argument; %% is consumed as one unit, so it counts as no
    // code.
    bool takesList = false;
    bool takesOne = false;
    for (const QString& arg : *exec) {
        for (qsizetype i = 0; i + 1 < arg.size(); ++i) {
            if (arg.at(i) != u'%')
                continue;
            const QChar code = arg.at(++i);
            takesList = takesList || code == u'F' || code == u'U';
            takesOne = takesOne || code == u'f' || code == u'u';
        }
    }
    // A list code wins: with %F anywhere, the entry takes all URLs at once even if %f also
    // appears.
    takesOne = takesOne && !takesList;
    QList<QStringList> lines;
    // An entry that takes one URL but is given several runs once per URL, e.g. "viewer %f" with
    // three files gives three command lines.
    if (takesOne && urls.size() > 1) {
        for (const QUrl& url : urls)
            lines.append(expand(app, *exec, {url}));
    } else {
        lines.append(expand(app, *exec, urls));
    }
    // A line whose program came out empty, such as an Exec of only "%f" given no URLs, cannot be
    // started and is dropped.
    lines.removeIf([](const QStringList& l) { return l.isEmpty() || l.first().isEmpty(); });
    if (app.terminal) {
        const QStringList terminal = terminalCommand();
        // Without a terminal, a Terminal=true entry gets no lines at all rather than running
        // outside one.
        if (terminal.isEmpty())
            return {};
        for (QStringList& line : lines)
            line = terminal + line;
    }
    return lines;
}

bool AppRegistry::open(const Application& app, const QList<QUrl>& urls, QString* error)
{
    const QList<QStringList> lines = commandLines(app, urls);
    if (lines.isEmpty()) {
        // No lines means either there is no terminal or the Exec produced nothing to start; the
        // message tells which.
        if (error)
            *error = app.terminal && terminalCommand().isEmpty()
                         ? QStringLiteral("no terminal to run %1 in").arg(app.id)
                         : QStringLiteral("the command line of %1 cannot be read: %2").arg(app.id, app.exec);
        return false;
    }
    for (const QStringList& line : lines) {
        // Each line starts detached in the entry's Path; the method stops at the first failure,
        // and lines already started are not undone.
        if (!QProcess::startDetached(line.first(), line.mid(1), app.workingDirectory)) {
            if (error)
                *error = QStringLiteral("%1 did not start").arg(line.first());
            return false;
        }
    }
    return true;
}

} // namespace tallomer
