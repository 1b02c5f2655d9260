// What a save of one copy writes while another copy works on the same data
// folder (tests/model/TwoCopies.h): only the files this copy changed, and a
// new module's file never over another's.
#include "TwoCopies.h"

using namespace filetest;
using namespace twocopies;

namespace {

// Projects Robot and Rover share the sub Blink; Rover's copy changes only
// its task Drive and saves. The sub's file is left exactly as it is on disk,
// never asked about, however it is written: numbered otherwise (Rover lists
// its subs in another order, and the sub's number is in its file), or in
// another editor's form; with or without Robot's copy saving a change of it
// meanwhile (in every other round at the same moment as Rover's save). A
// change Rover's copy then makes of the sub itself is still saved, or asked
// about where Robot's copy changed it.
TEST_F(TwoCopies, ASubThisCopyDidNotChangeIsLeftAsItIsOnDisk)
{
    struct Row {
        const char* name;
        bool otherOrder;   // Rover numbers Blink 2, Robot 1
        bool otherEditor;  // Blink.sub in another editor's form
        bool editMeanwhile;
    };
    const Row rows[] = {
        {"numbered otherwise", true, false, false},
        {"numbered otherwise, saved by the other copy meanwhile", true, false, true},
        {"another editor's form", false, true, false},
        {"another editor's form, saved by the other copy meanwhile", false, true, true},
        {"both", true, true, false},
    };
    const QString rover = data + QStringLiteral("/Projects/Rover.dir");
    const QByteArray roverProject = readFile(rover + QStringLiteral("/Rover.qmd"));
    const QByteArray blink = readFile(sub("Blink"));
    ASSERT_TRUE(roverProject.contains("\"Blink\",1\r\n\"Beep twice\",2\r\n"));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (int round = 0; round < kRounds; ++round) {
            SCOPED_TRACE(round);
            QByteArray project = roverProject;
            if (row.otherOrder)
                project.replace("\"Blink\",1\r\n\"Beep twice\",2\r\n", "\"Beep twice\",1\r\n\"Blink\",2\r\n");
            writeFile(rover + QStringLiteral("/Rover.qmd"), project);
            QByteArray onDisk = row.otherEditor ? inAnotherEditorsForm(blink) : blink;
            writeFile(sub("Blink"), onDisk);

            Copy a(data), b(data);
            EXPECT_EQ(b.send(QStringLiteral("open\tRover")), QStringLiteral("= 1 ro=0"));
            EXPECT_EQ(b.send(QStringLiteral("show\tBlink")), QStringLiteral("= Blink the lamp"));
            EXPECT_EQ(a.send(QStringLiteral("open\tRobot")), QStringLiteral("= 1 ro=0"));
            const QString mine = QStringLiteral("rover %1").arg(round);
            b.send(QStringLiteral("title\ttask\tDrive\t") + mine);
            if (row.editMeanwhile) {
                const QString theirs = QStringLiteral("robot %1").arg(round);
                a.send(QStringLiteral("title\tsub\tBlink\t") + theirs);
                // Robot's copy writes the sub as it makes it, numbered 1.
                onDisk = QByteArray(blink).replace("Blink the lamp", theirs.toLatin1());
                if (round % 2) {
                    a.write(QStringLiteral("save"));
                    b.write(QStringLiteral("save"));
                    EXPECT_EQ(a.next(), QStringLiteral("= 1"));
                    EXPECT_EQ(b.next(), QStringLiteral("= 1"));
                } else {
                    EXPECT_EQ(a.send(QStringLiteral("save")), QStringLiteral("= 1"));
                    EXPECT_EQ(b.send(QStringLiteral("save")), QStringLiteral("= 1"));  // no question, no message
                }
            } else {
                EXPECT_EQ(b.send(QStringLiteral("save")), QStringLiteral("= 1"));
            }
            ASSERT_ANSWERS(a);
            ASSERT_ANSWERS(b);
            EXPECT_EQ(readFile(sub("Blink")), onDisk);
            EXPECT_TRUE(titleLine(readFile(rover + QStringLiteral("/Drive.tas"))).contains(mine.toLatin1()));

            b.send(QStringLiteral("title\tsub\tBlink\t") + mine);
            const QString answer = b.send(QStringLiteral("save"));
            if (row.editMeanwhile) {
                EXPECT_TRUE(answer.startsWith(QStringLiteral("= 0 | The file %1 has changed on disk").arg(sub("Blink"))))
                    << answer.toStdString();
                EXPECT_EQ(readFile(sub("Blink")), onDisk);
            } else {
                EXPECT_EQ(answer, QStringLiteral("= 1"));
                EXPECT_TRUE(titleLine(readFile(sub("Blink"))).contains(mine.toLatin1()));
            }
            ASSERT_ANSWERS(b);
        }
    }
}

