// Tab and Shift+Tab walk an editor window's title strip and its grid: the
// check boxes, then the grid, and round again, each control reached showing
// its focus frame; Space then toggles the check box that has the focus. The
// keys go to the window as the window system hands them over, with a second
// editor window open beside it in the area, as the user has it.
#include "DeskTopFixture.h"

#include "model/NamedValues.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QTest>
#include <QWindow>

namespace {

class DeskTabTest : public DeskTopTest {
protected:
    void SetUp() override
    {
        DeskTopTest::SetUp();
        FillNameTables();
        BuildRcxObjects();
    }

    // A key press and release through the window system, to the focus.
    static void Key(Qt::Key key, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus->window()->windowHandle(), key, m);
        Flush();
    }

    // The window's controls by the names a user knows them by.
    static std::string NameOf(const frmDeskTop* f, const QWidget* w)
    {
        if (!w)
            return "nothing";
        if (w == chkTaskLoop(f))
            return "loop";
        if (w == chkStartOnStartup(f))
            return "start";
        if (w == txtTitle(f))
            return "title";
        if (w == picDeskTop(f) || picDeskTop(f)->isAncestorOf(w))
            return "grid";
        return "elsewhere: " + w->objectName().toStdString() + ' ' + w->metaObject()->className();
    }
};

struct Step {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    const char* focus;  // where the focus is after the key
};

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;

// Each walk starts with a click on "Task in loop" (a sub's "Sub in loop"),
// which toggles it once.
struct Walk {
    const char* name;
    bool sub;
    std::vector<Step> steps;
};

}  // namespace

TEST_F(DeskTabTest, TabAndShiftTabWalkTheStripsCheckBoxesAndTheGridInOrder)
{
    const Walk walks[] = {
        {"a task, forward",
         false,
         {{Qt::Key_Tab, kNone, "start"},
          {Qt::Key_Tab, kNone, "grid"},
          {Qt::Key_Tab, kNone, "loop"},
          {Qt::Key_Tab, kNone, "start"}}},
        {"a task, backward",
         false,
         {{Qt::Key_Tab, kShift, "grid"},
          {Qt::Key_Tab, kShift, "start"},
          {Qt::Key_Backtab, kShift, "loop"},
          {Qt::Key_Tab, kShift, "grid"},
          {Qt::Key_Tab, kShift, "start"}}},
        {"a sub, round",
         true,
         {{Qt::Key_Tab, kNone, "grid"},
          {Qt::Key_Tab, kNone, "loop"},
          {Qt::Key_Tab, kShift, "grid"},
          {Qt::Key_Tab, kShift, "loop"}}},
    };
    for (const Walk& w : walks) {
        SCOPED_TRACE(w.name);
        // A second window in the area: the walk stays in the window it starts in.
        TaskPtr other = AddTask(QStringLiteral("Other%1").arg(App().TaskList().Count()));
        ASSERT_NE(OpenTask(other), nullptr);
        CommandOwner* owner = nullptr;
        frmDeskTop* f = nullptr;
        if (w.sub) {
            auto sub = std::make_shared<clsSub>();
            sub->Name = QStringLiteral("Beep%1").arg(App().SubList().Count());
            sub->ModulType = 5;
            sub->mNumber = Integer(App().SubList().Count() + 1);
            App().AddModule(sub);
            OpenCommandWindow(ModuleKind::Sub, sub.get(), QString(), QString());
            Flush();
            f = WindowOf(sub.get());
            owner = sub.get();
        } else {
            TaskPtr task = AddTask(QStringLiteral("Main%1").arg(App().TaskList().Count()));
            f = OpenTask(task);
            owner = task.get();
        }
        ASSERT_NE(f, nullptr);
        area->activateWindow();
        area->setActiveSubWindow(f->SubWindow());
        Flush();
        auto* module = dynamic_cast<clsModule*>(owner);
        ASSERT_NE(module, nullptr);
        const Integer loop = module->mLoop;
        QTest::mouseClick(chkTaskLoop(f), Qt::LeftButton, Qt::NoModifier, QPoint(6, chkTaskLoop(f)->height() / 2));
        Flush();
        ASSERT_EQ(NameOf(f, QApplication::focusWidget()), "loop");
        ASSERT_NE(module->mLoop, loop);

        for (const Step& s : w.steps) {
            Key(s.key, s.mods);
            ASSERT_EQ(NameOf(f, QApplication::focusWidget()), s.focus);
        }
        // Space toggles the check box the walk ended on, and only that.
        auto* check = qobject_cast<QCheckBox*>(QApplication::focusWidget());
        ASSERT_NE(check, nullptr);
        const bool checked = check->isChecked();
        auto* task = dynamic_cast<clsTask*>(owner);
        const Integer loopBefore = module->mLoop, startBefore = task ? task->StartOnStartup : 0;
        Key(Qt::Key_Space);
        EXPECT_NE(check->isChecked(), checked);
        if (check == chkTaskLoop(f)) {
            EXPECT_NE(module->mLoop, loopBefore);
        } else {
            ASSERT_NE(task, nullptr);
            EXPECT_NE(task->StartOnStartup, startBefore);
            EXPECT_EQ(module->mLoop, loopBefore);
        }
        f->Close();
        WindowOf(other.get())->Close();
        Flush();
    }
}

// The check box reached by Tab shows its focus frame: it looks otherwise than
// with the focus elsewhere.
TEST_F(DeskTabTest, TheCheckBoxReachedByTabShowsItsFocusFrame)
{
    TaskPtr task = AddTask(QStringLiteral("Main"));
    frmDeskTop* f = OpenTask(task);
    ASSERT_NE(f, nullptr);
    area->activateWindow();
    area->setActiveSubWindow(f->SubWindow());
    picDeskTop(f)->setFocus(Qt::MouseFocusReason);
    Flush();
    const QImage without = chkStartOnStartup(f)->grab().toImage();
    Key(Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), chkStartOnStartup(f));
    EXPECT_NE(chkStartOnStartup(f)->grab().toImage(), without);
    // The frame goes with the focus.
    Key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), picDeskTop(f));
    EXPECT_EQ(chkStartOnStartup(f)->grab().toImage(), without);
}

// The title box being edited passes Tab on to the grid and Shift+Tab back to
// the check box before it; tabbed into, it hands the focus on as it always has.
TEST_F(DeskTabTest, TabLeavesTheTitleBoxBeingEditedInOrder)
{
    TaskPtr task = AddTask(QStringLiteral("Main"));
    frmDeskTop* f = OpenTask(task);
    ASSERT_NE(f, nullptr);
    area->activateWindow();
    area->setActiveSubWindow(f->SubWindow());
    Flush();
    for (auto [mods, expected] : {std::pair{kNone, "grid"}, std::pair{kShift, "start"}}) {
        QTest::mouseClick(txtTitle(f), Qt::LeftButton, Qt::NoModifier, QPoint(8, 6));
        Flush();
        ASSERT_TRUE(f->TitleEditing());
        Key(Qt::Key_Tab, mods);
        EXPECT_EQ(NameOf(f, QApplication::focusWidget()), expected);
        EXPECT_EQ(task->mTitle, QStringLiteral("[general task description]"));
    }
}
