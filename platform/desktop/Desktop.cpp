/*
 * Opens addresses and files for the user the way the desktop would. openUrl sends local files to
 * openFile, which follows a location file once to the address it holds, passes programs through
 * confirmRun_ to run, and hands everything else to launch. SystemDesktop's launch starts the
 * opener DesktopOpener::find chose (xdg-open, else gio open) as a child of running_, or falls back
 * to QDesktopServices, and turns its exit code and last error line into a sentence sent to the
 * Failed callback, possibly after launch returned. reveal and showInfo ask a file manager over
 * D-Bus, with a fallback when the bus is down or the call fails.
 */
#include "platform/desktop/Desktop.h"
#include "platform/NameText.h"

#include "platform/files/PlainFile.h"
#include "platform/files/Webloc.h"
#include "platform/sound/Sound.h"
#include "runtime/Log.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>

#include <memory>

namespace tallomer {

namespace {

// The desktop that shared() returns: null until setShared is called, and setShared(nullptr) clears
// it again; only the pointer is stored here.
Desktop* installed = nullptr;

// Lets every failure path report without checking the callback first; with an empty Failed the
// sentence is simply dropped.
void tell(const Desktop::Failed& failed, const QString& why)
{
    if (failed)
        failed(why);
}

// The opener's own words for its failure: the last line it wrote, bounded.
QString lastLine(const QByteArray& output)
{
    // Trimmed first so a trailing newline leaves no empty last line: "warn\nerror: no method\n"
    // gives "error: no method". Empty output gives an empty string, which saysNoProgram reads as
    // no program at all.
    const QList<QByteArray> lines = output.trimmed().split('\n');
    return QString::fromLocal8Bit(lines.isEmpty() ? QByteArray() : lines.last().trimmed().left(300));
}

// A remote address counts only for http and https; a local file counts by its MIME type, subtypes
// of HTML and XHTML included through inherits.
bool isWebPage(const QUrl& url)
{
    if (!url.isLocalFile())
        return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
    const QMimeType type = QMimeDatabase().mimeTypeForFile(url.toLocalFile());
    return type.inherits(QStringLiteral("text/html")) || type.inherits(QStringLiteral("application/xhtml+xml"));
}

// An address that runs code or carries a page of its own rather than naming a place: a location
// file holding one would have the browser run, or show as its own, whatever the file's writer chose.
bool isScriptAddress(const QUrl& url)
{
    // Compared without regard to case, so "JavaScript:" is refused as well as "javascript:".
    static const char* const schemes[] = {"javascript", "vbscript", "data"};
    for (const char* scheme : schemes)
        if (url.scheme().compare(QLatin1String(scheme), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Whether the opener's words say that nothing on the system opens it, rather than that the program
// chosen for it failed. xdg-open ends with 3 when it found no method.
bool saysNoProgram(int code, const QString& words)
{
    // xdg-open's words, and gio's ("Failed to find default application for content type").
    static const char* const none[] = {"no method", "no application", "not registered", "no handler",
                                       "no default", "default application"};
    // Exit code 3 or silence both mean no program. With code 4, "Failed to find default
    // application for content type" matches "default application" and gives true; "Permission
    // denied" matches nothing and gives false, so the chosen program is blamed instead.
    if (code == 3 || words.isEmpty())
        return true;
    for (const char* w : none)
        if (words.contains(QLatin1String(w), Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace

// Picks one of three sentences: one for web pages, one naming the scheme of any other remote
// address (capped at 40 characters), and one for local files with the type's description in
// parentheses when it has one.
QString Desktop::noProgramSentence(const QUrl& url)
{
    if (isWebPage(url))
        return QStringLiteral("There is no web browser on this system to show it. Install a web browser, or choose one "
                              "as the default for web pages in the desktop's settings, then try again.");
    // An address of another kind (a remote shell, a chat): a browser would not open it either.
    if (!url.isLocalFile())
        return QStringLiteral("No program on this system is set to open addresses that begin with \u201c%1:\u201d. "
                              "Install one, or choose one for them in the desktop's settings, then try again.")
            .arg(url.scheme().left(40));
    const QMimeType type = QMimeDatabase().mimeTypeForFile(url.toLocalFile());
    // A default type is what the database gives when nothing matches; kind then stays empty and
    // the sentence reads "files of this kind."
    const QString kind = type.isDefault() || type.comment().isEmpty() ? QString()
                                                                     : QStringLiteral(" (%1)").arg(type.comment());
    return QStringLiteral("No program on this system is set to open files of this kind%1. Install one, or choose one "
                          "for this kind of file in the desktop's settings, then try again.")
        .arg(kind);
}

// launch passes -1 for an opener that crashed, so a crash is judged by its words alone, code 3
// never matching.
QString Desktop::openerFailureSentence(const QUrl& url, int code, const QString& words)
{
    // gio's words for an address whose scheme nothing on the system handles: no browser at all.
    const bool noHandler = !url.isLocalFile() && words.contains(QLatin1String("not supported"), Qt::CaseInsensitive);
    // For example "mailto:x" with gio saying "Operation not supported" gets the sentence naming
    // "mailto:", not the one blaming a chosen program.
    if (noHandler || saysNoProgram(code, words))
        return noProgramSentence(url);
    return QStringLiteral("The program the desktop chose for it could not open it. Try opening it from that program, "
                          "or choose another one for this kind of file in the desktop's settings.");
}

Desktop* Desktop::shared() { return installed; }
void Desktop::setShared(Desktop* desktop) { installed = desktop; }

// Tests from cheapest to dearest: existence, location file, .desktop suffix or execute bit, then
// for plain files the first two bytes and last the MIME type.
bool Desktop::siRunsProgram(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        return false;
    // A location file is never a program here, so openFile can follow the address it holds instead
    // of asking to run it.
    if (readLocationFile(path))
        return false;
    if (info.suffix().compare(QLatin1String("desktop"), Qt::CaseInsensitive) == 0 || info.isExecutable())
        return true;
    // A script runs through its interpreter whatever its mode bits, once something hands it over.
    // Only a plain file is read: a named pipe would hold the program until something wrote to it.
    // Nor a file of /proc or /sys, which may wait for the kernel; neither is looked into further.
    if (!siPlainFile(path))
        return false;
    QFile file(path);
    // A file that cannot be opened for reading falls through to the type checks rather than
    // failing.
    if (file.open(QIODevice::ReadOnly) && file.read(2) == "#!")
        return true;
    // The desktop picks what to do by the content's type, not the name: a launcher or a program
    // named like a document still runs.
    static const char* const programs[] = {"application/x-desktop",     "application/x-executable",
                                           "application/x-shellscript", "application/x-sharedlib",
                                           "application/x-pie-executable",
                                           "application/x-ms-dos-executable", "application/vnd.appimage",
                                           "application/x-msi",         "application/x-java-archive"};
    const QMimeDatabase db;
    // Both a pure content match and the default match (name and content) are checked, so a program
    // named like a document is caught by content and one the content match misses by its name.
    for (const QMimeType& type : {db.mimeTypeForFile(info, QMimeDatabase::MatchContent),
                                  db.mimeTypeForFile(info, QMimeDatabase::MatchDefault)})
        for (const char* program : programs)
            if (type.inherits(QString::fromLatin1(program)))
                return true;
    return false;
}

// An invalid or empty URL fails before anything starts; other schemes skip openFile and go
// straight to launch.
bool Desktop::openUrl(const QUrl& url, Failed failed)
{
    if (!url.isValid() || url.isEmpty()) {
        tell(failed, QStringLiteral("It has no address to open."));
        return false;
    }
    if (url.isLocalFile()) {
        // Handed on whole from the root: a relative name such as "-notes.txt" would be read by the
        // opener or the program as one of its options.
        const QString path = QFileInfo(url.toLocalFile()).absoluteFilePath();
        return openFile(path, std::move(failed), true);
    }
    return launch(url, std::move(failed));
}

// openUrl passes followLocation as true and the recursive call passes false, so a location file
// naming another location file is not followed again: the second is launched as an ordinary file.
bool Desktop::openFile(const QString& path, Failed failed, bool followLocation)
{
    if (!QFileInfo::exists(path)) {
        tell(failed, QStringLiteral("There is no file at %1 any more: it was moved or deleted outside Tallomer.")
                         .arg(isolatedName(path)));
        return false;
    }
    if (const std::optional<QString> address = followLocation ? readLocationFile(path) : std::nullopt) {
        // Tolerant mode takes an address with spaces or unencoded characters as typed; trimming
        // drops surrounding whitespace and line ends.
        const QUrl place(address->trimmed(), QUrl::TolerantMode);
        // A schemeless address such as "example.org/x" is refused here rather than read as a
        // relative path.
        if (!place.isValid() || place.scheme().isEmpty()) {
            logFormat("Desktop open: %s holds no address that can be opened: %s", qUtf8Printable(path),
                      qUtf8Printable(*address));
            tell(failed, QStringLiteral("It is a web location file, but the address it holds (%1) is not one that "
                                        "can be opened. It may be damaged.")
                             .arg(isolatedName(address->left(200))));
            return false;
        }
        if (isScriptAddress(place)) {
            logFormat("Desktop open: %s holds a script, not a place: %s", qUtf8Printable(path),
                      qUtf8Printable(address->left(200)));
            tell(failed, QStringLiteral("It is a web location file, but the address it holds (%1) is a script or a "
                                        "page written into the address, not a place: Tallomer does not open it.")
                             .arg(isolatedName(address->trimmed().left(200))));
            return false;
        }
        // A file: address is made absolute and opened once more with following turned off.
        if (place.isLocalFile())
            return openFile(QFileInfo(place.toLocalFile()).absoluteFilePath(), std::move(failed), false);
        return launch(place, std::move(failed));
    }
    if (siRunsProgram(path)) {
        // Without confirmRun_, or when it answers no, nothing runs and false returns without
        // calling failed.
        if (!(confirmRun_ && confirmRun_(path)))
            return false;
        return run(path, std::move(failed));
    }
    return launch(QUrl::fromLocalFile(path), std::move(failed));
}

DesktopOpener DesktopOpener::find()
{
    // With neither found, program stays empty, which launch takes as the sign to use
    // QDesktopServices.
    const QString xdg = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!xdg.isEmpty())
        return {xdg, {}};
    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    if (!gio.isEmpty())
        return {gio, {QStringLiteral("open")}};
    return {};
}

SystemDesktop::SystemDesktop(QDBusConnection bus, DesktopOpener opener)
    : bus_(std::move(bus)), opener_(std::move(opener))
{
}

SystemDesktop::~SystemDesktop()
{
    // Each opener still running is disconnected first, so its finished handler cannot call a
    // Failed callback while the desktop is being destroyed, then killed and given up to a second
    // to end.
    for (QProcess* p : running_.findChildren<QProcess*>()) {
        p->disconnect();
        p->kill();
        p->waitForFinished(1000);
    }
}

bool SystemDesktop::launch(const QUrl& url, Failed failed)
{
    // Used only for the log; the opener gets its own form of the address below.
    const QString shown = url.isLocalFile() ? url.toLocalFile() : url.toString();
    if (opener_.program.isEmpty()) {
        if (QDesktopServices::openUrl(url))
            return true;
        logFormat("Desktop open: the desktop's services open nothing for %s", qUtf8Printable(shown));
        tell(failed, noProgramSentence(url));
        return false;
    }
    auto* p = new QProcess(&running_);
    p->setProgram(opener_.program);
    // A local file goes as a plain absolute path; any other address fully encoded, so spaces and
    // non-ASCII characters stay inside one argument.
    p->setArguments(opener_.arguments + QStringList{url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded)});
    // Input and output go to the null device; only standard error stays piped, for the opener's
    // words.
    p->setStandardInputFile(QProcess::nullDevice());
    p->setStandardOutputFile(QProcess::nullDevice());
    const QString program = QFileInfo(opener_.program).fileName();
    // What it says is read as it comes: an opener that waits for the program it started must never
    // block on a full pipe. Only the end is kept.
    auto said = std::make_shared<QByteArray>();
    QObject::connect(p, &QProcess::readyReadStandardError, p, [p, said] {
        said->append(p->readAllStandardError());
        // Keeps the last 4096 bytes: after a 5000-byte burst the first 904 are dropped.
        if (said->size() > 4096)
            *said = said->right(4096);
    });
    // This can call failed long after launch returned true, so callers must be ready for a late
    // failure; xdg-open ending with 3, for example, yields noProgramSentence.
    QObject::connect(p, &QProcess::finished, p, [p, failed, url, shown, program, said](int code, QProcess::ExitStatus status) {
        p->deleteLater();
        if (status == QProcess::NormalExit && code == 0)
            return;
        // Picks up whatever was still in the pipe when the process ended.
        said->append(p->readAllStandardError());
        const QString words = lastLine(*said);
        logFormat("Desktop open: %s ended with %d for %s: %s", qUtf8Printable(program), code, qUtf8Printable(shown),
                  qUtf8Printable(words));
        // Its words are for the log: the user is told what failed and what to do.
        tell(failed, openerFailureSentence(url, status == QProcess::NormalExit ? code : -1, words));
    });
    p->start();
    // Blocks the caller for up to five seconds. On failure the process is disconnected before
    // deletion so none of its handlers runs, and failed is told once, here.
    if (!p->waitForStarted(5000)) {
        const QString why = p->errorString();
        p->disconnect();
        delete p;
        logFormat("Desktop open: %s cannot be started: %s", qUtf8Printable(program), qUtf8Printable(why));
        tell(failed, QStringLiteral("The desktop's opener (%1) cannot be started, so nothing can be opened from "
                                    "Tallomer. Install xdg-utils, which brings xdg-open, then try again.")
                         .arg(program));
        return false;
    }
    // True means only that the opener started; whether it opened anything comes later through
    // failed.
    return true;
}

bool SystemDesktop::run(const QString& path, Failed failed)
{
    const QFileInfo info(path);
    const bool launcher = info.suffix().compare(QLatin1String("desktop"), Qt::CaseInsensitive) == 0;
    // A file that is neither a launcher nor an executable plain file, such as a script whose first
    // bytes are "#!" but has no execute bit, is handed to launch so the desktop opens it with its
    // own program.
    if (!launcher && !(info.isExecutable() && siPlainFile(path)))
        return launch(QUrl::fromLocalFile(path), std::move(failed));
    if (launcher) {
        // Launchers are started through "gio launch", watched for their exit the same way launch
        // watches its opener.
        const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
        if (gio.isEmpty()) {
            logFormat("Desktop run: no gio to start the launcher %s", qUtf8Printable(path));
            tell(failed, QStringLiteral("The launcher cannot be started: it needs the gio program, which is not "
                                        "installed. Install libglib2.0-bin, then try again."));
            return false;
        }
        auto* p = new QProcess(&running_);
        p->setProgram(gio);
        p->setArguments({QStringLiteral("launch"), path});
        p->setStandardInputFile(QProcess::nullDevice());
        p->setStandardOutputFile(QProcess::nullDevice());
        auto said = std::make_shared<QByteArray>();
        QObject::connect(p, &QProcess::readyReadStandardError, p, [p, said] {
            said->append(p->readAllStandardError());
            if (said->size() > 4096)
                *said = said->right(4096);
        });
        QObject::connect(p, &QProcess::finished, p, [p, failed, path, said](int code, QProcess::ExitStatus status) {
            p->deleteLater();
            if (status == QProcess::NormalExit && code == 0)
                return;
            said->append(p->readAllStandardError());
            logFormat("Desktop run: gio launch ended with %d for %s: %s", code, qUtf8Printable(path),
                      qUtf8Printable(lastLine(*said)));
            // gio's own words go only to the log; the user gets a fixed sentence.
            tell(failed, QStringLiteral("The launcher could not start its program: its entry may be damaged, or "
                                        "name a program that is not installed."));
        });
        p->start();
        if (p->waitForStarted(5000))
            return true;
        logFormat("Desktop run: gio cannot be started: %s", qUtf8Printable(p->errorString()));
        p->disconnect();
        delete p;
        tell(failed, QStringLiteral("The launcher cannot be started: the gio program does not start."));
        return false;
    }
    // An executable runs detached in its own folder with all three streams on the null device; its
    // exit is not watched, so only a failure to start reaches failed.
    QProcess p;
    p.setProgram(path);
    p.setWorkingDirectory(info.absolutePath());
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    if (p.startDetached())
        return true;
    logFormat("Desktop run: %s cannot be started: %s", qUtf8Printable(path), qUtf8Printable(p.errorString()));
    tell(failed, QStringLiteral("It is marked as a program, but the system cannot start it: it may be meant for "
                                "another kind of computer, or be no program at all."));
    return false;
}

// When the file manager call fails or the bus is down, the containing folder is opened instead,
// and a failure there reaches only the log.
void SystemDesktop::reveal(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    // The answer never outlives this desktop: its watcher goes with it.
    callFileManager(QStringLiteral("ShowItems"), {path}, [this, folder] {
        if (!openUrl(QUrl::fromLocalFile(folder)))
            logFormat("Desktop reveal: the folder %s could not be opened", qUtf8Printable(folder));
    });
}

// On failure with no Failed callback the user gets a beep instead; shown runs only when the file
// manager answered without error.
void SystemDesktop::showInfo(const QStringList& paths, Failed failed, std::function<void()> shown)
{
    callFileManager(
        QStringLiteral("ShowItemProperties"), paths,
        [paths, failed] {
            logFormat("Desktop showInfo: no file manager shows the properties of %s",
                      qUtf8Printable(paths.join(QStringLiteral(", "))));
            if (failed)
                failed(QStringLiteral("No file manager on this system shows the properties of files. Install one that "
                                      "does, or start it, then try again."));
            else
                Sound::shared().beep();
        },
        std::move(shown));
}

void SystemDesktop::callFileManager(const QString& method, const QStringList& paths, std::function<void()> fallback,
                                    std::function<void()> answered)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                                       QString::fromLatin1(kService), method);
    QStringList uris;
    for (const QString& path : paths)
        uris << QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    // The call's arguments are the list of file URIs and a string, sent empty here.
    call << uris << QString();
    // With no bus the fallback runs at once, before this returns.
    if (!bus_.isConnected()) {
        fallback();
        return;
    }
    // No owner answers at once with an error; a hung file manager with a timeout's error.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), &running_);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [watcher, method, fallback = std::move(fallback), answered = std::move(answered)] {
                         // Deleted later rather than here, since the watcher is still emitting the
                         // signal being handled.
                         watcher->deleteLater();
                         if (watcher->isError()) {
                             logFormat("Desktop %s: %s", qUtf8Printable(method),
                                       qUtf8Printable(watcher->error().message()));
                             fallback();
                         } else if (answered) {
                             answered();
                         }
                     });
}

} // namespace tallomer
