/*
 * Reads processor identity and the time-stamp counter on x86 builds, returning false, an unfilled
 * Registers or 0 elsewhere, and runs a callable on a fresh thread pinned to one processor, joining
 * it before answering.
 */
#include "platform/cpu.h"

#include <atomic>
#include <thread>

#include <pthread.h>
#include <sched.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#define GORVATH_X86 1
#endif

namespace platform::cpu {

bool has_cpuid() {
#ifdef GORVATH_X86
  return __get_cpuid_max(0, nullptr) != 0;
#else
  return false;
#endif
}

Registers cpuid(std::uint32_t leaf) {
  Registers r;
#ifdef GORVATH_X86
  if (has_cpuid()) __cpuid_count(leaf, 0, r.eax, r.ebx, r.ecx, r.edx);
#else
  (void)leaf;
#endif
  return r;
}

std::uint64_t time_stamp_counter() {
#ifdef GORVATH_X86
  return __rdtsc();
#else
  return 0;
#endif
}

bool run_on_processor(int processor, const std::function<void()>& body) {
  std::atomic<bool> ran{false};
  std::thread worker([&] {
    cpu_set_t set;
    CPU_ZERO(&set);
    // Processor numbers wrap modulo 32, so 33 pins to processor 1. If pinning fails, the body
    // never runs and the call answers false; an exception from the body still answers true.
    CPU_SET(unsigned(processor) % 32u, &set);
    if (pthread_setaffinity_np(pthread_self(), sizeof set, &set) != 0) return;
    ran = true;
    try {
      body();
    } catch (...) {
      // The probe keeps what it found before the failure.
    }
  });
  worker.join();
  return ran;
}

} // namespace platform::cpu
