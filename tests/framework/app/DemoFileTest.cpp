// Demo records as written and read back, the file's checks, and the outside
// sources answered from a demo.

#include <gtest/gtest.h>

#include "framework/app/AppBase.h"
#include "framework/app/HTTPTransfer.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/headless/desktop_control.h"
#include "platform/headless/faults.h"
#include "platform/headless/message_box_script.h"
#include "platform/headless/prompt_script.h"
#include "platform/headless/registry_control.h"
#include "platform/headless/window_control.h"
#include "platform/registry.h"
#include "platform/window.h"
#include "support/TempDir.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

namespace win = platform::window;
namespace hl = platform::headless;

// Emits v as four bytes, least significant first: 0x01020304 gives 04 03 02 01. The char cast
// keeps only the low eight bits of each shift.
std::string Le32(uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s.push_back(char(v >> (8 * i)));
  return s;
}

// A demo file's bytes: header, markers, length and stream.
std::string DemoBytes(const std::string& version, const std::vector<std::pair<std::string, int>>& markers,
                      int32_t length, const std::string& stream, uint32_t fileVersion = 2) {
  // The three leading fields are 32-bit little-endian words. fileVersion defaults to 2, which
  // decides below whether a marker block is written.
  std::string s = Le32(0x42BEEF78u) + Le32(fileVersion) + Le32(1234);
  // The version text's length takes two bytes, low byte first, so it is not limited to 255. A
  // 300-byte text gives 0x2C then 0x01.
  s.push_back(char(version.size()));
  s.push_back(char(version.size() >> 8));
  s += version;
  // Only versions above 1 carry a marker block; with version 1 the demo length follows the version
  // text directly.
  if (fileVersion > 1) {
    // The block is built in its own buffer so its byte count is known and can be written in front
    // of it: a count, then each name and update.
    Kit::Buffer block;
    block.WriteLong(uint32_t(markers.size()));
    for (const auto& [name, update] : markers) {
      block.WriteString(name);
      block.WriteLong(uint32_t(update));
    }
    // The block's length comes before its bytes. The damaged-file test expects a file cut inside
    // the block to be refused.
    s += Le32(uint32_t(block.GetDataLen()));
    s.append(reinterpret_cast<const char*>(block.GetData()), size_t(block.GetDataLen()));
  }
  // The demo length is stored as its 32-bit pattern; the stream follows with no length of its own
  // and runs to the end of the file.
  return s + Le32(uint32_t(length)) + stream;
}

// Copies GetDataLen bytes from GetData into a string, so streams can be compared with EXPECT_EQ
// and written out as demo files.
std::string Bytes(const Kit::Buffer& b) {
  return std::string(reinterpret_cast<const char*>(b.GetData()), size_t(b.GetDataLen()));
}

// One record header as read back: delta, form, code.
struct Header {
  // Updates since the previous record, in four bits, so at most 15. Longer gaps are split into
  // fillers, as the first test shows.
  uint32_t delta;
  // Set when the form bit read back is 1.
  bool isShort;
  // Read in one bit in the short form and five in the long form, so short headers can only carry
  // codes 0 and 1.
  uint32_t code;
  bool operator==(const Header& o) const {
    return delta == o.delta && isShort == o.isShort && code == o.code;
  }
};
// Reads in the order the recorder writes: 4 bits of delta, one form bit, then the code. A long
// header for code 9 written at the same update reads back as {0, false, 9}.
Header ReadHeader(Kit::Buffer& b) {
  Header h;
  h.delta = b.ReadBits(4, false);
  h.isShort = b.ReadBits(1, false) == 1;
  h.code = b.ReadBits(h.isShort ? 1 : 5, false);
  return h;
}

// An application that records or plays without a window.
class BareApp : public Kit::AppBase {
public:
  // The flags are set by hand because BareApp never runs Init or parses a command line; recording
  // and playing are driven directly by each test.
  BareApp() {
    mCmdLineParsed = true;
    mMouseIn = true;
  }
  // Logs each replayed message in order with both parameters, so a test can check exactly what
  // playback delivered and when.
  void DemoMessageReplayed(uint32_t message, win::WParam wparam, win::LParam lparam) override {
    replayed.push_back({message, wparam, lparam});
  }
  struct Msg {
    uint32_t message;
    win::WParam wparam;
    win::LParam lparam;
  };
  std::vector<Msg> replayed;
};

