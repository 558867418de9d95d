// Record files; the harness gives the header a right length and checksum so the CBOR is reached.
#include "platform/files/BoundedCbor.h"
#include "platform/files/RecordFile.h"

#include <zlib.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray payload(reinterpret_cast<const char*>(data), qsizetype(size));
    (void)tallomer::decodeRecord(payload);
    (void)tallomer::decodeCborMap(payload);
    // The eight fixed bytes are followed by the payload's size and its zlib CRC-32, each written
    // most significant byte first. For example, a size of 300 appends 00 00 01 2C.
    QByteArray record("TLMR\0\1\0\0", 8);
    const quint32 n = quint32(size);
    const quint32 crc = quint32(crc32(0, data, uInt(size)));
    for (quint32 v : {n, crc})
        for (int shift = 24; shift >= 0; shift -= 8)
            record.append(char((v >> shift) & 0xff));
    record += payload;
    const tallomer::RecordRead read = tallomer::decodeRecord(record);
    // Only a record that decoded into fields is walked, and each key is read back through every
    // typed getter.
    if (read.fields)
        for (auto it = read.fields->begin(); it != read.fields->end(); ++it) {
            (void)tallomer::recordDateValue(it.value());
            (void)tallomer::recordString(*read.fields, it.key().toString());
            (void)tallomer::recordInteger(*read.fields, it.key().toString());
        }
    return 0;
}
