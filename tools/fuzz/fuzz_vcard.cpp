// Contact cards as a drop folder or a paste brings them.
#include "platform/contacts/VCard.h"

#include <QGuiApplication>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    qsizetype left = 0;
    // Each parsed card goes through every reader. Its bytes, rewritten with its own uid and a
    // default-constructed date, are then parsed again.
    for (const tallomer::VCard& card : tallomer::parseVCards(bytes, &left)) {
        (void)tallomer::vcardTitle(card);
        (void)tallomer::vcardShownFacts(card);
        (void)tallomer::vcardPhoto(card, QSize(64, 64));
        (void)tallomer::parseVCards(tallomer::vcardWithUidAndRevision(card.bytes, card.uid, KELDate{}));
    }
    return 0;
}
