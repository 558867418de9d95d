/*
 * Feeds the raw fuzz input, whole, to the property list parser.
 */
#include "platform/files/PropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    (void)tallomer::parsePropertyList(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
