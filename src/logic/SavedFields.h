#pragma once
// One field list for both directions of a saved body: `transfer(stream, field)`
// writes the field to an OStream and reads it back from an IStream, so a body
// that saves and loads through the same list of calls cannot drift apart.
// Lists are a count and their items; reading one stops at the first failure,
// so a damaged count ends with the stream.
#include <cstdint>
#include <list>
#include <type_traits>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "logic/RandomCounter.h"
#include "logic/SpeedRecord.h"
#include "logic/WayPosition.h"
#include "vorsk/Ptr.h"
#include "vorsk/Stream.h"
#include "vorsk/math/Point2.h"

namespace vorsk::zv::logic {

template <class T>
using if_four_byte_number = std::enable_if_t<std::is_arithmetic<T>::value && sizeof(T) == 4, int>;

// An int32, an unsigned or a float: its 4-byte image.
template <class T, if_four_byte_number<T> = 0>
void transfer(io::OStream& out, const T& value) {
  out.write_int32(value);
}
template <class T, if_four_byte_number<T> = 0>
void transfer(io::IStream& in, T& value) {
  io::read_int32(in, value);
}

inline void transfer(io::OStream& out, std::uint8_t value) { out.write_byte(value); }
inline void transfer(io::IStream& in, std::uint8_t& value) { io::read_byte(in, value); }

// A flag: one byte, 1 or 0; any other byte reads as true.
inline void transfer(io::OStream& out, bool value) { out.write_byte(std::uint8_t(value ? 1 : 0)); }
inline void transfer(io::IStream& in, bool& value) { io::read_byte(in, value); }

inline void transfer(io::OStream& out, const math::Point2<float>& p) {
  transfer(out, p.x);
  transfer(out, p.y);
}
inline void transfer(io::IStream& in, math::Point2<float>& p) {
  transfer(in, p.x);
  transfer(in, p.y);
}

inline void transfer(io::OStream& out, const WayPosition& p) {
  transfer(out, p.index);
  transfer(out, p.x);
  transfer(out, p.y);
}
inline void transfer(io::IStream& in, WayPosition& p) {
  transfer(in, p.index);
  transfer(in, p.x);
  transfer(in, p.y);
}

inline void transfer(io::OStream& out, const SpeedRecord& s) { s.write(out); }
inline void transfer(io::IStream& in, SpeedRecord& s) { s.read(in); }

inline void transfer(io::OStream& out, const RandomCounter& c) { c.save(out); }
inline void transfer(io::IStream& in, RandomCounter& c) { c.load(in); }

template <class T>
void transfer(io::OStream& out, const boost::shared_ptr<T>& handle) {
  io::write_shared(out, handle);
}
template <class T>
void transfer(io::IStream& in, boost::shared_ptr<T>& handle) {
  io::read_shared(in, handle);
}

template <class T>
void transfer(io::OStream& out, const boost::weak_ptr<T>& handle) {
  io::write_weak(out, handle);
}
template <class T>
void transfer(io::IStream& in, boost::weak_ptr<T>& handle) {
  io::read_weak(in, handle);
}

// Floats as one block: a count, then their images.
inline void transfer(io::OStream& out, const std::vector<float>& items) {
  io::write_vector(out, items);
}
inline void transfer(io::IStream& in, std::vector<float>& items) { io::read_vector(in, items); }

template <class List>
void transfer_list(io::OStream& out, const List& items) {
  out.write_int32(static_cast<std::int32_t>(items.size()));
  for (const auto& item : items) transfer(out, item);
}
// Into the emptied list; a count of -2 is followed by the real count.
template <class List>
void transfer_list(io::IStream& in, List& items) {
  items.clear();
  for (std::int64_t n = io::read_length(in, true); n > 0 && in.good(); --n) {
    typename List::value_type item;
    transfer(in, item);
    if (!in.good()) break;
    items.push_back(item);
  }
}

template <class T>
void transfer(io::OStream& out, const std::vector<T>& items) {
  transfer_list(out, items);
}
template <class T>
void transfer(io::IStream& in, std::vector<T>& items) {
  transfer_list(in, items);
}
template <class T>
void transfer(io::OStream& out, const std::list<T>& items) {
  transfer_list(out, items);
}
template <class T>
void transfer(io::IStream& in, std::list<T>& items) {
  transfer_list(in, items);
}

} // namespace vorsk::zv::logic
