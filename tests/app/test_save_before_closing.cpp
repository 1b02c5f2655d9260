// "Save project" answered Yes before the project closes (Exit, or another
// project opened), where the user keeps a file that changed on disk: the
// project stays open, and the message about the kept file says that nothing
// was closed because that file was not saved. A save asked for by itself
// says no such thing. The boxes are the real ones, answered by a timer with
// a click as a user answers them.
#include "ProgramFixture.h"

#include "desktop/frmDeskTop.h"
#include "model/ProjectFile.h"
#include "shell/OpenDialog.h"
#include "support/DeskTopControls.h"
#include "support/TestFiles.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

namespace {

class SaveBeforeClosing : public ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        const ShellOperations real = ShellOperations::Defaults();
        main->Ops.OpenProject = real.OpenProject;
        main->Ops.SaveProject = real.SaveProject;
        for (const char* file : {"Rover.qmd", "Go.tas"}) {
            QFile source(QStringLiteral(QM_TEST_DATA "/../app/data/Projects/Rover.dir/") + QString::fromLatin1(file));
            ASSERT_TRUE(source.open(QIODevice::ReadOnly)) << file;
            writeFile(goFolder() + QString::fromLatin1(file), source.readAll());
        }
        QObject::connect(&mAnswerer, &QTimer::timeout, [this] { answer(); });
        mAnswerer.start(0);
    }

    static QString goFolder() { return App().DataFolder + QStringLiteral("/Projects/Rover.dir/"); }

    // Each box is answered as the user answers it: Yes to "Save project", No
    // (keep the file on disk) to the question about a changed file, OK to
    // the rest. An open/new dialog is cancelled.
    void answer()
    {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible() || mAnswering)
            return;
        mAnswering = true;
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            boxes << box->text();
            QMessageBox::StandardButton which = QMessageBox::Ok;
            if (box->text() == QLatin1String("Save project"))
                which = QMessageBox::Yes;
            else if (box->text().contains(QLatin1String("has changed on disk")))
                which = QMessageBox::No;
            QAbstractButton* button = box->button(which);
            if (button)
                QTest::mouseClick(button, Qt::LeftButton);
            else
                QTest::keyClick(box->windowHandle(), Qt::Key_Escape);
        } else if (auto* open = qobject_cast<frmOpen*>(w)) {
            boxes << QStringLiteral("the open/new dialog");
            QTest::keyClick(open->windowHandle(), Qt::Key_Escape);
        }
        mAnswering = false;
    }

    void ClickToolbar(const char* key)
    {
        QWidget* button = main->TB1()->widgetForAction(main->TB1Button(QString::fromLatin1(key)));
        ASSERT_NE(button, nullptr) << key;
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        Flush();
    }

    QStringList boxes;
    QTimer mAnswerer;
    bool mAnswering = false;
};

}  // namespace

TEST_F(SaveBeforeClosing, AFileKeptAtTheQuestionClosesNothingAndTheMessageSaysSo)
{
    const QString nothingClosed = QStringLiteral("Nothing was closed, because that file was not saved.");
    struct Case {
        const char* key;
        bool asksToSave;    // "Save project" comes first
        bool saysNothingClosed;
    } cases[] = {{"EXIT", true, true}, {"OPEN", true, true}, {"SAVE", false, false}};
    TearDown();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        SetUp();
        boxes.clear();
        TakeProjectChoice({false, QStringLiteral("Rover"), 1});
        main->resize(1000, 700);
        main->show();
        main->activateWindow();
        ASSERT_TRUE(main->OpenProject());
        Flush();
        auto* go = dynamic_cast<frmDeskTop*>(main->ActiveDeskTop());
        ASSERT_NE(go, nullptr);
        // The user changes Go's description; another copy saves Go meanwhile.
        QTest::mouseClick(txtTitle(go), Qt::LeftButton, Qt::NoModifier, QPoint(8, 6));
        QTest::keyClicks(txtTitle(go), QStringLiteral(" again"));
        Flush();
        QFile other(goFolder() + QStringLiteral("Go.tas"));
        ASSERT_TRUE(other.open(QIODevice::Append));
        other.write("\r\n");
        other.close();
        const QByteArray onDisk = [] {
            QFile f(goFolder() + QStringLiteral("Go.tas"));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();

        ClickToolbar(c.key);

        ASSERT_EQ(boxes.size(), c.asksToSave ? 3 : 2) << boxes.join(QLatin1String(" | ")).toStdString();
        if (c.asksToSave) {
            EXPECT_EQ(boxes[0], QStringLiteral("Save project"));
        }
        const QString told = boxes.last();
        EXPECT_TRUE(told.contains(QStringLiteral("Go.tas was kept as it is on disk"))) << told.toStdString();
        EXPECT_EQ(told.contains(nothingClosed), c.saysNothingClosed) << told.toStdString();
        // Nothing closed: the program, the project and its window are there.
        EXPECT_TRUE(main->isVisible());
        EXPECT_EQ(main->windowTitle(), QStringLiteral("RCX programming - Rover"));
        EXPECT_EQ(main->ActiveDeskTop(), go);
        QFile f(goFolder() + QStringLiteral("Go.tas"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), onDisk);
        TearDown();
    }
    SetUp();
}
