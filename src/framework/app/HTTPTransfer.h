#pragma once
// One HTTP request sent on a worker thread; the caller polls the result. Its
// results are part of demos: recorded as they change, and replayed without
// any connection.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/net.h"

namespace Kit {

enum TransferResult : int32_t {
  TransferDone = 0,
  TransferIdle = 1,
  TransferInProgress = 2,
  TransferNotFound = 3,
  TransferHttpError = 4,
  TransferAborted = 5,
  TransferSocketError = 6,
  TransferHostNotFound = 7,
  TransferConnectFailed = 8,
  TransferSendFailed = 9,
};

class HTTPTransfer {
public:
  HTTPTransfer();
  virtual ~HTTPTransfer();
  HTTPTransfer(const HTTPTransfer&) = delete;
  HTTPTransfer& operator=(const HTTPTransfer&) = delete;

  // request: the whole text to send (request line, headers, blank line, body).
  void Start(const std::string& url, const std::string& request);
  // Brings the result up to date (with the demo as well) and answers it. The
  // content is complete once the result has left TransferInProgress.
  int32_t GetResult();
  // Ends a running transfer and returns to TransferIdle with a new id.
  void Abort();

  const std::string& GetContent() const { return mContent; }
  // The next transfer id is 1 again: a recorded or replayed run numbers its
  // transfers from its start, so a replay matches in any process.
  static void RestartIds();

  int32_t mTransferId;
  std::string mURL;
  std::string mProto;
  std::string mHost;
  int32_t mPort = 80;
  std::string mPath;
  int32_t mLastRecordedResult = TransferIdle;

  // Bounds of one transfer, so that no server can keep it going for ever or
  // fill the memory. A status line and headers together, or one chunk-size
  // line, longer than the header limit, or a body longer than the content
  // limit, end it with TransferHttpError (the content keeps what fitted). A
  // wait on the socket that sees nothing move for the stall limit ends it
  // with TransferSocketError (TransferConnectFailed while connecting). A port
  // that is not a number in 1-65535 gives TransferConnectFailed without a
  // connection. A reply cut short (closed before the headers end, before the
  // announced length or before the last chunk) or with a length or chunk size
  // that is not a number ends with TransferHttpError; a connection reset or a
  // failed receive with TransferSocketError. Each keeps the body that arrived.
  // A reply must begin with its status line, and chunk data must be followed
  // by its line end; otherwise it ends with TransferHttpError. Header names
  // are matched in any case; chunk extensions are read and ignored.
  std::size_t mHeaderLimit = 64 * 1024;
  std::size_t mContentLimit = 1024 * 1024;
  int32_t mStallLimitMs = 30000;

protected:
  void PrepareTransfer(const std::string& url);
  void Run();
  static void ThreadProc(HTTPTransfer* transfer);
  // Until the socket is ready as asked; false (and a socket error) when the
  // wait failed or saw nothing for the stall limit. True once an exit is
  // requested.
  bool WaitForSocket(bool forRead, bool forWrite);
  // On the worker: a failure that ends the transfer.
  void Fail(int32_t result);
  // On the worker: appends body bytes up to the content limit; false (and
  // the transfer failed) when the body goes beyond it.
  bool TakeContent(const std::string& from, std::size_t at, std::size_t count);

  platform::net::Socket mSocket = 0;
  std::string mSendString;
  std::string mContent;
  std::atomic<bool> mTransferPending{false};
  std::atomic<bool> mThreadRunning{false};
  std::atomic<bool> mExitRequested{false};
  std::atomic<bool> mAborted{false};
  // Published by the worker only when it ends, after the content.
  std::atomic<int32_t> mResult{TransferIdle};
  // The worker's result while it runs.
  int32_t mWorkResult = TransferInProgress;
};

} // namespace Kit
