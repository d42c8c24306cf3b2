#include "platform/widgetd/control_client.h"

#include <unistd.h>

#include <cerrno>
#include <ostream>

#include "platform/widgetd/unix_socket.h"
#include "platform/widgetkit/exit_status.h"

namespace platform::widgetd {

using foundation::JSONValue;

int sendControlRequest(const std::filesystem::path& socket, const JSONValue& request,
                       std::ostream& out, std::ostream& err) {
  int fd = -1;
  try {
    fd = connectUnix(socket);
  } catch (const SocketError& error) {
    err << "widgetd: no widget service answers at " << socket.string() << " (" << error.what()
        << ")\n";
    return widgetkit::kExitFailure;
  }
  // The answer is read even when the request could not be sent whole: the
  // service answers a request that is too long without reading all of it.
  sendAll(fd, request.encoded() + "\n");
  std::string answer;
  char buffer[65536];
  for (;;) {
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    answer.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(fd);

  const auto reply = JSONValue::parse(answer.substr(0, answer.find('\n')));
  const auto* status = reply ? reply->find("status") : nullptr;
  if (!status || !status->integer()) {
    // Part of an answer: the service let this client go in the middle of it
    // (it was crowded, or the client took too long), after the request took
    // effect; retrying blindly could do it twice.
    if (!answer.empty()) {
      err << "widgetd: the widget service's answer was cut off; the request may have been "
             "carried out (widgetd list shows)\n";
    } else {
      err << "widgetd: the widget service gave no answer\n";
    }
    return widgetkit::kExitFailure;
  }
  if (const auto* body = reply->find("answer")) out << body->encoded() << '\n';
  if (const auto* error = reply->find("error"); error && error->string())
    err << "widgetd: " << *error->string() << '\n';
  return static_cast<int>(*status->integer());
}

}  // namespace platform::widgetd
