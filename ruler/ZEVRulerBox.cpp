#include "ruler/ZEVRulerBox.h"

#include "platform/CalendarDate.h"
#include "platform/Events.h"
#include "platform/sound/Sound.h"
#include "ruler/ZEVRulerPickerDates.h"
#include "ruler/ZEVRulerViewbar.h"
#include "ruler/ZEVRulerViewer.h"
#include "space/ZEVSpaceController.h"
#include "space/ZEVSpaceView.h"
#include "space/ZEVSpaceWindow.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QClipboard>
#include <QGuiApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace tallomer {

namespace {

// The days the fields hold: the years every cursor is kept within.
const QDate kPremierJour(CalendarDate::kPremiereAnnee, 1, 1);
const QDate kDernierJour(CalendarDate::kDerniereAnnee, 12, 31);
const QDateTime kPremierMoment(kPremierJour, QTime(0, 0), Qt::UTC);
const QDateTime kDernierMoment(kDernierJour, QTime(23, 59, 59), Qt::UTC);

// The ruler takes the pointer in the Space window's coordinates.
QWheelEvent dansLaFenetre(const QWidget& w, const QWheelEvent& event)
{
    const QWidget* fenetre = w.window();
    return events::wheelEventAt(event,
                                fenetre && fenetre != &w ? w.mapTo(fenetre, event.position()) : event.position());
}

} // namespace

// ---------------------------------------------------------------------------------------------
// ZEVRulerBox

ZEVRulerBox::ZEVRulerBox(const QString& title, ZEVRulerViewbar& bar, ZEVRulerViewer& viewer, QWidget* parent)
    : QWidget(parent), bar_(bar), viewer_(viewer)
{
    setObjectName(title);
    siFromBox_ = title == QLatin1String("FromBox");
    siPeriodBox_ = title == QLatin1String("PeriodBox");
    siUntilBox_ = title == QLatin1String("UntilBox");
    menu_ = new QMenu(this);
}

void ZEVRulerBox::setFillColor(const QColor& color)
{
    if (fillColor_ == color)
        return;
    fillColor_ = color;
    update();
}

QMenu* ZEVRulerBox::menuForEvent()
{
    if (!viewer_.siAccepteDeplacement()) {
        Sound::shared().beep();
        return nullptr;
    }
    const bool search = bar_.selectedCurseur() && bar_.selectedCurseur() == viewer_.searchCurseur();
    for (QAction* a : menu_->actions()) {
        const int tag = a->data().toInt();
        if (tag == ZEVRulerViewbar::kTagGoToNow || tag == ZEVRulerViewbar::kTagGoToNowRangeKept)
            a->setVisible(search);
    }
    return menu_;
}

bool ZEVRulerBox::ouvrirMenu(const QPoint& globalPosition)
{
    QMenu* m = menuForEvent();
    if (!m)
        return false;
    m->popup(globalPosition);
    return true;
}

void ZEVRulerBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    p.fillPath(path, fillColor_);
}

void ZEVRulerBox::contextMenuEvent(QContextMenuEvent* event)
{
    ouvrirMenu(event->globalPos());
    event->accept();
}

void ZEVRulerBox::mousePressEvent(QMouseEvent* event)
{
    // The bar swallows presses on its background, and so do its boxes.
    event->accept();
}

void ZEVRulerBox::wheelEvent(QWheelEvent* event)
{
    event->accept();
    QWheelEvent e = dansLaFenetre(*this, *event);
    if (bar_.stateOfRulerButton()) {
        ZEVTlineViewServices* strip = viewer_.tlineView();
        targetView_ = strip;
        if (!strip)
            return;
        if (siFromBox_)
            strip->scrollWheelWithFromBox(&e);
        else if (siPeriodBox_)
            strip->scrollWheelWithPeriodBox(&e);
        else if (siUntilBox_)
            strip->scrollWheelWithUntilBox(&e);
        return;
    }
    ZEVTlineCurseurViewServices* vue = viewer_.curseurViewForActifCurseur();
    targetView_ = vue;
    if (!vue)
        return;
    if (siFromBox_)
        vue->scrollWheelWithFromBox(&e);
    else if (siPeriodBox_)
        vue->scrollWheelWithPeriodBox(&e);
    else if (siUntilBox_)
        vue->scrollWheelWithUntilBox(&e);
}

// ---------------------------------------------------------------------------------------------
// ZEVRulerDatePicker

ZEVRulerDatePicker::ZEVRulerDatePicker(ZEVRulerBox* box, ZEVRulerViewbar& bar, const QString& format, QWidget* parent)
    : QDateTimeEdit(parent), box_(box), bar_(bar)
{
    // Wall-clock fields, converted by us: Qt must not move them through its own zone rules.
    setTimeSpec(Qt::UTC);
    // Every year the fields can hold, not only those after 1752 as Qt would have it: the link base
    // and the calendar go far further back.
    setMinimumDateTime(kPremierMoment);
    setMaximumDateTime(kDernierMoment);
    setDisplayFormat(format);
    setFrame(false);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setFocusPolicy(Qt::NoFocus);
    lineEdit()->setFocusPolicy(Qt::NoFocus);
    // The box's fill shows through.
    QPalette p = palette();
    p.setColor(QPalette::Base, Qt::transparent);
    p.setColor(QPalette::Button, Qt::transparent);
    setPalette(p);
    // Return tells of the value again though nothing changed: the fields shown, applied, would
    // take the cursor back to its whole second.
    connect(this, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime& champs) {
        if (!siAffichage_ && champs != champs_)
            siModifie_ = true;
    });
    connect(this, &QAbstractSpinBox::editingFinished, this, [this] { finirEdition(); });
    lineEdit()->installEventFilter(this);
}

