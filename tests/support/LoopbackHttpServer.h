#pragma once
// An HTTP server on 127.0.0.1 for tests: it accepts one connection at a time,
// reads the request (headers and a Content-Length body) and answers with the
// next scripted reply. Nothing leaves the machine.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

class LoopbackHttpServer {
public:
  struct Reply {
    std::string bytes; // sent exactly as given
    // Sent in pieces of this many bytes with a pause between them (0: at once),
    // so a client sees the reply arrive over several reads.
    std::size_t piece = 0;
    int pause_ms = 0;
    // Close after sending; otherwise keep the connection until the client closes it.
    bool close = true;
    // End with a reset instead (the client's next receive fails), whatever `close` says.
    bool reset = false;
    // After the bytes, this text again and again until `endless_bytes` more
    // have gone or the client has closed: a reply that never ends, within bounds.
    std::string endless;
    std::size_t endless_bytes = 0;
    // Sent only once the test has called open_gate(), so that it can see
    // the client waiting whatever the machine's speed.
    bool held = false;

    // "HTTP/1.1 <status> <reason>" with a Content-Length body, kept open.
    static Reply with_length(const std::string& body, int status = 200,
                             const std::string& reason = "OK");
    // A chunked body of the given chunks and the closing size 0, kept open.
    static Reply chunked(const std::vector<std::string>& chunks);
    // "HTTP/1.0 200 OK" without a length: the body ends when the server closes.
    static Reply until_close(const std::string& body);
  };

  // Listens on an ephemeral port at once; stops in the destructor.
  LoopbackHttpServer();
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  // Replies for the next connections, in order. A connection without a reply
  // is closed after its request is read.
  void script(std::vector<Reply> replies);

  std::uint16_t port() const;
  // "http://127.0.0.1:<port>" + path
  std::string url(const std::string& path = "/") const;
  // The requests received so far (headers and body), one per connection.
  std::vector<std::string> requests() const;
  // Lets one held reply go (or the next one, when none waits yet).
  void open_gate();

  // A port on 127.0.0.1 where nothing listens, so a connection is refused.
  static std::uint16_t closed_port();

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

} // namespace testsupport
