// The state's end with a project open: the lock goes first, and nothing that
// is destroyed with the state, or after it, reaches the state.
#include "test_files_support.h"

#include "model/ProjectFile.h"
#include "model/ProjectLock.h"

#include <QFileInfo>

using namespace filetest;

namespace {

class StateEndTest : public FileTest {
protected:
    void SetUp() override
    {
        FileTest::SetUp();
        copyTree(fixtureFolder(), folder());
        // The data folder's text is the state's alone, as the program's is:
        // freed with the state, so that a read of it afterwards is caught.
        const QString path = folder();
        App().DataFolder = QString(path.constData(), path.size());
        App().ProjectAction = 1;
    }

    QString lockFile() const { return projectFolder() + QStringLiteral("/.quillomat.lock"); }
};

// However the state ends (ResetApp between tests, EndApp at the program's
// end), the open project's lock file goes with it, before anything else of
// the state: also while another holder keeps the lock object past the state,
// whose end afterwards reaches nothing; and with nobody else holding it, when
// the lock is destroyed with the state, after the state's data folder.
TEST_F(StateEndTest, TheLockGoesFirstAndItsLastHolderReachesNothing)
{
    const struct {
        const char* how;
        void (*end)();
        bool keep;  // another holder keeps the lock object
    } ends[] = {
        {"ResetApp", [] { ResetApp(); }, false},
        {"ResetApp, the lock kept", [] { ResetApp(); }, true},
        {"EndApp", [] { EndApp(); }, false},
        {"EndApp, the lock kept", [] { EndApp(); }, true},
    };
    for (const auto& e : ends) {
        SCOPED_TRACE(e.how);
        AppState& app = App();
        app.Presenter = &presenter;
        app.DataFolder = QString(folder().constData(), folder().size());
        app.SetProjectName(QStringLiteral("Robot"));
        app.ProjectAction = 1;
        ASSERT_TRUE(OpenProject());
        ASSERT_TRUE(QFileInfo::exists(lockFile()));
        std::shared_ptr<ProjectFolderLock> kept = e.keep ? app.ProjectLock : nullptr;
        e.end();
        EXPECT_FALSE(QFileInfo::exists(lockFile()));
        // Another copy's lock made at its place since is not this copy's.
        writeFile(lockFile(), "1\nquillomat\nelsewhere\n");
        kept.reset();
        EXPECT_TRUE(QFileInfo::exists(lockFile()));
        QFile::remove(lockFile());
        // A fresh state follows: nothing of the project before.
        EXPECT_FALSE(App().ProjectLock);
        EXPECT_EQ(App().TaskList().Count(), 0);
    }
}

}  // namespace
