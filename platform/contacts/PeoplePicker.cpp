#include "platform/contacts/PeoplePicker.h"

#include "platform/ItemViewSteps.h"
#include "platform/NameText.h"
#include "platform/OneLineText.h"
#include "platform/contacts/VCardFolder.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHeaderView>
#include <QItemSelection>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSet>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

namespace tallomer {

namespace {
// Names and what is typed compared as the inspectors' searches compare them: an accent typed
// composed finds one stored as a letter and a combining mark, and case aside.
QString searchForm(const QString& text) { return text.normalized(QString::NormalizationForm_C).toCaseFolded(); }
} // namespace

// ---- the rows -----------------------------------------------------------------------------------

void PeopleListModel::setPeople(std::vector<Person> people)
{
    // Same names (two cards of one person) in the order of their cards.
    std::stable_sort(people.begin(), people.end(), [](const Person& a, const Person& b) { return a.uid < b.uid; });
    sortByName(people, [](const Person& p) { return p.title; });
    beginResetModel();
    people_ = std::move(people);
    filter();
    endResetModel();
}

void PeopleListModel::setSearch(const QString& text)
{
    QStringList words = searchForm(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString& w : words)
        w = w.trimmed();
    words.removeAll(QString());
    if (words == words_)
        return;
    beginResetModel();
    words_ = std::move(words);
    filter();
    endResetModel();
}

void PeopleListModel::filter()
{
    shown_.clear();
    shown_.reserve(people_.size());
    for (std::size_t i = 0; i < people_.size(); ++i) {
        const QString& key = people_[i].key;
        const bool kept = std::all_of(words_.cbegin(), words_.cend(),
                                      [&](const QString& w) { return key.contains(w); });
        if (kept)
            shown_.push_back(int(i));
    }
}

int PeopleListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(shown_.size());
}

int PeopleListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant PeopleListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(shown_.size()) || role != Qt::DisplayRole)
        return {};
    const Person& p = personAt(index.row());
    // A card may carry escaped line breaks or tabs in its names: drawn as they are, the row would
    // end at the first break, the rest of the name unseen.
    return oneLineText(index.column() == 0 ? p.title : p.organization);
}

QVariant PeopleListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == 0 ? QStringLiteral("Name") : QStringLiteral("Company");
}

int PeopleListModel::rowForUid(const QString& uid) const
{
    for (std::size_t r = 0; r < shown_.size(); ++r)
        if (people_[std::size_t(shown_[r])].uid == uid)
            return int(r);
    return -1;
}

// ---- the picker ---------------------------------------------------------------------------------

PeoplePicker::PeoplePicker(VCardFolder* book, QWidget* parent)
    : QWidget(parent), search_(new QLineEdit(this)), list_(new QTreeView(this)), model_(new PeopleListModel(this))
{
    setObjectName(QStringLiteral("peoplePicker"));
    search_->setObjectName(QStringLiteral("peopleSearchField"));
    search_->setPlaceholderText(QStringLiteral("Search"));
    search_->setClearButtonEnabled(true);
    list_->setObjectName(QStringLiteral("peopleList"));
    list_->setModel(model_);
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setItemsExpandable(false);
    list_->setAllColumnsShowFocus(true);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A card saved elsewhere reloads the rows, which forgets the current row the keys step from.
    stepFromTheSelection(*list_);
    list_->header()->setStretchLastSection(true);
    list_->header()->resizeSection(0, 220);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(search_);
    layout->addWidget(list_, 1);
    connect(search_, &QLineEdit::textChanged, this, [this] { searchChanged(); });
    search_->installEventFilter(this);
    setAddressBook(book);
}

