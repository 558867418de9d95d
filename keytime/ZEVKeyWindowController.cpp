#include "keytime/ZEVKeyWindowController.h"

#include "engine/KELICurseur.h"
#include "keytime/ZEVKeyDocument.h"
#include "platform/CalendarDate.h"
#include "services/ZEVKeyTimeSpace.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDrag>
#include <QDropEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace tallomer {

namespace {

const char* const kFieldKeys[5] = {"CursorPos", "CursorIn", "CursorOut", "RulerIn", "RulerOut"};
// The fields a kind of step does not use, as bits of showFields.
constexpr unsigned kPosition = 1u << 0, kIn = 1u << 1, kOut = 1u << 2;

QString deux(double v) { return QString::asprintf("%.2f", v); }

double nombre(const ZEVSpaceDico& d, const char* key) { return d.value(QString::fromLatin1(key)).toDouble(); }

// What the five fields show of a state, and which of them its kind leaves unused.
struct ChampsMontres {
    QString textes[5];
    unsigned inutiles = 0;
};

ChampsMontres champsMontres(const std::optional<ZEVSpaceDico>& dico)
{
    const QString time = dico ? dico->value(QStringLiteral("Time")).toString() : QString();
    if (time == QLatin1String("Now"))
        return {{QStringLiteral("0"), deux(nombre(*dico, "CursorIn")), deux(nombre(*dico, "CursorOut")),
                 deux(nombre(*dico, "RulerIn")), deux(nombre(*dico, "RulerOut"))},
                kPosition};
    if (time == QLatin1String("Search"))
        return {{deux(nombre(*dico, "CursorPos")), deux(nombre(*dico, "CursorIn")), QString(),
                 deux(nombre(*dico, "RulerIn")), deux(nombre(*dico, "RulerOut"))},
                kOut};
    if (time == QLatin1String("Ruler"))
        return {{QString(), QString(), QString(), deux(nombre(*dico, "RulerIn")), deux(nombre(*dico, "RulerOut"))},
                kPosition | kIn | kOut};
    return {};
}

// Whether the step plays the number of the field as it holds it. The Space brings a window's edge
// no nearer its cursor than a tenth of a second, takes a visible range only from a minute to ten
// thousand years long, and plays a date beyond the years the date boxes show at the nearest one:
// a number typed past them would be stored as the step's and shown, and played as another.
bool siJoueTelQuel(const ZEVSpaceDico& d, int field)
{
    if (champsMontres(d).inutiles & (1u << field))
        return true;
    const double v = nombre(d, kFieldKeys[field]);
    switch (field) {
    case 0:
        return v >= CalendarDate::premierMoment() && v <= CalendarDate::dernierMoment();
    case 1:
        return v <= -ZEVKeyTimeSpace::kEcartMin;
    case 2:
        return v >= ZEVKeyTimeSpace::kEcartMin;
    default: {
        const double in = nombre(d, "RulerIn"), out = nombre(d, "RulerOut");
        // The ruler's own allowance for offsets far from the cursor, which round a minute's span.
        const double arrondi = 8 * std::numeric_limits<double>::epsilon() * std::max(std::abs(in), std::abs(out));
        return out - in >= ZEVKeyTimeSpace::kRulerSpanMin - arrondi && out - in <= ZEVKeyTimeSpace::kRulerSpanMax;
    }
    }
}

// The step table: rows dragged inside it move, anything else dropped is copied in between rows;
// a drag never removes anything from its source, so other programs only ever get a copy.
class ZEVKeyTableView final : public QTableView {
public:
    ZEVKeyTableView(ZEVKeyArrayController& array, QWidget* parent) : QTableView(parent), array_(array)
    {
        setSelectionBehavior(QAbstractItemView::SelectRows);
        setSelectionMode(QAbstractItemView::ExtendedSelection);
        // The arrows walk the steps; Tab goes on to the buttons and fields below.
        setTabKeyNavigation(false);
        setDragEnabled(true);
        setAcceptDrops(true);
        setDropIndicatorShown(true);
        setDragDropOverwriteMode(false);
        setDragDropMode(QAbstractItemView::DragDrop);
        setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
        verticalHeader()->hide();
        horizontalHeader()->setStretchLastSection(true);
    }
    // Delete or Backspace on the rows (not in a title being edited): what the − button does.
    std::function<void()> onDelete;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        const bool effacer = e->key() == Qt::Key_Delete || e->key() == Qt::Key_Backspace;
        if (effacer && !(e->modifiers() & ~Qt::KeypadModifier) && state() != EditingState && onDelete) {
            onDelete();
            e->accept();
            return;
        }
        QTableView::keyPressEvent(e);
    }
    void startDrag(Qt::DropActions) override
    {
        const QModelIndexList rows = selectionModel()->selectedRows();
        if (rows.isEmpty())
            return;
        auto* drag = new QDrag(this);
        drag->setMimeData(model()->mimeData(rows));
        drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    }
    void dragEnterEvent(QDragEnterEvent* e) override { accept(e); }
    void dragMoveEvent(QDragMoveEvent* e) override
    {
        accept(e);
        QTableView::dragMoveEvent(e);
        accept(e);
    }
    void dropEvent(QDropEvent* e) override
    {
        const bool self = e->source() == this;
        if (array_.acceptDrop(e->mimeData(), dropRow(e->position().toPoint()), self)) {
            e->setDropAction(self ? Qt::MoveAction : Qt::CopyAction);
            e->accept();
        } else {
            e->ignore();
        }
    }

private:
    void accept(QDragMoveEvent* e)
    {
        e->setDropAction(e->source() == this ? Qt::MoveAction : Qt::CopyAction);
        e->accept();
    }
    // Between rows: above the row under the pointer, or below it past its middle.
    int dropRow(QPoint p) const
    {
        const QModelIndex i = indexAt(p);
        if (!i.isValid())
            return model()->rowCount();
        return visualRect(i).center().y() < p.y() ? i.row() + 1 : i.row();
    }