void ZEVRulerDatePicker::afficherDate(KELDate date)
{
    dateAffichee_ = date;
    if (siEdition())
        return;
    montrer(date);
}

void ZEVRulerDatePicker::montrer(KELDate date)
{
    // The strip may reach past the first or last moment, and a context edge a tenth of a second
    // before the first: the fields show the nearest moment of reach, in a year they can show and
    // a user can type, and what is typed or stepped there starts from what they show.
    const std::optional<QDateTime> lu = ZEVChampsPourDate(date);
    if (!lu)
        return;
    const QDateTime champs = std::clamp(*lu, kPremierMoment, kDernierMoment);
    siAuBoutPour_ = champs != *lu;
    champs_ = champs;
    // Rewriting the same fields would drop the field the user selected; fields typed half-way
    // over the same date are rewritten.
    if (champs == dateTime() && lineEdit()->text() == textFromDateTime(champs))
        return;
    siAffichage_ = true;
    setDateTime(champs);
    siAffichage_ = false;
    // New text drops the selection: the field the arrows step is shown again.
    if (siChampMontre_ && !hasFocus())
        setSelectedSection(currentSection());
}

void ZEVRulerDatePicker::annulerEdition()
{
    finirHorsDeLHeure();
    siJourTape_ = false;
    siEdition_ = false;
    siModifie_ = false;
    siRefusDit_ = false;
    if (!dateAffichee_)
        return;
    montrer(*dateAffichee_);
    if (hasFocus())
        setSelectedSection(currentSection());
}

void ZEVRulerDatePicker::entrerEdition()
{
    if (!siEdition())
        return;
    if (siSaisieComplete()) {
        finirEdition();
        return;
    }
    if (!siRefusDit_)
        Sound::shared().beep();
    siRefusDit_ = true;
}

void ZEVRulerDatePicker::finirEdition()
{
    if (siModifie_) {
        agir();
        return;
    }
    if (siEdition_)
        annulerEdition();
}

std::optional<KELDate> ZEVRulerDatePicker::dateChoisie() const
{
    const QDateTime champs = champsChoisis();
    return ZEVDatePourChamps(champs.date(), champs.time(), dateAffichee_);
}

QDateTime ZEVRulerDatePicker::champsChoisis() const
{
    const QDateTime d = dateTime();
    const bool jour = displayedSections() & QDateTimeEdit::DateSections_Mask;
    const bool heure = displayedSections() & QDateTimeEdit::TimeSections_Mask;
    // The fields the picker lacks are those of the moment the bar shows now, as the box beside it
    // reads: the cursor ran with the clock while the user typed.
    const std::optional<QDateTime> vu = dateAffichee_ ? ZEVChampsPourDate(*dateAffichee_) : std::nullopt;
    const QDateTime reste = vu ? std::clamp(*vu, kPremierMoment, kDernierMoment) : champs_;
    const QDate j = jour || !reste.isValid() ? d.date() : jourDuPas_ ? *jourDuPas_ : reste.date();
    const QTime h = heure || !reste.isValid() ? d.time() : reste.time();
    return QDateTime(j, h, Qt::UTC);
}

bool ZEVRulerDatePicker::acceptsFirstResponder() const { return bar_.acceptsFirstResponderForDatePicker(this); }

void ZEVRulerDatePicker::majFocus()
{
    const bool accepte = acceptsFirstResponder();
    // Taken by a click only: neither the window's activation nor Tab hands the desk's keys to it.
    // Its line edit passes the focus on to it, and would take it by Tab: it follows the same rule.
    setFocusPolicy(accepte ? Qt::ClickFocus : Qt::NoFocus);
    lineEdit()->setFocusPolicy(focusPolicy());
    if (accepte)
        return;
    // What was typed for the cursor it showed is not applied to another one.
    if (siEdition())
        annulerEdition();
    if (hasFocus())
        clearFocus();
}

QColor ZEVRulerDatePicker::textColor() const { return palette().color(QPalette::Text); }

void ZEVRulerDatePicker::setTextColor(const QColor& color)
{
    if (textColor() == color)
        return;
    QPalette p = palette();
    p.setColor(QPalette::Text, color);
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::ButtonText, color);
    setPalette(p);
}

void ZEVRulerDatePicker::agir()
{
    siJourTape_ = false;
    siModifie_ = false;
    siEdition_ = false;
    siRefusDit_ = false;
    if (action_)
        action_();
}

