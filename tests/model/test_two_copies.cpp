// Two copies of the program against one data folder, each a process of its
// own (tests/driver/TwoCopiesDriver.cpp), the disk changing under them: each
// row is repeated, the copies kept in step through their pipes (a question
// or a write paused waits for the test's line), never through time. In every
// row nothing saved is lost, nothing is written outside the data folder, no
// copy hangs, and every refusal or question names its file.
#include "TwoCopies.h"

#include <QSysInfo>

#include <csignal>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace filetest;
using namespace twocopies;

namespace {

// Projects Robot and Rover share the sub Blink. Rover's copy changes it and
// saves; Robot's copy changes only its task Drive and saves: Drive is saved,
// Blink is neither asked about nor written, Rover's work stays.
TEST_F(TwoCopies, TheSharedSubIsLeftToTheCopyThatChangedIt)
{
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        Copy a(data), b(data);
        EXPECT_EQ(a.send(QStringLiteral("open\tRobot")), QStringLiteral("= 1 ro=0"));
        EXPECT_EQ(b.send(QStringLiteral("open\tRover")), QStringLiteral("= 1 ro=0"));
        const QString theirs = QStringLiteral("rover %1").arg(round);
        b.send(QStringLiteral("title\tsub\tBlink\t") + theirs);
        EXPECT_EQ(b.send(QStringLiteral("save")), QStringLiteral("= 1"));
        const QString mine = QStringLiteral("robot %1").arg(round);
        a.send(QStringLiteral("title\ttask\tDrive\t") + mine);
        EXPECT_EQ(a.send(QStringLiteral("save")), QStringLiteral("= 1"));  // no question, no message
        ASSERT_ANSWERS(a);
        ASSERT_ANSWERS(b);
        EXPECT_TRUE(titleLine(readFile(sub("Blink"))).contains(theirs.toLatin1()));
        EXPECT_TRUE(titleLine(readFile(task("Drive"))).contains(mine.toLatin1()));
    }
}

// A file merely touched, or written again with the same bytes, is not asked
// about; a change of the same size within the same second, the file's times
// put back as they were, is.
TEST_F(TwoCopies, AChangeIsToldByTheBytesNotByTheStamps)
{
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        Copy a(data), b(data);
        EXPECT_EQ(a.send(QStringLiteral("open\tRobot")), QStringLiteral("= 1 ro=0"));
        const QByteArray blinkPath = QFile::encodeName(sub("Blink"));
        struct stat seen {};
        ASSERT_EQ(::stat(blinkPath.constData(), &seen), 0);

        // Touched, then the same bytes written again as a new file.
        const struct timespec now[2] = {{0, UTIME_NOW}, {0, UTIME_NOW}};
        ASSERT_EQ(::utimensat(AT_FDCWD, blinkPath.constData(), now, 0), 0);
        const QByteArray same = readFile(sub("Blink"));
        ASSERT_TRUE(QFile::remove(sub("Blink")));
        writeFile(sub("Blink"), same);
        const QString mine = QStringLiteral("mine-%1").arg(round, 2, 10, QLatin1Char('0'));
        a.send(QStringLiteral("title\tsub\tBlink\t") + mine);
        EXPECT_EQ(a.send(QStringLiteral("save")), QStringLiteral("= 1"));
        EXPECT_TRUE(titleLine(readFile(sub("Blink"))).contains(mine.toLatin1()));

        // Rover's copy saves the sub twice, each time at the same size; its
        // times are then put back to the second this copy wrote it in, as a
        // file system with 1-second times would show them.
        ASSERT_EQ(::stat(blinkPath.constData(), &seen), 0);
        EXPECT_EQ(b.send(QStringLiteral("open\tRover")), QStringLiteral("= 1 ro=0"));
        for (const char* theirs : {"them-aa", "them-bb"}) {
            b.send(QStringLiteral("title\tsub\tBlink\t") + QLatin1String(theirs));
            EXPECT_EQ(b.send(QStringLiteral("save")), QStringLiteral("= 1"));
        }
        const QByteArray theirs = readFile(sub("Blink"));
        ASSERT_EQ(theirs.size(), qsizetype(seen.st_size));
        const struct timespec back[2] = {{seen.st_atim.tv_sec, 0}, {seen.st_mtim.tv_sec, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, blinkPath.constData(), back, 0), 0);
        a.send(QStringLiteral("title\tsub\tBlink\tmine-xx"));
        const QString answer = a.send(QStringLiteral("save"));
        ASSERT_ANSWERS(a);
        ASSERT_ANSWERS(b);
        EXPECT_TRUE(answer.startsWith(QStringLiteral("= 0 | The file %1 has changed on disk").arg(sub("Blink"))))
            << answer.toStdString();
        EXPECT_TRUE(answer.contains(QStringLiteral("The file %1 was kept as it is on disk").arg(sub("Blink"))));
        EXPECT_EQ(readFile(sub("Blink")), theirs);
    }
}

