#pragma once
// Qt takes the whole C locale from the session as it starts. The program writes its own words and
// numbers, so the categories that shape them go back to "C": the system's reasons for a failure
// (which stand inside the program's English sentences), the numbers printf writes and strtod reads
// (which the store, files and addresses hold), and day and month names. The character type stays
// the session's, and what Qt shows in the user's own formats (QLocale::system(), read from the
// session's variables) is left to follow them.

namespace tallomer {

void keepTheProgramsOwnLocale();

} // namespace tallomer
