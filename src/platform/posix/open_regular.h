#pragma once
// Opening a file so that what is not a file cannot hold the program: a FIFO
// would block its reader (or its writer) for good, a device such as
// /dev/zero would never end; and what locking an open one answers. Internal
// to the platform.
#include <cerrno>
#include <cstdio>
#include <string>

namespace platform::files {

// open(2) with `flags` (O_CLOEXEC is added), without waiting on a FIFO; then
// only a regular file is kept. A link counts as what it reaches, so a data
// file may stay a link. Anything else is closed again and refused with
// error_access_denied (errno EACCES). The descriptor, or -1 with the last
// error set.
int open_regular(const std::string& path, int flags, unsigned mode = 0666);

// fopen(3) through open_regular, with any of fopen's modes ("rb", "w", "a+",
// "wx", …); the path as it is given. Null with errno (and the last error) set.
std::FILE* fopen_regular(const std::string& path, const char* mode);

// The errno flock(2) answered on a descriptor this process opened, as it is
// told: EBADF there means the file system locks only a file open for writing
// (NFS carries flock out so), which is the file system's refusal, not a bad
// descriptor.
inline int lock_errno(int err) { return err == EBADF ? EOPNOTSUPP : err; }

} // namespace platform::files