// While this copy's question about one sub is up, the other copy saves the
// second: the answer Yes replaces the first only, and the second is asked
// about as it is reached; No keeps it.
TEST_F(TwoCopies, AFileChangedWhileTheQuestionIsUpIsAskedAboutToo)
{
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        Copy a(data), b(data);
        a.send(QStringLiteral("interactive"));
        EXPECT_EQ(a.send(QStringLiteral("open\tRobot")), QStringLiteral("= 1 ro=0"));
        EXPECT_EQ(b.send(QStringLiteral("open\tRover")), QStringLiteral("= 1 ro=0"));
        b.send(QStringLiteral("title\tsub\tBlink\tb-first %1").arg(round));
        EXPECT_EQ(b.send(QStringLiteral("save")), QStringLiteral("= 1"));
        a.send(QStringLiteral("title\tsub\tBlink\ta-blink %1").arg(round));
        a.send(QStringLiteral("title\tsub\tBeep twice\ta-beep %1").arg(round));
        const QString question = a.send(QStringLiteral("save"));
        ASSERT_EQ(question, QStringLiteral("? The file %1 has changed on disk since it was opened or saved here, "
                                           "maybe by another copy of the program. Replace it with the version "
                                           "here? No keeps the file on disk as it is.")
                                .arg(sub("Blink")));
        b.send(QStringLiteral("title\tsub\tBeep twice\tb-second %1").arg(round));
        EXPECT_EQ(b.send(QStringLiteral("save")), QStringLiteral("= 1"));
        const QByteArray theirs = readFile(sub("Beep twice"));
        a.write(QStringLiteral("yes"));
        EXPECT_EQ(a.next(), QStringLiteral("? The file %1 has changed on disk since it was opened or saved here, "
                                           "maybe by another copy of the program. Replace it with the version "
                                           "here? No keeps the file on disk as it is.")
                                .arg(sub("Beep twice")));
        a.write(QStringLiteral("no"));
        const QString answer = a.next();
        ASSERT_ANSWERS(a);
        ASSERT_ANSWERS(b);
        EXPECT_TRUE(answer.startsWith(QStringLiteral("= 0 |"))) << answer.toStdString();
        EXPECT_TRUE(answer.contains(QStringLiteral("The file %1 was kept as it is on disk").arg(sub("Beep twice"))));
        EXPECT_TRUE(titleLine(readFile(sub("Blink"))).contains(QStringLiteral("a-blink %1").arg(round).toLatin1()));
        EXPECT_EQ(readFile(sub("Beep twice")), theirs);
    }
}

