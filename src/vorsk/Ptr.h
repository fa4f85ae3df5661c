#pragma once
// The library's reference-counted handle, and how handles, shared pointers
// and weak pointers are written to object streams: an object held by several
// handles is written once and read back as one object held by as many.
#include <cstdint>
#include <set>
#include <string>
#include <type_traits>
#include <utility>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "vorsk/AbstractFactory.h"
#include "vorsk/RegistryTable.h"
#include "vorsk/Stream.h"

namespace vorsk {

// Use count: handles that own the object. Weak count: every holder of the block.
struct PtrRefsData {
  std::int32_t use = 0;
  std::int32_t weak = 0;
};

// The count block shared by the handles of one object. Counts are plain
// integers: handles are used by one thread at a time.
class PtrRefs {
public:
  virtual void delete_pointee() = 0;
  virtual void delete_self() { delete this; }
  virtual ~PtrRefs() = default;

  // The object owned, as its handles' pointer type sees it; none after deletion.
  virtual const void* pointee_address() const = 0;
  // Forgets the object without destroying it.
  virtual void detach_pointee() = 0;

  // Streams key a block by the address of its use count.
  std::int32_t* use_count_address() { return &data.use; }
  static PtrRefs* from_use_count(std::int32_t* use_count);

  PtrRefsData data;
};

template <class T>
struct CheckedDeleter {
  void operator()(T* pointer) const {
    static_assert(sizeof(T) > 0, "deleting an incomplete type");
    delete pointer;
  }
};

template <class P, class D = CheckedDeleter<std::remove_pointer_t<P>>>
class PtrRefsImpl;

template <class T, class D>
class PtrRefsImpl<T*, D> : public PtrRefs {
public:
  explicit PtrRefsImpl(T* pointee) : pointee_(pointee) {}
  void delete_pointee() override {
    T* doomed = pointee_;
    pointee_ = nullptr;
    D()(doomed);
  }
  const void* pointee_address() const override { return pointee_; }
  void detach_pointee() override { pointee_ = nullptr; }
  T* pointee() const { return pointee_; }

private:
  T* pointee_;
};

template <class T>
class Ptr {
public:
  Ptr() = default;
  explicit Ptr(T* pointer) { reset(pointer); }
  Ptr(T* pointer, PtrRefs* block) { reset(pointer, block); }
  Ptr(const Ptr& other) : pointee_(other.pointee_), block_(other.block_) { add_ref(); }
  template <class U, class = std::enable_if_t<std::is_convertible<U*, T*>::value>>
  Ptr(const Ptr<U>& other) : pointee_(other.get()), block_(other.refs()) {
    add_ref();
  }
  Ptr(Ptr&& other) noexcept : pointee_(other.pointee_), block_(other.block_) {
    other.pointee_ = nullptr;
    other.block_ = nullptr;
  }
  ~Ptr() { release(); }

  Ptr& operator=(Ptr other) noexcept {
    swap(other);
    return *this;
  }
  void swap(Ptr& other) noexcept {
    std::swap(pointee_, other.pointee_);
    std::swap(block_, other.block_);
  }

  // Takes the pointer (sharing the given block, or with a new one); nothing
  // happens when it is the pointer already held.
  void reset(T* pointer = nullptr, PtrRefs* block = nullptr) {
    if (pointer == pointee_) return;
    release();
    if (!pointer) return;
    pointee_ = pointer;
    if (block) {
      block_ = block;
      ++block_->data.use;
      ++block_->data.weak;
    } else {
      block_ = new PtrRefsImpl<T*>(pointer);
      block_->data.use = 1;
      block_->data.weak = 1;
    }
  }

  void release() {
    // Emptied first: the object may hold this very handle.
    PtrRefs* block = block_;
    pointee_ = nullptr;
    block_ = nullptr;
    if (!block) return;
    if (--block->data.use <= 0) block->delete_pointee();
    if (--block->data.weak <= 0) block->delete_self();
  }

