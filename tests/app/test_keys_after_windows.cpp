// The keys of an editor window after another window had them: a run of the
// Joystick & Keyboard task, the joystick viewer, a message box, the set-up
// window, and every way the window comes to the front again. Each key acts
// once: the grid's keys on the grid, from whichever control of the window has
// the focus, but in the title box while it is being edited, which keeps its
// typing. The keys and clicks go through the window system as a user gives
// them; the boxes and the set-up window are the real ones, answered by a timer.
#include "ProgramFixture.h"

#include "desktop/frames/FrameWidgets.h"
#include "desktop/frmDeskTop.h"
#include "support/DeskTopControls.h"
#include "model/Grid.h"
#include "model/CommandCatalogue.h"
#include "model/InitParam.h"
#include "model/ModuleManagement.h"
#include "model/NamedValues.h"
#include "model/Twips.h"
#include "shell/Help.h"
#include "views/ExplorerWindow.h"
#include "views/MapWindow.h"
#include "views/TreePresenter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QWindow>

#include <map>

namespace {

// Answers each modal window shown while it lives as a user does: a message
// box with Enter, the set-up window with a click on its Close button.
class ModalAnswerer {
public:
    ModalAnswerer()
    {
        mTimer.setInterval(0);
        QObject::connect(&mTimer, &QTimer::timeout, [this] { answer(); });
        mTimer.start();
    }
    QStringList shown;

private:
    void answer()
    {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible() || mAnswering)
            return;
        mAnswering = true;
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            shown << box->text();
            QTest::keyClick(box->windowHandle(), Qt::Key_Return);
        } else if (auto* setup = qobject_cast<frmMain*>(w)) {
            shown << setup->windowTitle();
            QTest::mouseClick(setup->CmdClose, Qt::LeftButton);
        }
        mAnswering = false;
    }

    QTimer mTimer;
    bool mAnswering = false;
};

enum class Before { Run, Viewer, Box, Setup };
enum class Focus { Grid, Title };

const char* Name(Before b)
{
    switch (b) {
    case Before::Run: return "after a run";
    case Before::Viewer: return "after the joystick viewer";
    case Before::Box: return "after a message box";
    case Before::Setup: return "after the set-up window";
    }
    return "";
}

// What the window holds after the key.
struct State {
    QString grid;       // "key@cell" in cell order
    QString clipboard;  // the commands cut or copied
    QString title;
    int caret;          // the title box's text cursor
    QString cursor;     // the grid's cursor cell
    bool frameOpen;
};

std::ostream& operator<<(std::ostream& os, const State& s)
{
    return os << s.grid.toStdString() << " | clip " << s.clipboard.toStdString() << " | title \""
              << s.title.toStdString() << "\" caret " << s.caret << " | cursor " << s.cursor.toStdString()
              << (s.frameOpen ? " | frame open" : "");
}

bool operator==(const State& a, const State& b)
{
    return a.grid == b.grid && a.clipboard == b.clipboard && a.title == b.title && a.caret == b.caret &&
           a.cursor == b.cursor && a.frameOpen == b.frameOpen;
}

// The whole program with the user's hands: keys and clicks through the window
// system, and commands made as a grid holds them.
class UserSteps : public ProgramFixture {
protected:
    static std::shared_ptr<clsCommand> Command(const char* key, int row, int pic, const char* caption)
    {
        auto c = std::make_shared<clsCommand>();
        c->SetKeyText(QString::fromLatin1(key));
        c->x = 0;
        c->y = Integer(row);
        c->PicIndex = Integer(pic);
        c->setPicCaption(0, QString::fromLatin1(caption));
        c->Param1Source = -1;
        c->Param2Source = -1;
        c->Param1Value = -1;
        c->Param2Value = -1;
        if (OpensBlock(c->CommandKey))
            c->Commands = std::make_shared<CommandCollection>();
        return c;
    }

    // A key press and release through the window system, to the focus.
    void Key(Qt::Key key, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus->window()->windowHandle(), key, m);
        Flush();
    }

    void Click(QWidget* w, QPoint at = QPoint(10, 10))
    {
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at);
        Flush();
    }

    void ClickToolbar(const char* key)
    {
        QWidget* button = main->TB1()->widgetForAction(main->TB1Button(QString::fromLatin1(key)));
        ASSERT_NE(button, nullptr) << key;
        Click(button, button->rect().center());
    }

    // "key@cell" of the window's grid in cell order, and the keys of the
    // commands cut or copied.
    static QString GridText(const frmDeskTop* f)
    {
        std::map<QString, QString> cells;
        for (const auto& e : *f->Document().ColCommand)
            cells[e.key] = e.item->KeyText();
        QStringList grid;
        for (const auto& [k, v] : cells)
            grid << v + QLatin1Char('@') + k;
        return grid.join(QLatin1Char(' '));
    }
    static QString ClipboardText()
    {
        QStringList clip;
        for (const auto& e : App().CommandClipboard)
            clip << e.item->KeyText();
        return clip.join(QLatin1Char(' '));
    }
};

