#include "platform/widgetd/client_work.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using platform::widgetd::ClientWork;

// A client's requests count until their tickets go, each once, whoever
// holds them; another client's are counted apart.
TEST(ClientWork, CountsAClientsRequestsUntilTheirTicketsGo) {
  ClientWork work;
  std::vector<ClientWork::Ticket> held;
  for (int i = 0; i < 3; ++i) {
    auto ticket = work.admit(7, 3);
    ASSERT_TRUE(ticket) << i;
    held.push_back(std::move(*ticket));  // moved: still one request
  }
  EXPECT_FALSE(work.admit(7, 3));
  auto other = work.admit(8, 1);
  EXPECT_TRUE(other);
  EXPECT_FALSE(work.admit(8, 1));

  held.erase(held.begin());
  auto again = work.admit(7, 3);
  ASSERT_TRUE(again);
  EXPECT_FALSE(work.admit(7, 3));
  held.front() = std::move(*again);  // the ticket replaced goes
  EXPECT_TRUE(work.admit(7, 3));     // and the one admitted goes at once
  EXPECT_TRUE(work.admit(7, 3));
  held.clear();
  other.reset();
  EXPECT_TRUE(work.admit(8, 1));
  EXPECT_FALSE(work.admit(7, 0));
}

// A worker may drop a request after the service is gone: its ticket holds
// what it counts in (the sanitizers' build sees any use of what is gone).
TEST(ClientWork, ATicketMayOutliveTheCounts) {
  std::optional<ClientWork::Ticket> ticket;
  {
    ClientWork work;
    ticket = work.admit(7, 1);
    ASSERT_TRUE(ticket);
  }
  ticket.reset();
}

}  // namespace
