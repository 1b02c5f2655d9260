// The INI settings store: what is saved reads back, in the same instance and
// in a fresh one on the same file.
#include "link/IniSettingsStore.h"

#include "model/Config.h"
#include "model/Disk.h"
#include "model/InitParam.h"
#include "support/FakePresenter.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

#include <cerrno>

#include <sys/stat.h>

namespace {

class SettingsStoreTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath("Quillomat.conf"); }
};

TEST_F(SettingsStoreTest, ValuesReadBackAfterReopening)
{
    const struct {
        const char* section;
        const char* key;
        QString value;
    } cases[] = {
        {"com", "comport", "3"},
        {"Preferences", "AdvancedMode", "True"},
        {"firmware", "path", "/home/user/firm ware"},
        {"firmware", "name", "firm0309.lgo"},
        {"Texts", "comma", "a, b,c"},
        {"Texts", "quotes", "say \"hi\" = 1"},
        {"Texts", "blanks", "  lead and trail  "},
        {"Texts", "empty", ""},
        {"Texts", "unicode", QString::fromUtf8("Grüße ☺")},
        {"Texts", "semicolon", "x;y#z"},
        {"Texts", "backslash", "C:\\dir\\file\\"},
        {"Texts", "accents", QString::fromUtf8("çà été Ñ")},
        {"Texts", "cjk", QString::fromUtf8("漢字テスト")},
        {"Texts", "beyond16bits", QString::fromUtf8("rock \xf0\x9f\x8e\xb8 \xf0\xa0\x80\x80")},
    };
    {
        IniSettingsStore store(path());
        for (const auto& c : cases) {
            store.SaveSetting(c.section, c.key, c.value);
            EXPECT_EQ(store.GetSetting(c.section, c.key, "default"), c.value) << c.key;
        }
    }
    IniSettingsStore reopened(path());
    for (const auto& c : cases)
        EXPECT_EQ(reopened.GetSetting(c.section, c.key, "default"), c.value) << c.key;
    // The file's text is QSettings' own, both ways: what it reads of the
    // store's file, and what the store reads of a file it wrote.
    {
        QSettings qt(path(), QSettings::IniFormat);
        for (const auto& c : cases)
            EXPECT_EQ(qt.value(QStringLiteral("%1/%2").arg(c.section, c.key)).toString(), c.value) << c.key;
    }
    const QString earlier = dir.filePath("Earlier.conf");
    {
        QSettings qt(earlier, QSettings::IniFormat);
        for (const auto& c : cases)
            qt.setValue(QStringLiteral("%1/%2").arg(c.section, c.key), c.value);
    }
    IniSettingsStore fromEarlier(earlier);
    for (const auto& c : cases)
        EXPECT_EQ(fromEarlier.GetSetting(c.section, c.key, "default"), c.value) << c.key;
}

TEST_F(SettingsStoreTest, MissingEntriesGiveTheDefault)
{
    IniSettingsStore store(path());
    EXPECT_EQ(store.GetSetting("com", "comport", "-1"), "-1");
    EXPECT_EQ(store.GetSetting("com", "comport"), "");
    store.SaveSetting("com", "other", "1");
    EXPECT_EQ(store.GetSetting("com", "comport", "-1"), "-1");
}

TEST_F(SettingsStoreTest, NamesAreFoundWithoutRegardToLetterCase)
{
    IniSettingsStore store(path());
    store.SaveSetting("Preferences", "AdvancedMode", "True");
    EXPECT_EQ(store.GetSetting("preferences", "advancedmode"), "True");
    store.SaveSetting("PREFERENCES", "ADVANCEDMODE", "False");
    EXPECT_EQ(store.GetSetting("Preferences", "AdvancedMode"), "False");
}

TEST_F(SettingsStoreTest, SavingOverwritesAndIsWrittenAtOnce)
{
    IniSettingsStore store(path());
    store.SaveSetting("com", "comport", "0");
    store.SaveSetting("com", "comport", "4");
    ASSERT_TRUE(QFile::exists(path()));
    IniSettingsStore other(path());
    EXPECT_EQ(other.GetSetting("com", "comport"), "4");
}

TEST(SettingsStorePath, LivesInThePerUserFolderOfTheApplication)
{
    EXPECT_TRUE(IniSettingsStore::defaultPath().endsWith("/Quillomat/Quillomat.conf"));
}

}  // namespace

