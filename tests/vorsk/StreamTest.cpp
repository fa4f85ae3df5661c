/*
 * Exercises the binary object streams end to end. It fixes the byte layout of the header,
 * primitives, texts, vectors and object records, and reads each back. It covers legacy headerless
 * streams and skipping unknown types by body length, and checks the state bits left by damaged
 * input and by writers that fail partway. The file tests inject system failures through
 * `platform::faults` and check that an unfinished save leaves the old file and no ".tmp" beside
 * it. Each test registers the factories first and builds expected bytes with `header`, `i32` and
 * `text`.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "platform/files.h"
#include "platform/headless/faults.h"

#include "LogTestSupport.h"
#include "StreamTestTypes.h"
#include "support/TempDir.h"
#include "vorsk/FStream.h"
#include "vorsk/Registry1.h"

namespace {

using namespace streamtest;
using vorsk::Ptr;
using vorsk::io::Failure;
using vorsk::io::Stream;

const std::string leaf_name = text("class streamtest::Leaf");

class Streams : public ::testing::Test {
protected:
  void SetUp() override { register_test_factories(); }
};

TEST_F(Streams, HeaderAndPrimitivesHaveTheirFixedLayout) {
  MemoryOut m;
  // The header the tests prepend with `header()` is always 21 bytes long.
  EXPECT_EQ(m.out.header_length(), 21);
  m.out.write_int32(std::int32_t(-2));
  // The float overload writes the float's four bytes, low byte first, as the expected string
  // shows.
  m.out.write_int32(1.0f);
  m.out.write_byte(true);
  m.out.write_int64(std::int64_t(0x0102030405060708));
  vorsk::io::write_string(m.out, std::string("ab"));
  // A vector is its count followed by each element; 0xffffffff reads as `i32(-1)`.
  vorsk::io::write_vector(m.out, std::vector<std::uint32_t>{1, 0xffffffffu});
  const std::string expected = header() + i32(-2) + std::string("\x00\x00\x80\x3f", 4) + "\x01" +
                               std::string("\x08\x07\x06\x05\x04\x03\x02\x01", 8) + text("ab") +
                               i32(2) + i32(1) + i32(-1);
  EXPECT_EQ(m.bytes(), expected);
}

TEST_F(Streams, PrimitivesTextsAndVectorsReadBack) {
  MemoryOut m;
  std::vector<std::int32_t> long_vector(40000);
  for (std::size_t i = 0; i < long_vector.size(); ++i)
    long_vector[i] = static_cast<std::int32_t>(i * 7);
  const std::string long_text(200000, 'x');
  m.out.write_int32(std::int32_t(-5));
  m.out.write_int32(2.5f);
  m.out.write_byte(std::uint8_t(200));
  m.out.write_int64(std::int64_t(-1234567890123));
  vorsk::io::write_string(m.out, long_text);
  vorsk::io::write_string(m.out, std::string());
  vorsk::io::write_vector(m.out, long_vector);

  MemoryIn in(m.bytes());
  std::int32_t i = 0;
  float f = 0;
  std::uint8_t b = 0;
  std::int64_t l = 0;
  std::string t1 = "old", t2 = "old";
  // The "old" texts and the one-element vector show that reads replace the contents rather than
  // append.
  std::vector<std::int32_t> v{9};
  vorsk::io::read_int32(in.in, i);
  vorsk::io::read_int32(in.in, f);
  vorsk::io::read_byte(in.in, b);
  vorsk::io::read_int64(in.in, l);
  vorsk::io::read_string(in.in, t1);
  vorsk::io::read_string(in.in, t2);
  vorsk::io::read_vector(in.in, v);
  EXPECT_EQ(i, -5);
  EXPECT_EQ(f, 2.5f);
  EXPECT_EQ(b, 200);
  EXPECT_EQ(l, -1234567890123);
  EXPECT_EQ(t1, long_text);
  EXPECT_EQ(t2, "");
  EXPECT_EQ(v, long_vector);
  // A full round trip of every kind leaves no state bit set.
  EXPECT_EQ(in.in.rdstate(), 0);
}

TEST_F(Streams, SpecialLengthsOfTextsAndVectors) {
  // Trace: text length -1 reads as empty, and text length 0 is empty too. Vector count -2 means
  // the real count (3) follows in the next int, then come 1, 2, 3, and after them 7 is read
  // intact.
  MemoryIn in(header() + i32(-1) + i32(0) + i32(-2) + i32(3) + i32(1) + i32(2) + i32(3) + i32(7));
  std::string t = "x";
  vorsk::io::read_string(in.in, t);
  EXPECT_EQ(t, "");
  vorsk::io::read_string(in.in, t);
  EXPECT_EQ(t, "");
  std::vector<std::int32_t> v;
  vorsk::io::read_vector(in.in, v);
  EXPECT_EQ(v, (std::vector<std::int32_t>{1, 2, 3}));
  std::int32_t after = 0;
  vorsk::io::read_int32(in.in, after);
  EXPECT_EQ(after, 7);
}

TEST_F(Streams, ObjectRecordsWithBodyLengthsAndBackReferences) {
  MemoryOut m;
  Leaf a(7), b(9);
  m.out.write_object(&a);
  m.out.write_object(&a);
  m.out.write_object(nullptr);
  m.out.write_object(&b);
  m.out.write_object(&b, true); // untracked: a body every time
  // Expected: key 2 with new type name and length 4, body 7; a bare 2 referring back to a; 0 for
  // null; key 3 with type 1, length 4, body 9; then untracked key 1 with type 1, length 4, body 9.
  const std::string expected = header() + i32(2) + i32(0) + leaf_name + i32(4) + i32(7) + i32(2) +
                               i32(0) + i32(3) + i32(1) + i32(4) + i32(9) + i32(1) + i32(1) +
                               i32(4) + i32(9);
  EXPECT_EQ(m.bytes(), expected);

  MemoryIn in(m.bytes());
  vorsk::io::Object* r[5];
  for (auto& o : r) o = in.in.read_object();
  EXPECT_EQ(r[0], r[1]);
  EXPECT_EQ(r[2], nullptr);
  EXPECT_NE(r[3], r[0]);
  EXPECT_NE(r[4], r[3]);
  EXPECT_EQ(static_cast<Leaf*>(r[0])->value, 7);
  EXPECT_EQ(static_cast<Leaf*>(r[4])->value, 9);
  // `r[1]` is the same object as `r[0]`, so only the distinct objects are deleted, each once.
  delete r[0];
  delete r[3];
  delete r[4];
}

// Keys follow the order in which objects are first written, not their addresses, so equal object
// sequences give equal bytes.
TEST_F(Streams, SameObjectsWrittenTwiceGiveTheSameBytes) {
  auto write = [] {
    Leaf a(1), b(2);
    MemoryOut m;
    for (int i = 0; i < 3; ++i) {
      m.out.write_object(&a);
      m.out.write_object(&b);
    }
    return m.bytes();
  };
  const std::string first = write();
  std::vector<std::unique_ptr<Leaf>> noise;
  for (int i = 0; i < 10; ++i) noise.emplace_back(new Leaf(i)); // other addresses this time
  EXPECT_EQ(write(), first);
}

TEST_F(Streams, ValueRecordsCarryTheirSizeButNoBodyLength) {
  MemoryOut m;
  std::int32_t counted = 0x01020304;
  m.out.write_value(&counted, 4, "long");
  m.out.write_value(&counted, 4, "long");
  // A value record is key 2, type 0 with the name "long", the size 4 and the raw four bytes; the
  // second write is the bare back-reference 2.
  EXPECT_EQ(m.bytes(),
            header() + i32(2) + i32(0) + text("long") + i32(4) + i32(0x01020304) + i32(2));

  MemoryIn in(m.bytes());
  void* first = in.in.read_value();
  void* second = in.in.read_value();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_EQ(*static_cast<std::int32_t*>(first), 0x01020304);
  // `read_value` gives a `char` array owned by the caller, and the back-reference returned the
  // same one, so it is freed once.
  delete[] static_cast<char*>(first);
}

TEST_F(Streams, WriterThatCannotTellWritesNoBodyLengths) {
  LimitedBuf buffer;
  OStream out(&buffer);
  out.write_header();
  Leaf a(7);
  out.write_object(&a);
  // The header carries option 0 and the record has no length before its body 7.
  EXPECT_EQ(buffer.bytes(), header(0) + i32(2) + i32(0) + leaf_name + i32(7));
}

// What opening a stream makes of its first bytes.
TEST_F(Streams, HeaderReadingTellsCurrentLegacyAndFailedStreams) {
  struct Case {
    const char* name;
    std::string bytes;
    bool fails;
    bool legacy;
    int options;
  } cases[] = {
      {"current", header(2), false, false, 2},
      {"reserved value dropped", header(3), false, false, 2},
      {"no body lengths", header(0), false, false, 0},
      {"empty file", "", false, true, 0},
      {"foreign bytes", "abcdefgh", false, true, 0},
      {"start of the text only", "vorsk::", false, true, 0},
      {"first four bytes and nothing more", "vors", true, false, 2},
      {"whole text without its word", "vorsk::io::Stream" + std::string("\x02\x00", 2), true, false,
       2},
  };
  // Each case decides whether the bytes are a current header, a legacy stream (no header text) or
  // a damaged header (a partial or wrong header text), and the options that follow.
  for (const Case& c : cases) {
    std::stringbuf buffer(c.bytes, std::ios_base::in | std::ios_base::binary);
    IStream in(&buffer);
    if (c.fails) {
      EXPECT_THROW(in.read_header(), Failure) << c.name;
      EXPECT_TRUE(in.fail()) << c.name;
      continue;
    }
    EXPECT_NO_THROW(in.read_header()) << c.name;
    EXPECT_EQ(in.rdstate(), 0) << c.name;
    EXPECT_EQ(in.options(), c.options) << c.name;
    // A legacy stream is read through `Registry1`, and its first bytes are left unread at position
    // 0.
    EXPECT_EQ(dynamic_cast<vorsk::io::Registry1*>(in.registry()) != nullptr, c.legacy) << c.name;
    if (c.legacy) {
      EXPECT_EQ(in.tell(), 0) << c.name;
    }
  }
}

TEST_F(Streams, EmptyFileIsLegacyAndItsFirstReadFails) {
  MemoryIn in("");
  std::int32_t v = 0;
  // An empty file passes as a legacy stream, so it is the first value read that fails with
  // `eofbit` and `failbit`.
  EXPECT_THROW(vorsk::io::read_int32(in.in, v), Failure);
  EXPECT_EQ(in.in.rdstate(), Stream::eofbit | Stream::failbit);
}

TEST_F(Streams, LegacyStreamsAreReadWithTheOldFactoryRecords) {
  // Object A, A again, no object, object B of the same type; no lengths.
  const std::string bytes =
      i32(2) + leaf_name + i32(7) + i32(2) + i32(0) + i32(3) + i32(0) + i32(1) + i32(9);
  MemoryIn in(bytes);
  vorsk::io::Object* r[4];
  for (auto& o : r) o = in.in.read_object();
  ASSERT_NE(r[0], nullptr);
  EXPECT_EQ(r[0], r[1]);
  EXPECT_EQ(r[2], nullptr);
  ASSERT_NE(r[3], nullptr);
  EXPECT_EQ(static_cast<Leaf*>(r[0])->value, 7);
  EXPECT_EQ(static_cast<Leaf*>(r[3])->value, 9);
  EXPECT_EQ(in.in.rdstate(), 0);
  delete r[0];
  delete r[3];

  // And written the same way through the old registry.
  MemoryOut m(false);
  vorsk::io::Registry1 legacy;
  m.out.set_registry(&legacy);
  m.out.options(0);
  Leaf a(7), b(9);
  m.out.write_object(&a);
  m.out.write_object(&a);
  m.out.write_object(nullptr);
  m.out.write_object(&b);
  EXPECT_EQ(m.bytes(), bytes);
}

// `Stranger` has no registered factory, so its records can only be passed over by their body
// lengths.
TEST_F(Streams, UnknownClassesAreSkippedByTheirBodyLength) {
  MemoryOut m;
  Stranger stranger;
  Leaf after(5);
  m.out.write_object(&stranger);
  m.out.write_object(&stranger);
  m.out.write_object(&after);

  const std::string before = testsupport::default_log_text();
  // The mask lacks `skipbit`, so each skip returns null instead of throwing.
  MemoryIn in(m.bytes(), Stream::badbit | Stream::failbit);
  EXPECT_EQ(in.in.read_object(), nullptr);
  EXPECT_EQ(in.in.rdstate(), Stream::skipbit);
  EXPECT_EQ(in.in.read_object(), nullptr); // the same key again
  vorsk::io::Object* leaf = in.in.read_object();
  ASSERT_NE(leaf, nullptr);
  EXPECT_EQ(static_cast<Leaf*>(leaf)->value, 5);
  delete leaf;
  const std::string log = testsupport::default_log_text().substr(before.size());
  EXPECT_NE(log.find("`class streamtest::Stranger' factory not found."), std::string::npos) << log;
  EXPECT_NE(log.find("Object skipped."), std::string::npos) << log;

  // Under the default exceptions the skip throws.
  MemoryIn strict(m.bytes());
  // The default mask includes `skipbit`: the same skip throws, and only `skipbit` is set.
  EXPECT_THROW(strict.in.read_object(), Failure);
  EXPECT_EQ(strict.in.rdstate(), Stream::skipbit);
}

// Damaged streams fail with the stated bits; none crashes, hangs or
// allocates by a stored length.
TEST_F(Streams, DamagedStreamsFail) {
  const int eof_fail = Stream::eofbit | Stream::failbit;
  const int fail = Stream::failbit;
  const int bad_fail = Stream::badbit | Stream::failbit;
  // Key 2, type 0 and the `Leaf` name; the cases add a body length and a body.
  const std::string leaf_record = i32(2) + i32(0) + leaf_name;
  enum Read { text_read, vector_read, object_read };
  struct Case {
    const char* name;
    std::string body;
    Read read;
    int state;
    const char* message;
  } cases[] = {
      {"truncated length", "ab", text_read, eof_fail, "cut short: the data ends too soon"},
      {"negative text length", i32(-5), text_read, fail, nullptr},
      {"text longer than the file", i32(0x7fffffff) + "abc", text_read, eof_fail, nullptr},
      {"negative vector count", i32(-1), vector_read, fail, nullptr},
      {"negative long-form count", i32(-2) + i32(-3), vector_read, fail, nullptr},
      {"vector longer than the file", i32(-2) + i32(0x7fffffff) + i32(1), vector_read, eof_fail,
       nullptr},
      {"unknown type number", i32(2) + i32(5), object_read, fail,
       "Invalid factory id (5) while loading object. There are 0 factories loaded at this time."},
      {"empty type name", i32(2) + i32(0) + i32(0), object_read, fail,
       "Invalid factory name length (0)."},
      {"type name too long", i32(2) + i32(0) + i32(4097), object_read, fail,
       "Invalid factory name length (4097)."},
      {"negative type name length", i32(2) + i32(0) + i32(-1), object_read, fail,
       "Invalid factory name length (-1)."},
      {"truncated type name", i32(2) + i32(0) + i32(22) + "class", object_read, eof_fail, nullptr},
      {"body shorter than its length", leaf_record + i32(8) + i32(7) + i32(0), object_read,
       bad_fail, nullptr},
      {"body longer than its length", leaf_record + i32(2) + i32(7), object_read, bad_fail,
       nullptr},
      {"truncated body", leaf_record + i32(4) + "\x07", object_read, eof_fail, nullptr},
      {"unknown type with negative length", i32(2) + i32(0) + text("class X") + i32(-8) + i32(0),
       object_read, fail, nullptr},
      {"unknown type with unknown length", i32(2) + i32(0) + text("class X") + i32(-1) + i32(0),
       object_read, fail, nullptr},
  };
  for (const Case& c : cases) {
    // Every case sits behind a current header, so the bodies are read in the current form.
    MemoryIn in(header() + c.body);
    try {
      if (c.read == text_read) {
        std::string t;
        vorsk::io::read_string(in.in, t);
        // A stored length of 0x7fffffff must not be reserved up front; the capacity stays under 1
        // MiB.
        EXPECT_LE(t.capacity(), 1u << 20) << c.name;
      } else if (c.read == vector_read) {
        std::vector<std::int32_t> v;
        vorsk::io::read_vector(in.in, v);
        EXPECT_LE(v.capacity(), 1u << 20) << c.name;
      } else {
        delete in.in.read_object();
      }
      ADD_FAILURE() << c.name << ": no failure";
    } catch (const Failure& e) {
      if (c.message) {
        EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
            << c.name << ": " << e.what();
      }
    }
    // The state is checked whether or not the read threw.
    EXPECT_EQ(in.in.rdstate(), c.state) << c.name;
  }
}

TEST_F(Streams, BodyLengthMismatchIsLogged) {
  const std::string before = testsupport::default_log_text();
  // Length 8 but a `Leaf` body reads only 4 bytes. With exceptions off, the object is still
  // returned, `badbit` is set and the mismatch is logged.
  MemoryIn in(header() + i32(2) + i32(0) + leaf_name + i32(8) + i32(7) + i32(0), 0);
  vorsk::io::Object* leaf = in.in.read_object();
  EXPECT_NE(leaf, nullptr); // the caller still gets the object
  delete leaf;
  EXPECT_TRUE(in.in.bad());
  const std::string log = testsupport::default_log_text().substr(before.size());
  EXPECT_NE(log.find("Object: class streamtest::Leaf - loaded less than must"), std::string::npos)
      << log;
}

TEST_F(Streams, ObjectsNestedTooDeeplyFail) {
  auto chain = [](int depth) {
    Ptr<Node> top;
    for (int i = 0; i < depth; ++i) {
      Ptr<Node> n(new Node);
      n->child = top;
      top = n;
    }
    MemoryOut m;
    vorsk::io::write_ptr(m.out, top);
    return m.bytes();
  };
  {
    // A chain exactly `max_nesting` deep is read; one more level throws.
    MemoryIn in(chain(IStream::max_nesting));
    Ptr<Node> r;
    EXPECT_NO_THROW(vorsk::io::read_ptr(in.in, r));
  }
  {
    MemoryIn in(chain(IStream::max_nesting + 1));
    Ptr<Node> r;
    EXPECT_THROW(vorsk::io::read_ptr(in.in, r), Failure);
  }
  break_cycles();
}

// Memory that can seek but refuses every byte past `room`.
class RoomBuf : public std::streambuf {
public:
  explicit RoomBuf(std::size_t room) : room_(room) {}
  const std::string& bytes() const { return bytes_; }

protected:
  // There is no put area, so every byte comes here one at a time.
  int_type overflow(int_type c) override {
    // An end-of-file argument carries no byte; answering `not_eof` reports success.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    // This refusal is the out-of-room failure the tests provoke.
    if (at_ >= room_) return traits_type::eof();
    // Appends at the end, but overwrites after a seek back, which is how a body length is filled
    // in once the body is done.
    if (at_ == bytes_.size())
      bytes_ += traits_type::to_char_type(c);
    else
      bytes_[at_] = traits_type::to_char_type(c);
    ++at_;
    return c;
  }
  pos_type seekoff(off_type offset, std::ios_base::seekdir origin,
                   std::ios_base::openmode which) override {
    // Maps the origin to an absolute offset; for example, `cur` plus -4 at byte 59 asks for 55.
    const std::size_t base = origin == std::ios_base::beg   ? 0
                             : origin == std::ios_base::cur ? at_
                                                            : bytes_.size();
    return seekpos(pos_type(static_cast<off_type>(base) + offset), which);
  }
  pos_type seekpos(pos_type position, std::ios_base::openmode) override {
    const off_type at = position;
    // Positions before 0 or past the last written byte are refused with -1.
    if (at < 0 || static_cast<std::size_t>(at) > bytes_.size()) return pos_type(off_type(-1));
    at_ = static_cast<std::size_t>(at);
    return position;
  }

private:
  std::size_t room_;
  std::size_t at_ = 0;
  std::string bytes_;
};

// A buffer that runs out of room inside a record fails the stream at the byte
// it refused: bad when the failure went out through a body, skipped when a
// body length could no longer be put in; everything before the cut is there.
TEST_F(Streams, BufferRefusingBytesInsideARecordFailsTheStreamWhereItRefused) {
  // The body is an int 1, a nested `Leaf` record and an int 2, so a cut can fall in either record.
  struct Pair : vorsk::io::Object {
    void save(OStream& out) const override {
      out.write_int32(std::int32_t(1));
      out.write_object(&leaf);
      out.write_int32(std::int32_t(2));
    }
    void load(IStream&) override {}
    Leaf leaf{7};
  } pair;
  // Header 21, key 4, type record 30, length 4: the body starts at 59; its
  // nested record's own length sits at 97, and the stream ends at 109.
  constexpr std::size_t length_at = 55, body_at = 59, end = 109;
  const int failed = Stream::eofbit | Stream::failbit;
  // Every cut from just after the header to one byte short of the full record, each with
  // exceptions on and off.
  for (std::size_t cut = 21; cut < end; ++cut) {
    for (int exceptions : {0, Stream::default_exceptions}) {
      RoomBuf buffer(cut);
      OStream out(&buffer);
      out.write_header();
      out.exceptions(exceptions);
      bool thrown = false;
      try {
        out.write_object(&pair, "class streamtest::Pair");
      } catch (const Failure&) {
        thrown = true;
      }
      int expected = failed;
      // For example, cut 60 with exceptions on gives eof|fail|bad. Cut 56 with exceptions off
      // gives eof|fail|skip, and cut 40 gives eof|fail alone.
      if (exceptions && cut >= body_at) expected |= Stream::badbit;
      if (!exceptions && cut >= length_at) expected |= Stream::skipbit;
      EXPECT_EQ(thrown, exceptions != 0) << "cut at " << cut;
      EXPECT_EQ(out.rdstate(), expected) << "cut at " << cut << ", exceptions " << exceptions;
      // Every byte before the cut was written, and none after it.
      EXPECT_EQ(buffer.bytes().size(), cut) << "cut at " << cut;
    }
  }
  RoomBuf roomy(end);
  OStream out(&roomy);
  out.write_header();
  out.write_object(&pair, "class streamtest::Pair");
  EXPECT_EQ(out.rdstate(), 0);
  // The outer length 50 is the body from byte 59 to the end at 109.
  EXPECT_EQ(roomy.bytes(), header() + i32(2) + i32(0) + text("class streamtest::Pair") + i32(50) +
                               i32(1) + i32(3) + i32(0) + leaf_name + i32(4) + i32(7) + i32(2));
}

TEST_F(Streams, FailedStreamsNeitherWriteNorRead) {
  MemoryOut m;
  m.out.exceptions(0);
  m.out.setstate(Stream::failbit);
  const std::string before = m.bytes();
  // With a failed stream and no exceptions, a write neither throws nor adds bytes.
  EXPECT_NO_THROW(m.out.write_int32(std::int32_t(1)));
  EXPECT_EQ(m.bytes(), before);
  // Setting a mask that covers the bits already set throws at once.
  EXPECT_THROW(m.out.exceptions(Stream::default_exceptions), Failure); // meets the state at once

  MemoryIn in(header() + i32(1), 0);
  in.in.setstate(Stream::failbit);
  std::int32_t v = 5;
  vorsk::io::read_int32(in.in, v);
  // A read on a failed stream sets the target to 0 instead of leaving 5.
  EXPECT_EQ(v, 0);
  EXPECT_THROW(in.in.exceptions(Stream::default_exceptions), Failure);
  EXPECT_THROW(vorsk::io::read_int32(in.in, v), Failure);
  EXPECT_EQ(in.in.rdstate(), Stream::failbit);
}

TEST_F(Streams, ReadCountFailsOnlyWhenNothingCame) {
  MemoryIn in(header() + "ab", 0);
  char buffer[4];
  // Two of the four bytes arrived, so only `eofbit` is set; with nothing at all, `failbit` joins
  // it.
  EXPECT_EQ(in.in.read_count(buffer, 4), 2u);
  EXPECT_EQ(in.in.rdstate(), Stream::eofbit);
  MemoryIn empty(header(), 0);
  EXPECT_EQ(empty.in.read_count(buffer, 4), 0u);
  EXPECT_EQ(empty.in.rdstate(), Stream::eofbit | Stream::failbit);
}

TEST_F(Streams, ExceptionLeavingASaveFailsTheStream) {
  struct Throwing : vorsk::io::Object {
    void save(OStream&) const override { throw std::runtime_error("boom"); }
    void load(IStream&) override {}
  } object;
  MemoryOut m;
  // The exception from `save` passes out unchanged, and the stream is left bad and failed.
  EXPECT_THROW(m.out.write_object(&object, "class streamtest::Throwing"), std::runtime_error);
  EXPECT_EQ(m.out.rdstate(), Stream::badbit | Stream::failbit);
}

// ---- files ----------------------------------------------------------------------

TEST_F(Streams, FileFailuresNameTheFile) {
  testsupport::TempDir dir;
  const std::string missing = dir.file("missing.bin");
  vorsk::io::IFStream in;
  try {
    in.open(missing);
    ADD_FAILURE() << "a missing file opened";
  } catch (const Failure& e) {
    const std::string what = e.what();
    // The failure message ends with the path in quotes and brackets.
    EXPECT_NE(what.find(" ('" + missing + "')"), std::string::npos) << what;
  }
  EXPECT_TRUE(in.fail());

  dir.write("short.bin", header() + "ab");
  vorsk::io::IFStream short_in(dir.file("short.bin"));
  std::int32_t v = 0;
  try {
    vorsk::io::read_int32(short_in, v);
    ADD_FAILURE() << "a short read passed";
  } catch (const Failure& e) {
    // A short read gives the fixed "cut short" message followed by the file name.
    EXPECT_EQ(std::string(e.what()),
              "cut short: the data ends too soon ('" + dir.file("short.bin") + "')");
  }
  EXPECT_EQ(short_in.rdstate(), Stream::eofbit | Stream::failbit);

  // Opened with the exceptions 1, a missing file only fails the stream.
  vorsk::io::IFStream quiet(missing, std::ios_base::in, Stream::badbit);
  // The mask holds only `badbit`, and opening sets `failbit`, so there is no throw.
  EXPECT_FALSE(quiet.is_open());
  EXPECT_EQ(quiet.rdstate(), Stream::failbit);
}

// A file that ends before its data is told as cut short; a read the system
// fails is told with the cause it gave, never as a file that ended.
TEST_F(Streams, AReadThatStopsEarlyTellsWhetherTheFileEndedOrTheReadFailed) {
  testsupport::TempDir dir;
  const struct {
    const char* name;
    std::uint32_t refused; // the code the read fails with; 0 for none
    std::string said;
  } cases[] = {
      {"the file ends", 0, "cut short: the data ends too soon"},
      {"a device error", platform::files::error_io_device,
       platform::files::format_message(platform::files::error_io_device)},
  };
  // Past the buffer's first fill, so that the value needs a read of its own.
  const std::string bytes = header() + std::string(8192, 'x') + "ab";
  // 21 header bytes, 8192 filler bytes, then "ab", two bytes short of an int.
  dir.write("short.bin", bytes);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vorsk::io::IFStream in(dir.file("short.bin"));
    std::string skipped(8192, '\0');
    in.read(&skipped[0], skipped.size());
    // The injected code fails a `read_file` call, so the int cannot be completed by reading.
    if (c.refused != 0) platform::faults::inject("read_file", 1, c.refused);
    std::int32_t v = 0;
    std::string what;
    try {
      vorsk::io::read_int32(in, v);
    } catch (const Failure& e) {
      what = e.what();
    }
    // Faults are cleared before the checks so that no later case or test meets them.
    platform::faults::clear();
    EXPECT_EQ(what, c.said + " ('" + dir.file("short.bin") + "')");
    EXPECT_EQ(in.rdstate(), Stream::eofbit | Stream::failbit);
  }
}

TEST_F(Streams, FilesRoundTripThroughOpenWithDirectories) {
  testsupport::TempDir dir;
  const std::string path = dir.file("saves/deep/game.bin");
  {
    vorsk::io::OFStream out;
    // The missing "saves/deep" directories are created while opening.
    vorsk::io::open_ofstream_with_dirs(out, path, std::ios_base::out | std::ios_base::trunc,
                                       Stream::default_exceptions);
    ASSERT_TRUE(out.is_open());
    Ptr<Leaf> leaf(new Leaf(11));
    vorsk::io::write_ptr(out, leaf);
    vorsk::io::write_string(out, std::string("end"));
  }
  // Once the stream is destroyed, no ".tmp" file is left beside the saved one.
  EXPECT_FALSE(dir.exists("saves/deep/game.bin.tmp"));
  vorsk::io::IFStream in(path);
  Ptr<Leaf> leaf;
  std::string end;
  vorsk::io::read_ptr(in, leaf);
  vorsk::io::read_string(in, end);
  ASSERT_TRUE(leaf);
  EXPECT_EQ(leaf->value, 11);
  EXPECT_EQ(end, "end");
}

// A writer that does not finish leaves the old file as it was.
TEST_F(Streams, UnfinishedWritesKeepTheOldFile) {
  testsupport::TempDir dir;
  const std::string path = dir.file("profiles.dat");
  const std::string old = header() + i32(42);
  struct Case {
    const char* name;
    std::function<void()> write;
  } cases[] = {
      {"caller throws between writes",
       [&] {
         vorsk::io::OFStream out(path);
         out.write_int32(std::int32_t(1));
         throw std::runtime_error("caller gave up");
       }},
      {"stream fails and throws",
       [&] {
         vorsk::io::OFStream out(path);
         out.write_int32(std::int32_t(1));
         // Under the default exceptions, setting `failbit` throws out of the lambda.
         out.setstate(Stream::failbit);
       }},
      {"disk refuses the bytes",
       [&] {
         vorsk::io::OFStream out(path);
         out.write_int32(std::int32_t(1));
         platform::faults::inject("write_file", 1, platform::files::error_disk_full);
         out.close();
       }},
      {"written bytes do not reach the disk",
       [&] {
         vorsk::io::OFStream out(path);
         out.write_int32(std::int32_t(1));
         platform::faults::inject("sync_file", 1, platform::files::error_disk_full);
         out.close();
       }},
      {"rename refused",
       [&] {
         vorsk::io::OFStream out(path);
         out.write_int32(std::int32_t(1));
         platform::faults::inject("move_file", 1, platform::files::error_access_denied);
         out.close();
       }},
  };
  for (const Case& c : cases) {
    dir.write("profiles.dat", old);
    // Every case must leave by an exception, and the old contents and the absence of ".tmp" are
    // then checked.
    EXPECT_ANY_THROW(c.write()) << c.name;
    platform::faults::clear();
    EXPECT_EQ(dir.read("profiles.dat"), old) << c.name;
    EXPECT_FALSE(dir.exists("profiles.dat.tmp")) << c.name;
  }

  // A finished writer replaces it.
  {
    vorsk::io::OFStream out(path);
    out.write_int32(std::int32_t(7));
  }
  // A stream that reaches its end without failing replaces the old contents.
  EXPECT_EQ(dir.read("profiles.dat"), header() + i32(7));
}

// A disk that fills while the stream writes: the failure names the cause
// the system gave and the file, as the log does, not a bare "i/o error".
TEST_F(Streams, AFullDiskIsNamedInTheFailure) {
  testsupport::TempDir dir;
  const std::string path = dir.file("profiles.dat");
  dir.write("profiles.dat", header() + i32(42));
  const std::string block(4096, 'x');
  std::string what;
  try {
    vorsk::io::OFStream out(path);
    platform::faults::inject("write_file", 1, platform::files::error_disk_full);
    // More than the buffer holds: the file is written before the end.
    for (int i = 0; i < 64; ++i) out.write(block.data(), block.size());
    out.close();
  } catch (const std::exception& e) {
    what = e.what();
  }
  platform::faults::clear();
  EXPECT_NE(what.find("There is not enough space on the disk."), std::string::npos) << what;
  EXPECT_NE(what.find("profiles.dat"), std::string::npos) << what;
  // The message is the system's text for the injected code, never the generic one.
  EXPECT_EQ(what.find("i/o error"), std::string::npos) << what;
  // The failed save left the old contents and no temporary file.
  EXPECT_EQ(dir.read("profiles.dat"), header() + i32(42));
  EXPECT_FALSE(dir.exists("profiles.dat.tmp"));
}

// Object records are flushed to the file as the stream finds its place for
// their body lengths: a disk full at any of those flushes, or only at the
// close, fails the save with the system's cause, and bytes the disk refused
// once never leave a file with a hole in it.
TEST_F(Streams, AFullDiskMetBetweenObjectRecordsFailsTheSaveWithItsCause) {
  testsupport::TempDir dir;
  const std::string path = dir.file("profiles.dat");
  const std::string old = header() + i32(42);
  const struct {
    const char* name;
    int first_refused; // the first write the disk refuses
    int refused;       // how many in a row
    const char* refused_call;
  } cases[] = {
      {"the last bytes refused when the file is closed", 1, 1, "close_handle"},
      {"full from the first record on", 1, 1000, "write_file"},
      {"full after a few records", 3, 1000, "write_file"},
      {"one write refused, then room again", 3, 1, "write_file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dir.write("profiles.dat", old);
    // The cause must come from the refusal, not from an earlier failure.
    platform::files::set_last_error(0);
    std::string what;
    try {
      vorsk::io::OFStream out(path);
      out.write_int32(std::int32_t(0));
      // Injects refusals for call numbers `first_refused` through `first_refused + refused - 1`;
      // for example, 3 and 1000 refuse calls 3 through 1002.
      for (int k = 0; k < c.refused; ++k)
        platform::faults::inject(c.refused_call, c.first_refused + k, platform::files::error_disk_full);
      // 200 separate `Leaf` records, each written through `write_ptr`.
      for (std::int32_t i = 0; i < 200; ++i) vorsk::io::write_ptr(out, Ptr<Leaf>(new Leaf(i)));
      out.close();
    } catch (const std::exception& e) {
      what = e.what();
    }
    platform::faults::clear();
    // The process's log met the full disk too: it goes on now there is room.
    vorsk::default_log_sink()->clear();
    EXPECT_NE(what.find("There is not enough space on the disk."), std::string::npos) << what;
    EXPECT_NE(what.find("profiles.dat"), std::string::npos) << what;
    // Whichever write was refused, the old file stays whole and no ".tmp" remains.
    EXPECT_EQ(dir.read("profiles.dat"), old);
    EXPECT_FALSE(dir.exists("profiles.dat.tmp"));
  }
}

TEST_F(Streams, ReopeningAnInputStreamForgetsTheFirstFile) {
  testsupport::TempDir dir;
  auto save = [&](const char* name, std::int32_t value) {
    vorsk::io::OFStream out(dir.file(name));
    Ptr<Leaf> leaf(new Leaf(value));
    vorsk::io::write_ptr(out, leaf);
  };
  save("a.bin", 1);
  save("b.bin", 2);
  vorsk::io::IFStream in(dir.file("a.bin"));
  Ptr<Leaf> a, b;
  vorsk::io::read_ptr(in, a);
  // Opening another file resets the keys, so key 2 in b.bin builds a new object instead of
  // resolving to a.
  in.open(dir.file("b.bin"));
  vorsk::io::read_ptr(in, b); // the same keys, now another object
  ASSERT_TRUE(a && b);
  EXPECT_NE(a.get(), b.get());
  EXPECT_EQ(b->value, 2);
}

} // namespace
