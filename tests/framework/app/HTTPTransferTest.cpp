// HTTP transfers against a server on 127.0.0.1 with scripted replies.

#include <gtest/gtest.h>

#include "framework/app/AppBase.h"
#include "framework/app/HTTPTransfer.h"
#include "platform/headless/faults.h"
#include "platform/net.h"
#include "support/LoopbackHttpServer.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using testsupport::LoopbackHttpServer;
using Reply = LoopbackHttpServer::Reply;

// Polls as a caller would until the transfer has ended.
int32_t Finish(Kit::HTTPTransfer& transfer) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int32_t result = transfer.GetResult();
  while (result == Kit::TransferInProgress && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    result = transfer.GetResult();
  }
  return result;
}

Reply Raw(const std::string& bytes, bool close = true) {
  Reply r;
  r.bytes = bytes;
  r.close = close;
  return r;
}

// The bytes, then a reset rather than a close.
Reply Reset(const std::string& bytes) {
  Reply r = Raw(bytes);
  r.reset = true;
  return r;
}

// A scripted reply, and the result and content the transfer must end with.
struct ReplyCase {
  const char* what;
  Reply reply;
  int32_t result;
  std::string content;
};

class HttpTransfer : public ::testing::Test {
protected:
  HttpTransfer() { platform::faults::clear(); }
  ~HttpTransfer() override { platform::faults::clear(); }

  // Each reply answers one GET of its own, which must end as the case says.
  template <std::size_t N>
  void ExpectEnds(const ReplyCase (&cases)[N]) {
    for (const auto& c : cases) {
      server.script({c.reply});
      Kit::HTTPTransfer transfer;
      transfer.Start(server.url("/file.txt"), "GET /file.txt HTTP/1.1\r\nHost: here\r\n\r\n");
      EXPECT_EQ(c.result, Finish(transfer)) << c.what;
      EXPECT_EQ(c.content, transfer.GetContent()) << c.what;
      // Nothing is set aside for what a reply announces before it arrives.
      EXPECT_LT(transfer.GetContent().capacity(), std::size_t(64) << 10) << c.what;
    }
  }

  LoopbackHttpServer server;
};

TEST_F(HttpTransfer, BodiesAsTheServerFramesThem) {
  Reply slowChunks = Reply::chunked({"abcd", "efg"});
  slowChunks.piece = 3;
  slowChunks.pause_ms = 5;
  const std::string chunkedHead = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  const auto lengthHead = [](const std::string& length) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + length + "\r\n\r\n";
  };
  const std::string hundred(100, 'h'), thousand(1000, 't');
  const ReplyCase cases[] = {
      {"chunks of 4 and 3", Reply::chunked({"abcd", "efg"}), Kit::TransferDone, "abcdefg"},
      {"chunks arriving in pieces", slowChunks, Kit::TransferDone, "abcdefg"},
      {"length 5 with 10 sent",
       Raw("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n0123456789", false), Kit::TransferDone,
       "01234"},
      {"until the server closes", Reply::until_close("all of it"), Kit::TransferDone, "all of it"},
      {"any encoding but identity is chunked",
       Raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\n3\r\nxyz\r\n0\r\n\r\n", false),
       Kit::TransferDone, "xyz"},
      {"not found", Reply::with_length("missing", 404, "Not Found"), Kit::TransferNotFound, ""},
      {"server error on 1.0", Raw("HTTP/1.0 500 Internal Server Error\r\n\r\noops"),
       Kit::TransferHttpError, ""},
      // Damaged replies end with what arrived: a failure when they are cut
      // short or their sizes cannot be read.
      {"a bad chunk size", Raw(chunkedHead + "2\r\nok\r\nzz\r\nlost"), Kit::TransferHttpError,
       "ok"},
      {"a huge length cut short", Raw(lengthHead("99999999999") + "short"),
       Kit::TransferHttpError, "short"},
      {"a length of 10^18 cut after 100 bytes",
       Raw(lengthHead("1000000000000000000") + hundred), Kit::TransferHttpError, hundred},
      {"a length that is not a number", Raw(lengthHead("12abc") + "0123456789abc"),
       Kit::TransferHttpError, ""},
      {"closed inside a chunk", Raw(chunkedHead + "10\r\nhalf"), Kit::TransferHttpError, "half"},
      {"a chunk of 7fffffff cut after 1000 bytes", Raw(chunkedHead + "7fffffff\r\n" + thousand),
       Kit::TransferHttpError, thousand},
      {"a chunk of 80000000 cut short", Raw(chunkedHead + "2\r\nok\r\n80000000\r\nmore"),
       Kit::TransferHttpError, "okmore"},
      {"a chunk size beyond 64 bits",
       Raw(chunkedHead + "2\r\nok\r\n10000000000000003\r\nabc\r\n0\r\n\r\n"),
       Kit::TransferHttpError, "ok"},
      {"closed before the last chunk", Raw(chunkedHead + "2\r\nok\r\n"), Kit::TransferHttpError,
       "ok"},
      {"closed inside the headers", Raw("HTTP/1.1 200 OK\r\nContent-Type: te"),
       Kit::TransferHttpError, ""},
      {"closed with no reply", Raw(""), Kit::TransferHttpError, ""},
      {"a reset with no reply", Reset(""), Kit::TransferSocketError, ""},
      {"a reset inside the body", Reset(lengthHead("10") + "abc"), Kit::TransferSocketError,
       "abc"},
  };
  ExpectEnds(cases);
  const auto requests = server.requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ("GET /file.txt HTTP/1.1\r\nHost: here\r\n\r\n", requests.front());
}