namespace {

// A presenter that only writes down what it is asked to show.
class NotedPresenter : public IMessagePresenter {
public:
    QStringList shown;
    int MsgBox(const QString& text, int, const QString&) override
    {
        shown.append(text);
        return MsgResult::OK;
    }
    QString InputBox(const QString&, const QString&, const QString&) override { return {}; }
};

}  // namespace

// The settings file hostile at the start: nothing of it is opened but
// without waiting, the store runs on the defaults in memory, says once that
// the file can't be used naming it, and writes nothing to it. A link to a
// regular file of the user's is the user's choice: read and written through,
// the link kept. What is at the name QSettings once took for its lock file is
// no longer looked at, and what is no regular file at the lock whose turn a
// save takes is left alone.
TEST_F(SettingsStoreTest, AHostileSettingsFileLeavesTheDefaultsAndIsSaidOnce)
{
    const QString conf = path();
    const QString lock = conf + QStringLiteral(".lock");
    const QString turn = IniSettingsStore::lockPathFor(conf);
    struct Case {
        const char* what;
        QString at;
        std::function<void(const QString&)> make;
        const char* why;  // empty: the file is used
        bool throughLink = false;
    };
    QTemporaryDir outside;
    const QString victim = outside.filePath("victim");
    const QString outsideFifo = outside.filePath("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(outsideFifo).constData(), 0600), 0);
    auto fifo = [](const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0); };
    auto linkOut = [&](const QString& p) { ASSERT_TRUE(QFile::link(victim, p)); };
    auto linkToFifo = [&](const QString& p) { ASSERT_TRUE(QFile::link(outsideFifo, p)); };
    auto linkToNothing = [&](const QString& p) { ASSERT_TRUE(QFile::link(outside.filePath("none"), p)); };
    auto folder = [](const QString& p) { ASSERT_TRUE(QDir().mkpath(p)); };
    auto huge = [](const QString& p) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(3 * 1024 * 1024));
    };
    const Case cases[] = {
        {"a FIFO at the file", conf, fifo, "Not a regular file (a FIFO): Quillomat.conf"},
        {"a link to a FIFO at the file", conf, linkToFifo, "Not a regular file (a link): Quillomat.conf"},
        {"a link to nothing at the file", conf, linkToNothing, "A link that leads to nothing: Quillomat.conf"},
        {"a folder at the file", conf, folder, "Not a regular file (a folder): Quillomat.conf"},
        {"a huge file", conf, huge, "Too large for a settings file (over 1 MB): Quillomat.conf"},
        {"a link to the user's own file", conf, linkOut, "", true},
        {"a FIFO at the lock", lock, fifo, ""},
        {"a link at the lock", lock, linkOut, ""},
        {"a folder at the lock", lock, folder, ""},
        // The lock file whose turn a save takes: what is no regular file
        // there is neither opened nor followed, and the save goes on.
        {"a FIFO at the turn's lock", turn, fifo, ""},
        {"a link at the turn's lock", turn, linkOut, ""},
        {"a folder at the turn's lock", turn, folder, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            QFile v(victim);
            ASSERT_TRUE(v.open(QIODevice::WriteOnly | QIODevice::Truncate));
            v.write("outside\n");
        }
        c.make(c.at);
        NotedPresenter presenter;
        IniSettingsStore store(conf, [&presenter](const QString& t) { presenter.shown.append(t); });
        EXPECT_EQ(store.GetSetting("Preferences", "Pace", "7"), "7");
        store.SaveSetting("Preferences", "Pace", "3");
        store.SaveSetting("Preferences", "Step", "4");
        EXPECT_EQ(store.GetSetting("preferences", "pace"), "3");  // kept in memory for this run
        if (QString::fromLatin1(c.why).isEmpty()) {
            EXPECT_TRUE(presenter.shown.isEmpty());
            EXPECT_TRUE(store.refusal().isEmpty());
            EXPECT_EQ(IniSettingsStore(conf).GetSetting("Preferences", "Pace"), "3");
        } else {
            const QString said = QStringLiteral("The settings file %1 can't be used: %2. The program goes on with "
                                                "the default settings, and changes to them are not saved.")
                                     .arg(conf, QString::fromLatin1(c.why));
            EXPECT_EQ(presenter.shown, QStringList{said});
            EXPECT_EQ(store.refusal(), said);
        }
        QFile v(victim);
        ASSERT_TRUE(v.open(QIODevice::ReadOnly));
        if (c.throughLink) {
            EXPECT_EQ(v.readAll(), QByteArray("[Preferences]\nPace=3\nStep=4\n"));
            EXPECT_EQ(QFileInfo(conf).symLinkTarget(), victim);
        } else {
            EXPECT_EQ(v.readAll(), QByteArray("outside\n"));
        }
        if (c.at == lock || c.at == turn) {
            EXPECT_TRUE(disk::EntryAt(c.at) != disk::Entry::None && disk::EntryAt(c.at) != disk::Entry::File)
                << disk::EntryWords(c.at).toStdString();  // left as it was
        }
        if (QFileInfo(c.at).isDir() && !QFileInfo(c.at).isSymLink())
            QDir(c.at).removeRecursively();
        QFile::remove(conf);
        QFile::remove(lock);
        QFile::remove(turn);
    }
}

