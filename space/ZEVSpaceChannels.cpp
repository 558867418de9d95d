/*
 * Keeps the Space's Channels: it lists them through the identity model at the timeline cursor,
 * makes and renames them inside all-or-nothing acts, switches the current one and steps to a
 * neighbour. It also keeps two roles, the home Channel and the drop-folder Channel, as integer
 * entries of the record file `default.file`. `lireLesModeles` must run before `lireDefaultFile`,
 * because a role is checked against `allIdentities`, which is empty while the identity model is
 * null. The role setters change the value in memory only after the file write succeeds. A change
 * of Channel reaches the space class, the host, both desks and every viewer.
 */
#include "space/ZEVSpaceChannels.h"

#include "engine/KELElements.h"
#include "engine/KELICurseur.h"
#include "engine/KELModels.h"
#include "engine/KELServeurDeLiens.h"
#include "services/ZEVInspectorServices.h"
#include "runtime/Log.h"
#include "platform/files/RecordFile.h"
#include "space/ZEVConstants.h"
#include "space/ZEVSpaceClass.h"
#include "space/ZEVSpaceController.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace tallomer {

namespace {

// The go-to buttons stay lit this long after the last Channel step.
constexpr double kGotoOffDelay = 0.2;

} // namespace

void ZEVSpaceChannels::lireLesModeles()
{
    // `dynamic_cast` leaves a model null when the link is not of that type; later methods test for
    // null before using it.
    motModel_ = dynamic_cast<KELIModelMot*>(KELServeurDeLiens::LienForInt(KELMODEL_MOT, space_.tlCurseur()));
    identityModel_ = dynamic_cast<KELIModel*>(KELServeurDeLiens::LienForInt(KELMODEL_IDENTITY, space_.tlCurseur()));
}

QString ZEVSpaceChannels::defaultFilePath() const
{
    return QDir(space_.host().storeFolder()).filePath(QStringLiteral("default.file"));
}

QString ZEVSpaceChannels::refusedRoleText(const FileResult& written, const QString& stays) const
{
    // The arguments fill in order: the reason, the file path with native separators, then `stays`.
    return QStringLiteral("%1 Tallomer could not write its settings file \u201c%2\u201d, so %3.")
        .arg(writeFailureReason(written), QDir::toNativeSeparators(defaultFilePath()), stays);
}

void ZEVSpaceChannels::lireDefaultFile()
{
    // A file that exists but cannot be read is logged and treated as absent, so both roles fall
    // back.
    const QString path = defaultFilePath();
    std::optional<QCborMap> fields;
    if (QFileInfo::exists(path)) {
        RecordRead read = readRecordFile(path);
        if (read)
            fields = std::move(read.fields);
        else
            logFormat("ZEVSpaceController default.file: %s", read.error.toUtf8().constData());
    }
    // A role given to a Channel the link base does not hold (a file from another store, a link
    // base put back from a copy) is no role: the window would open on no Channel, with an empty
    // desk, and the drop folder's files would become no Object, without a word.
    const std::vector<KELI*> channels = allIdentities();
    // Returns 0 for no file, a missing or non-positive entry, or an id missing from a non-empty
    // Channel list. Example: a stored value of -4 gives 0.
    auto channelOf = [&](const char* key) -> KELId {
        if (!fields)
            return 0;
        const auto v = recordInteger(*fields, QString::fromLatin1(key));
        if (!v || *v <= 0)
            return 0;
        // No list at all (no model to read it from) says nothing of the entry: it is kept.
        if (!channels.empty() && std::none_of(channels.begin(), channels.end(),
                                              [&](const KELI* c) { return c && c->idInt() == KELId(*v); })) {
            logFormat("ZEVSpaceController default.file: %s names %lld, which is no Channel of the store; the home "
                      "Channel takes its place",
                      key, static_cast<long long>(*v));
            return 0;
        }
        return KELId(*v);
    };
    // A missing role is written to the file as the home Channel. When that write fails, the value
    // is still set in memory, so the role always holds a Channel id.
    if (const KELId home = channelOf(kDefaultChannelKey))
        homeChannelInt_ = home;
    else if (!setHomeChannelInt(KELOBJECT_HOME_CHANNEL))
        homeChannelInt_ = KELOBJECT_HOME_CHANNEL;
    if (const KELId folder = channelOf(kDefaultChannelZevFolderKey))
        zevFolderChannelInt_ = folder;
    else if (!setZevFolderChannelInt(KELOBJECT_HOME_CHANNEL))
        zevFolderChannelInt_ = KELOBJECT_HOME_CHANNEL;
}

