#pragma once
// The registry: typed values under keys named by backslash paths, whose first
// element is a root. Paths and value names compare without case (ASCII and
// windows-1251 letters). The calls answer Win32's result codes.
//
// Everything lives in memory and in one file of our own text format that
// keeps every byte: ${XDG_CONFIG_HOME:-~/.config}/gorvath/registry, or the
// file GORVATH_REGISTRY names. The file is read on the first call. A change
// is written, all at once (a temporary file beside it, then a rename), by the
// next flush_if_changed, which the window pump calls once per pass and exit
// calls last; setting a value to what it holds writes nothing. The file is
// shared by every copy of the game: a write lays only the keys and values this
// process changed (set, made or deleted) over the file as it is then, in turn
// with other writers ("registry.lock" beside it), and what others wrote stays.
// A turn kept elsewhere for more than two seconds is given up: the changes
// wait for a later write, and are lost when the exit's write is given up.
// Reading answers what this process read and changed itself. A damaged file
// is set aside beside it ("registry.damaged") with a warning
// (process::set_warning_handler): at the start the registry starts empty; met
// by a write, what this process holds is written in its place.
//
// Tests can fail opening and creating keys through platform/headless/faults.h
// ("RegOpenKeyEx", "RegCreateKeyEx"), and setting a value by its name
// ("RegSetValueEx:MusicVolume"; files::error_not_enough_memory throws
// std::bad_alloc, as memory run out in storing it would).
#include <cstddef>
#include <cstdint>

namespace platform::registry {

using Status = std::int32_t;

// An open key or a root; 0 for none.
using Key = std::uintptr_t;

constexpr Key hkey_classes_root = 0x80000000u;
constexpr Key hkey_current_user = 0x80000001u;
constexpr Key hkey_local_machine = 0x80000002u;
constexpr Key hkey_users = 0x80000003u;

// Value types; DWORDs are 4 bytes, little-endian.
enum : std::uint32_t { reg_none = 0, reg_sz = 1, reg_binary = 3, reg_dword = 4 };

// Access rights.
enum : std::uint32_t {
  key_query_value = 0x0001,
  key_set_value = 0x0002,
  key_create_sub_key = 0x0004,
  key_read = 0x20019,
  key_write = 0x20006,
  key_all_access = 0xF003F,
};

// What create_key did.
enum : std::uint32_t { reg_created_new_key = 1, reg_opened_existing_key = 2 };

enum : Status {
  error_success = 0,
  error_file_not_found = 2,
  error_access_denied = 5,
  error_invalid_handle = 6,
  error_invalid_parameter = 87,
  error_bad_pathname = 161,
  error_more_data = 234,
};

// Larger values and longer names are refused with error_invalid_parameter.
constexpr std::size_t max_key_name = 255;     // one element of a path
constexpr std::size_t max_key_path = 4096;    // a whole path, its root included
constexpr std::size_t max_value_name = 16383;
constexpr std::uint32_t max_value_size = 1u << 20;

// Opens the key at the path below the parent (the parent itself for an empty
// path); error_file_not_found when it does not exist.
Status open_key(Key parent, const char* path, std::uint32_t access, Key* result);
// Opens the key, creating it and the keys above it when missing. The class
// and the options are accepted and not kept.
Status create_key(Key parent, const char* path, const char* class_name, std::uint32_t options,
                  std::uint32_t access, Key* result, std::uint32_t* disposition);
// Reads a value (a null name is the key's default value): its type, and its
// bytes when data is given. *size comes in as the buffer's size and goes out
// as the value's; a buffer too small gets error_more_data and nothing copied.
// error_file_not_found when the value does not exist.
Status query_value(Key key, const char* name, std::uint32_t* type, void* data,
                   std::uint32_t* size);
Status set_value(Key key, const char* name, std::uint32_t type, const void* data,
                 std::uint32_t size);
// error_file_not_found when the value does not exist.
Status delete_value(Key key, const char* name);
Status close_key(Key key);

// Writes the registry when it changed since it was last written; true when
// the file now holds what memory holds. A failed write is warned about (once
// while it fails the same way) and tried again after the next change, and at
// exit, where a failure is warned about whatever was told before.
bool flush_if_changed();

} // namespace platform::registry
