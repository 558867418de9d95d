// What another start of the program or the desktop hands over: zevp: links and the options that
// open browser windows. The input is read as UTF-8 arguments, one a line.
#include "browser/KELBrowserArguments.h"
#include "space/ZEVZevpURL.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    (void)tallomer::ZEVZevpRead(text);
    (void)tallomer::KELBrowserArguments::lire(text.split(QLatin1Char('\n')));
    return 0;
}