bool ZEVRulerDatePicker::event(QEvent* event)
{
    // Tab and Shift+Tab walk the fields of the cursor's box as a person reads them, the date's and
    // then the time's. Qt's own walk would skip the field the digits have just handed over to, and
    // would leave the box from its last field for whatever widget takes Tab next.
    if (event->type() == QEvent::KeyPress && acceptsFirstResponder()) {
        auto* k = static_cast<QKeyEvent*>(event);
        const bool tab = k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab;
        if (tab && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            const bool enAvant = k->key() == Qt::Key_Tab && !k->modifiers().testFlag(Qt::ShiftModifier);
            int champDuChiffre = std::exchange(champDuChiffre_, -1);
            k->accept();
            // The field the last digit filled has handed over to the next one already: the Tab
            // typed after it only ends that field, as a separator does, and Shift+Tab goes back
            // from that field, not from the one Qt moved on to.
            if (champDuChiffre >= 0 && currentSectionIndex() != champDuChiffre) {
                if (enAvant)
                    return true;
                sansRelire([&] {
                    setCurrentSectionIndex(champDuChiffre);
                    setSelectedSection(currentSection());
                });
            }
            sansRelire([&] { tabuler(enAvant); });
            return true;
        }
    }
    return QDateTimeEdit::event(event);
}

