/*
 * Tests the platform::net socket layer against a loopback HTTP server. The fixture starts the
 * library in SetUp, records every valid socket it opens, and closes those sockets in TearDown,
 * after clearing injected faults and before cleanup. Its helpers start a non-blocking connect,
 * poll with select in 100 ms steps, and run a whole request/response exchange. The tests use them
 * for each kind of reply body, a refused connection, name lookup, sending after the peer has
 * closed, one-shot injected failures and argument checks. A last test, outside the fixture, checks
 * that calls fail before startup and that startups and cleanups are counted.
 */
#include <gtest/gtest.h>

#include "platform/headless/faults.h"
#include "platform/net.h"
#include "support/LoopbackHttpServer.h"

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

namespace pn = platform::net;
using testsupport::LoopbackHttpServer;

namespace {

class Sockets : public ::testing::Test {
protected:
  // ASSERT here stops the test before its body, so no test runs without a started library.
  void SetUp() override {
    pn::WsaData data;
    ASSERT_EQ(pn::wsa_startup(pn::make_version(1, 1), &data), 0);
    EXPECT_EQ(data.version, pn::make_version(1, 1));
  }
  // Faults are cleared first so that an armed fault left unused cannot fail the closesocket calls
  // below or carry into the next test. Cleanup comes last because sockets need a started library.
  void TearDown() override {
    platform::faults::clear();
    for (pn::Socket s : open_) pn::closesocket(s);
    pn::wsa_cleanup();
  }

  // Only valid sockets are recorded, so TearDown never closes invalid_socket. The "socket" fault
  // case relies on this when its open fails.
  pn::Socket open_socket() {
    const pn::Socket s = pn::socket(pn::af_inet, pn::sock_stream, 0);
    if (s != pn::invalid_socket) open_.push_back(s);
    return s;
  }

  // A nonzero FIONBIO argument makes connect return at once, and makes reads and writes report
  // would-block instead of waiting.
  pn::Socket nonblocking_socket() {
    const pn::Socket s = open_socket();
    unsigned long on = 1;
    EXPECT_EQ(pn::ioctlsocket(s, pn::fionbio, &on), 0);
    return s;
  }

  // Starts a connection as the transfer does: a connect that cannot finish at
  // once reports would-block.
  static void start_connect(pn::Socket s, std::uint32_t address, std::uint16_t port) {
    pn::SockAddrIn target;
    // The port goes in network order. The address is stored exactly as inet_addr returns it.
    target.port = pn::host_to_net16(port);
    target.address = address;
    const int result =
        pn::connect(s, reinterpret_cast<const pn::SockAddr*>(&target), sizeof target);
    // A result of 0 (connected at once) is also accepted. Either way the caller goes on to wait
    // for readiness.
    if (result != 0) {
      EXPECT_EQ(pn::wsa_get_last_error(), pn::wsaewouldblock);
    }
  }

  enum class Wait { ready, exception, timeout };

  // One select of 100 ms over the asked set and the exception set.
  static Wait wait_once(pn::Socket s, bool reading) {
    pn::FdSet wanted, failed;
    pn::fd_zero(&wanted);
    pn::fd_zero(&failed);
    // The socket goes in both sets. A refused connect shows only in the exception set, so checking
    // that set first tells failure from readiness.
    pn::fd_add(s, &wanted);
    pn::fd_add(s, &failed);
    // Zero seconds and 100000 microseconds, which is 100 ms.
    const pn::TimeVal timeout{0, 100000};
    const int n =
        pn::select(0, reading ? &wanted : nullptr, reading ? nullptr : &wanted, &failed, &timeout);
    EXPECT_NE(n, pn::socket_error);
    if (pn::fd_is_set(s, &failed)) return Wait::exception;
    if (pn::fd_is_set(s, &wanted)) return Wait::ready;
    // Neither set holds the socket, so select must have timed out and returned 0.
    EXPECT_EQ(n, 0);
    return Wait::timeout;
  }