// Packs the position into lparam and sets nothing in wparam.
win::Message Mouse(uint32_t message, int x, int y) {
  win::Message m;
  m.message = message;
  m.lparam = win::pack_point(x, y);
  return m;
}

class DemoFile : public ::testing::Test {
protected:
  // Each test starts with no windows, no injected faults and its own registry file in the
  // temporary directory, so registry values don't carry between tests.
  DemoFile() {
    hl::reset_windows();
    platform::faults::clear();
    hl::use_registry_file(dir.file("registry"));
  }
  // Runs before the member dir is destroyed, so the registry file is detached while its directory
  // still exists.
  ~DemoFile() override { hl::use_registry_file(""); }
  // Plays a stream of records from update 0 in an application without a window.
  void Play(BareApp& app, const Kit::Buffer& stream, int32_t length = 100) {
    // The version text is the app's own, so OpenDemoFile passes the product check. There are no
    // markers, and the length defaults to 100.
    dir.write("play.dmo", DemoBytes(app.mProductVersion, {}, length, Bytes(stream)));
    app.mDemoFileName = dir.file("play.dmo");
    std::string error;
    // An ASSERT failure here only returns from Play, as gtest fatal failures do in helpers; the
    // calling test goes on.
    ASSERT_TRUE(app.OpenDemoFile(&error)) << error;
    // Set after opening because this helper, not OpenDemoFile, switches the app to playing.
    app.mPlayingDemo = true;
  }
  testsupport::TempDir dir;
};

TEST_F(DemoFile, ALongGapIsWrittenAsFillersAndTheRest) {
  BareApp app;
  app.mRecordingDemo = true;
  // At update 0 the header is long, with delta 0 and code 9.
  app.WriteDemoLongHeader(9);
  // A gap of 40 is written as 15 + 15 + 10: two long fillers with code 31, then code 9 with the
  // remaining 10.
  app.mUpdateCount = 40;
  app.WriteDemoLongHeader(9);
  app.mDemoBuffer.SeekFront();
  const std::vector<Header> expected = {{0, false, 9}, {15, false, 31}, {15, false, 31}, {10, false, 9}};
  for (const Header& h : expected) EXPECT_TRUE(h == ReadHeader(app.mDemoBuffer));
  // Under 8 bits left means only the rest of the last byte follows the fourth header.
  EXPECT_TRUE(app.mDemoBuffer.BitsLeft() < 8);
}

TEST_F(DemoFile, MovesAreRelativeBelow32AndAbsoluteFrom32) {
  BareApp app;
  app.mRecordingDemo = true;
  app.mDemoMouseX = 100;
  app.mDemoMouseY = 100;
  // From (100,100) the y step is -32, which is not below 32 in size. So the move is stored
  // absolute: long code 0, then x and y in 12 bits each.
  app.RecordDemoMessage(Mouse(win::wm_mousemove, 131, 68));  // (+31, -32)
  // Both steps are below 32 in size, so this is a short code 0 header with two signed 6-bit deltas
  // read back at 148-149.
  app.RecordDemoMessage(Mouse(win::wm_mousemove, 162, 37));  // (+31, -31)
  app.RecordDemoMessage(Mouse(win::wm_mousemove, 162, 37));  // unchanged: nothing
  // The press first emits a relative move from (162,37), which is (+8,+3). Then comes a short code
  // 1 header with a down bit and a signed 3-bit value.
  app.RecordDemoMessage(Mouse(win::wm_lbuttondown, 170, 40)); // move, then the press
  app.RecordDemoMessage(Mouse(win::wm_lbuttonup, 170, 40));
  Kit::Buffer& b = app.mDemoBuffer;
  b.SeekFront();
  EXPECT_TRUE((Header{0, false, 0}) == ReadHeader(b));
  EXPECT_EQ(131u, b.ReadBits(12, false));
  EXPECT_EQ(68u, b.ReadBits(12, false));
  EXPECT_TRUE((Header{0, true, 0}) == ReadHeader(b));
  EXPECT_EQ(31, int32_t(b.ReadBits(6, true)));
  EXPECT_EQ(-31, int32_t(b.ReadBits(6, true)));
  EXPECT_TRUE((Header{0, true, 0}) == ReadHeader(b));
  EXPECT_EQ(8, int32_t(b.ReadBits(6, true)));
  EXPECT_EQ(3, int32_t(b.ReadBits(6, true)));
  EXPECT_TRUE((Header{0, true, 1}) == ReadHeader(b));
  // The down bit is 1 for the press and 0 for the release at 157; the 3-bit value is 1 in both.
  EXPECT_EQ(1u, b.ReadBits(1, false));
  EXPECT_EQ(1, int32_t(b.ReadBits(3, true)));
  EXPECT_TRUE((Header{0, true, 1}) == ReadHeader(b));
  EXPECT_EQ(0u, b.ReadBits(1, false));
  EXPECT_EQ(1, int32_t(b.ReadBits(3, true)));
  EXPECT_LT(b.BitsLeft(), 8);
}

