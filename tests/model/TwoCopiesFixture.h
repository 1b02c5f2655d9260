#pragma once
// Two copies of the program against one data folder, each a process of its
// own (tests/driver/TwoCopiesDriver.cpp), driven through their pipes: the
// copy, and the fixture of a data folder with the projects Robot and Rover
// (which share the subs) and a folder outside it that nothing may reach.
#include "test_files_support.h"

#include <QProcess>
#include <QTemporaryDir>

namespace filetest {

inline constexpr int kRounds = 8;
// The longest a copy may take to answer before it counts as hung: far
// beyond any answer's need, so that a slow machine never fails a row.
inline constexpr int kHungAfterMs = 120000;

// A copy of the program, driven through its standard input.
class Copy {
public:
    explicit Copy(const QString& data)
    {
        mProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        mProcess.start(QStringLiteral(QM_TWO_COPIES_DRIVER), {});
        started = mProcess.waitForStarted(kHungAfterMs);
        if (started)
            send(QStringLiteral("data\t") + data);
    }
    ~Copy()
    {
        if (mProcess.state() == QProcess::NotRunning)
            return;
        write(QStringLiteral("quit"));
        if (!mProcess.waitForFinished(kHungAfterMs))
            mProcess.kill();
        mProcess.waitForFinished();
    }

    // A command and its answer ("= ..."), or the question or paused write it
    // came to ("? ...", "! ...").
    QString send(const QString& command)
    {
        write(command);
        return next();
    }
    void write(const QString& line)
    {
        mProcess.write((line + QLatin1Char('\n')).toUtf8());
        mProcess.waitForBytesWritten(kHungAfterMs);
    }
    QString next()
    {
        while (!mProcess.canReadLine()) {
            if (!mProcess.waitForReadyRead(kHungAfterMs)) {
                hung = true;
                return QStringLiteral("<no answer>");
            }
        }
        return QString::fromUtf8(mProcess.readLine()).trimmed();
    }
    void kill()
    {
        mProcess.kill();
        mProcess.waitForFinished();
    }
    qint64 pid() const { return mProcess.processId(); }

    bool started = false;
    bool hung = false;

private:
    QProcess mProcess;
};

inline QByteArray titleLine(const QByteArray& file) { return file.left(file.indexOf("\r\n")); }

class TwoCopies : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid() && outsideDir.isValid());
        data = tmp.path() + QStringLiteral("/data");
        outside = outsideDir.path();
        copyTree(fixtureFolder(), data);
        // A second project, Rover, that shares the subs with Robot.
        const QString rover = data + QStringLiteral("/Projects/Rover.dir");
        QDir().mkpath(rover);
        for (const QString& f : QDir(robot()).entryList(QDir::Files))
            QFile::copy(robot() + QLatin1Char('/') + f,
                        rover + QLatin1Char('/') + (f == QLatin1String("Robot.qmd") ? QStringLiteral("Rover.qmd") : f));
        writeFile(outside + QStringLiteral("/keep"), "outside\n");
        outsideBefore = filesUnder(outside);
    }
    void TearDown() override
    {
        // Nothing was ever written outside the data folder.
        EXPECT_EQ(filesUnder(outside), outsideBefore);
    }

    QString robot() const { return data + QStringLiteral("/Projects/Robot.dir"); }
    QString sub(const char* name) const { return data + QStringLiteral("/Subs/") + QLatin1String(name) + ".sub"; }
    QString task(const char* name) const { return robot() + QLatin1Char('/') + QLatin1String(name) + ".tas"; }

    static QMap<QString, QByteArray> filesUnder(const QString& folder)
    {
        QMap<QString, QByteArray> files;
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            files.insert(path, readFile(path));
        }
        return files;
    }
    static QStringList leftovers(const QString& folder)
    {
        return QDir(folder).entryList({QStringLiteral(".qm-*")}, QDir::Files | QDir::Hidden | QDir::System);
    }

    QTemporaryDir tmp;
    QTemporaryDir outsideDir;
    QString data;
    QString outside;
    QMap<QString, QByteArray> outsideBefore;
};

#define ASSERT_ANSWERS(copy)                     \
    do {                                         \
        ASSERT_TRUE((copy).started);             \
        ASSERT_FALSE((copy).hung) << "no answer"; \
    } while (false)

}  // namespace filetest
