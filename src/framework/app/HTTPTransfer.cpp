#include "framework/app/HTTPTransfer.h"

#include "framework/app/AppBase.h"
#include "framework/app/StringUtils.h"
#include "platform/sync.h"
#include "platform/time.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace Kit {

namespace {

namespace net = platform::net;

// Ids are never reused, so a replay matches each result to its request.
std::atomic<int32_t> gNextTransferId{1};
int32_t TakeTransferId() { return gNextTransferId++; }

bool StartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// A number written as digits of the base and nothing else, up to `max`.
// Anything more (a sign, a blank, a letter, a value past `max`) is refused
// rather than read as the number in front of it or wrapped onto a smaller one.
bool ParseWhole(const std::string& text, unsigned base, uint64_t max, uint64_t* out) {
  if (text.empty()) return false;
  uint64_t value = 0;
  for (const char c : text) {
    unsigned digit = base;
    if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
    if (digit >= base || value > (max - digit) / base) return false;
    value = value * base + digit;
  }
  *out = value;
  return true;
}

// The port after the colon; -1, which no connection is made to, when it is
// not a port number.
int32_t ParsePort(const std::string& text) {
  uint64_t port = 0;
  return ParseWhole(text, 10, 65535, &port) ? static_cast<int32_t>(port) : -1;
}

} // namespace

HTTPTransfer::HTTPTransfer() : mTransferId(TakeTransferId()) {}

void HTTPTransfer::RestartIds() { gNextTransferId = 1; }

