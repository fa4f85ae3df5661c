#pragma once
// Small persistent classes and in-memory streams for the object-stream tests.
#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "vorsk/Factory.h"
#include "vorsk/Ptr.h"
#include "vorsk/Stream.h"

namespace streamtest {

using vorsk::io::IStream;
using vorsk::io::OStream;

// Counts live objects, so tests see what was made and what was destroyed.
struct Counted {
  static int& live() {
    static int n = 0;
    return n;
  }
  Counted() { ++live(); }
  Counted(const Counted&) { ++live(); }
  ~Counted() { --live(); }
};

class Leaf : public vorsk::io::Object, public Counted {
public:
  Leaf() = default;
  explicit Leaf(std::int32_t v) : value(v) {}
  void save(OStream& out) const override { out.write_int32(value); }
  void load(IStream& in) override { vorsk::io::read_int32(in, value); }
  std::int32_t value = 0;
};

// A node of a graph: a text, numbers, and references of every handle kind.
class Node : public vorsk::io::Object, public Counted {
public:
  Node() { all().insert(this); }
  ~Node() override { all().erase(this); }
  static std::set<Node*>& all() {
    static std::set<Node*> nodes;
    return nodes;
  }

  void save(OStream& out) const override {
    out.write_byte(std::uint8_t(1));
    vorsk::io::write_string(out, name);
    vorsk::io::write_vector(out, numbers);
    vorsk::io::write_ptr(out, child);
    vorsk::io::write_shared(out, leaf);
    vorsk::io::write_weak(out, seen);
  }
  void load(IStream& in) override {
    std::uint8_t version = 0;
    vorsk::io::read_byte(in, version);
    vorsk::io::read_string(in, name);
    vorsk::io::read_vector(in, numbers);
    vorsk::io::read_ptr(in, child);
    vorsk::io::read_shared(in, leaf);
    vorsk::io::read_weak(in, seen);
  }
  std::string name;
  std::vector<std::int32_t> numbers;
  vorsk::Ptr<Node> child;
  boost::shared_ptr<Leaf> leaf;
  boost::weak_ptr<Leaf> seen;
};

// Frees every node, cycles included: all references are moved out of the
// nodes first and dropped afterwards.
inline void break_cycles() {
  std::vector<vorsk::Ptr<Node>> children;
  std::vector<boost::shared_ptr<Leaf>> leaves;
  for (Node* node : Node::all()) {
    children.push_back(std::move(node->child));
    node->child = vorsk::Ptr<Node>();
    leaves.push_back(std::move(node->leaf));
  }
  children.clear();
  leaves.clear();
}

// A class whose name no factory knows: readers skip it.
class Stranger : public vorsk::io::Object {
public:
  void save(OStream& out) const override { out.write_int32(std::int32_t(0x5354524e)); }
  void load(IStream&) override {}
};

// Registers the test classes (as a subsystem would at start-up).
inline void register_test_factories() {
  vorsk::factory_of<Leaf>();
  vorsk::factory_of<Node>();
}

// Little-endian bytes of the values, for hand-built streams.
inline std::string i32(std::int32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i)
    s[i] = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xff);
  return s;
}
inline std::string text(const std::string& s) {
  return i32(static_cast<std::int32_t>(s.size())) + s;
}
inline std::string header(std::int32_t options = 2) {
  return std::string("vorsk::io::Stream") + i32(options);
}

// A buffer that takes at most `room` bytes and cannot tell positions.
class LimitedBuf : public std::streambuf {
public:
  explicit LimitedBuf(std::size_t room = static_cast<std::size_t>(-1)) : room_(room) {}
  const std::string& bytes() const { return bytes_; }

protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    if (bytes_.size() >= room_) return traits_type::eof();
    bytes_ += traits_type::to_char_type(c);
    return c;
  }

private:
  std::size_t room_;
  std::string bytes_;
};

// An output stream over memory and the bytes it wrote.
struct MemoryOut {
  std::stringbuf buffer{std::ios_base::in | std::ios_base::out | std::ios_base::binary};
  OStream out{&buffer};
  MemoryOut(bool with_header = true) {
    if (with_header) out.write_header();
  }
  std::string bytes() const { return buffer.str(); }
};

// An input stream over the given bytes.
struct MemoryIn {
  std::stringbuf buffer;
  IStream in{&buffer};
  explicit MemoryIn(const std::string& bytes,
                    int exceptions = vorsk::io::Stream::default_exceptions, bool read_header = true)
      : buffer(bytes, std::ios_base::in | std::ios_base::binary) {
    in.exceptions(exceptions);
    if (read_header) in.read_header();
  }
};

} // namespace streamtest
