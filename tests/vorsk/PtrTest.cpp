#include <gtest/gtest.h>

#include <functional>

#include "StreamTestTypes.h"
#include "support/TempDir.h"
#include "vorsk/FStream.h"
#include "vorsk/Ptr.h"

namespace {

using namespace streamtest;
using vorsk::Ptr;
using vorsk::io::Failure;
using vorsk::io::Stream;

const std::string leaf_name = text("class streamtest::Leaf");
const std::string node_name = text("class streamtest::Node");
const std::string long_name = text("long");

// A complete handle record: a new Leaf under `key`, its new block under `block`.
std::string leaf_handle(std::int32_t key, std::int32_t block, std::int32_t value, bool first) {
  return i32(key) + (first ? i32(0) + leaf_name : i32(1)) + i32(4) + i32(value) + i32(block) +
         (first ? i32(0) + long_name : i32(2)) + i32(4) + i32(0);
}

// A node whose body holds a handle to itself with one block, while its own
// record names a second block.
std::string self_counted_twice() {
  const std::string body = std::string("\x01") + i32(0) + i32(0) + i32(2) + i32(3) + i32(0) +
                           long_name + i32(4) + i32(0) + i32(0) + i32(0) + i32(0) + i32(0);
  return i32(2) + i32(0) + node_name + i32(static_cast<std::int32_t>(body.size())) + body + i32(4) +
         i32(2) + i32(4) + i32(0);
}

class PtrStreaming : public ::testing::Test {
protected:
  void SetUp() override {
    register_test_factories();
    baseline_ = Counted::live();
  }
  void TearDown() override {
    break_cycles();
    EXPECT_EQ(Counted::live(), baseline_) << "objects leaked or destroyed twice";
  }
  int baseline_ = 0;
};

TEST(PtrHandle, CopiesShareOneBlockAndTheLastReleaseDestroys) {
  const int before = Counted::live();
  Ptr<Leaf> a(new Leaf(1));
  {
    Ptr<Leaf> b = a;
    Ptr<Leaf> c;
    c = b;
    EXPECT_EQ(a.refs(), c.refs());
    EXPECT_EQ(a.refs()->data.use, 3);
    EXPECT_EQ(a.refs()->data.weak, 3);
    c.reset(a.get()); // the pointer it holds already: nothing happens
    EXPECT_EQ(a.use_count(), 3);
  }
  EXPECT_EQ(a.use_count(), 1);
  a.release();
  EXPECT_FALSE(a);
  EXPECT_EQ(Counted::live(), before);
}

TEST_F(PtrStreaming, HandlesWriteTheObjectOnceAndTheCountAsZero) {
  MemoryOut m;
  Ptr<Leaf> a(new Leaf(7));
  Ptr<Leaf> a2 = a;
  Ptr<Leaf> b(new Leaf(9));
  vorsk::io::write_ptr(m.out, a);
  vorsk::io::write_ptr(m.out, a2);
  vorsk::io::write_ptr(m.out, b);
  vorsk::io::write_ptr(m.out, Ptr<Leaf>());
  const std::string expected =
      header() + leaf_handle(2, 3, 7, true) + i32(2) + i32(3) + // the same handle again: two keys
      leaf_handle(4, 5, 9, false) + // another object: numbers for both names
      i32(0) + i32(0);              // an empty handle
  EXPECT_EQ(m.bytes(), expected);
  EXPECT_EQ(a.use_count(), 2); // the count written as 0 is put back
}

TEST_F(PtrStreaming, HandlesReadBackShareOneObjectAndOneBlock) {
  MemoryOut m;
  Ptr<Leaf> a(new Leaf(7));
  for (int i = 0; i < 3; ++i) vorsk::io::write_ptr(m.out, a);
  a.release();

  Ptr<Leaf> r[3];
  {
    MemoryIn in(m.bytes());
    for (auto& h : r) vorsk::io::read_ptr(in.in, h);
  }
  EXPECT_EQ(r[0].get(), r[1].get());
  EXPECT_EQ(r[0].get(), r[2].get());
  EXPECT_EQ(r[0].refs(), r[2].refs());
  EXPECT_EQ(r[0].refs()->data.use, 3);
  EXPECT_EQ(r[0].refs()->data.weak, 3);
  EXPECT_EQ(r[0]->value, 7);
}

TEST_F(PtrStreaming, GraphOfHandlesSharedAndWeakPointersKeepsItsSharing) {
  auto shared_leaf = boost::shared_ptr<Leaf>(new Leaf(5));
  auto late_leaf = boost::shared_ptr<Leaf>(new Leaf(6));
  Ptr<Node> root(new Node);
  root->name = "root";
  root->numbers = {1, -2, 3};
  root->child.reset(new Node);
  root->child->name = "mid";
  root->leaf = shared_leaf;
  root->seen = late_leaf; // read before the pointer that owns it
  root->child->leaf = shared_leaf;
  root->child->seen = shared_leaf;

  MemoryOut m;
  vorsk::io::write_ptr(m.out, root);
  vorsk::io::write_shared(m.out, late_leaf);
  vorsk::io::write_shared(m.out, shared_leaf);

  Ptr<Node> r;
  boost::shared_ptr<Leaf> late, again;
  {
    MemoryIn in(m.bytes());
    vorsk::io::read_ptr(in.in, r);
    // Only the stream keeps the weakly referenced leaf alive until its owner comes.
    EXPECT_EQ(r->seen.lock()->value, 6);
    vorsk::io::read_shared(in.in, late);
    vorsk::io::read_shared(in.in, again);
  }
  ASSERT_TRUE(r && r->child);
  EXPECT_EQ(r->name, "root");
  EXPECT_EQ(r->numbers, (std::vector<std::int32_t>{1, -2, 3}));
  EXPECT_EQ(r->child->name, "mid");
  EXPECT_EQ(r->leaf, r->child->leaf);
  EXPECT_EQ(r->leaf, again);
  EXPECT_EQ(r->leaf.use_count(), 3); // two members and `again`: one owner between them
  EXPECT_EQ(r->child->seen.lock(), r->leaf);
  EXPECT_EQ(r->seen.lock(), late);
  EXPECT_EQ(r->leaf->value, 5);
}

TEST_F(PtrStreaming, WeakPointerWhoseOwnerNeverComesLivesOnlyAsLongAsTheStream) {
  auto leaf = boost::shared_ptr<Leaf>(new Leaf(3));
  MemoryOut m;
  vorsk::io::write_weak(m.out, boost::weak_ptr<Leaf>(leaf));
  leaf.reset();

  boost::weak_ptr<Leaf> weak;
  {
    MemoryIn in(m.bytes());
    vorsk::io::read_weak(in.in, weak);
    EXPECT_EQ(weak.lock()->value, 3);
  }
  EXPECT_TRUE(weak.expired());
}

TEST_F(PtrStreaming, CyclesOfHandlesComeBackAsTheSameCycle) {
  Ptr<Node> a(new Node), b(new Node);
  a->child = b;
  b->child = a;
  MemoryOut m;
  vorsk::io::write_ptr(m.out, a);
  Ptr<Node> r;
  {
    MemoryIn in(m.bytes());
    vorsk::io::read_ptr(in.in, r);
  }
  ASSERT_TRUE(r && r->child);
  EXPECT_EQ(r->child->child.get(), r.get());
  EXPECT_EQ(r.use_count(), 2);
}

// Every cut of a saved cyclic graph fails cleanly: nothing is destroyed twice,
// nothing is left behind once the cycles are broken.
TEST_F(PtrStreaming, EveryTruncationOfACyclicGraphFailsWithoutDamage) {
  std::string bytes;
  {
    Ptr<Node> a(new Node), b(new Node);
    a->child = b;
    b->child = a;
    a->leaf.reset(new Leaf(1));
    b->seen = a->leaf;
    b->numbers = {4, 5};
    MemoryOut m;
    vorsk::io::write_ptr(m.out, a);
    vorsk::io::write_ptr(m.out, b);
    bytes = m.bytes();
    break_cycles();
  }
  ASSERT_EQ(Counted::live(), baseline_);

  for (std::size_t cut = 21; cut < bytes.size(); ++cut) {
    for (int exceptions : {Stream::default_exceptions, 0}) {
      Ptr<Node> r1, r2;
      {
        MemoryIn in(bytes.substr(0, cut), exceptions);
        try {
          vorsk::io::read_ptr(in.in, r1);
          vorsk::io::read_ptr(in.in, r2);
          EXPECT_EQ(exceptions, 0) << "cut at " << cut;
        } catch (const Failure&) {
          EXPECT_NE(exceptions, 0) << "cut at " << cut;
        }
        EXPECT_TRUE(in.in.fail()) << "cut at " << cut;
      }
      r1.release();
      r2.release();
      break_cycles();
      EXPECT_EQ(Counted::live(), baseline_) << "cut at " << cut;
    }
  }
}

// Damaged handle records fail the stream; a handle read before the damage
// keeps its object.
TEST_F(PtrStreaming, DamagedHandleRecordsFailAndNeverFreeWhatOthersOwn) {
  using Reader = std::function<void(IStream&, Ptr<Leaf>&)>;
  Reader handle = [](IStream& in, Ptr<Leaf>& h) { vorsk::io::read_ptr(in, h); };
  Reader shared_then_handle = [](IStream& in, Ptr<Leaf>& h) {
    boost::shared_ptr<Leaf> s;
    vorsk::io::read_shared(in, s);
    vorsk::io::read_ptr(in, h);
  };
  Reader handle_then_shared = [](IStream& in, Ptr<Leaf>& h) {
    vorsk::io::read_ptr(in, h);
    boost::shared_ptr<Leaf> s;
    vorsk::io::read_shared(in, s);
  };
  Reader into_node = [](IStream& in, Ptr<Leaf>&) {
    Ptr<Node> n;
    vorsk::io::read_ptr(in, n);
  };
  const std::string first = leaf_handle(2, 3, 7, true);
  struct Case {
    const char* name;
    std::string body;
    Reader read_second;
    bool first_survives;
  } cases[] = {
      {"stored count not 0",
       i32(2) + i32(0) + leaf_name + i32(4) + i32(7) + i32(3) + i32(0) + long_name + i32(4) +
           i32(1),
       handle, false},
      {"object without count", i32(2) + i32(0) + leaf_name + i32(4) + i32(7) + i32(0), handle,
       false},
      {"count without object", i32(0) + i32(3) + i32(0) + long_name + i32(4) + i32(0), handle,
       false},
      {"count of another object", first + i32(4) + i32(1) + i32(4) + i32(8) + i32(3), handle, true},
      {"second count for one object", first + i32(2) + i32(5) + i32(2) + i32(4) + i32(0), handle,
       true},
      {"count of the wrong size",
       i32(2) + i32(0) + leaf_name + i32(4) + i32(7) + i32(3) + i32(0) + long_name + i32(8) +
           i32(0) + i32(0),
       handle, false},
      {"object key used as a count", i32(2) + i32(0) + leaf_name + i32(4) + i32(7) + i32(2), handle,
       false},
      {"count key used as an object", first + i32(3), handle, true},
      {"truncated count",
       i32(2) + i32(0) + leaf_name + i32(4) + i32(7) + i32(3) + i32(0) + long_name + i32(4) +
           "\0\0",
       handle, false},
      {"first handle truncated in its count of a known object",
       first + i32(2) + i32(3).substr(0, 2), handle, true},
      {"leaf read into a node handle", first, into_node, false},
      {"own body gave it another count", self_counted_twice(), into_node, false},
      {"shared object read as a handle", first + i32(2) + i32(3), shared_then_handle, false},
      {"handle object read as shared", first + i32(2) + i32(3), handle_then_shared, true},
  };
  for (const Case& c : cases) {
    Ptr<Leaf> kept;
    {
      MemoryIn in(header() + c.body);
      Ptr<Leaf> second;
      try {
        if (c.first_survives) vorsk::io::read_ptr(in.in, kept);
        c.read_second(in.in, second);
        ADD_FAILURE() << c.name << ": no failure";
      } catch (const Failure&) {
      }
      EXPECT_TRUE(in.in.fail()) << c.name;
    }
    if (c.first_survives) {
      ASSERT_TRUE(kept) << c.name;
      EXPECT_EQ(kept->value, 7) << c.name;
      EXPECT_EQ(kept.use_count(), 1) << c.name;
    }
    kept.release();
    break_cycles(); // a node holding itself is a cycle, as it would be in memory
    EXPECT_EQ(Counted::live(), baseline_) << c.name;
  }
}

TEST_F(PtrStreaming, CountIsPutBackWhenWritingItFails) {
  Ptr<Leaf> a(new Leaf(7));
  Ptr<Leaf> a2 = a;
  // Room for the header and the object record, not for the count's record.
  LimitedBuf buffer(21 + 4 + 4 + 26 + 4 + 4 + 4);
  OStream out(&buffer);
  out.options(0);
  out.write_header();
  EXPECT_THROW(vorsk::io::write_ptr(out, a), Failure);
  EXPECT_EQ(a.use_count(), 2);
}

// Rings of ten nodes, each naming the next by handle, sharing leaves across
// rings and seeing some of them weakly before their owner is written: every
// record kind, more keys than a registry starts with room for, bodies nested
// ten deep, texts of every length up to 40.
struct Web {
  std::vector<Ptr<Node>> nodes;
  std::vector<boost::shared_ptr<Leaf>> leaves;