    ZEVKeyArrayController& array_;
};

} // namespace

ZEVKeyWindowController::ZEVKeyWindowController(ZEVKeyDocument& document, Hooks hooks, QWidget* parent)
    : QWidget(parent, Qt::Tool), document_(document), hooks_(std::move(hooks))
{
    setObjectName(QStringLiteral("keyTimeWindow"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    array_ = std::make_unique<ZEVKeyArrayController>(document_, *this);
    table_ = new ZEVKeyTableView(*array_, this);
    table_->setObjectName(QStringLiteral("keyTimeTable"));
    array_->setTableView(table_);
    table_->setColumnWidth(ZEVKeyArrayController::kTitle, 140);

    start_ = new QPushButton(QStringLiteral("Start"), this);
    // The buttons come by Tab, never by a click: a click leaves the keyboard in the field it was
    // typing into, and what the field holds typed is committed first.
    start_->setFocusPolicy(Qt::TabFocus);
    connect(start_, &QPushButton::clicked, this, [this] {
        commitTyping();
        if (hooks_.startStop)
            hooks_.startStop();
    });
    add_ = new QPushButton(QStringLiteral("+"), this);
    remove_ = new QPushButton(QStringLiteral("\u2212"), this);
    update_ = new QPushButton(QStringLiteral("Update"), this);
    animation_ = new QCheckBox(QStringLiteral("Animation"), this);
    progress_ = new QProgressBar(this);
    progress_->setRange(0, 1);
    progress_->setValue(0);
    progress_->setTextVisible(false);
    progress_->setMaximumWidth(60);
    for (QPushButton* b : {add_, remove_, update_})
        b->setFocusPolicy(Qt::TabFocus);
    connect(add_, &QPushButton::clicked, this, [this] {
        commitTyping();
        array_->add();
    });
    connect(remove_, &QPushButton::clicked, this, [this] {
        commitTyping();
        array_->remove();
    });
    static_cast<ZEVKeyTableView*>(table_)->onDelete = [this] {
        // Off during playback or with no step selected, as the button is.
        if (remove_->isEnabled())
            remove_->click();
        else
            beep();
    };
    connect(update_, &QPushButton::clicked, this, [this] {
        commitTyping();
        array_->updateStep();
    });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(start_);
    buttons->addWidget(add_);
    buttons->addWidget(remove_);
    buttons->addWidget(update_);
    buttons->addWidget(animation_);
    buttons->addStretch();
    buttons->addWidget(progress_);

    auto* form = new QFormLayout;
    const char* labels[5] = {"Position", "In", "Out", "Ruler In", "Ruler Out"};
    for (int i = 0; i < 5; ++i) {
        fields_[i] = new QLineEdit(this);
        fields_[i]->setObjectName(QString::fromLatin1(kFieldKeys[i]));
        form->addRow(QString::fromLatin1(labels[i]), fields_[i]);
        connect(fields_[i], &QLineEdit::editingFinished, this, [this, i] { commitField(i); });
    }
    // A number refused stays in its field to be put right while the field is being typed in;
    // once the user moves on in this window, left there it would pass for the step's.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        for (int i = 0; i < 5; ++i)
            if (old == fields_[i] && refuse_[i] && now && isAncestorOf(now)) {
                refuse_[i] = false;
                const std::vector<int> rows = array_->selectedRows();
                fields_[i]->setText(
                    rows.empty() ? QString()
                                 : champsMontres(document_.objectInStepsAtIndex(rows.back())->spaceDico()).textes[i]);
            }
    });

    // − and Update act on the selected steps, and the fields show the last of them: with none
    // selected (a removal, a click past the rows) the buttons are off and the fields empty, rather
    // than offering a step that is gone.
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { majSelection(); });
    connect(array_.get(), &QAbstractItemModel::rowsRemoved, this, [this] { majSelection(); });
    connect(array_.get(), &QAbstractItemModel::modelReset, this, [this] { majSelection(); });
    majSelection();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_, 1);
    layout->addLayout(buttons);
    layout->addLayout(form);
    resize(420, 420);

    // The window's own keys, the menu bar being the Space window's.
    keys_ = {
        {QKeySequence(Qt::CTRL | Qt::Key_Z), [this] { document_.undoStack().undo(); }},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), [this] { document_.undoStack().redo(); }},
        {QKeySequence(Qt::CTRL | Qt::Key_C), [this] { copy(); }},
        {QKeySequence(Qt::CTRL | Qt::Key_V), [this] { paste(); }},
        // The steps have no Cut; the key is still this window's, so the desk behind never loses
        // its Objects to it. It beeps, as a key with nothing to do does in the Space window.
        {QKeySequence(Qt::CTRL | Qt::Key_X), [this] { beep(); }},
        // Select All here is the steps': the desk behind keeps its selection.
        {QKeySequence(Qt::CTRL | Qt::Key_A), [this] { table_->selectAll(); }},
        {QKeySequence(Qt::CTRL | Qt::Key_S),
         [this] {
             if (hooks_.save)
                 hooks_.save(this);
         }},
        {QKeySequence(Qt::CTRL | Qt::Key_W), [this] { close(); }},
    };
    // The Space window's edit items answer every standard key of their command (Shift+Delete cuts
    // too): each of them is this window's as well, or it would reach the desk behind.
    const std::pair<QKeySequence::StandardKey, Qt::Key> editKeys[] = {
        {QKeySequence::Cut, Qt::Key_X}, {QKeySequence::Copy, Qt::Key_C},
        {QKeySequence::Paste, Qt::Key_V}, {QKeySequence::SelectAll, Qt::Key_A}};
    for (const auto& [standard, letter] : editKeys) {
        const std::function<void()> action = *ownKey(QKeySequence(Qt::CTRL | letter));
        for (const QKeySequence& k : QKeySequence::keyBindings(standard))
            if (!ownKey(k))
                keys_.emplace_back(k, action);
    }

    connect(&document_, &ZEVKeyDocument::stepChanged, this, [this](int index) {
        const std::vector<int> rows = array_->selectedRows();
        if (rows.empty() || rows.back() != index || index >= document_.countOfSteps())
            return;
        const std::optional<ZEVSpaceDico>& dico = document_.objectInStepsAtIndex(index)->spaceDico();
        if (dico != applied_)
            setSpaceDico(dico);
    });
    connect(&document_, &ZEVKeyDocument::modifiedChanged, this, [this] { updateTitle(); });
    updateTitle();
}

