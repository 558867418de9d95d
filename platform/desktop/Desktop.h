#pragma once
// The desktop's services for files and web addresses: open one with the program the desktop
// chooses, show a file in the file manager, show the file manager's properties window for it.
// Files and addresses are handed to the desktop's opener (xdg-open, else `gio open`), whose exit
// tells whether anything opened them; without either, to QDesktopServices (the portal). The file
// manager is reached by org.freedesktop.FileManager1 on the session bus, without waiting for its
// answer. The application installs the system's; unit tests install a RecordingDesktop.
//
// Every opening passes through Desktop::openUrl, which asks before a file that would run a
// program is handed over: nothing else in the program hands files to the desktop.

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <vector>

namespace tallomer {

class Desktop {
public:
    // Told why a file or an address could not be opened (or its properties shown): whole sentences
    // that say what failed and what to do, ready to be shown; the opener's own words go to the log.
    using Failed = std::function<void(const QString& why)>;
    // Asked before a file that would run a program is handed over; true lets it run.
    using ConfirmRun = std::function<bool(const QString& path)>;

    virtual ~Desktop() = default;
    // Hands a file or an address to the desktop. False when nothing was handed over: no such
    // file, a program the user chose not to run, no opener. `failed` is told why, at once or
    // when the opener ended without opening it; a program the user declined is no failure. A
    // local file is looked at first: the desktop's opener reports success for a file that is not
    // there. A web location file (.webloc, .url, a desktop entry of Type Link) opens the address
    // it holds, as the desktop's file managers open it: handed over itself, it would show as text
    // in an editor or find no program at all.
    bool openUrl(const QUrl& url, Failed failed = {});
    // The file selected in a file manager window; with no file manager on the bus (or an error
    // from it) its folder opens instead.
    virtual void reveal(const QString& path) = 0;
    // The file manager's properties of the files, asked for in one call; with none, `failed` is
    // told once for them all (without one, a log line and a beep). `shown` is told once the file
    // manager took them: whoever has more to say waits for the outcome and says it in one alert.
    virtual void showInfo(const QStringList& paths, Failed failed = {}, std::function<void()> shown = {}) = 0;

    // Why nothing opened `url`: no program on the system is set for its kind (a web page wants a
    // web browser).
    static QString noProgramSentence(const QUrl& url);
    // Why the opener, ended with `code` (-1: it crashed) saying `words`, did not open `url`.
    static QString openerFailureSentence(const QUrl& url, int code, const QString& words);

    // Whether opening the file would start a program: a desktop launcher, a file that may be
    // executed, a script (it starts with "#!") or a file whose content is a program. A web
    // location file (a link entry of the desktop's among them) runs none: it opens its address.
    static bool siRunsProgram(const QString& path);

    // Who is asked before a program runs; with nobody, programs are never run.
    void setConfirmRun(ConfirmRun confirm) { confirmRun_ = std::move(confirm); }

    // The installed desktop; nullptr until the application installs one. Not owned.
    static Desktop* shared();
    static void setShared(Desktop* desktop);

protected:
    // Hands over what openUrl let through.
    virtual bool launch(const QUrl& url, Failed failed) = 0;
    // Starts a program the user said Yes to.
    virtual bool run(const QString& path, Failed failed) = 0;

private:
    // Opens the file at `path`, which is there. A web location file opens the place it points at,
    // unless it is itself what such a file pointed at (`followLocation` false): two that point at
    // each other must not open each other forever.
    bool openFile(const QString& path, Failed failed, bool followLocation);

    ConfirmRun confirmRun_;
};

// The program that opens files and addresses for the desktop, with the arguments that go before
// the address; no program: QDesktopServices.
struct DesktopOpener {
    QString program;
    QStringList arguments;

    // xdg-open, else `gio open`, as found on the PATH; none when neither is there.
    static DesktopOpener find();
};

class SystemDesktop final : public Desktop {
public:
    static constexpr const char* kService = "org.freedesktop.FileManager1";
    static constexpr const char* kPath = "/org/freedesktop/FileManager1";

    // `bus` is the session bus the file manager is looked for on; `opener` what opens files and
    // addresses (QDesktopServices unless told).
    explicit SystemDesktop(QDBusConnection bus, DesktopOpener opener = {});
    // Openers still running are stopped, and answers of the file manager no longer awaited: they
    // would have nobody to go to.
    ~SystemDesktop() override;

    void reveal(const QString& path) override;
    void showInfo(const QStringList& paths, Failed failed = {}, std::function<void()> shown = {}) override;

protected:
    bool launch(const QUrl& url, Failed failed) override;
    // A launcher starts through `gio launch` and a file that may be executed runs in its folder:
    // the desktop's opener would rather show either in an editor, or find nothing for it, after
    // the user was told it runs. Any other program (a script without the mode bit, an archive a
    // runtime reads) is handed over as before.
    bool run(const QString& path, Failed failed) override;

private:
    // Calls the file manager's method with the files' URIs; `fallback` runs when no answer came,
    // `answered` when one did.
    void callFileManager(const QString& method, const QStringList& paths, std::function<void()> fallback,
                         std::function<void()> answered = {});
    QDBusConnection bus_;
    DesktopOpener opener_;
    QObject running_; // parent of the opener processes and the file manager calls still running
};

// Keeps what would have been asked of the desktop; for unit tests.
class RecordingDesktop final : public Desktop {
public:
    void reveal(const QString& path) override { revealed << path; }
    void showInfo(const QStringList& paths, Failed failed = {}, std::function<void()> shown = {}) override
    {
        infos << paths;
        if (!shows && failed)
            failed(QStringLiteral("No file manager is there."));
        else if (shows && shown)
            shown();
    }

    bool opens = true;
    bool shows = true;
    std::vector<QUrl> opened;
    QStringList revealed;
    QStringList infos;

protected:
    bool launch(const QUrl& url, Failed failed) override
    {
        opened.push_back(url);
        if (!opens && failed)
            failed(noProgramSentence(url));
        return opens;
    }
    // A program said Yes to is kept as what would have been opened.
    bool run(const QString& path, Failed failed) override { return launch(QUrl::fromLocalFile(path), std::move(failed)); }
};

} // namespace tallomer
