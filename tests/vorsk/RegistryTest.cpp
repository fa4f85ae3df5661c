/*
 * Checks how the reader and writer number type names and objects, and how they resolve them. It
 * covers unknown names that are skipped, a factory forced by the caller, back-references bound by
 * hand, and the limit and emptiness rules on type names. Records here are hand-built from
 * `header()`, `i32` and `text`. From the layouts asserted in StreamTest.cpp, a record is an object
 * key, then a type number where 0 brings a new name, then a body length, then the body.
 */
#include <gtest/gtest.h>

#include "LogTestSupport.h"
#include "StreamTestTypes.h"
#include "vorsk/Registry1.h"
#include "vorsk/Registry2.h"

namespace {

using namespace streamtest;
using vorsk::io::Failure;
using vorsk::io::Stream;

// The length-prefixed name exactly as it appears after a type number of 0 in a record.
const std::string leaf_name = text("class streamtest::Leaf");
// Leaves `skipbit` out of the exception mask, so a skipped unknown object returns null with
// `skipbit` set instead of throwing.
const int no_skip_throw = Stream::badbit | Stream::failbit;

class Registries : public ::testing::Test {
protected:
  // Every test reads `Leaf` records, so the test factories must be registered before any stream is
  // read.
  void SetUp() override { register_test_factories(); }
};

TEST_F(Registries, NumbersStayAlignedAcrossUnknownNames) {
  // Trace: key 2 with the new name "class Unknown" (type 1) is skipped; key 3 with the new `Leaf`
  // name (type 2) gives 7; key 4 of type 1 is skipped again; key 5 of type 2 gives 8. Type 2 only
  // resolves because the skipped name still took number 1.
  const std::string bytes = header() + i32(2) + i32(0) + text("class Unknown") + i32(4) +
                            i32(1) +                                        // #1, skipped
                            i32(3) + i32(0) + leaf_name + i32(4) + i32(7) + // #2
                            i32(4) + i32(1) + i32(4) + i32(1) +             // #1 again
                            i32(5) + i32(2) + i32(4) + i32(8);              // #2 again
  MemoryIn in(bytes, no_skip_throw);
  // The unknown record is skipped by its body length of 4, and the read returns null.
  EXPECT_EQ(in.in.read_object(), nullptr);
  std::unique_ptr<vorsk::io::Object> a(in.in.read_object());
  EXPECT_EQ(in.in.read_object(), nullptr);
  std::unique_ptr<vorsk::io::Object> b(in.in.read_object());
  ASSERT_TRUE(a && b);
  EXPECT_EQ(static_cast<Leaf*>(a.get())->value, 7);
  EXPECT_EQ(static_cast<Leaf*>(b.get())->value, 8);
  // Skipping leaves only `skipbit`, with no `failbit`, so reading goes on after each skip.
  EXPECT_EQ(in.in.rdstate(), Stream::skipbit);
}

TEST_F(Registries, LengthLimitOfTypeNamesIsInclusive) {
  // A name of exactly 4096 characters is still taken as a name; the DamagedStreams case shows that
  // 4097 is rejected as an invalid length.
  MemoryIn in(header() + i32(2) + i32(0) + text(std::string(4096, 'x')) + i32(0), no_skip_throw);
  // The warning naming it stays out of the process's log: a line that long
  // ends what a failure box later reads of the log.
  ++vorsk::log_settings("!").suspend;
  EXPECT_EQ(in.in.read_object(), nullptr);
  // The counter goes back down so later tests log normally again.
  --vorsk::log_settings("!").suspend;
  EXPECT_EQ(in.in.rdstate(), Stream::skipbit); // unknown, not invalid
}

TEST_F(Registries, LegacyNumberZeroIsABadNumber) {
  // With no header the stream is read in the legacy form, where factory number 0 is rejected with
  // a failure naming the number and the count of loaded factories.
  MemoryIn in(i32(2) + i32(0) + i32(0));
  try {
    in.in.read_object();
    ADD_FAILURE() << "number 0 accepted";
  } catch (const Failure& e) {
    EXPECT_NE(std::string(e.what()).find(
                  "Invalid factory id (0) while loading object. There are 0 factories"),
              std::string::npos)
        << e.what();
  }
}

TEST_F(Registries, UntrackedObjectsAreNeverBoundAndLaterBindingsWin) {
  // Two untracked records (key 1): the first brings the `Leaf` name, the second reuses type 1.
  // They are followed by a bare reference to key 9, which no record has defined.
  MemoryIn in(header() + i32(1) + i32(0) + leaf_name + i32(4) + i32(1) + i32(1) + i32(1) + i32(4) +
              i32(2) + i32(9));
  std::unique_ptr<vorsk::io::Object> a(in.in.read_object());
  std::unique_ptr<vorsk::io::Object> b(in.in.read_object());
  ASSERT_TRUE(a && b);
  // Untracked records are never bound to a key, so each read builds a separate object.
  EXPECT_NE(a.get(), b.get());

  Leaf first(1), second(2);
  in.in.registry()->bind_reference(static_cast<vorsk::io::Object*>(&first), 9,
                                   vorsk::io::RecordKind::object);
  // The same key is bound twice; the read of key 9 must return the second binding.
  in.in.registry()->bind_reference(static_cast<vorsk::io::Object*>(&second), 9,
                                   vorsk::io::RecordKind::object);
  EXPECT_EQ(in.in.read_object(), static_cast<vorsk::io::Object*>(&second));
}

TEST_F(Registries, ForcedFactoryStillNumbersTheNameAndLogsNothingMissing) {
  const std::string before = testsupport::default_log_text();
  // Key 2 brings "class Unknown" as type 1 with body 3; key 3 reuses type 1 with body 4.
  MemoryIn in(header() + i32(2) + i32(0) + text("class Unknown") + i32(4) + i32(3) + i32(3) +
              i32(1) + i32(4) + i32(4));
  auto& leaves = vorsk::factory_of<Leaf>();
  // The factory passed in builds a `Leaf` whatever name the record carries, yet the name is still
  // numbered, so the second record's type 1 resolves.
  std::unique_ptr<vorsk::io::Object> a(in.in.read_object(&leaves));
  std::unique_ptr<vorsk::io::Object> b(in.in.read_object(&leaves));
  ASSERT_TRUE(a && b);
  EXPECT_EQ(static_cast<Leaf*>(a.get())->value, 3);
  EXPECT_EQ(static_cast<Leaf*>(b.get())->value, 4);
  // Only the log text added while this test ran is searched.
  const std::string log = testsupport::default_log_text().substr(before.size());
  EXPECT_EQ(log.find("factory not found"), std::string::npos) << log;
}

TEST_F(Registries, EmptyTypeNameOnWritingAlwaysThrows) {
  Leaf leaf;
  {
    // With the current registry, an empty name throws a plain `vorsk::Exception` rather than a
    // stream `Failure`, even with the exception mask cleared.
    MemoryOut m;
    m.out.exceptions(0);
    try {
      m.out.write_object(&leaf, "");
      ADD_FAILURE() << "current form wrote an empty name";
    } catch (const Failure&) {
      ADD_FAILURE() << "current form threw a stream failure";
    } catch (const vorsk::Exception& e) {
      EXPECT_STREQ(e.what(), "Invalid attempt to store empty factory name.");
    }
  }
  {
    // `false` writes no header, as the legacy form has none. The legacy registry reports the same
    // empty name as a stream `Failure`, still despite the cleared mask.
    MemoryOut m(false);
    vorsk::io::Registry1 legacy;
    m.out.set_registry(&legacy);
    m.out.exceptions(0);
    EXPECT_THROW(m.out.write_object(&leaf, ""), Failure);
  }
}

} // namespace
