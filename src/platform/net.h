#pragma once
// Sockets in the shape of the version 1.1 socket library that the HTTP
// transfer calls: handles, sets, structures and error codes keep their Win32
// numbers. IPv4 TCP only. Start-up, socket creation, non-blocking mode, name
// resolution, connect, select, send, receive and close can be failed by fault
// injection (operations "wsa_startup", "socket", "ioctlsocket",
// "gethostbyname", "connect", "select", "send", "recv", "closesocket"; the
// injected code becomes the last error).
#include <cstdint>

namespace platform::net {

// A socket handle; never 0.
using Socket = std::uintptr_t;
constexpr Socket invalid_socket = ~Socket(0);
constexpr int socket_error = -1;

enum : int { af_inet = 2 };
enum : int { sock_stream = 1 };
enum : int { ipproto_tcp = 6 };
enum : int { msg_oob = 0x1, msg_peek = 0x2 };
// The command of ioctlsocket that switches non-blocking mode (argument 0 or not).
constexpr std::uint32_t fionbio = 0x8004667Eu;
constexpr std::uint32_t inaddr_none = 0xFFFFFFFFu;

// Error codes, as the socket library numbers them.
enum : int {
  wsaeintr = 10004,
  wsaebadf = 10009,
  wsaeacces = 10013,
  wsaefault = 10014,
  wsaeinval = 10022,
  wsaemfile = 10024,
  wsaewouldblock = 10035,
  wsaeinprogress = 10036,
  wsaealready = 10037,
  wsaenotsock = 10038,
  wsaemsgsize = 10040,
  wsaeprotonosupport = 10043,
  wsaesocktnosupport = 10044,
  wsaeopnotsupp = 10045,
  wsaeafnosupport = 10047,
  wsaeaddrinuse = 10048,
  wsaeaddrnotavail = 10049,
  wsaenetdown = 10050,
  wsaenetunreach = 10051,
  wsaeconnaborted = 10053,
  wsaeconnreset = 10054,
  wsaenobufs = 10055,
  wsaeisconn = 10056,
  wsaenotconn = 10057,
  wsaeshutdown = 10058,
  wsaetimedout = 10060,
  wsaeconnrefused = 10061,
  wsaehostunreach = 10065,
  wsasysnotready = 10091,
  wsavernotsupported = 10092,
  wsanotinitialised = 10093,
  wsahost_not_found = 11001,
  wsatry_again = 11002,
  wsano_recovery = 11003,
  wsano_data = 11004,
};

// What start-up reports. The version words carry the major number in the low byte.
struct WsaData {
  std::uint16_t version = 0;
  std::uint16_t high_version = 0;
  char description[257] = {};
  char system_status[129] = {};
  std::uint16_t max_sockets = 0;
  std::uint16_t max_udp_datagram = 0;
};

// A version word: major in the low byte (1.1 is make_version(1, 1)).
constexpr std::uint16_t make_version(unsigned major, unsigned minor) {
  return std::uint16_t((major & 0xFF) | ((minor & 0xFF) << 8));
}

// An IPv4 address and port, both in network byte order.
struct SockAddrIn {
  std::int16_t family = af_inet;
  std::uint16_t port = 0;
  std::uint32_t address = 0;
  char zero[8] = {};
};
// Any address; connect reads it as the family says.
struct SockAddr {
  std::uint16_t family;
  char data[14];
};

std::uint16_t host_to_net16(std::uint16_t v);
std::uint16_t net_to_host16(std::uint16_t v);

// A host's addresses as name resolution gives them: each entry of the
// null-terminated address list points to `length` bytes in network order.
struct HostEnt {
  char* name;
  char** aliases;
  std::int16_t address_type;
  std::int16_t length;
  char** address_list;
};

// A set of up to 64 sockets for select.
struct FdSet {
  unsigned count = 0;
  Socket sockets[64] = {};
};
void fd_zero(FdSet* set);
void fd_add(Socket s, FdSet* set); // ignored when full or already there
bool fd_is_set(Socket s, const FdSet* set);

struct TimeVal {
  std::int32_t seconds;
  std::int32_t microseconds;
};

// Start-up and clean-up are counted; sockets need at least one start-up.
int wsa_startup(std::uint16_t version, WsaData* data);
int wsa_cleanup();
// The calling thread's last socket error.
int wsa_get_last_error();

Socket socket(int family, int type, int protocol);
// fionbio only; other commands fail with wsaeinval.
int ioctlsocket(Socket s, std::uint32_t command, unsigned long* argument);
// A dotted address ("a.b.c.d", also the shorter and hexadecimal forms) in
// network order; inaddr_none for anything else.
std::uint32_t inet_addr(const char* text);
// The host's IPv4 addresses; null with the error set when it has none. The
// result belongs to the calling thread until its next call.
HostEnt* gethostbyname(const char* name);
// On a non-blocking socket a connection that cannot complete at once fails
// with wsaewouldblock; its outcome shows in select: writable when made, in the
// exception set when refused.
int connect(Socket s, const SockAddr* address, int length);
// Keeps in each set the sockets that are ready and answers how many entries
// remain in all three; 0 after the timeout (null waits for ever).
int select(int ignored, FdSet* read, FdSet* write, FdSet* except, const TimeVal* timeout);
// Never raises a signal when the peer has gone; the error comes back instead.
int send(Socket s, const char* bytes, int length, int flags);
// 0 once the peer has closed; wsaewouldblock on a non-blocking socket with nothing to read.
int recv(Socket s, char* bytes, int length, int flags);
int closesocket(Socket s);

} // namespace platform::net
