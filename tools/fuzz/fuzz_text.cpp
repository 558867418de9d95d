// The texts a preview shows: a mail message's readable part, rich text and HTML. The first byte
// picks the reader.
#include "platform/files/RtfReader.h"
#include "platform/pasteboard/HtmlText.h"
#include "platform/preview/PreviewContent.h"

#include <QGuiApplication>

// A document reads its HTML with the program's application object in place, as it always is.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    switch (data[0] % 3) {
    case 0: (void)tallomer::preview::mailText(bytes); break;
    case 1: (void)tallomer::readRtf(bytes); break;
    default: (void)tallomer::readHtmlText(bytes); break;
    }
    return 0;
}