class KeysAfterWindows : public UserSteps {
protected:
    void SetUp() override
    {
        UserSteps::SetUp();
        AppState& a = App();
        a.SetProjectType(ProjectType::JoystickKeyboard);
        a.InitParams->setConfirmDelete(1);
        BuildJoystickObjects();
        main->Ops.CompileProject = [] {
            CompileResult r;
            r.ok = true;
            return r;
        };
        main->Ops.InitRCX = [] { return true; };
        main->SetToolbarsForType();
        main->resize(900, 480);
        main->show();
        main->activateWindow();
        QApplication::processEvents();

        task = std::make_shared<clsTask>();
        task->Name = QStringLiteral("The Task");
        task->ModulType = 1;
        task->mNumber = 1;
        task->mTitle = QString();
        a.AddModule(task);
        Put(Command("L_IF", 1, 1, "IF"));
        Put(Command("G_SOUND", 2, 2, "Sound"));
        OpenCommandWindow(ModuleKind::Task, task.get(), QString(), QString());
        Flush();
        f = dynamic_cast<frmDeskTop*>(task->CommandWindow);
        ASSERT_NE(f, nullptr);
        f->ZOrder();
        Flush();
    }
    void Put(std::shared_ptr<clsCommand> c) { task->Commands()->Add(c, ColKey(c->x, c->y)); }

    // The user's steps before: a description typed and the caret at its
    // start; the Sound clicked, so that the grid has the focus.
    void Prepare(Focus focus)
    {
        Click(txtTitle(f));
        QTest::keyClicks(txtTitle(f), QStringLiteral("Drive test"));
        Key(Qt::Key_Home);
        Click(picCommand(f, 2));
        ASSERT_EQ(f->CursorPos(), QStringLiteral("0002"));
        if (focus == Focus::Title) {
            Click(txtTitle(f), QPoint(2, 4));
            Key(Qt::Key_Home);
        }
    }

    void Do(Before before)
    {
        ModalAnswerer answers;
        switch (before) {
        case Before::Run:
            ClickToolbar("JOY_PLAY");
            ASSERT_EQ(App().StopRun, False);
            ClickToolbar("JOY_PLAY");
            main->tmrJoy_Timer();  // the pass that sees the stop ends the run
            ASSERT_FALSE(main->tmrJoy()->isActive());
            break;
        case Before::Viewer: {
            ClickToolbar("JOY");
            frmJoy* viewer = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* joy = qobject_cast<frmJoy*>(w); joy && joy->isVisible())
                    viewer = joy;
            ASSERT_NE(viewer, nullptr);
            EXPECT_EQ(QApplication::activeWindow(), viewer);
            Click(viewer->cmdClose);
            main->activateWindow();  // the window system gives the focus back
            Flush();
            break;
        }
        case Before::Box:
            // The brick does not answer: the run does not start and says so.
            pb->setDefaultResult(QStringLiteral("PBAlive"), false);
            ClickToolbar("JOY_PLAY");
            ASSERT_EQ(answers.shown, QStringList{"No communication with the RCX"});
            break;
        case Before::Setup:
            ClickToolbar("RCX");
            ASSERT_EQ(answers.shown, QStringList{"VER Ize"});
            break;
        }
        Flush();
    }

    State Now() const
    {
        return {GridText(f), ClipboardText(), txtTitle(f)->toPlainText(), txtTitle(f)->textCursor().position(),
                f->CursorPos(), bool(f->CommandInEdit())};
    }

    TaskPtr task;
    frmDeskTop* f = nullptr;
};

struct KeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    State onGrid;   // the grid had the focus
    State onTitle;  // the title box had it
};

}  // namespace

