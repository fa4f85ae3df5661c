// The debug-help module over the unwinder, the dynamic symbol tables and the
// C++ demangler.
#include "platform/files.h"
#include "platform/imagehlp.h"
#include "platform/posix/StackCapture.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include <cxxabi.h>
#include <dlfcn.h>
#include <link.h>

namespace platform::imagehlp {

namespace {

enum : std::uint32_t {
  error_invalid_parameter = 87,
  error_no_more_items = 259,
  error_invalid_address = 487,
};

std::atomic<std::uint32_t> g_options{0};

int fail(std::uint32_t code) {
  files::set_last_error(code);
  return 0;
}

constexpr std::size_t walk_limit = 100;
// Room for the frames of the walk's own callers above the ones it reports.
constexpr std::size_t capture_limit = walk_limit + 32;

// One walk per thread: the stack as captured at its first step, and where it is.
struct Walk {
  posix::CapturedFrame frames[capture_limit];
  std::size_t count = 0;
  std::size_t first = 0;
  std::size_t current = 0;
  bool active = false;
};
thread_local Walk t_walk;

// A frame's own address is where its caller's stack pointer stood: 0 for the
// outermost frame, which ends the caller's walk.
std::uint64_t frame_address(const Walk& w, std::size_t index) {
  return index + 1 < w.count ? w.frames[index + 1].sp : 0;
}

bool is_current_frame(const Walk& w, const StackFrame& frame) {
  return w.active && frame.pc.offset == w.frames[w.current].pc &&
         frame.frame.offset == frame_address(w, w.current);
}

void give_frame(Walk& w, std::size_t index, StackFrame* frame) {
  const posix::CapturedFrame& f = w.frames[index];
  // The first frame keeps the stack pointer of the context it came from.
  if (index > w.first) frame->stack.offset = f.sp;
  frame->pc.offset = f.pc;
  frame->frame.offset = frame_address(w, index);
  frame->return_address.offset = index + 1 < w.count ? w.frames[index + 1].pc : 0;
  frame->pc.mode = frame->frame.mode = frame->stack.mode = frame->return_address.mode =
      address_mode_flat;
  frame->function_table_entry = sym_function_table_access(nullptr, f.pc);
  std::memset(frame->params, 0, sizeof frame->params);
  w.current = index;
}

bool symbol_of(std::uint64_t address, Dl_info* info, const ElfW(Sym) * *entry) {
  void* found = nullptr;
  *entry = nullptr;
  if (::dladdr1(reinterpret_cast<void*>(address), info, &found, RTLD_DL_SYMENT) == 0) return false;
  *entry = static_cast<const ElfW(Sym)*>(found);
  if (!info->dli_sname || !info->dli_saddr || !*entry) return false;
  // dladdr names the nearest exported symbol below the address; when the
  // address lies past its end it belongs to a function without a name.
  const std::uint64_t start = reinterpret_cast<std::uint64_t>(info->dli_saddr);
  const std::uint64_t size = (*entry)->st_size;
  return address >= start && (size == 0 || address - start < size);
}

} // namespace

int sym_initialize(Handle, const char*, int) { return 1; }

std::uint32_t sym_set_options(std::uint32_t options) {
  g_options = options;
  return options;
}

int sym_cleanup(Handle) { return 1; }

std::uint32_t undecorate_symbol_name(const char* decorated, char* undecorated, std::uint32_t length,
                                     std::uint32_t) {
  if (!decorated || !undecorated || length == 0)
    return std::uint32_t(fail(error_invalid_parameter));
  int status = -1;
  char* readable = abi::__cxa_demangle(decorated, nullptr, nullptr, &status);
  const char* text = status == 0 && readable ? readable : decorated;
  std::size_t n = std::strlen(text);
  if (n >= length) n = length - 1;
  std::memcpy(undecorated, text, n);
  undecorated[n] = 0;
  std::free(readable);
  return std::uint32_t(n);
}

__attribute__((noinline)) int stack_walk(std::uint32_t, Handle, Handle, StackFrame* frame, void*,
                                         ReadMemoryRoutine, FunctionTableAccessRoutine,
                                         GetModuleBaseRoutine, TranslateAddressRoutine) {
  if (!frame) return fail(error_invalid_parameter);
  Walk& w = t_walk;
  if (is_current_frame(w, *frame)) {
    const std::size_t next = w.current + 1;
    if (next >= w.count || next - w.first >= walk_limit) {
      w.active = false;
      return fail(error_no_more_items);
    }
    give_frame(w, next, frame);
    return 1;
  }

  w.active = false;
  w.count = posix::capture_stack(w.frames, capture_limit);
  std::size_t first = w.count;
  for (std::size_t i = 0; i < w.count && first == w.count; ++i)
    if (w.frames[i].pc == frame->pc.offset) first = i;
  // A context taken outside a signal: the frame that was running with that
  // stack pointer, below its caller's.
  const std::uint64_t sp = frame->stack.offset;
  for (std::size_t i = 0; i < w.count && first == w.count && sp != 0; ++i)
    if (w.frames[i].sp <= sp && (i + 1 == w.count || w.frames[i + 1].sp > sp)) first = i;
  if (first == w.count) return fail(error_invalid_address);
  w.first = first;
  w.active = true;
  give_frame(w, first, frame);
  return 1;
}

void* sym_function_table_access(Handle, std::uint64_t address) {
  Dl_info info;
  const ElfW(Sym) * entry;
  return symbol_of(address, &info, &entry) ? info.dli_saddr : nullptr;
}

std::uint64_t sym_get_module_base(Handle, std::uint64_t address) {
  Dl_info info;
  if (::dladdr(reinterpret_cast<void*>(address), &info) == 0) return 0;
  return reinterpret_cast<std::uint64_t>(info.dli_fbase);
}

int sym_get_sym_from_addr(Handle, std::uint64_t address, std::uint64_t* displacement,
                          Symbol* symbol) {
  if (!symbol) return fail(error_invalid_parameter);
  Dl_info info;
  const ElfW(Sym) * entry;
  if (!symbol_of(address, &info, &entry)) return fail(error_invalid_address);
  symbol->address = reinterpret_cast<std::uint64_t>(info.dli_saddr);
  symbol->size = std::uint32_t(entry->st_size);
  symbol->flags = 0;
  // The name goes into the caller's buffer after the structure.
  std::size_t n = std::strlen(info.dli_sname);
  if (n > symbol->max_name_length) n = symbol->max_name_length;
  char* name = symbol->name;
  std::memcpy(name, info.dli_sname, n);
  name[n] = 0;
  if (displacement) *displacement = address - symbol->address;
  return 1;
}

const EntryPoint* entry_points(std::size_t* count) {
  using Generic = void (*)();
  static const EntryPoint table[] = {
      {"SymInitialize", reinterpret_cast<Generic>(&sym_initialize)},
      {"SymSetOptions", reinterpret_cast<Generic>(&sym_set_options)},
      {"SymCleanup", reinterpret_cast<Generic>(&sym_cleanup)},
      {"UnDecorateSymbolName", reinterpret_cast<Generic>(&undecorate_symbol_name)},
      {"StackWalk", reinterpret_cast<Generic>(&stack_walk)},
      {"SymFunctionTableAccess", reinterpret_cast<Generic>(&sym_function_table_access)},
      {"SymGetModuleBase", reinterpret_cast<Generic>(&sym_get_module_base)},
      {"SymGetSymFromAddr", reinterpret_cast<Generic>(&sym_get_sym_from_addr)},
  };
  if (count) *count = sizeof table / sizeof table[0];
  return table;
}

} // namespace platform::imagehlp
