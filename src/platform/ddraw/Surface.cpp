/*
 * Implements the surface object. create checks a description and picks the memory: a primary takes
 * the screen's size and format, fresh or from the display for a window, plus fresh back buffers
 * when flipping. Other surfaces get fresh zeroed memory, optionally charged to the video budget.
 * Each public method takes device_mutex, refuses a released surface, consults its fault point,
 * works through a lower-case helper and logs. Lock and GetDC count open writes until Unlock or
 * ReleaseDC, Blt copies between same-format surfaces, Flip rotates storage through the chain, and
 * retire undoes what the surface holds.
 */
#include "platform/ddraw/Surface.h"

#include "platform/ddraw/Blit.h"
#include "platform/ddraw/Clipper.h"
#include "platform/ddraw/Palette.h"

#include <algorithm>
#include <cstring>

namespace platform::ddraw {

namespace {

// A flipping primary takes from 1 to this many back buffers.
constexpr int k_max_back_buffers = 3;

// Keeps the caller's dwSize and copies only the fields the first description has; everything else
// is zeroed.
void to_first_version(const DDSURFACEDESC2& from, DDSURFACEDESC* to) {
  const DWORD size = to->dwSize;
  *to = DDSURFACEDESC{};
  to->dwSize = size;
  to->dwFlags = from.dwFlags;
  to->dwHeight = from.dwHeight;
  to->dwWidth = from.dwWidth;
  to->lPitch = from.lPitch;
  to->dwBackBufferCount = from.dwBackBufferCount;
  to->dwRefreshRate = from.dwRefreshRate;
  to->dwAlphaBitDepth = from.dwAlphaBitDepth;
  to->dwReserved = from.dwReserved;
  to->lpSurface = from.lpSurface;
  to->ddckCKDestOverlay = from.ddckCKDestOverlay;
  to->ddckCKDestBlt = from.ddckCKDestBlt;
  to->ddckCKSrcOverlay = from.ddckCKSrcOverlay;
  to->ddckCKSrcBlt = from.ddckCKSrcBlt;
  to->ddpfPixelFormat = from.ddpfPixelFormat;
  to->ddsCaps.dwCaps = from.ddsCaps.dwCaps;
}

Box box_of(const RECT& r) { return Box{r.left, r.top, r.right, r.bottom}; }

// Reversed and empty rectangles are both refused.
bool well_formed(const Box& b) { return b.left < b.right && b.top < b.bottom; }

// Formats the log text as the dest rect, the source's label, the source rect and the flags in hex,
// with "null" for any that is absent.
std::string blt_arguments(const RECT* dest, const Surface* source, const RECT* source_rect,
                          DWORD flags) {
  return rect_text(dest) + ", " + (source ? source->label() : std::string("null")) + ", " +
         rect_text(source_rect) + ", " + hex(flags);
}

} // namespace

// Each surface shares the device state with its siblings through the shared pointer.
Surface::Surface(std::shared_ptr<DeviceState> device, DWORD caps, DWORD caps2,
                 std::shared_ptr<Storage> storage)
    : Object(Kind::surface),
      device_(std::move(device)),
      caps_(caps),
      caps2_(caps2),
      storage_(std::move(storage)) {}

HRESULT Surface::create(const std::shared_ptr<DeviceState>& device, const DDSURFACEDESC2& desc,
                        Surface** surface) {
  const DWORD flags = desc.dwFlags;
  // Without DDSD_CAPS the caps count as 0, which makes a plain offscreen surface.
  const DWORD caps = (flags & DDSD_CAPS) ? desc.ddsCaps.dwCaps : 0;
  const DWORD caps2 = (flags & DDSD_CAPS) ? desc.ddsCaps.dwCaps2 : 0;
  if ((caps & DDSCAPS_SYSTEMMEMORY) && (caps & DDSCAPS_VIDEOMEMORY)) return DDERR_INVALIDCAPS;
  // Memory of the caller's own is not offered.
  if (flags & (DDSD_PITCH | DDSD_LPSURFACE)) return DDERR_UNSUPPORTED;

  Display& display = Display::get();
  std::shared_ptr<Storage> storage;
  std::uint64_t video_bytes = 0;
  int backs = 0;
  if (caps & DDSCAPS_PRIMARYSURFACE) {
    if (caps & DDSCAPS_BACKBUFFER) return DDERR_INVALIDCAPS;
    // A primary needs a cooperative level set, and a device may hold only one primary at a time.
    if (!device->level) return DDERR_NOCOOPERATIVELEVELSET;
    if (device->has_primary) return DDERR_PRIMARYSURFACEALREADYEXISTS;
    // The screen decides a primary's size and format.
    if (flags & (DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT)) return DDERR_INVALIDPARAMS;
    if (caps & DDSCAPS_FLIP) {
      if (!(caps & DDSCAPS_COMPLEX) || !(flags & DDSD_BACKBUFFERCOUNT) ||
          desc.dwBackBufferCount < 1 || desc.dwBackBufferCount > DWORD(k_max_back_buffers))
        return DDERR_INVALIDPARAMS;
      if (!display.exclusive(device.get())) return DDERR_NOEXCLUSIVEMODE;
      backs = int(desc.dwBackBufferCount);
    } else if (flags & DDSD_BACKBUFFERCOUNT) {
      return DDERR_INVALIDPARAMS;
    }
    // A flipping chain or a full-screen display gets fresh memory in the current mode's size and
    // format. A windowed primary takes what the display supplies for the device's window, and the
    // display's error if it supplies none.
    if (backs || display.full_screen()) {
      int width = 0, height = 0;
      display.current_size(&width, &height);
      storage = make_storage(display.current_format(), width, height);
      if (!storage) return DDERR_OUTOFMEMORY;
    } else {
      HRESULT error = DD_OK;
      storage = display.windowed_primary(device->window, &error);
      if (!storage) return error;
    }
  } else {
    // Chain capabilities belong to primaries only.
    if (caps & (DDSCAPS_FLIP | DDSCAPS_BACKBUFFER | DDSCAPS_COMPLEX)) return DDERR_INVALIDCAPS;
    if (!(flags & DDSD_WIDTH) || !(flags & DDSD_HEIGHT)) return DDERR_INVALIDPARAMS;
    if (desc.dwWidth < 1 || desc.dwHeight < 1 || desc.dwWidth > DWORD(k_max_side) ||
        desc.dwHeight > DWORD(k_max_side))
      return DDERR_INVALIDPARAMS;
    // Without DDSD_PIXELFORMAT the surface takes the display's current format; a requested format
    // must be one of the listed layouts.
    Format format = display.current_format();
    if ((flags & DDSD_PIXELFORMAT) && !format_from(desc.ddpfPixelFormat, &format))
      return DDERR_INVALIDPIXELFORMAT;
    // A mode of unknown depth gives 0 bits and is refused here.
    if (format.bits == 0) return DDERR_INVALIDPIXELFORMAT;
    const int width = int(desc.dwWidth), height = int(desc.dwHeight);
    if (caps & DDSCAPS_VIDEOMEMORY) {
      // The video budget is charged the padded size: 640×480 at 2 bytes has a pitch of 1296, so
      // 622080 bytes are charged.
      video_bytes = std::uint64_t(padded_pitch(width, format.bytes())) * std::uint64_t(height);
      if (!display.reserve_video(video_bytes)) return DDERR_OUTOFVIDEOMEMORY;
    }
    storage = make_storage(format, width, height);
    if (!storage) {
      // Gives the budget back when memory runs out; video_bytes is 0 for surfaces not in video
      // memory.
      display.release_video(video_bytes);
      return DDERR_OUTOFMEMORY;
    }
  }

  auto* s = new Surface(device, caps, caps2, storage);
  s->video_bytes_ = video_bytes;
  if (flags & DDSD_CKSRCBLT) {
    s->keyed_ = true;
    s->key_ = desc.ddckCKSrcBlt.dwColorSpaceLowValue;
  }
  // Set before the back buffers are made, so that s->release() after a failed back buffer clears
  // it again through retire.
  if (caps & DDSCAPS_PRIMARYSURFACE) device->has_primary = true;
  // Back buffers drop PRIMARYSURFACE and add BACKBUFFER, so PRIMARYSURFACE|FLIP|COMPLEX becomes
  // FLIP|COMPLEX|BACKBUFFER; they charge no video budget.
  const DWORD back_caps = (caps & ~DDSCAPS_PRIMARYSURFACE) | DDSCAPS_BACKBUFFER;
  for (int i = 0; i < backs; ++i) {
    std::shared_ptr<Storage> back_storage =
        make_storage(storage->format, storage->width, storage->height);
    if (!back_storage) {
      // Releasing the front retires it, which releases the back buffers already made.
      s->release();
      return DDERR_OUTOFMEMORY;
    }
    auto* back = new Surface(device, back_caps, caps2, std::move(back_storage));
    // front_of_ links each back buffer to the front that holds its reference.
    back->front_of_ = s;
    s->backs_.push_back(back);
  }
  *surface = s;
  return DD_OK;
}

// Runs once, at the last release. It returns the video budget and withdraws this surface's lock
// and DC from the storage's open-write count. It then releases the clipper, the palette and the
// back buffers it holds references on.
void Surface::retire() {
  Display::get().release_video(video_bytes_);
  video_bytes_ = 0;
  if (storage_) storage_->open_writes -= int(locked_to_write_) + int(dc_out_);
  storage_.reset();
  locked_ = locked_to_write_ = dc_out_ = false;
  if (clipper_) clipper_->release();
  if (palette_) palette_->release();
  clipper_ = nullptr;
  palette_ = nullptr;
  for (Surface* back : backs_) {
    // The link is cleared first; a back buffer still referenced elsewhere outlives its front.
    back->front_of_ = nullptr;
    back->release();
  }
  backs_.clear();
  // This lets the device create a new primary.
  if ((caps_ & DDSCAPS_PRIMARYSURFACE) && !front_of_) device_->has_primary = false;
}

HRESULT Surface::fault(const char* method) {
  const HRESULT hr = injected(method, caps_);
  // An injected DDERR_SURFACELOST also sets the device's lost flag.
  if (hr == DDERR_SURFACELOST) device_->lost = true;
  return hr;
}

bool Surface::front() const { return (caps_ & DDSCAPS_PRIMARYSURFACE) != 0; }

// The display is told before memory is handed out for writing; the flag is false here, where blt
// passes whether this surface is the front.
Storage& Surface::storage_to_write() {
  Display::get().before_write(*storage_, false);
  return *storage_;
}

DWORD Surface::AddRef() {
  Guard g(device_mutex());
  return add_ref();
}

DWORD Surface::Release() {
  Guard g(device_mutex());
  return release();
}

HRESULT Surface::QueryInterface(IID iid, void** object) {
  Guard g(device_mutex());
  if (dead()) return refused();
  HRESULT hr = fault("QueryInterface");
  if (!hr && !object) hr = DDERR_INVALIDPARAMS;
  if (!hr) {
    if (iid == IID_IDirectDrawSurface) {
      *object = static_cast<DirectDrawSurface*>(this);
    } else if (iid == IID_IDirectDrawSurface7) {
      *object = static_cast<DirectDrawSurface7*>(this);
    } else {
      *object = nullptr;
      hr = E_NOINTERFACE;
    }
    // A successful query hands out a new reference; an unknown IID nulls the out pointer.
    if (!hr) add_ref();
  }
  if (logging()) log_call(*this, "QueryInterface", std::to_string(int(iid)), hr);
  return hr;
}

void Surface::describe(DDSURFACEDESC2* desc) const {
  // dwSize is the caller's and survives the reset; every other field is rebuilt from the current
  // storage, which a flip may have swapped.
  const DWORD size = desc->dwSize;
  *desc = DDSURFACEDESC2{};
  desc->dwSize = size;
  desc->dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH | DDSD_PIXELFORMAT;
  desc->dwWidth = DWORD(storage_->width);
  desc->dwHeight = DWORD(storage_->height);
  desc->lPitch = storage_->pitch;
  desc->ddpfPixelFormat = storage_->format.pixel_format();
  desc->ddsCaps.dwCaps = caps_;
  desc->ddsCaps.dwCaps2 = caps2_;
  if (!backs_.empty()) {
    desc->dwFlags |= DDSD_BACKBUFFERCOUNT;
    desc->dwBackBufferCount = DWORD(backs_.size());
  }
  if (keyed_) {
    desc->dwFlags |= DDSD_CKSRCBLT;
    desc->ddckCKSrcBlt = DDCOLORKEY{key_, key_};
  }
}

HRESULT Surface::GetSurfaceDesc(DDSURFACEDESC2* desc) {
  Guard g(device_mutex());
  if (dead()) return refused();
  HRESULT hr = fault("GetSurfaceDesc");
  if (!hr && !desc) hr = DDERR_INVALIDPARAMS;
  if (!hr) describe(desc);
  if (logging()) log_call(*this, "GetSurfaceDesc", "", hr);
  return hr;
}

HRESULT Surface::GetSurfaceDesc(DDSURFACEDESC* desc) {
  DDSURFACEDESC2 full{};
  // A null desc passes through as null so the full path refuses it; the first version is filled
  // only on success.
  const HRESULT hr = GetSurfaceDesc(desc ? &full : nullptr);
  if (hr == DD_OK) to_first_version(full, desc);
  return hr;
}

// Only whole-surface locks are offered, so any rectangle is refused. Checks run in the order
// fault, parameters, lost, busy, so a surface that is both lost and busy reports lost.
HRESULT Surface::lock(const RECT* rect, DDSURFACEDESC2* desc, DWORD flags) {
  if (HRESULT hr = fault("Lock")) return hr;
  if (!desc || rect) return DDERR_INVALIDPARAMS;
  if (flags & ~(DDLOCK_WAIT | DDLOCK_READONLY | DDLOCK_WRITEONLY)) return DDERR_INVALIDPARAMS;
  if ((flags & DDLOCK_READONLY) && (flags & DDLOCK_WRITEONLY)) return DDERR_INVALIDPARAMS;
  if (lost()) return DDERR_SURFACELOST;
  if (busy()) return DDERR_SURFACEBUSY;
  describe(desc);
  desc->dwFlags |= DDSD_LPSURFACE;
  locked_ = true;
  // A read-only lock leaves the open-write count and the change counter alone and skips the
  // display's write notice.
  locked_to_write_ = !(flags & DDLOCK_READONLY);
  desc->lpSurface = locked_to_write_ ? storage_to_write().bytes.get() : storage_->bytes.get();
  if (locked_to_write_) {
    ++storage_->open_writes;
    ++changes_;
  }
  return DD_OK;
}

HRESULT Surface::Lock(RECT* rect, DDSURFACEDESC2* desc, DWORD flags, void*) {
  Guard g(device_mutex());
  if (dead()) return refused();
  const HRESULT hr = lock(rect, desc, flags);
  if (logging()) log_call(*this, "Lock", rect_text(rect) + ", " + hex(flags), hr);
  return hr;
}

HRESULT Surface::Lock(RECT* rect, DDSURFACEDESC* desc, DWORD flags, void*) {
  Guard g(device_mutex());
  if (dead()) return refused();
  DDSURFACEDESC2 full{};
  const HRESULT hr = lock(rect, desc ? &full : nullptr, flags);
  if (hr == DD_OK) to_first_version(full, desc);
  if (logging()) log_call(*this, "Lock", rect_text(rect) + ", " + hex(flags), hr);
  return hr;
}

// An injected failure returns before the lock is dropped, so the surface stays locked.
HRESULT Surface::unlock() {
  if (HRESULT hr = fault("Unlock")) return hr;
  if (!locked_) return DDERR_NOTLOCKED;
  if (locked_to_write_) --storage_->open_writes;
  locked_ = locked_to_write_ = false;
  return DD_OK;
}

HRESULT Surface::Unlock(void*) {
  Guard g(device_mutex());
  if (dead()) return refused();
  const HRESULT hr = unlock();
  if (logging()) log_call(*this, "Unlock", "", hr);
  return hr;
}

HRESULT Surface::Unlock(RECT*) {
  Guard g(device_mutex());
  if (dead()) return refused();
  const HRESULT hr = unlock();
  if (logging()) log_call(*this, "Unlock", "", hr);
  return hr;
}

HRESULT Surface::SetColorKey(DWORD flags, DDCOLORKEY* key) {
  Guard g(device_mutex());
  if (dead()) return refused();
  HRESULT hr = fault("SetColorKey");
  if (!hr && flags != DDCKEY_SRCBLT) hr = DDERR_INVALIDPARAMS;
  if (!hr) {
    // A null key turns keying off. Only the low value is kept, so GetSurfaceDesc reports low and
    // high as equal.
    keyed_ = key != nullptr;
    key_ = key ? key->dwColorSpaceLowValue : 0;
  }
  if (logging())
    log_call(*this, "SetColorKey",
             hex(flags) + ", " + (key ? hex(key->dwColorSpaceLowValue) : "null"), hr);
  return hr;
}

HRESULT Surface::blt(RECT* dest_rect, Surface* source, RECT* source_rect, DWORD flags) {
  if (HRESULT hr = fault("Blt")) return hr;
  // Colour fills and effects are not offered: every blit has a source.
  if (!source) return DDERR_INVALIDPARAMS;
  if (flags & ~(DDBLT_WAIT | DDBLT_KEYSRC)) return DDERR_UNSUPPORTED;
  if (lost() || source->lost()) return DDERR_SURFACELOST;
  if (busy() || source->busy()) return DDERR_SURFACEBUSY;
  // There is no conversion: the source and destination formats must match in all six fields.
  if (source->format() != format()) return DDERR_UNSUPPORTEDFORMAT;
  const bool keyed = (flags & DDBLT_KEYSRC) != 0;
  // Keying needs a source key, set at creation or through SetColorKey.
  if (keyed && !source->keyed_) return DDERR_NOCOLORKEY;

  const Box dest_whole{0, 0, storage_->width, storage_->height};
  const Box source_whole{0, 0, source->storage_->width, source->storage_->height};
  const Box d = dest_rect ? box_of(*dest_rect) : dest_whole;
  const Box s = source_rect ? box_of(*source_rect) : source_whole;
  // The source rectangle must lie inside its surface; a dest of (10,10,10,20) is empty and
  // refused.
  if (!well_formed(d) || !well_formed(s) || !s.inside(source_whole)) return DDERR_INVALIDRECT;
  Box clip = d;
  // With a clipper, the destination may stick out and is cut to the window's client area; without
  // one it must lie inside the surface.
  if (clipper_) {
    clip = d.intersect(Display::get().client_area(clipper_->window(), *storage_));
  } else if (!d.inside(dest_whole)) {
    return DDERR_INVALIDRECT;
  }

  BlitJob job;
  job.dest = storage_.get();
  job.dest_box = d;
  job.clip = clip;
  job.source = source->storage_.get();
  job.source_box = s;
  job.keyed = keyed;
  job.key = source->key_;
  std::shared_ptr<Storage> copy;
  // A surface blitting onto itself lands here. The copy is memory the size of the source
  // rectangle, filled row by row at the real pitch.
  if (job.source == job.dest) {
    // Reading and writing one memory: blit from a copy of the source part.
    copy = make_storage(format(), s.width(), s.height());
    if (!copy) return DDERR_OUTOFMEMORY;
    const std::size_t row_bytes = std::size_t(s.width()) * std::size_t(format().bytes());
    for (int y = 0; y < s.height(); ++y)
      std::memcpy(copy->row(y),
                  storage_->row(s.top + y) + std::ptrdiff_t(s.left) * format().bytes(), row_bytes);
    job.source = copy.get();
    job.source_box = Box{0, 0, s.width(), s.height()};
  }
  // Front writes are flagged to the display before the blit and reported as presented after it,
  // with false where Flip passes true.
  Display::get().before_write(*storage_, front());
  blit(job);
  // changes_ counts every write: blits, write locks, DCs and flips.
  ++changes_;
  if (front()) Display::get().presented(storage_, device_->window, false);
  return DD_OK;
}

HRESULT Surface::Blt(RECT* dest_rect, DirectDrawSurface7* source, RECT* source_rect, DWORD flags,
                     DDBLTFX*) {
  Guard g(device_mutex());
  if (dead()) return refused();
  // A released source is counted and refused before any other check.
  Surface* src = source ? from(source) : nullptr;
  if (src && src->dead()) return src->refused();
  const HRESULT hr = blt(dest_rect, src, source_rect, flags);
  if (logging()) log_call(*this, "Blt", blt_arguments(dest_rect, src, source_rect, flags), hr);
  return hr;
}

// The first-version Blt forwards to the DirectDrawSurface7 one, which takes the lock and logs.
HRESULT Surface::Blt(RECT* dest_rect, DirectDrawSurface* source, RECT* source_rect, DWORD flags,
                     DDBLTFX* fx) {
  return Blt(dest_rect, source ? static_cast<DirectDrawSurface7*>(from(source)) : nullptr,
             source_rect, flags, fx);
}

HRESULT Surface::flip(Surface* target) {
  if (HRESULT hr = fault("Flip")) return hr;
  // Only flips to the next buffer in order are offered.
  if (target) return DDERR_INVALIDPARAMS;
  if (backs_.empty()) return DDERR_NOTFLIPPABLE;
  if (!Display::get().exclusive(device_.get())) return DDERR_NOEXCLUSIVEMODE;
  if (lost()) return DDERR_SURFACELOST;
  // Every back buffer must also be free, because each one's storage moves.
  if (busy() || std::any_of(backs_.begin(), backs_.end(), [](Surface* b) { return b->busy(); }))
    return DDERR_SURFACEBUSY;
  // The front takes the first back buffer's memory; the old front's goes last.
  std::shared_ptr<Storage> shown = std::move(backs_.front()->storage_);
  // With a front holding a and backs B1, B2 holding b1, b2: the front gets b1, B1 gets b2 and B2
  // gets a.
  for (std::size_t i = 0; i + 1 < backs_.size(); ++i)
    backs_[i]->storage_ = std::move(backs_[i + 1]->storage_);
  backs_.back()->storage_ = std::move(storage_);
  storage_ = std::move(shown);
  ++changes_;
  // The display is told of the new front storage, with true marking a flip.
  Display::get().presented(storage_, device_->window, true);
  return DD_OK;
}

HRESULT Surface::Flip(DirectDrawSurface7* target, DWORD flags) {
  Guard g(device_mutex());
  if (dead()) return refused();
  const HRESULT hr = flip(target ? from(target) : nullptr);
  if (logging())
    log_call(*this, "Flip", std::string(target ? "target" : "null") + ", " + hex(flags), hr);
  return hr;
}

HRESULT Surface::Flip(DirectDrawSurface* target, DWORD flags) {
  return Flip(target ? static_cast<DirectDrawSurface7*>(from(target)) : nullptr, flags);
}

HRESULT Surface::attached(DWORD caps, Surface** surface) {
  if (HRESULT hr = fault("GetAttachedSurface")) return hr;
  if (!surface) return DDERR_INVALIDPARAMS;
  *surface = nullptr;
  // Only BACKBUFFER finds anything, and it is always the first back buffer, since Flip rotates
  // storage rather than surfaces.
  if (!(caps & DDSCAPS_BACKBUFFER) || backs_.empty()) return DDERR_NOTFOUND;
  *surface = backs_.front();
  (*surface)->add_ref();
  return DD_OK;
}

HRESULT Surface::GetAttachedSurface(DDSCAPS2* caps, DirectDrawSurface7** surface) {
  Guard g(device_mutex());
  if (dead()) return refused();
  Surface* found = nullptr;
  const HRESULT hr =
      caps ? attached(caps->dwCaps, surface ? &found : nullptr) : DDERR_INVALIDPARAMS;
  // A non-null out pointer gets the found surface, or null on any failure.
  if (surface) *surface = found;
  if (logging()) log_call(*this, "GetAttachedSurface", caps_names(caps ? caps->dwCaps : 0), hr);
  return hr;
}

HRESULT Surface::GetAttachedSurface(DDSCAPS* caps, DirectDrawSurface** surface) {
  Guard g(device_mutex());
  if (dead()) return refused();
  Surface* found = nullptr;
  const HRESULT hr =
      caps ? attached(caps->dwCaps, surface ? &found : nullptr) : DDERR_INVALIDPARAMS;
  if (surface) *surface = found;
  if (logging()) log_call(*this, "GetAttachedSurface", caps_names(caps ? caps->dwCaps : 0), hr);
  return hr;
}

HRESULT Surface::SetClipper(DirectDrawClipper* clipper) {
  Guard g(device_mutex());
  if (dead()) return refused();
  Clipper* c = clipper ? Clipper::from(clipper) : nullptr;
  HRESULT hr = fault("SetClipper");
  if (!hr && c && c->dead()) hr = c->refused();
  if (!hr) {
    // The new clipper is referenced before the old one is released, so setting the same clipper
    // again never drops it to zero.
    if (c) c->add_ref();
    if (clipper_) clipper_->release();
    clipper_ = c;
  }
  if (logging()) log_call(*this, "SetClipper", c ? c->label() : "null", hr);
  return hr;
}

HRESULT Surface::SetPalette(DirectDrawPalette* palette) {
  Guard g(device_mutex());
  if (dead()) return refused();
  Palette* p = palette ? Palette::from(palette) : nullptr;
  HRESULT hr = fault("SetPalette");
  if (!hr && p && p->dead()) hr = p->refused();
  // Detaching with null is allowed on any format; attaching needs a palettised surface.
  if (!hr && p && !format().palettised()) hr = DDERR_NOTPALETTIZED;
  if (!hr) {
    if (p) p->add_ref();
    if (palette_) palette_->release();
    palette_ = p;
  }
  if (logging()) log_call(*this, "SetPalette", p ? p->label() : "null", hr);
  return hr;
}

HRESULT Surface::GetDC(HDC* dc) {
  Guard g(device_mutex());
  if (dead()) return refused();
  HRESULT hr = fault("GetDC");
  if (!hr && !dc) hr = DDERR_INVALIDPARAMS;
  if (!hr && lost()) hr = DDERR_SURFACELOST;
  if (!hr && dc_out_) hr = DDERR_DCALREADYCREATED;
  // A locked surface cannot also hand out a DC; the DC counts as an open write until ReleaseDC.
  if (!hr && locked_) hr = DDERR_SURFACEBUSY;
  // GDI draws into 16- and 32-bit colour only.
  if (!hr && (format().palettised() || (format().bits != 16 && format().bits != 32)))
    hr = DDERR_CANTCREATEDC;
  if (!hr) {
    // dc_ lives in the surface, and its address is the HDC handed out.
    dc_ = gdi::DeviceContext{};
    gdi::DeviceContext::Pixels& p = dc_.pixels;
    p.bits = storage_to_write().bytes.get();
    p.pitch = storage_->pitch;
    p.width = storage_->width;
    p.height = storage_->height;
    p.bits_per_pixel = format().bits;
    p.red_mask = format().red;
    p.green_mask = format().green;
    p.blue_mask = format().blue;
    dc_out_ = true;
    ++storage_->open_writes;
    ++changes_;
    *dc = &dc_;
  }
  if (logging()) log_call(*this, "GetDC", "", hr);
  return hr;
}

HRESULT Surface::ReleaseDC(HDC dc) {
  Guard g(device_mutex());
  if (dead()) return refused();
  HRESULT hr = fault("ReleaseDC");
  if (!hr && !dc_out_) hr = DDERR_NODC;
  // Only the handle this surface gave out is accepted.
  if (!hr && dc != &dc_) hr = DDERR_INVALIDPARAMS;
  if (!hr) {
    dc_out_ = false;
    --storage_->open_writes;
    dc_ = gdi::DeviceContext{};
  }
  if (logging()) log_call(*this, "ReleaseDC", "", hr);
  return hr;
}

} // namespace platform::ddraw