// Header names in any case and blanks as the protocol allows them; chunk
// lines with extensions. A reply that is not one (no status line) or whose
// chunk data runs past its size is refused with what arrived so far. Each
// reply closes after its bytes, so that one whose framing is missed is read
// to its end.
TEST_F(HttpTransfer, HeadersAndChunkLinesAsTheProtocolWritesThem) {
  const auto head = [](const std::string& header) {
    return "HTTP/1.1 200 OK\r\n" + header + "\r\n\r\n";
  };
  const std::string chunkedHead = head("Transfer-Encoding: chunked");
  Reply byteByByte = Raw(chunkedHead + "3;a=b\r\nabc\r\n4 ; q=\"x y\"\r\ndefg\r\n0\r\n\r\n");
  byteByByte.piece = 1;
  byteByByte.pause_ms = 1;
  const ReplyCase cases[] = {
      {"content-length: 5 with 10 sent", Raw(head("content-length: 5") + "0123456789"),
       Kit::TransferDone, "01234"},
      {"content-length: 100 with 5 sent and closed", Raw(head("content-length: 100") + "hello"),
       Kit::TransferHttpError, "hello"},
      {"CONTENT-LENGTH:3 without a blank", Raw(head("CONTENT-LENGTH:3") + "abcdef"),
       Kit::TransferDone, "abc"},
      {"transfer-encoding: chunked",
       Raw(head("transfer-encoding: chunked") + "4\r\nabcd\r\n3\r\nefg\r\n0\r\n\r\n"),
       Kit::TransferDone, "abcdefg"},
      {"TRANSFER-ENCODING:CHUNKED", Raw(head("TRANSFER-ENCODING:CHUNKED") + "2\r\nok\r\n0\r\n\r\n"),
       Kit::TransferDone, "ok"},
      {"Transfer-Encoding: Identity is not chunked",
       Raw(head("Transfer-Encoding: Identity") + "plain"), Kit::TransferDone, "plain"},
      {"a chunk extension", Raw(chunkedHead + "5;name=x\r\nhello\r\n0\r\n\r\n"), Kit::TransferDone,
       "hello"},
      {"extensions arriving byte by byte", byteByByte, Kit::TransferDone, "abcdefg"},
      {"a last chunk with an extension and trailers",
       Raw(chunkedHead + "2\r\nok\r\n0;end\r\nX-Sum: 1\r\n\r\n"), Kit::TransferDone, "ok"},
      {"chunk data without its line end", Raw(chunkedHead + "3\r\nabcXY0\r\n\r\n"),
       Kit::TransferHttpError, "abc"},
      {"chunk data longer than its size", Raw(chunkedHead + "3\r\nabcd\r\n0\r\n\r\n"),
       Kit::TransferHttpError, "abc"},
      {"no status line", Raw("garbage\r\n\r\nbody"), Kit::TransferHttpError, ""},
      {"headers without a status line", Raw("Content-Length: 4\r\n\r\nbody"),
       Kit::TransferHttpError, ""},
      {"the status line after a header",
       Raw("Content-Type: text/plain\r\nHTTP/1.1 200 OK\r\n\r\nbody"), Kit::TransferHttpError, ""},
  };
  ExpectEnds(cases);
}

