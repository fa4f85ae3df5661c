/*
 * Exercises the allocator stack. Constructing an Allocator subclass makes it the allocator that
 * Allocator::allocate and Allocator::deallocate go through, previous() names the one it replaced,
 * and destroying it hands the current slot back. set_allocator(nullptr) serves only as a query
 * here: two calls in a row return the same allocator, so it reports the current one without
 * replacing it.
 */
#include <gtest/gtest.h>

#include <memory>

#include "LogTestSupport.h"
#include "vorsk/Allocator.h"
#include "vorsk/Exception.h"

using vorsk::Allocator;
using vorsk::set_allocator;

namespace {

// Counts what passes through it, or refuses everything.
class TestAllocator : public Allocator {
public:
  explicit TestAllocator(bool refuse = false) : refuse_(refuse) {}
  void* allocate_raw(std::size_t bytes) override {
    ++allocations;
    // The call is counted before deciding, so a refused request still shows in allocations.
    // Refusing returns nullptr instead of reaching the base class.
    return refuse_ ? nullptr : Allocator::allocate_raw(bytes);
  }
  void free_raw(void* p) override {
    ++frees;
    Allocator::free_raw(p);
  }
  int allocations = 0;
  int frees = 0;

private:
  bool refuse_;
};

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  // The search restarts one past each match, so overlapping matches count too: "aa" in "aaa" gives
  // 2.
  for (std::size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1))
    ++n;
  return n;
}

} // namespace

TEST(Allocator, NestedAllocatorsServeAndHandBackInOrder) {
  Allocator* base = set_allocator(nullptr);
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(set_allocator(nullptr), base);
  {
    TestAllocator outer;
    EXPECT_EQ(set_allocator(nullptr), &outer);
    EXPECT_EQ(outer.previous(), base);
    {
      // The innermost live allocator serves every request. Here that is inner, so outer's counters
      // stay at zero until inner is destroyed.
      TestAllocator inner;
      EXPECT_EQ(inner.previous(), &outer);
      void* p = Allocator::allocate(16);
      Allocator::deallocate(p);
      EXPECT_EQ(inner.allocations, 1);
      EXPECT_EQ(inner.frees, 1);
      EXPECT_EQ(outer.allocations, 0);
    }
    EXPECT_EQ(set_allocator(nullptr), &outer);
    Allocator::deallocate(Allocator::allocate(8));
    EXPECT_EQ(outer.allocations, 1);
  }
  EXPECT_EQ(set_allocator(nullptr), base);
}

TEST(Allocator, ADestroyedAllocatorIsNeverLeftCurrent) {
  Allocator* base = set_allocator(nullptr);
  // Ended out of nested order: the survivor hands back past the dead one.
  auto first = std::make_unique<TestAllocator>();
  auto second = std::make_unique<TestAllocator>();
  // first is destroyed while second is current. second must be relinked so that its previous()
  // skips the dead allocator and reaches base.
  first.reset();
  EXPECT_EQ(set_allocator(nullptr), second.get());
  EXPECT_EQ(second->previous(), base);
  second.reset();
  EXPECT_EQ(set_allocator(nullptr), base);
}

TEST(Allocator, ARefusedRequestIsReportedAndThrown) {
  const std::string before = testsupport::default_log_text();
  TestAllocator refusing(true);
  try {
    Allocator::allocate(64);
    FAIL() << "did not throw";
  } catch (const vorsk::Exception& e) {
    EXPECT_STREQ(e.what(), "Allocator: Memory allocation failed.");
  }
  // Only the log text written during this test is examined: everything up to the length captured
  // in before is dropped.
  const std::string log = testsupport::default_log_text().substr(before.size());
  // A refused request must be logged exactly once, with its place and message, as well as thrown.
  EXPECT_EQ(count(log, "[exception] error: vorsk::Exception\n"), 1u) << log;
  EXPECT_NE(log.find("vorsk/Allocator(25) : vorsk::Allocator::allocate : \n"), std::string::npos)
      << log;
  EXPECT_NE(log.find("Allocator: Memory allocation failed.\n"), std::string::npos) << log;
}