// The text as QSettings reads it, case for case: every key of a file
// QSettings or another editor wrote reads as QSettings reads it, and a save
// keeps every one of them beside the new key, for QSettings and for the store
// alike.
TEST_F(SettingsStoreTest, EveryKeyReadsAsQSettingsReadsItAndASaveKeepsIt)
{
    const QString written = dir.filePath("Written.conf");
    {
        QSettings qt(written, QSettings::IniFormat);
        qt.setValue("Texts/comma", "a, b,c");
        qt.setValue("Texts/blanks", "  lead and trail  ");
        qt.setValue("Texts/quotes", "say \"hi\" = 1");
        qt.setValue("Texts/backslash", "C:\\dir\\file");
        qt.setValue("Texts/accents", QString::fromUtf8("Grüße çà"));
        qt.setValue("Texts/cjk", QString::fromUtf8("漢字テスト"));
        qt.setValue("Texts/beyond16bits", QString::fromUtf8("rock \xf0\x9f\x8e\xb8 \xf0\xa0\x80\x80"));
        qt.setValue("com/virtualbrick", "1");
    }
    QFile qtFile(written);
    ASSERT_TRUE(qtFile.open(QIODevice::ReadOnly));
    const QByteArray qtText = qtFile.readAll();
    qtFile.close();

    const QByteArray lines = "[com]\nvirtualbrick=1\ncomport=2\n\n[Preferences]\nAdvancedMode=True\nShutDownTime=15\n";
    auto withEnds = [&](const char* end) {
        QByteArray text = lines;
        return text.replace("\n", end);
    };
    const struct {
        const char* what;
        QByteArray text;
        QList<QPair<QString, QString>> sure;  // "section/key" and its value, as the file means it
    } cases[] = {
        {"a byte-order mark", "\xef\xbb\xbf" + lines, {{"com/virtualbrick", "1"}, {"Preferences/ShutDownTime", "15"}}},
        {"a byte-order mark and CR LF", "\xef\xbb\xbf" + withEnds("\r\n"), {{"com/virtualbrick", "1"}}},
        {"CR LF", withEnds("\r\n"), {{"com/comport", "2"}, {"Preferences/AdvancedMode", "True"}}},
        {"CR alone", withEnds("\r"), {{"com/virtualbrick", "1"}, {"com/comport", "2"}, {"Preferences/ShutDownTime", "15"}}},
        {"comments", "; written by hand\n[com]\n; the virtual brick\nvirtualbrick=1 ; chosen\n#hash=2\ncomport=3\n",
         {{"com/virtualbrick", "1"}, {"com/comport", "3"}}},
        {"QSettings' own text", qtText,
         {{"Texts/comma", "a, b,c"}, {"Texts/quotes", "say \"hi\" = 1"}, {"Texts/backslash", "C:\\dir\\file"},
          {"Texts/beyond16bits", QString::fromUtf8("rock \xf0\x9f\x8e\xb8 \xf0\xa0\x80\x80")}}},
        {"an earlier version's text",
         "[General]\nlooseKey=1\n\n[Preferences]\nAdvancedMode=True\nlist=a, b\nquotes=say \\\"hi\\\" \\x3d 1\n"
         "blanks=\"  lead  \"\nat=@@home\nsub%20key=x\n",
         {{"General/looseKey", "1"}, {"Preferences/list", "a,b"}, {"Preferences/quotes", "say \"hi\" = 1"},
          {"Preferences/blanks", "  lead  "}, {"Preferences/at", "@home"}, {"Preferences/sub key", "x"}}},
    };
    // What QSettings reads of a file, with the store's names: a key outside
    // any section is in "General", a list its items joined by commas.
    auto qtReads = [](const QString& file) {
        QMap<QString, QString> read;
        QSettings qt(file, QSettings::IniFormat);
        for (const QString& k : qt.allKeys()) {
            const QVariant v = qt.value(k);
            read.insert(k.contains('/') ? k : "General/" + k,
                        v.typeId() == QMetaType::QStringList ? v.toStringList().join(',') : v.toString());
        }
        return read;
    };
    auto storeHas = [](IniSettingsStore& store, const QMap<QString, QString>& keys) {
        for (auto k = keys.cbegin(); k != keys.cend(); ++k)
            EXPECT_EQ(store.GetSetting(k.key().section('/', 0, 0), k.key().section('/', 1), "<none>"), k.value())
                << k.key().toStdString();
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = dir.filePath(QStringLiteral("case%1.conf").arg(++n));
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.text);
        }
        QMap<QString, QString> expected = qtReads(file);
        for (const auto& [key, value] : c.sure)
            EXPECT_EQ(expected.value(key, "<none>"), value) << key.toStdString();
        IniSettingsStore store(file);
        storeHas(store, expected);
        // A save keeps every key, with the text QSettings reads.
        store.SaveSetting("Added", "key", QString::fromUtf8("n\xc3\xa9w \xf0\x9f\x8e\xb8"));
        expected.insert("Added/key", QString::fromUtf8("n\xc3\xa9w \xf0\x9f\x8e\xb8"));
        EXPECT_EQ(qtReads(file), expected);
        IniSettingsStore reopened(file);
        storeHas(reopened, expected);
    }
}