FileResult ZEVSpaceChannels::ecrireDefaultFile(const char* key, KELId channelInt)
{
    // Reads the record first so that writing one role keeps the other key. A file that cannot be
    // read is replaced by a record with this key only.
    const QString path = defaultFilePath();
    QCborMap fields;
    if (QFileInfo::exists(path)) {
        if (RecordRead read = readRecordFile(path))
            fields = *read.fields;
    }
    fields.insert(QString::fromLatin1(key), qint64(channelInt));
    return writeRecordFile(path, fields, AtALink::ReplaceTheLink);
}

FileResult ZEVSpaceChannels::setHomeChannelInt(KELId channelInt)
{
    // The value in memory changes only when the write succeeds, so a refused write leaves the old
    // role.
    FileResult written = ecrireDefaultFile(kDefaultChannelKey, channelInt);
    if (written)
        homeChannelInt_ = channelInt;
    return written;
}

FileResult ZEVSpaceChannels::setZevFolderChannelInt(KELId channelInt)
{
    FileResult written = ecrireDefaultFile(kDefaultChannelZevFolderKey, channelInt);
    if (written)
        zevFolderChannelInt_ = channelInt;
    return written;
}

std::vector<KELI*> ZEVSpaceChannels::allIdentities()
{
    // Empty when the identity model was not found.
    return identityModel_ ? identityModel_->elements(space_.tlCurseur()) : std::vector<KELI*>();
}

KELI* ZEVSpaceChannels::channelForIdentityInt(KELId identityInt)
{
    // Id 0 is never a Channel, and a link of any relation other than identity gives null.
    if (!identityInt)
        return nullptr;
    KELI* lien = KELServeurDeLiens::LienForInt(identityInt, space_.tlCurseur());
    return lien && lien->relationInt() == KELRELATION_IDENTITY ? lien : nullptr;
}

KELI* ZEVSpaceChannels::newIdentityNamed(const std::string& name)
{
    if (!identityModel_ || !motModel_)
        return nullptr;
    KELI* channel = nullptr;
    {
        // The Channel and its name: both or neither.
        KELServeurDeLiens::Acte acte(3, 1);
        // The Acte is scoped to this block, so it ends before `Perdu` is asked.
        if (!acte.complet())
            return nullptr;
        channel = KELServeurDeLiens::CreerLienRelInt(KELRELATION_IDENTITY, nullptr, identityModel_, KELDateToujours,
                                                     KELDateOuverte, space_.tlCurseur());
        if (!channel)
            return nullptr;
        KELI* mot = motModel_->ajouterLeMot(name, space_.tlCurseur());
        // If no word could be made, the Channel still gets created, with no name link.
        if (mot)
            KELServeurDeLiens::CreerLienRelInt(KELRELATION_IDENTITY_NAME, channel, mot, KELDateToujours,
                                               KELDateOuverte, space_.tlCurseur());
    }
    // The store kept none of it: there is no Channel to give folders, a Space or the drop folder.
    return KELServeurDeLiens::Perdu(channel) ? nullptr : channel;
}