ZEVKeyWindowController::~ZEVKeyWindowController()
{
    if (hooks_.gone)
        hooks_.gone(this);
    // The widgets go after the step table's controller: a field losing the keyboard as the
    // window hides, or the table's selection emptied, must not reach what is already gone.
    for (QLineEdit* f : fields_)
        disconnect(f, nullptr, this, nullptr);
    disconnect(qApp, nullptr, this, nullptr);
    disconnect(table_->selectionModel(), nullptr, this, nullptr);
    disconnect(array_.get(), nullptr, this, nullptr);
}

void ZEVKeyWindowController::startHIDRemote()
{
    playback_ = true;
    start_->setText(QStringLiteral("Stop"));
    for (QWidget* w : std::initializer_list<QWidget*>{add_, remove_, update_, animation_})
        w->setEnabled(false);
}

void ZEVKeyWindowController::stopHIDRemote()
{
    running_ = false;
    playback_ = false;
    progress_->setRange(0, 1);
    start_->setText(QStringLiteral("Start"));
    for (QWidget* w : std::initializer_list<QWidget*>{add_, animation_})
        w->setEnabled(true);
    majSelection();
}

void ZEVKeyWindowController::majSelection()
{
    const bool selected = !array_->selectedRows().empty();
    remove_->setEnabled(!playback_ && selected);
    update_->setEnabled(!playback_ && selected);
    if (!selected)
        showFields({}, {}, {}, {}, {});
}

