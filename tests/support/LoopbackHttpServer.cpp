/*
 * A loopback test HTTP server. The constructor binds a listening socket to a kernel-chosen port,
 * makes two eventfds and starts one thread that runs serve. That thread takes one connection at a
 * time. It reads the request, then under the mutex records it and takes the next scripted reply.
 * If the reply is held it waits for the gate, then sends the reply and ends the connection as the
 * reply says. Every blocking wait goes through wait_ready, which also polls `stop`. Writing `stop`
 * in the destructor therefore ends the thread at its next wait, and the join returns. The test
 * thread reaches `replies` and `requests` only under the mutex.
 */
#include "support/LoopbackHttpServer.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

namespace {

// Port 0 lets the kernel choose a free port. Both fields are put in network byte order.
sockaddr_in loopback(std::uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

// Reads back the port the kernel gave a socket bound to port 0.
std::uint16_t bound_port(int fd) {
  sockaddr_in a{};
  socklen_t size = sizeof a;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) < 0)
    throw std::runtime_error("getsockname failed");
  return ntohs(a.sin_port);
}

// The body length a request announces; 0 without the header.
std::size_t content_length(const std::string& headers) {
  // The key must follow a CRLF, so it only matches a header line after the request line, and the
  // case must be exact. strtoul skips the spaces after the colon and gives 0 when no digits
  // follow.
  const std::string key = "\r\nContent-Length:";
  const std::size_t at = headers.find(key);
  if (at == std::string::npos) return 0;
  return std::size_t(std::strtoul(headers.c_str() + at + key.size(), nullptr, 10));
}

} // namespace

struct LoopbackHttpServer::Impl {
  int listener = -1;
  int stop = -1; // eventfd, readable once the server stops
  int gate = -1; // eventfd counting the held replies let go
  std::uint16_t port = 0;
  mutable std::mutex mutex;
  std::deque<Reply> replies;
  std::vector<std::string> requests;
  std::thread thread;

  // Waits until fd is ready for events (POLLIN or POLLOUT); false when the
  // server stops first.
  bool wait_ready(int fd, short events) const {
    // The timeout is -1, so this waits until fd or `stop` is ready.
    pollfd fds[2] = {{fd, events, 0}, {stop, POLLIN, 0}};
    for (;;) {
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      // `stop` is checked first, so it wins when both are ready. Hang-up and error flags also
      // count as ready, so the recv or send that follows reports the end.
      if (fds[1].revents) return false;
      if (fds[0].revents) return true;
    }
  }

  std::string read_request(int fd) const {
    std::string data;
    // `wanted` stays unknown until the blank line arrives. If it ends at index 100 and
    // Content-Length is 10, reading stops at 104 + 10 = 114 bytes.
    std::size_t wanted = std::string::npos;
    char buffer[1024];
    while (data.size() < wanted) {
      if (!wait_ready(fd, POLLIN)) break;
      const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
      // If the client closes or an error occurs, whatever was read so far is recorded as the
      // request.
      if (got <= 0) break;
      data.append(buffer, std::size_t(got));
      const std::size_t end = data.find("\r\n\r\n");
      if (wanted == std::string::npos && end != std::string::npos)
        wanted = end + 4 + content_length(data.substr(0, end + 2));
    }
    return data;
  }

  // False once the client has gone or the server stops.
  bool send_all(int fd, const std::string& bytes) const {
    for (std::size_t at = 0; at < bytes.size();) {
      if (!wait_ready(fd, POLLOUT)) return false;
      // MSG_NOSIGNAL makes a closed peer give an error instead of SIGPIPE. MSG_DONTWAIT keeps
      // every wait inside poll, where `stop` can end it.
      const ssize_t sent =
          ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
      if (sent <= 0) return false;
      at += std::size_t(sent);
    }
    return true;
  }

  // Waits for the test to open the gate once; false when the server stops
  // first.
  bool pass_gate() const {
    std::uint64_t opened = 0;
    // In semaphore mode each read takes one opening. An open_gate made before the reply is reached
    // is kept, so the reply then goes at once.
    return wait_ready(gate, POLLIN) && ::read(gate, &opened, sizeof opened) == sizeof opened;
  }

  void send_reply(int fd, const Reply& reply) const {
    // Piece 0 sends the whole reply at once. A 10-byte reply in pieces of 4 goes as 4, 4 and 2
    // bytes, with two pauses. The sleep does not watch `stop`.
    const std::size_t piece = reply.piece ? reply.piece : reply.bytes.size();
    for (std::size_t at = 0; at < reply.bytes.size(); at += piece) {
      if (at > 0 && reply.pause_ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(reply.pause_ms));
      if (!send_all(fd, reply.bytes.substr(at, piece))) return;
    }
    if (reply.endless.empty()) return;
    // This counts whole repetitions. With "ab" and endless_bytes 5, the text is sent three times,
    // 6 bytes in all.
    for (std::size_t sent = 0; sent < reply.endless_bytes; sent += reply.endless.size())
      if (!send_all(fd, reply.endless)) return;
  }