void ZEVSpaceChannels::renameIdentity(KELI* channel, const std::string& name)
{
    if (!channel || !motModel_)
        return;
    // The old name's end and the new name: both or neither, or the Channel could be left nameless.
    KELServeurDeLiens::Acte acte(2, 1);
    if (!acte.complet())
        return;
    KELI* mot = motModel_->ajouterLeMot(name, space_.tlCurseur());
    if (!mot)
        return;
    // Only the first name link of the Channel is erased. When the name relation is missing, the
    // new name is added and the old one is not removed.
    if (auto* relation = dynamic_cast<KELIElemRelation*>(
            KELServeurDeLiens::LienForInt(KELRELATION_IDENTITY_NAME, space_.tlCurseur()))) {
        const auto* liens = relation->liensDuParent(channel, space_.tlCurseur());
        if (liens && !liens->empty())
            KELServeurDeLiens::EraseLien(liens->front(), space_.tlCurseur());
    }
    KELServeurDeLiens::CreerLienRelInt(KELRELATION_IDENTITY_NAME, channel, mot, KELDateToujours, KELDateOuverte,
                                       space_.tlCurseur());
}

void ZEVSpaceChannels::updateChannelWithIdentityInt(KELId identityInt)
{
    // An id that is no Channel is logged and changes nothing.
    KELI* channel = channelForIdentityInt(identityInt);
    if (!channel) {
        logFormat("ZEVSpaceController updateChannelWithIdentityInt: %llu is no Channel",
                  (unsigned long long)identityInt);
        return;
    }
    // `setIdentity` also writes the drop-folder role, so switching Channel moves that role too.
    if (space_.spaceClass())
        space_.spaceClass()->setIdentity(channel);
    space_.host().setCurrentChannelInt(identityInt);
    // Both the now desk and the search desk follow the new Channel.
    for (KELICurseur* c : {space_.nowCurseur(), space_.searchCurseur()})
        if (ZEVCursorDesk* d = space_.deskForCurseur(c))
            d->channelDidChangeWithIdentityInt(identityInt);
    if (space_.frontViewer())
        space_.frontViewer()->channelDidChangeWithIdentityInt(identityInt);
    for (ZEVEntityViewer* viewer : space_.allEntityViewers())
        viewer->channelDidChangeWithIdentityInt(identityInt);
    // The front viewer refreshes its selection only after every viewer has moved to the new
    // Channel, and the step is recorded in history last.
    if (space_.frontViewer())
        space_.frontViewer()->selectionDidChange();
    space_.addToHistory();
}

// The Channels list steps its rows; without it, the Space steps its own list of Channels.
void ZEVSpaceChannels::menuChannelUp()
{
    if (ZEVChannelViewerServices* c = space_.channelViewerServices())
        c->menuChannelUp();
    else
        pasDeChannel(-1);
}

void ZEVSpaceChannels::menuChannelDown()
{
    if (ZEVChannelViewerServices* c = space_.channelViewerServices())
        c->menuChannelDown();
    else
        pasDeChannel(1);
}

// `sens` is -1 for the previous Channel and +1 for the next. At either end, or when the current
// Channel is not in the list, nothing switches. Example: [A,B,C] with C current and +1 gives i =
// 3, which is out of range.
void ZEVSpaceChannels::pasDeChannel(int sens)
{
    const std::vector<KELI*> channels = allIdentities();
    const KELId courant = space_.currentChannelInt();
    const auto it =
        std::find_if(channels.begin(), channels.end(), [courant](KELI* c) { return c && c->idInt() == courant; });
    if (it != channels.end()) {
        const std::ptrdiff_t i = (it - channels.begin()) + sens;
        if (i >= 0 && i < std::ptrdiff_t(channels.size()))
            updateChannelWithIdentityInt(channels[std::size_t(i)]->idInt());
    }
    // Cancelling before scheduling restarts the delay, so quick steps keep the go-to buttons lit
    // until kGotoOffDelay after the last one, even when no switch happened.
    Scheduler::shared().cancel(this, "setGotoOff");
    Scheduler::shared().perform(
        this, "setGotoOff", kGotoOffDelay,
        [this] {
            if (space_.frontViewer())
                space_.frontViewer()->setGotoOff();
        },
        true);
}

void ZEVSpaceChannels::updateChannelWithIdentitySet()
{
    // Only the entity viewers are told, with 0 in place of an identity; desks and the front viewer
    // are left as they are.
    for (ZEVEntityViewer* viewer : space_.allEntityViewers())
        viewer->channelDidChangeWithIdentityInt(0);
}

} // namespace tallomer
