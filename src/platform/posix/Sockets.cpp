// Sockets over POSIX: each handle maps to a descriptor plus what the Win32
// shape needs that POSIX does not keep (a connect in flight, and how it ended).
#include "platform/fault_points.h"
#include "platform/net.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::net {

namespace {

// Holds the error code per thread. Every failing call sets it, and no successful call clears it.
thread_local int t_last_error = 0;
// Counts wsa_startup calls not yet matched by wsa_cleanup. Only socket and gethostbyname refuse to
// work while it is zero.
std::atomic<int> g_startups{0};

// Callers work on a copy taken by find and write changes back through store, so no lock is held
// during system calls.
struct State {
  int fd = -1;
  // Set when connect reports EINPROGRESS, and cleared by select once poll shows the outcome.
  bool connecting = false;
  // The error of a connect that ended after it was reported in progress; once
  // set, the socket stays in the exception set as the caller expects.
  int failed_connect = 0;
};

// Guards g_sockets and g_next_handle. It is held only around map access.
std::mutex g_mutex;
std::map<Socket, State> g_sockets;
// Handles start at 1 and only ever increase, so a closed handle is never given out again.
Socket g_next_handle = 1;

int fail(int code) {
  t_last_error = code;
  return socket_error;
}

Socket fail_socket(int code) {
  t_last_error = code;
  return invalid_socket;
}

HostEnt* fail_host(int code) {
  t_last_error = code;
  return nullptr;
}

// Consumes an injected fault for the operation. Its code becomes the last error, and the caller
// returns its failure value without touching any socket.
bool injected(const char* operation) {
  if (std::uint32_t code = faults::take(operation)) {
    t_last_error = int(code);
    return true;
  }
  return false;
}

// Errors without their own mapping become wsaeinval. Both EAGAIN and EINPROGRESS become
// wsaewouldblock.
int code_from_errno(int e) {
  switch (e) {
    case EINTR:
      return wsaeintr;
    case EBADF:
      return wsaenotsock;
    case EACCES:
      return wsaeacces;
    case EFAULT:
      return wsaefault;
    case EINVAL:
      return wsaeinval;
    case EMFILE:
    case ENFILE:
      return wsaemfile;
    case EAGAIN:
    case EINPROGRESS:
      return wsaewouldblock;
    case EALREADY:
      return wsaealready;
    case ENOTSOCK:
      return wsaenotsock;
    case EMSGSIZE:
      return wsaemsgsize;
    case EPROTONOSUPPORT:
      return wsaeprotonosupport;
    case EOPNOTSUPP:
      return wsaeopnotsupp;
    case EAFNOSUPPORT:
      return wsaeafnosupport;
    case EADDRINUSE:
      return wsaeaddrinuse;
    case EADDRNOTAVAIL:
      return wsaeaddrnotavail;
    case ENETDOWN:
      return wsaenetdown;
    case ENETUNREACH:
      return wsaenetunreach;
    case ECONNABORTED:
      return wsaeconnaborted;
    // Without a shutdown call of our own, a broken pipe means the peer went away.
    case EPIPE:
    case ECONNRESET:
      return wsaeconnreset;
    case ENOBUFS:
    case ENOMEM:
      return wsaenobufs;
    case EISCONN:
      return wsaeisconn;
    case ENOTCONN:
      return wsaenotconn;
    case ESHUTDOWN:
      return wsaeshutdown;
    case ETIMEDOUT:
      return wsaetimedout;
    case ECONNREFUSED:
      return wsaeconnrefused;
    case EHOSTUNREACH:
      return wsaehostunreach;
    default:
      return wsaeinval;
  }
}

// Errors that a non-blocking connect reports later rather than at once.
bool outcome_of_connection(int e) {
  // These are checked only for non-blocking sockets. Instead of failing connect, they are kept in
  // failed_connect and surface later through select.
  return e == ECONNREFUSED || e == ENETUNREACH || e == EHOSTUNREACH || e == ETIMEDOUT;
}

// Copies the state out under the lock.
bool find(Socket s, State* out) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_sockets.find(s);
  if (it == g_sockets.end()) return false;
  *out = it->second;
  return true;
}

