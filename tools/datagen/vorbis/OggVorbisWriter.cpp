/*
 * Encodes interleaved float samples into a complete Ogg Vorbis file in memory, using libvorbis's
 * VBR mode. Encoder owns the libvorbis and libogg states and, through its ready flags, clears only
 * those that were set up, so each throw leaves nothing behind. encode_ogg_vorbis puts the three
 * header packets on their own flushed page. It then feeds the samples in chunks, turns each
 * finished block into packets and pages, and finally flushes the last partial page.
 */
#include "datagen/vorbis/OggVorbisWriter.h"

#include <vorbis/vorbisenc.h>

#include <stdexcept>
#include <string>

namespace datagen {

namespace {

// The encoder's states, cleared in reverse order however the encoding ends.
struct Encoder {
  vorbis_info info;
  vorbis_comment comment;
  vorbis_dsp_state dsp;
  vorbis_block block;
  ogg_stream_state stream;
  // Each flag is set only after its init succeeds, so the destructor never clears a state that was
  // not initialised.
  bool dsp_ready = false, stream_ready = false;

  Encoder() {
    vorbis_info_init(&info);
    vorbis_comment_init(&comment);
  }
  ~Encoder() {
    if (stream_ready) ogg_stream_clear(&stream);
    if (dsp_ready) {
      vorbis_block_clear(&block);
      vorbis_dsp_clear(&dsp);
    }
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
  }
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;
};

// Copies each page libogg has ready, header then body, into out. In flush mode pages are forced
// out even when not full; otherwise only full pages are taken.
void append_pages(ogg_stream_state& stream, std::vector<std::uint8_t>& out, bool flush) {
  ogg_page page;
  while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
  }
}

} // namespace

std::vector<std::uint8_t> encode_ogg_vorbis(const std::vector<float>& interleaved,
                                            const OggVorbisSettings& s) {
  // With 2 channels, 7 samples would leave half a frame and are refused. An empty vector passes,
  // and the loop below then marks the end of the stream at once.
  if (s.channels < 1 || interleaved.size() % std::size_t(s.channels) != 0)
    throw std::runtime_error("Ogg Vorbis: samples do not fill whole frames");
  Encoder e;
  const int status = vorbis_encode_init_vbr(&e.info, s.channels, s.rate, s.quality);
  if (status != 0)
    throw std::runtime_error("Ogg Vorbis: the encoder refuses " + std::to_string(s.channels) +
                             " channels at " + std::to_string(s.rate) + " Hz (" +
                             std::to_string(status) + ")");
  if (vorbis_analysis_init(&e.dsp, &e.info) != 0 || vorbis_block_init(&e.dsp, &e.block) != 0)
    throw std::runtime_error("Ogg Vorbis: the encoder cannot start");
  e.dsp_ready = true;
  if (ogg_stream_init(&e.stream, s.serial) != 0) throw std::runtime_error("Ogg Vorbis: no stream");
  e.stream_ready = true;

  std::vector<std::uint8_t> out;
  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&e.dsp, &e.comment, &header, &comments, &codebooks);
  ogg_stream_packetin(&e.stream, &header);
  ogg_stream_packetin(&e.stream, &comments);
  ogg_stream_packetin(&e.stream, &codebooks);
  // The headers end on a page of their own, as players expect.
  append_pages(e.stream, out, true);

  const std::size_t frames = interleaved.size() / std::size_t(s.channels);
  const std::size_t chunk = 4096;
  std::size_t done = 0;
  bool finished = false;
  while (!finished) {
    // Each pass hands at most 4096 frames to the encoder, splitting them into per-channel buffers.
    // For 10000 frames the passes take 4096, 4096 and 1808, then n is 0. Writing zero frames then
    // marks the end of the stream so the encoder releases its last blocks before the loop stops.
    const std::size_t n = std::min(chunk, frames - done);
    if (n == 0) {
      vorbis_analysis_wrote(&e.dsp, 0);
      finished = true;
    } else {
      float** buffer = vorbis_analysis_buffer(&e.dsp, int(n));
      for (std::size_t i = 0; i < n; ++i)
        for (int c = 0; c < s.channels; ++c)
          buffer[c][i] = interleaved[(done + i) * std::size_t(s.channels) + std::size_t(c)];
      vorbis_analysis_wrote(&e.dsp, int(n));
      done += n;
    }
    // Blocks are drained after every write, so pages reach out while samples are still going in
    // rather than only at the end.
    while (vorbis_analysis_blockout(&e.dsp, &e.block) == 1) {
      if (vorbis_analysis(&e.block, nullptr) != 0 || vorbis_bitrate_addblock(&e.block) != 0)
        throw std::runtime_error("Ogg Vorbis: the encoder failed on a block");
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&e.dsp, &packet) == 1) {
        ogg_stream_packetin(&e.stream, &packet);
        append_pages(e.stream, out, false);
      }
    }
  }
  // The final flush emits the last, partly filled page, which holds the end of the stream.
  append_pages(e.stream, out, true);
  return out;
}

} // namespace datagen
