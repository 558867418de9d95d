#pragma once
// What a write cut off by a kill or a power cut leaves behind: the hidden temporary files the
// program's own writers make beside the file they write (".tallomer-XXXXXX.part",
// ".tallomer-move-XXXXXX", the settings probe ".Tallomer.conf-XXXXXX"), and an export's folder for
// its copy of the link base (".tallomer-export-XXXXXX"), which may lie in any folder the user
// exports to: the store folder keeps a link to it by the same name for as long as the export runs.
// A start removes them. Nothing of another name is ever touched, nor anything written since
// `writtenBefore` (a writer of this start, or of another program using the same folder).

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

namespace tallomer {

inline constexpr const char* kExportFolderPrefix = ".tallomer-export-";

// Whether name is one our writers give the temporary files they later rename or remove.
bool isOwnTemporaryName(QStringView name);

// Removes the regular files at the top of folder whose names our writers give their temporaries
// and that were last written before writtenBeforeMs (milliseconds since the epoch), or are dated
// ahead of the clock (the clock was set back since) and no process holds open. Answers the paths
// removed; one that cannot be removed is logged and left. `stop`, asked before each entry, ends
// the listing where it is (the program quits): *stopped then tells so.
using LeftoverStop = std::function<bool()>;
QStringList removeOwnTemporaries(const QString& folder, qint64 writtenBeforeMs, const LeftoverStop& stop = {},
                                 bool* stopped = nullptr);

// The export's folder noted in the store folder before anything is written in it; false (errno
// set) when the note cannot be made.
bool noteExportFolder(const QString& storeFolder, const QString& exportFolder);
// The note removed once the export folder is gone.
void forgetExportFolder(const QString& storeFolder, const QString& exportFolder);
// The folders of exports noted in the store folder, removed with their notes. Answers the folders
// removed.
QStringList removeExportLeftovers(const QString& storeFolder);

} // namespace tallomer
