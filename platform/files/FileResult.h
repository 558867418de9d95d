#pragma once
// The answer of every writer in platform/files: success, or a message fit for the system log.

#include <QString>

namespace tallomer {

struct FileResult {
    bool ok = false;
    QString error; // empty when ok
    int systemError = 0; // the errno that stopped it, when the system refused; for the user's words
    // The file given to be read is damaged or of another kind, rather than a write refused or a
    // rule broken: a person is told so in plain words, and `detail` holds the reading library's
    // own, if it gave any, for those who can use them.
    bool damaged = false;
    QString detail;

    static FileResult success() { return {true, {}, 0, false, {}}; }
    static FileResult failure(QString message, int errorNumber = 0)
    {
        return {false, std::move(message), errorNumber, false, {}};
    }
    static FileResult damagedInput(QString message, QString libraryWords = {})
    {
        return {false, std::move(message), 0, true, std::move(libraryWords)};
    }
    explicit operator bool() const { return ok; }
};

// Why a write was refused, in one sentence for the user (the log keeps `error`): the words for
// `systemError`, or a plain "It could not be written." when the system gave no reason.
QString writeFailureReason(int systemError);
inline QString writeFailureReason(const FileResult& written) { return writeFailureReason(written.systemError); }
// The same for a write to `path`: a folder that is there but refuses to hold a new file (the
// system's own folders answer that no such file can be) is not said to be gone.
QString writeFailureReason(const FileResult& written, const QString& path);

} // namespace tallomer
