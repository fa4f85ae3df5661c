/*
 * Checks the image-help layer: finding the exported symbol that contains an address, undecorating
 * mangled names, walking the stack outward from a stack address, and listing the module's entry
 * points. Functions in namespace symbols have external names that lookups can find.
 * unexported_function, in an anonymous namespace, is the case with no name. name_of chains lookup
 * and undecoration, and the stack walk uses it to name each frame.
 */
#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/imagehlp.h"

#include <cstring>
#include <string>
#include <vector>

namespace ih = platform::imagehlp;

// Exported and never inlined, so the symbol tables know them by name.
namespace symbols {

// Only its address and its name matter to the tests.
__attribute__((noinline)) int named_for_lookup(int n) { return n * 3 + 1; }

// Declared here so walk_from_outer can call it; the definition is at the end of the file.
__attribute__((noinline)) std::vector<std::string> walk_from_inner();
__attribute__((noinline)) std::vector<std::string> walk_from_outer() {
  std::vector<std::string> names = walk_from_inner();
  // Pushed after the inner walk returns, so "end" is the last name.
  names.push_back("end");
  return names;
}

} // namespace symbols

namespace {

__attribute__((noinline)) int unexported_function(int n) { return n * 5 + 2; }

template <class T>
std::uint64_t address_of(T* p) {
  return reinterpret_cast<std::uint64_t>(p);
}

std::string name_of(std::uint64_t address) {
  // Room for the Symbol header plus up to 255 name characters and a terminator; max_name_length
  // caps how much of the name is copied.
  alignas(ih::Symbol) char buffer[sizeof(ih::Symbol) + 256];
  auto* symbol = reinterpret_cast<ih::Symbol*>(buffer);
  symbol->size_of_struct = sizeof(ih::Symbol);
  symbol->max_name_length = 255;
  std::uint64_t displacement = 0;
  // "?" when no exported symbol contains the address.
  if (!ih::sym_get_sym_from_addr(nullptr, address, &displacement, symbol)) return "?";
  char name[256];
  ih::undecorate_symbol_name(symbol->name, name, sizeof name, 0x47F8);
  return name;
}

TEST(ImageHelp, SymbolsAreFoundByAddressAndUndecorated) {
  const std::uint64_t start = address_of(&symbols::named_for_lookup);
  alignas(ih::Symbol) char buffer[sizeof(ih::Symbol) + 256];
  auto* symbol = reinterpret_cast<ih::Symbol*>(buffer);
  symbol->size_of_struct = sizeof(ih::Symbol);
  symbol->max_name_length = 255;
  std::uint64_t displacement = 0;
  // An address 3 bytes into the function finds the function's own start, with displacement 3 and a
  // size larger than 3.
  ASSERT_TRUE(ih::sym_get_sym_from_addr(nullptr, start + 3, &displacement, symbol));
  EXPECT_EQ(symbol->address, start);
  EXPECT_EQ(displacement, 3u);
  EXPECT_GT(symbol->size, 3u);
  EXPECT_STREQ(symbol->name, "_ZN7symbols16named_for_lookupEi");
  EXPECT_EQ(name_of(start + 3), "symbols::named_for_lookup(int)");
  EXPECT_NE(ih::sym_get_module_base(nullptr, start), 0u);
  // For an address inside the function, this returns the function's start address.
  EXPECT_EQ(ih::sym_function_table_access(nullptr, start + 3),
            reinterpret_cast<void*>(&symbols::named_for_lookup));

  // A name longer than the room is cut to it.
  symbol->max_name_length = 8;
  ASSERT_TRUE(ih::sym_get_sym_from_addr(nullptr, start, &displacement, symbol));
  // With max_name_length 8, only the first 8 characters are kept.
  EXPECT_STREQ(symbol->name, "_ZN7symb");

  // A function without an exported name gets none, not its neighbour's.
  symbol->max_name_length = 255;
  platform::files::set_last_error(0);
  // The lookup fails rather than reporting a nearby exported symbol, and sets the last error to
  // 487.
  EXPECT_FALSE(ih::sym_get_sym_from_addr(nullptr, address_of(&unexported_function) + 1,
                                         &displacement, symbol));
  EXPECT_EQ(platform::files::last_error(), 487u);
  // Address 0 lies in no module.
  EXPECT_EQ(ih::sym_get_module_base(nullptr, 0), 0u);
}

TEST(ImageHelp, UndecoratingGivesTheReadableNameOrTheNameItself) {
  struct Case {
    const char* decorated;
    std::uint32_t length;
    const char* expected;
  };
  const Case cases[] = {
      {"_ZN7symbols16named_for_lookupEi", 256, "symbols::named_for_lookup(int)"},
      {"_ZNSt6vectorIiSaIiEE9push_backERKi", 256,
       "std::vector<int, std::allocator<int> >::push_back(int const&)"},
      {"main", 256, "main"},
      {"_Z", 256, "_Z"},
      {"_ZN7symbols16named_for_lookupEi", 8, "symbols"},
  };
  for (const Case& c : cases) {
    char out[256];
    // The return value is the length of the undecorated name. An invalid mangled name such as
    // "_Z", or a plain one such as "main", comes back unchanged. With an 8-byte buffer only
    // "symbols" fits: 7 characters plus the terminator.
    EXPECT_EQ(ih::undecorate_symbol_name(c.decorated, out, c.length, 0x388),
              std::strlen(c.expected))
        << c.decorated;
    EXPECT_STREQ(out, c.expected);
  }
}

TEST(ImageHelp, AWalkGoesOutwardFromTheFrameOfAStackPointer) {
  const std::vector<std::string> names = symbols::walk_from_outer();
  ASSERT_GE(names.size(), 3u);
  // The inner frame is named first, then its caller.
  EXPECT_EQ(names[0], "symbols::walk_from_inner[abi:cxx11]()");
  EXPECT_EQ(names[1], "symbols::walk_from_outer[abi:cxx11]()");
  EXPECT_EQ(names.back(), "end");
}

TEST(ImageHelp, TheModuleOffersItsEightEntryPointsByName) {
  std::size_t count = 0;
  // entry_points reports its length through count. Each entry needs a non-null function, and the
  // names must appear in exactly this order.
  const ih::EntryPoint* entries = ih::entry_points(&count);
  std::vector<std::string> names;
  for (std::size_t i = 0; i < count; ++i) {
    EXPECT_NE(entries[i].function, nullptr) << entries[i].name;
    names.push_back(entries[i].name);
  }
  EXPECT_EQ(names,
            (std::vector<std::string>{"SymInitialize", "SymSetOptions", "SymCleanup",
                                      "UnDecorateSymbolName", "StackWalk", "SymFunctionTableAccess",
                                      "SymGetModuleBase", "SymGetSymFromAddr"}));
}

} // namespace

namespace symbols {

// Walks from the stack pointer of this frame, as a context taken here would.
std::vector<std::string> walk_from_inner() {
  // volatile keeps the local in memory, so its address lies within this frame and gives the walk
  // its starting stack pointer.
  volatile int here = 0;
  ih::StackFrame frame;
  frame.stack.offset = address_of(&here);
  std::vector<std::string> names;
  // At most 4 frames are named, and the loop also stops when stack_walk reports no further frame.
  // Each step names the frame's program counter.
  while (names.size() < 4 &&
         ih::stack_walk(ih::machine_i386, nullptr, nullptr, &frame, nullptr, nullptr,
                        ih::sym_function_table_access, ih::sym_get_module_base, nullptr))
    names.push_back(name_of(frame.pc.offset));
  return names;
}

} // namespace symbols
