#include "link/IniSettingsStore.h"

#include "model/Disk.h"
#include "model/VbError.h"

#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QVariant>

namespace {

// How long a save waits for another copy's turn at the file before it goes
// on without it (the file's own check then still keeps the other's keys).
constexpr int kTurnPatienceMs = 20000;
// How often a save that finds the file changed under it reads it again.
constexpr int kChangedRounds = 50;

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

const QString kGeneral = QStringLiteral("General");

QString fileNameOf(const QString& path) { return path.section(QLatin1Char('/'), -1); }
QString folderOfFile(const QString& path) { return path.section(QLatin1Char('/'), 0, -2); }

// A QSettings key as section and key: one outside any group is in "General".
IniSettingsStore::Entry entryOf(const QString& settingsKey)
{
    const qsizetype slash = settingsKey.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return {kGeneral, settingsKey, {}};
    return {settingsKey.left(slash), settingsKey.mid(slash + 1), {}};
}

// A value as text: a list (commas outside quotes) is its items joined by
// commas, bytes their UTF-8 text.
QString textOf(const QVariant& value)
{
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    if (value.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(value.toByteArray());
    return value.toString();
}

QList<IniSettingsStore::Entry> entriesOf(const QSettings& settings)
{
    QList<IniSettingsStore::Entry> entries;
    const QStringList keys = settings.allKeys();
    for (const QString& k : keys) {
        IniSettingsStore::Entry e = entryOf(k);
        e.value = textOf(settings.value(k));
        entries.append(e);
    }
    return entries;
}

// The key QSettings holds the setting under: its stored spelling where it
// has one (names are found without regard to letter case), else the
// section's stored spelling and the key.
QString settingsKeyFor(const QStringList& stored, const QString& section, const QString& key)
{
    QString group = section;
    for (const QString& k : stored) {
        const IniSettingsStore::Entry e = entryOf(k);
        if (sameName(e.section, section) && sameName(e.key, key))
            return k;
        if (sameName(e.section, section))
            group = e.section;
    }
    return sameName(group, kGeneral) ? key : group + QLatin1Char('/') + key;
}

void setIn(QList<IniSettingsStore::Entry>& entries, const QString& section, const QString& key,
           const QString& value)
{
    for (IniSettingsStore::Entry& e : entries) {
        if (sameName(e.section, section) && sameName(e.key, key)) {
            e.value = value;
            return;
        }
    }
    // A new key goes into the section's stored spelling, where it has one.
    QString stored = section;
    for (const IniSettingsStore::Entry& e : std::as_const(entries))
        if (sameName(e.section, section))
            stored = e.section;
    entries.append({stored, key, value});
}

}  // namespace

QList<IniSettingsStore::Entry> IniSettingsStore::ReadIni(const QByteArray& text)
{
    if (text.isEmpty())
        return {};
    const disk::PrivateCopy copy(text);
    const QSettings settings(copy.path(), QSettings::IniFormat);
    return entriesOf(settings);
}

QByteArray IniSettingsStore::WriteIni(const QByteArray& text, const QList<Entry>& changes, QList<Entry>& merged)
{
    const disk::PrivateCopy copy(text);
    {
        QSettings settings(copy.path(), QSettings::IniFormat);
        const QStringList stored = settings.allKeys();
        for (const Entry& c : changes)
            settings.setValue(settingsKeyFor(stored, c.section, c.key), c.value);
        settings.sync();
        // A format error is only QSettings' word on lines it passed over (it
        // gives it for a text with a byte-order mark too); it writes the rest.
        if (settings.status() == QSettings::AccessError)
            raiseError(Err::PathFileAccess,
                       QStringLiteral("The settings could not be written to their private copy: ") + copy.path());
        merged = entriesOf(settings);
    }
    return copy.bytes();
}

IniSettingsStore::IniSettingsStore(const QString& filePath, Teller teller)
    : mPath(filePath), mTeller(std::move(teller))
{
    QByteArray bytes;
    QString writeTo;
    if (!readFile(bytes, writeTo))
        return;
    try {
        mEntries = ReadIni(bytes);
    } catch (const VbError& e) {
        keepInMemory(e.description());
    }
}

IniSettingsStore::~IniSettingsStore() = default;

QString IniSettingsStore::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/Quillomat/Quillomat.conf");
}

QString IniSettingsStore::lockPathFor(const QString& settingsPath)
{
    return folderOfFile(settingsPath) + QStringLiteral("/.") + fileNameOf(settingsPath) + QStringLiteral(".lock");
}

bool IniSettingsStore::readFile(QByteArray& bytes, QString& writeTo)
{
    QString why;
    bytes = disk::ReadUserFile(mPath, FileKind::Settings, why, writeTo);
    if (!why.isEmpty()) {
        keepInMemory(why);
        return false;
    }
    return true;
}

void IniSettingsStore::keepInMemory(const QString& why)
{
    if (mInMemory)
        return;
    // What was read or saved so far stays; nothing goes to the file again.
    mInMemory = true;
    mRefusal = QStringLiteral("The settings file %1 can't be used: %2. The program goes on with %3, and changes "
                              "to them are not saved.")
                   .arg(mPath, why, mEntries.isEmpty() ? QStringLiteral("the default settings")
                                                       : QStringLiteral("the settings it has read"));
    if (mTeller)
        mTeller(mRefusal);
}

QString IniSettingsStore::GetSetting(const QString& section, const QString& key, const QString& defaultValue)
{
    for (const Entry& e : std::as_const(mEntries))
        if (sameName(e.section, section) && sameName(e.key, key))
            return e.value;
    return defaultValue;
}

void IniSettingsStore::SaveSetting(const QString& section, const QString& key, const QString& value)
{
    setIn(mEntries, section, key, value);
    setIn(mChanged, section, key, value);
    if (!mInMemory)
        save();
}

void IniSettingsStore::save()
{
    QByteArray bytes;
    QString writeTo;
    if (!readFile(bytes, writeTo))
        return;
    try {
        disk::MakeFolders(folderOfFile(writeTo));
        // Within the turn the file is read again and this copy's changes put
        // onto what is there: what another copy saved before stays. One that
        // writes without taking turns is found by the replacement's own look
        // at the file, and this copy reads what it wrote and tries again.
        const disk::TurnLock turn(lockPathFor(mPath), kTurnPatienceMs);
        for (int round = 0;; ++round) {
            if (!readFile(bytes, writeTo))
                return;
            QList<Entry> merged;
            const QByteArray text = WriteIni(bytes, mChanged, merged);
            const disk::Content expected = bytes.isEmpty() && disk::EntryAt(writeTo) == disk::Entry::None
                                               ? disk::Content{}
                                               : disk::ContentOf(bytes);
            disk::Content found;
            if (disk::ReplaceFileIf(writeTo, text, expected, found) != disk::Replaced::Changed) {
                mEntries = merged;
                mChanged.clear();
                return;
            }
            if (round == kChangedRounds)
                raiseError(Err::PathFileAccess,
                           QStringLiteral("The settings file changed each time it was saved: ") + fileNameOf(mPath));
        }
    } catch (const VbError& e) {
        // A file swapped for something else while it was saved (a FIFO, a
        // link) is not written, and said so once, as at the start; a write
        // that failed on the file it was is the caller's to tell.
        QString now;
        if (!readFile(bytes, now))
            return;
        if (now != writeTo) {
            keepInMemory(e.description());
            return;
        }
        throw;
    }
}
