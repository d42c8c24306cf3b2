/*
 * Checks that a sleep or wait holding a CancellationToken lasts its full time when left alone and
 * ends early once a copy of the token is cancelled. Sleeps report cancellation by throwing
 * CancellationError, waitFor by returning true. The uptime clock must not run backwards, though
 * two readings may be equal.
 */
#include "platform/foundation/cancellation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/foundation/uptime.h"

namespace {

using platform::foundation::CancellationError;
using platform::foundation::CancellationToken;

TEST(Cancellation, ASleepEndsNormallyWhenNotCancelled) {
  CancellationToken token;
  const auto start = platform::foundation::uptimeNanoseconds();
  EXPECT_NO_THROW(platform::foundation::sleep(2'000'000, token));
  EXPECT_GE(platform::foundation::uptimeNanoseconds() - start, 2'000'000u);
  EXPECT_FALSE(token.isCancelled());
}

TEST(Cancellation, ACancelledTokenEndsASleepAtOnceAndCopiesShareIt) {
  CancellationToken token;
  const CancellationToken copy = token;
  copy.cancel();
  EXPECT_TRUE(token.isCancelled());
  EXPECT_THROW(token.checkCancellation(), CancellationError);
  EXPECT_THROW(platform::foundation::sleep(60'000'000'000, token), CancellationError);
}

TEST(Cancellation, CancellingFromAnotherThreadWakesALongSleep) {
  CancellationToken token;
  std::thread canceller([token] {
    // The pause lets the main thread get into its sleep first, so that the cancel has to wake it.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    token.cancel();
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(platform::foundation::sleep(60'000'000'000, token), CancellationError);
  // A std::thread destroyed while still joinable ends the process, so this join must be reached;
  // EXPECT_THROW, unlike ASSERT_THROW, goes on after a failure.
  canceller.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST(Cancellation, AWaitWithoutLimitStillEndsOnCancellation) {
  CancellationToken token;
  std::thread canceller([token] { token.cancel(); });
  // The largest value cannot be added to a running clock without wrapping round to a moment
  // already past.
  EXPECT_TRUE(token.waitFor(UINT64_MAX));
  canceller.join();
}

TEST(Uptime, NeverGoesBack) {
  auto previous = platform::foundation::uptimeNanoseconds();
  for (int i = 0; i < 1000; ++i) {
    const auto next = platform::foundation::uptimeNanoseconds();
    ASSERT_GE(next, previous);
    previous = next;
  }
}

}  // namespace
