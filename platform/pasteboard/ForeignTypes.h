#pragma once
// A type another program offers that the platform's own reading does not hand over whole: on X11
// Qt shows a browser's text/x-moz-url only as a text/uri-list of its addresses, without the
// titles. A reader installed here fetches such a type as the offering program sends it.

#include <QByteArray>
#include <QString>

#include <optional>

class QMimeData;

namespace tallomer {

class ForeignTypeReader {
public:
    virtual ~ForeignTypeReader() = default;
    // The bytes `data` carries under `type` as the program that offers it sends them, at most
    // `limit` of them; nothing when the data is none of another program's, the type is not
    // offered, the program does not answer in time, or the bytes are more than the limit.
    virtual std::optional<QByteArray> bytes(const QMimeData* data, const QString& type, qsizetype limit) = 0;
};

// The reader the pasteboard's reading asks; none by default. Answers the one it replaces.
ForeignTypeReader* setForeignTypeReader(ForeignTypeReader* reader);
ForeignTypeReader* foreignTypeReader();

// The X11 reader, installed once on the xcb platform; does nothing elsewhere.
void installX11ForeignTypeReader();

} // namespace tallomer