// A drag that left the window to the left or top replays there, not 4096
// pixels to the right.
TEST_F(DemoFile, AbsolutePositionsReplaySigned) {
  BareApp record;
  record.mRecordingDemo = true;
  // -5 and -40 are written in 12-bit fields. Read unsigned they would be 4091 and 4056, so the
  // replay must sign-extend them.
  record.RecordDemoMessage(Mouse(win::wm_mousemove, -5, 300));
  record.RecordDemoMessage(Mouse(win::wm_mousemove, 700, -40));
  BareApp app;
  Play(app, record.mDemoBuffer);
  app.ProcessDemoCommands();
  ASSERT_EQ(2u, app.replayed.size());
  EXPECT_EQ(win::pack_point(-5, 300), app.replayed[0].lparam);
  EXPECT_EQ(win::pack_point(700, -40), app.replayed[1].lparam);
  // Replaying an absolute move also sets the tracked pointer position.
  EXPECT_EQ(700, app.mDemoMouseX);
  EXPECT_EQ(-40, app.mDemoMouseY);
}

TEST_F(DemoFile, RecordsReplayAtTheirUpdates) {
  BareApp record;
  record.mRecordingDemo = true;
  // Both records are written at update 2, so the first header's delta is 2.
  record.mUpdateCount = 2;
  record.RecordDemoMessage(Mouse(win::wm_mousemove, 10, 12));
  record.RecordDemoMessage(Mouse(win::wm_rbuttondblclk, 10, 12));
  record.mUpdateCount = 20;
  win::Message wheel;
  wheel.message = win::wm_mousewheel;
  // The wheel amount is cast to 16 bits, keeping its two's-complement pattern, and shifted into
  // the high word. wheel_delta_of reads it back signed at 220.
  wheel.wparam = win::WParam(uint16_t(-3 * win::wheel_delta)) << 16;
  record.RecordDemoMessage(wheel);
  win::Message close;
  close.message = win::wm_close;
  record.RecordDemoMessage(close);

  BareApp app;
  Play(app, record.mDemoBuffer);
  // At update 0 nothing is due, because the first record waits for update 2.
  app.ProcessDemoCommands();
  EXPECT_TRUE(app.replayed.empty()); // nothing at update 0
  app.mUpdateCount = 2;
  app.ProcessDemoCommands();
  ASSERT_EQ(2u, app.replayed.size());
  EXPECT_EQ(win::wm_mousemove, app.replayed[0].message);
  EXPECT_EQ(win::wm_rbuttondblclk, app.replayed[1].message);
  // The replayed double click carries the right-button flag in wparam.
  EXPECT_EQ(win::WParam(win::mk_rbutton), app.replayed[1].wparam);
  // The next header is read and waits: a filler, as the gap is above 15.
  EXPECT_EQ(17, app.mDemoNextCmdUpdate);
  // RunUpdate returns true while the run goes on and advances the count by one, here from 2 to 3.
  EXPECT_TRUE(app.RunUpdate());
  EXPECT_EQ(3, app.mUpdateCount);
  // An update replays the records of its count first, right before it.
  app.mUpdateCount = 17;
  EXPECT_TRUE(app.RunUpdate());
  EXPECT_EQ(18, app.mUpdateCount);
  EXPECT_EQ(2u, app.replayed.size());
  // Reaching update 17 consumes the filler; the next header's delta of 3 puts the wheel and close
  // at 20.
  EXPECT_EQ(20, app.mDemoNextCmdUpdate);
  app.mUpdateCount = 20;
  // The close among them ends the run before the update.
  EXPECT_FALSE(app.RunUpdate());
  // The count stays at 20 because the update itself did not run.
  EXPECT_EQ(20, app.mUpdateCount);
  ASSERT_EQ(4u, app.replayed.size());
  EXPECT_EQ(win::wm_mousewheel, app.replayed[2].message);
  EXPECT_EQ(-3 * win::wheel_delta, win::wheel_delta_of(app.replayed[2].wparam));
  EXPECT_EQ(win::wm_close, app.replayed[3].message);
  EXPECT_TRUE(app.mShutdown);
}

