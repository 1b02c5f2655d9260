// The project's lock and the folders a save writes into, as they are when
// the data folder is shared: a folder that takes no hard links nor exclusive
// renames (FAT through FUSE), a stale lock left read-only or that can't be
// replaced, a lock of another computer of this computer's name, and a folder
// another program holds.
#include "test_files_support.h"
#include "PendingNames.h"

#include "model/Disk.h"
#include "model/ModuleManagement.h"
#include "model/ProjectFile.h"
#include "model/VbError.h"

#include <QCoreApplication>
#include <QSysInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace filetest;

namespace {

class LocksAndFolders : public FileTest {
protected:
    void TearDown() override
    {
        SetLinksRefused(0);
        SetFolderWait({});
        SetCommitFault({});
        FileTest::TearDown();
    }

    QString lockFile() const { return projectFolder() + QStringLiteral("/.quillomat.lock"); }
    QByteArray ownLockStart() const { return QByteArray::number(QCoreApplication::applicationPid()) + '\n'; }

    bool open()
    {
        App().ProjectAction = 1;
        return OpenProject();
    }

    // Every file below the data folder, and what it holds.
    QMap<QString, QByteArray> files() const
    {
        QMap<QString, QByteArray> all;
        QDirIterator it(folder(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            all.insert(path, readFile(path));
        }
        return all;
    }

    QStringList leftovers(const QString& where) const
    {
        return QDir(where).entryList({QStringLiteral(".qm-*")}, QDir::Files | QDir::Hidden | QDir::System);
    }
};

// On a folder whose hard links and exclusive renames fail, as each error
// such a file system gives: a new project is made and locked, a new task
// and a new sub are saved, and nothing is left beside them. A file that must
// be new is still never moved over one that is there.
TEST_F(LocksAndFolders, AFolderWithoutLinksTakesNewFilesAndTheLock)
{
    for (const int error : {EPERM, EINVAL, ENOSYS, EOPNOTSUPP}) {
        SCOPED_TRACE(error);
        ResetApp();
        App().Presenter = &presenter;
        windows.Install();
        App().DataFolder = folder();
        SetLinksRefused(error);
        const QString name = QStringLiteral("Stick%1").arg(error);
        App().SetProjectName(name);
        App().ProjectAction = 2;
        windows.openAnswers.append({false, QStringLiteral("Main"), 2});
        ASSERT_TRUE(OpenProject());
        presenter.shown.clear();
        ASSERT_TRUE(SaveProject()) << messages().join(QLatin1Char('\n')).toStdString();
        const QString made = folder() + QStringLiteral("/Projects/") + name + QStringLiteral(".dir");
        EXPECT_TRUE(readFile(made + QStringLiteral("/.quillomat.lock")).startsWith(ownLockStart()));
        EXPECT_TRUE(readFile(made + QLatin1Char('/') + name + QStringLiteral(".qmd")).contains("\"Main\""));

        windows.openAnswers.append({false, QStringLiteral("Extra"), 2});
        ASSERT_TRUE(AddTask(OpenOffer::NewOrExisting));
        windows.openAnswers.append({false, QStringLiteral("Side%1").arg(error), 2});
        ASSERT_TRUE(AddSub(OpenOffer::NewOrExisting));
        ASSERT_TRUE(SaveProject()) << messages().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(QFileInfo::exists(made + QStringLiteral("/Extra.tas")));
        EXPECT_TRUE(QFileInfo::exists(folder() + QStringLiteral("/Subs/Side%1.sub").arg(error)));
        EXPECT_EQ(leftovers(made), QStringList());
        EXPECT_EQ(leftovers(folder() + QStringLiteral("/Subs")), QStringList());

        // Made only where nothing is: what is there stays as it is.
        const QString taken = made + QStringLiteral("/Taken.tas");
        writeFile(taken, "theirs");
        disk::CreateFile(made + QStringLiteral("/Free.tas"), "mine");
        EXPECT_EQ(readFile(made + QStringLiteral("/Free.tas")), QByteArray("mine"));
        try {
            disk::CreateFile(taken, "mine");
            ADD_FAILURE() << "made over another's file";
        } catch (const VbError& e) {
            EXPECT_EQ(e.number(), 58);
            EXPECT_TRUE(e.description().contains(QStringLiteral("Taken.tas")));
        }
        EXPECT_EQ(readFile(taken), QByteArray("theirs"));
        EXPECT_EQ(leftovers(made), QStringList());
    }
}

// A lock whose copy is gone is taken over by a new file in its place,
// whatever its mode; where it can't be replaced the project opens read-only
// saying why, and a save says the same.
TEST_F(LocksAndFolders, AStaleLockIsReplacedOrTheProjectOpensReadOnly)
{
    copyTree(fixtureFolder(), folder());
    const QByteArray stale = QByteArray::number(kGoneProcess) + "\ntest_model\n" +
                             QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n' +
                             QSysInfo::bootUniqueId() + '\n';
    const QByteArray lockName = QFile::encodeName(lockFile());
    for (const mode_t mode : {0644, 0444}) {
        SCOPED_TRACE(mode);
        App().ProjectLock.reset();
        writeFile(lockFile(), stale);
        ASSERT_EQ(::chmod(lockName.constData(), mode), 0);
        struct stat before {};
        ASSERT_EQ(::stat(lockName.constData(), &before), 0);
        presenter.shown.clear();
        ASSERT_TRUE(open());
        EXPECT_TRUE(presenter.shown.isEmpty()) << messages().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(App().ProjectReadOnly, False);
        EXPECT_TRUE(readFile(lockFile()).startsWith(ownLockStart()));
        struct stat after {};
        ASSERT_EQ(::stat(lockName.constData(), &after), 0);
        EXPECT_NE(after.st_ino, before.st_ino) << "written into, not replaced";
        EXPECT_EQ(after.st_mode & 0200, 0200u);
        App().SetProgramNumber(3);
        EXPECT_TRUE(SaveProject());
    }

    // A stale lock that can't be replaced (the disk full as it is written).
    App().ProjectLock.reset();
    writeFile(lockFile(), stale);
    ASSERT_EQ(::chmod(lockName.constData(), 0444), 0);
    SetCommitFault([](const QString& path) { return path.endsWith(QLatin1String(".quillomat.lock")) ? ENOSPC : 0; });
    presenter.shown.clear();
    ASSERT_TRUE(open());
    EXPECT_EQ(App().ProjectReadOnly, True);
    ASSERT_EQ(presenter.shown.size(), 1);
    EXPECT_EQ(messages()[0],
              QStringLiteral("48:The project Robot can't be locked: its lock file %1 was left by a copy of the "
                             "program that is gone, and can't be replaced (No space left on device). It is opened "
                             "read-only: changes to it can't be saved here. Remove %1 and open the project again.")
                  .arg(lockFile()));
    EXPECT_EQ(readFile(lockFile()), stale);
    presenter.shown.clear();
    EXPECT_FALSE(SaveProject());
    ASSERT_EQ(presenter.shown.size(), 1);
    EXPECT_TRUE(messages()[0].contains(QStringLiteral("can't be replaced (No space left on device)")));
    EXPECT_EQ(leftovers(projectFolder()), QStringList());
}

// Of two copies that took one stale file in turn (the second opened it
// before the first replaced it, and locked it once the first let it go),
// only the first replaces it: the second finds another file at its name and
// leaves it, its own new file gone with it.
TEST_F(LocksAndFolders, AHeldFileIsReplacedOnlyByTheFirstToTakeIt)
{
    const QString path = projectFolder() + QStringLiteral("/held");
    writeFile(path, "stale\n");
    const int late = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(late, 0);
    QByteArray content;
    int error = 0;
    const int first = disk::TakeHeldFile(path, content, error);
    ASSERT_GE(first, 0);
    EXPECT_EQ(content, QByteArray("stale\n"));
    EXPECT_NE(::flock(late, LOCK_EX | LOCK_NB), 0);  // the first holds it
    const int mine = disk::ReplaceHeldFile(first, path, "first\n", error);
    ASSERT_GE(mine, 0);
    ASSERT_EQ(::flock(late, LOCK_EX | LOCK_NB), 0);  // the old file is free now
    EXPECT_EQ(disk::ReplaceHeldFile(late, path, "second\n", error), -1);
    EXPECT_EQ(error, ESTALE);
    EXPECT_EQ(readFile(path), QByteArray("first\n"));
    EXPECT_EQ(leftovers(projectFolder()), QStringList());
    QByteArray again;
    EXPECT_EQ(disk::TakeHeldFile(path, again, error), -1);
    EXPECT_EQ(error, EWOULDBLOCK);
    disk::CloseHeldFile(mine);
}

// Whose a lock is: the computer's id tells where the lock has one, whatever
// the names say; a lock without one is told by its computer's name.
TEST_F(LocksAndFolders, ALockIsAnotherComputersByItsId)
{
    copyTree(fixtureFolder(), folder());
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    const QByteArray machine = QSysInfo::machineUniqueId();
    const QByteArray start = QSysInfo::bootUniqueId();
    const QByteArray gone = QByteArray::number(kGoneProcess);
    const QByteArray living = QByteArray::number(::getppid());
    struct Case {
        const char* what;
        QByteArray content;
        const char* computer;  // the computer a read-only opening names; none: the lock is taken over
    };
    const QByteArray sameName = "another computer also named " + host;
    const Case cases[] = {
        {"another computer of this name, its process not here",
         gone + "\ntest_model\n" + host + "\nother-id\nother-start\n", sameName.constData()},
        {"another computer of this name, a process of that number here",
         living + "\ntest_model\n" + host + "\nother-id\nother-start\n", sameName.constData()},
        {"this computer renamed since, its copy gone",
         gone + "\ntest_model\nold-name\n" + machine + '\n' + start + '\n', nullptr},
        {"this computer renamed and restarted since", living + "\ntest_model\nold-name\n" + machine + "\nold-start\n",
         nullptr},
        {"no computer's id, this name, its copy gone", gone + "\ntest_model\n" + host + '\n', nullptr},
        {"no computer's id, another name", gone + "\ntest_model\nlab7\n", "the computer lab7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        App().ProjectLock.reset();
        writeFile(lockFile(), c.content);
        presenter.shown.clear();
        ASSERT_TRUE(open());
        if (!c.computer) {
            EXPECT_TRUE(presenter.shown.isEmpty()) << messages().join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(App().ProjectReadOnly, False);
            EXPECT_TRUE(readFile(lockFile()).startsWith(ownLockStart()));
            continue;
        }
        EXPECT_EQ(App().ProjectReadOnly, True);
        ASSERT_EQ(presenter.shown.size(), 1);
        EXPECT_TRUE(messages()[0].startsWith(
            QStringLiteral("48:The project Robot is locked by a copy of the program on %1 (process ")
                .arg(QString::fromUtf8(c.computer))))
            << messages()[0].toStdString();
        EXPECT_EQ(readFile(lockFile()), c.content);
        presenter.shown.clear();
        EXPECT_FALSE(SaveProject());
        EXPECT_EQ(readFile(lockFile()), c.content);
    }
    QFile::remove(lockFile());
}

// A save while another program holds the Subs or the project's folder: it
// waits about 5 seconds (steps that take no time here), then says which
// folder is busy, writes nothing and the project stays changed; a folder
// let go while it waits is saved into.
TEST_F(LocksAndFolders, ASaveWaitsAWhileForAFolderAnotherProgramHolds)
{
    copyTree(fixtureFolder(), folder());
    struct Case {
        const char* what;
        QString folder;
        int freedAfter;  // steps of the wait after which the holder lets go; 0: never
    };
    const Case cases[] = {
        {"the Subs folder, held on", folder() + QStringLiteral("/Subs"), 0},
        {"the project's folder, held on", projectFolder(), 0},
        {"the Subs folder, let go meanwhile", folder() + QStringLiteral("/Subs"), 7},
        {"the project's folder, let go at the last step", projectFolder(), 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(open());
        App().SubList().Item(QStringLiteral("Blink"))->mTitle = QStringLiteral("busy %1").arg(c.freedAfter);
        App().SubList().Item(QStringLiteral("Blink"))->Dirty = True;
        App().TaskList().Item(QStringLiteral("Drive"))->mTitle = QStringLiteral("busy %1").arg(c.freedAfter);
        App().TaskList().Item(QStringLiteral("Drive"))->Dirty = True;
        App().SetProgramNumber(Integer(c.freedAfter % 5 + 1));
        const auto before = files();

        const int holder = ::open(QFile::encodeName(c.folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(holder, 0);
        ASSERT_EQ(::flock(holder, LOCK_EX), 0);
        int steps = 0;
        int waited = 0;
        SetFolderWait([&](int ms) {
            waited += ms;
            if (++steps == c.freedAfter)
                ::flock(holder, LOCK_UN);
        });
        presenter.shown.clear();
        const bool saved = SaveProject();
        ::close(holder);
        SetFolderWait({});
        if (c.freedAfter != 0) {
            EXPECT_TRUE(saved) << messages().join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(steps, c.freedAfter);
            EXPECT_TRUE(readFile(subPath(QStringLiteral("Blink"))).contains("busy"));
            EXPECT_FALSE(IsDirty(0));
            continue;
        }
        EXPECT_FALSE(saved);
        EXPECT_EQ(waited, 5000);
        ASSERT_EQ(presenter.shown.size(), 1);
        EXPECT_EQ(messages()[0],
                  QStringLiteral("48:The folder %1 is busy: another program has held it for 5 seconds (a backup "
                                 "tool, or a copy of the program that is stuck), so nothing is written into it. Try "
                                 "again once it is free.")
                      .arg(c.folder));
        EXPECT_EQ(files(), before);
        EXPECT_TRUE(IsDirty(0));
        EXPECT_EQ(App().SubList().Item(QStringLiteral("Blink"))->Dirty, True);
        EXPECT_EQ(App().TaskList().Item(QStringLiteral("Drive"))->Dirty, True);
    }
}

}  // namespace
