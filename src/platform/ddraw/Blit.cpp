/*
 * Copies a source rectangle onto a destination by nearest-pixel sampling, limited to the job's
 * clip rectangle. blit builds a column table and a row table once per job, mapping each clipped
 * destination pixel to its source index. It then picks a row loop by the destination's pixel size:
 * typed loops for 2- and 4-byte pixels, and a byte-wise loop for other sizes. Keyed jobs skip any
 * source pixel whose masked value equals the masked key, which leaves the destination pixel
 * unchanged.
 */
#include "platform/ddraw/Blit.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform::ddraw {

// Takes the larger left and top edges and the smaller right and bottom edges.
Box Box::intersect(const Box& o) const {
  Box b{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
        std::min(bottom, o.bottom)};
  // Boxes that do not overlap give a zeroed Box rather than one with inverted edges, so every
  // empty result looks alike.
  if (b.empty()) return Box{};
  return b;
}

namespace {

int nearest(int i, int dest_size, int source_size) {
  // The source pixel under the destination pixel's centre. The math is done in 64 bits so the
  // product cannot overflow int. Doubling with dest 4 and source 2: i = 0..3 gives 2/8, 6/8, 10/8
  // and 14/8, so 0, 0, 1, 1. Halving with dest 2 and source 4: i = 0 gives 4/4 = 1, and i = 1
  // gives 12/4 = 3.
  return int((2 * std::int64_t(i) + 1) * source_size / (2 * std::int64_t(dest_size)));
}

template <class T>
void keyed_row(T* d, const T* s, int n, T mask, T key) {
  for (int i = 0; i < n; ++i) {
    const T v = s[i];
    // A match keeps the pixel already in the destination, so colour-keyed parts show through.
    d[i] = (v & mask) == key ? d[i] : v;
  }
}

template <class T>
void stretched_row(T* d, const T* s, const int* columns, int n) {
  for (int i = 0; i < n; ++i) d[i] = s[columns[i]];
}

template <class T>
void stretched_keyed_row(T* d, const T* s, const int* columns, int n, T mask, T key) {
  for (int i = 0; i < n; ++i) {
    const T v = s[columns[i]];
    if ((v & mask) != key) d[i] = v;
  }
}

// 8- and 24-bit pixels, which only the desktop's depth tests reach.
std::uint32_t read_pixel(const std::uint8_t* p, int bytes) {
  std::uint32_t v = 0;
  std::memcpy(&v, p, std::size_t(bytes));
  return v;
}

// Used for sizes that have no typed loop. Pixels are moved as `bytes` raw bytes, and the key test
// reads those bytes into a zeroed 32-bit value first.
void generic_row(std::uint8_t* d, const std::uint8_t* s, const int* columns, int n, int bytes,
                 bool keyed, std::uint32_t mask, std::uint32_t key) {
  for (int i = 0; i < n; ++i) {
    const std::uint8_t* p = s + std::ptrdiff_t(columns[i]) * bytes;
    if (keyed && (read_pixel(p, bytes) & mask) == key) continue;
    std::memcpy(d + std::ptrdiff_t(i) * bytes, p, std::size_t(bytes));
  }
}

template <class T>
void typed_rows(const BlitJob& job, const std::vector<int>& rows, const std::vector<int>& columns,
                bool same_width) {
  const Box& c = job.clip;
  const int n = c.width();
  // The key is masked too, so bits of job.key outside the format's key mask cannot stop a match.
  const T mask = T(job.source->format.key_mask());
  const T key = T(job.key & mask);
  for (int y = c.top; y < c.bottom; ++y) {
    T* d = reinterpret_cast<T*>(job.dest->row(y)) + c.left;
    // Rows are stretched through the table even when the widths are equal, so vertical scaling
    // still applies.
    const T* s = reinterpret_cast<const T*>(job.source->row(rows[std::size_t(y - c.top)]));
    if (same_width) {
      // With equal widths nearest(i, w, w) = (2i+1)w/(2w) = i, so the columns run on from
      // columns[0] one by one. Width 5 with a clip starting 2 into dest_box gives sb.left+2, +3,
      // +4, and so on, which lets one offset and a contiguous copy replace the table.
      s += columns[0];
      if (job.keyed)
        keyed_row(d, s, n, mask, key);
      else
        std::memcpy(d, s, std::size_t(n) * sizeof(T));
    } else if (job.keyed) {
      stretched_keyed_row(d, s, columns.data(), n, mask, key);
    } else {
      stretched_row(d, s, columns.data(), n);
    }
  }
}

} // namespace

void blit(const BlitJob& job) {
  const Box& c = job.clip;
  // Returns before the tables are allocated; an empty clip changes nothing.
  if (c.empty()) return;
  const Box& db = job.dest_box;
  const Box& sb = job.source_box;
  const bool same_width = db.width() == sb.width();

  std::vector<int> columns(std::size_t(c.width()));
  for (int x = c.left; x < c.right; ++x)
    columns[std::size_t(x - c.left)] = sb.left + nearest(x - db.left, db.width(), sb.width());
  std::vector<int> rows(std::size_t(c.height()));
  for (int y = c.top; y < c.bottom; ++y)
    rows[std::size_t(y - c.top)] = sb.top + nearest(y - db.top, db.height(), sb.height());

  switch (job.dest->format.bytes()) {
    case 2:
      typed_rows<std::uint16_t>(job, rows, columns, same_width);
      return;
    case 4:
      typed_rows<std::uint32_t>(job, rows, columns, same_width);
      return;
    default: {
      // The size comes from the destination's format, and the source is read at that same size,
      // since both storages share a format.
      const int bytes = job.dest->format.bytes();
      const std::uint32_t mask = job.source->format.key_mask();
      for (int y = c.top; y < c.bottom; ++y) {
        generic_row(job.dest->row(y) + std::ptrdiff_t(c.left) * bytes,
                    job.source->row(rows[std::size_t(y - c.top)]), columns.data(), c.width(), bytes,
                    job.keyed, mask, job.key & mask);
      }
    }
  }
}

} // namespace platform::ddraw