// A close a layer above refused while recording is given back to that layer
// at its update; a close that went through still ends the run. After the
// last record the updates go on.
TEST_F(DemoFile, ARefusedCloseIsAskedAgainAndTheUpdatesGoOnAfterTheLastRecord) {
  struct RefusingApp : BareApp {
    // Keeps the update at which each refused close comes back, so the test can check 4 and 9.
    void DemoRefusedCloseReplayed() override { asked.push_back(mUpdateCount); }
    std::vector<int> asked;
  };
  BareApp record;
  record.mRecordingDemo = true;
  record.mDemoFileName = dir.file("refused.dmo");
  record.mUpdateCount = 4;
  record.RecordDemoRefusedClose();
  record.mUpdateCount = 9;
  record.RecordDemoRefusedClose();
  // The button-up is the last record, at update 9; the replay must deliver it and then keep
  // running.
  record.RecordDemoMessage(Mouse(win::wm_lbuttonup, 3, 3));

  RefusingApp app;
  Play(app, record.mDemoBuffer);
  // Twenty updates all return true: refused closes never shut the app, and running past the last
  // record is not an end.
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(app.RunUpdate()) << i;
  EXPECT_EQ(20, app.mUpdateCount);
  EXPECT_EQ((std::vector<int>{4, 9}), app.asked);
  EXPECT_FALSE(app.mShutdown);
  ASSERT_FALSE(app.replayed.empty());
  EXPECT_EQ(win::wm_lbuttonup, app.replayed.back().message);
}

// Written and read back through the file, markers included.
TEST_F(DemoFile, TheFileKeepsSeedMarkersLengthAndStream) {
  BareApp record;
  record.mRecordingDemo = true;
  // The seed must come back from the file, because the reader at 271 never sets it itself.
  record.mRandSeed = 0xC0FFEE;
  record.mProductVersion = "1.0.2";
  record.mDemoMarkerList = {{"start", 10}, {"boss", 500}};
  record.mDemoFileName = dir.file("kept.dmo");
  record.mUpdateCount = 3;
  record.RecordDemoMessage(Mouse(win::wm_mousemove, 1, 2));
  record.mUpdateCount = 777;
  // The length written is the current mUpdateCount, 777, which the reader returns as mDemoLength.
  record.WriteDemoFile();
  // No leftover .tmp file may be left beside the written file.
  EXPECT_FALSE(dir.exists("kept.dmo.tmp"));

  BareApp app;
  app.mProductVersion = "1.0.2";
  app.mDemoFileName = dir.file("kept.dmo");
  std::string error;
  ASSERT_TRUE(app.OpenDemoFile(&error)) << error;
  EXPECT_EQ(0xC0FFEEu, app.mRandSeed);
  EXPECT_EQ(777, app.mDemoLength);
  ASSERT_EQ(2u, app.mDemoMarkerList.size());
  // Markers keep their written order: the back one is the second one written.
  EXPECT_EQ("boss", app.mDemoMarkerList.back().first);
  EXPECT_EQ(500, app.mDemoMarkerList.back().second);
  // The stream is compared whole, byte for byte, after a round trip through the file.
  EXPECT_EQ(Bytes(record.mDemoBuffer), Bytes(app.mDemoBuffer));
}