TEST_F(KeysAfterWindows, EachKeyActsOnceOnTheControlWithTheFocus)
{
    const QString both = QStringLiteral("L_IF@0001 G_SOUND@0002");
    const QString title = QStringLiteral("Drive test");
    const QString pasted = QStringLiteral("Go Drive test");
    // Ctrl+V and Shift+Ins paste a command into the grid (the program's
    // clipboard holds a Wait), text into the title box (the desktop's holds "Go ").
    const KeyCase cases[] = {
        {"Delete", Qt::Key_Delete, Qt::NoModifier,
         {"L_IF@0001", "G_WAIT", title, 0, "0002", false}, {both, "G_WAIT", "rive test", 0, "0002", false}},
        {"Ctrl+X", Qt::Key_X, Qt::ControlModifier,
         {"L_IF@0001", "G_SOUND", title, 0, "0002", false}, {both, "G_WAIT", title, 0, "0002", false}},
        {"Ctrl+C", Qt::Key_C, Qt::ControlModifier,
         {both, "G_SOUND", title, 0, "0002", false}, {both, "G_WAIT", title, 0, "0002", false}},
        {"Ctrl+V", Qt::Key_V, Qt::ControlModifier,
         {"L_IF@0001 G_WAIT@0002 G_SOUND@0003", "G_WAIT", title, 0, "0002", false},
         {both, "G_WAIT", pasted, 3, "0002", false}},
        {"Shift+Ins", Qt::Key_Insert, Qt::ShiftModifier,
         {"L_IF@0001 G_SOUND@0003", "G_WAIT", title, 0, "0002", false},
         {both, "G_WAIT", pasted, 3, "0002", false}},
        // The title box leaves Enter to the window: it opens the frame of the
        // command at the cursor there too.
        {"Enter", Qt::Key_Return, Qt::NoModifier,
         {both, "G_WAIT", title, 0, "0002", true}, {both, "G_WAIT", title, 0, "0002", true}},
        {"Up", Qt::Key_Up, Qt::NoModifier,
         {both, "G_WAIT", title, 0, "0001", false}, {both, "G_WAIT", title, 0, "0002", false}},
        {"Down", Qt::Key_Down, Qt::NoModifier,
         {both, "G_WAIT", title, 0, "0003", false}, {both, "G_WAIT", title, 0, "0002", false}},
        {"Right", Qt::Key_Right, Qt::NoModifier,
         {both, "G_WAIT", title, 0, "0102", false}, {both, "G_WAIT", title, 1, "0002", false}},
        {"Left", Qt::Key_Left, Qt::NoModifier,
         {both, "G_WAIT", title, 0, "0002", false}, {both, "G_WAIT", title, 0, "0002", false}},
    };
    TearDown();
    for (const KeyCase& c : cases) {
        for (Before before : {Before::Run, Before::Viewer, Before::Box, Before::Setup}) {
            for (Focus focus : {Focus::Grid, Focus::Title}) {
                SCOPED_TRACE(testing::Message() << c.name << ", " << Name(before) << ", focus on the "
                                                << (focus == Focus::Grid ? "grid" : "title box"));
                SetUp();
                QGuiApplication::clipboard()->setText(QStringLiteral("Go "));
                Prepare(focus);
                Do(before);
                // Cut and copy above replace what a paste would take.
                auto wait = Command("G_WAIT", 1, 9, "Wait");
                App().CommandClipboard.Add(wait, QStringLiteral("0001"));
                const bool copies = c.key == Qt::Key_X || c.key == Qt::Key_C;
                if (copies && focus == Focus::Grid)
                    App().CommandClipboard.Clear();
                // A run leaves the focus where it was. Another window hands
                // it back to the grid: coming back by activation, the title
                // box passes it on, as it does when tabbed into.
                const bool onTitle = focus == Focus::Title && before == Before::Run;
                EXPECT_EQ(QApplication::focusWidget(), onTitle ? static_cast<QWidget*>(txtTitle(f)) : picDeskTop(f));
                ModalAnswerer answers;
                Key(c.key, c.mods);
                EXPECT_EQ(Now(), onTitle ? c.onTitle : c.onGrid);
                EXPECT_TRUE(answers.shown.isEmpty()) << answers.shown.join(QLatin1Char('|')).toStdString();
                if (c.key == Qt::Key_Return) {
                    // The frame takes the keys at once: its first box has the focus.
                    EXPECT_TRUE(FraMotor(f)->isAncestorOf(QApplication::focusWidget()));
                }
                TearDown();
            }
        }
    }
    SetUp();
}

// The question a block's Delete asks comes once, and its Cancel keeps the
// block and the description alike.
TEST_F(KeysAfterWindows, ABlocksQuestionAfterARunComesOnceAndCancelKeepsEverything)
{
    Click(txtTitle(f));
    QTest::keyClicks(txtTitle(f), QStringLiteral("Drive test"));
    Key(Qt::Key_Home);
    Click(picCommand(f, 1));
    Do(Before::Run);
    QStringList asked;
    QTimer cancel;
    cancel.setInterval(0);
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        asked << box->text();
        QTest::keyClick(box->windowHandle(), Qt::Key_Escape);
    });
    cancel.start();
    Key(Qt::Key_Delete);
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(Now(), (State{"L_IF@0001 G_SOUND@0002", "", "Drive test", 0, "0001", false}));
}


// ---------------------------------------------------------------- activation

