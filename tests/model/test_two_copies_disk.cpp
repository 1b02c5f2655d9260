// Two copies of the program against one data folder, where the folder is
// shared in the ways a shared disk brings: a copy's new file met by the
// other's clean-up, files of the user's named like those, a stale lock left
// read-only, a folder another program holds, a lock of another computer of
// this computer's name, a folder that takes no hard links nor exclusive
// renames. Each row is repeated, the copies kept in step through their
// pipes, never through time.
#include "TwoCopies.h"
#include "PendingNames.h"

#include <QSysInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace filetest;
using namespace twocopies;

namespace {

class TwoCopiesOnDisk : public TwoCopies {};

// Copy A is paused in the middle of writing a sub, its new file beside it;
// copy B opens and saves a project of the same Subs, clearing what was left
// there. A's file stays, and so does one of A's names whose lock does not
// show (as across two mounts of one folder); A's save then ends well. Once A
// has gone, B's next save clears what it left.
TEST_F(TwoCopiesOnDisk, AnotherCopysNewFileSurvivesTheClearing)
{
    const QString subs = data + QStringLiteral("/Subs");
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        Copy b(data);
        QString unlocked;
        {
            Copy a(data);
            EXPECT_EQ(a.send(QStringLiteral("open\tRobot")), QStringLiteral("= 1 ro=0"));
            a.send(QStringLiteral("title\tsub\tBlink\ta %1").arg(round));
            a.send(QStringLiteral("pause\tBlink.sub"));
            const QString writing = a.send(QStringLiteral("save"));
            ASSERT_TRUE(writing.startsWith(QStringLiteral("! "))) << writing.toStdString();
            const QStringList during = leftovers(subs);
            ASSERT_EQ(during.size(), 1);
            const QString own = during[0];
            // The same name with other letters, a file nobody holds.
            unlocked = own.left(own.size() - 12) + QStringLiteral("zz%1zz.qmtmp").arg(round, 2, 10, QLatin1Char('0'));
            ASSERT_TRUE(unlocked.startsWith(QStringLiteral(".qm-")) && unlocked != own);
            writeFile(subs + QLatin1Char('/') + unlocked, "half");

            EXPECT_EQ(b.send(QStringLiteral("open\tRover")), QStringLiteral("= 1 ro=0"));
            b.send(QStringLiteral("title\ttask\tDrive\tb %1").arg(round));
            EXPECT_EQ(b.send(QStringLiteral("save")), QStringLiteral("= 1"));
            EXPECT_TRUE(leftovers(subs).contains(own));
            EXPECT_TRUE(leftovers(subs).contains(unlocked));

            a.write(QStringLiteral("go"));
            EXPECT_EQ(a.next(), QStringLiteral("= 1"));
            ASSERT_ANSWERS(a);
            EXPECT_TRUE(titleLine(readFile(sub("Blink"))).contains(QStringLiteral("a %1").arg(round).toLatin1()));
            EXPECT_EQ(leftovers(subs), QStringList{unlocked});
        }
        b.send(QStringLiteral("title\ttask\tDrive\tb again %1").arg(round));
        EXPECT_EQ(b.send(QStringLiteral("save")), QStringLiteral("= 1"));
        ASSERT_ANSWERS(b);
        EXPECT_EQ(leftovers(subs), QStringList());
    }
}