bool PeoplePicker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == search_ && event->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(event);
        const bool plain = (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (plain && (k->key() == Qt::Key_Down || k->key() == Qt::Key_Up)) {
            enterList(k->key() == Qt::Key_Down);
            return true;
        }
        // Passed on afterwards: the window's default button acts on what is now selected.
        if (plain && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            const QModelIndex current = list_->currentIndex();
            if (current.isValid() && !list_->selectionModel()->hasSelection())
                list_->selectionModel()->select(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PeoplePicker::enterList(bool down)
{
    const int rows = model_->rowCount();
    if (rows == 0)
        return;
    QItemSelectionModel* selection = list_->selectionModel();
    QModelIndexList selected = selection->selectedRows();
    std::sort(selected.begin(), selected.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    list_->setFocus(down ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    if (!selected.isEmpty()) {
        // What was chosen stays chosen; the keys start from it.
        selection->setCurrentIndex(down ? selected.first() : selected.last(), QItemSelectionModel::NoUpdate);
        return;
    }
    list_->setCurrentIndex(model_->index(down ? 0 : rows - 1, 0));
    selection->select(list_->currentIndex(), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

PeoplePicker::~PeoplePicker()
{
    if (VCardFolder* book = addressBook())
        book->removeChangeObserver(observer_);
}

void PeoplePicker::setAddressBook(VCardFolder* book)
{
    if (VCardFolder* previous = addressBook())
        previous->removeChangeObserver(observer_);
    book_ = book;
    bookLife_ = book_ ? book_->lifetime() : std::weak_ptr<const int>();
    observer_ = book_ ? book_->addChangeObserver([this] { reload(); }) : 0;
    if (folderWatch_)
        rewatch();
    reload();
}

void PeoplePicker::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    follow(true);
}

void PeoplePicker::hideEvent(QHideEvent* event)
{
    follow(false);
    QWidget::hideEvent(event);
}

void PeoplePicker::follow(bool on)
{
    if (!on) {
        delete folderWatch_;
        folderWatch_ = nullptr;
        if (looks_)
            looks_->lookAt({});
        if (settle_)
            settle_->stop();
        return;
    }
    if (folderWatch_)
        return;
    if (!looks_)
        looks_ = std::make_unique<PathLooks>(QStringLiteral("PeoplePicker"), [this] { folderChanged(); });
    folderWatch_ = new QFileSystemWatcher(this);
    connect(folderWatch_, &QFileSystemWatcher::directoryChanged, this, [this] { folderChanged(); });
    connect(folderWatch_, &QFileSystemWatcher::fileChanged, this, [this] { folderChanged(); });
    if (!settle_) {
        // A card is written in a few steps and a synchroniser writes many: the folder is looked
        // at once the burst has had a moment, and a steady stream never postpones the look.
        settle_ = new QTimer(this);
        settle_->setSingleShot(true);
        settle_->setInterval(150);
        connect(settle_, &QTimer::timeout, this, [this] {
            // Watched before it is listed: a card saved between the two is not missed.
            rewatch();
            if (VCardFolder* book = addressBook())
                book->rescan();
        });
    }
    rewatch();
}

void PeoplePicker::folderChanged()
{
    if (settle_ && !settle_->isActive())
        settle_->start();
}

void PeoplePicker::rewatch()
{
    if (!folderWatch_)
        return;
    const QStringList had = folderWatch_->files() + folderWatch_->directories();
    if (!had.isEmpty())
        folderWatch_->removePaths(had);
    VCardFolder* book = addressBook();
    if (!book || book->folder().isEmpty()) {
        looks_->lookAt({});
        return;
    }
    const QFileInfo folder(book->folder());
    if (folder.isDir()) {
        // The folder tells of cards added, removed and renamed over; only the cards themselves
        // tell of one rewritten in place.
        QStringList paths{folder.absoluteFilePath()};
        const QDir dir(folder.absoluteFilePath());
        const QStringList cards = dir.entryList({QStringLiteral("*.vcf"), QStringLiteral("*.vcard")},
                                                QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString& name : cards) {
            if (paths.size() > kMaxWatchedCards)
                break;
            paths << dir.filePath(name);
        }
        // Without a watch, cards saved meanwhile would never be listed while the picker is open.
        looks_->lookAt(folderWatch_->addPaths(paths));
        return;
    }
    // No folder yet: the nearest one above tells when it is made.
    QDir up = folder.absoluteDir();
    while (!up.exists() && !up.isRoot())
        up.setPath(QFileInfo(up.absolutePath()).absolutePath());
    looks_->lookAt(up.exists() && !folderWatch_->addPath(up.absolutePath()) ? QStringList{up.absolutePath()}
                                                                               : QStringList());
}

void PeoplePicker::reload()
{
    // Reading the book may look at its folder and tell of a change: that one is this reload.
    if (reloading_ || (book_ && bookLife_.expired()))
        return;
    reloading_ = true;
    const QStringList kept = selectedUids();
    std::vector<PeopleListModel::Person> people;
    if (VCardFolder* book = addressBook()) {
        const std::vector<const VCard*> cards = book->cards();
        people.reserve(cards.size());
        for (const VCard* card : cards) {
            QString key = searchForm(card->givenName);
            key += QLatin1Char('\n');
            key += searchForm(card->familyName);
            key += QLatin1Char('\n');
            key += searchForm(card->organization);
            people.push_back({card->uid, vcardTitle(*card), card->organization, std::move(key)});
        }
    }
    model_->setPeople(std::move(people));
    selectUids(kept);
    reloading_ = false;
}

QStringList PeoplePicker::selectedUids() const
{
    QStringList out;
    if (!list_->selectionModel())
        return out;
    QModelIndexList rows = list_->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    for (const QModelIndex& i : rows)
        out << model_->personAt(i.row()).uid;
    return out;
}

void PeoplePicker::selectUids(const QStringList& uids)
{
    QItemSelection selection;
    if (!uids.isEmpty()) {
        // One pass over the rows, whatever the number kept.
        const QSet<QString> wanted(uids.cbegin(), uids.cend());
        const int last = model_->columnCount() - 1;
        for (int row = 0, n = model_->rowCount(); row < n; ++row)
            if (wanted.contains(model_->personAt(row).uid))
                selection.select(model_->index(row, 0), model_->index(row, last));
    }
    list_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

QList<PeopleRecord> PeoplePicker::selectedRecords() const
{
    QList<PeopleRecord> out;
    if (!list_->selectionModel())
        return out;
    QModelIndexList rows = list_->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    for (const QModelIndex& i : rows) {
        const PeopleListModel::Person& p = model_->personAt(i.row());
        out << PeopleRecord{p.uid, p.title, p.organization, std::nullopt, std::nullopt};
    }
    // The dates last: asking the book may have it look at its folder and the list be read again.
    for (PeopleRecord& r : out)
        addDates(r);
    return out;
}

std::optional<PeopleRecord> PeoplePicker::recordForUid(const QString& uid) const
{
    const int row = model_->rowForUid(uid);
    if (row < 0)
        return std::nullopt;
    const PeopleListModel::Person& p = model_->personAt(row);
    PeopleRecord r{p.uid, p.title, p.organization, std::nullopt, std::nullopt};
    addDates(r);
    return r;
}

void PeoplePicker::addDates(PeopleRecord& r) const
{
    if (VCardFolder* book = addressBook())
        if (const std::optional<VCardDates> dates = book->datesForUid(r.uid)) {
            r.created = dates->created;
            r.modified = dates->modified;
        }
}

void PeoplePicker::setSearchText(const QString& text)
{
    search_->setText(text);
    searchChanged();
}

QString PeoplePicker::searchText() const { return search_->text(); }

void PeoplePicker::searchChanged()
{
    // What was selected and is still listed stays selected.
    const QStringList kept = selectedUids();
    model_->setSearch(search_->text());
    selectUids(kept);
}

} // namespace tallomer
