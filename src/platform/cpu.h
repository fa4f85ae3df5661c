#pragma once
// The processor: its identification instruction, its time-stamp counter, and
// running a piece of work on one chosen processor.
#include <cstdint>
#include <functional>

namespace platform::cpu {

struct Registers {
  std::uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
};

// Whether the processor answers the identification instruction (x86 only).
bool has_cpuid();
// The registers of one leaf (sub-leaf 0); zeros without the instruction.
Registers cpuid(std::uint32_t leaf);

// The time-stamp counter; 0 on processors without one.
std::uint64_t time_stamp_counter();

// Runs the body on a new thread restricted to the processor (index modulo 32)
// and waits for it. When the thread cannot be restricted the body does not
// run and the answer is false.
bool run_on_processor(int processor, const std::function<void()>& body);

} // namespace platform::cpu
