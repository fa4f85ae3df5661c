/*
 * Tests the sound input layer on bytes built in memory and on special files. read_wave_header and
 * read_au_header must refuse damaged or mismatched headers with an error, and must report
 * channels, bits, rate, frame count and data offset for good ones. pcm_decoder must turn AU
 * encodings into the mixer's sample formats, and mulaw_sample must be symmetric and ordered. Every
 * file opener must refuse anything but a regular file. Each damaged input is a copy of a good file
 * with single fields overwritten at their standard header offsets, by put_le32, put_be32 or byte
 * writes.
 */
#include <gtest/gtest.h>

#include "platform/sound/ByteInput.h"
#include "platform/sound/CompressedDecoders.h"
#include "platform/sound/Decoder.h"
#include "platform/sound/PcmReaders.h"
#include "support/SoundFiles.h"
#include "support/TempDir.h"

#include <cstring>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using namespace platform::sound;

namespace {

// Writes v little-endian over the four bytes starting at at; the string must already be long
// enough.
void put_le32(std::string& s, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + std::size_t(i)] = char((v >> (8 * i)) & 0xFF);
}
// Does the same big-endian, which is how AU headers store their fields.
void put_be32(std::string& s, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + std::size_t(i)] = char((v >> (8 * (3 - i))) & 0xFF);
}

bool wave(const std::string& bytes, PcmLayout* layout, std::string* error) {
  MemoryInput in(bytes.data(), bytes.size());
  return read_wave_header(in, layout, error);
}
bool au(const std::string& bytes, PcmLayout* layout, std::string* error) {
  MemoryInput in(bytes.data(), bytes.size());
  return read_au_header(in, layout, error);
}

// Two channels of 16 bits, so the 200 samples make 100 frames in a 400-byte data chunk; the
// chunk's size field sits at offset 40 and its samples start at 44.
const std::string good_wave =
    testsupport::wav_file(2, 16, 22050, std::vector<std::int16_t>(200, 7));