TEST_F(DemoFile, DamagedFilesAreRefusedWithTheirTexts) {
  // With an empty version, byte 14 starts the marker-block length and byte 18 starts the block. So
  // a cut at 15 falls in that length and a cut at 20 falls inside the block.
  const std::string good = DemoBytes("", {{"m", 3}}, 50, std::string("\x05\x00\x00\x00\x00", 5));
  const std::string tooManyMarkers = [] {
    // The block length matches the bytes actually held. Only the count of 5 promises more than the
    // one name and update present.
    std::string s = Le32(0x42BEEF78u) + Le32(2) + Le32(1) + std::string(2, '\0');
    Kit::Buffer block;
    block.WriteLong(5);
    block.WriteString("only");
    block.WriteLong(1);
    s += Le32(uint32_t(block.GetDataLen())) + Bytes(block);
    return s + Le32(9) + std::string(8, '\0');
  }();
  const struct {
    const char* what;
    std::string bytes;
    std::string error;
  } cases[] = {
      {"empty", "", "Invalid demo file."},
      {"foreign", "GIF89a and so on, not a demo at all", "Invalid demo file."},
      {"header only", good.substr(0, 12), "Invalid demo file."},
      {"no marker length", good.substr(0, 15), "Invalid demo file."},
      {"marker block past the end", good.substr(0, 20), "Invalid demo file."},
      {"no stream", good.substr(0, good.size() - 5), "Invalid demo file."},
      {"demo length cut short", good.substr(0, good.size() - 7), "Invalid demo file."},
      {"more markers counted than held", tooManyMarkers, "Invalid demo file."},
      {"another product", DemoBytes("2.5", {}, 1, std::string(6, '\0')),
       "This demo file appears to be for '2.5'"},
      {"a text past the file", Le32(0x42BEEF78u) + Le32(2) + Le32(1) + "\xff\x7f" + "abc",
       "Invalid demo file."},
      // The whole text is compared: its first 255 bytes are not enough.
      {"a long text", DemoBytes(std::string(300, 'v'), {}, 1, std::string(6, '\0')),
       "This demo file appears to be for '" + std::string(300, 'v') + "'"},
  };
  // Each case writes bad.dmo again and uses a fresh app, so nothing carries over. The error text
  // must match exactly.
  for (const auto& c : cases) {
    dir.write("bad.dmo", c.bytes);
    BareApp app;
    app.mDemoFileName = dir.file("bad.dmo");
    std::string error;
    EXPECT_FALSE(app.OpenDemoFile(&error)) << c.what;
    EXPECT_EQ(c.error, error) << c.what;
  }
  dir.write("good.dmo", good);
  BareApp app;
  app.mDemoFileName = dir.file("good.dmo");
  std::string error;
  EXPECT_TRUE(app.OpenDemoFile(&error)) << error;

  BareApp missing;
  missing.mDemoFileName = dir.file("nowhere.dmo");
  // A missing file gets its own text, naming the full path that was tried.
  EXPECT_FALSE(missing.OpenDemoFile(&error));
  EXPECT_EQ("Demo file not found: " + dir.file("nowhere.dmo"), error);
}

// A version text above 255 bytes is read whole, so the rest of the header
// stays in place.
TEST_F(DemoFile, ALongVersionTextKeepsTheHeaderInPlace) {
  BareApp record;
  record.mRecordingDemo = true;
  // 300 bytes do not fit in one byte. If the length were read short, the marker block and demo
  // length would be read from the wrong place.
  record.mProductVersion = std::string(300, 'v');
  record.mDemoMarkerList = {{"late", 42}};
  record.mDemoFileName = dir.file("long.dmo");
  record.mUpdateCount = 5;
  record.WriteDemoLongHeader(9);
  record.WriteDemoFile();
  BareApp app;
  app.mProductVersion = std::string(300, 'v');
  app.mDemoFileName = dir.file("long.dmo");
  std::string error;
  ASSERT_TRUE(app.OpenDemoFile(&error)) << error;
  ASSERT_EQ(1u, app.mDemoMarkerList.size());
  EXPECT_EQ(42, app.mDemoMarkerList.front().second);
  EXPECT_EQ(5, app.mDemoLength);
}