// An editor window takes the grid's keys however it became active, and
// whichever control of its title strip the user left the focus on: each key
// then acts once, on the grid. Project Rover: task Main holds a LOOP, a Sound
// and, after an empty cell, a Wait; sub Beep holds a Sound.
namespace {

enum class Way {
    WindowList, TitleBar, Explorer, MapJump, BodyClosed, ModuleClosed, BoxClosed, AreaActivates, ProgramBack
};

const char* Name(Way w)
{
    switch (w) {
    case Way::WindowList: return "the window list";
    case Way::TitleBar: return "its title bar clicked";
    case Way::Explorer: return "a double click in the explorer";
    case Way::MapJump: return "a jump from the map";
    case Way::BodyClosed: return "its LOOP's window closed by its close box";
    case Way::ModuleClosed: return "a sub's window opened from the explorer closed by its close box";
    case Way::BoxClosed: return "a message box closed";
    case Way::AreaActivates: return "the area activating it";
    case Way::ProgramBack: return "the program active again";
    }
    return "";
}

enum class Strip { TitleEdited, TitleTabbedInto, TaskLoop, StartOnStartup };

const char* Name(Strip s)
{
    switch (s) {
    case Strip::TitleEdited: return "the title box being edited";
    case Strip::TitleTabbedInto: return "the title box tabbed into";
    case Strip::TaskLoop: return "\"Task in loop\" clicked twice";
    case Strip::StartOnStartup: return "\"Start Task when program start\" clicked twice";
    }
    return "";
}

// What Main's window holds.
struct GridState {
    QString grid;       // "key@cell" in cell order
    QString clipboard;  // the commands cut or copied
    QString cursor;
    bool frameOpen;
    QString title;      // the description
};

std::ostream& operator<<(std::ostream& os, const GridState& s)
{
    return os << s.grid.toStdString() << " | clip " << s.clipboard.toStdString() << " | cursor "
              << s.cursor.toStdString() << (s.frameOpen ? " | frame open" : "") << " | title \""
              << s.title.toStdString() << '"';
}

bool operator==(const GridState& a, const GridState& b)
{
    return a.grid == b.grid && a.clipboard == b.clipboard && a.cursor == b.cursor && a.frameOpen == b.frameOpen &&
           a.title == b.title;
}

class KeysAfterActivation : public UserSteps {
protected:
    void SetUp() override
    {
        UserSteps::SetUp();
        AppState& a = App();
        a.SetProjectName(QStringLiteral("Rover"));
        a.InitParams->setConfirmDelete(1);
        BuildRcxObjects();
        main->Ops.CompileProject = [] {
            CompileResult r;
            r.CompileError = QStringLiteral("Missing parameter");
            return r;
        };
        main->SetToolbarsForType();
        main->resize(800, 480);
        main->show();
        main->activateWindow();
        QApplication::processEvents();

        task = Module<clsTask>("Main", ModuleKind::Task);
        Put(*task, Command("L_LOOP", 1, 1, "LOOP"));
        Put(*task, Command("G_SOUND", 2, 2, "Sound"));
        Put(*task, Command("G_WAIT", 4, 3, "Wait"));
        sub = Module<clsSub>("Beep", ModuleKind::Sub);
        Put(*sub, Command("G_SOUND", 1, 1, "Sound"));
        OpenCommandWindow(ModuleKind::Task, task.get(), QString(), QString());
        Flush();
        f = dynamic_cast<frmDeskTop*>(task->CommandWindow);
        ASSERT_NE(f, nullptr);
        // The popup menus show as they do for the user; the test clicks in them.
        main->PopupMenu = [](QMenu* m) { m->popup(QPoint(40, 40)); };
    }

    template <class M>
    std::shared_ptr<M> Module(const char* name, Long kind)
    {
        auto m = std::make_shared<M>();
        m->Name = QString::fromLatin1(name);
        m->ModulType = Integer(kind);
        m->mNumber = 1;
        App().AddModule(m);
        return m;
    }
    static void Put(clsModule& m, std::shared_ptr<clsCommand> c) { m.Commands()->Add(c, ColKey(c->x, c->y)); }

