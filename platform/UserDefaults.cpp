#include "platform/UserDefaults.h"
#include "platform/DefaultsInitial.h"

#include "runtime/Log.h"
#include "platform/AppId.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tallomer {

namespace {

// Answers `raw` in the type of `like`; the settings file gives back text for numbers and
// booleans, and callers compare with what they registered. A value that is not one of that type
// (edited by hand, left by another version) answers `like`: the caller would otherwise read text
// as a number or a flag by its own rules, and any word but "false" reads as a true flag.
QVariant inTypeOf(const QVariant& raw, const QVariant& like)
{
    if (!raw.isValid() || !like.isValid() || raw.metaType() == like.metaType())
        return raw;
    // Bytes are read as the word they spell: QVariant takes any bytes but "0" and "false" for a
    // true flag, so a value written as bytes by another program or damaged would turn it on.
    const int rawType = raw.metaType().id();
    if (like.metaType().id() == QMetaType::Bool &&
        (rawType == QMetaType::QString || rawType == QMetaType::QByteArray)) {
        const QString word =
            (rawType == QMetaType::QByteArray ? QString::fromUtf8(raw.toByteArray()) : raw.toString()).trimmed();
        if (word.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || word == QLatin1String("1"))
            return true;
        if (word.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || word == QLatin1String("0"))
            return false;
        return like;
    }
    QVariant converted = raw;
    if (converted.convert(like.metaType()))
        return converted;
    return like;
}

bool sameAnswer(const QVariant& a, const QVariant& b)
{
    if (a.isValid() != b.isValid())
        return false;
    return !a.isValid() || a == b;
}

// Why the settings file cannot be written, found by doing what its write does: make its folder,
// make a file in it, fill and flush the file. QSettings only says that it failed.
int refusalOfWriteTo(const QString& file)
{
    const QString folder = QFileInfo(file).absolutePath();
    QStringList missing;
    for (QString f = folder; !f.isEmpty() && !QFileInfo::exists(f); f = QFileInfo(f).absolutePath()) {
        missing.prepend(f);
        if (f == QDir::rootPath())
            break;
    }
    for (const QString& f : missing)
        if (::mkdir(QFile::encodeName(f).constData(), 0700) != 0 && errno != EEXIST)
            return errno;
    QByteArray probe = QFile::encodeName(folder) + "/.Tallomer.conf-XXXXXX";
    const int fd = ::mkstemp(probe.data());
    if (fd < 0)
        return errno;
    // As much as the new file would take, and a block more for the lock file beside it.
    const QByteArray bytes(static_cast<int>(QFileInfo(file).size()) + 4096, '\0');
    int refusal = 0;
    qsizetype done = 0;
    while (done < bytes.size() && refusal == 0) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno != EINTR)
            refusal = errno;
        else if (n > 0)
            done += n;
    }
    if (refusal == 0 && ::fsync(fd) != 0)
        refusal = errno;
    ::close(fd);
    ::unlink(probe.constData());
    return refusal;
}

} // namespace

UserDefaults::UserDefaults()
    : settings_(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                            QString::fromLatin1(kAppName),
                                            QString::fromLatin1(kAppName)))
{
    keepDamagedFile();
}

UserDefaults::UserDefaults(const QString& filePath)
    : settings_(std::make_unique<QSettings>(filePath, QSettings::IniFormat))
{
    keepDamagedFile();
}

void UserDefaults::keepDamagedFile()
{
    // A file QSettings cannot parse answers none of its keys, yet its next write would replace it
    // with whatever scraps it made of it: the user's own bytes are moved aside first.
    // Its sections are parsed only once read: every key is asked for, so that the fault shows.
    settings_->allKeys();
    if (settings_->status() != QSettings::FormatError)
        return;
    const QString file = settings_->fileName();
    QString aside = file + QStringLiteral(".damaged");
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = file + QStringLiteral(".damaged-%1").arg(n);
    // Let go of first: nothing of it is to be written, before or after the move.
    settings_.reset();
    const bool moved = ::rename(QFile::encodeName(file).constData(), QFile::encodeName(aside).constData()) == 0;
    const int error = errno;
    settings_ = std::make_unique<QSettings>(file, QSettings::IniFormat);
    if (!moved) {
        logFormat("UserDefaults: %s is damaged and cannot be kept aside as %s (%s)", qUtf8Printable(file),
                  qUtf8Printable(aside), std::strerror(error));
        return;
    }
    logFormat("UserDefaults: %s is damaged; it was kept as %s", qUtf8Printable(file), qUtf8Printable(aside));
    damagedKeptAt_ = aside;
}

UserDefaults::~UserDefaults() { settings_->sync(); }

UserDefaults& UserDefaults::standard()
{
    static UserDefaults instance;
    return instance;
}

QVariant UserDefaults::written(const QString& key) const
{
    return !key.isEmpty() && settings_->contains(key) ? settings_->value(key) : QVariant();
}

QVariant UserDefaults::value(const QString& key) const
{
    const auto reg = registered_.constFind(key);
    const QVariant like = reg != registered_.constEnd() ? reg.value() : QVariant();
    const QVariant stored = written(key);
    if (stored.isValid())
        return inTypeOf(stored, like);
    return like;
}

bool UserDefaults::isWritten(const QString& key) const
{
    return !key.isEmpty() && settings_->contains(key);
}

void UserDefaults::registerDefaults(const QVariantMap& values)
{
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        const QVariant before = value(it.key());
        registered_.insert(it.key(), it.value());
        notify(it.key(), before);
    }
}