TEST_F(HttpTransfer, ConnectionFailures) {
  Kit::HTTPTransfer refused;
  refused.Start("http://127.0.0.1:" + std::to_string(LoopbackHttpServer::closed_port()) + "/",
                "GET / HTTP/1.1\r\n\r\n");
  EXPECT_EQ(Kit::TransferConnectFailed, Finish(refused));

  // The name is never looked up outside: the platform's resolver fails first.
  platform::faults::inject("gethostbyname", 1, platform::net::wsahost_not_found);
  Kit::HTTPTransfer unknown;
  unknown.Start("http://no-such-host.invalid/x", "GET /x HTTP/1.1\r\n\r\n");
  EXPECT_EQ(Kit::TransferHostNotFound, Finish(unknown));

  platform::faults::inject("socket", 1, platform::net::wsaemfile);
  Kit::HTTPTransfer noSocket;
  noSocket.Start(server.url("/"), "GET / HTTP/1.1\r\n\r\n");
  EXPECT_EQ(Kit::TransferSocketError, Finish(noSocket));

  server.script({Reply::with_length("never read")});
  platform::faults::inject("send", 1, platform::net::wsaeconnreset);
  Kit::HTTPTransfer unsent;
  unsent.Start(server.url("/"), "GET / HTTP/1.1\r\n\r\n");
  EXPECT_EQ(Kit::TransferSendFailed, Finish(unsent));
}

TEST_F(HttpTransfer, UrlsGiveHostPortAndPath) {
  platform::faults::inject("gethostbyname", 1, platform::net::wsahost_not_found);
  platform::faults::inject("gethostbyname", 2, platform::net::wsahost_not_found);
  platform::faults::inject("gethostbyname", 3, platform::net::wsahost_not_found);
  const struct {
    const char* url;
    const char* host;
    int port;
    const char* path;
  } cases[] = {
      {"reports.example", "reports.example", 80, "/"},
      {"reports.example:8080", "reports.example", 8080, "/"},
      {"http://reports.example:81/error_report.php", "reports.example", 81, "/error_report.php"},
  };
  for (const auto& c : cases) {
    Kit::HTTPTransfer transfer;
    transfer.Start(c.url, "GET / HTTP/1.1\r\n\r\n");
    EXPECT_EQ(c.host, transfer.mHost) << c.url;
    EXPECT_EQ(c.port, transfer.mPort) << c.url;
    EXPECT_EQ(c.path, transfer.mPath) << c.url;
    EXPECT_EQ(Kit::TransferHostNotFound, Finish(transfer)) << c.url;
  }
}

// A server that never answers: the caller aborts, and the transfer is idle
// again with a new id.
TEST_F(HttpTransfer, AbortEndsASilentTransfer) {
  server.script({Raw("", false)});
  Kit::HTTPTransfer transfer;
  transfer.Start(server.url("/slow"), "GET /slow HTTP/1.1\r\n\r\n");
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_EQ(Kit::TransferInProgress, transfer.GetResult());
  const int32_t id = transfer.mTransferId;
  transfer.Abort();
  EXPECT_EQ(Kit::TransferIdle, transfer.GetResult());
  EXPECT_GT(transfer.mTransferId, id);
  EXPECT_TRUE(transfer.GetContent().empty());
  // It can start again.
  server.script({Reply::with_length("again")});
  transfer.Start(server.url("/"), "GET / HTTP/1.1\r\n\r\n");
  EXPECT_EQ(Kit::TransferDone, Finish(transfer));
  EXPECT_EQ("again", transfer.GetContent());
}

// A reply that never ends: the given start, then the text again and again
// (64 MiB at most, far beyond any limit).
Reply Endless(const std::string& start, const std::string& again) {
  Reply r = Raw(start);
  r.endless = again;
  r.endless_bytes = std::size_t(64) << 20;
  return r;
}

// Replies that never end stop at the transfer's size limits; a body of the
// content limit itself still arrives whole.
TEST_F(HttpTransfer, SizeLimitsEndRepliesThatNeverEnd) {
  const std::string chunk = "1000\r\n" + std::string(0x1000, 'c') + "\r\n";
  const std::string status = "HTTP/1.1 200 OK\r\n";
  Kit::HTTPTransfer limits;
  const std::size_t contentLimit = limits.mContentLimit;
  const struct {
    const char* what;
    Reply reply;
    int32_t result;
    std::size_t content;
  } cases[] = {
      {"an endless body", Endless("HTTP/1.0 200 OK\r\n\r\n", std::string(4096, 'b')),
       Kit::TransferHttpError, contentLimit},
      {"an endless header line", Endless(status + "X-Pad: ", std::string(4096, 'h')),
       Kit::TransferHttpError, 0},
      {"endless header lines", Endless(status, "X-Pad: h\r\n"), Kit::TransferHttpError, 0},
      {"an endless chunk-size line",
       Endless(status + "Transfer-Encoding: chunked\r\n\r\n", std::string(4096, 'f')),
       Kit::TransferHttpError, 0},
      {"endless chunks", Endless(status + "Transfer-Encoding: chunked\r\n\r\n", chunk),
       Kit::TransferHttpError, contentLimit},
      {"a length beyond the limit",
       Endless(status + "Content-Length: " + std::to_string(2 * contentLimit) + "\r\n\r\n",
               std::string(4096, 'l')),
       Kit::TransferHttpError, contentLimit},
      {"a body of the limit itself", Reply::with_length(std::string(contentLimit, 'w')),
       Kit::TransferDone, contentLimit},
  };
  for (const auto& c : cases) {
    server.script({c.reply});
    Kit::HTTPTransfer transfer;
    transfer.Start(server.url("/"), "GET / HTTP/1.1\r\n\r\n");
    EXPECT_EQ(c.result, Finish(transfer)) << c.what;
    EXPECT_EQ(c.content, transfer.GetContent().size()) << c.what;
  }
}