void ZEVRulerDatePicker::tabuler(bool enAvant)
{
    const int champ = currentSectionIndex() + (enAvant ? 1 : -1);
    if (champ >= 0 && champ < sectionCount()) {
        setCurrentSectionIndex(champ);
        setSelectedSection(currentSection());
        return;
    }
    // Past the box's first or last field the keyboard stays where it is: it has nowhere in the
    // box to go, and a key typed next must not reach the desk.
    ZEVRulerDatePicker* voisin = enAvant ? apres_ : avant_;
    if (!voisin || !voisin->acceptsFirstResponder())
        return;
    // Leaving enters what was typed here, as a click elsewhere does.
    voisin->setFocus(enAvant ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    if (!voisin->hasFocus())
        return;
    voisin->setCurrentSectionIndex(enAvant ? 0 : voisin->sectionCount() - 1);
    voisin->setSelectedSection(voisin->currentSection());
}

void ZEVRulerDatePicker::stepBy(int steps)
{
    // Fields that make no date (the 31st of April, a year half typed): Qt would step from the
    // last date they made and take the cursor there. Refused aloud, as Return refuses them.
    if (siSaisieRefusee()) {
        Sound::shared().beep();
        return;
    }
    // The whole moment steps, carrying into the larger fields: Qt stops a field at its end, so
    // that ten days up from the 25th landed on the 31st and an arrow on the 31st did nothing.
    const QDateTime d = champsChoisis();
    const QDateTime v = momentPasse(steps);
    if (v == d) {
        siPas_ = true;
        QDateTimeEdit::stepBy(steps);
        agir();
        return;
    }
    // Past the first or last moment the cursor stops there, with the sound every move makes at
    // that end. A step that passes neither carries on, in the first and last years as in any other.
    if (v > kDernierMoment || v < kPremierMoment) {
        Sound::shared().play(QStringLiteral("Tink"));
        const QDateTime bout = steps > 0 ? kDernierMoment : kPremierMoment;
        if (d != bout) {
            siPas_ = true;
            setDateTime(bout);
            agir();
        }
        return;
    }
    // A box of the time alone shows one day, but a step past its midnight carries into the day
    // as the date box's steps carry into the month: the day it lands on goes with the step.
    const bool jour = displayedSections() & QDateTimeEdit::DateSections_Mask;
    siPas_ = true;
    setDateTime(jour ? v : QDateTime(dateTime().date(), v.time(), Qt::UTC));
    // A box that never takes the keyboard shows the field its arrows step all the same.
    if (!hasFocus() && !acceptsFirstResponder())
        siChampMontre_ = true;
    if (hasFocus() || siChampMontre_)
        setSelectedSection(currentSection());
    if (!jour && v.date() != d.date())
        jourDuPas_ = v.date();
    agir();
    jourDuPas_.reset();
}

QDateTime ZEVRulerDatePicker::momentPasse(int steps) const
{
    // The whole moment the fields make, with the day the bar shows for a box of the time alone.
    const QDateTime d = champsChoisis();
    QDateTime v = d;
    switch (currentSection()) {
    case QDateTimeEdit::YearSection:
        v = d.addYears(steps);
        break;
    case QDateTimeEdit::MonthSection:
        v = d.addMonths(steps);
        break;
    case QDateTimeEdit::DaySection:
        v = d.addDays(steps);
        break;
    case QDateTimeEdit::HourSection:
        v = d.addSecs(3600LL * steps);
        break;
    case QDateTimeEdit::MinuteSection:
        v = d.addSecs(60LL * steps);
        break;
    case QDateTimeEdit::SecondSection:
        v = d.addSecs(steps);
        break;
    default:
        break;
    }
    return v;
}

QAbstractSpinBox::StepEnabled ZEVRulerDatePicker::stepEnabled() const
{
    // Qt leaves an arrow at the end of a field unanswered: the step carries into the larger
    // fields, or at the end of the years is refused aloud.
    StepEnabled e = QDateTimeEdit::stepEnabled();
    if (!isReadOnly() && currentSection() != QDateTimeEdit::NoSection)
        e |= StepUpEnabled | StepDownEnabled;
    return e;
}

void ZEVRulerDatePicker::focusInEvent(QFocusEvent* event)
{
    if (!acceptsFirstResponder()) {
        clearFocus();
        return;
    }
    sansRelire([&] { QDateTimeEdit::focusInEvent(event); });
}

void ZEVRulerDatePicker::keyPressEvent(QKeyEvent* event)
{
    if (!acceptsFirstResponder()) {
        event->ignore();
        return;
    }
    // A modifier pressed alone, as Shift before a colon, types nothing: it leaves the fields and
    // what the last digit did as they were.
    switch (event->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        QDateTimeEdit::keyPressEvent(event);
        return;
    default:
        break;
    }
    int champDuChiffre = std::exchange(champDuChiffre_, -1);
    if (event->matches(QKeySequence::Paste)) {
        coller(event);
        return;
    }
    // Select All is a command: no character the fields refuse, whatever text the event carries.
    if (event->matches(QKeySequence::SelectAll)) {
        sansRelire([&] { QDateTimeEdit::keyPressEvent(event); });
        return;
    }
    // Esc drops the typing; the window must not take it for a step back as well. With nothing
    // typed, it gives the keys back to the desk, as the preset name's field does when it ends.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        if (siEdition()) {
            annulerEdition();
            return;
        }
        if (ZEVSpaceWindow* w = bar_.spaceController().spaceWindow())
            w->spaceView()->deskCanvas()->setFocus(Qt::OtherFocusReason);
        return;
    }
    const bool retour = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Fields standing at the first or last moment for a date beyond it: whatever is typed is
    // taken, even that very moment, which changes no value of theirs.
    if (siAuBoutPour_ && event->text().size() == 1 && event->text().at(0).isPrint())
        siModifie_ = true;
    // Fields that make no date are refused aloud and left as typed, to be mended or dropped
    // with Esc: Qt would put the last date back without a word.
    if (retour && !siSaisieComplete()) {
        Sound::shared().beep();
        event->accept();
        return;
    }
    const QString caracteres = event->text();
    const bool caractere = caracteres.size() == 1 && caracteres.at(0).isPrint();
    const bool chiffre = caractere && caracteres.at(0).isDigit();
    // Typing starts afresh in the field chosen: nothing typed before belongs to it.
    if (chiffre && champHorsDeLHeure_ < 0 && choisirLeChampDuChiffre()) {
        champDuChiffre = -1;
        premierChiffreDeLHeure_ = champDuPremierChiffre_ = premierChiffreDuJour_ = -1;
    }
    // A date typed with its dashes, or a time with its colons: the field the last digit typed
    // into has already handed over to the next one, which the separator would skip.
    if (caractere && !chiffre && champDuChiffre >= 0 && currentSectionIndex() != champDuChiffre) {
        event->accept();
        return;
    }
    if (champHorsDeLHeure_ >= 0 && taperHorsDeLHeure(event))
        return;
    const int premierChiffreDeLHeure = std::exchange(premierChiffreDeLHeure_, -1);
    const int champDuPremierChiffre = std::exchange(champDuPremierChiffre_, -1);
    // The second digit of an hour, a minute or a second the clock cannot have: Qt would refuse
    // it, or have closed the field at the first and put it into the next. Kept as typed, with
    // what follows, to be refused at Return.
    if (chiffre && premierChiffreDeLHeure >= 0 && champDuPremierChiffre == champDuChiffre) {
        const QStringList champs = champsDuFormat();
        const int valeur = premierChiffreDeLHeure * 10 + caracteres.at(0).digitValue();
        const QString format = champDuPremierChiffre < champs.size() ? champs[champDuPremierChiffre] : QString();
        const int plafond = format.startsWith(QLatin1Char('H')) ? 23 : format.startsWith(QLatin1Char('m')) || format.startsWith(QLatin1Char('s')) ? 59 : -1;
        if (plafond >= 0 && valeur > plafond) {
            if (std::optional<QString> texte =
                    texteAvecLeChamp(lineEdit()->text(), champDuPremierChiffre, QString::number(valeur))) {
                // Unheard by Qt, which would put the last time it could read back.
                const QSignalBlocker muet(lineEdit());
                lineEdit()->setText(*texte);
                champHorsDeLHeure_ = champDuPremierChiffre + 1;
                chiffresHorsDeLHeure_.clear();
                champDuChiffre_ = champDuPremierChiffre;
                siEdition_ = true;
                siRefusDit_ = false;
                event->accept();
                return;
            }
        }
    }
    const QString avant = lineEdit()->text();
    const int champAvant = currentSectionIndex();
    const bool dansLeJour = currentSection() == QDateTimeEdit::DaySection;
    const bool dansLHeure = currentSection() & (QDateTimeEdit::HourSection | QDateTimeEdit::MinuteSection |
                                                 QDateTimeEdit::SecondSection);
    const int premierChiffreDuJour = std::exchange(premierChiffreDuJour_, -1);
    siPas_ = false;
    const bool ecrit = caractere || event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete ||
                       event->matches(QKeySequence::Cut) || event->matches(QKeySequence::Undo) ||
                       event->matches(QKeySequence::Redo);
    if (ecrit)
        QDateTimeEdit::keyPressEvent(event);
    else
        sansRelire([&] { QDateTimeEdit::keyPressEvent(event); });
    // The second digit of a day its month lacks, refused by Qt: kept as typed, to be refused at
    // Return like any such day.
    if (chiffre && dansLeJour && premierChiffreDuJour >= 0 && champDuChiffre == champAvant &&
        lineEdit()->text() == avant && currentSectionIndex() == champAvant) {
        const QString jourTape = QString::number(premierChiffreDuJour * 10 + caracteres.at(0).digitValue());
        if (std::optional<QString> texte = texteAvecLeJour(avant, jourTape)) {
            int position = int(texte->size());
            if (validate(*texte, position) == QValidator::Intermediate) {
                lineEdit()->setText(*texte);
                siEdition_ = true;
                siRefusDit_ = false;
            }
        }
    }
    if (chiffre && dansLeJour && !(premierChiffreDuJour >= 0 && champDuChiffre == champAvant))
        premierChiffreDuJour_ = caracteres.at(0).digitValue();
    if (chiffre && dansLeJour && lineEdit()->text() != avant)
        siJourTape_ = true;
    if (chiffre && dansLHeure && !(premierChiffreDeLHeure >= 0 && champDuChiffre == champAvant) &&
        lineEdit()->text() != avant) {
        premierChiffreDeLHeure_ = caracteres.at(0).digitValue();
        champDuPremierChiffre_ = champAvant;
    }
    // A step of the arrows has applied itself; anything else that changed the fields is typing,
    // even a first digit that makes no complete value yet.
    if (!retour && !siPas_ && lineEdit()->text() != avant) {
        siEdition_ = true;
        siRefusDit_ = false;
    }
    if (chiffre)
        champDuChiffre_ = champAvant;
    // A year or a month typed whole hands over to the next field, as Qt does when the fields make
    // a date: with a day kept beyond its month they make none, and the next digit would have Qt
    // move on itself, reading the fields into a date of its own.
    if (chiffre && siJourTape_ && !dansLeJour && !lineEdit()->hasSelectedText() &&
        currentSectionIndex() == champAvant && champAvant + 1 < sectionCount() &&
        siJourHorsDuMois(lineEdit()->text())) {
        const QString t = lineEdit()->text();
        const int p = lineEdit()->cursorPosition();
        int debut = p;
        while (debut > 0 && t.at(debut - 1).isDigit())
            --debut;
        const QStringList champs = champsDuFormat();
        if ((p >= t.size() || !t.at(p).isDigit()) && champAvant < champs.size() &&
            p - debut >= champs[champAvant].size())
            sansRelire([&] {
                setCurrentSectionIndex(champAvant + 1);
                setSelectedSection(currentSection());
            });
    }
    // A character the fields do not take (a 24th hour, a letter, another order's separator) is
    // refused aloud: Qt drops it without a word and the digits after it fill other fields.
    if (caractere && !retour && lineEdit()->text() == avant && currentSectionIndex() == champAvant)
        Sound::shared().beep();
    // Return ends the typing here: the spin box lets it through, and the window would then take it
    // for Recall on the desk's selection.
    if (retour)
        event->accept();
}