// A handle closed in the meantime is not recreated, and an entry holding a different descriptor is
// left alone.
void store(Socket s, const State& state) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_sockets.find(s);
  if (it != g_sockets.end() && it->second.fd == state.fd) it->second = state;
}

// MSG_NOSIGNAL makes a send to a vanished peer fail with EPIPE rather than raise a signal. recv
// strips this flag.
int posix_flags(int flags) {
  int out = MSG_NOSIGNAL;
  if (flags & msg_oob) out |= MSG_OOB;
  if (flags & msg_peek) out |= MSG_PEEK;
  return out;
}

bool in_set(Socket s, const FdSet* set) { return set && fd_is_set(s, set); }

// One result per thread: the entry from gethostbyname stays valid until the same thread calls it
// again. address_list points into addresses.
struct HostStorage {
  std::string name;
  std::vector<std::uint32_t> addresses;
  std::vector<char*> address_list;
  char* aliases[1] = {nullptr};
  HostEnt entry{};
};
thread_local HostStorage t_host;

// EAI_SYSTEM defers to errno, and any code not listed becomes wsano_recovery.
int resolution_error(int eai) {
  switch (eai) {
    case EAI_NONAME:
      return wsahost_not_found;
    case EAI_AGAIN:
      return wsatry_again;
#ifdef EAI_NODATA
    case EAI_NODATA:
      return wsano_data;
#endif
#ifdef EAI_ADDRFAMILY
    case EAI_ADDRFAMILY:
      return wsano_data;
#endif
    case EAI_MEMORY:
      return wsaenobufs;
    case EAI_SYSTEM:
      return code_from_errno(errno);
    default:
      return wsano_recovery;
  }
}

} // namespace

std::uint16_t host_to_net16(std::uint16_t v) { return htons(v); }
std::uint16_t net_to_host16(std::uint16_t v) { return ntohs(v); }

// Only the count is reset; the stored handles are simply ignored.
void fd_zero(FdSet* set) { set->count = 0; }

// Adding a handle twice keeps one copy, and handles past the array's capacity are dropped without
// any error.
void fd_add(Socket s, FdSet* set) {
  if (fd_is_set(s, set)) return;
  const unsigned capacity = sizeof set->sockets / sizeof set->sockets[0];
  if (set->count < capacity) set->sockets[set->count++] = s;
}

bool fd_is_set(Socket s, const FdSet* set) {
  // At most the first 64 slots are searched, whatever count holds.
  const Socket* end = set->sockets + std::min(set->count, 64u);
  return std::find(set->sockets, end, s) != end;
}

int wsa_startup(std::uint16_t version, WsaData* data) {
  if (std::uint32_t code = faults::take("wsa_startup")) return int(code);
  // Major is the low byte and minor the high byte. For example, 0x0103 reads as 3.1, which is
  // above 2.2. An injected fault is returned as the result instead of being stored as the last
  // error.
  const unsigned major = version & 0xFF, minor = version >> 8;
  if (major < 1) return wsavernotsupported;
  if (data) {
    *data = WsaData{};
    const bool above = major > 2 || (major == 2 && minor > 2);
    // Requests above 2.2 are answered with 2.2. Lower versions of 1.x or more are echoed back.
    data->version = above ? make_version(2, 2) : version;
    data->high_version = make_version(2, 2);
    std::strcpy(data->description, "POSIX sockets");
    std::strcpy(data->system_status, "Running");
    data->max_sockets = 64;
  }
  ++g_startups;
  return 0;
}

// The compare-and-swap loop never takes the count below zero. An unmatched cleanup answers
// wsanotinitialised.
int wsa_cleanup() {
  int count = g_startups.load();
  do {
    if (count == 0) return fail(wsanotinitialised);
  } while (!g_startups.compare_exchange_weak(count, count - 1));
  return 0;
}

int wsa_get_last_error() { return t_last_error; }