// A server that stops sending ends the transfer once nothing has moved for the
// stall limit; one that keeps sending slowly is waited for.
TEST_F(HttpTransfer, AStalledTransferEndsASlowOneDoesNot) {
  Reply slow = Reply::with_length("0123456789");
  slow.piece = 8; // the status line, the headers, then the body in pieces
  slow.pause_ms = 100;
  const ReplyCase cases[] = {
      {"no answer at all", Raw("", false), Kit::TransferSocketError, ""},
      {"silent after the headers", Raw("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\n", false),
       Kit::TransferSocketError, ""},
      {"silent in the body", Raw("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nabc", false),
       Kit::TransferSocketError, "abc"},
      {"slow but steady", slow, Kit::TransferDone, "0123456789"},
  };
  for (const auto& c : cases) {
    server.script({c.reply});
    Kit::HTTPTransfer transfer;
    transfer.mStallLimitMs = 600;
    const auto start = std::chrono::steady_clock::now();
    transfer.Start(server.url("/"), "GET / HTTP/1.1\r\n\r\n");
    EXPECT_EQ(c.result, Finish(transfer)) << c.what;
    EXPECT_EQ(c.content, transfer.GetContent()) << c.what;
    // Each ends after the limit: the stalled ones waited it out, and the slow
    // one took longer in all than any single wait may.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(600)) << c.what;
  }
}

// Ports outside 1-65535 are refused without a connection, even those that cut
// to 16 bits would name the server's own port, and so are ports that are not
// a plain number, even those that begin with the server's port.
TEST_F(HttpTransfer, PortsOutsideTheRangeAreRefused) {
  const long long port = server.port();
  const std::string own = std::to_string(port);
  std::vector<std::string> refused = {own + "abc", own + " ", "+" + own, " " + own, own + ".0",
                                      ""};
  for (const long long outside : {port + 65536, port - 65536, port + 65536LL * 1000, 0LL, -1LL,
                                  65536LL, port + (65536LL << 32)})
    refused.push_back(std::to_string(outside));
  refused.push_back(own + "0000000000000000000000"); // beyond 64 bits
  for (const std::string& written : refused) {
    server.script({Reply::with_length("reached")});
    Kit::HTTPTransfer transfer;
    transfer.Start("http://127.0.0.1:" + written + "/", "GET / HTTP/1.1\r\n\r\n");
    EXPECT_EQ(Kit::TransferConnectFailed, Finish(transfer)) << '"' << written << '"';
    EXPECT_EQ("", transfer.GetContent()) << '"' << written << '"';
  }
  EXPECT_TRUE(server.requests().empty());
}

// While recording, each change of the result is a record 17 with the
// transfer's id, the result and (once ended) the content.
TEST_F(HttpTransfer, RecordingWritesEachResultChange) {
  Kit::AppBase app;
  app.mRecordingDemo = true;
  // Held until the transfer has been seen in progress, however fast it
  // would otherwise end.
  Reply held = Reply::with_length("news");
  held.held = true;
  server.script({held});
  Kit::HTTPTransfer transfer;
  transfer.Start(server.url("/"), "GET / HTTP/1.1\r\n\r\n");
  ASSERT_EQ(Kit::TransferInProgress, transfer.GetResult());
  server.open_gate();
  ASSERT_EQ(Kit::TransferDone, Finish(transfer));
  Kit::Buffer& demo = app.mDemoBuffer;
  demo.SeekFront();
  for (const auto& [result, content] :
       {std::pair<int, std::string>{Kit::TransferInProgress, ""}, {Kit::TransferDone, "news"}}) {
    EXPECT_EQ(0u, demo.ReadBits(4, false));
    EXPECT_EQ(0u, demo.ReadBits(1, false));
    EXPECT_EQ(17u, demo.ReadBits(5, false));
    EXPECT_EQ(uint32_t(transfer.mTransferId), demo.ReadLong());
    EXPECT_EQ(result, demo.ReadByte());
    EXPECT_EQ(content, demo.ReadString());
  }
  EXPECT_LT(demo.BitsLeft(), 8);
  app.mRecordingDemo = false;
}

} // namespace
