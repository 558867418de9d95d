#include "desk/data/ZEVItemFileType.h"

#include "desk/data/ZEVItemData.h"
#include "desk/data/ZEVItemDataChannels.h"
#include "engine/KELLien.h"
#include "platform/thumbs/Thumbnails.h"
#include "widgets/FileTypeIcon.h"

namespace tallomer {

QString iconTypeForItem(KELI* item, const QString& itemType, const QString& iconWord)
{
    // A saved desk view's word names the type of its picture: it would list as any picture file.
    if (itemType == QLatin1String("zevp"))
        return QString::fromLatin1(kDeskViewType);
    if (!item || itemType != QLatin1String("file"))
        return iconWord;
    // The recorded place, not the file looked for: rows ask at every paint, and a lost file is
    // searched for by the desk, which repairs the record.
    ZEVItemData* store = ZEVItemDataChannels::ItemDataForChannelInt(item->channelInt());
    const QString path = store ? store->recordedFilePathForItem(item) : QString();
    const QString type = path.isEmpty() ? QString() : thumbs::typeOfFile(path);
    return type.isEmpty() ? iconWordForFileItem(item, iconWord) : type;
}

QString iconWordForFileItem(KELI* item, const QString& iconWord)
{
    if (!item || !iconWord.isEmpty())
        return iconWord;
    ZEVItemData* store = ZEVItemDataChannels::ItemDataForChannelInt(item->channelInt());
    const std::optional<bool> folder = store ? store->recordedFolderForItem(item) : std::nullopt;
    return folder == false ? QString::fromLatin1(kPlainDocumentWord) : iconWord;
}

} // namespace tallomer