void ZEVKeyWindowController::setAsRunning()
{
    running_ = true;
    const std::vector<int> rows = array_->selectedRows();
    if (!rows.empty())
        setSpaceDico(document_.objectInStepsAtIndex(rows.back())->spaceDico());
    // A busy indicator.
    progress_->setRange(0, 0);
}

void ZEVKeyWindowController::nextStep()
{
    commitTyping();
    const std::vector<int> rows = array_->selectedRows();
    const int next = rows.empty() ? 0 : rows.back() + 1;
    if (next < document_.countOfSteps())
        array_->selectRange(next, 1);
}

void ZEVKeyWindowController::previousStep()
{
    commitTyping();
    const std::vector<int> rows = array_->selectedRows();
    if (!rows.empty() && rows.front() > 0)
        array_->selectRange(rows.front() - 1, 1);
}

QString ZEVKeyWindowController::actionForButtonCode(int buttonCode)
{
    static const char* const names[] = {"Up", "Down", "Left", "Right", "Center", "Menu", "Play/Pause"};
    const int button = buttonCode & 0xFFFF;
    const bool held = (buttonCode & HIDRemote::kButtonHoldFlag) != 0;
    if (button < 1 || button > 7 || (buttonCode & ~(HIDRemote::kButtonHoldFlag | 0xFFFF)) != 0)
        return QStringLiteral("Button %1").arg(buttonCode, 0, 16);
    const QString name = QString::fromLatin1(names[button - 1]);
    if (held)
        return name + QStringLiteral(" (hold)");
    switch (button) {
    case HIDRemote::kButtonLeft:
        previousStep();
        break;
    case HIDRemote::kButtonRight:
        nextStep();
        break;
    case HIDRemote::kButtonMenu:
        show();
        raise();
        activateWindow();
        break;
    default:
        break;
    }
    return name;
}

void ZEVKeyWindowController::hidRemoteEventWithButton(HIDRemote&, int buttonCode, bool isPressed, const QVariantMap&)
{
    if (!isPressed)
        actionForButtonCode(buttonCode);
}

void ZEVKeyWindowController::updateTitle()
{
    setWindowTitle(QStringLiteral("%1%2 \u2014 KeyTime").arg(document_.displayName(),
                                                             document_.isModified() ? QStringLiteral(" *") : QString()));
}