    // Clicks the item of the open popup menu whose text begins so.
    void ClickMenuItem(const QString& text)
    {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr) << text.toStdString();
        for (QAction* a : menu->actions())
            if (a->isVisible() && a->text().trimmed().startsWith(text)) {
                Click(menu, menu->actionGeometry(a).center());
                // The offscreen platform makes the popup the active window and
                // leaves none when it closes; the window system leaves the
                // main window active under its popup.
                if (!QApplication::activeWindow()) {
                    main->activateWindow();
                    Flush();
                }
                return;
            }
        FAIL() << "no item " << text.toStdString();
    }
    // A click on the title bar of an editor window's frame, left of its buttons.
    void ClickTitleBar(QMdiSubWindow* sub)
    {
        ASSERT_NE(sub, nullptr);
        Click(sub, QPoint(sub->width() / 4, sub->widget()->geometry().top() / 2));
    }
    // The close box of an editor window's frame, as the style draws it.
    void ClickCloseBox(QMdiSubWindow* sub)
    {
        ASSERT_NE(sub, nullptr);
        QStyleOptionTitleBar opt;
        opt.initFrom(sub);
        opt.subControls = QStyle::SC_All;
        opt.titleBarFlags = sub->windowFlags();
        opt.titleBarState = sub->windowState() | Qt::WindowActive;
        opt.state |= QStyle::State_Active;
        opt.text = sub->windowTitle();
        const int height = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &opt, sub);
        opt.rect = QRect(0, 0, sub->width(), height);
        const QRect box = sub->style()->subControlRect(QStyle::CC_TitleBar, &opt, QStyle::SC_TitleBarCloseButton, sub);
        ASSERT_FALSE(box.isEmpty());
        const QPoint at = sub->mapTo(main.get(), box.center());
        // The frame knows the button under the pointer as the pointer comes
        // to it from inside the window.
        QTest::mouseMove(main->windowHandle(), at + QPoint(0, 40));
        QTest::mouseMove(main->windowHandle(), at);
        Flush();
        QTest::mouseClick(main->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        Flush();
    }
    // A click on the explorer's node of that text: the explorer has the focus.
    void ClickExplorerNode(const QString& text, bool twice = false)
    {
        frmProjExp* explorer = ExplorerWindow();
        ASSERT_NE(explorer, nullptr);
        explorer->ShowInFront();
        Flush();
        const auto items = explorer->TVExp->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(items.size(), 1) << text.toStdString();
        const QPoint at = explorer->TVExp->visualItemRect(items[0]).center();
        Click(explorer->TVExp->viewport(), at);
        if (twice) {
            QTest::mouseDClick(explorer->TVExp->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            Flush();
        }
    }
    QMdiSubWindow* Active() const { return main->MdiArea()->activeSubWindow(); }

    // Main's window is left, by each way in turn, and comes back by it.
    void ComeBack(Way way)
    {
        ModalAnswerer answers;
        switch (way) {
        case Way::WindowList: {
            OpenCommandWindow(ModuleKind::Sub, sub.get(), QString(), QString());
            Flush();
            auto* beep = dynamic_cast<frmDeskTop*>(sub->CommandWindow);
            ASSERT_NE(beep, nullptr);
            Click(picCommand(beep, 1));
            ASSERT_EQ(Active(), beep->SubWindow());
            ClickToolbar("WINLIST");
            ClickMenuItem(QStringLiteral("Main"));
            break;
        }
        case Way::TitleBar:
            ClickExplorerNode(QStringLiteral("Beep"));
            ClickTitleBar(f->SubWindow());
            break;
        case Way::Explorer:
            ClickExplorerNode(QStringLiteral("Main"), true);
            break;
        case Way::MapJump: {
            ClickToolbar("MAP");
            frmMap* map = MapWindow();
            ASSERT_NE(map, nullptr);
            const auto items = map->TV1->findItems(QStringLiteral("Main"), Qt::MatchStartsWith | Qt::MatchRecursive);
            ASSERT_FALSE(items.isEmpty());
            // The right button through the window system, which asks for the menu.
            const QPoint at = map->TV1->viewport()->mapTo(main.get(), map->TV1->visualItemRect(items[0]).center());
            QTest::mouseClick(main->windowHandle(), Qt::RightButton, Qt::NoModifier, at);
            Flush();
            ClickMenuItem(QStringLiteral("Jump to command window"));
            break;
        }
        case Way::BodyClosed: {
            Key(Qt::Key_J, Qt::ControlModifier);
            auto* body = dynamic_cast<frmDeskTop*>(task->Commands()->Item(QStringLiteral("0001"))->CommandWindow);
            ASSERT_NE(body, nullptr);
            ClickExplorerNode(QStringLiteral("Beep"));
            ClickTitleBar(body->SubWindow());
            ASSERT_EQ(Active(), body->SubWindow());
            ClickCloseBox(body->SubWindow());
            break;
        }
        case Way::ModuleClosed: {
            ClickExplorerNode(QStringLiteral("Beep"), true);
            auto* beep = dynamic_cast<frmDeskTop*>(sub->CommandWindow);
            ASSERT_NE(beep, nullptr);
            ASSERT_EQ(Active(), beep->SubWindow());
            Click(picCommand(beep, 1));
            ClickCloseBox(beep->SubWindow());
            ASSERT_EQ(sub->CommandWindow, nullptr);
            break;
        }
        case Way::BoxClosed:
            ClickToolbar("COMPILE");
            ASSERT_EQ(answers.shown, QStringList{"Missing parameter"});
            break;
        case Way::AreaActivates:
            ClickExplorerNode(QStringLiteral("Beep"));
            main->MdiArea()->setActiveSubWindow(f->SubWindow());
            Flush();
            break;
        case Way::ProgramBack: {
            // Another program's window takes the focus, then the user comes back.
            QWidget other;
            other.show();
            other.activateWindow();
            Flush();
            ASSERT_NE(QApplication::activeWindow(), main.get());
            other.hide();
            main->activateWindow();
            Flush();
            break;
        }
        }
        ASSERT_EQ(Active(), f->SubWindow());
    }

    GridState Now() const
    {
        return {GridText(f), ClipboardText(), f->CursorPos(), f->CommandInEdit(), txtTitle(f)->toPlainText()};
    }

    // The whole rows the window shows: a page of Page Up and Page Down.
    int PageRows() const { return int(TwipY(VScroll1(f)->height()) / frmDeskTop::CommandHeight); }

    TaskPtr task;
    SubPtr sub;
    frmDeskTop* f = nullptr;
};

// A grid key pressed with the Sound at 0002 chosen, and what it leaves; the
// program's clipboard holds a Wait before, the desktop's the text "Go ". The
// description "Drive test" shows what the key does in the title box while it
// is edited, the caret at its start.
struct GridKey {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    const char* grid;
    const char* clipboard;
    int cursorRow;  // in column 0; -1 for column 1 of row 2; 0 for a page down
    bool frameOpen;
    const char* title;  // after the key in the title box being edited
};

const char* const kAll = "L_LOOP@0001 G_SOUND@0002 G_WAIT@0004";

const GridKey kGridKeys[] = {
    {"Up", Qt::Key_Up, Qt::NoModifier, kAll, "G_WAIT", 1, false, "Drive test"},
    {"Down", Qt::Key_Down, Qt::NoModifier, kAll, "G_WAIT", 3, false, "Drive test"},
    {"Left", Qt::Key_Left, Qt::NoModifier, kAll, "G_WAIT", 2, false, "Drive test"},
    {"Right", Qt::Key_Right, Qt::NoModifier, kAll, "G_WAIT", -1, false, "Drive test"},
    {"Page Up", Qt::Key_PageUp, Qt::NoModifier, kAll, "G_WAIT", 1, false, "Drive test"},
    {"Page Down", Qt::Key_PageDown, Qt::NoModifier, kAll, "G_WAIT", 0, false, "Drive test"},
    {"Enter", Qt::Key_Return, Qt::NoModifier, kAll, "G_WAIT", 2, true, "Drive test"},
    // A deletion closes the gaps; a paste and an inserted space push the column down.
    {"Delete", Qt::Key_Delete, Qt::NoModifier, "L_LOOP@0001 G_WAIT@0002", "G_WAIT", 2, false, "rive test"},
    {"Ctrl+X", Qt::Key_X, Qt::ControlModifier, "L_LOOP@0001 G_WAIT@0002", "G_SOUND", 2, false, "Drive test"},
    {"Ctrl+C", Qt::Key_C, Qt::ControlModifier, kAll, "G_SOUND", 2, false, "Drive test"},
    {"Ctrl+V", Qt::Key_V, Qt::ControlModifier, "L_LOOP@0001 G_WAIT@0002 G_SOUND@0003 G_WAIT@0005", "G_WAIT", 2, false, "Go Drive test"},
    {"Shift+Ins", Qt::Key_Insert, Qt::ShiftModifier, "L_LOOP@0001 G_SOUND@0003 G_WAIT@0005", "G_WAIT", 2, false, "Go Drive test"},
    {"Shift+Del", Qt::Key_Delete, Qt::ShiftModifier, "L_LOOP@0001 G_SOUND@0002 G_WAIT@0003", "G_WAIT", 2, false, "Drive test"},
};

GridState Expected(const GridKey& k, int pageRows, const QString& title)
{
    const QString cursor = k.cursorRow == -1 ? QStringLiteral("0102")
                           : k.cursorRow == 0 ? ColKey(0, std::min(40, 2 + pageRows))
                                              : ColKey(0, k.cursorRow);
    return {QString::fromLatin1(k.grid), QString::fromLatin1(k.clipboard), cursor, k.frameOpen, title};
}

}  // namespace