Socket socket(int family, int type, int protocol) {
  if (g_startups.load() == 0) return fail_socket(wsanotinitialised);
  if (injected("socket")) return invalid_socket;
  // Only IPv4 stream sockets are made, with protocol 0 or TCP.
  if (family != af_inet) return fail_socket(wsaeafnosupport);
  if (type != sock_stream) return fail_socket(wsaesocktnosupport);
  if (protocol != 0 && protocol != ipproto_tcp) return fail_socket(wsaeprotonosupport);
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
  if (fd < 0) return fail_socket(code_from_errno(errno));
  std::lock_guard<std::mutex> lock(g_mutex);
  // The handle is taken and registered under one lock, so two threads never share a handle.
  const Socket handle = g_next_handle++;
  g_sockets[handle].fd = fd;
  return handle;
}

int ioctlsocket(Socket s, std::uint32_t command, unsigned long* argument) {
  if (injected("ioctlsocket")) return socket_error;
  State state;
  if (!find(s, &state)) return fail(wsaenotsock);
  if (command != fionbio) return fail(wsaeinval);
  if (!argument) return fail(wsaefault);
  const int flags = ::fcntl(state.fd, F_GETFL);
  if (flags < 0) return fail(code_from_errno(errno));
  // A nonzero argument sets O_NONBLOCK, and zero clears it. The other file flags are kept.
  const int wanted = *argument ? flags | O_NONBLOCK : flags & ~O_NONBLOCK;
  if (::fcntl(state.fd, F_SETFL, wanted) < 0) return fail(code_from_errno(errno));
  return 0;
}

std::uint32_t inet_addr(const char* text) {
  in_addr address{};
  // The result is in network byte order. Any text inet_aton rejects, and a null pointer, gives
  // inaddr_none.
  if (!text || ::inet_aton(text, &address) == 0) return inaddr_none;
  return address.s_addr;
}

HostEnt* gethostbyname(const char* name) {
  if (g_startups.load() == 0) return fail_host(wsanotinitialised);
  if (injected("gethostbyname")) return nullptr;
  if (!name) return fail_host(wsaefault);

  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_CANONNAME;
  addrinfo* found = nullptr;
  if (int eai = ::getaddrinfo(name, nullptr, &hints, &found))
    return fail_host(resolution_error(eai));

  HostStorage& h = t_host;
  // Uses the resolver's canonical name when it gives one, and otherwise the name asked for.
  h.name = found->ai_canonname ? found->ai_canonname : name;
  h.addresses.clear();
  for (addrinfo* a = found; a; a = a->ai_next) {
    if (a->ai_family != AF_INET || a->ai_addrlen < sizeof(sockaddr_in)) continue;
    sockaddr_in in;
    std::memcpy(&in, a->ai_addr, sizeof in);
    // Each address is kept once, in the order the resolver gave.
    if (std::find(h.addresses.begin(), h.addresses.end(), in.sin_addr.s_addr) == h.addresses.end())
      h.addresses.push_back(in.sin_addr.s_addr);
  }
  ::freeaddrinfo(found);
  // A name that resolves only to non-IPv4 results fails here with wsano_data.
  if (h.addresses.empty()) return fail_host(wsano_data);

  h.address_list.clear();
  // Built only once addresses is complete, so the pointers into it no longer move. The trailing
  // null ends the list.
  for (std::uint32_t& a : h.addresses) h.address_list.push_back(reinterpret_cast<char*>(&a));
  h.address_list.push_back(nullptr);
  h.entry.name = h.name.data();
  h.entry.aliases = h.aliases;
  h.entry.address_type = af_inet;
  // Four bytes per address, as each entry is one IPv4 address.
  h.entry.length = 4;
  h.entry.address_list = h.address_list.data();
  return &h.entry;
}

