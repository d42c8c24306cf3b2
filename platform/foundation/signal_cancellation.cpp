#include "platform/foundation/signal_cancellation.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <system_error>
#include <thread>

namespace platform::foundation {
namespace {

constexpr int kExitCancelled = 130;

// Runs outside any signal handler: the signals are taken by a thread of
// their own, so the cancellation may lock and notify as it needs to.
CancellationToken installCancellation() {
  CancellationToken cancellation;
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  if (pthread_sigmask(SIG_BLOCK, &signals, nullptr) != 0) return cancellation;
  try {
    std::thread([signals, cancellation] {
      bool cancelled = false;
      for (;;) {
        int signal = 0;
        if (sigwait(&signals, &signal) != 0) continue;
        if (cancelled) ::_exit(kExitCancelled);
        cancelled = true;
        cancellation.cancel();
      }
    }).detach();
  } catch (const std::system_error&) {
    pthread_sigmask(SIG_UNBLOCK, &signals,
                    nullptr);  // no thread: signals end the process as before
  }
  return cancellation;
}

}  // namespace

const CancellationToken& cancellationBySignals() {
  static const CancellationToken cancellation = installCancellation();
  return cancellation;
}

}  // namespace platform::foundation