TEST_F(KeysAfterActivation, EachGridKeyActsOnceOnTheGridHoweverTheWindowBecameActive)
{
    const Way ways[] = {Way::WindowList,   Way::TitleBar,  Way::Explorer,      Way::MapJump,    Way::BodyClosed,
                        Way::ModuleClosed, Way::BoxClosed, Way::AreaActivates, Way::ProgramBack};
    TearDown();
    for (Way way : ways) {
        for (const GridKey& k : kGridKeys) {
            SCOPED_TRACE(testing::Message() << k.name << " after " << Name(way));
            SetUp();
            // The LOOP chosen, and the focus left on a check box of the title strip.
            Click(picCommand(f, 1));
            ASSERT_EQ(f->CursorPos(), QStringLiteral("0001"));
            Click(chkTaskLoop(f));
            Click(chkTaskLoop(f));
            ASSERT_EQ(QApplication::focusWidget(), chkTaskLoop(f));
            ComeBack(way);
            // The desk has the keys: the first Down goes to the Sound.
            EXPECT_EQ(QApplication::focusWidget(), picDeskTop(f));
            App().CommandClipboard.Clear();
            App().CommandClipboard.Add(Command("G_WAIT", 1, 9, "Wait"), QStringLiteral("0001"));
            ModalAnswerer answers;
            Key(Qt::Key_Down);
            EXPECT_EQ(f->CursorPos(), QStringLiteral("0002"));
            Key(k.key, k.mods);
            EXPECT_EQ(Now(), Expected(k, PageRows(), QString()));
            EXPECT_TRUE(answers.shown.isEmpty()) << answers.shown.join(QLatin1Char('|')).toStdString();
            TearDown();
        }
    }
    SetUp();
}

