// One copy of the program's project and settings work, driven line by line
// through its standard input (a command's words apart by tabs), for the tests that run two copies side by side
// against one data folder. Each command is answered with one line: "= " and
// the result, then the messages shown meanwhile, each after " | ". A question
// asked while "interactive" is on goes out as "? " and its text, and waits
// for the answer line ("yes" or "no"); a write paused with "pause" goes out as
// "! " and the file's path before it is synced and moved into place, and
// waits for a line ("go"); so does a wait for a busy folder paused with
// "wait", going out as "~ ".
#include "../model/test_files_support.h"

#include "link/IniSettingsStore.h"
#include "model/Disk.h"
#include "model/ModuleManagement.h"
#include "model/ProjectFile.h"
#include "model/ProjectLock.h"
#include "model/TaskFile.h"
#include "model/VbError.h"

#include <QCoreApplication>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

namespace {

QString flat(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

void say(const QString& line)
{
    std::cout << line.toStdString() << std::endl;
}

QString readLine()
{
    std::string line;
    if (!std::getline(std::cin, line))
        std::exit(3);  // the test has gone: so does this copy
    return QString::fromStdString(line);
}

class AskingPresenter : public FakePresenter {
public:
    bool interactive = false;
    int MsgBox(const QString& text, int style, const QString& title = QString()) override
    {
        if (!interactive || !(style & MsgStyle::YesNo))
            return FakePresenter::MsgBox(text, style, title);
        shown.append({text, style, title});
        say(QStringLiteral("? ") + flat(text));
        return readLine() == QLatin1String("yes") ? MsgResult::Yes : MsgResult::No;
    }
};

struct Copy {
    AskingPresenter presenter;
    filetest::FileWindows windows;
    QString data;
    std::unique_ptr<IniSettingsStore> settings;

    void install()
    {
        AppState& app = App();
        app.Presenter = &presenter;
        windows.Install();
        app.DataFolder = data;
    }

    QString reply(const QString& result)
    {
        QString line = QStringLiteral("= ") + result;
        for (const ShownMessage& m : std::as_const(presenter.shown))
            line += QStringLiteral(" | ") + flat(m.text);
        presenter.shown.clear();
        return line;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication application(argc, argv);
    Copy copy;
    copy.install();
    for (;;) {
        const QString line = readLine();
        const QStringList w = line.split(QLatin1Char('\t'));
        const QString cmd = w.value(0);
        AppState& app = App();
        QString result = QStringLiteral("1");
        try {
        if (cmd == QLatin1String("data")) {
            copy.data = w.value(1);
            app.DataFolder = copy.data;
        } else if (cmd == QLatin1String("host")) {
            SetLockHostName(w.value(1));
        } else if (cmd == QLatin1String("interactive")) {
            copy.presenter.interactive = true;
        } else if (cmd == QLatin1String("pause")) {
            // The next write of a file whose path holds the text waits for the test.
            const QString part = w.value(1);
            auto fired = std::make_shared<bool>(false);
            SetCommitFault([part, fired](const QString& path) {
                if (*fired || !path.contains(part))
                    return 0;
                *fired = true;
                say(QStringLiteral("! ") + path);
                readLine();
                return 0;
            });
        } else if (cmd == QLatin1String("nolinks")) {
            // nolinks <error number>: the folders take no hard links nor
            // exclusive renames (0: they do again)
            SetLinksRefused(w.value(1).toInt());
        } else if (cmd == QLatin1String("wait")) {
            // wait <n>: a wait for a busy folder takes no time; its n-th
            // step goes out as "~ " and the milliseconds waited by then, and
            // waits for the test's line (0: none does)
            const int pauseAt = w.value(1).toInt();
            auto steps = std::make_shared<int>(0);
            auto waited = std::make_shared<int>(0);
            SetFolderWait([=](int ms) {
                *waited += ms;
                if (++*steps != pauseAt)
                    return;
                say(QStringLiteral("~ ") + QString::number(*waited));
                readLine();
            });
        } else if (cmd == QLatin1String("open")) {
            app.SetProjectName(w.value(1));
            app.ProjectAction = 1;
            const bool opened = OpenProject();
            result = QString::number(opened) + QStringLiteral(" ro=") + QString::number(App().ProjectReadOnly ? 1 : 0);
        } else if (cmd == QLatin1String("new")) {
            app.SetProjectName(w.value(1));
            app.ProjectAction = 2;
            copy.windows.openAnswers.append({false, w.value(2), 2});
            result = QString::number(OpenProject());
        } else if (cmd == QLatin1String("title")) {
            // title task|sub <module> <text>: the module's title changed here
            const QString text = w.value(3);
            if (w.value(1) == QLatin1String("task")) {
                TaskPtr t = app.TaskList().Item(w.value(2));
                t->mTitle = text;
                t->Dirty = True;
            } else {
                SubPtr s = app.SubList().Item(w.value(2));
                s->mTitle = text;
                s->Dirty = True;
            }
        } else if (cmd == QLatin1String("add")) {
            // add task|sub <name>: a new module of that name added here
            copy.windows.openAnswers.append({false, w.value(2), 2});
            const bool added = w.value(1) == QLatin1String("task") ? AddTask(OpenOffer::NewOrExisting)
                                                                    : AddSub(OpenOffer::NewOrExisting);
            result = QString::number(added);
        } else if (cmd == QLatin1String("changed")) {
            // Whether the project here still asks to be saved.
            result = QString::number(IsDirty(0));
        } else if (cmd == QLatin1String("show")) {
            // show <sub>: the title of the sub as this copy holds it
            SubPtr s = app.SubList().Item(w.value(1));
            result = s ? s->mTitle : QStringLiteral("<none>");
        } else if (cmd == QLatin1String("pid")) {
            result = QString::number(QCoreApplication::applicationPid());
        } else if (cmd == QLatin1String("program")) {
            app.SetProgramNumber(Integer(w.value(1).toInt()));
        } else if (cmd == QLatin1String("save")) {
            result = QString::number(SaveProject());
        } else if (cmd == QLatin1String("close")) {
            ResetApp();
            copy.install();
        } else if (cmd == QLatin1String("settings")) {
            copy.settings = std::make_unique<IniSettingsStore>(
                w.value(1), [&copy](const QString& why) { copy.presenter.MsgBox(why, MsgStyle::Exclamation); });
        } else if (cmd == QLatin1String("set")) {
            copy.settings->SaveSetting(w.value(1), w.value(2), w.value(3));
        } else if (cmd == QLatin1String("setmany")) {
            // setmany <section> <prefix> <count>: keys <prefix>0.. saved one by one, each valued "v" and its number
            const int count = w.value(3).toInt();
            for (int i = 0; i < count; ++i)
                copy.settings->SaveSetting(w.value(1), w.value(2) + QString::number(i), QStringLiteral("v%1").arg(i));
            result = QString::number(count);
        } else if (cmd == QLatin1String("get")) {
            result = copy.settings->GetSetting(w.value(1), w.value(2), QStringLiteral("<none>"));
        } else if (cmd == QLatin1String("quit")) {
            copy.settings.reset();
            ResetApp();
            say(copy.reply(result));
            return 0;
        } else {
            result = QStringLiteral("0 unknown command ") + cmd;
        }
        } catch (const VbError& e) {
            result = QStringLiteral("0 failure ") + e.description();
        }
        say(copy.reply(result));
    }
}