// One copy opens the project while the other saves a sub it shares, again
// and again: what the opening copy holds is what it read, so a later save of
// the sub asks exactly when the disk holds something else, and a save that
// leaves the sub alone never writes it.
TEST_F(TwoCopies, WhatAnOpeningReadIsWhatItKnows)
{
    Copy a(data), b(data);
    EXPECT_EQ(b.send(QStringLiteral("open\tRover")), QStringLiteral("= 1 ro=0"));
    for (int round = 0; round < 3 * kRounds; ++round) {
        SCOPED_TRACE(round);
        // The other copy's saves are under way while this one opens.
        for (int save = 0; save < 3; ++save) {
            b.write(QStringLiteral("title\tsub\tBlink\tb-%1-%2").arg(round).arg(save));
            b.write(QStringLiteral("save"));
        }
        EXPECT_EQ(a.send(QStringLiteral("open\tRobot")), QStringLiteral("= 1 ro=0"));
        for (int reply = 0; reply < 6; ++reply) {
            const QString answer = b.next();
            EXPECT_EQ(answer, QStringLiteral("= 1")) << answer.toStdString();
        }
        ASSERT_ANSWERS(a);
        ASSERT_ANSWERS(b);
        const QString read = a.send(QStringLiteral("show\tBlink")).mid(2);
        const QByteArray last = readFile(sub("Blink"));
        // A change elsewhere: the sub is neither asked about nor written.
        a.send(QStringLiteral("title\ttask\tDrive\tround %1").arg(round));
        EXPECT_EQ(a.send(QStringLiteral("save")), QStringLiteral("= 1"));
        EXPECT_EQ(readFile(sub("Blink")), last);
        // A change of the sub: asked about when the disk holds another text.
        a.send(QStringLiteral("title\tsub\tBlink\ta-%1").arg(round));
        const QString answer = a.send(QStringLiteral("save"));
        const bool sameAsRead = titleLine(last).contains(('"' + read + '"').toLatin1());
        if (sameAsRead) {
            EXPECT_EQ(answer, QStringLiteral("= 1"));
            EXPECT_TRUE(titleLine(readFile(sub("Blink"))).contains(QStringLiteral("a-%1").arg(round).toLatin1()));
            // The other copy would now rightly ask before it replaces this
            // copy's text: it opens its project again to carry on from it.
            b.send(QStringLiteral("close"));
            EXPECT_EQ(b.send(QStringLiteral("open\tRover")), QStringLiteral("= 1 ro=0"));
        } else {
            EXPECT_TRUE(answer.startsWith(QStringLiteral("= 0 | The file %1 has changed").arg(sub("Blink"))))
                << answer.toStdString();
            EXPECT_EQ(readFile(sub("Blink")), last);
        }
        a.send(QStringLiteral("close"));
    }
}

// Two copies make a new project of the same name at the same moment: one
// makes it, locked, with its own files; the other is refused naming the
// folder, and holds no lock there.
TEST_F(TwoCopies, ANewProjectOfTheSameNameIsMadeByOneCopy)
{
    Copy a(data), b(data);
    const QString pidA = a.send(QStringLiteral("pid")).mid(2);
    const QString pidB = b.send(QStringLiteral("pid")).mid(2);
    for (int round = 0; round < 3 * kRounds; ++round) {
        SCOPED_TRACE(round);
        const QString name = QStringLiteral("New%1").arg(round);
        EXPECT_EQ(a.send(QStringLiteral("new\t%1\tMain%1a").arg(name)), QStringLiteral("= 1"));
        EXPECT_EQ(b.send(QStringLiteral("new\t%1\tMain%1b").arg(name)), QStringLiteral("= 1"));
        a.write(QStringLiteral("save"));
        b.write(QStringLiteral("save"));
        const QString answers[2] = {a.next(), b.next()};
        ASSERT_ANSWERS(a);
        ASSERT_ANSWERS(b);
        const int winner = answers[0] == QLatin1String("= 1") ? 0 : 1;
        ASSERT_EQ(answers[winner], QStringLiteral("= 1")) << answers[1 - winner].toStdString();
        EXPECT_TRUE(answers[1 - winner].startsWith(QStringLiteral("= 0 |")));
        EXPECT_TRUE(answers[1 - winner].contains(name + QStringLiteral(".dir"))) << answers[1 - winner].toStdString();
        const QString folder = data + QStringLiteral("/Projects/") + name + QStringLiteral(".dir");
        const char side = winner == 0 ? 'a' : 'b';
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                  (QStringList{QStringLiteral(".quillomat.lock"), QStringLiteral("Main%1%2.tas").arg(name).arg(side),
                               name + QStringLiteral(".qmd")}));
        EXPECT_TRUE(readFile(folder + QLatin1Char('/') + name + QStringLiteral(".qmd"))
                        .contains(QStringLiteral("\"Main%1%2\"").arg(name).arg(side).toLatin1()));
        EXPECT_TRUE(readFile(folder + QStringLiteral("/.quillomat.lock")).startsWith((winner == 0 ? pidA : pidB).toLatin1()));
        a.send(QStringLiteral("close"));
        b.send(QStringLiteral("close"));
    }
}