  // Repeats 100 ms selects until the socket is ready or fails (5 s at most).
  static Wait wait_for(pn::Socket s, bool reading) {
    // 50 rounds of 100 ms give the 5 s limit.
    for (int i = 0; i < 50; ++i) {
      const Wait w = wait_once(s, reading);
      if (w != Wait::timeout) return w;
    }
    return Wait::timeout;
  }

  // Sends the request and reads 256 bytes at a time until `expected` bytes
  // are in, or until the server closes when `expected` is 0.
  static std::string exchange(pn::Socket s, const std::string& request, std::size_t expected) {
    // For a non-blocking connect, writability means the connection is established.
    EXPECT_EQ(wait_for(s, false), Wait::ready);
    std::string rest = request;
    while (!rest.empty()) {
      // send may take only part of the buffer, so what was sent is erased and the rest is sent
      // again. A result below 1 gives up with an empty string.
      const int sent = pn::send(s, rest.data(), int(rest.size()), 0);
      if (sent < 1) {
        ADD_FAILURE() << "send failed with " << pn::wsa_get_last_error();
        return std::string();
      }
      rest.erase(0, std::size_t(sent));
    }
    std::string received;
    // With expected 0, only a failed wait or recv returning 0 (the peer's close) ends the loop.
    // Otherwise it ends once received.size() reaches expected.
    while (expected == 0 || received.size() < expected) {
      if (wait_for(s, true) != Wait::ready) break;
      char buffer[256];
      const int got = pn::recv(s, buffer, sizeof buffer, 0);
      if (got < 1) break;
      received.append(buffer, std::size_t(got));
    }
    return received;
  }

  std::vector<pn::Socket> open_;
};

const std::string request = "GET /report HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";

// 10 lines of 19 bytes and 90 of 20 make a body of 1990 bytes.
std::string long_body() {
  std::string body;
  for (int i = 0; i < 100; ++i) body += "line " + std::to_string(i) + " of the body\n";
  return body;
}

TEST_F(Sockets, RepliesOfEachBodyKindArriveWhole) {
  struct Case {
    const char* name;
    LoopbackHttpServer::Reply reply;
  };
  LoopbackHttpServer::Reply in_pieces = LoopbackHttpServer::Reply::until_close(long_body());
  in_pieces.piece = 300;
  in_pieces.pause_ms = 5;
  LoopbackHttpServer::Reply length = LoopbackHttpServer::Reply::with_length(long_body());
  length.piece = 700;
  length.pause_ms = 5;
  const Case cases[] = {
      {"length", length},
      {"chunked", LoopbackHttpServer::Reply::chunked({"Wiki", "pedia", long_body()})},
      {"close-delimited", in_pieces},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackHttpServer server;
    server.script({c.reply});
    const pn::Socket s = nonblocking_socket();
    start_connect(s, pn::inet_addr("127.0.0.1"), server.port());

    // A close-delimited reply carries no length, so it is read until the close. Any other reply is
    // read up to its exact scripted size.
    const std::size_t expected = c.reply.close ? 0 : c.reply.bytes.size();
    EXPECT_EQ(exchange(s, request, expected), c.reply.bytes);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0], request);

    char byte;
    if (c.reply.close) {
      // The end of a close-delimited body: the peer's close reads as 0.
      EXPECT_EQ(pn::recv(s, &byte, 1, 0), 0);
    } else {
      // The connection stays open with nothing more to read.
      EXPECT_EQ(wait_once(s, true), Wait::timeout);
      // An open, empty non-blocking socket fails with would-block instead of returning 0, and that
      // is what tells it from a closed one.
      EXPECT_EQ(pn::recv(s, &byte, 1, 0), pn::socket_error);
      EXPECT_EQ(pn::wsa_get_last_error(), pn::wsaewouldblock);
    }
  }
}