bool ZEVRulerDatePicker::choisirLeChampDuChiffre()
{
    // Qt takes digits only into a selected field: typed over everything (select all, then the
    // date), or after Home or an arrow left the caret between two fields, it would refuse them
    // all, though the person typed a date it reads once a click has chosen the field.
    QLineEdit* ligne = lineEdit();
    const QString texte = ligne->text();
    int champ = 0;
    if (ligne->hasSelectedText()) {
        if (ligne->selectedText() != texte)
            return false;
    } else {
        const int p = ligne->cursorPosition();
        if (p >= texte.size() || (p > 0 && texte.at(p - 1).isDigit()) || !texte.at(p).isDigit())
            return false;
        // The fields are the runs of digits; the caret stands at the start of one of them.
        for (int i = 0; i < p; ++i)
            champ += texte.at(i).isDigit() && (i + 1 >= p || !texte.at(i + 1).isDigit());
    }
    if (champ >= sectionCount())
        return false;
    sansRelire([&] { setSelectedSection(sectionAt(champ)); });
    return ligne->hasSelectedText();
}

std::optional<QString> ZEVRulerDatePicker::texteAvecLeJour(const QString& texte, const QString& jour) const
{
    const QStringList champs = champsDuFormat();
    for (int i = 0; i < champs.size(); ++i)
        if (champs[i].startsWith(QLatin1Char('d')))
            return texteAvecLeChamp(texte, i, jour);
    return std::nullopt;
}

QStringList ZEVRulerDatePicker::champsDuFormat() const
{
    static const QRegularExpression lettres(QStringLiteral("[A-Za-z]+"));
    QStringList champs;
    for (const QRegularExpressionMatch& m : lettres.globalMatch(displayFormat()))
        champs << m.captured();
    return champs;
}

