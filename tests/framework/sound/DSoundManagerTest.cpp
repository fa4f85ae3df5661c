/*
 * Tests DSoundManager and its sound instances against the headless audio platform. Each test runs
 * in a fresh temporary folder that is also the current directory. LoadSound chooses a wave, Ogg or
 * AU source for an id. A decoded compressed source is written to a cache file under "cached/" that
 * records the source name and its modification time, and later loads read that cache while the
 * source time is unchanged. The fixture reads the manager's slot arrays directly to get each
 * buffer's format and PCM bytes back. Instance tests load one short sine tone as id 10 and check
 * what the headless device is told about volume, pan, pitch, play state and instance lifetime.
 */
#include <gtest/gtest.h>

#include "framework/sound/DSoundInstance.h"
#include "framework/sound/DSoundManager.h"
#include "platform/dsound.h"
#include "platform/files.h"
#include "platform/headless/audio.h"
#include "platform/headless/clock_control.h"
#include "platform/headless/debugger_control.h"
#include "platform/headless/faults.h"
#include "platform/headless/message_box_script.h"
#include "platform/headless/modules_control.h"
#include "support/SoundFiles.h"
#include "support/TempDir.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>

using namespace Kit;
using namespace platform;
namespace fs = std::filesystem;

namespace {

int gWindow;
// The manager gets a non-null window handle that points at gWindow; passing null instead turns
// sound off, as WithSoundOffLoadsSucceedAndInstancesPlayNothing shows.
platform::window::Handle FakeWindow() { return &gWindow; }

// Reads four little-endian bytes starting at at, building the value from the highest byte down, so
// bytes 10 00 00 00 give 16. There is no bounds check, so at + 3 must lie inside s.
std::uint32_t Le32(const std::string& s, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | std::uint8_t(s[at + std::size_t(i)]);
  return v;
}
// Two little-endian bytes, low byte first: 01 00 gives 1.
std::uint32_t Le16(const std::string& s, std::size_t at) {
  return std::uint8_t(s[at]) | (std::uint32_t(std::uint8_t(s[at + 1])) << 8);
}

class DSoundManagerTest : public ::testing::Test {
protected:
  // Every test starts with restored platform exports, a present audio device, no injected faults,
  // full wave-out volume and an empty message-box log. It then moves into the temporary folder so
  // that relative sound names and the "cached" folder resolve there.
  void SetUp() override {
    headless::restore_exports();
    headless::set_audio_device_present(true);
    faults::clear();
    dsound::set_wave_out_volume(65535);
    headless::clear_message_box_log();
    cwd_ = std::make_unique<testsupport::ScopedCurrentDir>(dir_.path());
  }
  void TearDown() override {
    // The manager is destroyed first, while the temporary folder is still the current directory.
    // The debug hook is dropped because tests capture locals into it, and those locals end with
    // the test.
    manager_.reset();
    cwd_.reset();
    faults::clear();
    process::set_debug_output_hook(nullptr);
    dsound::set_wave_out_volume(65535);
  }

  // Built on first use, so a test can change device state before construction, as
  // WithoutAnAudioDeviceSoundIsOff does. withWindow false passes a null window, which turns sound
  // off; once the manager exists, later calls ignore the argument.
  DSoundManager& Manager(bool withWindow = true) {
    if (!manager_)
      manager_ = std::make_unique<DSoundManager>(withWindow ? FakeWindow() : nullptr, false);
    return *manager_;
  }

  // Creates the parent folders first, then writes an Ogg tone of 441 Hz at amplitude 0.5. The
  // defaults give 0.2 s of stereo at 44.1 kHz, which is 8820 frames.
  void WriteTone(const std::string& name, int channels = 2, int rate = 44100,
                 double seconds = 0.2) {
    fs::create_directories(fs::path(dir_.file(name)).parent_path());
    ASSERT_TRUE(testsupport::write_compressed_tone("ogg", dir_.file(name), channels, rate, seconds,
                                                   441, 0.5));
  }

  // The id's PCM bytes, read through a lock of its buffer.
  std::string Pcm(unsigned id) {
    // An empty slot yields an empty string. Otherwise DSBLOCK_ENTIREBUFFER makes the lock cover
    // the whole buffer despite the zero offset and size, and the region is unlocked before
    // returning.
    dsound::DirectSoundBuffer* b = Manager().mSourceSounds[id];
    if (!b) return {};
    void* p = nullptr;
    std::uint32_t n = 0;
    EXPECT_EQ(b->Lock(0, 0, &p, &n, nullptr, nullptr, dsound::DSBLOCK_ENTIREBUFFER), DS_OK);
    std::string out(static_cast<const char*>(p), n);
    b->Unlock(p, n, nullptr, 0);
    return out;
  }