int connect(Socket s, const SockAddr* address, int length) {
  if (injected("connect")) return socket_error;
  State state;
  if (!find(s, &state)) return fail(wsaenotsock);
  if (!address || length < int(sizeof(SockAddrIn))) return fail(wsaefault);
  SockAddrIn target;
  std::memcpy(static_cast<void*>(&target), address, sizeof target);
  if (target.family != af_inet) return fail(wsaeafnosupport);
  // A second connect while one is in flight is refused before any system call.
  if (state.connecting) return fail(wsaealready);

  sockaddr_in in{};
  in.sin_family = AF_INET;
  in.sin_port = target.port;
  in.sin_addr.s_addr = target.address;
  int result;
  do {
    result = ::connect(state.fd, reinterpret_cast<const sockaddr*>(&in), sizeof in);
  } while (result < 0 && errno == EINTR);
  if (result == 0) return 0;

  const int err = errno;
  // The blocking mode is read only after a failure, to decide between reporting at once and
  // reporting later.
  const bool nonblocking = (::fcntl(state.fd, F_GETFL) & O_NONBLOCK) != 0;
  // Both deferred cases answer wsaewouldblock. For example, a non-blocking connect refused at once
  // stores wsaeconnrefused, and the next select with the socket in its except set reports it
  // without waiting.
  if (err == EINPROGRESS) {
    state.connecting = true;
  } else if (nonblocking && outcome_of_connection(err)) {
    state.failed_connect = code_from_errno(err);
  } else {
    return fail(code_from_errno(err));
  }
  // Saves connecting or failed_connect for select, send and recv.
  store(s, state);
  return fail(wsaewouldblock);
}

// Emulates select with poll, looping until something is ready or the deadline passes; the first
// argument is ignored.
int select(int, FdSet* read, FdSet* write, FdSet* except, const TimeVal* timeout) {
  if (injected("select")) return socket_error;

  struct Entry {
    Socket handle;
    State state;
    bool read, write, except;
    // Hung up or failed while watched for nothing that reports it: left out
    // of later polls, which would otherwise return at once every time.
    bool quiet = false;
  };
  std::vector<Entry> entries;
  // A handle named in several sets gets one entry that records its membership in all three.
  for (FdSet* set : {read, write, except}) {
    if (!set) continue;
    for (unsigned i = 0; i < std::min(set->count, 64u); ++i) {
      const Socket s = set->sockets[i];
      if (std::any_of(entries.begin(), entries.end(),
                      [&](const Entry& e) { return e.handle == s; }))
        continue;
      Entry e{s, State{}, in_set(s, read), in_set(s, write), in_set(s, except)};
      // One unknown handle fails the whole call before any wait.
      if (!find(s, &e.state)) return fail(wsaenotsock);
      entries.push_back(e);
    }
  }
  if (entries.empty()) return fail(wsaeinval);
  // A null timeout waits without end, and a zero timeout polls once.
  if (timeout && (timeout->seconds < 0 || timeout->microseconds < 0)) return fail(wsaeinval);

  using Clock = std::chrono::steady_clock;
  const bool forever = !timeout;
  const auto deadline = Clock::now() + std::chrono::seconds(forever ? 0 : timeout->seconds) +
                        std::chrono::microseconds(forever ? 0 : timeout->microseconds);

  std::vector<pollfd> fds(entries.size());
  for (;;) {
    bool known_ready = false;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const Entry& e = entries[i];
      short events = 0;
      if (e.read) events |= POLLIN;
      // A socket still connecting is watched for POLLOUT even when it is not in the write set, so
      // that its outcome is learned.
      if (e.write || e.state.connecting) events |= POLLOUT;
      if (e.except) events |= POLLPRI;
      // An already known connect failure in the except set makes the poll return at once.
      if (e.except && e.state.failed_connect) known_ready = true;
      // Quiet entries get descriptor -1, which poll skips.
      fds[i] = pollfd{e.quiet ? -1 : e.state.fd, events, 0};
    }
    int wait_ms = -1;
    if (known_ready) {
      wait_ms = 0;
    } else if (!forever) {
      // Rounding up keeps the wait from ending early; for example, 1.5 ms left gives a 2 ms wait.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
      wait_ms = int(std::max<std::int64_t>(0, left.count()));
    }
    if (::poll(fds.data(), fds.size(), wait_ms) < 0) {
      // An interrupted poll loops again, and the remaining time is recomputed from the same
      // deadline.
      if (errno == EINTR) continue;
      return fail(code_from_errno(errno));
    }

    std::vector<Socket> readable, writable, failed;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      Entry& e = entries[i];
      const short got = fds[i].revents;
      // POSIX reports a finished connect as writable, with SO_ERROR telling
      // whether it was refused.
      if (e.state.connecting && (got & (POLLOUT | POLLERR | POLLHUP))) {
        int err = 0;
        socklen_t size = sizeof err;
        // If the query itself fails, its errno is taken as the connect outcome.
        if (::getsockopt(e.state.fd, SOL_SOCKET, SO_ERROR, &err, &size) < 0) err = errno;
        e.state.connecting = false;
        e.state.failed_connect = err ? code_from_errno(err) : 0;
        store(e.handle, e.state);
      }
      // A socket whose connect is pending or has failed is never reported readable or writable.
      const bool usable = !e.state.connecting && !e.state.failed_connect;
      if (e.read && usable && (got & (POLLIN | POLLHUP | POLLERR))) readable.push_back(e.handle);
      if (e.write && usable && (got & (POLLOUT | POLLHUP | POLLERR))) writable.push_back(e.handle);
      // Except reports a failed connect or pending out-of-band data.
      if (e.except && (e.state.failed_connect || (got & POLLPRI))) failed.push_back(e.handle);
      if ((got & (POLLHUP | POLLERR)) && !e.read && !e.write && !e.state.failed_connect)
        e.quiet = true;
    }
    const int ready = int(readable.size() + writable.size() + failed.size());
    // At the deadline this returns 0 with every given set emptied. Only the sets passed in are
    // rewritten.
    if (ready > 0 || (!forever && Clock::now() >= deadline)) {
      const std::pair<FdSet*, std::vector<Socket>*> results[] = {
          {read, &readable}, {write, &writable}, {except, &failed}};
      for (const auto& [set, list] : results) {
        if (!set) continue;
        fd_zero(set);
        for (Socket s : *list) fd_add(s, set);
      }
      return ready;
    }
  }
}

