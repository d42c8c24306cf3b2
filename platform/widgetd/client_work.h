#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace platform::widgetd {

// The requests each client has queued in the service (a client is a peer
// process, as the log's merging counts it), so that one client cannot queue
// work without bound. A request counts from its admission until its ticket
// goes, on whichever thread, even after the counts themselves.
class ClientWork {
  struct Counts {
    std::mutex mutex;
    std::map<std::int64_t, std::size_t> byClient;  // only clients with some
  };

 public:
  class Ticket {
   public:
    Ticket(Ticket&& other) noexcept = default;
    Ticket& operator=(Ticket&& other) noexcept;
    ~Ticket();
    Ticket(const Ticket&) = delete;
    Ticket& operator=(const Ticket&) = delete;

   private:
    friend class ClientWork;
    Ticket(std::shared_ptr<Counts> counts, std::int64_t client)
        : counts_(std::move(counts)), client_(client) {}
    void release();

    std::shared_ptr<Counts> counts_;  // none once released or moved from
    std::int64_t client_ = 0;
  };

  // A ticket for one more request of `client`; none when it has `most`
  // queued already.
  std::optional<Ticket> admit(std::int64_t client, std::size_t most);

 private:
  std::shared_ptr<Counts> counts_ = std::make_shared<Counts>();
};

}  // namespace platform::widgetd
