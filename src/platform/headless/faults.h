#pragma once
// Fault injection: "fail the n-th call of X with code C", so that callers'
// error paths can be tested. The calls that can fail this way check
// platform/fault_points.h before they act.
#include <cstdint>
#include <string>

namespace platform::faults {

// The n-th call (1 = the next) of the named operation fails with the code.
// A test of the whole program arms the first call of each through the
// environment: GORVATH_FAULTS="<operation>:<code>,…" (the code after the
// operation's last ':', "RegSetValueEx:WaitForVSync:8").
void inject(const std::string& operation, int nth, std::uint32_t code);
// Every call of the operation on a path below the folder fails with the code
// (a folder that refuses writes, say).
void inject_under(const std::string& operation, const std::string& folder, std::uint32_t code);
// Every read of the file that takes in the byte at the offset fails as at a
// spot of the disk that can no longer be read (EIO). A test of the whole
// program sets one through the environment: GORVATH_BAD_SPOT="<offset>:<path>".
void inject_bad_spot(const std::string& path, std::int64_t offset);
void clear();

} // namespace platform::faults