TEST(WaveReader, DamagedHeadersAreRefusedBeforeAnythingIsRead) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::string data_too_long = good_wave;
  // One byte more than the 400 that are present.
  put_le32(data_too_long, 40, 401);
  std::string data_huge = good_wave;
  put_le32(data_huge, 40, 0xFFFFFFF0u);
  std::string format_huge = good_wave;
  // Offset 16 holds the format chunk's size.
  put_le32(format_huge, 16, 0x7FFFFFFFu);
  std::string not_pcm = good_wave;
  // Offsets 20, 22, 24 and 34 hold the format tag, the channel count, the rate and the bits per
  // sample.
  not_pcm[20] = 3;
  std::string three_channels = good_wave;
  three_channels[22] = 3;
  std::string bits24 = good_wave;
  bits24[34] = 24;
  std::string rate_zero = good_wave;
  put_le32(rate_zero, 24, 0);
  std::string no_format = good_wave;
  // Renaming the format chunk leaves the data chunk as the first one the reader recognises.
  std::memcpy(&no_format[12], "junk", 4);
  const Case cases[] = {
      {"empty", ""},
      {"not RIFF", "RIFX" + good_wave.substr(4)},
      {"not WAVE", good_wave.substr(0, 8) + "AVI " + good_wave.substr(12)},
      {"cut in the format", good_wave.substr(0, 30)},
      {"no data chunk", good_wave.substr(0, 36)},
      {"data one byte past the end", data_too_long},
      {"data of four gigabytes", data_huge},
      {"format chunk past the end", format_huge},
      {"not PCM", not_pcm},
      {"three channels", three_channels},
      {"24 bits", bits24},
      {"rate 0", rate_zero},
      {"data before any format", no_format},
  };
  for (const Case& c : cases) {
    PcmLayout layout;
    std::string error;
    EXPECT_FALSE(wave(c.bytes, &layout, &error)) << c.what;
    // Every refusal must also say why.
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

TEST(WaveReader, ChunksBeforeTheDataAreSkippedWithTheirPadByte) {
  // An odd-sized chunk is followed by a pad byte before the next chunk.
  std::string bytes =
      good_wave.substr(0, 36) + "LIST" + std::string("\x03\0\0\0abc\0", 8) + good_wave.substr(36);
  // The RIFF size is rewritten to match the longer file, so only the chunk walk is under test.
  put_le32(bytes, 4, std::uint32_t(bytes.size() - 8));
  PcmLayout layout;
  std::string error;
  ASSERT_TRUE(wave(bytes, &layout, &error)) << error;
  EXPECT_EQ(layout.channels, 2);
  EXPECT_EQ(layout.bits, 16);
  EXPECT_EQ(layout.rate, 22050u);
  EXPECT_EQ(layout.frames, 100u);
  EXPECT_EQ(layout.data_offset, 56u);
}

TEST(AuReader, HeaderSizesAreCheckedAgainstTheFile) {
  // Encoding 3 with one channel: 100 bytes of 16-bit samples make 50 frames. The header fields are
  // the offset at 4, the size at 8, the encoding at 12, the rate at 16 and the channels at 20.
  const std::string good = testsupport::au_file(3, 1, 8000, std::vector<std::uint8_t>(100, 1));
  struct Case {
    const char* what;
    std::size_t at;
    std::uint32_t value;
    bool loads;
    std::uint64_t frames;
  };
  const Case cases[] = {
      {"as written", 0, 0, true, 50},
      {"offset past the end", 4, 1000, false, 0},
      {"offset inside the header", 4, 8, false, 0},
      {"size past the end", 8, 101, false, 0},
      {"size unknown: to the end", 8, 0xFFFFFFFFu, true, 50},
      {"unknown encoding", 12, 27, false, 0},
      {"mu-law", 12, 1, true, 100},
      {"8-bit linear", 12, 2, true, 100},
      {"no channels", 20, 0, false, 0},
      {"rate 0", 16, 0, false, 0},
  };
  for (const Case& c : cases) {
    std::string bytes = good;
    // A position of 0 leaves the file as written.
    if (c.at) put_be32(bytes, c.at, c.value);
    PcmLayout layout;
    std::string error;
    EXPECT_EQ(au(bytes, &layout, &error), c.loads) << c.what << ": " << error;
    if (c.loads) {
      EXPECT_EQ(layout.frames, c.frames) << c.what;
    }
  }
  PcmLayout layout;
  // A bare magic with no header fields, and a wrong magic, both fail even with no error string to
  // fill.
  EXPECT_FALSE(au(".snd", &layout, nullptr));
  EXPECT_FALSE(au("RIFF" + good.substr(4), &layout, nullptr));
}

TEST(AuReader, EncodingsDecodeToTheMixersFormats) {
  struct Case {
    int encoding;
    std::vector<std::uint8_t> data;
    int bits;
    std::vector<std::uint8_t> decoded;
  };
  const Case cases[] = {
      // 16-bit big-endian becomes little-endian.
      {3, {0x12, 0x34, 0xFF, 0xFE}, 16, {0x34, 0x12, 0xFE, 0xFF}},
      // 8-bit signed becomes unsigned around 128.
      {2, {0x00, 0x7F, 0x80}, 8, {0x80, 0xFF, 0x00}},
  };
  for (const Case& c : cases) {
    const std::string bytes = testsupport::au_file(c.encoding, 1, 8000, c.data);
    PcmLayout layout;
    ASSERT_TRUE(au(bytes, &layout, nullptr));
    EXPECT_EQ(layout.bits, c.bits);
    auto decoder = pcm_decoder(std::make_unique<MemoryInput>(bytes.data(), bytes.size()), layout);
    // There is room for 16 bytes but only 8 frames are asked for, and the result keeps only the
    // frames actually read, times the bytes per sample.
    std::vector<std::uint8_t> out(16);
    const long frames = decoder->read(out.data(), 8);
    out.resize(std::size_t(frames) * std::size_t(c.bits / 8));
    EXPECT_EQ(out, c.decoded) << c.encoding;
  }
}

TEST(AuReader, MuLawIsSymmetricAndGrowsWithTheCode) {
  EXPECT_EQ(mulaw_sample(0xFF), 0);
  EXPECT_EQ(mulaw_sample(0x7F), 0);
  EXPECT_EQ(mulaw_sample(0x80), 32124); // the loudest codes keep their segment
  EXPECT_EQ(mulaw_sample(0x00), -32124);
  // The loop covers every negative code except 0xFF, which is checked above. b + 1 reaches 0xFF,
  // so the strict order is checked down to the quietest code.
  for (int b = 0x80; b < 0xFF; ++b) {
    EXPECT_EQ(mulaw_sample(std::uint8_t(b)), -mulaw_sample(std::uint8_t(b & 0x7F))) << b;
    EXPECT_GT(mulaw_sample(std::uint8_t(b)), mulaw_sample(std::uint8_t(b + 1))) << b;
  }
}

// The sound and music readers open their files themselves: a FIFO in a
// track's place would hold the game's start for good, a device would be read
// without end. Each opener takes a regular file only, and refuses the rest at
// once.
TEST(SoundFiles, OnlyARegularFileIsOpenedAndNothingWaits) {
  testsupport::TempDir dir;
  dir.write("tone.wav", good_wave);
  // A FIFO with no writer would make a plain open wait, and the two symlinks check that a link
  // does not hide what it points to.
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
  ASSERT_EQ(::symlink(dir.file("fifo").c_str(), dir.file("link-to-fifo").c_str()), 0);
  ASSERT_EQ(::symlink("/dev/zero", dir.file("zero").c_str()), 0);
  ASSERT_EQ(::mkdir(dir.file("folder").c_str(), 0700), 0);
  const struct {
    const char* name;
    std::function<bool(const std::string&)> opens;
  } openers[] = {
      {"file input", [](const std::string& path) { return FileInput::open(path) != nullptr; }},
      {"decoder",
       [](const std::string& path) {
         std::string error;
         const bool opened = open_decoder(path, &error) != nullptr;
         EXPECT_TRUE(opened || !error.empty());
         return opened;
       }},
      {"module",
       [](const std::string& path) {
         std::string error;
         const bool opened = ModuleDecoder::open(path, &error) != nullptr;
         // A refused module open carries exactly this message, and a successful one leaves the
         // error empty.
         EXPECT_EQ(error, opened ? "" : "cannot open the file");
         return opened;
       }},
  };
  for (const auto& o : openers) {
    SCOPED_TRACE(o.name);
    for (const char* place : {"fifo", "link-to-fifo", "zero", "folder"})
      EXPECT_FALSE(o.opens(dir.file(place))) << place;
  }
  // The module opener is not tried on the WAV file.
  EXPECT_TRUE(openers[0].opens(dir.file("tone.wav")));
  EXPECT_TRUE(openers[1].opens(dir.file("tone.wav")));
  struct stat st {};
  // The FIFO is still in place after all the attempts.
  ASSERT_EQ(::lstat(dir.file("fifo").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

} // namespace