  // Lets go of the block as a holder without touching the use count: the
  // object stays with whoever really owns it.
  void detach() {
    PtrRefs* block = block_;
    pointee_ = nullptr;
    block_ = nullptr;
    if (block && --block->data.weak <= 0) block->delete_self();
  }

  T* get() const { return pointee_; }
  T& operator*() const { return *pointee_; }
  T* operator->() const { return pointee_; }
  explicit operator bool() const { return pointee_ != nullptr; }
  PtrRefs* refs() const { return block_; }
  std::int32_t use_count() const { return block_ ? block_->data.use : 0; }

private:
  void add_ref() {
    if (!block_) return;
    ++block_->data.use;
    ++block_->data.weak;
  }

  T* pointee_ = nullptr;
  PtrRefs* block_ = nullptr;
};

template <class T, class U>
bool operator==(const Ptr<T>& a, const Ptr<U>& b) {
  return a.get() == b.get();
}
template <class T, class U>
bool operator!=(const Ptr<T>& a, const Ptr<U>& b) {
  return a.get() != b.get();
}

// Makes the count blocks of the handles read from one record; never registered.
template <class T>
class RefsIoFactory : public AbstractFactory {
public:
  explicit RefsIoFactory(T* pointee) : pointee_(pointee) {}

  void* allocate() override { return ::operator new(sizeof(PtrRefsImpl<T*>)); }
  // Given the address of a block's use count: drops one use and one holder.
  void destroy(void* use_count) override {
    PtrRefs* block = PtrRefs::from_use_count(static_cast<std::int32_t*>(use_count));
    // A block dropped while reading never takes its object along: the object
    // may be one that other handles own.
    block->detach_pointee();
    if (--block->data.use <= 0) block->delete_pointee();
    if (--block->data.weak <= 0) block->delete_self();
  }
  // A new block with both counts 0, answered as the address of its use count.
  void* create() override {
    auto* block = new PtrRefsImpl<T*>(pointee_);
    return block->use_count_address();
  }
  void uninitialized_copy(void*, const void*) override {
    throw_factory_exception(
        "v::Factory::uninitialized_copy(): The factory does not support this method.");
  }
  io::RecordKind record_kind() const override { return io::RecordKind::count_block; }
  std::size_t value_size() const override { return sizeof(std::int32_t); }

private:
  T* pointee_;
};

namespace io {
namespace stream {

// Per stream: the one handle made for each object streamed through shared
// pointers, and the shared pointer that owns it.
class BoostRegistry {
public:
  BoostRegistry();
  // Handles are detached first, so objects are never destroyed from the
  // handle side: the shared pointers own them.
  virtual ~BoostRegistry();
  BoostRegistry(const BoostRegistry&) = delete;
  BoostRegistry& operator=(const BoostRegistry&) = delete;