void ZEVKeyWindowController::beep()
{
    if (hooks_.beep)
        hooks_.beep();
}

void ZEVKeyWindowController::showFields(const QString& pos, const QString& in, const QString& out,
                                        const QString& rulerIn, const QString& rulerOut, unsigned unused)
{
    const QString texts[5] = {pos, in, out, rulerIn, rulerOut};
    for (int i = 0; i < 5; ++i) {
        // The field being typed in keeps what the user typed, unless the step's kind has no use
        // for it: left showing the typed number, it would pass for part of the step. Once entered,
        // the typed form stays only while it is the shown step's number: another step's, left
        // there, would read as this one's and be stored in it by the next Return.
        const bool typing = fields_[i]->isModified() || deux(fields_[i]->text().toDouble()) == texts[i];
        if (!fields_[i]->hasFocus() || !typing || (unused & (1u << i))) {
            fields_[i]->setText(texts[i]);
            refuse_[i] = false;
        }
    }
}

ZEVSpaceDico ZEVKeyWindowController::spaceDico()
{
    ZEVSpaceDico d;
    ZEVKeyTimeSpace* space = hooks_.space ? hooks_.space() : nullptr;
    if (!space)
        return d;
    KELIContexte* tl = space->tlContexte();
    KELICurseur* now = space->nowCurseur();
    KELICurseur* search = space->searchCurseur();
    if (!tl || !now || !search)
        return d;
    const bool anime = animation_->isChecked();
    const double rIn = tl->offsetIn(), rOut = tl->offsetOut();
    if (space->stateOfNowButton()) {
        KELIContexte* c = now->contexte();
        const double cIn = c ? c->offsetIn() : 0, cOut = c ? c->offsetOut() : 0;
        d = {{"Time", QStringLiteral("Now")}, {"CursorIn", cIn}, {"CursorOut", cOut},
             {"RulerIn", rIn}, {"RulerOut", rOut}, {"Animation", anime}};
        showFields(QString(), deux(cIn), deux(cOut), deux(rIn), deux(rOut));
    } else if (space->stateOfSearchButton()) {
        KELICurseur* tlc = space->tlCurseur();
        const KELDate t = tlc ? tlc->placeToi() : search->now();
        const KELDate s = search->now();
        KELIContexte* c = search->contexte();
        const double cIn = c ? c->offsetIn() : 0;
        d = {{"Time", QStringLiteral("Search")}, {"CursorPos", s}, {"CursorIn", cIn},
             {"RulerIn", rIn - (s - t)}, {"RulerOut", rOut - (s - t)}, {"Animation", anime}};
        showFields(deux(s), deux(cIn), QString(), deux(rIn - (s - t)), deux(rOut - (s - t)));
    } else if (space->stateOfRulerButton()) {
        double in = rIn, out = rOut;
        if (space->actifCurseur() == search) {
            in += now->now() - search->now();
            out += now->now() - search->now();
        }
        d = {{"Time", QStringLiteral("Ruler")}, {"RulerIn", in}, {"RulerOut", out}, {"Animation", anime}};
        showFields(QString(), QString(), QString(), deux(in), deux(out));
    }
    applied_ = d;
    return d;
}