std::optional<QString> ZEVRulerDatePicker::texteAvecLeChamp(const QString& texte, int champ,
                                                            const QString& chiffres) const
{
    static const QRegularExpression nombres(QStringLiteral("[0-9]+"));
    const QStringList champs = champsDuFormat();
    QString resultat = texte;
    qsizetype decalage = 0;
    int i = 0;
    for (const QRegularExpressionMatch& m : nombres.globalMatch(texte)) {
        if (i >= champs.size())
            return std::nullopt;
        if (i == champ) {
            resultat.replace(m.capturedStart() + decalage, m.capturedLength(), chiffres);
            decalage += chiffres.size() - m.capturedLength();
        }
        ++i;
    }
    if (i != champs.size())
        return std::nullopt;
    return resultat;
}

bool ZEVRulerDatePicker::taperHorsDeLHeure(QKeyEvent* event)
{
    const QString caracteres = event->text();
    if (caracteres.size() != 1 || !caracteres.at(0).isPrint())
        return false; // Return, Esc and the rest: Qt's or the picker's usual handling
    const QStringList champs = champsDuFormat();
    const QChar c = caracteres.at(0);
    event->accept();
    if (champHorsDeLHeure_ >= champs.size()) {
        Sound::shared().beep();
        return true;
    }
    const int largeur = int(champs[champHorsDeLHeure_].size());
    static const QRegularExpression lettres(QStringLiteral("[A-Za-z]+"));
    const QString separateurs = QString(displayFormat()).remove(lettres);
    if (c.isDigit()) {
        chiffresHorsDeLHeure_ += c;
    } else if (separateurs.contains(c)) {
        // A separator ends a field begun, and is nothing between two.
        if (chiffresHorsDeLHeure_.isEmpty())
            return true;
        chiffresHorsDeLHeure_ = chiffresHorsDeLHeure_.rightJustified(largeur, QLatin1Char('0'));
    } else {
        Sound::shared().beep();
        return true;
    }
    if (std::optional<QString> texte = texteAvecLeChamp(
            lineEdit()->text(), champHorsDeLHeure_, chiffresHorsDeLHeure_.rightJustified(largeur, QLatin1Char('0')))) {
        const QSignalBlocker muet(lineEdit());
        lineEdit()->setText(*texte);
    }
    if (chiffresHorsDeLHeure_.size() >= largeur) {
        ++champHorsDeLHeure_;
        chiffresHorsDeLHeure_.clear();
    }
    return true;
}

void ZEVRulerDatePicker::sansRelire(const std::function<void()>& geste)
{
    QLineEdit* ligne = lineEdit();
    const QString texte = ligne->text();
    const bool garder = siSaisieRefusee();
    geste();
    // Typing the gesture ended (the keyboard gone to the box beside, which drops fields that make
    // no date) shows the cursor's date again.
    if (!garder || !siEdition() || ligne->text() == texte)
        return;
    // A field a digit could still have lengthened (a minute of 5), written out whole: the same
    // numbers, Qt's text stays.
    static const QRegularExpression nombres(QStringLiteral("[0-9]+"));
    auto valeurs = [](const QString& t) {
        QList<int> v;
        for (const QRegularExpressionMatch& m : nombres.globalMatch(t))
            v << m.captured().toInt();
        return v;
    };
    if (valeurs(ligne->text()) == valeurs(texte))
        return;
    // Qt's own text may be longer or shorter (a year it wrote out whole): the caret then goes to
    // the start of the field of the same rank.
    const int debut = ligne->hasSelectedText() ? ligne->selectionStart() : ligne->cursorPosition();
    const int longueur = int(ligne->selectedText().size());
    int position = debut;
    if (ligne->text().size() != texte.size()) {
        int rang = 0;
        for (const QRegularExpressionMatch& m : nombres.globalMatch(ligne->text()))
            rang += m.capturedEnd() < debut;
        position = int(texte.size());
        int i = 0;
        for (const QRegularExpressionMatch& m : nombres.globalMatch(texte))
            if (i++ == rang)
                position = int(m.capturedStart());
    }
    const QSignalBlocker muet(ligne);
    ligne->setText(texte);
    if (longueur > 0 && ligne->text().size() == texte.size() && position == debut)
        ligne->setSelection(debut, longueur);
    else
        ligne->setCursorPosition(position);
}

void ZEVRulerDatePicker::finirHorsDeLHeure()
{
    champHorsDeLHeure_ = -1;
    chiffresHorsDeLHeure_.clear();
    premierChiffreDeLHeure_ = -1;
    champDuPremierChiffre_ = -1;
}

std::optional<QDateTime> ZEVRulerDatePicker::champsLus(const QString& texte) const
{
    const bool jour = displayedSections() & QDateTimeEdit::DateSections_Mask;
    const bool heure = displayedSections() & QDateTimeEdit::TimeSections_Mask;
    QStringList formats{displayFormat()};
    // A time is often copied without its seconds.
    if (heure && displayFormat().endsWith(QLatin1String(":ss")))
        formats << displayFormat().chopped(3);
    for (const QString& format : formats) {
        QDate d;
        QTime t;
        if (jour && heure) {
            const QDateTime lu = QDateTime::fromString(texte, format);
            d = lu.date();
            t = lu.time();
        } else if (jour) {
            d = QDate::fromString(texte, format);
        } else {
            t = QTime::fromString(texte, format);
        }
        if ((jour && !d.isValid()) || (heure && !t.isValid()))
            continue;
        // The fields the picker does not show stay as they are.
        QDateTime champs = dateTime();
        if (jour)
            champs.setDate(d);
        if (heure)
            champs.setTime(t);
        // Qt would bring a year the fields cannot hold to their first or last day.
        if (champs < minimumDateTime() || champs > maximumDateTime())
            return std::nullopt;
        return champs;
    }
    return std::nullopt;
}

