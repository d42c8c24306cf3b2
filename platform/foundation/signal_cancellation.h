#pragma once

#include "platform/foundation/cancellation.h"

namespace platform::foundation {

// The cancellation of the process's work by SIGINT or SIGTERM. The first
// call blocks both signals in the calling thread, and so in every thread
// started after it, and starts a thread that takes them: the first one
// cancels the returned token (waits end at once; the work decides how to
// finish), a second one ends the process at once with status 130. A signal
// that arrives before that thread takes it waits for it, so a process that
// calls this first thing, before any other work, is never ended by the first
// signal. Later calls return the same token. Without a thread for it, the
// signals are left as they were.
const CancellationToken& cancellationBySignals();

}  // namespace platform::foundation