// A lock no living copy holds (left empty by a copy killed as it made it),
// and two copies opening the project at the same moment: one takes it over
// and saves; the other opens the project read-only.
TEST_F(TwoCopies, AStaleLockIsTakenOverByOneCopy)
{
    Copy a(data), b(data);
    const QString lock = robot() + QStringLiteral("/.quillomat.lock");
    for (int round = 0; round < 3 * kRounds; ++round) {
        SCOPED_TRACE(round);
        // Empty, or naming a process of this computer that is gone.
        writeFile(lock, round % 2 ? QByteArray()
                                  : "4194999\ntwocopies_driver\n" + QSysInfo::machineHostName().toUtf8() + '\n');
        a.write(QStringLiteral("open\tRobot"));
        b.write(QStringLiteral("open\tRobot"));
        const QString answers[2] = {a.next(), b.next()};
        ASSERT_ANSWERS(a);
        ASSERT_ANSWERS(b);
        const int writer = answers[0] == QLatin1String("= 1 ro=0") ? 0 : 1;
        ASSERT_EQ(answers[writer], QStringLiteral("= 1 ro=0"));
        EXPECT_TRUE(answers[1 - writer].startsWith(QStringLiteral("= 1 ro=1 | The project Robot is open in another "
                                                                  "copy of the program")))
            << answers[1 - writer].toStdString();
        Copy& saver = writer == 0 ? a : b;
        saver.send(QStringLiteral("program\t%1").arg(round % 5));
        EXPECT_EQ(saver.send(QStringLiteral("save")), QStringLiteral("= 1"));
        a.send(QStringLiteral("close"));
        b.send(QStringLiteral("close"));
        EXPECT_FALSE(QFileInfo::exists(lock));
    }
}

// A copy killed, then the computer's name changed: its lock still names this
// computer by its ids, and the next copy takes it over. A lock of another
// computer (other ids) leaves the project read-only, naming that computer.
TEST_F(TwoCopies, AStaleLockOfThisComputerUnderItsOldName)
{
    const QString lock = robot() + QStringLiteral("/.quillomat.lock");
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        {
            Copy a(data);
            a.send(QStringLiteral("host\told-name-%1").arg(round));
            EXPECT_EQ(a.send(QStringLiteral("open\tRobot")), QStringLiteral("= 1 ro=0"));
            ASSERT_ANSWERS(a);
            a.kill();
        }
        ASSERT_TRUE(readFile(lock).contains(QStringLiteral("old-name-%1").arg(round).toLatin1()));
        Copy b(data);
        b.send(QStringLiteral("host\tnew-name"));
        EXPECT_EQ(b.send(QStringLiteral("open\tRobot")), QStringLiteral("= 1 ro=0"));
        b.send(QStringLiteral("program\t3"));
        EXPECT_EQ(b.send(QStringLiteral("save")), QStringLiteral("= 1"));
        b.send(QStringLiteral("close"));
        ASSERT_ANSWERS(b);
    }
    writeFile(lock, "4321\ntwocopies_driver\nlab7\nanother-machine\nanother-start\n");
    Copy c(data);
    const QString answer = c.send(QStringLiteral("open\tRobot"));
    EXPECT_TRUE(answer.startsWith(QStringLiteral("= 1 ro=1 | The project Robot is locked by a copy of the program on "
                                                 "the computer lab7")))
        << answer.toStdString();
}