// A registry value read while recording comes back from the demo, even
// after the registry changed; a value larger than the caller's buffer is
// refused and its record still consumed.
TEST_F(DemoFile, RegistryReadsAndWritesReplayFromTheDemo) {
  BareApp record;
  record.mRegKey = "DemoFileTest";
  // This write happens before mRecordingDemo is set, so it only seeds the registry.
  ASSERT_TRUE(record.RegistryWriteString("Name", "recorded name"));
  record.mRecordingDemo = true;
  char text[64] = {};
  uint32_t type = 0, length = sizeof text;
  // Each read made while recording is stored with its outcome, in call order, for the replay to
  // return.
  ASSERT_TRUE(record.RegistryRead("Name", &type, text, &length));
  length = 4;
  EXPECT_FALSE(record.RegistryRead("Name", &type, text, &length)); // too small: not found
  length = sizeof text;
  EXPECT_TRUE(record.RegistryRead("Name", &type, text, &length));
  EXPECT_TRUE(record.RegistryWriteInteger("Count", 7));
  length = sizeof text;
  EXPECT_FALSE(record.RegistryRead("Missing", &type, text, &length));

  // Changed after recording; the replay must still answer "recorded name".
  ASSERT_TRUE(record.RegistryWriteString("Name", "changed since"));
  BareApp app;
  app.mRegKey = "DemoFileTest";
  Play(app, record.mDemoBuffer);
  char out[64] = {};
  type = 0, length = sizeof out;
  ASSERT_TRUE(app.RegistryRead("Name", &type, out, &length));
  EXPECT_EQ(platform::registry::reg_sz, type);
  EXPECT_EQ("recorded name", std::string(out, length));
  // Recorded as missing; the replay's small buffer is refused and not overrun.
  char small[4] = {'#', '#', '#', '#'};
  length = sizeof small;
  // The second read was recorded as missing, so the replay answers false even though the buffer is
  // large enough for nothing.
  EXPECT_FALSE(app.RegistryRead("Name", &type, small, &length));
  // Recorded whole, replayed into a buffer too small for it: refused.
  length = 4;
  EXPECT_FALSE(app.RegistryRead("Name", &type, small, &length));
  // The reported length is the recorded size: "recorded name" is 13 bytes.
  EXPECT_EQ(13u, length);
  EXPECT_EQ(std::string(4, '#'), std::string(small, 4));
  // The write replays the recorded result, true.
  EXPECT_TRUE(app.RegistryWriteInteger("Count", 1));
  length = sizeof out;
  EXPECT_FALSE(app.RegistryRead("Missing", &type, out, &length));
  // Each record was consumed by a matching call in order, so the stream is still live.
  EXPECT_FALSE(app.mDemoStreamEnded);
}

TEST_F(DemoFile, FileClipboardSyncAndTransferReplayWithoutTheirSources) {
  dir.write("data.bin", std::string("\x01\x02\x03", 3));
  BareApp record;
  record.mRecordingDemo = true;
  Kit::Buffer file;
  ASSERT_TRUE(record.ReadBufferFromFile(dir.file("data.bin"), file));
  EXPECT_FALSE(record.ReadBufferFromFile(dir.file("absent.bin"), file));
  EXPECT_TRUE(record.ReadBufferFromFile(dir.file("data.bin"), file, true)); // not recorded
  bool verdict = true;
  record.SyncDemoBool(verdict);
  std::string words = "recorded words";
  record.SyncDemoString(words);
  // The value is wider than 32 bits, to check that the whole long survives the record.
  long seed = 0x7FFFFFFF12345678L;
  record.SyncDemoLong(seed);
  // The transfer's record as a recording writes it, without a server.
  record.WriteDemoLongHeader(17);
  // The transfer record holds id 1, then the result byte, then the reply body.
  record.mDemoBuffer.WriteLong(1);
  record.mDemoBuffer.WriteByte(Kit::TransferDone);
  record.mDemoBuffer.WriteString("reply body");

  // The file changes after recording; the replay must return the recorded bytes.
  dir.write("data.bin", "changed");
  BareApp app;
  Play(app, record.mDemoBuffer);
  ASSERT_TRUE(app.ReadBufferFromFile(dir.file("data.bin"), file));
  EXPECT_EQ(std::string("\x01\x02\x03", 3), Bytes(file));
  // The recorded failure replays as a failure.
  EXPECT_FALSE(app.ReadBufferFromFile(dir.file("absent.bin"), file));
  bool replayedVerdict = false;
  app.SyncDemoBool(replayedVerdict);
  EXPECT_TRUE(replayedVerdict);
  std::string replayedWords = "other";
  app.SyncDemoString(replayedWords);
  EXPECT_EQ("recorded words", replayedWords);
  long replayedSeed = 1;
  app.SyncDemoLong(replayedSeed);
  EXPECT_EQ(0x7FFFFFFF12345678L, replayedSeed);
  // Restarting ids gives the next transfer id 1, matching the record, so its result comes from the
  // demo.
  Kit::HTTPTransfer::RestartIds();
  Kit::HTTPTransfer transfer; // id 1, as in the record
  EXPECT_EQ(Kit::TransferDone, transfer.GetResult());
  EXPECT_EQ("reply body", transfer.GetContent());
  EXPECT_FALSE(app.mDemoStreamEnded);
}

