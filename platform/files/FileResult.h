#pragma once
// The answer of every writer in platform/files: success, or a message fit for the system log.

#include <QString>

namespace tallomer {

struct FileResult {
    bool ok = false;
    QString error; // empty when ok
    int systemError = 0; // the errno that stopped it, when the system refused; for the user's words

    static FileResult success() { return {true, {}, 0}; }
    static FileResult failure(QString message, int errorNumber = 0)
    {
        return {false, std::move(message), errorNumber};
    }
    explicit operator bool() const { return ok; }
};

} // namespace tallomer
