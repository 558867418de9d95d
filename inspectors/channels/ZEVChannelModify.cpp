/*
 * Reads the current Channel's and Space's settings at the active cursor and writes the panel's
 * choices back into the link store. current and currentImage only read; apply renames the Channel
 * and then, only while the Channel is listed, sets the Space's title and passes colour, scale and
 * picture to modifyColor, modifyScale and modifyImageItem. Colour and scale both go through
 * rewritePeriods, which collects the periods in which the picture is the Channel's background and
 * has rewritePeriod replace the relation's links over each one inside one outer act. The class
 * keeps only its two references, so the cursor and Channel are looked up afresh on every call.
 */
#include "inspectors/channels/ZEVChannelModify.h"

#include "desk/data/ZEVItemData.h"
#include "desk/data/ZEVItemDataChannels.h"
#include "desk/model/ZEVItemOptions.h"
#include "desk/viewer/ZEVDeskViewer.h"
#include "engine/KELICurseur.h"
#include "engine/KELServeurDeLiens.h"
#include "inspectors/ZEVFrontClass.h"
#include "inspectors/channels/ZEVChannelClass.h"
#include "inspectors/channels/ZEVChannelPanelControls.h"
#include "platform/sound/Sound.h"
#include "platform/thumbs/Thumbnails.h"
#include "runtime/Log.h"
#include "space/ZEVConstants.h"
#include "space/ZEVSpaceClass.h"
#include "space/ZEVSpaceController.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <functional>
#include <vector>

