// soundfixture: writes a sine tone as an Ogg Vorbis or MP3 file.
//   soundfixture ogg|mp3 OUT [--rate HZ] [--channels 1|2] [--seconds S]
//                            [--tone HZ] [--level 0..1]
#include <lame/lame.h>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Tone parameters with their defaults; frames() truncates, so 1.0 s at 44100 Hz gives 44100
// frames.
struct Tone {
  int rate = 44100;
  int channels = 2;
  double seconds = 1.0;
  double tone = 441.0;
  double level = 0.5;

  long frames() const { return long(seconds * rate); }
  float at(long frame) const {
    // level · sin(2π · tone · frame / rate); with the defaults, frame 25 gives 0.5 · sin(2π · 441
    // · 25 / 44100) = 0.5 · sin(π/2) = 0.5.
    return float(level * std::sin(2.0 * M_PI * tone * double(frame) / rate));
  }
};

// Writes every page the stream can give. Flushing forces out partial pages and is used after the
// headers and at the end; pageout gives only full pages. Any short write returns false.
bool write_pages(ogg_stream_state& os, FILE* out, bool flush) {
  ogg_page page;
  while (flush ? ogg_stream_flush(&os, &page) : ogg_stream_pageout(&os, &page)) {
    if (std::fwrite(page.header, 1, std::size_t(page.header_len), out) !=
            std::size_t(page.header_len) ||
        std::fwrite(page.body, 1, std::size_t(page.body_len), out) != std::size_t(page.body_len))
      return false;
  }
  return true;
}

bool write_ogg(const Tone& t, FILE* out) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  // Variable bitrate at quality 0.4 on the Vorbis scale.
  if (vorbis_encode_init_vbr(&vi, t.channels, t.rate, 0.4f) != 0) return false;
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 1);
  ogg_packet header, comments, code;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &code);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &code);
  // The three header packets are flushed onto their own pages so that the audio starts on a fresh
  // page.
  bool ok = write_pages(os, out, true);
  const long total = t.frames();
  // Feeds the encoder at most 1024 frames at a time. Once every frame is in, one more pass with n
  // == 0 marks the end of the stream, drains the last blocks and breaks out.
  for (long done = 0; ok;) {
    const long n = std::min(total - done, 1024L);
    if (n == 0) {
      vorbis_analysis_wrote(&vd, 0);
    } else {
      float** buffer = vorbis_analysis_buffer(&vd, int(n));
      for (long i = 0; i < n; ++i)
        for (int c = 0; c < t.channels; ++c) buffer[c][i] = t.at(done + i);
      vorbis_analysis_wrote(&vd, int(n));
      done += n;
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&vd, &packet)) {
        ogg_stream_packetin(&os, &packet);
        ok = ok && write_pages(os, out, false);
      }
    }
    if (n == 0) break;
  }
  // Writes whatever partial page remains after the last packets.
  ok = ok && write_pages(os, out, true);
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return ok;
}

bool write_mp3(const Tone& t, FILE* out) {
  lame_global_flags* gf = lame_init();
  if (!gf) return false;
  lame_set_in_samplerate(gf, t.rate);
  lame_set_out_samplerate(gf, t.rate);
  lame_set_num_channels(gf, t.channels);
  // Joint stereo for two channels, mono for one.
  lame_set_mode(gf, t.channels == 1 ? MONO : JOINT_STEREO);
  lame_set_quality(gf, 5);
  lame_set_brate(gf, 128);
  if (lame_init_params(gf) < 0) {
    lame_close(gf);
    return false;
  }
  const long total = t.frames();
  const std::size_t count = std::size_t(total);
  std::vector<short> left(count), right(count);
  // Scaled to 16-bit samples; with level 0.5 the peak is 0.5 × 32767, truncated to 16383.
  for (std::size_t i = 0; i < count; ++i) left[i] = right[i] = short(t.at(long(i)) * 32767);
  // 1.25 × frames + 7200 bytes, the usual worst-case bound for lame_encode_buffer;
  // lame_encode_flush reuses the same buffer.
  std::vector<unsigned char> mp3(std::size_t(1.25 * double(total) + 7200));
  // For mono the right channel is passed as null and only the left one is encoded.
  int n = lame_encode_buffer(gf, left.data(), t.channels == 2 ? right.data() : nullptr, int(total),
                             mp3.data(), int(mp3.size()));
  bool ok = n >= 0 && std::fwrite(mp3.data(), 1, std::size_t(n), out) == std::size_t(n);
  n = lame_encode_flush(gf, mp3.data(), int(mp3.size()));
  ok = ok && n >= 0 && std::fwrite(mp3.data(), 1, std::size_t(n), out) == std::size_t(n);
  // The tag in the first frame tells decoders the encoder's delay and padding,
  // so the decoded tone starts and ends where the written one did.
  if (ok) lame_mp3_tags_fid(gf, out);
  lame_close(gf);
  return ok;
}

int usage() {
  std::fprintf(stderr,
               "usage: soundfixture ogg|mp3 OUT [--rate HZ] [--channels 1|2] [--seconds S]\n"
               "                    [--tone HZ] [--level 0..1]\n");
  return 2;
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  const std::string kind = argv[1];
  Tone t;
  // Options are read in pairs after OUT, and an option left without a value is ignored. atof turns
  // a non-number into 0, so a bad --rate fails the rate check below.
  for (int i = 3; i + 1 < argc; i += 2) {
    const std::string opt = argv[i];
    const double v = std::atof(argv[i + 1]);
    if (opt == "--rate")
      t.rate = int(v);
    else if (opt == "--channels")
      t.channels = int(v);
    else if (opt == "--seconds")
      t.seconds = v;
    else if (opt == "--tone")
      t.tone = v;
    else if (opt == "--level")
      t.level = v;
    else
      return usage();
  }
  if ((kind != "ogg" && kind != "mp3") || t.channels < 1 || t.channels > 2 || t.rate < 8000)
    return usage();
  // Opened for reading as well as writing because lame_mp3_tags_fid goes back to the start of the
  // file after encoding.
  FILE* out = std::fopen(argv[2], "w+b");
  if (!out) {
    std::perror(argv[2]);
    return 1;
  }
  const bool ok = kind == "ogg" ? write_ogg(t, out) : write_mp3(t, out);
  // The fclose result counts too, since buffered data can fail to write when it is flushed.
  if (std::fclose(out) != 0 || !ok) {
    std::fprintf(stderr, "soundfixture: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
