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
// The text is the INI text QSettings writes and reads, so that a file of an
// earlier version reads back: "[section]" lines, "key=value" lines, a value
// quoted where it holds a comma, a semicolon, an equals sign or blanks at its
// ends, with backslash escapes.
#include "model/Services.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

class QSettingsStore : public ISettingsStore {
public:
    // What to do with the refusal of a file that can't be used, when it is
    // first found: the program shows it; none keeps it in refusal().
    using Teller = std::function<void(const QString& refusal)>;
    explicit QSettingsStore(const QString& filePath, Teller teller = {});
    ~QSettingsStore() override;

    // ~/.config/Quillomat/Quillomat.conf, or what the platform takes for it.
    static QString defaultPath();

    QString GetSetting(const QString& section, const QString& key,
                       const QString& defaultValue = QString()) override;
    void SaveSetting(const QString& section, const QString& key, const QString& value) override;

    const QString& filePath() const { return mPath; }
    // Why the settings file can't be used, naming it; empty while it can.
    const QString& refusal() const { return mRefusal; }

    // The settings as the file's text holds them, and the text of settings.
    struct Entry {
        QString section;
        QString key;
        QString value;
    };
    static QList<Entry> ParseIni(const QByteArray& text);
    static QByteArray WriteIni(const QList<Entry>& entries);

private:
    // Reads the file into `into` (its bytes too, and the file the writes go
    // to); false, with the settings in memory from then on and the refusal
    // told, when it can't be used.
    bool readFile(QList<Entry>& into, QByteArray& bytes, QString& writeTo);
    void keepInMemory(const QString& why);

    QString mPath;
    Teller mTeller;
    bool mInMemory = false;
    QList<Entry> mEntries;  // as last read or written
    QString mRefusal;
};