// A record whose length runs past the stream, or a reader that finds
// another record, ends the replay there instead of reading on.
TEST_F(DemoFile, ADamagedRecordEndsTheReplay) {
  Kit::Buffer stream;
  stream.WriteBits(0, 4);
  stream.WriteBits(0, 1);
  stream.WriteBits(18, 5);
  // Long code 18 followed by a length far beyond the single byte that remains.
  stream.WriteLong(0x7FFFFFFF); // far more than follows
  stream.WriteByte(1);
  BareApp app;
  Play(app, stream);
  std::string value = "kept";
  // The record's length runs past the stream, so the replay ends and the string keeps its value.
  app.SyncDemoString(value);
  EXPECT_TRUE(app.mDemoStreamEnded);
  EXPECT_EQ("kept", value);

  BareApp other;
  Kit::Buffer keys;
  // This record, long code 3 followed by a byte, is not the one the registry read looks for. The
  // read fails and the replay stops there.
  keys.WriteBits(0, 4);
  keys.WriteBits(0, 1);
  keys.WriteBits(3, 5);
  keys.WriteBits('K', 8);
  Play(other, keys);
  uint32_t type = 0, length = 4;
  other.mRegKey = "DemoFileTest";
  char data[4];
  EXPECT_FALSE(other.RegistryRead("Any", &type, data, &length));
  EXPECT_TRUE(other.mDemoStreamEnded);
  // Once the stream has ended, processing replays nothing further.
  other.ProcessDemoCommands();
  EXPECT_TRUE(other.replayed.empty());
}

TEST_F(DemoFile, PlaybackKeysSteerTheReplay) {
  BareApp app;
  app.mPlayingDemo = true;
  app.mFrameTime = 10;
  app.mDemoLength = 60000; // ten minutes
  app.mUpdateCount = 100;
  const struct {
    char key;
    int32_t target;
  } jumps[] = {{'0', 60000}, {'4', 48000}, {'5', 51000}, {'6', 54000},
               {'7', 57000}, {'8', 59000}, {'9', 59500}, {'n', 101}, {'N', 101}};
  for (const auto& j : jumps) {
    app.mFastForwardToUpdateNum = 0;
    EXPECT_TRUE(app.DemoPlaybackKey(j.key));
    EXPECT_EQ(j.target, app.mFastForwardToUpdateNum) << j.key;
  }
  // The 'n' keys also turn on single-step mode.
  EXPECT_TRUE(app.mFastForwardStep);
  app.DemoPlaybackKey('+');
  // From 1.0, '+' gives 1.5, '-' brings it back, and '=' restores 1.0.
  EXPECT_DOUBLE_EQ(1.5, app.mUpdateMultiplier);
  app.DemoPlaybackKey('-');
  EXPECT_DOUBLE_EQ(1.0, app.mUpdateMultiplier);
  app.DemoPlaybackKey('+');
  app.DemoPlaybackKey('=');
  EXPECT_DOUBLE_EQ(1.0, app.mUpdateMultiplier);
  app.DemoPlaybackKey('p');
  EXPECT_TRUE(app.mPaused);
  app.DemoPlaybackKey('P');
  EXPECT_FALSE(app.mPaused);
  app.DemoPlaybackKey('M');
  EXPECT_TRUE(app.mFastForwardToMarker);
  app.mMusicVolume = 0.5;
  app.mSfxVolume = 0.25;
  // 's' silences both volumes, and 'S' brings back the levels set before.
  app.DemoPlaybackKey('s');
  EXPECT_EQ(0.0, app.GetMusicVolume());
  EXPECT_EQ(0.0, app.GetSfxVolume());
  app.DemoPlaybackKey('S');
  EXPECT_EQ(0.5, app.GetMusicVolume());
  EXPECT_EQ(0.25, app.GetSfxVolume());
  // Any other key is not handled and returns false.
  EXPECT_FALSE(app.DemoPlaybackKey('x'));
}

