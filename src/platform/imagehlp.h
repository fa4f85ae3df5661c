#pragma once
// The debug-help module "IMAGEHLP.DLL": symbols and stack walks for crash
// reports, answered from the unwinder, the dynamic symbol tables and the C++
// demangler. Only exported functions have names: executables that want
// theirs in a report are linked with their symbols exported.
#include <cstddef>
#include <cstdint>

namespace platform::imagehlp {

using Handle = void*;

enum : std::uint32_t { machine_i386 = 0x14C, machine_amd64 = 0x8664 };
enum : std::uint32_t { symopt_undname = 0x2, symopt_deferred_loads = 0x4 };
enum : int { address_mode_flat = 3 };

struct Address {
  std::uint64_t offset = 0;
  std::uint16_t segment = 0;
  int mode = address_mode_flat;
};

struct StackFrame {
  Address pc;
  Address return_address;
  Address frame; // where the caller's stack pointer stood; 0 for the outermost frame
  Address stack;
  void* function_table_entry = nullptr;
  // Arguments travel in registers on this processor: always 0.
  std::uint64_t params[4] = {};
  int far = 0;
  int virtual_frame = 0;
};

// A symbol, followed in the caller's buffer by room for max_name_length
// characters of its name (and the terminating 0).
struct Symbol {
  std::uint32_t size_of_struct;
  std::uint64_t address;
  std::uint32_t size;
  std::uint32_t flags;
  std::uint32_t max_name_length;
  char name[1];
};

using ReadMemoryRoutine = int (*)(Handle process, std::uint64_t base, void* buffer,
                                  std::uint32_t size, std::uint32_t* read);
using FunctionTableAccessRoutine = void* (*)(Handle process, std::uint64_t address);
using GetModuleBaseRoutine = std::uint64_t (*)(Handle process, std::uint64_t address);
using TranslateAddressRoutine = std::uint64_t (*)(Handle process, Handle thread, Address* address);

// Failures set the thread's last error (platform::files::last_error).
int sym_initialize(Handle process, const char* search_path, int invade_process);
// Answers the options now in force.
std::uint32_t sym_set_options(std::uint32_t options);
int sym_cleanup(Handle process);
// The readable form of a decorated name (the name itself when it is not
// decorated), cut to length - 1 characters; answers its length, 0 on failure.
// The flags are accepted and ignored: the full form is always given.
std::uint32_t undecorate_symbol_name(const char* decorated, char* undecorated, std::uint32_t length,
                                     std::uint32_t flags);
// One step of a walk of the calling thread's stack. A frame that is not the
// one the previous step gave starts a walk: its first step gives the frame
// running at frame->pc (the context's program counter), or else the frame
// that was running with the stack pointer frame->stack; each next step gives
// its caller. Walks stop after
// 100 frames. The machine is taken to be this one, and the walk reads memory
// through the unwinder, so the routines are accepted and not called.
int stack_walk(std::uint32_t machine, Handle process, Handle thread, StackFrame* frame,
               void* context, ReadMemoryRoutine read_memory,
               FunctionTableAccessRoutine function_table_access,
               GetModuleBaseRoutine get_module_base, TranslateAddressRoutine translate_address);
// The start of the function holding the address; null when unknown.
void* sym_function_table_access(Handle process, std::uint64_t address);
// The load address of the module holding the address; 0 when none does.
std::uint64_t sym_get_module_base(Handle process, std::uint64_t address);
// The exported function that holds the address: its decorated name, start
// and size, and the distance of the address from its start.
int sym_get_sym_from_addr(Handle process, std::uint64_t address, std::uint64_t* displacement,
                          Symbol* symbol);

// The module's entry points by the names its callers look up
// ("SymInitialize", "SymSetOptions", "SymCleanup", "UnDecorateSymbolName",
// "StackWalk", "SymFunctionTableAccess", "SymGetModuleBase",
// "SymGetSymFromAddr"). Each function is to be cast back to its own type.
struct EntryPoint {
  const char* name;
  void (*function)();
};
const EntryPoint* entry_points(std::size_t* count);

} // namespace platform::imagehlp