HTTPTransfer::~HTTPTransfer() {
  mAborted = true;
  mExitRequested = true;
  while (mThreadRunning) std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

void HTTPTransfer::PrepareTransfer(const std::string& url) {
  Abort();
  mTransferId = TakeTransferId();
  mURL = url;
  mExitRequested = false;
  mAborted = false;
  mResult = TransferInProgress;
  mWorkResult = TransferInProgress;
  mContent.clear();
  mPort = 80;
  mProto.clear();
  std::size_t hostStart = 0;
  const std::size_t slashes = url.find("//");
  if (url.size() >= 2 && slashes != std::string::npos) {
    mProto = slashes > 0 ? url.substr(0, slashes - 1) : std::string();
    hostStart = slashes + 2;
  }
  const std::size_t slash = hostStart < url.size() ? url.find('/', hostStart) : std::string::npos;
  if (slash != std::string::npos) {
    mHost = url.substr(hostStart, slash - hostStart);
    mPath = url.substr(slash);
  } else {
    mHost = hostStart < url.size() ? url.substr(hostStart) : std::string();
    mPath = "/";
  }
  const std::size_t colon = mHost.find(':');
  if (colon != std::string::npos) {
    mPort = ParsePort(mHost.substr(colon + 1));
    mHost.erase(colon);
  }
}

void HTTPTransfer::Start(const std::string& url, const std::string& request) {
  PrepareTransfer(url);
  mSendString = request;
  mTransferPending = true;
  if (gApplication != nullptr && gApplication->mPlayingDemo) return;
  mThreadRunning = true;
  std::thread([this] { platform::run_platform_thread([this] { ThreadProc(this); }); }).detach();
}

void HTTPTransfer::ThreadProc(HTTPTransfer* transfer) { transfer->Run(); }

void HTTPTransfer::Fail(int32_t result) {
  mWorkResult = result;
  mExitRequested = true;
}

bool HTTPTransfer::TakeContent(const std::string& from, std::size_t at, std::size_t count) {
  const std::size_t room = mContentLimit > mContent.size() ? mContentLimit - mContent.size() : 0;
  mContent.append(from, at, std::min(count, room));
  if (count <= room) return true;
  Fail(TransferHttpError);
  return false;
}

bool HTTPTransfer::WaitForSocket(bool forRead, bool forWrite) {
  const auto start = std::chrono::steady_clock::now();
  while (!mExitRequested) {
    net::FdSet readSet, writeSet, exceptSet;
    net::fd_zero(&readSet);
    net::fd_zero(&writeSet);
    net::fd_zero(&exceptSet);
    if (forRead) net::fd_add(mSocket, &readSet);
    if (forWrite) net::fd_add(mSocket, &writeSet);
    net::fd_add(mSocket, &exceptSet);
    const net::TimeVal timeout{0, 100000};
    const int ready = net::select(0, &readSet, &writeSet, &exceptSet, &timeout);
    if (ready < 0 || net::fd_is_set(mSocket, &exceptSet)) {
      Fail(TransferSocketError);
      return false;
    }
    if ((forRead && net::fd_is_set(mSocket, &readSet)) ||
        (forWrite && net::fd_is_set(mSocket, &writeSet)))
      return true;
    if (std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(mStallLimitMs)) {
      Fail(TransferSocketError);
      return false;
    }
  }
  return true;
}

void HTTPTransfer::Run() {
  net::WsaData data;
  net::wsa_startup(net::make_version(1, 1), &data);
  mSocket = net::socket(net::af_inet, net::sock_stream, 0);
  if (mSocket == net::invalid_socket) {
    mSocket = 0;
    Fail(TransferSocketError);
  } else {
    unsigned long nonBlocking = 1;
    net::ioctlsocket(mSocket, net::fionbio, &nonBlocking);
  }

  // A port beyond 16 bits would otherwise be cut to another one.
  if (!mExitRequested && (mPort < 1 || mPort > 65535)) Fail(TransferConnectFailed);

  if (!mExitRequested) {
    uint32_t address = net::inet_addr(mHost.c_str());
    if (address == net::inaddr_none) {
      const net::HostEnt* host = net::gethostbyname(mHost.c_str());
      if (host == nullptr || host->address_type != net::af_inet || host->length != 4 ||
          host->address_list == nullptr || host->address_list[0] == nullptr)
        Fail(TransferHostNotFound);
      else
        std::memcpy(&address, host->address_list[0], 4);
    }
    if (!mExitRequested) {
      net::SockAddrIn to;
      to.family = net::af_inet;
      to.port = net::host_to_net16(static_cast<uint16_t>(mPort));
      to.address = address;
      if (net::connect(mSocket, reinterpret_cast<const net::SockAddr*>(&to), sizeof to) ==
              net::socket_error &&
          net::wsa_get_last_error() != net::wsaewouldblock)
        Fail(TransferConnectFailed);
      else if (!WaitForSocket(false, true))
        Fail(TransferConnectFailed); // a refused connection, not a socket fault
    }
  }

  while (!mSendString.empty() && !mExitRequested) {
    if (!WaitForSocket(false, true) || mExitRequested) break;
    const int sent = net::send(mSocket, mSendString.data(),
                               static_cast<int>(std::min<std::size_t>(mSendString.size(), 1 << 20)),
                               0);
    if (sent < 1) {
      Fail(TransferSendFailed);
      break;
    }
    mSendString.erase(0, static_cast<std::size_t>(sent));
  }

  std::string received;
  std::size_t pos = 0;
  std::size_t headerBytes = 0; // the status line and headers parsed so far
  bool statusSeen = false, headersDone = false, chunked = false, chunkOpen = false;
  // Announced sizes only bound what is taken as it arrives; nothing is set
  // aside for them, whatever they say.
  uint64_t lengthLeft = 0;
  bool byLength = false;
  uint64_t chunkLeft = 0;
  std::size_t lineEndLeft = 0; // of the "\r\n" that must follow a chunk's data
  bool done = false;
  while (!mExitRequested && !done) {
    // Parse what has arrived.
    while (!headersDone && received.size() - pos >= 2 && !mExitRequested) {
      const std::size_t end = received.find("\r\n", pos);
      if (end == std::string::npos) break;
      headerBytes += end + 2 - pos;
      if (headerBytes > mHeaderLimit) {
        Fail(TransferHttpError);
        break;
      }
      const std::string line = received.substr(pos, end - pos);
      pos = end + 2;
      if (!statusSeen) {
        // Without a status line the reply is not one: nothing of it is
        // taken for a body.
        if (!StartsWith(line, "HTTP/1.")) {
          Fail(TransferHttpError);
          break;
        }
        statusSeen = true;
        const std::string status = line.size() > 9 ? line.substr(9, 3) : std::string();
        if (status == "404")
          Fail(TransferNotFound);
        else if (status != "200")
          Fail(TransferHttpError);
      } else if (line.empty()) {
        headersDone = true;
      } else {
        // Header names are matched in any case, and the blanks around a
        // value are not part of it.
        const std::size_t colon = line.find(':');
        const std::string name = Lower(line.substr(0, colon));
        const std::string value =
            colon == std::string::npos ? std::string() : Trim(line.substr(colon + 1));
        if (name == "transfer-encoding") {
          if (Lower(value) != "identity") chunked = true;
        } else if (name == "content-length") {
          if (!ParseWhole(value, 10, UINT64_MAX, &lengthLeft)) {
            Fail(TransferHttpError);
            break;
          }
          byLength = lengthLeft > 0;
        }
      }
    }
    // A header line without an end.
    if (!headersDone && headerBytes + (received.size() - pos) > mHeaderLimit)
      Fail(TransferHttpError);
    if (mExitRequested) break;
    if (headersDone) {
      if (!chunked && !byLength) {
        if (!TakeContent(received, pos, received.size() - pos)) break;
        pos = received.size();
      } else if (!chunked) {
        const std::size_t take =
            static_cast<std::size_t>(std::min<uint64_t>(lengthLeft, received.size() - pos));
        if (!TakeContent(received, pos, take)) break;
        pos += take;
        lengthLeft -= take;
        if (lengthLeft == 0) done = true;
      } else {
        while (!done) {
          // Data that runs on past its size is a broken frame, not the next
          // size line.
          while (lineEndLeft > 0 && pos < received.size()) {
            if (received[pos] != "\r\n"[2 - lineEndLeft]) {
              Fail(TransferHttpError);
              break;
            }
            ++pos;
            --lineEndLeft;
          }
          if (lineEndLeft > 0 || mExitRequested) break;
          if (!chunkOpen) {
            const std::size_t end = received.find("\r\n", pos);
            if (end == std::string::npos) {
              if (received.size() - pos > mHeaderLimit) Fail(TransferHttpError);
              break;
            }
            // Extensions after a ';' are allowed and mean nothing here.
            const std::size_t sizeEnd = std::min(end, received.find(';', pos));
            uint64_t size = 0;
            const bool parsed =
                ParseWhole(Trim(received.substr(pos, sizeEnd - pos)), 16, UINT64_MAX, &size);
            pos = end + 2;
            if (!parsed) {
              Fail(TransferHttpError);
              break;
            }
            if (size == 0) {
              done = true;
              break;
            }
            chunkOpen = true;
            chunkLeft = size;
          }
          const std::size_t take =
              static_cast<std::size_t>(std::min<uint64_t>(chunkLeft, received.size() - pos));
          if (!TakeContent(received, pos, take)) break;
          pos += take;
          chunkLeft -= take;
          if (chunkLeft > 0) break;
          chunkOpen = false;
          lineEndLeft = 2;
        }
      }
    }
    if (done) break;
    // Keep only what is still to be parsed.
    received.erase(0, pos);
    pos = 0;
    if (!WaitForSocket(true, false) || mExitRequested) break;
    char bytes[256];
    const int got = net::recv(mSocket, bytes, sizeof bytes, 0);
    if (got > 0) {
      received.append(bytes, static_cast<std::size_t>(got));
    } else if (got < 0) {
      if (net::wsa_get_last_error() == net::wsaewouldblock) continue;
      Fail(TransferSocketError); // reset or broken: what arrived is kept
    } else {
      // Closed. Only a body without a length of its own ends so; a close
      // before the headers, the announced length or the last chunk cuts the
      // reply short.
      if (!headersDone || chunked || byLength) Fail(TransferHttpError);
      break;
    }
  }

  if (mSocket != 0) net::closesocket(mSocket);
  mSocket = 0;
  net::wsa_cleanup();
  if (mAborted) {
    mWorkResult = TransferAborted;
    mExitRequested = true;
  } else if (mWorkResult == TransferInProgress) {
    mWorkResult = TransferDone;
  }
  // The content is final before the result says so.
  mResult.store(mWorkResult, std::memory_order_release);
  mTransferPending = false;
  mThreadRunning = false;
}

int32_t HTTPTransfer::GetResult() {
  AppBase* app = gApplication;
  if (app != nullptr && app->mRecordingDemo && !app->mPlayingDemo) {
    const int32_t result = mResult.load(std::memory_order_acquire);
    if (result != mLastRecordedResult) {
      app->WriteDemoLongHeader(17);
      app->mDemoBuffer.WriteLong(static_cast<uint32_t>(mTransferId));
      app->mDemoBuffer.WriteByte(static_cast<uint8_t>(result));
      // A string record holds at most 32767 bytes.
      app->mDemoBuffer.WriteString(result == TransferInProgress ? std::string()
                                                                : mContent.substr(0, 32767));
      mLastRecordedResult = result;
    }
  } else if (app != nullptr && app->mPlayingDemo && !app->mDemoStreamEnded) {
    Buffer& demo = app->mDemoBuffer;
    if (app->ReadDemoCommandHeader() && !app->mDemoStreamEnded && !app->mDemoIsShortCmd &&
        app->mDemoCmdNum == 17 && demo.BitsLeft() >= 32) {
      const int64_t at = demo.GetReadBitPos();
      const int32_t id = static_cast<int32_t>(demo.ReadLong());
      if (id != mTransferId) {
        demo.SetReadBitPos(at);
      } else if (demo.BitsLeft() < 24) {
        app->EndDemoReplay("a transfer's record is cut short");
      } else {
        const int32_t result = demo.ReadByte();
        mContent = demo.ReadString();
        mResult = result;
        mLastRecordedResult = result;
        if (result != TransferInProgress) mTransferPending = false;
        app->mDemoNeedsCommand = true;
      }
    }
  }
  return mResult.load(std::memory_order_acquire);
}

void HTTPTransfer::Abort() {
  if (mThreadRunning) {
    mAborted = true;
    mExitRequested = true;
    while (mTransferPending) {
      GetResult();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  mResult = TransferIdle;
  mLastRecordedResult = TransferIdle;
  mTransferId = TakeTransferId();
  mContent.clear();
  mURL.clear();
  mSendString.clear();
  mPath.clear();
  mExitRequested = false;
  mAborted = false;
  mTransferPending = false;
}

} // namespace Kit
