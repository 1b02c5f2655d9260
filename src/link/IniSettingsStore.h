#pragma once
// The settings store of the application "Quillomat" in an INI file: the
// sections are INI groups, the keys their entries, every value a text. The
// program keeps the file in the per-user place (defaultPath()); tests give a
// temporary file.
//
// The file is read and written through the door (model/Disk.h) and by no one
// else: it is opened once for each reading, without waiting, and what was
// opened is looked at through its handle; a save writes the whole file anew
// and moves it into place. A file kept as a link to a regular file of the
// user's (as tools that keep the user's files in one place keep it) is read
// and written through the link, which stays. When what is there is no regular
// file (a FIFO, a device, a folder, a link to anything else) or is too large,
// the store keeps the settings in memory from then on, on the defaults when
// that is found at the start, writes nothing to the file, and says once,
// through the teller given, that the settings file can't be used, naming
// it.
//
// The text is QSettings' own INI text, read and written by QSettings itself
// on a private copy the door makes of the bytes it read (disk::PrivateCopy),
// so that a file of an earlier version, or one an editor saved with a
// byte-order mark or other line ends, reads as QSettings reads it; what
// QSettings then writes goes to the file through the door.
//
// A save takes the settings file's turn (disk::TurnLock, a lock file beside
// it), reads the file again and puts this copy's changed keys onto what is
// there, so that copies saving at the same moment keep each other's keys. A
// write that fails throws its failure (VbError) for the caller to tell; the
// value stays for the run and goes to the file with the next save.
#include "model/Services.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

class IniSettingsStore : public ISettingsStore {
public:
    // What to do with the refusal of a file that can't be used, when it is
    // first found: the program shows it; none keeps it in refusal().
    using Teller = std::function<void(const QString& refusal)>;
    explicit IniSettingsStore(const QString& filePath, Teller teller = {});
    ~IniSettingsStore() override;

    // ~/.config/Quillomat/Quillomat.conf, or what the platform takes for it.
    static QString defaultPath();
    // The lock file beside the settings file whose turn a save takes (the
    // settings' own folder also where the file is a link to another).
    static QString lockPathFor(const QString& settingsPath);

    QString GetSetting(const QString& section, const QString& key,
                       const QString& defaultValue = QString()) override;
    void SaveSetting(const QString& section, const QString& key, const QString& value) override;

    const QString& filePath() const { return mPath; }
    // Why the settings file can't be used, naming it; empty while it can.
    const QString& refusal() const { return mRefusal; }

    // The settings as an INI text holds them, read by QSettings: a key
    // outside any section is in "General", a list (commas outside quotes)
    // is its items joined by commas.
    struct Entry {
        QString section;
        QString key;
        QString value;
    };
    static QList<Entry> ReadIni(const QByteArray& text);
    // The text with the changes put in, as QSettings writes it (the text as
    // it is when they change nothing); `merged` is what it then holds.
    static QByteArray WriteIni(const QByteArray& text, const QList<Entry>& changes, QList<Entry>& merged);

private:
    // Reads the file's bytes (and the file the writes go to); false, with the
    // settings in memory from then on and the refusal told, when it can't be
    // used.
    bool readFile(QByteArray& bytes, QString& writeTo);
    void save();
    void keepInMemory(const QString& why);

    QString mPath;
    Teller mTeller;
    bool mInMemory = false;
    QList<Entry> mEntries;  // as last read or written, with this copy's changes
    QList<Entry> mChanged;  // this copy's changes not yet in the file
    QString mRefusal;
};