namespace tallomer {

namespace {

// Makes two spellings of one file compare equal by resolving relative parts, '.' and '..'; an
// empty path is passed through untouched, so two empty paths still compare equal.
QString propre(const QString& path) { return path.isEmpty() ? path : QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

} // namespace

ZEVChannelModify::ZEVChannelModify(ZEVSpaceController& space, ZEVChannelClass& model) : space_(space), model_(model) {}

KELICurseur* ZEVChannelModify::actif() const { return space_.actifCurseur(); }

KELI* ZEVChannelModify::currentChannel() const { return space_.channelForIdentityInt(space_.currentChannelInt()); }

bool ZEVChannelModify::memeCouleur(const QColor& a, const QColor& b)
{
    // Colours come back from the store as 0-255 numbers: finer differences are not differences.
    return a.isValid() == b.isValid() && a.red() == b.red() && a.green() == b.green() && a.blue() == b.blue();
}

bool ZEVChannelModify::siImageLisible(const QString& path)
{
    // The cheap checks come first: an empty path, anything that is not a regular file, or a file
    // the controls judge cut short is refused before any decoding.
    if (path.isEmpty() || !QFileInfo(path).isFile() || ZEVChannelPanelControls::siCutShortFile(path))
        return false;
    QSizeF source;
    // Decoding into a 64-pixel thumbnail is what proves the file readable; the source size it
    // reports is not used here.
    return !thumbs::renderedImage(path, 64, &source).isNull();
}

ZEVChannelModify::State ZEVChannelModify::current()
{
    // The names and flags are filled before the cursor and Channel check, so without either the
    // panel still gets them while listed stays false, image null, scale 0 and colour an invalid
    // QColor.
    State s;
    KELICurseur* c = actif();
    KELI* channel = currentChannel();
    s.searchActive = space_.siSearchActif();
    // A home id of 0 means no home Channel, so two zero ids do not count as home.
    s.home = space_.homeChannelInt() != 0 && space_.homeChannelInt() == space_.currentChannelInt();
    s.channelName = model_.nameOfCurrentChannel().value_or(std::string());
    if (ZEVDeskViewer* desk = c ? space_.deskViewerForCurseur(c) : nullptr)
        s.spaceName = desk->currentBackImageItemName();
    if (!channel || !c)
        return s;
    s.listed = model_.siChannelActif(channel, c);
    s.image = model_.backItemForChannel(channel, c);
    if (KELI* scale = model_.backScaleMotForChannel(channel, c))
        s.scaleInt = scale->idInt();
    if (s.image)
        if (ZEVItemData* data = ZEVItemDataChannels::ItemDataForChannelInt(channel->idInt()))
            s.path = data->fileUrlForItem(s.image);
    // An unlisted Channel has no Space colour at this cursor, so the default colour item is shown
    // instead.
    if (s.listed)
        s.color = space_.colorForColorItem(model_.backColorItemForChannel(channel, c));
    else
        s.color = space_.colorForColorItem(space_.defaultColorItem());
    return s;
}

KELI* ZEVChannelModify::currentImage(bool* listed)
{
    // listed must point to a bool; it is written on every path, false when there is no cursor or
    // no Channel.
    KELICurseur* c = actif();
    KELI* channel = currentChannel();
    *listed = channel && c && model_.siChannelActif(channel, c);
    return channel && c ? model_.backItemForChannel(channel, c) : nullptr;
}

bool ZEVChannelModify::renameChannel(const std::string& name)
{
    KELI* channel = currentChannel();
    // False when nothing is written: no Channel, an empty name, or the name it already has.
    if (!channel || name.empty() || model_.nameOfCurrentChannel().value_or(std::string()) == name)
        return false;
    space_.renameIdentity(channel, name);
    return true;
}

FileResult ZEVChannelModify::setAsHome()
{
    const KELId channel = space_.currentChannelInt();
    if (!channel)
        return FileResult::failure(QStringLiteral("no current Channel"));
    // Already home: success is answered without any write.
    if (space_.homeChannelInt() == channel)
        return FileResult::success();
    return space_.setHomeChannelInt(channel);
}

bool ZEVChannelModify::apply(const Choices& choices)
{
    // The rename comes first and does not depend on listing; its result is ignored, since an
    // unchanged or empty name simply skips it.
    renameChannel(choices.channelName);
    KELICurseur* c = actif();
    KELI* channel = currentChannel();
    // Unlisted or no Channel: nothing more to write, and true because no picture was refused.
    if (!channel || !c || !model_.siChannelActif(channel, c))
        return true;
    if (ZEVDeskViewer* desk = space_.deskViewerForCurseur(c); desk && desk->currentBackImageItemName() != choices.spaceName)
        desk->setBackImageItemName(choices.spaceName);
    const QColor couleur = space_.colorForColorItem(model_.backColorItemForChannel(channel, c));
    // An invalid colour means no choice; comparing 0-255 components avoids a rewrite for a value
    // the store would read back the same.
    if (choices.color.isValid() && !memeCouleur(choices.color, couleur))
        modifyColor(choices.color);
    KELI* scale = model_.backScaleMotForChannel(channel, c);
    // Scale 0 means no choice, so a Space without a scale link keeps none.
    if (choices.scaleInt && (!scale || scale->idInt() != choices.scaleInt))
        modifyScale(choices.scaleInt);
    KELI* image = model_.backItemForChannel(channel, c);
    if (!image || choices.path.isEmpty())
        return true;
    ZEVItemData* data = ZEVItemDataChannels::ItemDataForChannelInt(channel->idInt());
    // Paths are compared after propre, so 'a/../pic.png' and 'pic.png' in the same directory count
    // as one file and nothing is rewritten.
    if (data && propre(data->fileUrlForItem(image)) == propre(choices.path))
        return true;
    return modifyImageItem(image, choices.path, choices.pathRead);
}

int ZEVChannelModify::modifyColor(const QColor& color)
{
    KELI* valeur = space_.createColorItemWithColor(color, "No name");
    if (!valeur) {
        logLine("ZEVChannelViewer _modifyColor: the colour item could not be made");
        return 0;
    }
    return rewritePeriods(KELRELATION_IDENTITY_BACK_COLOR, valeur, "currentColor error!");
}

int ZEVChannelModify::modifyScale(KELId scaleInt)
{
    KELICurseur* c = actif();
    // The scale word is looked up by id at the active cursor; with no cursor or no such word, 0
    // periods are rewritten.
    KELI* valeur = c ? KELServeurDeLiens::LienForInt(scaleInt, c) : nullptr;
    if (!valeur) {
        logFormat("ZEVChannelViewer _modifyScale: no scale word %llu", static_cast<unsigned long long>(scaleInt));
        return 0;
    }
    return rewritePeriods(KELRELATION_IDENTITY_BACK_SCALE, valeur, "currentScale error!");
}

int ZEVChannelModify::rewritePeriods(KELId rel, KELI* valeur, const char* erreur)
{
    KELICurseur* c = actif();
    KELI* channel = currentChannel();
    KELI* image = channel && c ? model_.backItemForChannel(channel, c) : nullptr;
    // No picture means no periods: 0 is answered without writing.
    if (!image)
        return 0;
    // The periods are read before anything is written: the rewrites touch no picture link.
    std::vector<std::pair<KELDate, KELDate>> periodes;
    // Each back-item link whose child is the picture marks a period in which the picture was a
    // Channel's background.
    for (KELId id : KELServeurDeLiens::LiensNumDeLEnfantIntRelInt(image->idInt(), KELRELATION_IDENTITY_BACK_ITEM)
                        .value_or(std::vector<KELId>())) {
        KELI* lien = KELServeurDeLiens::LienForInt(id, c);
        if (!lien)
            continue;
        // Links under another Channel are reported and skipped, so only this Channel's periods are
        // rewritten.
        if (lien->parentInt() != channel->idInt()) {
            logFormat("ZEVBase Integrity error ! picture link %llu of Object %llu lies under %llu",
                      static_cast<unsigned long long>(id), static_cast<unsigned long long>(image->idInt()),
                      static_cast<unsigned long long>(lien->parentInt()));
            continue;
        }
        // Empty or reversed periods and any ending past KELDateOuverte are skipped; one ending
        // exactly there is kept as open-ended.
        if (lien->inDate() < lien->outDate() && lien->outDate() <= KELDateOuverte)
            periodes.emplace_back(lien->inDate(), lien->outDate());
    }
    std::vector<KELI*> faits;
    {
        // Every Space of the picture takes the value, or none: a full disk that cut the rewrite
        // short would leave the same Space in two colours.
        const KELServeurDeLiens::Acte acte(0);
        // The outer act is opened with a count of 0; when it cannot be had, nothing is written and
        // 0 is answered.
        if (!acte.complet())
            return 0;
        // A period where rewritePeriod had nothing to write, or could not write, gives nullptr and
        // is not counted.
        for (auto [in, out] : periodes)
            if (KELI* fait = rewritePeriod(rel, channel, valeur, in, out, erreur))
                faits.push_back(fait);
    }
    // Checked after the act has closed: if any new link is lost, the whole call answers 0.
    if (std::any_of(faits.begin(), faits.end(), [](const KELI* l) { return KELServeurDeLiens::Perdu(l); })) {
        logFormat("%s the Spaces of the picture were left as they were", erreur);
        return 0;
    }
    // Otherwise the count of periods that got a new link, e.g. three periods of which one already
    // held the colour give 2.
    return int(faits.size());
}

KELI* ZEVChannelModify::rewritePeriod(KELId rel, KELI* channel, KELI* valeur, KELDate in, KELDate out,
                                      const char* erreur)
{
    KELICurseur* c = actif();
    const KELId ch = channel->idInt();
    // Colours are compared by value, as equal colours may sit in different colour items; scales by
    // the word's id.
    const bool couleur = rel == KELRELATION_IDENTITY_BACK_COLOR;
    const QColor voulue = couleur ? space_.colorForColorItem(valeur) : QColor();
    const auto egal = [&](KELI* v) {
        return v && (couleur ? memeCouleur(space_.colorForColorItem(v), voulue) : v->idInt() == valeur->idInt());
    };

    // The value in force just after the period begins.
    KELI* cur = nullptr;
    KELI* curValeur = nullptr;
    // The value is asked at in + kProbe, just inside the period, rather than exactly at its start.
    if (const auto ids = KELServeurDeLiens::LiensNumForParentInt(ch, rel, in + kProbe); ids && !ids->empty()) {
        cur = KELServeurDeLiens::LienForInt(ids->front(), c);
        // A link whose value cannot be taken leaves curValeur null, which never counts as equal,
        // so the period is rewritten.
        curValeur = cur ? KELServeurDeLiens::LienForInt(cur->enfantInt(), c) : nullptr;
        if (!curValeur)
            logFormat("%s link %llu", erreur, static_cast<unsigned long long>(ids->front()));
    }
    // Every link of the Channel's relation that shares a moment with the period: the one in
    // force at its start, and any that begins inside it.
    std::vector<KELI*> chevauchent;
    for (KELId id : KELServeurDeLiens::LiensNumDuParentIntRelInt(ch, rel).value_or(std::vector<KELId>()))
        if (KELI* l = KELServeurDeLiens::LienForInt(id, c); l && l->inDate() < out && l->outDate() > in)
            chevauchent.push_back(l);
    // Nothing to write when one link alone covers the whole period and already holds the value,
    // e.g. red wanted over [100, 200] with a single red link [50, 300].
    if (egal(curValeur) && chevauchent.size() == 1 && chevauchent.front() == cur && cur->inDate() <= in &&
        cur->outDate() >= out)
        return nullptr;

    // ecrits counts the links this period creates: its own, plus one for each overlapping link
    // that starts before and ends after a closed period and so is split in two.
    std::size_t ecrits = 1;
    for (KELI* l : chevauchent)
        ecrits += l->inDate() < in && l->outDate() > out && out < KELDateOuverte;
    const KELServeurDeLiens::Acte acte(ecrits);
    // The act must secure all ecrits ids before any link is touched; otherwise this period is left
    // as it was.
    if (!acte.complet()) {
        logFormat("ZEVChannelViewer: no link ids left; the period from %f is left as it was", in);
        return nullptr;
    }
    // Example: blue over [100, 200] with red [50, 300]: red is cut to [50, 100], a new red link
    // covers [200, 300], and blue [100, 200] is made, the two ids counted.
    for (KELI* l : chevauchent) {
        const KELDate lin = l->inDate();
        const KELDate lout = l->outDate();
        if (lin < in) {
            // Began before the period: it ends where the period begins, and when it ran on past
            // the period its value comes back after it.
            l->placeOutDate(in, c);
            if (lout > out && out < KELDateOuverte)
                if (KELI* avant = KELServeurDeLiens::LienForInt(l->enfantInt(), c))
                    KELServeurDeLiens::CreerLienRelInt(rel, channel, avant, out, lout, c);
        } else if (lout > out && out < KELDateOuverte) {
            // Began inside and runs on past a closed period: it now begins where the period ends.
            l->placeInDate(out, c);
        } else {
            // It lies inside the period, or the period is open-ended: the link is removed.
            KELServeurDeLiens::DegagerLien(l, c);
        }
    }
    return KELServeurDeLiens::CreerLienRelInt(rel, channel, valeur, in, out, c);
}

bool ZEVChannelModify::modifyImageItem(KELI* image, const QString& path, bool read)
{
    KELICurseur* c = actif();
    KELI* channel = currentChannel();
    ZEVItemData* data = channel ? ZEVItemDataChannels::ItemDataForChannelInt(channel->idInt()) : nullptr;
    if (!image || !c || !data)
        return false;
    // read means the panel already decoded the file whole, so the costly check is skipped.
    if (!read && !siImageLisible(path)) {
        logFormat("ZEVChannelViewer _modifyImageItem: %s is not a readable picture", qPrintable(path));
        Sound::shared().beep();
        return false;
    }
    // Taken before the record changes; a Space without a scale link is given KELOBJECT_SCALE_IN
    // below.
    KELI* scale = model_.backScaleMotForChannel(channel, c);
    const QString ancien = propre(data->fileUrlForItem(image));
    // Only an old file that IfHoldByZev accepts is a candidate for removal further down.
    const bool ancienTenu = !ancien.isEmpty() && ZEVItemDataChannels::IfHoldByZev(ancien);

    // The record first: when it cannot be rewritten, nothing else changes.
    data->updateFilePathWithItem(image, path);
    // Read back rather than assumed: the cleaned recorded path must equal the cleaned chosen one,
    // or the change stops here and the old file stays.
    const QString nouveau = propre(data->recordedFilePathForItem(image));
    if (nouveau != propre(path)) {
        ZEVItemDataChannels::ReportStoreError(
            QStringLiteral("The new picture of the Space could not be recorded: %1").arg(path));
        return false;
    }
    if (ZEVSpaceClass* spaceClass = space_.spaceClass())
        spaceClass->updateBackObjectForItemInt(image->idInt(), scale ? scale->idInt() : KELOBJECT_SCALE_IN, path);
    // The hold flags belonged to the old file, so they are cleared before the front copies the new
    // one.
    clearItemOption(image, ZEVOPTION_HOLD_BY_APP | ZEVOPTION_HOLD_BY_ZEV | ZEVOPTION_HOLD_BY_ZEV_FOLDER);
    if (ZEVFrontClass* front = ZEVFrontClass::shared())
        front->copyToSpaceForItems({image});
    // The old file goes only now that the record names the new one.
    if (ancienTenu && ancien != nouveau && QFileInfo::exists(ancien) && !QFile::remove(ancien))
        logFormat("ZEVChannelViewer _modifyImageItem: %s could not be removed", qPrintable(ancien));
    // Both the now and the search desks redraw their background, since either may show this Space.
    for (KELICurseur* curseur : {space_.nowCurseur(), space_.searchCurseur()})
        if (ZEVDeskViewer* desk = curseur ? space_.deskViewerForCurseur(curseur) : nullptr)
            desk->majBackImage();
    return true;
}

} // namespace tallomer
