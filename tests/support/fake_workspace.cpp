/*
 * Records each open request and answers it at once or on demand, with a fixed process or an ENOENT
 * error. One mutex guards the answer, the requests and the kept completions, but completions run
 * after it is released, so they may call back into this object without deadlock.
 */
#include "tests/support/fake_workspace.h"

#include <cerrno>

namespace plenda::testing {

void FakeWorkspace::open(const std::vector<std::string>& urls, const std::filesystem::path& applicationURL,
                         const platform::foundation::OpenConfiguration& configuration, OpenCompletion completion) {
  Answer answer;
  {
    std::lock_guard lock(mutex_);
    requests_.push_back({urls, applicationURL, configuration});
    answer = answer_;
    if (answer == Answer::later) {
      pending_.push_back(std::move(completion));
      return;
    }
  }
  if (answer == Answer::started) {
    completion(platform::foundation::RunningApplication{4242, applicationURL}, {});
  } else {
    completion(std::nullopt, std::error_code(ENOENT, std::generic_category()));
  }
}

void FakeWorkspace::setAnswer(Answer answer) {
  std::lock_guard lock(mutex_);
  answer_ = answer;
}

std::vector<FakeWorkspace::Request> FakeWorkspace::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void FakeWorkspace::completeLater(bool started) {
  std::vector<OpenCompletion> pending;
  {
    std::lock_guard lock(mutex_);
    // Swapping empties the list, so each completion is answered once, and one added while these
    // run waits for the next call.
    pending.swap(pending_);
  }
  for (auto& completion : pending) {
    if (started) {
      completion(platform::foundation::RunningApplication{4242, {}}, {});
    } else {
      completion(std::nullopt, std::error_code(ENOENT, std::generic_category()));
    }
  }
}

}  // namespace plenda::testing
