// Web location files: the first byte picks the kind, the rest is the file.
#include "platform/files/KeyFile.h"
#include "platform/files/Webloc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static const char* kinds[] = {"webloc", "url", "desktop", "URL"};
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    (void)tallomer::parseLocationFile(bytes, QString::fromLatin1(kinds[data[0] % 4]));
    const tallomer::KeyFile keys = tallomer::KeyFile::parse(bytes);
    (void)keys.localized(QStringLiteral("Desktop Entry"), QStringLiteral("Name"), QStringLiteral("sr_RS@latin"));
    (void)keys.entries(QStringLiteral("InternetShortcut"));
    return 0;
}
