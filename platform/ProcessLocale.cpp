/*
 * Returns three locale categories of the process to "C" and leaves every other category as it was.
 */
#include "platform/ProcessLocale.h"

#include <clocale>

namespace tallomer {

void keepTheProgramsOwnLocale()
{
    // Set one by one, because LC_ALL would also reset the character type.
    for (const int category : {LC_MESSAGES, LC_NUMERIC, LC_TIME})
        std::setlocale(category, "C");
}

} // namespace tallomer