// Files of the user's named like a save's new files, and those of another
// computer, stay whatever the copies open and save around them.
TEST_F(TwoCopiesOnDisk, FilesNamedLikeNewFilesAreLeftAlone)
{
    const QString subs = data + QStringLiteral("/Subs");
    const QStringList names = {
        QStringLiteral(".qm-abcdef"),
        QStringLiteral(".qm-aB3dE9"),
        QStringLiteral("notes.qm-abcdef"),
        pendingName(QByteArray(32, 'e'), thisStartId(), kGoneProcess, "othera"),
        pendingName(thisMachineId(), thisStartId(), kGoneProcess, "usersx") + QStringLiteral(".bak"),
    };
    QMap<QString, QByteArray> placed;
    for (const QString& folder : {robot(), subs})
        for (const QString& name : names) {
            const QString path = folder + QLatin1Char('/') + name;
            writeFile(path, "the user's " + name.toUtf8());
            placed.insert(path, readFile(path));
        }
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        Copy a(data), b(data);
        a.write(QStringLiteral("open\tRobot"));
        b.write(QStringLiteral("open\tRover"));
        EXPECT_EQ(a.next(), QStringLiteral("= 1 ro=0"));
        EXPECT_EQ(b.next(), QStringLiteral("= 1 ro=0"));
        a.send(QStringLiteral("title\tsub\tBlink\ta %1").arg(round));
        b.send(QStringLiteral("title\tsub\tBeep twice\tb %1").arg(round));
        a.write(QStringLiteral("save"));
        b.write(QStringLiteral("save"));
        EXPECT_EQ(a.next(), QStringLiteral("= 1"));
        EXPECT_EQ(b.next(), QStringLiteral("= 1"));
        ASSERT_ANSWERS(a);
        ASSERT_ANSWERS(b);
        for (auto it = placed.constBegin(); it != placed.constEnd(); ++it)
            EXPECT_EQ(readFile(it.key()), it.value()) << it.key().toStdString();
    }
}

