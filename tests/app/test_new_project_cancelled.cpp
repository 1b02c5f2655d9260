// A new project cancelled at its first task leaves everything as it was: with
// a project open, the main window's caption, the explorer's title and
// project node, its modules and the editor the user worked in, also after a
// save; at the start, the main window behind the open/new dialog that comes
// back shows no project at all. The dialogs are the real ones, answered with
// the keys by a timer as a user answers them.
#include "ProgramFixture.h"

#include "desktop/frmDeskTop.h"
#include "model/ProjectFile.h"
#include "shell/OpenDialog.h"
#include "support/TestFiles.h"
#include "views/ExplorerWindow.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QWindow>

#include <functional>

namespace {

// What the main window shows of the open project.
struct Shown {
    std::string caption;   // the main window's
    std::string explorer;  // the explorer's title and project node, "" without an explorer
    std::string modules;   // the explorer's task and sub nodes
};

std::ostream& operator<<(std::ostream& os, const Shown& s)
{
    return os << '"' << s.caption << "\" explorer \"" << s.explorer << "\" [" << s.modules << ']';
}

bool operator==(const Shown& a, const Shown& b)
{
    return a.caption == b.caption && a.explorer == b.explorer && a.modules == b.modules;
}

class NewProjectCancelled : public ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        const ShellOperations real = ShellOperations::Defaults();
        main->Ops.OpenProject = real.OpenProject;
        main->Ops.SaveProject = real.SaveProject;
        for (const char* file : {"Rover.qmd", "Go.tas"})
            copyIn(QStringLiteral("Projects/Rover.dir/") + QString::fromLatin1(file));
        QObject::connect(&mAnswerer, &QTimer::timeout, [this] { answer(); });
        mAnswerer.start(0);
    }

    void copyIn(const QString& relative)
    {
        QFile source(QStringLiteral(QM_TEST_DATA "/../app/data/") + relative);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly)) << relative.toStdString();
        writeFile(App().DataFolder + QLatin1Char('/') + relative, source.readAll());
    }

    // Each open/new dialog shown is answered by the next step, which sees the
    // dialog; what the main window shows behind it is noted as it comes.
    using Answer = std::function<void(frmOpen&)>;
    void answer()
    {
        auto* d = qobject_cast<frmOpen*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible() || mAnswering)
            return;
        mAnswering = true;
        tabs << d->SSTab1->tabText(0);
        behind << Now();
        if (mAnswers.isEmpty()) {
            ADD_FAILURE() << "an open/new dialog nobody expected: " << d->SSTab1->tabText(0).toStdString();
            QTest::keyClick(d->windowHandle(), Qt::Key_Escape);
        } else {
            mAnswers.takeFirst()(*d);
        }
        mAnswering = false;
    }

    // The user types a new project's name and presses Enter.
    static Answer NewProject(const char* name)
    {
        return [name](frmOpen& d) {
            d.txtProjName->setFocus(Qt::MouseFocusReason);
            QTest::keyClicks(d.txtProjName, QString::fromLatin1(name));
            QTest::keyClick(d.windowHandle(), Qt::Key_Return);
        };
    }
    static Answer Cancel()
    {
        return [](frmOpen& d) { QTest::keyClick(d.windowHandle(), Qt::Key_Escape); };
    }

    Shown Now() const
    {
        Shown s{main->windowTitle().toStdString(), "", ""};
        frmProjExp* explorer = ExplorerWindow();
        if (explorer && explorer->SubWindow() && explorer->SubWindow()->isVisible()) {
            const QTreeWidgetItem* root = explorer->TVExp->topLevelItem(0);
            s.explorer = (explorer->SubWindow()->windowTitle() + QLatin1Char('/') +
                          (root ? root->text(0) : QStringLiteral("?")))
                             .toStdString();
            QStringList modules;
            for (int i = 0; root && i < root->childCount(); ++i)
                for (int j = 0; j < root->child(i)->childCount(); ++j)
                    modules << root->child(i)->text(0) + QLatin1Char('/') + root->child(i)->child(j)->text(0);
            s.modules = modules.join(QLatin1Char(' ')).toStdString();
        }
        return s;
    }

    void ClickToolbar(const char* key)
    {
        QWidget* button = main->TB1()->widgetForAction(main->TB1Button(QString::fromLatin1(key)));
        ASSERT_NE(button, nullptr) << key;
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        Flush();
    }

    QList<Answer> mAnswers;
    QStringList tabs;     // the first tab's caption of each dialog shown
    QList<Shown> behind;  // what the main window showed behind each
    QTimer mAnswerer;
    bool mAnswering = false;
};

}  // namespace