void ZEVKeyWindowController::setSpaceDico(const std::optional<ZEVSpaceDico>& dico)
{
    applied_ = dico;
    const QString time = dico ? dico->value(QStringLiteral("Time")).toString() : QString();
    ZEVKeyTimeSpace* space = hooks_.space ? hooks_.space() : nullptr;
    KELIContexte* tl = space ? space->tlContexte() : nullptr;
    KELICurseur* now = space ? space->nowCurseur() : nullptr;
    KELICurseur* search = space ? space->searchCurseur() : nullptr;
    if ((time != QLatin1String("Now") && time != QLatin1String("Search") && time != QLatin1String("Ruler")) || !tl ||
        !now || !search) {
        showFields({}, {}, {}, {}, {});
        return;
    }
    const ChampsMontres montres = champsMontres(dico);
    showFields(montres.textes[0], montres.textes[1], montres.textes[2], montres.textes[3], montres.textes[4],
               montres.inutiles);
    const ZEVSpaceDico& d = *dico;
    const double rulerIn = nombre(d, "RulerIn"), rulerOut = nombre(d, "RulerOut");
    const bool anime = d.value(QStringLiteral("Animation")).toBool();

    if (time == QLatin1String("Now")) {
        const double cursorIn = nombre(d, "CursorIn"), cursorOut = nombre(d, "CursorOut");
        space->userDesactiveAnimer();
        space->menuNowCurseur();
        KELIContexte* c = now->contexte();
        const double dcIn = cursorIn - (c ? c->offsetIn() : 0), dcOut = cursorOut - (c ? c->offsetOut() : 0);
        const double drIn = rulerIn - tl->offsetIn(), drOut = rulerOut - tl->offsetOut();
        if (anime) {
            space->userAnimeNow(kAnimationDuration, dcIn, dcOut, drIn, drOut);
            animation_->setChecked(true);
            return;
        }
        if (!space->userInitieDeplacementCurseur())
            return;
        animation_->setChecked(false);
        // The ruler's limits first: a range they refuse moves nothing at all.
        if (space->userPlaceRulerOffsetIn(drIn, drOut)) {
            now->decalerContexteIn(dcIn);
            now->decalerContexteOut(dcOut);
        }
        space->userTermineDeplacementCurseur();
    } else if (time == QLatin1String("Search")) {
        // A recorded position beyond the years a date box shows is played at the nearest one.
        const double p = std::clamp(nombre(d, "CursorPos"), CalendarDate::premierMoment(), CalendarDate::dernierMoment());
        const double cursorIn = nombre(d, "CursorIn");
        space->userDesactiveAnimer();
        if (space->actifCurseur() != search)
            space->userChangeActifCurseur(search);
        KELICurseur* tlc = space->tlCurseur();
        const double delta = p - (tlc ? tlc->now() : 0);
        KELIContexte* c = search->contexte();
        const double dcIn = cursorIn - (c ? c->offsetIn() : 0);
        const double drIn = rulerIn + delta - tl->offsetIn(), drOut = rulerOut + delta - tl->offsetOut();
        if (anime) {
            space->userAnimeSearch(kAnimationDuration, p, dcIn, drIn, drOut);
            animation_->setChecked(true);
            return;
        }
        if (!space->userInitieDeplacementCurseur())
            return;
        animation_->setChecked(false);
        if (space->userPlaceRulerOffsetIn(drIn, drOut)) {
            search->decalerCurseur(p - search->now());
            search->decalerContexteIn(dcIn);
        }
        space->userTermineDeplacementCurseur();
    } else {
        space->userDesactiveAnimer();
        space->menuRuler();
        const double c = space->actifCurseur() == search ? now->now() - search->now() : 0.0;
        const double drIn = rulerIn - tl->offsetIn() - c, drOut = rulerOut - tl->offsetOut() - c;
        if (anime) {
            space->userAnimeRuler(kAnimationDuration, drIn, drOut);
            animation_->setChecked(true);
            return;
        }
        if (!space->userInitieDeplacementCurseur())
            return;
        animation_->setChecked(false);
        space->userPlaceRulerOffsetIn(drIn, drOut);
        space->userTermineDeplacementCurseur();
    }
}