// A lock left read-only by a copy killed, two copies opening the project at
// once: one takes it over by a new file in its place and saves, the other
// opens the project read-only.
TEST_F(TwoCopiesOnDisk, AReadOnlyStaleLockIsTakenOverByOneCopy)
{
    Copy a(data), b(data);
    const QString pids[2] = {a.send(QStringLiteral("pid")).mid(2), b.send(QStringLiteral("pid")).mid(2)};
    const QString lock = robot() + QStringLiteral("/.quillomat.lock");
    const QByteArray lockName = QFile::encodeName(lock);
    for (int round = 0; round < 3 * kRounds; ++round) {
        SCOPED_TRACE(round);
        writeFile(lock, QByteArray::number(kGoneProcess) + "\ntwocopies_driver\n" +
                            QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n' +
                            QSysInfo::bootUniqueId() + '\n');
        ASSERT_EQ(::chmod(lockName.constData(), 0444), 0);
        a.write(QStringLiteral("open\tRobot"));
        b.write(QStringLiteral("open\tRobot"));
        const QString answers[2] = {a.next(), b.next()};
        ASSERT_ANSWERS(a);
        ASSERT_ANSWERS(b);
        const int writer = answers[0] == QLatin1String("= 1 ro=0") ? 0 : 1;
        ASSERT_EQ(answers[writer], QStringLiteral("= 1 ro=0")) << answers[1 - writer].toStdString();
        EXPECT_TRUE(answers[1 - writer].startsWith(QStringLiteral("= 1 ro=1 | The project Robot is open in another "
                                                                  "copy of the program")))
            << answers[1 - writer].toStdString();
        EXPECT_TRUE(readFile(lock).startsWith(pids[writer].toLatin1() + '\n'));
        struct stat st {};
        ASSERT_EQ(::stat(lockName.constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0200, 0200u);
        Copy& saver = writer == 0 ? a : b;
        saver.send(QStringLiteral("program\t%1").arg(round % 5));
        EXPECT_EQ(saver.send(QStringLiteral("save")), QStringLiteral("= 1"));
        a.send(QStringLiteral("close"));
        b.send(QStringLiteral("close"));
        EXPECT_FALSE(QFileInfo::exists(lock));
    }
}

// Another program holds the Subs folder while both copies save: each waits
// (steps that take no time here), says the folder is busy and writes
// nothing. Let go while a copy waits, that copy's save goes on and ends well.
TEST_F(TwoCopiesOnDisk, AHeldFolderIsWaitedForThenRefused)
{
    const QString subs = data + QStringLiteral("/Subs");
    Copy a(data), b(data);
    EXPECT_EQ(a.send(QStringLiteral("open\tRobot")), QStringLiteral("= 1 ro=0"));
    EXPECT_EQ(b.send(QStringLiteral("open\tRover")), QStringLiteral("= 1 ro=0"));
    const QString busy =
        QStringLiteral("= 0 | The folder %1 is busy: another program has held it for 5 seconds").arg(subs);
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const QByteArray blink = readFile(sub("Blink"));
        const QByteArray beep = readFile(sub("Beep twice"));
        const int holder = ::open(QFile::encodeName(subs).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(holder, 0);
        ASSERT_EQ(::flock(holder, LOCK_EX), 0);
        a.send(QStringLiteral("wait\t0"));
        b.send(QStringLiteral("wait\t0"));
        a.send(QStringLiteral("title\tsub\tBlink\ta %1").arg(round));
        b.send(QStringLiteral("title\tsub\tBeep twice\tb %1").arg(round));
        a.write(QStringLiteral("save"));
        b.write(QStringLiteral("save"));
        const QString answers[2] = {a.next(), b.next()};
        ASSERT_ANSWERS(a);
        ASSERT_ANSWERS(b);
        for (const QString& answer : answers)
            EXPECT_TRUE(answer.startsWith(busy)) << answer.toStdString();
        EXPECT_EQ(readFile(sub("Blink")), blink);
        EXPECT_EQ(readFile(sub("Beep twice")), beep);

        // Let go at a step of the wait of one copy, the other saving after.
        Copy& first = round % 2 ? a : b;
        Copy& second = round % 2 ? b : a;
        first.send(QStringLiteral("wait\t%1").arg(round + 1));
        const QString waiting = first.send(QStringLiteral("save"));
        EXPECT_TRUE(waiting.startsWith(QStringLiteral("~ "))) << waiting.toStdString();
        ::close(holder);
        first.write(QStringLiteral("go"));
        EXPECT_EQ(first.next(), QStringLiteral("= 1"));
        EXPECT_EQ(second.send(QStringLiteral("save")), QStringLiteral("= 1"));
        ASSERT_ANSWERS(a);
        ASSERT_ANSWERS(b);
        EXPECT_TRUE(titleLine(readFile(sub("Blink"))).contains(QStringLiteral("a %1").arg(round).toLatin1()));
        EXPECT_TRUE(titleLine(readFile(sub("Beep twice"))).contains(QStringLiteral("b %1").arg(round).toLatin1()));
    }
}

// A lock of another computer of this computer's name, its process number
// not alive here: both copies open the project read-only, naming that
// computer; neither takes the lock nor saves.
TEST_F(TwoCopiesOnDisk, AnotherComputersLockOfThisNameIsNotStale)
{
    const QString lock = robot() + QStringLiteral("/.quillomat.lock");
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    const QByteArray theirs =
        QByteArray::number(kGoneProcess) + "\ntwocopies_driver\n" + host + "\nanother-machine\nanother-start\n";
    writeFile(lock, theirs);
    const QString readOnly = QStringLiteral("= 1 ro=1 | The project Robot is locked by a copy of the program on "
                                            "another computer also named %1 (process %2)")
                                 .arg(QString::fromUtf8(host))
                                 .arg(kGoneProcess);
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        Copy a(data), b(data);
        a.write(QStringLiteral("open\tRobot"));
        b.write(QStringLiteral("open\tRobot"));
        const QString answers[2] = {a.next(), b.next()};
        ASSERT_ANSWERS(a);
        ASSERT_ANSWERS(b);
        for (const QString& answer : answers)
            EXPECT_TRUE(answer.startsWith(readOnly)) << answer.toStdString();
        a.send(QStringLiteral("program\t4"));
        const QString refused = a.send(QStringLiteral("save"));
        EXPECT_TRUE(refused.startsWith(QStringLiteral("= 0 |")) && refused.contains(QString::fromUtf8(host)))
            << refused.toStdString();
        EXPECT_EQ(readFile(lock), theirs);
    }
}