  Web() {
    for (int i = 0; i < 20; ++i) leaves.emplace_back(new Leaf(100 + i));
    for (int i = 0; i < 300; ++i) nodes.emplace_back(new Node);
    for (int i = 0; i < 300; ++i) {
      Node& n = *nodes[i];
      n.name.assign(static_cast<std::size_t>(i % 41), static_cast<char>('a' + i % 26));
      for (int k = 0; k < i % 5; ++k) n.numbers.push_back(i * 31 + k);
      n.child = nodes[i / 10 * 10 + (i + 1) % 10];
      if (i % 3) n.leaf = leaves[static_cast<std::size_t>(i % 13)];
      if (i % 2) n.seen = leaves[static_cast<std::size_t>(13 + i % 7)];
    }
  }

  void write(OStream& out) const {
    for (const auto& n : nodes) vorsk::io::write_ptr(out, n);
    for (const auto& l : leaves) vorsk::io::write_shared(out, l);
    vorsk::io::write_string(out, std::string("end"));
  }
  void read(IStream& in) {
    for (auto& n : nodes) vorsk::io::read_ptr(in, n);
    for (auto& l : leaves) vorsk::io::read_shared(in, l);
    std::string end;
    vorsk::io::read_string(in, end);
    EXPECT_EQ(end, "end");
  }
};

std::uint64_t fnv1a(const std::string& bytes) {
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
  return hash;
}

// The bytes were recorded from an earlier build: the streams may get faster,
// the files they write may not change.
TEST_F(PtrStreaming, AWebOfEveryRecordKindKeepsItsRecordedBytes) {
  Web web;
  MemoryOut memory;
  web.write(memory.out);
  LimitedBuf unseekable;
  {
    OStream out(&unseekable);
    out.write_header();
    web.write(out);
  }
  testsupport::TempDir dir;
  {
    vorsk::io::OFStream file(dir.file("web.bin"));
    web.write(file);
  }
  const std::string bytes = memory.bytes();
  EXPECT_EQ(bytes.size(), 27246u);
  EXPECT_EQ(fnv1a(bytes), 0x024b37b03dc56d97ull);
  EXPECT_EQ(unseekable.bytes().size(), 25966u);
  EXPECT_EQ(fnv1a(unseekable.bytes()), 0x4306feb76a76903bull);
  EXPECT_EQ(dir.read("web.bin"), bytes);

  // Read back, from memory and from the file, and written again.
  for (int from_file : {0, 1}) {
    Web copy;
    if (from_file) {
      vorsk::io::IFStream in(dir.file("web.bin"));
      copy.read(in);
    } else {
      MemoryIn in(bytes);
      copy.read(in.in);
    }
    ASSERT_EQ(copy.nodes[7]->name, web.nodes[7]->name);
    MemoryOut again;
    copy.write(again.out);
    EXPECT_EQ(again.bytes(), bytes) << "from file " << from_file;
  }
}

TEST(RefsIoFactory, RefusesToCopy) {
  vorsk::RefsIoFactory<Leaf> factory(nullptr);
  EXPECT_THROW(factory.uninitialized_copy(nullptr, nullptr), vorsk::FactoryExc);
}

} // namespace