  void serve() {
    for (;;) {
      if (!wait_ready(listener, POLLIN)) return;
      const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      // A failed accept just goes back to waiting.
      if (fd < 0) continue;
      const std::string request = read_request(fd);
      bool have_reply = false;
      Reply reply;
      {
        std::lock_guard<std::mutex> lock(mutex);
        // Every connection is recorded, even one without a reply or whose request came empty.
        requests.push_back(request);
        if (!replies.empty()) {
          reply = replies.front();
          replies.pop_front();
          have_reply = true;
        }
      }
      // If the server stops before the gate opens, the held reply is dropped and the connection is
      // closed.
      if (have_reply && reply.held) have_reply = pass_gate();
      if (have_reply) {
        send_reply(fd, reply);
        if (reply.reset) {
          // Closing with a zero linger sends a reset instead of a close.
          const linger abort{1, 0};
          if (::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort) < 0)
            std::perror("the loopback server cannot reset");
        } else if (!reply.close) {
          char sink[256];
          // Keeps the connection open, reading and discarding, until the client closes, an error
          // occurs or the server stops.
          while (wait_ready(fd, POLLIN) && ::recv(fd, sink, sizeof sink, 0) > 0) {
          }
        }
      }
      ::close(fd);
    }
  }
};

LoopbackHttpServer::Reply LoopbackHttpServer::Reply::with_length(const std::string& body,
                                                                 int status,
                                                                 const std::string& reason) {
  Reply r;
  // The Content-Length is the body's byte count, and close is false.
  r.bytes = "HTTP/1.1 " + std::to_string(status) + " " + reason +
            "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
            "\r\n\r\n" + body;
  r.close = false;
  return r;
}

LoopbackHttpServer::Reply LoopbackHttpServer::Reply::chunked(
    const std::vector<std::string>& chunks) {
  Reply r;
  r.bytes = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  for (const std::string& chunk : chunks) {
    char size[32];
    // The chunk size is in hex: 26 bytes give "1a\r\n".
    std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
    r.bytes += size + chunk + "\r\n";
  }
  // The last chunk has size zero and an empty trailer.
  r.bytes += "0\r\n\r\n";
  r.close = false;
  return r;
}

LoopbackHttpServer::Reply LoopbackHttpServer::Reply::until_close(const std::string& body) {
  Reply r;
  // Without a length the body ends only at the close, so close is true.
  r.bytes = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n" + body;
  r.close = true;
  return r;
}

LoopbackHttpServer::LoopbackHttpServer() : impl_(std::make_unique<Impl>()) {
  impl_->listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // A counter that goes above zero only in the destructor.
  impl_->stop = ::eventfd(0, EFD_CLOEXEC);
  // A semaphore: each read takes one opening.
  impl_->gate = ::eventfd(0, EFD_CLOEXEC | EFD_SEMAPHORE);
  const sockaddr_in any_port = loopback(0);
  if (impl_->listener < 0 || impl_->stop < 0 || impl_->gate < 0 ||
      ::bind(impl_->listener, reinterpret_cast<const sockaddr*>(&any_port), sizeof any_port) < 0 ||
      ::listen(impl_->listener, 64) < 0)
    throw std::runtime_error("the loopback server cannot listen");
  impl_->port = bound_port(impl_->listener);
  // The thread uses impl_, which lives until the destructor has joined it.
  impl_->thread = std::thread([this] { impl_->serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
  const std::uint64_t one = 1;
  // `stop` is never read back, so it stays readable for every later wait. The join comes before
  // the closes, so the thread never polls a closed descriptor.
  if (::write(impl_->stop, &one, sizeof one) < 0) std::perror("stopping the loopback server");
  impl_->thread.join();
  ::close(impl_->listener);
  ::close(impl_->stop);
  ::close(impl_->gate);
}

void LoopbackHttpServer::script(std::vector<Reply> replies) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  // Replaces any replies still waiting instead of adding to them. serve takes them from the front.
  impl_->replies.assign(replies.begin(), replies.end());
}

void LoopbackHttpServer::open_gate() {
  const std::uint64_t one = 1;
  // Each call adds one opening to the semaphore.
  if (::write(impl_->gate, &one, sizeof one) < 0) std::perror("opening the loopback server's gate");
}

std::uint16_t LoopbackHttpServer::port() const { return impl_->port; }

std::string LoopbackHttpServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(impl_->port) + path;
}

std::vector<std::string> LoopbackHttpServer::requests() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->requests;
}

std::uint16_t LoopbackHttpServer::closed_port() {
  // Bound but never listening: connections to it are refused for as long as
  // the socket lives, so keep it open for the process's lifetime.
  static const int fd = [] {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in any_port = loopback(0);
    if (s < 0 || ::bind(s, reinterpret_cast<const sockaddr*>(&any_port), sizeof any_port) < 0)
      throw std::runtime_error("no port to refuse");
    return s;
  }();
  // The same socket is reused, so every call returns the same port.
  return bound_port(fd);
}

} // namespace testsupport
