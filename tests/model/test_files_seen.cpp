// Which of the project's files a save writes: those whose text, as this copy
// makes it, changed since it read them, whichever way the change came; the
// others stay as they are on disk, however another editor wrote them.
#include "test_files_support.h"

#include "model/ProjectFile.h"

#include <QDirIterator>

#include <functional>

using namespace filetest;

namespace {

class FilesSeenTest : public FileTest {
protected:
    // Every file below the data folder, by its path there.
    QMap<QString, QByteArray> files() const
    {
        QMap<QString, QByteArray> all;
        QDirIterator it(folder(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            all.insert(QDir(folder()).relativeFilePath(path), readFile(path));
        }
        return all;
    }
};

TEST_F(FilesSeenTest, ASaveWritesOnlyTheFilesWhoseTextChangedHere)
{
    struct Case {
        const char* name;
        std::function<void()> edit;
        QStringList written;
    };
    const Case cases[] = {
        {"nothing", [] {}, {}},
        {"a task's title",
         [] {
             App().TaskList().Item(QStringLiteral("Drive"))->mTitle = QStringLiteral("changed");
             App().TaskList().Item(QStringLiteral("Drive"))->Dirty = True;
         },
         {QStringLiteral("Projects/Robot.dir/Drive.tas")}},
        // The changed flag is not what tells a change.
        {"a sub's title, its changed flag left unset",
         [] { App().SubList().Item(QStringLiteral("Blink"))->mTitle = QStringLiteral("changed"); },
         {QStringLiteral("Subs/Blink.sub")}},
        {"the program slot", [] { App().SetProgramNumber(3); }, {QStringLiteral("Projects/Robot.dir/Robot.qmd")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetApp();
        App().Presenter = &presenter;
        windows.Install();
        App().DataFolder = folder();
        App().SetProjectName(QStringLiteral("Robot"));
        copyTree(fixtureFolder(), folder());
        // Every file of the project as another editor wrote it.
        for (auto [path, bytes] : files().asKeyValueRange())
            writeFile(folder() + QLatin1Char('/') + path, inAnotherEditorsForm(bytes));
        App().ProjectAction = 1;
        ASSERT_TRUE(OpenProject());
        const QMap<QString, QByteArray> before = files();
        presenter.shown.clear();
        c.edit();
        EXPECT_TRUE(SaveProject());
        EXPECT_EQ(messages(), QStringList());
        QStringList written;
        const QMap<QString, QByteArray> after = files();
        for (auto [path, bytes] : after.asKeyValueRange())
            if (before.value(path) != bytes)
                written.append(path);
        EXPECT_EQ(written, c.written);
        // A file written is in the program's own form.
        for (const QString& path : std::as_const(written))
            EXPECT_TRUE(after.value(path).endsWith("\r\n")) << path.toStdString();
    }
}

}  // namespace
