#pragma once

#include <mutex>
#include <vector>

#include "platform/foundation/workspace.h"

namespace plenda::testing {

// A workspace that starts nothing. It keeps every open request, and answers
// its completion at once (started or failed) or keeps it for the test to
// answer later, from any thread.
class FakeWorkspace final : public platform::foundation::Workspace {
 public:
  enum class Answer { started, failed, later };

  struct Request {
    std::vector<std::string> urls;
    std::filesystem::path application;
    platform::foundation::OpenConfiguration configuration;
  };

  explicit FakeWorkspace(Answer answer = Answer::started) : answer_(answer) {}

  void open(const std::vector<std::string>& urls, const std::filesystem::path& applicationURL,
            const platform::foundation::OpenConfiguration& configuration, OpenCompletion completion) override;

  void setAnswer(Answer answer);
  std::vector<Request> requests() const;
  // Answers the completions kept so far.
  void completeLater(bool started);

 private:
  Answer answer_;
  mutable std::mutex mutex_;
  std::vector<Request> requests_;
  std::vector<OpenCompletion> pending_;
};

}  // namespace plenda::testing
