#pragma once
// The signals that ask the program to end (SIGTERM from a log-out, a shut-down
// or kill; SIGINT from Ctrl+C in a terminal; SIGHUP when the terminal goes).
// The handler itself only writes the signal's number into a pipe, which is all
// a signal handler may safely do; the event loop reads the pipe and hands the
// request to the program as an ordinary event, where nothing is half-done.
#include <QObject>

struct pollfd;

#include <csignal>
#include <functional>
#include <initializer_list>

// The signals that end the program.
inline constexpr std::initializer_list<int> kEndSignals = {SIGTERM, SIGINT, SIGHUP};

// From now on, each of the end signals runs `onSignal` in the event loop of
// the application, with the signal's number (once for each signal that
// came; several of one kind close together may come as one). The handlers
// and the pipe stay for the rest of the process; a second call replaces the
// function. False when the pipe or a handler can't be set up (the signals
// then keep what they had).
bool EndOnSignals(QObject* context, std::function<void(int)> onSignal);

// A tower's wait for its brick's answer (poll() on the device) that gives up
// when an end signal has come and is not handled yet, while `mayStop` says so
// (an operation goes on): then `mayStop` has been told to stop it and the wait
// fails (ECANCELED), so that the exchange ends there without sending again.
// The signal itself is handled as ever, once the events run. A brick that
// is slow to answer, or does not answer, keeps the end waiting no longer
// than that.
int WaitUnlessEndSignal(pollfd* device, int ms, const std::function<bool()>& mayStop);