TEST_F(Sockets, ARefusedConnectionShowsInTheExceptionSetOnly) {
  const pn::Socket s = nonblocking_socket();
  start_connect(s, pn::inet_addr("127.0.0.1"), LoopbackHttpServer::closed_port());

  // It stays there for every later wait, and the write set never takes it.
  for (int i = 0; i < 2; ++i) {
    pn::FdSet write, except;
    pn::fd_zero(&write);
    pn::fd_zero(&except);
    pn::fd_add(s, &write);
    pn::fd_add(s, &except);
    const pn::TimeVal timeout{1, 0};
    // The socket is counted once, from the exception set alone, so select returns 1 on both
    // rounds.
    EXPECT_EQ(pn::select(0, nullptr, &write, &except, &timeout), 1);
    EXPECT_TRUE(pn::fd_is_set(s, &except));
    EXPECT_FALSE(pn::fd_is_set(s, &write));
  }
  char byte = 0;
  // The socket never connected, so send fails with not-connected rather than a reset.
  EXPECT_EQ(pn::send(s, &byte, 1, 0), pn::socket_error);
  EXPECT_EQ(pn::wsa_get_last_error(), pn::wsaenotconn);
}

bool hosts_file_names_localhost() {
  std::ifstream hosts("/etc/hosts");
  std::string line;
  while (std::getline(hosts, line)) {
    std::istringstream words(line);
    std::string address, name;
    words >> address;
    if (address != "127.0.0.1") continue;
    while (words >> name)
      if (name == "localhost") return true;
  }
  return false;
}

TEST_F(Sockets, AHostNameLeadsToTheLoopbackServer) {
  std::vector<const char*> names = {"127.0.0.1"};
  // Only a name the hosts file answers, so no query leaves the machine.
  if (hosts_file_names_localhost()) names.push_back("localhost");
  for (const char* name : names) {
    SCOPED_TRACE(name);
    const pn::HostEnt* host = pn::gethostbyname(name);
    ASSERT_NE(host, nullptr) << pn::wsa_get_last_error();
    EXPECT_EQ(host->address_type, pn::af_inet);
    ASSERT_EQ(host->length, 4);
    ASSERT_NE(host->address_list[0], nullptr);
    std::uint32_t address;
    // The address bytes are copied into the integer, so the read does not depend on the buffer's
    // alignment.
    std::memcpy(&address, host->address_list[0], 4);
    EXPECT_EQ(address, pn::inet_addr("127.0.0.1"));

    LoopbackHttpServer server;
    const LoopbackHttpServer::Reply reply = LoopbackHttpServer::Reply::until_close("ok");
    server.script({reply});
    const pn::Socket s = nonblocking_socket();
    start_connect(s, address, server.port());
    EXPECT_EQ(exchange(s, request, 0), reply.bytes);
  }
}

