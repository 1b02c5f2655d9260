#pragma once
// The software brick reached without a device: each request is framed and
// counted as the serial tower would carry it, then handed to the brick. With
// a clock, the brick's time is caught up to it before everything the tower
// is asked to do.
#include "link/protocol/RcxPacket.h"
#include "link/protocol/RcxTransport.h"
#include "link/vbrick/SoftRcx.h"

#include <functional>

namespace vbrick {

class InProcessTower : public IRcxTransport {
public:
    // Milliseconds of a steady clock.
    using Clock = std::function<qint64()>;
    explicit InProcessTower(SoftRcx& brick, Clock clock = {}) : mBrick(brick), mClock(std::move(clock))
    {
        if (mClock)
            mTime = mClock();
    }

    // Waits a quarter of each request's time on a tower's wire, when set.
    using Waiter = std::function<void(int ms)>;
    void setPace(Waiter wait) { mWait = std::move(wait); }

    // Told each time the brick is found switched on or off: after an
    // exchange, a catch-up or a press of its key.
    using PowerWatch = std::function<void(bool on)>;
    void setPowerWatch(PowerWatch watch)
    {
        mPowerWatch = std::move(watch);
        mWasOn = mBrick.isOn();
    }
    // The brick's time caught up to the clock (its programs run, its
    // power-down time passes) without a word to it.
    void catchUpNow() { catchUp(); }
    // The brick's On-Off key.
    void pressOnOff()
    {
        catchUp();
        mBrick.setOn(!mBrick.isOn());
        notePower();
    }

    bool open() override { return catchUp(); }
    bool wake() override { return catchUp(); }
    void close() override {}
    std::optional<QByteArray> exchange(const QByteArray& request) override
    {
        catchUp();
        const qint64 framed = rcx::framedSize(request.size());
        mBytesSent += framed;
        if (mWait)
            mWait(int(rcx::wireMs(framed) / 4));
        const auto reply = mBrick.handle(request);
        notePower();
        if (!reply)
            return rcx::replyLength(request) < 0 ? std::optional<QByteArray>(QByteArray()) : std::nullopt;
        mBytesReceived += rcx::framedSize(reply->size());
        return reply->mid(1);
    }
    qint64 bytesSent() const override { return mBytesSent; }
    qint64 bytesReceived() const { return mBytesReceived; }

private:
    // Runs the brick's programs, timers and watch up to the clock's time.
    bool catchUp()
    {
        if (mClock) {
            const qint64 now = mClock();
            if (now > mTime)
                mBrick.advance(now - mTime);
            mTime = now;
        }
        notePower();
        return true;
    }
    void notePower()
    {
        if (mBrick.isOn() == mWasOn)
            return;
        mWasOn = mBrick.isOn();
        if (mPowerWatch)
            mPowerWatch(mWasOn);
    }

    SoftRcx& mBrick;
    Clock mClock;
    qint64 mTime = 0;
    Waiter mWait;
    PowerWatch mPowerWatch;
    bool mWasOn = true;
    qint64 mBytesSent = 0;
    qint64 mBytesReceived = 0;
};

}  // namespace vbrick
