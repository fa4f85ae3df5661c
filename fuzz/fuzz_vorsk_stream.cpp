// Arbitrary bytes read as an object stream holding a small graph: nodes with
// texts, numbers, handles, shared and weak pointers and nested leaves. Every
// read must end in success or a stream failure; nothing read may be touched
// after it was freed, and once the graph's cycles are broken nothing is left.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "vorsk/Factory.h"
#include "vorsk/Log.h"
#include "vorsk/Ptr.h"
#include "vorsk/Stream.h"

namespace fuzzgraph {

using vorsk::io::IStream;
using vorsk::io::OStream;

// Number of Leaf and Node objects alive; zero after a run means nothing read was leaked.
int live = 0;

class Leaf : public vorsk::io::Object {
public:
  Leaf() { ++live; }
  ~Leaf() override { --live; }
  void save(OStream& out) const override {
    out.write_int32(value);
    vorsk::io::write_string(out, label);
  }
  void load(IStream& in) override {
    vorsk::io::read_int32(in, value);
    vorsk::io::read_string(in, label);
  }
  std::int32_t value = 0;
  std::string label;
};

class Node : public vorsk::io::Object {
public:
  Node() {
    ++live;
    // Each node registers itself so break_cycles can reach nodes that no root leads to any more.
    all().insert(this);
  }
  ~Node() override {
    --live;
    all().erase(this);
  }
  static std::set<Node*>& all() {
    static std::set<Node*> nodes;
    return nodes;
  }
  void save(OStream& out) const override {
    out.write_byte(flag);
    vorsk::io::write_string(out, name);
    vorsk::io::write_vector(out, numbers);
    vorsk::io::write_ptr(out, child);
    vorsk::io::write_ptr(out, leaf);
    vorsk::io::write_shared(out, peer);
    vorsk::io::write_weak(out, back);
    vorsk::io::write_shared(out, shared_leaf);
  }
  void load(IStream& in) override {
    vorsk::io::read_byte(in, flag);
    vorsk::io::read_string(in, name);
    vorsk::io::read_vector(in, numbers);
    vorsk::io::read_ptr(in, child);
    vorsk::io::read_ptr(in, leaf);
    vorsk::io::read_shared(in, peer);
    vorsk::io::read_weak(in, back);
    vorsk::io::read_shared(in, shared_leaf);
  }
  bool flag = false;
  std::string name;
  std::vector<std::int32_t> numbers;
  vorsk::Ptr<Node> child;
  vorsk::Ptr<Leaf> leaf;
  boost::shared_ptr<Node> peer;
  boost::weak_ptr<Node> back;
  boost::shared_ptr<Leaf> shared_leaf;
};

// Reads every field of everything reachable, so a freed object is noticed.
std::size_t visit(const Node* node, std::set<const Node*>& seen) {
  // The seen set stops the walk on cycles and on objects reachable by several paths, so each node
  // is counted once.
  if (!node || !seen.insert(node).second) return 0;
  std::size_t sum = node->name.size() + node->numbers.size() + (node->flag ? 1 : 0);
  if (node->leaf) sum += node->leaf->label.size() + static_cast<std::size_t>(node->leaf->value & 1);
  if (node->shared_leaf) sum += node->shared_leaf->label.size();
  sum += visit(node->child.get(), seen);
  sum += visit(node->peer.get(), seen);
  // A weak pointer is followed only while its target is still owned elsewhere.
  sum += visit(node->back.lock().get(), seen);
  return sum;
}

// Moves each child and peer into local vectors instead of resetting them in place: the nodes then
// die only when the vectors are destroyed after the loop, so Node::all(), which their destructors
// erase from, does not change while it is walked.
void break_cycles() {
  std::vector<vorsk::Ptr<Node>> children;
  std::vector<boost::shared_ptr<Node>> peers;
  for (Node* node : Node::all()) {
    children.push_back(std::move(node->child));
    // Reset explicitly so the node holds no child whatever state Ptr leaves behind after a move.
    node->child = vorsk::Ptr<Node>();
    peers.push_back(std::move(node->peer));
  }
}

// The four kinds of top-level reference a stream holds, read and written in this order.
struct Roots {
  vorsk::Ptr<Node> first;
  boost::shared_ptr<Node> shared;
  boost::weak_ptr<Node> weak;
  vorsk::Ptr<Node> last;

  std::size_t visit_all() const {
    std::set<const Node*> seen;
    return visit(first.get(), seen) + visit(shared.get(), seen) + visit(weak.lock().get(), seen) +
           visit(last.get(), seen);
  }
};

void read_graph(IStream& in, Roots& roots) {
  in.read_header();
  vorsk::io::read_ptr(in, roots.first);
  vorsk::io::read_shared(in, roots.shared);
  vorsk::io::read_weak(in, roots.weak);
  vorsk::io::read_ptr(in, roots.last);
}

void write_graph(OStream& out, const Roots& roots) {
  out.write_header();
  vorsk::io::write_ptr(out, roots.first);
  vorsk::io::write_shared(out, roots.shared);
  vorsk::io::write_weak(out, roots.weak);
  vorsk::io::write_ptr(out, roots.last);
}

// exceptions goes to IStream::exceptions; each input is run once with the stream default and once
// with 0.
void run(const std::string& bytes, int exceptions) {
  {
    Roots roots;
    // volatile keeps the sums, and with them the field reads in visit, from being optimized away.
    volatile std::size_t sink = 0;
    {
      std::stringbuf buffer(bytes, std::ios_base::in | std::ios_base::binary);
      IStream in(&buffer);
      in.exceptions(exceptions);
      try {
        read_graph(in, roots);
      } catch (const vorsk::Exception&) {
      }
      // Walked while the stream still exists and again after it is destroyed, so anything freed
      // with the stream while the roots still point at it is touched.
      sink = sink + roots.visit_all();
    }
    sink = sink + roots.visit_all();
    // What was read whole writes again and reads back.
    if (exceptions == 0) {
      std::stringbuf again(std::ios_base::in | std::ios_base::out | std::ios_base::binary);
      {
        OStream out(&again);
        out.exceptions(0);
        write_graph(out, roots);
      }
      Roots copy;
      {
        IStream in(&again);
        in.exceptions(0);
        read_graph(in, copy);
        if (in.fail()) __builtin_trap();
      }
      // Frees the cycles of the copy along with those of roots while both graphs are still in
      // scope.
      break_cycles();
    }
    break_cycles();
  }
  // Once roots are gone, a last pass frees nodes that only cycles kept alive; after that no Node
  // or Leaf may remain.
  break_cycles();
  if (live != 0 || !Node::all().empty()) __builtin_trap();
}

} // namespace fuzzgraph

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Registers both types with the object factory so the stream can build them from the type it
  // reads.
  vorsk::factory_of<fuzzgraph::Leaf>();
  vorsk::factory_of<fuzzgraph::Node>();
  // Reads the log settings now; after that nothing is logged while fuzzing.
  vorsk::channels::info().entry();
  ++vorsk::log_settings("!").suspend;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  // Same bytes under both settings: once with thrown failures, once with failures kept only in the
  // stream state.
  fuzzgraph::run(bytes, vorsk::io::Stream::default_exceptions);
  fuzzgraph::run(bytes, 0);
  return 0;
}