// A settings file that turns hostile while the program runs: the save that
// meets it opens nothing, says so once, and the settings read so far stay.
TEST_F(SettingsStoreTest, ASettingsFileThatTurnsHostileIsLeftAlone)
{
    NotedPresenter presenter;
    IniSettingsStore store(path(), [&presenter](const QString& t) { presenter.shown.append(t); });
    store.SaveSetting("com", "comport", "3");
    ASSERT_TRUE(QFile::remove(path()));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path()).constData(), 0600), 0);
    store.SaveSetting("com", "comport", "4");
    store.SaveSetting("com", "speed", "2");
    EXPECT_EQ(presenter.shown.size(), 1);
    EXPECT_TRUE(presenter.shown.value(0).contains(path()));
    EXPECT_EQ(store.GetSetting("COM", "ComPort"), "4");
    EXPECT_EQ(store.GetSetting("com", "speed"), "2");
}

// A write that fails (a full disk) is told as the preferences tell a failed
// write, the file keeps what it held, and the values stay: the next save
// writes them all.
TEST_F(SettingsStoreTest, AFailedWriteIsToldAndItsValuesGoWithTheNextSave)
{
    {
        IniSettingsStore first(path());
        first.SaveSetting("com", "comport", "2");
    }
    const QByteArray before = [&] {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    IniSettingsStore store(path());
    ISettingsStore* where = &store;
    Config config(where);
    FakePresenter presenter;
    clsInitParam params(config, presenter);
    params.setTimeToShutDown(45);
    params.setTransmitPower("Long");
    QStringList asked;
    SetCommitFault([&asked](const QString& target) {
        asked.append(target);
        return ENOSPC;
    });
    params.WriteParam();
    SetCommitFault({});
    EXPECT_EQ(asked, QStringList{path()});  // told at the first key, not tried again
    ASSERT_EQ(presenter.shown.size(), 1);
    EXPECT_EQ(presenter.shown[0].text, "Device I/O error: Quillomat.conf (No space left on device)\r\n"
                                       "Trying to write init parameters.");
    EXPECT_EQ(presenter.shown[0].style, MsgStyle::Critical);
    EXPECT_TRUE(store.refusal().isEmpty());
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_EQ(store.GetSetting("Preferences", "ShutDownTime"), "45");  // kept for the run

    params.WriteParam();
    EXPECT_EQ(presenter.shown.size(), 1);
    IniSettingsStore next(path());
    EXPECT_EQ(next.GetSetting("Preferences", "ShutDownTime"), "45");
    EXPECT_EQ(next.GetSetting("Preferences", "TransmitPower"), "Long");
    EXPECT_EQ(next.GetSetting("Preferences", "ConfirmDownload"), "1");
    EXPECT_EQ(next.GetSetting("com", "comport"), "2");
}
