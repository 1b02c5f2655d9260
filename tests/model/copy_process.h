#pragma once
// A copy of the program's project and settings work as a process of its own
// (tests/driver/TwoCopiesDriver.cpp), driven line by line through its
// standard input, for the tests that run copies side by side.
#include <QProcess>
#include <QString>

namespace filetest {

// The longest a copy may take to answer before it counts as hung: far
// beyond any answer's need, so that a slow machine never fails a row.
constexpr int kHungAfterMs = 120000;

// A copy of the program, driven through its standard input.
class Copy {
public:
    explicit Copy(const QString& data)
    {
        mProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        mProcess.start(QStringLiteral(QM_TWO_COPIES_DRIVER), {});
        started = mProcess.waitForStarted(kHungAfterMs);
        if (started)
            send(QStringLiteral("data\t") + data);
    }
    ~Copy()
    {
        if (mProcess.state() == QProcess::NotRunning)
            return;
        write(QStringLiteral("quit"));
        if (!mProcess.waitForFinished(kHungAfterMs))
            mProcess.kill();
        mProcess.waitForFinished();
    }

    // A command and its answer ("= ..."), or the question or paused write it
    // came to ("? ...", "! ...").
    QString send(const QString& command)
    {
        write(command);
        return next();
    }
    void write(const QString& line)
    {
        mProcess.write((line + QLatin1Char('\n')).toUtf8());
        mProcess.waitForBytesWritten(kHungAfterMs);
    }
    QString next()
    {
        while (!mProcess.canReadLine()) {
            if (!mProcess.waitForReadyRead(kHungAfterMs)) {
                hung = true;
                return QStringLiteral("<no answer>");
            }
        }
        return QString::fromUtf8(mProcess.readLine()).trimmed();
    }
    void kill()
    {
        mProcess.kill();
        mProcess.waitForFinished();
    }
    qint64 pid() const { return mProcess.processId(); }

    bool started = false;
    bool hung = false;

private:
    QProcess mProcess;
};

}  // namespace filetest

#define ASSERT_ANSWERS(copy)                     \
    do {                                         \
        ASSERT_TRUE((copy).started);             \
        ASSERT_FALSE((copy).hung) << "no answer"; \
    } while (false)
