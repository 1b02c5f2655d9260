// The INI settings store: what is saved reads back, in the same instance and
// in a fresh one on the same file.
#include "link/QSettingsStore.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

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
    };
    {
        QSettingsStore store(path());
        for (const auto& c : cases) {
            store.SaveSetting(c.section, c.key, c.value);
            EXPECT_EQ(store.GetSetting(c.section, c.key, "default"), c.value) << c.key;
        }
    }
    QSettingsStore reopened(path());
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
    QSettingsStore fromEarlier(earlier);
    for (const auto& c : cases)
        EXPECT_EQ(fromEarlier.GetSetting(c.section, c.key, "default"), c.value) << c.key;
}

TEST_F(SettingsStoreTest, MissingEntriesGiveTheDefault)
{
    QSettingsStore store(path());
    EXPECT_EQ(store.GetSetting("com", "comport", "-1"), "-1");
    EXPECT_EQ(store.GetSetting("com", "comport"), "");
    store.SaveSetting("com", "other", "1");
    EXPECT_EQ(store.GetSetting("com", "comport", "-1"), "-1");
}

TEST_F(SettingsStoreTest, NamesAreFoundWithoutRegardToLetterCase)
{
    QSettingsStore store(path());
    store.SaveSetting("Preferences", "AdvancedMode", "True");
    EXPECT_EQ(store.GetSetting("preferences", "advancedmode"), "True");
    store.SaveSetting("PREFERENCES", "ADVANCEDMODE", "False");
    EXPECT_EQ(store.GetSetting("Preferences", "AdvancedMode"), "False");
}

TEST_F(SettingsStoreTest, SavingOverwritesAndIsWrittenAtOnce)
{
    QSettingsStore store(path());
    store.SaveSetting("com", "comport", "0");
    store.SaveSetting("com", "comport", "4");
    ASSERT_TRUE(QFile::exists(path()));
    QSettingsStore other(path());
    EXPECT_EQ(other.GetSetting("com", "comport"), "4");
}

TEST(SettingsStorePath, LivesInThePerUserFolderOfTheApplication)
{
    EXPECT_TRUE(QSettingsStore::defaultPath().endsWith("/Quillomat/Quillomat.conf"));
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
// no longer looked at.
TEST_F(SettingsStoreTest, AHostileSettingsFileLeavesTheDefaultsAndIsSaidOnce)
{
    const QString conf = path();
    const QString lock = conf + QStringLiteral(".lock");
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
        QSettingsStore store(conf, [&presenter](const QString& t) { presenter.shown.append(t); });
        EXPECT_EQ(store.GetSetting("Preferences", "Pace", "7"), "7");
        store.SaveSetting("Preferences", "Pace", "3");
        store.SaveSetting("Preferences", "Step", "4");
        EXPECT_EQ(store.GetSetting("preferences", "pace"), "3");  // kept in memory for this run
        if (QString::fromLatin1(c.why).isEmpty()) {
            EXPECT_TRUE(presenter.shown.isEmpty());
            EXPECT_TRUE(store.refusal().isEmpty());
            EXPECT_EQ(QSettingsStore(conf).GetSetting("Preferences", "Pace"), "3");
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
        if (c.at == lock)
            EXPECT_TRUE(QFileInfo(lock).isSymLink() || QFileInfo(lock).exists());  // left as it was
        if (QFileInfo(c.at).isDir() && !QFileInfo(c.at).isSymLink())
            QDir(c.at).removeRecursively();
        QFile::remove(conf);
        QFile::remove(lock);
    }
}

// What an earlier version's QSettings wrote reads back, and what is written
// reads back in QSettings' reading too.
TEST_F(SettingsStoreTest, TheTextIsTheIniTextOfEarlierVersions)
{
    const QByteArray earlier = "[General]\nlooseKey=1\n\n[Preferences]\nAdvancedMode=True\n"
                               "comma=\"a, b,c\"\nlist=a, b\nquotes=say \\\"hi\\\" \\x3d 1\n"
                               "blanks=\"  lead  \"\nunicode=Gr\xc3\xbc\xc3\x9f\x65\n"
                               "at=@@home\n; a comment\nsub%20key=x\n";
    const QList<QSettingsStore::Entry> read = QSettingsStore::ParseIni(earlier);
    auto value = [&](const char* key) {
        for (const auto& e : read)
            if (e.key == QLatin1String(key))
                return e.value;
        return QStringLiteral("<none>");
    };
    EXPECT_EQ(value("looseKey"), "1");
    EXPECT_EQ(value("AdvancedMode"), "True");
    EXPECT_EQ(value("comma"), "a, b,c");
    EXPECT_EQ(value("list"), "a,b");
    EXPECT_EQ(value("quotes"), "say \"hi\" = 1");
    EXPECT_EQ(value("blanks"), "  lead  ");
    EXPECT_EQ(value("unicode"), QString::fromUtf8("Grüße"));
    EXPECT_EQ(value("at"), "@home");
    EXPECT_EQ(value("sub key"), "x");
    // Written, the same values read back the same.
    EXPECT_EQ(QSettingsStore::ParseIni(QSettingsStore::WriteIni(read)).size(), read.size());
    for (const auto& e : QSettingsStore::ParseIni(QSettingsStore::WriteIni(read)))
        EXPECT_EQ(e.value, value(e.key.toLatin1().constData())) << e.key.toStdString();
}

// A settings file that turns hostile while the program runs: the save that
// meets it opens nothing, says so once, and the settings read so far stay.
TEST_F(SettingsStoreTest, ASettingsFileThatTurnsHostileIsLeftAlone)
{
    NotedPresenter presenter;
    QSettingsStore store(path(), [&presenter](const QString& t) { presenter.shown.append(t); });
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
