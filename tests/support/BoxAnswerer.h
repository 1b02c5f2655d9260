#pragma once
// Answers the real message boxes a test makes the program show, as a user
// would: a timer finds the box on screen and presses its button by a key or
// a click, and the box's text is written down, so that a test counts the
// boxes one action shows.
#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QMessageBox>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWindow>

enum class Answer { Key, Click };

// Answers every message box shown while it is alive, recording its text.
class BoxAnswerer {
public:
    explicit BoxAnswerer(Answer how, QMessageBox::StandardButton button = QMessageBox::Ok)
        : mHow(how), mButton(button)
    {
        mTimer.setInterval(0);
        QObject::connect(&mTimer, &QTimer::timeout, [this] { answer(); });
        mTimer.start();
    }
    QStringList texts;

private:
    void answer()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || mAnswering)
            return;
        mAnswering = true;
        texts << box->text();
        QAbstractButton* b = box->button(mButton);
        if (!b)
            b = box->defaultButton();
        if (mHow == Answer::Click) {
            QTest::mouseClick(b, Qt::LeftButton);
        } else {
            // The key that presses the button: Enter for the default one, Esc
            // for the one that dismisses the box.
            const Qt::Key key = b == box->defaultButton() ? Qt::Key_Return : Qt::Key_Escape;
            QTest::keyClick(box->windowHandle(), key);
        }
        mAnswering = false;
    }

    Answer mHow;
    QMessageBox::StandardButton mButton;
    QTimer mTimer;
    bool mAnswering = false;
};
