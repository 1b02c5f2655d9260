#pragma once
// Two copies of the program against one data folder, each a process of its
// own (tests/driver/TwoCopiesDriver.cpp), driven through their pipes: the
// copy, and the data folder the tests share (the project Robot of the test
// data, and Rover, a copy of it that shares its subs).
#include "copy_process.h"
#include "test_files_support.h"

#include <QProcess>
#include <QTemporaryDir>

namespace twocopies {

using namespace filetest;

constexpr int kRounds = 8;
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

}  // namespace twocopies