void ZEVRulerDatePicker::coller(QKeyEvent* event)
{
    event->accept();
    // Blanks and line ends come along with what is copied from a text.
    const std::optional<QDateTime> lu = champsLus(QGuiApplication::clipboard()->text().trimmed());
    if (!lu) {
        // A part of a field, pasted over it, is typing; anything the fields refuse is refused
        // aloud, where Qt drops it without a word.
        const QString avant = lineEdit()->text();
        QDateTimeEdit::keyPressEvent(event);
        if (lineEdit()->text() == avant) {
            Sound::shared().beep();
            return;
        }
        siEdition_ = true;
        siRefusDit_ = false;
        return;
    }
    // A whole date or time fills the fields as typed, to be entered with Return or dropped with Esc.
    if (displayedSections() & QDateTimeEdit::DaySection)
        siJourTape_ = true;
    siEdition_ = true;
    siRefusDit_ = false;
    if (siAuBoutPour_)
        siModifie_ = true;
    setDateTime(*lu);
    setSelectedSection(currentSection());
}

void ZEVRulerDatePicker::focusOutEvent(QFocusEvent* event)
{
    champDuChiffre_ = -1;
    premierChiffreDeLHeure_ = -1;
    // A menu opened over the window takes the keyboard only while it shows: fields that make no
    // date wait for it, to be refused if its item moves the cursor (Qt would read them now). A
    // date is entered, as leaving the box does: the item may read where the cursor stands.
    if (event->reason() == Qt::PopupFocusReason && siEdition() && !siSaisieComplete()) {
        QWidget::focusOutEvent(event);
        return;
    }
    // Leaving fields that make no date drops them: said, as Return says it. Dropped before Qt
    // reads them, which would make a date of its own out of them (the 28th of a 31st typed).
    if (siEdition() && !siSaisieComplete()) {
        Sound::shared().beep();
        annulerEdition();
    }
    QDateTimeEdit::focusOutEvent(event);
}

bool ZEVRulerDatePicker::siJourHorsDuMois(const QString& input) const
{
    static const QRegularExpression lettres(QStringLiteral("[^A-Za-z]+"));
    static const QRegularExpression chiffres(QStringLiteral("[^0-9]+"));
    const QStringList champs = displayFormat().split(lettres, Qt::SkipEmptyParts);
    const QStringList valeurs = input.split(chiffres, Qt::SkipEmptyParts);
    if (champs.size() != valeurs.size())
        return false;
    int annee = 0, mois = 0, jour = 0;
    bool jourTape = false;
    for (qsizetype i = 0; i < champs.size(); ++i) {
        if (champs[i].startsWith(QLatin1Char('y')))
            annee = valeurs[i].toInt();
        else if (champs[i].startsWith(QLatin1Char('M')))
            mois = valeurs[i].toInt();
        else if (champs[i].startsWith(QLatin1Char('d'))) {
            jour = valeurs[i].toInt();
            jourTape = valeurs[i].size() <= 2;
        }
    }
    const QDate premier(annee, mois, 1);
    return jourTape && premier.isValid() && jour > premier.daysInMonth() && jour <= 31;
}

QValidator::State ZEVRulerDatePicker::validate(QString& input, int& pos) const
{
    // A day its month does not have, typed into the day (the 30th of February, the 31st of
    // April), or typed before the month or the year that lacks it: kept as typed, to be refused
    // at Return. Qt would put in the month's last day, or drop the second digit and keep the
    // first. A month typed over a 31st the user did not type still makes the day its last, for
    // the day typed next.
    if ((currentSection() == QDateTimeEdit::DaySection || siJourTape_) && siJourHorsDuMois(input))
        return QValidator::Intermediate;
    return QDateTimeEdit::validate(input, pos);
}

bool ZEVRulerDatePicker::siSaisieComplete() const
{
    QString texte = lineEdit()->text();
    int position = lineEdit()->cursorPosition();
    if (validate(texte, position) != QValidator::Acceptable)
        return false;
    // A time the clocks skip when summer time begins is no moment either: taken as the end of the
    // gap, it would land the cursor on a time other than the one typed. A day typed goes with the
    // time of day it can have.
    if (!(displayedSections() & QDateTimeEdit::TimeSections_Mask))
        return true;
    const QDateTime champs = champsChoisis();
    const std::optional<KELDate> d = ZEVDatePourChamps(champs.date(), champs.time(), dateAffichee_);
    const std::optional<QDateTime> lu = d ? ZEVChampsPourDate(*d) : std::nullopt;
    return lu && lu->date() == champs.date() && lu->time() == champs.time();
}