TEST_F(KeysAfterActivation, EachGridKeyActsOnceOnTheGridWhicheverControlOfTheTitleStripHasTheFocus)
{
    const Strip strips[] = {Strip::TitleEdited, Strip::TitleTabbedInto, Strip::TaskLoop, Strip::StartOnStartup};
    const QString title = QStringLiteral("Drive test");
    TearDown();
    for (Strip strip : strips) {
        for (const GridKey& k : kGridKeys) {
            SCOPED_TRACE(testing::Message() << k.name << " with " << Name(strip));
            SetUp();
            QGuiApplication::clipboard()->setText(QStringLiteral("Go "));
            Click(txtTitle(f));
            QTest::keyClicks(txtTitle(f), title);
            Click(picCommand(f, 2));
            ASSERT_EQ(f->CursorPos(), QStringLiteral("0002"));
            switch (strip) {
            case Strip::TitleEdited:
                Click(txtTitle(f), QPoint(2, 4));
                Key(Qt::Key_Home);
                break;
            case Strip::TitleTabbedInto:
                // Tab goes from the last check box to the title box, which
                // hands the focus on to the desk: it is not being edited.
                Click(chkStartOnStartup(f));
                Click(chkStartOnStartup(f));
                Key(Qt::Key_Tab);
                EXPECT_EQ(QApplication::focusWidget(), picDeskTop(f));
                break;
            case Strip::TaskLoop:
            case Strip::StartOnStartup: {
                QCheckBox* check = strip == Strip::TaskLoop ? chkTaskLoop(f) : chkStartOnStartup(f);
                Click(check);
                Click(check);
                ASSERT_EQ(QApplication::focusWidget(), check);
                break;
            }
            }
            App().CommandClipboard.Clear();
            App().CommandClipboard.Add(Command("G_WAIT", 1, 9, "Wait"), QStringLiteral("0001"));
            ModalAnswerer answers;
            Key(k.key, k.mods);
            if (strip == Strip::TitleEdited) {
                // Only Enter reaches the grid from the title box: the frame of the Sound opens.
                EXPECT_EQ(Now(), (GridState{kAll, "G_WAIT", "0002", k.key == Qt::Key_Return,
                                            QString::fromLatin1(k.title)}));
            } else {
                EXPECT_EQ(Now(), Expected(k, PageRows(), title));
            }
            EXPECT_TRUE(answers.shown.isEmpty()) << answers.shown.join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(task->mLoop, 0);
            TearDown();
        }
    }
    SetUp();
}

// Esc closes the help window and the modal set-up window from whichever of
// their controls has the focus, as it closes the program's other windows.
TEST_F(KeysAfterActivation, EscClosesTheHelpAndTheSetupWindowFromEveryControl)
{
    App().ProgramFolder = QStringLiteral(QM_TEST_DATA "/../../src/shell/help");
    ShowHelp();
    Flush();
    QPointer<frmHelp> help = LastHelpWindow();
    ASSERT_NE(help, nullptr);
    ASSERT_EQ(QApplication::activeWindow(), help.data());
    Key(Qt::Key_Escape);
    EXPECT_TRUE(help.isNull() || !help->isVisible());

    // The set-up window's controls that take the focus, as the window shows.
    const auto focusable = [](const QWidget* window) {
        QList<QWidget*> list;
        for (QWidget* w : window->findChildren<QWidget*>())
            if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
                list << w;
        return list;
    };
    int count = -1;
    for (int i = 0; count < 0 || i < count; ++i) {
        QString control;
        bool escPressed = false;
        QTimer esc;
        esc.setInterval(0);
        QObject::connect(&esc, &QTimer::timeout, [&] {
            auto* setup = qobject_cast<frmMain*>(QApplication::activeModalWidget());
            if (!setup || !setup->isVisible() || escPressed)
                return;
            const QList<QWidget*> controls = focusable(setup);
            count = int(controls.size());
            ASSERT_LT(i, count);
            controls[i]->setFocus(Qt::TabFocusReason);
            control = controls[i]->objectName() + QLatin1Char(' ') + controls[i]->metaObject()->className();
            escPressed = true;
            QTest::keyClick(setup->windowHandle(), Qt::Key_Escape);
            if (frmMain::Current() && frmMain::Current()->isVisible()) {
                ADD_FAILURE() << "Esc on " << control.toStdString() << " left the set-up window open";
                frmMain::Current()->CmdClose_Click();
            }
        });
        esc.start();
        ClickToolbar("RCX");
        ASSERT_TRUE(escPressed);
        EXPECT_EQ(frmMain::Current(), nullptr) << control.toStdString();
    }
    EXPECT_GT(count, 3);
}

