// What arrives while an editor window opens: the window shows before it is
// set up, and the events that run then (its paint) must not start what
// closes or replaces it. A click or a key that reaches the program then is
// not taken in the middle of the open, and the window is set up whole; a
// window that something else takes away meanwhile is not used.
#include "ProgramFixture.h"

#include "desktop/frmDeskTop.h"
#include "model/InitParam.h"
#include "model/ModuleManagement.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QToolBar>

namespace {

class EventsInsideOpen : public ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        AppState& a = App();
        a.SetProjectType(ProjectType::Rcx);
        a.InitParams->setConfirmDownload(0);
        a.SetRcxInit(True);
        main->SetToolbarsForType();
        main->resize(900, 480);
        main->show();
        main->activateWindow();
        QApplication::processEvents();

        task = std::make_shared<clsTask>();
        task->Name = QStringLiteral("Drive");
        task->ModulType = 1;
        task->mNumber = 1;
        a.AddModule(task);

        // A box shown by mistake is closed, so that the test goes on.
        QObject::connect(&boxCloser, &QTimer::timeout, [this] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                ++boxes;
                w->close();
            }
        });
        boxCloser.start(0);
    }

    // Posts a click on the toolbar button: it is handled by whatever lets
    // events run next.
    void PostClick(const char* key)
    {
        QWidget* button = main->TB1()->widgetForAction(main->TB1Button(QString::fromLatin1(key)));
        ASSERT_NE(button, nullptr) << key;
        const QPointF at = QRectF(button->rect()).center();
        const QPointF global = button->mapToGlobal(at);
        QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                            Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonRelease, at, global,
                                                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    }

    frmDeskTop* Window() const { return dynamic_cast<frmDeskTop*>(task->CommandWindow); }

    TaskPtr task;
    QTimer boxCloser;
    int boxes = 0;
};

}  // namespace

TEST_F(EventsInsideOpen, InputThatArrivesWhileTheWindowOpensStartsNothingAndTheWindowIsSetUpWhole)
{
    for (const char* button : {"DOWNLOAD", "COMPILE", "OPEN", "NEWTASK"}) {
        SCOPED_TRACE(button);
        pb->clearCalls();
        boxes = 0;
        PostClick(button);

        OpenCommandWindow(ModuleKind::Task, task.get(), QString(), QStringLiteral("Drive"));

        frmDeskTop* w = Window();
        ASSERT_NE(w, nullptr);
        const QPointer<frmDeskTop> alive(w);
        EXPECT_EQ(w->Caption(), QStringLiteral("Drive"));
        EXPECT_EQ(w->ParentTaskName(), QStringLiteral("Drive"));
        EXPECT_EQ(w->FormType(), ModuleKind::Task);
        EXPECT_TRUE(pb->calls().isEmpty()) << pb->calls().join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(boxes, 0);
        Flush();
        EXPECT_FALSE(alive.isNull());
        EXPECT_EQ(Window(), w);

        w->Close();
        Flush();
        ASSERT_EQ(task->CommandWindow, nullptr);
    }
}

TEST_F(EventsInsideOpen, AWindowThatGoesWhileItOpensIsNotUsed)
{
    // The window's first paint runs work the program had queued that takes
    // the window away.
    QObject::connect(main->MdiArea(), &QMdiArea::subWindowActivated, main->MdiArea(), [](QMdiSubWindow* sub) {
        if (sub)
            QMetaObject::invokeMethod(sub, [sub] { delete sub; }, Qt::QueuedConnection);
    });

    OpenCommandWindow(ModuleKind::Task, task.get(), QString(), QStringLiteral("Drive"));
    Flush();

    EXPECT_EQ(task->CommandWindow, nullptr);
    EXPECT_TRUE(main->DeskTopWindows().isEmpty());
    EXPECT_EQ(boxes, 0);
}