// On folders that take no hard links nor exclusive renames: two copies that
// open a project without a lock at once, one holds it and the other opens
// it read-only; two that make a new project of one name at once, one makes
// it with its own files. Nothing is left beside them.
TEST_F(TwoCopiesOnDisk, FoldersWithoutLinksStillLockAndMakeOnce)
{
    Copy a(data), b(data);
    const QString pids[2] = {a.send(QStringLiteral("pid")).mid(2), b.send(QStringLiteral("pid")).mid(2)};
    const int errors[] = {EPERM, EINVAL, ENOSYS, EOPNOTSUPP};
    for (int round = 0; round < 3 * kRounds; ++round) {
        SCOPED_TRACE(round);
        a.send(QStringLiteral("nolinks\t%1").arg(errors[round % 4]));
        b.send(QStringLiteral("nolinks\t%1").arg(errors[round % 4]));
        a.write(QStringLiteral("open\tRobot"));
        b.write(QStringLiteral("open\tRobot"));
        const QString opened[2] = {a.next(), b.next()};
        ASSERT_ANSWERS(a);
        ASSERT_ANSWERS(b);
        const int holder = opened[0] == QLatin1String("= 1 ro=0") ? 0 : 1;
        ASSERT_EQ(opened[holder], QStringLiteral("= 1 ro=0")) << opened[1 - holder].toStdString();
        EXPECT_TRUE(opened[1 - holder].startsWith(QStringLiteral("= 1 ro=1 | The project Robot is open in another")))
            << opened[1 - holder].toStdString();
        EXPECT_TRUE(readFile(robot() + QStringLiteral("/.quillomat.lock")).startsWith(pids[holder].toLatin1() + '\n'));
        Copy& saver = holder == 0 ? a : b;
        saver.send(QStringLiteral("title\tsub\tBlink\tfat %1").arg(round));
        EXPECT_EQ(saver.send(QStringLiteral("save")), QStringLiteral("= 1"));
        a.send(QStringLiteral("close"));
        b.send(QStringLiteral("close"));

        const QString name = QStringLiteral("Fat%1").arg(round);
        EXPECT_EQ(a.send(QStringLiteral("new\t%1\tMain%1a").arg(name)), QStringLiteral("= 1"));
        EXPECT_EQ(b.send(QStringLiteral("new\t%1\tMain%1b").arg(name)), QStringLiteral("= 1"));
        a.write(QStringLiteral("save"));
        b.write(QStringLiteral("save"));
        const QString saved[2] = {a.next(), b.next()};
        ASSERT_ANSWERS(a);
        ASSERT_ANSWERS(b);
        const int maker = saved[0] == QLatin1String("= 1") ? 0 : 1;
        ASSERT_EQ(saved[maker], QStringLiteral("= 1")) << saved[1 - maker].toStdString();
        EXPECT_TRUE(saved[1 - maker].startsWith(QStringLiteral("= 0 |")));
        const QString folder = data + QStringLiteral("/Projects/") + name + QStringLiteral(".dir");
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                  (QStringList{QStringLiteral(".quillomat.lock"), name + QStringLiteral(".qmd"),
                               QStringLiteral("Main%1%2.tas").arg(name).arg(maker == 0 ? 'a' : 'b')}));
        EXPECT_TRUE(readFile(folder + QStringLiteral("/.quillomat.lock")).startsWith(pids[maker].toLatin1() + '\n'));
        a.send(QStringLiteral("close"));
        b.send(QStringLiteral("close"));
        EXPECT_EQ(leftovers(robot()), QStringList());
        EXPECT_EQ(leftovers(data + QStringLiteral("/Subs")), QStringList());
    }
}

}  // namespace