// Each copy adds a new module of one name, free in both when added. The
// file of the copy that saves first stays: the other is asked about it as
// about a file changed on disk, keeps it with No (saying so, and failing,
// the rest of its project saved and the project still changed) and replaces
// it only with Yes. The same for a task file put into the project's folder
// by hand after the task was added.
TEST_F(TwoCopies, ANewModuleNeverLandsOnAnotherCopysFileOfItsName)
{
    struct Row {
        const char* name;
        const char* kind;  // of the module added
        bool atOnce;       // both copies save at the same moment, each answering the question
        bool byHand;       // the other file is put there by hand, not by a copy
        int rounds;
    };
    const Row rows[] = {
        {"sub, saved by the other copy first", "sub", false, false, kRounds},
        {"sub, both saving at once", "sub", true, false, 3 * kRounds},
        {"task file put there by hand", "task", false, true, kRounds},
    };
    const QString robotProject = robot() + QStringLiteral("/Robot.qmd");
    const QString roverProject = data + QStringLiteral("/Projects/Rover.dir/Rover.qmd");
    const QByteArray robotBefore = readFile(robotProject);
    const QByteArray roverBefore = readFile(roverProject);
    Copy a(data), b(data);
    a.send(QStringLiteral("interactive"));
    b.send(QStringLiteral("interactive"));
    int made = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const bool isSub = QLatin1String(row.kind) == QLatin1String("sub");
        for (int round = 0; round < row.rounds; ++round) {
            SCOPED_TRACE(round);
            writeFile(robotProject, robotBefore);
            writeFile(roverProject, roverBefore);
            const QString name = QStringLiteral("Twin%1").arg(made++);
            const QString path = isSub ? data + QStringLiteral("/Subs/") + name + QStringLiteral(".sub")
                                       : robot() + QLatin1Char('/') + name + QStringLiteral(".tas");
            const QString question = QStringLiteral("? The file %1 has changed on disk").arg(path);
            const QString kept = QStringLiteral("The file %1 was kept as it is on disk").arg(path);
            EXPECT_EQ(a.send(QStringLiteral("open\tRobot")), QStringLiteral("= 1 ro=0"));
            EXPECT_EQ(a.send(QStringLiteral("add\t%1\t%2").arg(QLatin1String(row.kind), name)), QStringLiteral("= 1"));
            a.send(QStringLiteral("title\t%1\t%2\tfrom a").arg(QLatin1String(row.kind), name));
            Copy* loser = &a;
            QString answer;
            if (row.byHand) {
                writeFile(path, "1,1,1,\"by hand\"\r\n");
                answer = a.send(QStringLiteral("save"));
            } else {
                EXPECT_EQ(b.send(QStringLiteral("open\tRover")), QStringLiteral("= 1 ro=0"));
                EXPECT_EQ(b.send(QStringLiteral("add\tsub\t") + name), QStringLiteral("= 1"));
                b.send(QStringLiteral("title\tsub\t%1\tfrom b").arg(name));
                if (row.atOnce) {
                    a.write(QStringLiteral("save"));
                    b.write(QStringLiteral("save"));
                    const QString answers[2] = {a.next(), b.next()};
                    const int lost = answers[0].startsWith(QStringLiteral("? ")) ? 0 : 1;
                    EXPECT_EQ(answers[1 - lost], QStringLiteral("= 1")) << answers[lost].toStdString();
                    loser = lost == 0 ? &a : &b;
                    answer = answers[lost];
                } else {
                    EXPECT_EQ(b.send(QStringLiteral("save")), QStringLiteral("= 1"));
                    answer = a.send(QStringLiteral("save"));
                }
            }
            ASSERT_ANSWERS(a);
            ASSERT_ANSWERS(b);
            ASSERT_TRUE(answer.startsWith(question)) << answer.toStdString();
            const QByteArray other = readFile(path);
            // In the race, every other round the user says Yes.
            const bool replace = row.atOnce && round % 2 == 1;
            loser->write(QLatin1String(replace ? "yes" : "no"));
            const QString end = loser->next();
            ASSERT_ANSWERS(*loser);
            if (replace) {
                EXPECT_TRUE(end.startsWith(QStringLiteral("= 1 | The file")) && !end.contains(kept)) << end.toStdString();
                EXPECT_TRUE(titleLine(readFile(path)).contains(loser == &a ? "from a" : "from b"));
                EXPECT_EQ(loser->send(QStringLiteral("changed")), QStringLiteral("= 0"));
            } else {
                EXPECT_TRUE(end.startsWith(QStringLiteral("= 0 |")) && end.contains(kept)) << end.toStdString();
                const QString project = loser == &a ? QStringLiteral("Robot") : QStringLiteral("Rover");
                EXPECT_TRUE(end.contains(QStringLiteral("The rest of the project %1 is saved.").arg(project)))
                    << end.toStdString();
                EXPECT_EQ(readFile(path), other);
                EXPECT_EQ(loser->send(QStringLiteral("changed")), QStringLiteral("= 1"));
            }
            a.send(QStringLiteral("close"));
            b.send(QStringLiteral("close"));
        }
    }
}

}  // namespace
