#include "vorsk/Ptr.h"

#include <algorithm>
#include <atomic>
#include <cstddef>

#include "vorsk/Registry.h"

namespace vorsk {

namespace {
struct OffsetProbe final : PtrRefs {
  void delete_pointee() override {}
  const void* pointee_address() const override { return nullptr; }
  void detach_pointee() override {}
};
} // namespace

PtrRefs* PtrRefs::from_use_count(std::int32_t* use_count) {
  static const std::ptrdiff_t offset = [] {
    OffsetProbe probe;
    PtrRefs* base = &probe;
    return reinterpret_cast<char*>(&base->data.use) - reinterpret_cast<char*>(base);
  }();
  return reinterpret_cast<PtrRefs*>(reinterpret_cast<char*>(use_count) - offset);
}

namespace io {
namespace stream {

namespace {
// Objects the last table of the process held: the next one makes room for as
// many before its first entry.
std::atomic<std::size_t> last_entries{0};
constexpr std::size_t largest_expected = 1 << 16;
} // namespace

BoostRegistry::BoostRegistry() { entries_.expect(last_entries.load(std::memory_order_relaxed)); }

BoostRegistry::~BoostRegistry() {
  if (entries_.size())
    last_entries.store(std::min(entries_.size(), largest_expected), std::memory_order_relaxed);
  entries_.for_each([](const Object*, Entry& entry) { entry.refs.detach(); });
}

Ptr<Object> BoostRegistry::find_refs(const Object* address) const {
  const Entry* found = entries_.find(address);
  return found ? found->refs : Ptr<Object>();
}

boost::shared_ptr<Object> BoostRegistry::find_shared(const Object* address) const {
  const Entry* found = entries_.find(address);
  return found ? found->shared : boost::shared_ptr<Object>();
}

void BoostRegistry::insert(const boost::shared_ptr<Object>& shared, const Ptr<Object>& refs) {
  entries_.insert(shared.get(), Entry{shared, refs});
}

} // namespace stream

namespace detail {

void write_handle(OStream& out, const Object* object, PtrRefs* block,
                  const std::string& static_type) {
  out.write_object(object, object ? type_name(typeid(*object)) : static_type, false);
  if (!block) {
    out.write_value(nullptr, sizeof(std::int32_t), count_type_name, false);
    return;
  }
  // The stored count is always 0: a reader counts the handles it reads.
  struct Restore {
    PtrRefs* block;
    std::int32_t use;
    ~Restore() { block->data.use = use; }
  } restore{block, block->data.use};
  block->data.use = 0;
  out.write_value(block->use_count_address(), sizeof(std::int32_t), count_type_name, false);
}

void fail_handle(IStream& in, const IStream::ObjectRead& object_read, const char* text) {
  in.drop_orphan(object_read);
  TextualErrorInfo info(text);
  in.setstate(Stream::failbit, &info);
}

bool held_by_shared(IStream& in, const Object* object) {
  return static_cast<bool>(in.boost_registry().find_shared(object));
}

bool accept_handle(IStream& in, const IStream::ObjectRead& object_read, const void* object,
                   const IStream::ValueRead& count_read, PtrRefs* block) {
  const char* problem = nullptr;
  if (!in.good()) {
    problem = "";
  } else if ((object == nullptr) != (block == nullptr)) {
    problem = "Handle record without its count.";
  } else if (block && count_read.created && block->data.use != 0) {
    // Writers store 0; anything else would free the object too early or never.
    problem = "Invalid stored count.";
  } else if (block && count_read.created &&
             in.adopted(static_cast<const Object*>(object_read.object))) {
    // A second block for an object a block already owns (even one its own
    // body gave it) would destroy it twice.
    problem = "Object owned by two counts.";
  } else if (block && !count_read.created && block->pointee_address() != object) {
    problem = "Count shared by another object.";
  }
  if (!problem) return true;

  if (block && count_read.created) {
    if (in.registry()) in.registry()->unbind_reference(count_read.key);
    block->detach_pointee();
    block->delete_self();
  }
  if (*problem)
    fail_handle(in, object_read, problem);
  else
    in.drop_orphan(object_read);
  return false;
}

} // namespace detail
} // namespace io
} // namespace vorsk