bool ZEVRulerDatePicker::eventFilter(QObject* watched, QEvent* event)
{
    // A click selects the field it lands on, once the line edit has placed its cursor there: the
    // digits typed next replace the field, and fill the next ones as each is complete.
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && acceptsFirstResponder()) {
        sansRelire([&] {
            lineEdit()->event(event);
            if (hasFocus() && !lineEdit()->hasSelectedText())
                setSelectedSection(currentSection());
        });
        return true;
    }
    // A box that never takes the keyboard (From, Until): the click chooses the field under it for
    // the arrows, and shows it chosen. The field is the one the click put the caret in.
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && !acceptsFirstResponder() &&
        buttonSymbols() != QAbstractSpinBox::NoButtons) {
        lineEdit()->event(event);
        if (currentSection() != QDateTimeEdit::NoSection) {
            siChampMontre_ = true;
            setSelectedSection(currentSection());
        }
        return true;
    }
    // The press and the drag place the caret too.
    if (watched == lineEdit() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick ||
         event->type() == QEvent::MouseMove) &&
        siSaisieRefusee()) {
        sansRelire([&] { lineEdit()->event(event); });
        return true;
    }
    return QDateTimeEdit::eventFilter(watched, event);
}

void ZEVRulerDatePicker::contextMenuEvent(QContextMenuEvent* event)
{
    if (box_)
        box_->ouvrirMenu(event->globalPos());
    event->accept();
}

void ZEVRulerDatePicker::wheelEvent(QWheelEvent* event)
{
    // The box turns the wheel into moves of the cursor's parts.
    event->ignore();
}

// ---------------------------------------------------------------------------------------------
// ZEVRulerPickerPanel

ZEVRulerPickerPanel::ZEVRulerPickerPanel(ZEVRulerViewbar& bar, ZEVRulerViewer& viewer, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowDoesNotAcceptFocus), bar_(bar), viewer_(viewer)
{
    setObjectName(QStringLiteral("ZEVRulerPickerPanel"));
    setWindowTitle(QStringLiteral("Calendar"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    // Dark, for the cursors' colours and the white of the Now cursor's date line.
    QPalette fond = palette();
    fond.setColor(QPalette::Window, QColor::fromRgbF(0.2f, 0.2f, 0.2f));
    setPalette(fond);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    calendar_ = new QCalendarWidget(this);
    calendar_->setFocusPolicy(Qt::NoFocus);
    calendar_->setGridVisible(false);
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    dateLine_ = new QLabel(this);
    dateLine_->setAlignment(Qt::AlignCenter);
    layout->addWidget(calendar_);
    layout->addWidget(dateLine_);
    for (QWidget* w : calendar_->findChildren<QWidget*>())
        w->setFocusPolicy(Qt::NoFocus);
    if (auto* table = calendar_->findChild<QAbstractItemView*>())
        days_ = table->viewport();
    if (days_)
        days_->installEventFilter(this);
    // The keys go to the Space window, whose commands they are: a year field would open here for
    // digits that never reach it. The year reads as a label.
    if (auto* annee = calendar_->findChild<QToolButton*>(QStringLiteral("qt_calendar_yearbutton")))
        annee->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(calendar_, &QCalendarWidget::clicked, this, [this](QDate day) { bar_.panelDatePickerChanged(day); });
}

void ZEVRulerPickerPanel::setTextColors(const QColor& calendar, const QColor& dateLine)
{
    QPalette p = dateLine_->palette();
    p.setColor(QPalette::WindowText, dateLine);
    dateLine_->setPalette(p);
    QPalette c = calendar_->palette();
    c.setColor(QPalette::Highlight, calendar);
    calendar_->setPalette(c);
}

QColor ZEVRulerPickerPanel::calendarColor() const { return calendar_->palette().color(QPalette::Highlight); }

QColor ZEVRulerPickerPanel::textColor() const { return dateLine_->palette().color(QPalette::WindowText); }

bool ZEVRulerPickerPanel::eventFilter(QObject* watched, QEvent* event)
{
    // A press on a day only notes itself: the dates stop following the cursor until the release,
    // which picks the day under it, if any. Only a press there is waited on: a press on the arrows
    // or the month menu has no release of ours to end the wait.
    if (watched == days_ && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease) &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        bar_.setPanelMouseDown(event->type() == QEvent::MouseButtonPress);
    return QWidget::eventFilter(watched, event);
}

void ZEVRulerPickerPanel::closeEvent(QCloseEvent* event)
{
    bar_.windowWillClose();
    QWidget::closeEvent(event);
}

void ZEVRulerPickerPanel::wheelEvent(QWheelEvent* event)
{
    event->accept();
    // The Space window's coordinates, although the pointer lies over the panel.
    QWidget* fenetre = viewer_.spaceController().spaceWindow() ? bar_.window() : nullptr;
    QWheelEvent e = events::wheelEventAt(
        *event, fenetre ? QPointF(fenetre->mapFromGlobal(event->globalPosition().toPoint())) : event->position());
    viewer_.scrollWheelWithEvent(&e);
}

// ---------------------------------------------------------------------------------------------
// ZEVScrollBox

void ZEVScrollBox::wheelEvent(QWheelEvent* event)
{
    event->accept();
    if (!viewer_)
        return;
    QWheelEvent e = dansLaFenetre(*this, *event);
    viewer_->scrollWheelWithEvent(&e);
}

} // namespace tallomer