// "Jump to command window" on a module's node opens the node, in the tree the
// map keeps and in the view at once.
TEST_F(KeysAfterActivation, AJumpFromAModulesNodeShowsTheNodeOpen)
{
    ClickToolbar("MAP");
    frmMap* map = MapWindow();
    ASSERT_NE(map, nullptr);
    const auto items = map->TV1->findItems(QStringLiteral("Main"), Qt::MatchStartsWith | Qt::MatchRecursive);
    ASSERT_EQ(items.size(), 1);
    QTreeWidgetItem* node = items[0];
    ASSERT_GT(node->childCount(), 0);
    node->setExpanded(false);
    const QString key = KeyOfItem(node);
    ASSERT_FALSE(map->Map.Tree.Find(key)->Expanded);
    const QPoint at = map->TV1->viewport()->mapTo(main.get(), map->TV1->visualItemRect(node).center());
    QTest::mouseClick(main->windowHandle(), Qt::RightButton, Qt::NoModifier, at);
    Flush();
    ClickMenuItem(QStringLiteral("Jump to command window"));
    EXPECT_EQ(Active(), f->SubWindow());
    EXPECT_TRUE(map->Map.Tree.Find(key)->Expanded);
    QTreeWidgetItem* shown = ItemOfKey(map->TV1, key);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isExpanded());
}

// A click into the description of a window that is not active brings the
// window to the front with the description being edited: the typing goes there.
TEST_F(KeysAfterActivation, AClickIntoTheDescriptionOfAnotherWindowEditsIt)
{
    ClickExplorerNode(QStringLiteral("Beep"));
    ASSERT_NE(Active(), f->SubWindow());
    Click(txtTitle(f), QPoint(4, 4));
    EXPECT_EQ(Active(), f->SubWindow());
    EXPECT_EQ(QApplication::focusWidget(), txtTitle(f));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Go"));
    Key(Qt::Key_Home);
    Key(Qt::Key_Delete);
    EXPECT_EQ(task->mTitle, QStringLiteral("o"));
    EXPECT_EQ(f->CursorPos(), QStringLiteral("0001"));
}

// An editor closed by its close box hands the keys to the editor the user
// worked in as it opened (the explorer was active in between), else, where
// that one has gone, to the topmost editor; never to the explorer. That
// editor's cursor shows where it was, and the first Down moves it on.
TEST_F(KeysAfterActivation, AnEditorClosedByItsCloseBoxHandsTheKeysToTheEditorItWasOpenedFrom)
{
    enum class Road { FromMain, OpenerBehindAnother, OpenerGone };
    struct Case {
        Road road;
        const char* name;
    } cases[] = {
        {Road::FromMain, "Beep opened from Main"},
        {Road::OpenerBehindAnother, "Beep opened from Main, Horn opened from Beep and left behind it"},
        {Road::OpenerGone, "Beep opened from Main's LOOP window, which was closed since"},
    };
    auto windowOf = [](const CommandOwner* owner) { return dynamic_cast<frmDeskTop*>(owner->CommandWindow); };
    TearDown();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        auto horn = Module<clsSub>("Horn", ModuleKind::Sub);
        Put(*horn, Command("G_SOUND", 1, 1, "Sound"));
        // A double click in the explorer, and a click on the window's Sound.
        auto open = [&](const char* name, const CommandOwner* owner) {
            ClickExplorerNode(QString::fromLatin1(name), true);
            frmDeskTop* w = windowOf(owner);
            if (w)
                Click(picCommand(w, 1));
            return w;
        };
        frmDeskTop* beep = nullptr;
        if (c.road == Road::OpenerGone) {
            Click(picCommand(f, 1));
            Key(Qt::Key_J, Qt::ControlModifier);
            frmDeskTop* body = windowOf(task->Commands()->Item(QStringLiteral("0001")).get());
            ASSERT_NE(body, nullptr);
            beep = open("Beep", sub.get());
            ASSERT_NE(beep, nullptr);
            ClickTitleBar(body->SubWindow());
            ClickCloseBox(body->SubWindow());
            ASSERT_EQ(Active(), f->SubWindow());
            Click(picCommand(f, 2));
            ClickTitleBar(beep->SubWindow());
        } else {
            Click(picCommand(f, 2));
            beep = open("Beep", sub.get());
            if (c.road == Road::OpenerBehindAnother) {
                ASSERT_NE(open("Horn", horn.get()), nullptr);
                ASSERT_NE(beep, nullptr);
                ClickTitleBar(beep->SubWindow());
            }
        }
        ASSERT_NE(beep, nullptr);
        ASSERT_EQ(Active(), beep->SubWindow());
        ClickCloseBox(beep->SubWindow());
        ASSERT_EQ(sub->CommandWindow, nullptr);
        EXPECT_EQ(Active(), f->SubWindow());
        EXPECT_EQ(QApplication::focusWidget(), picDeskTop(f));
        // The Sound at the cursor is chosen again, as the window shows it.
        EXPECT_EQ(f->CursorPos(), QStringLiteral("0002"));
        EXPECT_TRUE(task->Commands()->Item(QStringLiteral("0002"))->PicSelected);
        Key(Qt::Key_Down);
        EXPECT_EQ(f->CursorPos(), QStringLiteral("0003"));
        EXPECT_TRUE(f->Document().CursorVisible);
        TearDown();
    }
    SetUp();
}