  Ptr<Object> find_refs(const Object* address) const;
  boost::shared_ptr<Object> find_shared(const Object* address) const;
  void insert(const boost::shared_ptr<Object>& shared, const Ptr<Object>& refs);

private:
  struct Entry {
    boost::shared_ptr<Object> shared;
    Ptr<Object> refs;
  };
  RegistryTable<const Object*, Entry> entries_;
};

// Objects read through weak pointers live at least as long as their stream.
class KeepAlive : public std::set<boost::shared_ptr<Object>> {};

} // namespace stream

namespace detail {
void write_handle(OStream& out, const Object* object, PtrRefs* block,
                  const std::string& static_type);
// Checks the two records of a handle; false (after failing the stream and
// dropping what only this read made) when they do not make a sound handle.
bool accept_handle(IStream& in, const IStream::ObjectRead& object_read, const void* object,
                   const IStream::ValueRead& count_read, PtrRefs* block);
void fail_handle(IStream& in, const IStream::ObjectRead& object_read, const char* text);
bool held_by_shared(IStream& in, const Object* object);

template <class T>
bool read_handle(IStream& in, Ptr<T>& handle) {
  handle.release();
  IStream::ObjectRead object_read = in.read_object_record(nullptr);
  T* object = nullptr;
  if (object_read.object) {
    object = dynamic_cast<T*>(object_read.object);
    if (!object) {
      fail_handle(in, object_read, "Object of another type where a handle was expected.");
      return false;
    }
  }
  if (!in.good()) {
    in.drop_orphan(object_read);
    return false;
  }
  RefsIoFactory<T> factory(object);
  IStream::ValueRead count_read;
  try {
    count_read = in.read_value_record(&factory);
  } catch (...) {
    in.drop_orphan(object_read);
    throw;
  }
  PtrRefs* block = count_read.storage
                       ? PtrRefs::from_use_count(static_cast<std::int32_t*>(count_read.storage))
                       : nullptr;
  if (!accept_handle(in, object_read, object, count_read, block)) return false;
  if (!object) return true;
  if (count_read.created) {
    in.adopt(object);
    in.hold_block(block);
  }
  handle.reset(object, block);
  return true;
}
} // namespace detail

template <class T>
void write_ptr(OStream& out, const Ptr<T>& handle) {
  static_assert(std::is_base_of<Object, T>::value, "streamed handles hold persistent objects");
  detail::write_handle(out, handle.get(), handle.refs(), type_name<T>());
}

template <class T>
void read_ptr(IStream& in, Ptr<T>& handle) {
  static_assert(std::is_base_of<Object, T>::value, "streamed handles hold persistent objects");
  Ptr<T> read;
  if (detail::read_handle(in, read) && read && detail::held_by_shared(in, read.get())) {
    read.release();
    detail::fail_handle(in, IStream::ObjectRead(),
                        "Object owned by shared pointers read as a handle.");
  }
  handle = std::move(read);
}

template <class T>
void write_shared(OStream& out, const boost::shared_ptr<T>& shared) {
  static_assert(std::is_base_of<Object, T>::value, "streamed pointers hold persistent objects");
  Object* object = const_cast<std::remove_const_t<T>*>(shared.get());
  Ptr<Object> handle;
  if (object) {
    handle = out.boost_registry().find_refs(object);
    if (!handle) {
      handle = Ptr<Object>(object);
      out.boost_registry().insert(boost::shared_ptr<Object>(shared, object), handle);
    }
  }
  detail::write_handle(out, handle.get(), handle.refs(), type_name<T>());
}

template <class T>
void read_shared(IStream& in, boost::shared_ptr<T>& shared) {
  static_assert(std::is_base_of<Object, T>::value, "streamed pointers hold persistent objects");
  shared.reset();
  Ptr<T> handle;
  if (!detail::read_handle(in, handle) || !handle) return;
  stream::BoostRegistry& registry = in.boost_registry();
  if (boost::shared_ptr<Object> owner = registry.find_shared(handle.get())) {
    shared = boost::dynamic_pointer_cast<T>(owner);
    return;
  }
  // Other handles already own it (beyond this one and the stream's own
  // reference): a second owner would destroy it twice.
  if (handle.use_count() > 2) {
    handle.release();
    detail::fail_handle(in, IStream::ObjectRead(),
                        "Object owned by handles read as a shared pointer.");
    return;
  }
  boost::shared_ptr<T> owner(handle.get());
  registry.insert(owner, Ptr<Object>(handle));
  shared = owner;
}

template <class T>
void write_weak(OStream& out, const boost::weak_ptr<T>& weak) {
  write_shared(out, weak.lock());
}

template <class T>
void read_weak(IStream& in, boost::weak_ptr<T>& weak) {
  boost::shared_ptr<T> shared;
  read_shared(in, shared);
  if (shared) in.keep_alive().insert(shared);
  weak = shared;
}

} // namespace io
} // namespace vorsk