  // A slot without a buffer records a test failure and returns a default-constructed format.
  dsound::WaveFormat Format(unsigned id) {
    dsound::WaveFormat f;
    EXPECT_NE(Manager().mSourceSounds[id], nullptr);
    if (Manager().mSourceSounds[id]) Manager().mSourceSounds[id]->GetFormat(&f);
    return f;
  }

  // Only voices of kind "buffer" that are currently playing are kept, so stopped voices are left
  // out.
  static std::vector<headless::AudioVoice> PlayingVoices() {
    std::vector<headless::AudioVoice> out;
    for (const auto& v : headless::audio_voices())
      if (v.kind == "buffer" && v.playing) out.push_back(v);
    return out;
  }

  static void SetModified(const std::string& path, fs::file_time_type t) {
    fs::last_write_time(path, t);
  }

  // The members are destroyed in reverse order of declaration: the manager, then the directory
  // change, then the folder itself.
  testsupport::TempDir dir_;
  std::unique_ptr<testsupport::ScopedCurrentDir> cwd_;
  std::unique_ptr<DSoundManager> manager_;
};

// Decodes snd\tone.ogg and checks the cache byte by byte: a 36-byte RIFF/fmt header, then a "dep "
// chunk holding a 2-byte name length, the name and an 8-byte source time, then the data chunk. The
// 12-character source name makes n 12, so the data chunk starts at 66 and the file is 74 bytes
// plus the PCM length.
TEST_F(DSoundManagerTest, OggDecodesIntoTheCacheWithItsSourceAndTime) {
  WriteTone("snd/tone.ogg");
  // The backslash in the id name becomes a folder in the cache path, while the recorded source
  // name keeps the backslash as given and adds ".ogg".
  ASSERT_TRUE(Manager().LoadSound(7, "snd\\tone"));
  ASSERT_TRUE(dir_.exists("cached/snd/tone.wav"));

  const std::string cache = dir_.read("cached/snd/tone.wav");
  const std::string source = "snd\\tone.ogg";
  const std::uint32_t n = std::uint32_t(source.size());
  const std::string pcm = Pcm(7);
  const std::uint32_t length = std::uint32_t(pcm.size());
  ASSERT_GT(length, 0u);
  EXPECT_EQ(length, Manager().mSourceDataSizes[7]);
  ASSERT_EQ(cache.size(), 62 + n + length);
  EXPECT_EQ(cache.substr(0, 4), "RIFF");
  // The RIFF size counts everything after its own 8-byte header: 62 + n + length - 8.
  EXPECT_EQ(Le32(cache, 4), 54 + n + length);
  EXPECT_EQ(cache.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(Le32(cache, 16), 16u);
  EXPECT_EQ(Le16(cache, 20), 1u);
  EXPECT_EQ(Le16(cache, 22), 2u);
  EXPECT_EQ(Le32(cache, 24), 44100u);
  // The byte rate is 44100 frames times 4 bytes per stereo 16-bit frame; the block align at byte
  // 32 is those same 4 bytes.
  EXPECT_EQ(Le32(cache, 28), 44100u * 4);
  EXPECT_EQ(Le16(cache, 32), 4u);
  EXPECT_EQ(Le16(cache, 34), 16u);
  EXPECT_EQ(cache.substr(36, 4), "dep ");
  // The chunk holds 2 length bytes, n name bytes and 8 time bytes, so its size is n + 10.
  EXPECT_EQ(Le32(cache, 40), n + 10);
  EXPECT_EQ(Le16(cache, 44), n);
  EXPECT_EQ(cache.substr(46, n), source);
  // The 64-bit time is stored with its low 32-bit word first.
  const std::uint64_t time = Le32(cache, 46 + n) | (std::uint64_t(Le32(cache, 50 + n)) << 32);
  EXPECT_EQ(time, files::last_write_time(dir_.file("snd/tone.ogg").c_str()));
  EXPECT_NE(time, 0u);
  EXPECT_EQ(cache.substr(54 + n, 4), "data");
  EXPECT_EQ(Le32(cache, 58 + n), length);
  EXPECT_EQ(cache.substr(62 + n), pcm);
  // A fifth of a second of stereo 16-bit samples, as the encoder wrote it.
  EXPECT_EQ(length, 8820u * 4);
}

// Replaces the Ogg with text but gives it back its old time. The second load must therefore come
// from the cache, since decoding the text would fail, and the cache file stays byte for byte the
// same. "snd/tone" maps to the same cache path as "snd\tone".
TEST_F(DSoundManagerTest, ACachedSoundLoadsWithoutDecodingWhileItsSourceKeepsItsTime) {
  WriteTone("snd/tone.ogg");
  ASSERT_TRUE(Manager().LoadSound(3, "snd/tone"));
  const std::string first = Pcm(3);
  const std::string cache = dir_.read("cached/snd/tone.wav");

  // The source no longer decodes; only its time stays.
  const auto time = fs::last_write_time(dir_.file("snd/tone.ogg"));
  dir_.write("snd/tone.ogg", "not an ogg stream");
  SetModified(dir_.file("snd/tone.ogg"), time);
  ASSERT_TRUE(Manager().LoadSound(4, "snd/tone"));
  EXPECT_EQ(Pcm(4), first);
  EXPECT_EQ(dir_.read("cached/snd/tone.wav"), cache);
}

// A newer source time makes the cache stale, so the mono 22050 Hz rewrite is decoded. Both the
// buffer and the rewritten cache then show the new format and the new time.
TEST_F(DSoundManagerTest, TouchingTheSourceDecodesItAgain) {
  WriteTone("snd/tone.ogg", 2, 44100, 0.2);
  ASSERT_TRUE(Manager().LoadSound(3, "snd/tone"));
  const auto time = fs::last_write_time(dir_.file("snd/tone.ogg"));

  WriteTone("snd/tone.ogg", 1, 22050, 0.1);
  SetModified(dir_.file("snd/tone.ogg"), time + std::chrono::seconds(10));
  ASSERT_TRUE(Manager().LoadSound(3, "snd/tone"));
  EXPECT_EQ(Format(3).channels, 1);
  EXPECT_EQ(Format(3).samples_per_sec, 22050u);
  const std::string cache = dir_.read("cached/snd/tone.wav");
  ASSERT_GT(cache.size(), 62u);
  EXPECT_EQ(Le16(cache, 22), 1u);
  // n is read from the cache itself, so the time offset follows whatever name length was stored.
  const std::uint32_t n = Le16(cache, 44);
  EXPECT_EQ(Le32(cache, 46 + n) | (std::uint64_t(Le32(cache, 50 + n)) << 32),
            files::last_write_time(dir_.file("snd/tone.ogg").c_str()));
}

// Each damaged cache must be refused by ReadWaveFile without leaving a buffer in slot 5. LoadSound
// then decodes the source again and rewrites the cache to exactly the good bytes, because the
// source and its time are unchanged.
TEST_F(DSoundManagerTest, AStaleOrDamagedCacheCostsOnlyADecode) {
  WriteTone("snd/tone.ogg");
  ASSERT_TRUE(Manager().LoadSound(3, "snd/tone"));
  const std::string good = dir_.read("cached/snd/tone.wav");
  const std::string pcm = Pcm(3);

  struct Case {
    const char* what;
    std::string cache;
  };
  // Keeps the first 40 bytes, up to and including the "dep " tag. It then adds a chunk size of 310
  // and a name length of 300, followed by 300 name bytes and an all-zero time, and finally the
  // original data chunk.
  std::string longName = good.substr(0, 40);
  longName += std::string("\x36\x01\0\0\x2c\x01", 6) + std::string(300, 'x') + std::string(8, '\0');
  longName += good.substr(good.find("data"));
  const Case cases[] = {
      {"cut in its data", good.substr(0, good.size() - 100)},
      {"another source time",
       [&] {
         std::string c = good;
         // Flips the lowest bit of the stored time's first byte, so the recorded time no longer
         // equals the source's time.
         c[46 + Le16(good, 44)] ^= 1;
         return c;
       }()},
      {"a source name over 255 bytes", longName},
      {"no RIFF", "JUNK" + good.substr(4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir_.write("cached/snd/tone.wav", c.cache);
    // Releasing slot 5 first gives the null check below meaning in every case, because the
    // previous case left a loaded buffer there.
    Manager().ReleaseSound(5);
    ASSERT_FALSE(Manager().ReadWaveFile(5, "cached/snd/tone.wav"));
    EXPECT_EQ(Manager().mSourceSounds[5], nullptr);
    ASSERT_TRUE(Manager().LoadSound(5, "snd/tone"));
    EXPECT_EQ(Pcm(5), pcm);
    EXPECT_EQ(dir_.read("cached/snd/tone.wav"), good);
  }
}

// A folder at the cache path blocks both reading and writing the cache. The load still succeeds
// with the full 35280 PCM bytes, and the folder is left where it was.
TEST_F(DSoundManagerTest, ACacheThatCannotBeWrittenDoesNotFailTheLoad) {
  WriteTone("snd/tone.ogg");
  // A folder where the cache file should go: it can be neither read nor written.
  fs::create_directories(dir_.file("cached/snd/tone.wav"));
  ASSERT_TRUE(Manager().LoadSound(3, "snd/tone"));
  EXPECT_EQ(Manager().mSourceDataSizes[3], 8820u * 4);
  EXPECT_TRUE(fs::is_directory(dir_.file("cached/snd/tone.wav")));
}

// An absolute path, the drive-qualified "C:tone" and the two-letter name "ab" all load into slot 1
// without any "cached" folder appearing.
TEST_F(DSoundManagerTest, NamesThatAreNotRelativeAreNeverCached) {
  WriteTone("abs/tone.ogg");
  WriteTone("C:tone.ogg");
  WriteTone("ab.ogg");
  for (const std::string& name : {dir_.file("abs/tone"), std::string("C:tone"), std::string("ab")}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(Manager().LoadSound(1, name));
    EXPECT_NE(Manager().mSourceSounds[1], nullptr);
    EXPECT_FALSE(dir_.exists("cached"));
  }
}

// A PCM wave loads directly with its 22050 Hz format, and no cache copy is made.
TEST_F(DSoundManagerTest, PlainWaveFilesAreNeverCached) {
  dir_.write("snd/beep.wav",
             testsupport::wav_file(1, 16, 22050, testsupport::sine(1, 22050, 441, 0.5, 0.1)));
  ASSERT_TRUE(Manager().LoadSound(0, "snd/beep"));
  EXPECT_EQ(Format(0).samples_per_sec, 22050u);
  EXPECT_FALSE(dir_.exists("cached/snd/beep.wav"));
}

// Setting the format tag at byte 20 to 3 makes ReadWaveFile refuse the wave, so LoadSound goes on
// to the same-named .au file. The AU result is then cached the same way a decoded Ogg is.
TEST_F(DSoundManagerTest, ANonPcmWaveFallsThroughToTheCompressedLoaders) {
  std::string wave = testsupport::wav_file(1, 16, 8000, std::vector<std::int16_t>(100, 1000));
  wave[20] = 3; // floating-point samples
  dir_.write("snd/x.wav", wave);
  // Encoding 2 is 8-bit linear in the AU format, so the buffer comes out at 8 bits per sample.
  dir_.write("snd/x.au", testsupport::au_file(2, 1, 11025, std::vector<std::uint8_t>(64, 0x10)));
  ASSERT_FALSE(Manager().ReadWaveFile(2, "snd/x.wav"));
  ASSERT_TRUE(Manager().LoadSound(2, "snd/x"));
  EXPECT_EQ(Format(2).samples_per_sec, 11025u);
  EXPECT_EQ(Format(2).bits_per_sample, 8);
  EXPECT_TRUE(dir_.exists("cached/snd/x.wav"));
}

// Each μ-law byte expands to a 16-bit sample, written in the table as a magnitude times 4. The
// bytes are complemented, so 0xFF and 0x7F both give zero, and 0x01 mirrors 0x81 with the opposite
// sign. 0x80, the top code, lands at 7904, one step of 256 past 0x81's 7648, which continues that
// segment's spacing.
TEST_F(DSoundManagerTest, MuLawExpandsByItsSegmentsAndTheTopCodeContinuesItsSegment) {
  struct Case {
    std::uint8_t code;
    std::int16_t sample;
  };
  const Case cases[] = {
      {0xFF, 0},         {0x7F, 0},        {0xF0, 30 * 4},    {0xE0, 92 * 4},   {0xD0, 216 * 4},
      {0xC0, 464 * 4},   {0xB0, 960 * 4},  {0xA0, 1952 * 4},  {0x90, 3936 * 4}, {0x81, 7648 * 4},
      {0x01, -7648 * 4}, {0x80, 7904 * 4}, {0x00, -7904 * 4},
  };
  std::vector<std::uint8_t> codes;
  for (const Case& c : cases) codes.push_back(c.code);
  dir_.write("law.au", testsupport::au_file(1, 1, 8000, codes));
  // Encoding 1, mono, 8000 Hz. Each code becomes two bytes of 16-bit output.
  ASSERT_TRUE(Manager().LoadAuSound(9, "law.au"));
  const std::string pcm = Pcm(9);
  ASSERT_EQ(pcm.size(), codes.size() * 2);
  EXPECT_EQ(Format(9).bits_per_sample, 16);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    std::int16_t s;
    std::memcpy(&s, pcm.data() + 2 * i, 2);
    EXPECT_EQ(s, cases[i].sample) << "code " << int(cases[i].code);
  }
}

// AU 8-bit linear samples are signed and the device's are unsigned. Flipping the top bit maps 0x00
// to 0x80, 0x7F to 0xFF, 0x80 to 0x00 and 0xFF to 0x7F.
TEST_F(DSoundManagerTest, EightBitLinearAuSamplesBecomeTheDevicesUnsignedBytes) {
  dir_.write("lin.au", testsupport::au_file(2, 2, 8000, {0x00, 0x7F, 0x80, 0xFF}));
  ASSERT_TRUE(Manager().LoadAuSound(9, "lin.au"));
  EXPECT_EQ(Format(9).channels, 2);
  EXPECT_EQ(Pcm(9), std::string("\x80\xFF\x00\x7F", 4));
}

// Each malformed wave or AU file must fail, leave slot 8 empty and log a message containing the
// quoted file name followed by ": ".
TEST_F(DSoundManagerTest, DamagedWaveAndAuFilesFailTheLoadWithoutABuffer) {
  const std::vector<std::int16_t> some(64, 500);
  auto wave = [&](int channels, int bits, int rate) {
    return testsupport::wav_file(channels, bits, rate, some);
  };
  // Bytes 40 to 42 are the low three bytes of the data size in the 44-byte header. The size then
  // claims 16777215 bytes against 128 real ones.
  std::string longData = wave(1, 16, 8000);
  longData[40] = '\xFF'; // data size far beyond the file
  longData[41] = '\xFF';
  longData[42] = '\xFF';
  // The first 36 bytes end right after the fmt chunk, so no data chunk follows.
  std::string noData = wave(1, 16, 8000).substr(0, 36);
  std::string au = testsupport::au_file(1, 1, 8000, std::vector<std::uint8_t>(32, 0x55));
  std::string auLong = au;
  // AU headers are big-endian, so byte 8 is the top byte of the data size. Setting it to 0x7F
  // makes the size far larger than the 32 data bytes.
  auLong[8] = '\x7F';
  struct Case {
    const char* what;
    const char* file;
    std::string bytes;
  };
  const Case cases[] = {
      {"three channels", "x.wav", wave(3, 16, 8000)},
      {"no channels", "x.wav", wave(0, 16, 8000)},
      {"twelve bits", "x.wav", wave(1, 12, 8000)},
      {"rate 0", "x.wav", wave(1, 16, 0)},
      {"data beyond the end", "x.wav", longData},
      {"no data chunk", "x.wav", noData},
      {"cut header", "x.wav", wave(1, 16, 8000).substr(0, 10)},
      {"au data beyond the end", "x.au", auLong},
      {"au of three channels", "x.au",
       testsupport::au_file(1, 3, 8000, std::vector<std::uint8_t>(30))},
      {"au rate 0", "x.au", testsupport::au_file(1, 1, 0, std::vector<std::uint8_t>(30))},
      {"au 16-bit encoding", "x.au",
       testsupport::au_file(3, 1, 8000, std::vector<std::uint8_t>(30))},
      {"au offset beyond the end", "x.au",
       [&] {
         std::string c = au;
         // Byte 4 is the top byte of the big-endian data offset, which pushes the offset past the
         // end of the file.
         c[4] = '\x10';
         return c;
       }()},
  };
  std::string logged;
  // Collects all debug output so each case can search for its own file name.
  process::set_debug_output_hook([&](const std::string& text) { logged += text; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    logged.clear();
    dir_.write(c.file, c.bytes);
    // Wave names go through ReadWaveFile and AU names through LoadAuSound.
    const bool loaded = std::string(c.file) == "x.wav" ? Manager().ReadWaveFile(8, c.file)
                                                       : Manager().LoadAuSound(8, c.file);
    EXPECT_FALSE(loaded);
    EXPECT_EQ(Manager().mSourceSounds[8], nullptr);
    EXPECT_NE(logged.find(std::string("\"") + c.file + "\": "), std::string::npos) << logged;
  }
}

// A header-only stream and a file cut in half both fail to decode, leave slot 6 empty and log the
// quoted name. LoadSound on the same base name then fails as well and writes no cache.
TEST_F(DSoundManagerTest, AnOggFileThatDoesNotDecodeFailsWithALogEntry) {
  WriteTone("whole.ogg");
  const std::string whole = dir_.read("whole.ogg");
  std::string logged;
  process::set_debug_output_hook([&](const std::string& text) { logged += text; });
  for (const std::string& bytes :
       {std::string("OggS but nothing more"), whole.substr(0, whole.size() / 2)}) {
    logged.clear();
    dir_.write("bad.ogg", bytes);
    EXPECT_FALSE(Manager().LoadOggSound(6, "bad.ogg"));
    EXPECT_EQ(Manager().mSourceSounds[6], nullptr);
    EXPECT_NE(logged.find("\"bad.ogg\": "), std::string::npos);
  }
  EXPECT_FALSE(Manager().LoadSound(6, "bad"));
  EXPECT_FALSE(dir_.exists("cached/bad.wav"));
}

// Free ids are handed out from 255 downward, and asking again for a name returns the id it already
// has. snd/c, loaded at 253, is found by name. snd/missing passes over 253 and has its name
// recorded at 252, but with no file behind it the answer is -1. With sound off, both names answer
// 255.
TEST_F(DSoundManagerTest, FreeIdsComeFrom255DownAndANameKeepsItsId) {
  for (const char* name : {"a", "b", "c"})
    dir_.write(std::string("snd/") + name + ".wav",
               testsupport::wav_file(1, 16, 8000, std::vector<std::int16_t>(50)));
  EXPECT_EQ(Manager().GetFreeSoundId("snd/a"), 255);
  EXPECT_EQ(Manager().GetFreeSoundId("snd/a"), 255);
  EXPECT_EQ(Manager().GetFreeSoundId("snd/b"), 254);
  // A slot another user filled is passed over.
  ASSERT_TRUE(Manager().LoadSound(253, "snd/c"));
  EXPECT_EQ(Manager().GetFreeSoundId("snd/c"), 253);
  EXPECT_EQ(Manager().GetFreeSoundId("snd/missing"), -1);
  EXPECT_EQ(Manager().mSourceFileNames[252], "snd/missing");

  DSoundManager off(nullptr, false);
  EXPECT_FALSE(off.Initialized());
  EXPECT_EQ(off.GetFreeSoundId("snd/a"), 255);
  EXPECT_EQ(off.GetFreeSoundId("snd/b"), 255);
}

// With all 256 slots holding "s", asking for "s" answers 0, the lowest matching slot, and any
// other name answers -1. Id 256 lies outside the range, so loading there fails.
TEST_F(DSoundManagerTest, NoFreeIdLeftAnswersMinusOne) {
  dir_.write("s.wav", testsupport::wav_file(1, 16, 8000, std::vector<std::int16_t>(50)));
  for (unsigned id = 0; id < 256; ++id) ASSERT_TRUE(Manager().LoadSound(id, "s"));
  EXPECT_EQ(Manager().GetFreeSoundId("s"), 0);
  EXPECT_EQ(Manager().GetFreeSoundId("other"), -1);
  EXPECT_FALSE(Manager().LoadSound(256, "s"));
}

// Starts the virtual clock at 0, which times the instance sweep, and loads a 0.05 s, 441 Hz mono
// sine (2205 frames) as id 10.
class DSoundInstanceTest : public DSoundManagerTest {
protected:
  void SetUp() override {
    DSoundManagerTest::SetUp();
    headless::set_virtual_clock_ns(0);
    dir_.write("tone.wav",
               testsupport::wav_file(1, 16, 44100, testsupport::sine(1, 44100, 441, 0.5, 0.05)));
    ASSERT_TRUE(Manager().LoadSound(10, "tone"));
  }
};

// SoundAttenuation maps a linear volume to hundredths of a decibel: 0.5 gives -605 and 0.1 gives
// -1682. A result below about -2000 jumps to -10000: 0.0433 still gives -1999, but 0.04 does not.
// Zero and negative volumes also give -10000, and volumes above 1 clamp to 0.
TEST_F(DSoundInstanceTest, AttenuationFollowsTheCurveAndCutsTheQuietEnd) {
  struct Case {
    double volume;
    std::int32_t hundredths;
  };
  const Case cases[] = {{1.0, 0},      {0.5, -605},     {0.1, -1682},
                        {0.05, -1956}, {0.0433, -1999}, {0.04, -10000},
                        {0.0, -10000}, {-1.0, -10000},  {4.0, 0}};
  for (const Case& c : cases) EXPECT_EQ(SoundAttenuation(c.volume), c.hundredths) << c.volume;

  // What the device is told, from master, instance and base volume.
  Manager().SetVolume(0.5);
  SoundInstance* instance = Manager().GetSoundInstance(10);
  ASSERT_NE(instance, nullptr);
  ASSERT_TRUE(instance->Play(true, false));
  ASSERT_EQ(PlayingVoices().size(), 1u);
  EXPECT_EQ(PlayingVoices()[0].volume, -605);
  Manager().SetVolume(1.0);
  // Master 1.0 times instance 0.1 gives 0.1, which is -1682.
  instance->SetVolume(0.1);
  EXPECT_EQ(PlayingVoices()[0].volume, -1682);
  EXPECT_EQ(instance->GetVolume(), 0.1);
  // The base volume multiplies in too: 0.1 × 0.4 = 0.04, which falls into the cut and gives
  // -10000.
  instance->SetBaseVolume(0.4);
  EXPECT_EQ(PlayingVoices()[0].volume, -10000);
  // The manager's base volume for id 10 carries into the new instance. Once the first instance
  // stops and the new one is the only voice, it plays at 0.5, which is -605.
  Manager().SetBaseVolume(10, 0.5);
  SoundInstance* second = Manager().GetSoundInstance(10);
  ASSERT_TRUE(second->Play(true, false));
  instance->Stop();
  EXPECT_EQ(PlayingVoices()[0].volume, -605);
}

// Base pan 300 plus instance pan -500 gives -200.
TEST_F(DSoundInstanceTest, PanIsTheInstancePanPlusTheSoundsBasePan) {
  ASSERT_TRUE(Manager().SetBasePan(10, 300));
  SoundInstance* instance = Manager().GetSoundInstance(10);
  ASSERT_TRUE(instance->Play(true, false));
  EXPECT_EQ(PlayingVoices()[0].pan, 300);
  instance->SetPan(-500);
  EXPECT_EQ(PlayingVoices()[0].pan, -200);
  // Setting the base pan on the instance replaces the 300, so -9800 plus -500 sums to -10300.
  instance->SetBasePan(-9800);
  // The device clamps what the sum leaves beyond full left.
  EXPECT_EQ(PlayingVoices()[0].pan, -10000);
}

// AdjustPitch sets an offset from the sound's own 44100 Hz rather than adding to the previous one,
// so repeating 12 stays at 88200. -12 gives 22049 because the fractional result is cut to whole
// hertz. The frequency is clamped to 100 through 100000.
TEST_F(DSoundInstanceTest, PitchIsCountedFromTheSoundsOwnFrequencyAndClamped) {
  SoundInstance* instance = Manager().GetSoundInstance(10);
  ASSERT_TRUE(instance->Play(true, false));
  struct Case {
    double semitones;
    std::uint32_t hz;
  };
  const Case cases[] = {{12, 88200},  {12, 88200}, {0, 44100}, {-12, 22049} /* whole hertz, cut */,
                        {36, 100000}, {-120, 100}};
  for (const Case& c : cases) {
    instance->AdjustPitch(c.semitones);
    EXPECT_EQ(PlayingVoices()[0].frequency, c.hz) << c.semitones;
  }
}

// A looped instance plays a 441 Hz tone at amplitude 0.5, whose RMS is 0.5 × 32767 / √2 and which
// crosses zero 882 times a second. After a one-second pull, a play without looping has ended: it
// no longer plays, but stays unreleased because auto release was off.
TEST_F(DSoundInstanceTest, PlayLoopsStopsAndIsHeard) {
  SoundInstance* instance = Manager().GetSoundInstance(10);
  EXPECT_FALSE(instance->IsPlaying());
  ASSERT_TRUE(instance->Play(true, false));
  ASSERT_EQ(PlayingVoices().size(), 1u);
  EXPECT_TRUE(PlayingVoices()[0].looping);
  EXPECT_TRUE(instance->IsPlaying());
  // Pulls one second of device output and keeps channel 0.
  const std::vector<double> left = testsupport::channel(headless::pull_audio(44100), 0);
  EXPECT_NEAR(testsupport::rms(left), 0.5 * 32767 / M_SQRT2, 800);
  EXPECT_NEAR(testsupport::crossings_per_second(left), 882, 20);
  instance->Stop();
  EXPECT_FALSE(instance->IsPlaying());
  EXPECT_TRUE(PlayingVoices().empty());
  ASSERT_TRUE(instance->Play(false, false));
  EXPECT_FALSE(PlayingVoices()[0].looping);
  EXPECT_EQ(PlayingVoices()[0].position, 0u);
  headless::pull_audio(44100); // longer than the sound
  EXPECT_FALSE(instance->IsPlaying());
  EXPECT_FALSE(instance->IsReleased());
}

TEST_F(DSoundInstanceTest, TheLiveCountFollowsTheInstancesTheManagerHolds) {
  const int32_t before = SoundInstance::GetLiveCount();
  SoundInstance* a = Manager().GetSoundInstance(10);
  Manager().GetSoundInstance(10);
  EXPECT_EQ(SoundInstance::GetLiveCount(), before + 2);
  // Released is not yet deleted: the sweep deletes it a second later.
  a->Release();
  EXPECT_EQ(SoundInstance::GetLiveCount(), before + 2);
  // The clock must move a full second before the next GetSoundInstance can sweep.
  headless::advance_virtual_clock_ms(1000);
  Manager().GetSoundInstance(10);
  EXPECT_EQ(SoundInstance::GetLiveCount(), before + 2) << "one swept, one made";
  // ReleaseChannels deletes every instance the manager holds, bringing the count back to where it
  // started.
  Manager().ReleaseChannels();
  EXPECT_EQ(SoundInstance::GetLiveCount(), before);
}

// The manager holds at most 32 instances, and a 33rd request returns null. Releasing one opens its
// slot for exactly one more request, without any clock advance.
TEST_F(DSoundInstanceTest, TheThirtyThirdInstanceWaitsForOneToBeReleasedOrFinished) {
  std::vector<SoundInstance*> instances;
  for (int i = 0; i < 32; ++i) {
    instances.push_back(Manager().GetSoundInstance(10));
    ASSERT_NE(instances.back(), nullptr) << i;
  }
  EXPECT_EQ(Manager().GetSoundInstance(10), nullptr);
  instances[5]->Release();
  EXPECT_NE(Manager().GetSoundInstance(10), nullptr);
  EXPECT_EQ(Manager().GetSoundInstance(10), nullptr);

  // Played with auto release and finished: its slot is free again.
  ASSERT_TRUE(instances[9]->Play(false, true));
  EXPECT_EQ(Manager().GetSoundInstance(10), nullptr);
  // The one-second pull outlasts the 0.05 s tone, so the auto-release instance finishes and its
  // slot opens.
  headless::pull_audio(44100);
  EXPECT_NE(Manager().GetSoundInstance(10), nullptr);

  // Stop clears auto release; stopping every sound keeps it.
  ASSERT_TRUE(instances[11]->Play(false, true));
  instances[11]->Stop();
  ASSERT_TRUE(instances[12]->Play(false, true));
  // Stop on instance 11 cleared its auto release; StopAllSounds leaves it set, so instance 12 ends
  // up released.
  Manager().StopAllSounds();
  EXPECT_FALSE(instances[11]->IsReleased());
  EXPECT_TRUE(instances[12]->IsReleased());
}

TEST_F(DSoundInstanceTest, TheSweepDeletesReleasedInstancesAtMostOnceASecond) {
  // Two released: the search alone reuses the first slot, the sweep empties both.
  SoundInstance* a = Manager().GetSoundInstance(10);
  SoundInstance* b = Manager().GetSoundInstance(10);
  a->Release();
  b->Release();
  headless::advance_virtual_clock_ms(1000);
  // At 1000 ms the request only reuses slot 0, which held a, and b stays unswept in slot 1.
  ASSERT_NE(Manager().GetSoundInstance(10), nullptr);
  EXPECT_NE(Manager().mPlayingSounds[1], nullptr);
  Manager().mPlayingSounds[0]->Release();
  // One more millisecond lets the sweep run: it deletes both released instances, and the new
  // instance takes slot 0, leaving slot 1 empty.
  headless::advance_virtual_clock_ms(1);
  ASSERT_NE(Manager().GetSoundInstance(10), nullptr);
  EXPECT_NE(Manager().mPlayingSounds[0], nullptr);
  EXPECT_EQ(Manager().mPlayingSounds[1], nullptr);
}

// The injected fault makes one DuplicateSoundBuffer call fail with DSERR_ALLOCATED. The failure is
// logged by name, no message box appears and no instance is returned. The next request succeeds,
// and no slot is left holding an instance without a buffer.
TEST_F(DSoundInstanceTest, AFailedDuplicationIsLoggedAndGivesNoInstance) {
  std::string logged;
  process::set_debug_output_hook([&](const std::string& text) { logged += text; });
  faults::inject("DuplicateSoundBuffer", 1, std::uint32_t(DSERR_ALLOCATED));
  EXPECT_EQ(Manager().GetSoundInstance(10), nullptr);
  EXPECT_NE(logged.find("DSERR_ALLOCATED"), std::string::npos) << logged;
  EXPECT_TRUE(headless::message_box_log().empty());
  EXPECT_NE(Manager().GetSoundInstance(10), nullptr);
  for (DSoundInstance* slot : Manager().mPlayingSounds) {
    if (slot) {
      EXPECT_NE(slot->mSoundBuffer, nullptr);
    }
  }
}

// Id 11 was never loaded and id 256 is out of range, so neither gives an instance. Releasing id 10
// empties its buffer and clears its recorded name.
TEST_F(DSoundInstanceTest, AnIdWithoutASoundGivesNoInstance) {
  EXPECT_EQ(Manager().GetSoundInstance(11), nullptr);
  EXPECT_EQ(Manager().GetSoundInstance(256), nullptr);
  Manager().ReleaseSound(10);
  EXPECT_EQ(Manager().GetSoundInstance(10), nullptr);
  EXPECT_TRUE(Manager().mSourceFileNames[10].empty());
}

// A null window turns sound off. LoadSound still reports success for a file that does not exist,
// and the instance it hands out refuses to play and creates no device voice.
TEST_F(DSoundManagerTest, WithSoundOffLoadsSucceedAndInstancesPlayNothing) {
  DSoundManager& off = Manager(false);
  EXPECT_TRUE(off.LoadSound(1, "nothing/there"));
  SoundInstance* instance = off.GetSoundInstance(1);
  ASSERT_NE(instance, nullptr);
  EXPECT_FALSE(instance->Play(false, true));
  EXPECT_FALSE(instance->IsPlaying());
  EXPECT_TRUE(headless::audio_voices().empty());
}

// With no device present at construction, Initialized is false. The flag is set back before the
// test ends.
TEST_F(DSoundManagerTest, WithoutAnAudioDeviceSoundIsOff) {
  headless::set_audio_device_present(false);
  EXPECT_FALSE(Manager().Initialized());
  headless::set_audio_device_present(true);
}

// Master volume maps onto the system wave-out value over 0 to 65535. 0.5 becomes 32767 and reads
// back within 1e-4 of 0.5, while 65535 reads back as exactly 1.0.
TEST_F(DSoundManagerTest, MasterVolumeIsTheSystemMixersWaveOutVolume) {
  Manager().SetMasterVolume(0.5);
  std::uint16_t value = 0;
  ASSERT_TRUE(dsound::get_wave_out_volume(&value));
  EXPECT_EQ(value, 32767);
  EXPECT_NEAR(Manager().GetMasterVolume(), 0.5, 1e-4);
  dsound::set_wave_out_volume(65535);
  EXPECT_EQ(Manager().GetMasterVolume(), 1.0);
}

} // namespace