TEST_F(NewProjectCancelled, WithAProjectOpenEverythingStaysAsItWas)
{
    TakeProjectChoice({false, QStringLiteral("Rover"), 1});
    main->resize(1000, 700);
    main->show();
    main->activateWindow();
    ASSERT_TRUE(main->OpenProject());
    Flush();
    const Shown rover{"RCX programming - Rover", "Rover/Rover", "Task/Go"};
    ASSERT_EQ(Now(), rover);
    auto* go = dynamic_cast<frmDeskTop*>(main->ActiveDeskTop());
    ASSERT_NE(go, nullptr);
    ASSERT_EQ(go->Caption(), QStringLiteral("Go"));
    ASSERT_EQ(main->MdiArea()->activeSubWindow(), go->SubWindow());

    mAnswers = {NewProject("con"), Cancel()};
    ClickToolbar("OPEN");
    EXPECT_EQ(tabs, (QStringList{"New project", "New task"}));
    // While its first task is asked for, the new project shows.
    ASSERT_EQ(behind.size(), 2);
    EXPECT_EQ(behind[1], (Shown{"RCX programming - con", "con/con", ""}));
    EXPECT_EQ(Now(), rover);
    EXPECT_EQ(main->MdiArea()->activeSubWindow(), go->SubWindow());
    EXPECT_FALSE(QDir(App().DataFolder + QStringLiteral("/Projects/con.dir")).exists());

    // A save names the project as it is, and leaves the explorer so.
    go->setTitleText(QStringLiteral("changed"));
    App().SetSetupDirty(True);
    ClickToolbar("SAVE");
    EXPECT_EQ(Now(), rover);
    EXPECT_TRUE(QFile::exists(App().DataFolder + QStringLiteral("/Projects/Rover.dir/Rover.qmd")));
    EXPECT_FALSE(QDir(App().DataFolder + QStringLiteral("/Projects/con.dir")).exists());
}

TEST_F(NewProjectCancelled, AtTheStartTheMainWindowBehindTheDialogShowsNoProject)
{
    // The start's open/new dialog chose a new project "con".
    TakeProjectChoice({false, QStringLiteral("con"), 2});
    mAnswers = {Cancel(), Cancel()};
    EXPECT_FALSE(main->MDIForm_Load());
    EXPECT_EQ(tabs, (QStringList{"New task", "New project"}));
    ASSERT_EQ(behind.size(), 2);
    EXPECT_EQ(behind[1], (Shown{"Programing RCX", "", ""}));
    EXPECT_FALSE(QDir(App().DataFolder + QStringLiteral("/Projects/con.dir")).exists());
}

// Where the dialog that comes back at the start names a project that opens,
// the main window shows that one.
TEST_F(NewProjectCancelled, AtTheStartAProjectChosenAfterTheCancelOpens)
{
    TakeProjectChoice({false, QStringLiteral("con"), 2});
    mAnswers = {Cancel(), [](frmOpen& d) {
                    d.SSTab1->setCurrentIndex(1);
                    const auto items = d.LV1->findItems(QStringLiteral("Rover"), Qt::MatchExactly);
                    ASSERT_EQ(items.size(), 1);
                    d.LV1->setCurrentItem(items[0]);
                    QTest::mouseClick(d.LV1->viewport(), Qt::LeftButton, Qt::NoModifier,
                                      d.LV1->visualItemRect(items[0]).center());
                    QTest::mouseClick(d.cmdOk[0], Qt::LeftButton);
                }};
    EXPECT_TRUE(main->MDIForm_Load());
    Flush();
    EXPECT_EQ(Now(), (Shown{"RCX programming - Rover", "Rover/Rover", "Task/Go"}));
}