TEST_F(Sockets, SendingToAPeerThatHasGoneFailsWithoutASignal) {
  LoopbackHttpServer server;
  // No reply: the server reads the request and closes.
  const pn::Socket s = nonblocking_socket();
  start_connect(s, pn::inet_addr("127.0.0.1"), server.port());
  ASSERT_EQ(wait_for(s, false), Wait::ready);
  ASSERT_EQ(pn::send(s, request.data(), int(request.size()), 0), int(request.size()));
  char byte;
  ASSERT_EQ(wait_for(s, true), Wait::ready);
  // A read of 0 confirms the server closed before the sends below.
  ASSERT_EQ(pn::recv(s, &byte, 1, 0), 0);

  // The first send after the close draws a reset; the next ones fail with it.
  const std::string block(4096, 'x');
  int result = 0;
  // Up to 100 tries, 10 ms apart, give the reset time to come back. The loop stops at the first
  // socket_error, so the last error still holds its code.
  for (int i = 0; i < 100 && result != pn::socket_error; ++i) {
    result = pn::send(s, block.data(), int(block.size()), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Reaching this check at all shows the process was not stopped by a broken-pipe signal.
  EXPECT_EQ(result, pn::socket_error);
  EXPECT_EQ(pn::wsa_get_last_error(), pn::wsaeconnreset);
}

TEST_F(Sockets, EachCallFailsOnceWithTheInjectedCode) {
  LoopbackHttpServer server;
  const std::uint32_t loopback = pn::inet_addr("127.0.0.1");
  struct Case {
    const char* operation;
    int code;
    bool connected;                       // the call is made on a connected socket
    std::function<bool(pn::Socket)> call; // true when the call failed
  };
  // A non-blocking connect normally reports would-block, so only another error counts as the
  // failure.
  const auto connect_to_server = [&](pn::Socket s) {
    pn::SockAddrIn target;
    target.port = pn::host_to_net16(server.port());
    target.address = loopback;
    return pn::connect(s, reinterpret_cast<const pn::SockAddr*>(&target), sizeof target) ==
               pn::socket_error &&
           pn::wsa_get_last_error() != pn::wsaewouldblock;
  };
  const auto select_on = [](pn::Socket s) {
    pn::FdSet write;
    pn::fd_zero(&write);
    pn::fd_add(s, &write);
    const pn::TimeVal timeout{1, 0};
    return pn::select(0, nullptr, &write, nullptr, &timeout) == pn::socket_error;
  };
  const Case cases[] = {
      {"socket", pn::wsaemfile, false,
       [&](pn::Socket) { return open_socket() == pn::invalid_socket; }},
      {"ioctlsocket", pn::wsaenetdown, false,
       [](pn::Socket s) {
         unsigned long on = 1;
         return pn::ioctlsocket(s, pn::fionbio, &on) == pn::socket_error;
       }},
      {"gethostbyname", pn::wsahost_not_found, false,
       [](pn::Socket) { return pn::gethostbyname("127.0.0.1") == nullptr; }},
      {"connect", pn::wsaeconnrefused, false, connect_to_server},
      {"select", pn::wsaenetdown, true, select_on},
      {"send", pn::wsaeconnreset, true,
       [](pn::Socket s) { return pn::send(s, "x", 1, 0) == pn::socket_error; }},
      {"recv", pn::wsaeconnaborted, true,
       [](pn::Socket s) {
         char byte;
         // With nothing to read, recv fails with would-block. That is not counted as a failure, so
         // the second call passes.
         return pn::recv(s, &byte, 1, 0) == pn::socket_error &&
                pn::wsa_get_last_error() != pn::wsaewouldblock;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation);
    const pn::Socket s = nonblocking_socket();
    // select, send and recv need an established connection. The fault is armed only afterwards, so
    // setup calls cannot use it up.
    if (c.connected) {
      start_connect(s, loopback, server.port());
      ASSERT_EQ(wait_for(s, false), Wait::ready);
    }
    // A count of 1 makes the next call of that name fail, and only that call.
    platform::faults::inject(c.operation, 1, std::uint32_t(c.code));
    EXPECT_TRUE(c.call(s));
    EXPECT_EQ(pn::wsa_get_last_error(), c.code);
    // Only the one call fails.
    EXPECT_FALSE(c.call(s)) << pn::wsa_get_last_error();
  }

  // A failed close leaves the socket open, so the second closesocket really closes it. The socket
  // is not recorded, so TearDown does not close it again.
  platform::faults::inject("closesocket", 1, pn::wsaenetdown);
  const pn::Socket s = pn::socket(pn::af_inet, pn::sock_stream, 0);
  EXPECT_EQ(pn::closesocket(s), pn::socket_error);
  EXPECT_EQ(pn::wsa_get_last_error(), pn::wsaenetdown);
  EXPECT_EQ(pn::closesocket(s), 0);

  platform::faults::inject("wsa_startup", 1, pn::wsasysnotready);
  pn::WsaData data;
  EXPECT_EQ(pn::wsa_startup(pn::make_version(1, 1), &data), pn::wsasysnotready);
}

TEST_F(Sockets, ArgumentsAreCheckedAsTheSocketLibraryChecksThem) {
  const std::pair<const char*, std::uint32_t> addresses[] = {
      {"127.0.0.1", 0x0100007Fu},     {"10.1.2.3", 0x0302010Au},
      {"0x7f.1", 0x0100007Fu}, // the short and hexadecimal forms
      {"", pn::inaddr_none},          {"256.1.1.1", pn::inaddr_none},
      {"localhost", pn::inaddr_none}, {"1.2.3.4.5", pn::inaddr_none},
  };
  for (const auto& [text, address] : addresses) EXPECT_EQ(pn::inet_addr(text), address) << text;
  EXPECT_EQ(pn::inet_addr(nullptr), pn::inaddr_none);

  const pn::Socket s = open_socket();
  unsigned long argument = 1;
  // An unsupported command code is refused with invalid-argument.
  EXPECT_EQ(pn::ioctlsocket(s, 0x4004667Fu, &argument), pn::socket_error);
  EXPECT_EQ(pn::wsa_get_last_error(), pn::wsaeinval);

  pn::FdSet empty;
  pn::fd_zero(&empty);
  const pn::TimeVal now{0, 0};
  // A select with no socket in any set is refused rather than returning 0.
  EXPECT_EQ(pn::select(0, &empty, nullptr, nullptr, &now), pn::socket_error);
  EXPECT_EQ(pn::wsa_get_last_error(), pn::wsaeinval);

  // No socket was ever returned with this value, so both select and closesocket report
  // not-a-socket.
  const pn::Socket unknown = 0x7FFF0000;
  pn::FdSet set;
  pn::fd_zero(&set);
  pn::fd_add(unknown, &set);
  EXPECT_EQ(pn::select(0, &set, nullptr, nullptr, &now), pn::socket_error);
  EXPECT_EQ(pn::wsa_get_last_error(), pn::wsaenotsock);
  EXPECT_EQ(pn::closesocket(unknown), pn::socket_error);
  EXPECT_EQ(pn::wsa_get_last_error(), pn::wsaenotsock);

  // Only stream sockets are supported.
  EXPECT_EQ(pn::socket(pn::af_inet, 2 /* datagram */, 0), pn::invalid_socket);
  EXPECT_EQ(pn::wsa_get_last_error(), pn::wsaesocktnosupport);
  EXPECT_EQ(pn::wsa_startup(pn::make_version(0, 9), nullptr), pn::wsavernotsupported);
}

// Without the fixture the library is not started, so socket and gethostbyname fail.
TEST(SocketLibrary, SocketsNeedAStartUpAndCleanUpsAreCounted) {
  EXPECT_EQ(pn::socket(pn::af_inet, pn::sock_stream, 0), pn::invalid_socket);
  EXPECT_EQ(pn::wsa_get_last_error(), pn::wsanotinitialised);
  EXPECT_EQ(pn::gethostbyname("127.0.0.1"), nullptr);
  EXPECT_EQ(pn::wsa_get_last_error(), pn::wsanotinitialised);

  pn::WsaData data;
  ASSERT_EQ(pn::wsa_startup(pn::make_version(1, 1), &data), 0);
  // Two startups need two cleanups. Sockets still work after the first cleanup, and a third
  // cleanup fails with not-initialised.
  ASSERT_EQ(pn::wsa_startup(pn::make_version(1, 1), &data), 0);
  EXPECT_EQ(pn::wsa_cleanup(), 0);
  const pn::Socket s = pn::socket(pn::af_inet, pn::sock_stream, 0);
  EXPECT_NE(s, pn::invalid_socket);
  EXPECT_EQ(pn::closesocket(s), 0);
  EXPECT_EQ(pn::wsa_cleanup(), 0);
  EXPECT_EQ(pn::wsa_cleanup(), pn::socket_error);
  EXPECT_EQ(pn::wsa_get_last_error(), pn::wsanotinitialised);
}

} // namespace