// The project's folder and the Subs folder swapped for links out of the data
// folder while a save writes: the rest of the save goes into the folders it
// opened, or is refused naming the folder; nothing lands outside. A copy
// killed part way through a write leaves its new file, which the next
// opening removes.
TEST_F(TwoCopies, FoldersSwappedMidSaveSendNothingOutside)
{
    const QString subs = data + QStringLiteral("/Subs");
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const char* pausedAt[] = {"Drive.tas", "Blink.sub", "Robot.qmd"};
        const QString paused = QLatin1String(pausedAt[round % 3]);
        {
            Copy a(data);
            EXPECT_EQ(a.send(QStringLiteral("open\tRobot")), QStringLiteral("= 1 ro=0"));
            a.send(QStringLiteral("title\ttask\tDrive\tswap %1").arg(round));
            a.send(QStringLiteral("title\tsub\tBlink\tswap %1").arg(round));
            a.send(QStringLiteral("program\t%1").arg(round % 5));
            a.send(QStringLiteral("pause\t") + paused);
            const QString writing = a.send(QStringLiteral("save"));
            ASSERT_TRUE(writing.startsWith(QStringLiteral("! ")) && writing.endsWith(paused)) << writing.toStdString();
            ASSERT_TRUE(QDir().rename(robot(), robot() + QStringLiteral(".old")));
            ASSERT_TRUE(QFile::link(outside, robot()));
            ASSERT_TRUE(QDir().rename(subs, subs + QStringLiteral(".old")));
            ASSERT_TRUE(QFile::link(outside, subs));
            a.write(QStringLiteral("go"));
            const QString answer = a.next();
            ASSERT_ANSWERS(a);
            if (answer != QLatin1String("= 1"))
                EXPECT_TRUE(answer.contains(QStringLiteral("Subs")) || answer.contains(QStringLiteral("Robot.dir")))
                    << answer.toStdString();
            // What was written went into the folders as they were opened.
            EXPECT_TRUE(titleLine(readFile(robot() + QStringLiteral(".old/Drive.tas")))
                            .contains(QStringLiteral("swap %1").arg(round).toLatin1()));
            EXPECT_EQ(filesUnder(outside), outsideBefore);
            ASSERT_TRUE(QFile::remove(robot()));
            ASSERT_TRUE(QFile::remove(subs));
            ASSERT_TRUE(QDir().rename(robot() + QStringLiteral(".old"), robot()));
            ASSERT_TRUE(QDir().rename(subs + QStringLiteral(".old"), subs));
            a.send(QStringLiteral("close"));
        }
        // Killed while it writes: its new file stays behind, no longer held.
        {
            Copy a(data);
            EXPECT_EQ(a.send(QStringLiteral("open\tRobot")), QStringLiteral("= 1 ro=0"));
            a.send(QStringLiteral("title\ttask\tDrive\tkilled %1").arg(round));
            a.send(QStringLiteral("title\tsub\tBlink\tkilled %1").arg(round));
            a.send(QStringLiteral("program\t%1").arg((round + 2) % 5));
            a.send(QStringLiteral("pause\t") + paused);
            ASSERT_TRUE(a.send(QStringLiteral("save")).startsWith(QStringLiteral("! ")));
            a.kill();
        }
        const QString folder = paused.endsWith(QLatin1String(".sub")) ? subs : robot();
        ASSERT_EQ(leftovers(folder).size(), 1);
        Copy b(data);
        EXPECT_EQ(b.send(QStringLiteral("open\tRobot")), QStringLiteral("= 1 ro=0"));
        ASSERT_ANSWERS(b);
        EXPECT_EQ(leftovers(robot()), QStringList());
        EXPECT_EQ(leftovers(subs), QStringList());
        b.send(QStringLiteral("close"));
    }
}

// The settings file swapped while a setting is saved, for a FIFO or a link
// out of its folder: the save opens nothing of it and never hangs, says the
// file can't be used naming it, and keeps the setting for the run.
TEST_F(TwoCopies, TheSettingsSwappedMidSave)
{
    const QString conf = tmp.path() + QStringLiteral("/config/Quillomat.conf");
    QDir().mkpath(tmp.path() + QStringLiteral("/config"));
    const std::function<void()> swaps[] = {
        [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(conf).constData(), 0600), 0); },
        [&] { ASSERT_TRUE(QFile::link(outside + QStringLiteral("/keep"), conf)); },
    };
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        QFile::remove(conf);
        Copy a(data), b(data);
        a.send(QStringLiteral("settings\t") + conf);
        b.send(QStringLiteral("settings\t") + conf);
        EXPECT_EQ(a.send(QStringLiteral("set\tPrefs\tPace\t1")), QStringLiteral("= 1"));
        EXPECT_EQ(b.send(QStringLiteral("set\tPrefs\tStep\t2")), QStringLiteral("= 1"));
        // Both copies' settings are in the file: neither save lost the other's.
        const QByteArray both = readFile(conf);
        EXPECT_TRUE(both.contains("Pace=1") && both.contains("Step=2")) << both.toStdString();
        a.send(QStringLiteral("pause\tQuillomat.conf"));
        const QString writing = a.send(QStringLiteral("set\tPrefs\tPace\t3"));
        ASSERT_TRUE(writing.startsWith(QStringLiteral("! "))) << writing.toStdString();
        ASSERT_TRUE(QFile::remove(conf));
        swaps[round % 2]();
        a.write(QStringLiteral("go"));
        const QString answer = a.next();
        ASSERT_ANSWERS(a);
        EXPECT_TRUE(answer.startsWith(QStringLiteral("= 1 | The settings file %1 can't be used").arg(conf)))
            << answer.toStdString();
        EXPECT_TRUE(answer.contains(QStringLiteral("Quillomat.conf")));
        EXPECT_EQ(a.send(QStringLiteral("get\tPrefs\tPace")), QStringLiteral("= 3"));
        ASSERT_TRUE(QFile::remove(conf));
    }
}

}  // namespace