void UserDefaults::setValue(const QString& key, const QVariant& v)
{
    if (key.isEmpty()) {
        logLine("UserDefaults setValue: empty key ignored");
        return;
    }
    if (!v.isValid()) {
        remove(key);
        return;
    }
    const QVariant before = value(key);
    settings_->setValue(key, v);
    scheduleWrite();
    notify(key, before);
}

QVariant UserDefaults::valueWritingDefault(const QString& key, const QVariant& fallback)
{
    const QVariant current = value(key);
    if (current.isValid())
        return inTypeOf(current, fallback);
    setValue(key, fallback);
    return fallback;
}

void UserDefaults::remove(const QString& key)
{
    if (key.isEmpty() || !settings_->contains(key))
        return;
    const QVariant before = value(key);
    settings_->remove(key);
    scheduleWrite();
    notify(key, before);
}

DefaultsToken UserDefaults::observe(const QString& key, DefaultsObserver observer)
{
    const DefaultsToken token = nextToken_++;
    observers_.emplace(token, Observation{key, std::move(observer)});
    return token;
}

void UserDefaults::unobserve(DefaultsToken token) { observers_.erase(token); }

void UserDefaults::notify(const QString& key, const QVariant& before)
{
    if (sameAnswer(before, value(key)))
        return;
    // Observers may observe, unobserve or write while they are told: walk a snapshot of the
    // tokens, skip those gone meanwhile, and call a copy (the original may die during the call).
    std::vector<DefaultsToken> tokens;
    for (const auto& [token, o] : observers_)
        if (o.key == key)
            tokens.push_back(token);
    for (const DefaultsToken token : tokens) {
        const auto it = observers_.find(token);
        if (it == observers_.end())
            continue;
        const DefaultsObserver fn = it->second.fn;
        if (fn)
            fn(key, value(key));
    }
}

void UserDefaults::scheduleWrite()
{
    // Without an event loop (or off its thread) the change is written at the next sync() or when
    // this object dies.
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return;
    if (!writeSoon_) {
        writeSoon_ = std::make_unique<QTimer>();
        writeSoon_->setSingleShot(true);
        writeSoon_->setInterval(0);
        QObject::connect(writeSoon_.get(), &QTimer::timeout, [this] { sync(); });
    }
    if (!writeSoon_->isActive())
        writeSoon_->start();
}

bool UserDefaults::sync()
{
    if (writeSoon_)
        writeSoon_->stop();
    settings_->sync();
    // The file is replaced whole or not at all: a refused write leaves the old one as it was.
    const bool written = settings_->status() != QSettings::AccessError;
    if (!written && !failureTold_ && writeFailure_) {
        // Told before the listener runs: an alert's own event loop may write again meanwhile.
        failureTold_ = true;
        const QString file = settings_->fileName();
        const int refusal = refusalOfWriteTo(file);
        logFormat("UserDefaults: %s could not be written (%s)", qUtf8Printable(file),
                  refusal ? std::strerror(refusal) : "no reason found");
        const DefaultsWriteFailure told = writeFailure_;
        told(file, refusal);
    }
    return written;
}

void UserDefaults::onWriteFailure(DefaultsWriteFailure told)
{
    writeFailure_ = std::move(told);
    failureTold_ = false;
}

QString UserDefaults::fileName() const { return settings_->fileName(); }

// ---------------------------------------------------------------------------------------------

UserDefaultsController::UserDefaultsController(UserDefaults& defaults) : defaults_(defaults) {}

UserDefaultsController::~UserDefaultsController()
{
    for (const auto& [token, o] : observers_)
        defaults_.unobserve(o.inner);
}

UserDefaultsController& UserDefaultsController::shared()
{
    static UserDefaultsController instance(UserDefaults::standard());
    return instance;
}

void UserDefaultsController::setInitialValues(const QVariantMap& values)
{
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        initial_.insert(it.key(), it.value());
    std::vector<DefaultsToken> tokens;
    for (const auto& [token, o] : observers_)
        if (values.contains(o.key))
            tokens.push_back(token);
    for (const DefaultsToken token : tokens)
        refresh(token);
}

QVariant UserDefaultsController::values(const QString& key) const
{
    const auto init = initial_.constFind(key);
    const QVariant like = init != initial_.constEnd() ? init.value() : QVariant();
    const QVariant v = defaults_.value(key);
    if (v.isValid())
        return inTypeOf(v, like);
    return like;
}

void UserDefaultsController::setValue(const QString& key, const QVariant& value)
{
    defaults_.setValue(key, value);
}

DefaultsToken UserDefaultsController::observe(const QString& key, DefaultsObserver observer)
{
    const DefaultsToken token = nextToken_++;
    const DefaultsToken inner =
        defaults_.observe(key, [this, token](const QString&, const QVariant&) { refresh(token); });
    observers_.emplace(token, Observation{key, std::move(observer), inner, values(key)});
    return token;
}

void UserDefaultsController::unobserve(DefaultsToken token)
{
    const auto it = observers_.find(token);
    if (it == observers_.end())
        return;
    defaults_.unobserve(it->second.inner);
    observers_.erase(it);
}

void UserDefaultsController::refresh(DefaultsToken token)
{
    const auto it = observers_.find(token);
    if (it == observers_.end())
        return;
    const QVariant now = values(it->second.key);
    if (sameAnswer(now, it->second.last))
        return;
    it->second.last = now;
    const DefaultsObserver fn = it->second.fn;
    const QString key = it->second.key;
    if (fn)
        fn(key, now);
}

QVariant valueWritingInitial(UserDefaultsController& values, const QString& key, const QVariant& initial)
{
    values.setInitialValues({{key, initial}});
    if (!values.defaults().isWritten(key))
        values.setValue(key, initial);
    return values.values(key);
}

} // namespace tallomer
