// A brick behind a serial tower on a pseudo-terminal that answers slowly, for
// the tests that run the built program whole: the begin of every module and
// every block of a download are answered late by the milliseconds given (the
// first argument, 300 by default); with "silent" as the second argument the
// brick does not answer at all (switched off), though the tower echoes, and
// SIGUSR1 makes it stop answering from then on (gone out of range). The
// tower's device path goes out as one line on the standard output; then,
// each time they change, the number of blocks the brick has been sent and
// of the sounds it was asked to play, so that a test sees a download going
// on and its end (the closing sound). It answers until its standard input
// closes.
#include "link/protocol/RcxBrick.h"
#include "link/vbrick/PtyResponder.h"

#include "link/protocol/RcxPacket.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

std::atomic<bool> gGone{false};

}  // namespace

int main(int argc, char** argv)
{
    const int lateMs = argc > 1 ? std::atoi(argv[1]) : 300;
    vbrick::PtyResponder brick;
    if (!brick.isOpen()) {
        std::cerr << "no pseudo-terminal" << std::endl;
        return 1;
    }
    for (std::uint8_t op : {rcx::Op::Transfer, rcx::Op::BeginTask, rcx::Op::BeginSub})
        brick.answerLate(op, lateMs);
    brick.setSilent(argc > 2 && std::string(argv[2]) == "silent");
    std::cout << brick.devicePath().toStdString() << std::endl;
    struct sigaction gone {};
    gone.sa_handler = [](int) { gGone = true; };
    ::sigaction(SIGUSR1, &gone, nullptr);
    std::thread([&brick] {
        QString told;
        for (;;) {
            if (gGone)
                brick.setSilent(true);
            int blocks = 0;
            int sounds = 0;
            for (std::uint8_t op : brick.opcodes()) {
                blocks += rcx::baseOp(op) == rcx::Op::Transfer;
                sounds += rcx::baseOp(op) == rcx::Op::PlaySound;
            }
            const QString now = QStringLiteral("%1 %2").arg(blocks).arg(sounds);
            if (now != told)
                std::cout << now.toStdString() << std::endl;
            told = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }).detach();
    char byte;
    while (::read(STDIN_FILENO, &byte, 1) > 0) {
    }
    std::_Exit(0);
}