TEST_F(DemoFile, MarkerListAndJumpDialog) {
  BareApp app;
  app.mPlayingDemo = true;
  app.mRegKey = "DemoFileTest";
  app.mFrameTime = 10;
  app.mDemoLength = 400000;
  app.mUpdateCount = 1000;
  // "past" lies before the current update 1000, so the list shows only the later two.
  app.mDemoMarkerList = {{"past", 500}, {"boss", 40000}, {"end", 399000}};
  hl::clear_prompt_log();
  hl::script_prompt_answers({hl::PromptAnswer::choose(0)});
  app.ShowDemoMarkerList();
  auto log = hl::prompt_log();
  ASSERT_EQ(1u, log.size());
  EXPECT_EQ("Marker List", log[0].caption);
  // Time before the end: 360000 updates of 10 ms is one hour.
  EXPECT_EQ((std::vector<std::string>{"boss (01:00:00)", "end (00:00:10)"}), log[0].items);
  // Choice 0 is the first listed, "boss", so it becomes the target.
  EXPECT_EQ(40000, app.mFastForwardToUpdateNum);

  hl::clear_prompt_log();
  hl::script_prompt_answers({hl::PromptAnswer::enter("1:30")});
  app.ShowDemoJumpDialog();
  // The answer "1:30" yields a target 9100 updates, 91 seconds of 100 updates, before the end.
  EXPECT_EQ(400000 - 91 * 100, app.mFastForwardToUpdateNum);
  // The text is kept for the next time.
  hl::script_prompt_answers({hl::PromptAnswer::cancel()});
  // Set to 7 so the test can show that cancelling leaves the target as it was.
  app.mFastForwardToUpdateNum = 7;
  app.ShowDemoJumpDialog();
  log = hl::prompt_log();
  ASSERT_EQ(2u, log.size());
  EXPECT_EQ("Jump To Time", log[1].caption);
  // The prompt opens with the text entered the previous time.
  EXPECT_EQ("1:30", log[1].text);
  EXPECT_EQ(7, app.mFastForwardToUpdateNum);
}

class DemoStart : public DemoFile {
protected:
  // Gives the headless desktop a 1024x768 mode at 60 Hz for the windowed start, and resets it
  // afterwards.
  DemoStart() { hl::set_desktop_mode(platform::desktop::mode_xrgb8888(1024, 768, 60)); }
  ~DemoStart() override { hl::reset_desktop_mode(); }
};
using DemoStartDeathTest = DemoStart;

class PlayApp : public Kit::AppBase {
public:
  explicit PlayApp(const std::string& file) {
    // Adds the running test's name to the product name, so each test gets its own.
    mProdName = "DemoStart" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name());
    mCmdLineParsed = true;
    HandleCommandLineParam("-play", "");
    HandleCommandLineParam("-demofile", file);
  }
  // Reports success without changing the working directory.
  bool ChangeDirHook(const std::string&) override { return true; }
};

// The open fails, or the first record after the window is not the screen
// mode: the run ends with the text and exit code 1.
TEST_F(DemoStartDeathTest, AFileThatCannotBePlayedEndsTheRun) {
  // Long code 3 with a byte and a long: a first record that is not the screen mode.
  Kit::Buffer notScreenMode;
  notScreenMode.WriteBits(0, 4);
  notScreenMode.WriteBits(0, 1);
  notScreenMode.WriteBits(3, 5);
  notScreenMode.WriteBits('K', 8);
  notScreenMode.WriteLong(0);
  dir.write("keys.dmo", DemoBytes("", {}, 10, Bytes(notScreenMode)));
  // Written with version "9.9", which differs from the app's own, so the product check fails.
  dir.write("other.dmo", DemoBytes("9.9", {}, 10, std::string(8, '\0')));
  const struct {
    std::string file;
    std::string message;
  } cases[] = {
      {dir.file("none.dmo"), "\\[FATAL ERROR\\] Demo file not found: .*none\\.dmo"},
      {dir.file("other.dmo"), "\\[FATAL ERROR\\] This demo file appears to be for '9\\.9'"},
      {dir.file("keys.dmo"), "\\[FATAL ERROR\\] Invalid demo file\\."},
  };
  for (const auto& c : cases) {
    // Each case runs in a child process that must exit with code 1. Its stderr is matched against
    // the case's pattern.
    EXPECT_EXIT(
        {
          hl::set_message_box_hook([](const hl::MessageBoxRecord& box) {
            // Prints each message box as "[caption] text" on stderr, where the death test's regex
            // can see it.
            std::fprintf(stderr, "[%s] %s\n", box.caption.c_str(), box.text.c_str());
          });
          PlayApp app(c.file);
          app.Init();
        },
        ::testing::ExitedWithCode(1), c.message)
        << c.file;
  }
}

} // namespace
