#pragma once
// Files and directories. The calls answer with Win32's results and error codes,
// which the code above tests; every path passes `normalize`.
#include <cstdint>
#include <string>

namespace platform::files {

// The leading folders that exist as written stay as they are (a folder the
// system names may hold a '\'); in the rest, the program's own names, '\'
// becomes '/', and a component that does not exist as written is matched
// case-insensitively in its folder (the first match in byte order wins).
std::string normalize(const std::string& path);

// Error codes in Win32's numbering.
enum : std::uint32_t {
  error_success = 0,
  error_file_not_found = 2,
  error_path_not_found = 3,
  error_too_many_open_files = 4,
  error_access_denied = 5,
  error_invalid_handle = 6,
  error_not_enough_memory = 8,
  error_not_same_device = 17,
  error_write_protect = 19,
  error_not_ready = 21,
  error_sharing_violation = 32,
  error_handle_eof = 38,
  error_not_supported = 50,
  error_dev_not_exist = 55,
  error_file_exists = 80,
  error_invalid_parameter = 87,
  error_broken_pipe = 109,
  error_disk_full = 112,
  error_sem_timeout = 121,
  error_negative_seek = 131,
  error_seek_on_device = 132,
  error_dir_not_empty = 145,
  error_lock_failed = 167,
  error_busy = 170,
  error_already_exists = 183,
  error_filename_too_long = 206,
  error_file_too_large = 223,
  error_arithmetic_overflow = 534,
  error_operation_aborted = 995,
  error_noaccess = 998,
  error_file_invalid = 1006,
  error_io_device = 1117,
  error_too_many_links = 1142,
  error_cant_resolve_filename = 1921,
  // Win32 leaves this bit to applications: with it, the low bits are a
  // system error number no code above stands for, told in the system's words.
  error_system_errno = 0x20000000,
};

// The calling thread's last error, as the file calls set it.
std::uint32_t last_error();
void set_last_error(std::uint32_t code);
// Each error number a file call may give has a code of its own; one that has
// none above becomes error_system_errno | err.
std::uint32_t error_from_errno(int err);
// The message for a code; empty when there is none.
std::string format_message(std::uint32_t code);

using Handle = int;
constexpr Handle invalid_handle = -1;

enum : unsigned { access_read = 1, access_write = 2 };
enum : unsigned { share_read = 1, share_write = 2 };
enum : unsigned {
  create_new = 1,
  create_always = 2,
  open_existing = 3,
  open_always = 4,
  truncate_existing = 5,
};
enum : int { origin_begin = 0, origin_current = 1, origin_end = 2 };

constexpr std::uint32_t invalid_file_attributes = 0xFFFFFFFFu;
enum : std::uint32_t {
  attribute_readonly = 0x01,
  attribute_hidden = 0x02,
  attribute_directory = 0x10,
  attribute_archive = 0x20,
  attribute_normal = 0x80,
  // With the attributes: a link is never opened through; its open fails.
  flag_open_reparse_point = 0x00200000,
};

// A writer holds the file exclusively against other writers (as Win32's
// sharing did): a second open for writing fails with error_sharing_violation.
// Only a regular file opens, a link counting as what it reaches: a folder, a
// FIFO, a device or a socket fails at once with error_access_denied, so that
// nothing waits on a FIFO or reads a device without end.
Handle create_file(const char* name, unsigned access, unsigned share, unsigned creation,
                   std::uint32_t attributes);
bool read_file(Handle h, void* buffer, std::uint32_t count, std::uint32_t* read);
bool write_file(Handle h, const void* buffer, std::uint32_t count, std::uint32_t* written);
// New position, or -1 (with the last error set).
std::int64_t set_file_pointer(Handle h, std::int64_t offset, int origin);
bool set_end_of_file(Handle h);
// Size in bytes, or -1 on failure.
std::int64_t get_file_size(Handle h);
bool flush_file_buffers(Handle h);
bool close_handle(Handle h);
// Whether two open files are one file, whatever names or links led to each;
// false when either cannot be looked at.
bool same_file(Handle a, Handle b);

std::uint32_t get_file_attributes(const char* path);
bool delete_file(const char* path);
bool move_file(const char* from, const char* to); // replaces an existing target
// Puts a whole file written beside the target in its place so that a power cut
// leaves the old file or the new one, never a part of either: the written
// file reaches the disk before the rename, the rename right after (the folder
// is synced). On failure before the rename the target is as it was and the
// written file stays for the caller to remove. Tests can fail the syncs as
// "sync_file" and "sync_folder", the rename as "move_file".
// A link in the target's place stays: what was written replaces the file the
// link leads to (through links after links), beside which it must be written
// (see temporary_beside). A link that cannot be followed to its end (a loop,
// more links than the system follows) stays as well, and nothing is replaced:
// it fails with error_cant_resolve_filename.
bool replace_file(const char* written, const char* target);
// Where a write in `path`'s place lands: a link followed to the end (to a file
// that may not exist yet); any other path, and a link that cannot be followed
// to its end, as it is.
std::string written_path(const std::string& path);
// The file a writer fills before replace_file puts it in the target's place:
// in the folder of the file the target leads to, so that the rename stays on
// its disk, named as that file with the suffix.
std::string temporary_beside(const std::string& target, const std::string& suffix = ".tmp");
bool create_directory(const char* path);
bool remove_directory(const char* path);
// Deletes a writer's temporary file that nobody writes any more: none holds
// it open for writing (writers lock what they write) and it was last written
// at least `idle_seconds` ago (a writer that has just closed it is about to
// rename it). False when it was kept or could not be deleted.
bool delete_abandoned_file(const char* path, unsigned idle_seconds);
// The name under which a damaged file is set aside beside itself: path +
// ".damaged", else the first of ".damaged.2" ... ".damaged.99" that nothing
// holds, so that an earlier copy is never written over. Empty when every name
// is taken. `before` gets the name just before it in that order (the copy set
// aside last), empty when there is none.
std::string aside_name(const std::string& path, std::string* before = nullptr);

// File times as the count of 100 ns intervals since 1601-01-01.
std::uint64_t file_time_from_unix(std::int64_t seconds, std::int64_t nanoseconds = 0);
std::int64_t unix_from_file_time(std::uint64_t file_time);
// Last write time of a path; 0 when it cannot be read.
std::uint64_t last_write_time(const char* path);

} // namespace platform::files
