// While an operation lets the events run, the user's input is dropped (never
// delivered afterwards), its own questions take theirs, and a close from the
// window system stops it and follows once it has ended. Driven by real events
// delivered as the window system delivers them.
#include "ShellFixture.h"

#include "shell/BusyOperation.h"
#include "shell/MessagePresenter.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest/QTest>
#include <QtTest/qtestspontaneevent.h>

namespace {

// A window of the program with a field to type into and a button to click.
class Window : public QWidget {
public:
    Window()
    {
        auto* layout = new QVBoxLayout(this);
        field = new QLineEdit(this);
        button = new QPushButton(QStringLiteral("Go"), this);
        layout->addWidget(field);
        layout->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
    }
    QLineEdit* field;
    QPushButton* button;
    int clicks = 0;
    int closes = 0;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        ++closes;
        event->accept();
    }
};

// Delivers a close as the window system's close box does.
void closeFromOutside(QWidget* window)
{
    QCloseEvent close;
    QSpontaneKeyEvent::setSpontaneous(&close);
    QApplication::instance()->notify(window, &close);
}

class BusyOperationTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // The real boxes: only a timer answers them.
        App().ModalRunner = nullptr;
        App().Presenter = &boxes;
        window.show();
        window.activateWindow();
        window.field->setFocus();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        window.hide();
        QApplication::processEvents();
        ShellFixture::TearDown();
    }

    ShellPresenter boxes;
    Window window;
};

}  // namespace

TEST_F(BusyOperationTest, InputThatComesWhileAnOperationGoesOnIsDroppedNotDeliveredLater)
{
    struct Case {
        const char* how;
        std::function<void(Window&)> input;
    };
    const Case cases[] = {
        {"keys typed", [](Window& w) { QTest::keyClicks(w.field, QStringLiteral("ab")); }},
        {"a click", [](Window& w) { QTest::mouseClick(w.button, Qt::LeftButton); }},
        {"keys still queued as the operation ends",
         [](Window& w) {
             QCoreApplication::postEvent(w.field, new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x"));
             QCoreApplication::postEvent(w.field, new QKeyEvent(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, "x"));
         }},
        {"a click still queued as the operation ends",
         [](Window& w) {
             const QPointF at = QRectF(w.button->rect()).center();
             const QPointF global = w.button->mapToGlobal(at);
             QCoreApplication::postEvent(w.button, new QMouseEvent(QEvent::MouseButtonPress, at, global,
                                                                   Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
             QCoreApplication::postEvent(w.button, new QMouseEvent(QEvent::MouseButtonRelease, at, global,
                                                                   Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        window.field->clear();
        window.clicks = 0;
        {
            const BusyOperation operation;
            c.input(window);
            // The operation lets the events run, as a download does between its blocks.
            App().Shell->DoEvents();
            c.input(window);
            EXPECT_TRUE(OperationRunning());
        }
        EXPECT_FALSE(OperationRunning());
        QApplication::processEvents();
        EXPECT_EQ(window.field->text(), QString());
        EXPECT_EQ(window.clicks, 0);
    }
    // Afterwards the window takes the user's input again.
    QTest::keyClicks(window.field, QStringLiteral("ok"));
    QTest::mouseClick(window.button, Qt::LeftButton);
    EXPECT_EQ(window.field->text(), QStringLiteral("ok"));
    EXPECT_EQ(window.clicks, 1);
}

TEST_F(BusyOperationTest, AShowPendingStepDropsInputOutsideAnyOperation)
{
    QCoreApplication::postEvent(window.field, new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x"));
    App().Shell->ShowPending();
    QApplication::processEvents();
    EXPECT_EQ(window.field->text(), QString());
    EXPECT_FALSE(OperationRunning());
}

TEST_F(BusyOperationTest, TheOperationsOwnQuestionTakesItsInputAndAWindowUpBeforeDoesNot)
{
    // A modal dialog that was up as the operation began (the open/new
    // dialog as a project opens) is one of the windows it blocks.
    Window before;
    before.setWindowModality(Qt::ApplicationModal);
    before.show();
    QApplication::processEvents();

    const BusyOperation operation;
    QTest::mouseClick(before.button, Qt::LeftButton);
    EXPECT_EQ(before.clicks, 0);

    int answer = 0;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        QTest::mouseClick(box->button(QMessageBox::Retry), Qt::LeftButton);
    });
    answer = App().Presenter->MsgBox(QStringLiteral("No response from the RCX!"),
                                     MsgStyle::RetryCancel | MsgStyle::Question);
    EXPECT_EQ(answer, MsgResult::Retry);
    before.hide();
}

TEST_F(BusyOperationTest, ACloseFromOutsideStopsTheOperationAndClosesTheWindowOnceItHasEnded)
{
    {
        const BusyOperation operation;
        closeFromOutside(&window);
        // The window stays while the operation winds down, which asks nothing more.
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.closes, 0);
        EXPECT_TRUE(App().OperationStopping);
        EXPECT_EQ(App().Presenter->MsgBox(QStringLiteral("No response from the RCX!"),
                                          MsgStyle::RetryCancel | MsgStyle::Question),
                  MsgResult::Cancel);
        App().Shell->DoEvents();
        EXPECT_TRUE(window.isVisible());
    }
    EXPECT_FALSE(App().OperationStopping);
    QApplication::processEvents();
    EXPECT_EQ(window.closes, 1);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(BusyOperationTest, WithoutAnOperationACloseAndAStopActAtOnce)
{
    int stopped = 0;
    StopOperation([&] { ++stopped; });
    EXPECT_EQ(stopped, 1);
    EXPECT_FALSE(App().OperationStopping);
    closeFromOutside(&window);
    EXPECT_EQ(window.closes, 1);
}