int send(Socket s, const char* bytes, int length, int flags) {
  if (injected("send")) return socket_error;
  State state;
  if (!find(s, &state)) return fail(wsaenotsock);
  // After a failed connect, send and recv both answer wsaenotconn without a system call.
  if (state.failed_connect) return fail(wsaenotconn);
  if (length < 0) return fail(wsaeinval);
  // A null buffer is allowed only with length 0.
  if (!bytes && length > 0) return fail(wsaefault);
  ssize_t sent;
  do {
    sent = ::send(state.fd, bytes, std::size_t(length), posix_flags(flags));
  } while (sent < 0 && errno == EINTR);
  if (sent < 0) return fail(code_from_errno(errno));
  return int(sent);
}

int recv(Socket s, char* bytes, int length, int flags) {
  if (injected("recv")) return socket_error;
  State state;
  if (!find(s, &state)) return fail(wsaenotsock);
  if (state.failed_connect) return fail(wsaenotconn);
  if (length < 0) return fail(wsaeinval);
  if (!bytes && length > 0) return fail(wsaefault);
  ssize_t got;
  do {
    // MSG_NOSIGNAL is removed again, as it is only meaningful for sending.
    got = ::recv(state.fd, bytes, std::size_t(length), posix_flags(flags) & ~MSG_NOSIGNAL);
  } while (got < 0 && errno == EINTR);
  if (got < 0) return fail(code_from_errno(errno));
  return int(got);
}

// The entry is erased under the lock and the descriptor closed after it, so the handle is invalid
// at once and the close never holds the lock.
int closesocket(Socket s) {
  if (injected("closesocket")) return socket_error;
  int fd;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_sockets.find(s);
    if (it == g_sockets.end()) return fail(wsaenotsock);
    fd = it->second.fd;
    g_sockets.erase(it);
  }
  ::close(fd);
  return 0;
}

} // namespace platform::net
