// Mail messages dropped or pasted.
#include "platform/pasteboard/MailHeaders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // The headers read here are passed to mailUid with the same bytes, so both readers see one
    // input.
    const tallomer::MailHeaders headers = tallomer::readMailHeaders(bytes);
    (void)tallomer::mailUid(bytes, headers);
    (void)tallomer::decodeMimeWords(bytes);
    return 0;
}
