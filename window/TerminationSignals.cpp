/*
 * Carries a signal from its handler to the Qt event loop through a pipe watched by a socket
 * notifier. The pipe and the flag are file-level because a handler receives no object pointer. The
 * pipe must exist before the handlers are installed and outlast them.
 */
#include "window/TerminationSignals.h"

#include <QSocketNotifier>
#include <QWidget>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace zembro {

namespace {

constexpr int kClosingSignals[] = {SIGTERM, SIGHUP};

// Written by the handler, read by the event loop.
int signalPipe[2] = {-1, -1};
std::atomic<bool> closeRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "used in a signal handler");

extern "C" void RequestClose(int signal) {
    // exchange returns the old value, so the first signal alone goes on to write; nothing here
    // clears the flag again.
    if (closeRequested.exchange(true)) {
        // The close is already under way and a second signal came: end now.
        std::signal(signal, SIG_DFL);
        // The signal is blocked during its own handler, so this one takes effect when the handler
        // returns.
        std::raise(signal);
        return;
    }
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

} // namespace

TerminationSignals::TerminationSignals(QWidget& window) : QObject(&window), window_(window) {
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        // Drains the pipe; being non-blocking, it makes read fail once empty instead of hanging
        // the event loop.
        while (::read(signalPipe[0], &byte, 1) > 0) {
        }
        window_.close();
    });
    struct sigaction action = {};
    action.sa_handler = RequestClose;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kClosingSignals) {
        ::sigaction(signal, &action, nullptr);
    }
}

TerminationSignals::~TerminationSignals() {
    if (notifier_ == nullptr) {
        return;
    }
    for (const int signal : kClosingSignals) {
        std::signal(signal, SIG_DFL);
    }
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
}

} // namespace zembro