void ZEVKeyWindowController::commitField(int field)
{
    if (field < 0 || field >= 5)
        return;
    refuse_[field] = false;
    const std::vector<int> rows = array_->selectedRows();
    const QString text = fields_[field]->text().trimmed();
    if (rows.empty()) {
        // No step to take the number: it is refused aloud rather than left to look stored.
        if (!text.isEmpty())
            beep();
        fields_[field]->clear();
        return;
    }
    const ZEVKeyStepPtr step = document_.objectInStepsAtIndex(rows.back());
    const QString key = QString::fromLatin1(kFieldKeys[field]);
    if (!step->spaceDico()) {
        // A step made from text has no state to edit.
        if (!text.isEmpty())
            beep();
        showFields({}, {}, {}, {}, {});
        return;
    }
    // The field shows the step's number to two places: left as shown, entered by Return, it
    // would cut the step's own number to them and mark the document changed, though nothing was.
    if (text == champsMontres(step->spaceDico()).textes[field]) {
        fields_[field]->setModified(false);
        return;
    }
    bool ok = false;
    const double value = text.toDouble(&ok);
    const QVariant held = step->spaceDico()->value(key);
    if (text.isEmpty() && !held.isValid())
        return;
    if (!ok || !ZEVKeyDocument::siStepNumber(value)) {
        beep();
        refuse_[field] = true;
        return;
    }
    ZEVSpaceDico changed = *step->spaceDico();
    changed.insert(key, value);
    if (!siJoueTelQuel(changed, field)) {
        beep();
        refuse_[field] = true;
        return;
    }
    // From here the field holds the step's number, no longer typing of its own.
    fields_[field]->setModified(false);
    if (held.isValid() && held.toDouble() == value)
        return;
    document_.beginAction(QStringLiteral("Edit %1").arg(key));
    step->setSpaceDico(changed);
    document_.endAction();
    // Applied as the step changed; applied once more, an animation would start over.
    if (applied_ != step->spaceDico())
        setSpaceDico(step->spaceDico());
}

void ZEVKeyWindowController::commitTyping()
{
    for (int i = 0; i < 5; ++i)
        if (fields_[i]->hasFocus() && fields_[i]->isModified())
            commitField(i);
    // The table's only widgets on a row are the editors of its titles and comments.
    if (QWidget* editor = table_->indexWidget(table_->currentIndex()))
        QMetaObject::invokeMethod(table_, "commitData", Qt::DirectConnection, Q_ARG(QWidget*, editor));
}

void ZEVKeyWindowController::closeEvent(QCloseEvent* event)
{
    if (hooks_.shouldClose && !hooks_.shouldClose(this)) {
        event->ignore();
        return;
    }
    event->accept();
}

const std::function<void()>* ZEVKeyWindowController::ownKey(const QKeyEvent* key) const
{
    return ownKey(QKeySequence(key->keyCombination()));
}

const std::function<void()>* ZEVKeyWindowController::ownKey(const QKeySequence& typed) const
{
    for (const auto& [keys, action] : keys_)
        if (keys == typed)
            return &action;
    return nullptr;
}

// The Space window's menu keys stay live while this floating window is active, and several are
// this window's own too (Save, Copy, Paste): as shortcuts both would match, and neither would act.
// A key of this window that none of its widgets takes (a field keeps Ctrl+C for its text) is
// claimed before any shortcut sees it, and its press is answered here, ahead of the widget with
// the focus, which might give it a meaning of its own (the table copies a cell's text).
bool ZEVKeyWindowController::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate && hooks_.activated)
        hooks_.activated(this);
    if (event->type() == QEvent::ShortcutOverride && ownKey(static_cast<QKeyEvent*>(event))) {
        event->accept();
        if (QWidget* focus = QApplication::focusWidget(); focus && focus != this && isAncestorOf(focus)) {
            claimed_ = focus;
            focus->installEventFilter(this);
        }
        return true;
    }
    if (event->type() == QEvent::KeyPress)
        if (const auto* action = ownKey(static_cast<QKeyEvent*>(event))) {
            (*action)();
            return true;
        }
    return QWidget::event(event);
}

bool ZEVKeyWindowController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == claimed_ && (event->type() == QEvent::KeyPress || event->type() == QEvent::FocusOut)) {
        claimed_->removeEventFilter(this);
        claimed_ = nullptr;
        if (event->type() == QEvent::KeyPress)
            if (const auto* action = ownKey(static_cast<QKeyEvent*>(event))) {
                // The action may close the window: the press is answered before it runs.
                event->accept();
                const std::function<void()> run = *action;
                run();
                return true;
            }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tallomer
