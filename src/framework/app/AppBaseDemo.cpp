// Demo recording and playback: the file, the command stream, replaying input
// and outside sources, and the playback keys.
#include "framework/app/AppBase.h"

#include "framework/app/MTRand.h"
#include "framework/app/StringUtils.h"
#include "framework/graphics/DDInterface.h"
#include "framework/sound/SoundManager.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/crt.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/prompt.h"
#include "platform/registry.h"
#include "platform/time.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace Kit {

namespace {

namespace win = platform::window;

// The header starts with this magic and a version number. Version 2 adds the marker block, which
// OpenDemoFile reads only when the version is above 1.
constexpr uint32_t kDemoMagic = 0x42BEEF78u;
constexpr uint32_t kDemoVersion = 2;

// Long-form record codes.
enum : uint32_t {
  // Each code travels in a 5-bit field after a long-record flag of 0, so every value must stay
  // below 32. The numbers are the file format, not the order of the list.
  kAbsMove = 0,
  kActive = 1,
  kMinimized = 2,
  kKeyDown = 3,
  kKeyUp = 4,
  kChar = 5,
  kClose = 6,
  kMouseEnter = 7,
  kMouseExit = 8,
  kLoadingDone = 9,
  kCloseRefused = 10, // a user's close a layer above refused
  kRegistryRead = 11,
  kSysChar = 13, // a character typed under Alt
  kRegistryWrite = 12,
  kFileRead = 15,
  kHttp = 17,
  kSync = 18,
  kWheel = 21,
  kScreenMode = 23,
  // A long record with no payload. WriteDemoTimeStamp uses it to carry gaps longer than a 4-bit
  // stamp can hold, and replay ignores it.
  kFiller = 31,
};

// Lets File close the stream on every return path of OpenDemoFile, and before the temporary is
// checked in WriteDemoFile.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// True only when every requested byte was read; a short read at end of file counts as failure.
bool ReadExact(std::FILE* file, void* out, std::size_t size) {
  return std::fread(out, 1, size, file) == size;
}

// Little-endian: bytes 01 02 03 04 give 0x04030201.
uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The inverse of Le32: low byte first.
void PutLe32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

// A 12-bit field as a signed coordinate: windows are far narrower than 2048,
// and a drag beyond the left or top edge must replay there.
int32_t SignExtend12(uint32_t v) { return (v & 0x800) ? int32_t(v) - 0x1000 : int32_t(v); }

} // namespace

// ---- the file

bool AppBase::OpenDemoFile(std::string* error) {
  // Read in order: magic, version, seed, a 2-byte text length and the text, then (version above 1)
  // a 4-byte marker-block length and the block, a 4-byte update count, and the command stream to
  // end of file. No member changes until every part has checked out.
  const std::string invalid = "Invalid demo file.";
  File file(platform::crt::fopen(mDemoFileName, "rb"));
  if (!file) {
    *error = "Demo file not found: " + mDemoFileName;
    return false;
  }
  std::fseek(file.get(), 0, SEEK_END);
  const long size = std::ftell(file.get());
  std::fseek(file.get(), 0, SEEK_SET);
  uint8_t head[12];
  // 14 is the 12 header bytes plus the 2-byte text length, the smallest file that can hold them.
  if (size < 14 || !ReadExact(file.get(), head, sizeof head) || Le32(head) != kDemoMagic) {
    *error = invalid;
    return false;
  }
  const uint32_t version = Le32(head + 4);
  const uint32_t seed = Le32(head + 8);
  uint8_t lengthBytes[2];
  if (!ReadExact(file.get(), lengthBytes, 2)) {
    *error = invalid;
    return false;
  }
  const long textLength = lengthBytes[0] | lengthBytes[1] << 8;
  // The whole text is read and compared, whatever its length.
  if (textLength > size - 14) {
    *error = invalid;
    return false;
  }
  std::string text(static_cast<std::size_t>(textLength), '\0');
  if (textLength > 0 && !ReadExact(file.get(), text.data(), text.size())) {
    *error = invalid;
    return false;
  }
  // The text must equal mProductVersion exactly. A recording made under any other text is refused,
  // and that text appears in the message.
  if (text != mProductVersion) {
    *error = "This demo file appears to be for '" + text + "'";
    return false;
  }
  long remaining = size - std::ftell(file.get());
  std::list<std::pair<std::string, int32_t>> markers;
  if (version > 1) {
    uint8_t m[4];
    if (remaining < 4 || !ReadExact(file.get(), m, 4)) {
      *error = invalid;
      return false;
    }
    remaining -= 4;
    const uint32_t blockLength = Le32(m);
    if (blockLength >= static_cast<uint32_t>(remaining)) {
      *error = invalid;
      return false;
    }
    std::vector<uint8_t> block(blockLength);
    if (blockLength > 0 && !ReadExact(file.get(), block.data(), block.size())) {
      *error = invalid;
      return false;
    }
    remaining -= static_cast<long>(blockLength);
    Buffer markerBuffer;
    markerBuffer.SetData(block.data(), static_cast<int>(block.size()));
    const uint32_t count = markerBuffer.ReadLong();
    // Each marker takes at least 6 bytes: a count past that cannot be met.
    for (uint32_t i = 0; i < count && !markerBuffer.AtEnd(); ++i) {
      std::string name = markerBuffer.ReadString();
      // A name read without 32 bits left for its update stops the loop. The shortfall then fails
      // the whole file at the count check.
      if (markerBuffer.BitsLeft() < 32) break;
      markers.emplace_back(std::move(name), static_cast<int32_t>(markerBuffer.ReadLong()));
    }
    if (markers.size() < count) {
      *error = invalid;
      return false;
    }
  }
  uint8_t lengthField[4];
  if (remaining < 5 || !ReadExact(file.get(), lengthField, 4)) {
    *error = invalid;
    return false;
  }
  // The command stream is everything after the update count up to end of file.
  std::vector<uint8_t> stream(static_cast<std::size_t>(remaining - 4));
  if (!ReadExact(file.get(), stream.data(), stream.size())) {
    *error = invalid;
    return false;
  }
  // The recorded seed is kept and reseeds the generator, so random draws during replay follow the
  // recording's.
  mRandSeed = seed;
  SRand(seed);
  mDemoLength = static_cast<int32_t>(Le32(lengthField));
  mDemoMarkerList = std::move(markers);
  mDemoBuffer.Clear();
  mDemoBuffer.SetData(stream.data(), static_cast<int>(stream.size()));
  mDemoBuffer.SeekFront();
  // Forces ReadDemoCommandHeader to read a header first, with stamps counted from update 0 as the
  // recorder counted them.
  mDemoNeedsCommand = true;
  mDemoNextCmdUpdate = 0;
  mDemoStreamEnded = false;
  return true;
}

// Writes the layout OpenDemoFile reads, with version 2. Nothing is written unless a recording is
// under way.
void AppBase::WriteDemoFile() {
  if (!mRecordingDemo) return;
  std::string bytes;
  PutLe32(bytes, kDemoMagic);
  PutLe32(bytes, kDemoVersion);
  PutLe32(bytes, mRandSeed);
  // Cut to 65535 bytes so its length fits the 2-byte field.
  const std::string text = mProductVersion.substr(0, 0xFFFF);
  bytes.push_back(static_cast<char>(text.size()));
  bytes.push_back(static_cast<char>(text.size() >> 8));
  bytes += text;
  Buffer markers;
  // The marker block is a count, then a name and an update number for each marker.
  markers.WriteLong(static_cast<uint32_t>(mDemoMarkerList.size()));
  for (const auto& [name, update] : mDemoMarkerList) {
    markers.WriteString(name);
    markers.WriteLong(static_cast<uint32_t>(update));
  }
  PutLe32(bytes, static_cast<uint32_t>(markers.GetDataLen()));
  bytes.append(reinterpret_cast<const char*>(markers.GetData()),
               static_cast<std::size_t>(markers.GetDataLen()));
  // The current update count becomes mDemoLength when the file is replayed.
  PutLe32(bytes, static_cast<uint32_t>(mUpdateCount));
  if (mDemoBuffer.GetDataLen() > 0)
    bytes.append(reinterpret_cast<const char*>(mDemoBuffer.GetData()),
                 static_cast<std::size_t>(mDemoBuffer.GetDataLen()));

  // Beside the target first, so a failed write never leaves half a demo.
  const std::string temporary = platform::files::temporary_beside(mDemoFileName);
  // Failures go to debug output only; nothing leaves this function to report them.
  auto tell = [this](const std::string& why) {
    platform::process::debug_output("Failed to write demo " + mDemoFileName + ": " + why + "\r\n");
  };
  File file(platform::crt::fopen(temporary, "w+b"));
  // What holds the temporary's name (a FIFO, say) is not ours to remove.
  if (!file) return tell(platform::files::format_message(platform::files::last_error()));
  // Counts as written only if every byte went out and the flush succeeded.
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size() &&
                       std::fflush(file.get()) == 0;
  // Closed before it is checked and moved, so the temporary is not left open whichever way the
  // function leaves.
  file.reset();
  if (!written) {
    platform::files::delete_file(temporary.c_str());
    return tell("it could not be written whole");
  }
  if (!platform::files::replace_file(temporary.c_str(), mDemoFileName.c_str())) {
    // The error text is taken before the delete, which could otherwise replace the last error.
    const std::string why = platform::files::format_message(platform::files::last_error());
    platform::files::delete_file(temporary.c_str());
    tell(why);
  }
}

// ---- the command stream

void AppBase::WriteDemoTimeStamp() {
  int32_t delta = mUpdateCount - mDemoNextCmdUpdate;
  // Each gap longer than 15 updates is paid off with a filler record worth 15. A delta of 40
  // writes two fillers, 40→25→10, and stamps the real record with 10. A negative delta is written
  // as 0.
  while (delta > 15) {
    mDemoBuffer.WriteBits(15, 4);
    mDemoBuffer.WriteBits(0, 1);
    mDemoBuffer.WriteBits(kFiller, 5);
    delta -= 15;
  }
  mDemoBuffer.WriteBits(static_cast<uint32_t>(delta < 0 ? 0 : delta), 4);
  mDemoNextCmdUpdate = mUpdateCount;
}

void AppBase::WriteDemoLongHeader(uint32_t code) {
  WriteDemoTimeStamp();
  // Long header: stamp, a 0 flag, then the 5-bit code. A short header is the stamp, a 1 flag and a
  // 1-bit number.
  mDemoBuffer.WriteBits(0, 1);
  mDemoBuffer.WriteBits(code, 5);
}

bool AppBase::ReadDemoCommandHeader() {
  // A new header is read only after the previous record was consumed. The return says whether the
  // pending record is due at this update.
  if (mDemoNeedsCommand && !mDemoStreamEnded) {
    // A header cut short by the end (the last byte's padding) ends the stream.
    if (mDemoBuffer.BitsLeft() < 6) {
      mDemoStreamEnded = true;
      return mUpdateCount == mDemoNextCmdUpdate;
    }
    const int64_t start = mDemoBuffer.GetReadBitPos();
    const uint32_t delta = mDemoBuffer.ReadBits(4, false);
    const bool isShort = mDemoBuffer.ReadBits(1, false) == 1;
    // A long header whose 5-bit code does not fit is rewound to its start before the stream is
    // marked ended.
    if (!isShort && mDemoBuffer.BitsLeft() < 5) {
      mDemoBuffer.SetReadBitPos(start);
      mDemoStreamEnded = true;
      return mUpdateCount == mDemoNextCmdUpdate;
    }
    mDemoCmdNum = mDemoBuffer.ReadBits(isShort ? 1 : 5, false);
    mDemoIsShortCmd = isShort;
    // Deltas accumulate from the previous record's update, the same base the recorder advanced in
    // WriteDemoTimeStamp.
    mDemoNextCmdUpdate += static_cast<int32_t>(delta);
    mDemoNeedsCommand = false;
  }
  return mUpdateCount == mDemoNextCmdUpdate;
}

void AppBase::EndDemoReplay(const std::string& why) {
  // Only the first reason is logged. After it, ProcessDemoCommands and ReadDemoRecordOf read
  // nothing more.
  if (mDemoStreamEnded) return;
  mDemoStreamEnded = true;
  mDemoNeedsCommand = false;
  platform::process::debug_output(
      StrFormat("Demo replay ends at update %d: ", mUpdateCount) + why + "\r\n");
}

// Outside sources call this while replaying a value. It demands that the next record be this long
// code and due now. Anything else ends the replay rather than feeding a wrong record onward. The
// caller reads the payload.
bool AppBase::ReadDemoRecordOf(uint32_t code) {
  if (mDemoStreamEnded) return false;
  const bool due = ReadDemoCommandHeader();
  if (mDemoStreamEnded) {
    EndDemoReplay("the stream ended before a recorded answer");
    return false;
  }
  if (!due || mDemoIsShortCmd || mDemoCmdNum != code) {
    EndDemoReplay(StrFormat("record %u was asked for, record %u%s at update %d found", code,
                            mDemoCmdNum, mDemoIsShortCmd ? " (short)" : "", mDemoNextCmdUpdate));
    return false;
  }
  mDemoNeedsCommand = true;
  return true;
}

void AppBase::ProcessDemoCommands() {
  if (!mPlayingDemo || mShutdown) return;
  namespace w = platform::window;
  // Runs every record due at the current update and stops at the first one stamped for a later
  // update.
  while (!mShutdown && !mDemoStreamEnded && mUpdateCount == mDemoNextCmdUpdate) {
    if (!ReadDemoCommandHeader() || mDemoStreamEnded) return;
    // Marked consumed before the payload is read, so the next pass reads a fresh header.
    mDemoNeedsCommand = true;
    // Checks that the payload's bits are all present; a cut-short record ends the replay.
    auto need = [&](int64_t bits) {
      if (mDemoBuffer.BitsLeft() >= bits) return true;
      EndDemoReplay(StrFormat("record %u is cut short", mDemoCmdNum));
      return false;
    };
    auto mouseAt = [&]() { return w::pack_point(mDemoMouseX, mDemoMouseY); };
    // The MK_ flags a live mouse message would carry.
    auto mouseFlags = [&]() {
      return static_cast<w::WParam>(mDemoButtonsHeld |
                                    (mDemoKeyHeld[w::vk_shift] ? uint32_t(w::mk_shift) : 0u) |
                                    (mDemoKeyHeld[w::vk_control] ? uint32_t(w::mk_control) : 0u));
    };
    auto replayMove = [&]() {
      // The next frame draws a software cursor there, as the recorded one did.
      if (mDDInterface != nullptr) {
        mDDInterface->mCursorX = mDemoMouseX.load();
        mDDInterface->mCursorY = mDemoMouseY.load();
      }
      mWidgetManager->MouseMove(mDemoMouseX, mDemoMouseY);
      DemoMessageReplayed(w::wm_mousemove, mouseFlags(), mouseAt());
    };
    if (mDemoIsShortCmd) {
      // Short record 0 is a relative move of two signed 6-bit steps. The recorder writes it only
      // for steps within -31..31.
      if (mDemoCmdNum == 0) {
        if (!need(12)) return;
        const int32_t dx = static_cast<int32_t>(mDemoBuffer.ReadBits(6, true));
        const int32_t dy = static_cast<int32_t>(mDemoBuffer.ReadBits(6, true));
        mDemoMouseX += dx;
        mDemoMouseY += dy;
        replayMove();
      } else {
        if (!need(4)) return;
        // Short record 1 is a button: a down bit and a signed 3-bit code, where 1 is left, 2 left
        // double, -1 right, -2 right double and 3 middle. A double click's release replays as a
        // plain button up.
        const bool down = mDemoBuffer.ReadBits(1, false) == 1;
        const int32_t button = static_cast<int32_t>(mDemoBuffer.ReadBits(3, true));
        uint32_t message = 0, bit = 0;
        switch (button) {
          case 1: message = down ? w::wm_lbuttondown : w::wm_lbuttonup, bit = w::mk_lbutton; break;
          case 2: message = down ? w::wm_lbuttondblclk : w::wm_lbuttonup, bit = w::mk_lbutton; break;
          case -1: message = down ? w::wm_rbuttondown : w::wm_rbuttonup, bit = w::mk_rbutton; break;
          case -2: message = down ? w::wm_rbuttondblclk : w::wm_rbuttonup, bit = w::mk_rbutton; break;
          case 3: message = down ? w::wm_mbuttondown : w::wm_mbuttonup, bit = w::mk_mbutton; break;
          default: break;
        }
        if (down)
          mWidgetManager->MouseDown(mDemoMouseX, mDemoMouseY, button);
        else
          mWidgetManager->MouseUp(mDemoMouseX, mDemoMouseY, button);
        // Other codes still reach the widget manager but produce no message and leave the held
        // buttons alone.
        if (message != 0) {
          mDemoButtonsHeld = down ? (mDemoButtonsHeld | bit) : (mDemoButtonsHeld & ~bit);
          DemoMessageReplayed(message, mouseFlags(), mouseAt());
        }
      }
      continue;
    }
    switch (mDemoCmdNum) {
      case kAbsMove:
        if (!need(24)) return;
        // 12 bits with the sign restored: a left-edge drag to x=-2 was written as 0xFFE and reads
        // back as -2.
        mDemoMouseX = SignExtend12(mDemoBuffer.ReadBits(12, false));
        mDemoMouseY = SignExtend12(mDemoBuffer.ReadBits(12, false));
        replayMove();
        break;
      case kActive:
        if (!need(1)) return;
        mActive = mDemoBuffer.ReadBits(1, false) == 1;
        UpdateActiveState();
        // Regaining activation in full screen repaints everything.
        if (mActive && !mIsWindowed) mWidgetManager->MarkAllDirty();
        if (mIsOpeningURL && !mActive) URLOpenSucceeded(mOpeningURL);
        DemoMessageReplayed(w::wm_activateapp, mActive ? 1 : 0, 0);
        break;
      case kMinimized: {
        if (!need(8)) return;
        const bool minimized = mDemoBuffer.ReadBool();
        if (!mShutdown && minimized != mMinimized) {
          mMinimized = minimized;
          if (minimized) {
            Mute(true);
          } else {
            Unmute(true);
            mWidgetManager->MarkAllDirty();
          }
        }
        UpdateActiveState();
        DemoMessageReplayed(w::wm_size, minimized ? w::size_minimized : w::size_restored,
                            w::pack_point(mWidth, mHeight));
        break;
      }
      case kKeyDown:
      case kKeyUp: {
        if (!need(8)) return;
        const int key = static_cast<int>(mDemoBuffer.ReadBits(8, false));
        const bool down = mDemoCmdNum == kKeyDown;
        if (down)
          mWidgetManager->KeyDown(key);
        else
          mWidgetManager->KeyUp(key);
        w::KeyRecord record;
        record.down = down;
        record.virtual_key = key;
        // The modifiers are taken before this key updates the held table. A Shift press therefore
        // carries only the modifiers held before it.
        record.mods.shift = mDemoKeyHeld[w::vk_shift];
        record.mods.ctrl = mDemoKeyHeld[w::vk_control];
        record.mods.alt = mDemoKeyHeld[w::vk_menu];
        mDemoKeyHeld[key & 0xFF] = down;
        const w::InputTranslator::KeyMessage built = mDemoTranslator.key(mHWnd, record, 0);
        if (built.valid) {
          // The lParam of the last key down is kept for the character records that follow it.
          if (down) mDemoLastKeyLParam = built.message.lparam;
          DemoMessageReplayed(built.message.message, built.message.wparam, built.message.lparam);
        }
        break;
      }
      case kChar: {
        if (!need(8)) return;
        const uint32_t c = mDemoBuffer.ReadBits(8, false);
        mWidgetManager->KeyChar(static_cast<char>(c));
        // A character carries the lParam of the key that typed it.
        DemoMessageReplayed(w::wm_char, c, mDemoLastKeyLParam);
        break;
      }
      case kSysChar: {
        if (!need(8)) return;
        // Only the layers above take it, as they did live.
        const uint32_t c = mDemoBuffer.ReadBits(8, false);
        DemoMessageReplayed(w::wm_syschar, c, mDemoLastKeyLParam);
        break;
      }
      case kClose:
        // The close message is handed to the layers above before the app shuts down.
        DemoMessageReplayed(w::wm_close, 0, 0);
        Shutdown();
        break;
      case kCloseRefused:
        DemoRefusedCloseReplayed();
        break;
      case kMouseEnter:
        mMouseIn = true;
        UpdateCursor();
        break;
      case kMouseExit:
        mWidgetManager->MouseExit();
        mMouseIn = false;
        UpdateCursor();
        DemoMessageReplayed(w::wm_mouseleave, 0, 0);
        break;
      case kLoadingDone:
        mDemoLoadingComplete = true;
        break;
      case kWheel: {
        if (!need(8)) return;
        const int32_t notches = static_cast<int32_t>(mDemoBuffer.ReadBits(8, true));
        mWidgetManager->MouseWheel(notches);
        // The wheel reports the pointer on the screen.
        w::Point at{mDemoMouseX, mDemoMouseY};
        // Without a window, the client position is passed unconverted.
        if (mHWnd != nullptr) w::client_to_screen(mHWnd, &at);
        DemoMessageReplayed(
            w::wm_mousewheel,
            static_cast<w::WParam>(static_cast<uint16_t>(notches * w::wheel_delta)) << 16 |
                mouseFlags(),
            w::pack_point(at.x, at.y));
        break;
      }
      case kScreenMode: {
        // Payload: a bool byte and a rate byte, 16 bits.
        if (!need(16)) return;
        const bool windowed = mDemoBuffer.ReadBool();
        const uint8_t rate = mDemoBuffer.ReadByte();
        // A mode the replay did not switch to itself was switched in the
        // window procedure (Alt+Enter), which cleared the keys held.
        if (windowed != mIsWindowed) {
          SwitchScreenMode(windowed);
          ClearKeyStates();
        }
        // The recorded rate is taken even when the mode did not change.
        mSyncRefreshRate = rate;
        break;
      }
      case kFiller:
        break;
      default:
        // A reader's record here means the replay asked less than the recording.
        EndDemoReplay(StrFormat("record %u arrived among the input records", mDemoCmdNum));
        return;
    }
  }
}

// Keeps mDemoMouseX/Y as the last recorded position, so moves are written relative to it.
void AppBase::RecordDemoMessage(const win::Message& msg) {
  if (!mRecordingDemo || mShutdown) return;
  const bool mainWindow = msg.window == mHWnd;
  // The layers above take what the replay will give them, in the same order.
  auto handOn = [&](uint32_t message) { DemoMessageRecorded(message, msg.wparam, msg.lparam); };
  switch (msg.message) {
    case win::wm_activateapp:
      if (!mainWindow) return;
      WriteDemoLongHeader(kActive);
      mDemoBuffer.WriteBits(msg.wparam != 0 ? 1 : 0, 1);
      handOn(msg.message);
      return;
    case win::wm_size:
      if (!mainWindow) return; // the replay applies it to the main window
      WriteDemoLongHeader(kMinimized);
      mDemoBuffer.WriteBool(msg.wparam == win::size_minimized);
      handOn(msg.message);
      return;
    case win::wm_close:
      // A close counts from the main window or the invisible one; other windows are ignored.
      if (!mainWindow && msg.window != mInvisHWnd) return;
      WriteDemoLongHeader(kClose);
      handOn(msg.message);
      return;
    case win::wm_keydown:
    case win::wm_syskeydown:
    case win::wm_keyup:
    case win::wm_syskeyup:
      // The system variants are written with the same codes as the plain ones. Only the low 8 bits
      // of the virtual key are kept.
      WriteDemoLongHeader(msg.message == win::wm_keydown || msg.message == win::wm_syskeydown
                              ? kKeyDown
                              : kKeyUp);
      mDemoBuffer.WriteBits(static_cast<uint32_t>(msg.wparam) & 0xFF, 8);
      handOn(msg.message);
      return;
    case win::wm_char:
    case win::wm_syschar:
      WriteDemoLongHeader(msg.message == win::wm_char ? kChar : kSysChar);
      mDemoBuffer.WriteBits(static_cast<uint32_t>(msg.wparam) & 0xFF, 8);
      handOn(msg.message);
      return;
    case win::wm_mousewheel:
      WriteDemoLongHeader(kWheel);
      // The signed high word is divided by the wheel step and kept as 8 bits. -240 / 120 = -2 is
      // written as 0xFE, and replay reads it back signed as -2.
      mDemoBuffer.WriteBits(
          static_cast<uint32_t>(static_cast<int16_t>(msg.wparam >> 16) / win::wheel_delta) & 0xFF,
          8);
      handOn(msg.message);
      return;
    default:
      break;
  }
  // Only messages from mouse move through middle double click pass, and none while the app is
  // hidden.
  if (msg.message < win::wm_mousemove || msg.message > win::wm_mbuttondblclk || mIsHidden) return;
  // The coordinates are the signed 16-bit halves of lParam.
  const int32_t x = static_cast<int16_t>(msg.lparam & 0xFFFF);
  const int32_t y = static_cast<int16_t>(static_cast<uint32_t>(msg.lparam) >> 16);
  const int32_t dx = x - mDemoMouseX, dy = y - mDemoMouseY;
  if (dx != 0 || dy != 0) {
    // Steps within -31..31 on both axes use the short relative record; anything larger uses
    // absolute 12-bit fields. From (100,100), (120,90) is written as 20,-10, but (200,100) is
    // written absolute.
    if (dx < 32 && dx > -32 && dy < 32 && dy > -32) {
      WriteDemoTimeStamp();
      mDemoBuffer.WriteBits(1, 1);
      mDemoBuffer.WriteBits(0, 1);
      mDemoBuffer.WriteBits(static_cast<uint32_t>(dx), 6);
      mDemoBuffer.WriteBits(static_cast<uint32_t>(dy), 6);
    } else {
      WriteDemoLongHeader(kAbsMove);
      mDemoBuffer.WriteBits(static_cast<uint32_t>(x), 12);
      mDemoBuffer.WriteBits(static_cast<uint32_t>(y), 12);
    }
    mDemoMouseX = x;
    mDemoMouseY = y;
    // A button elsewhere replays as a move there first.
    handOn(win::wm_mousemove);
  }
  // An enter record goes ahead of the button record whenever mMouseIn is false at this point.
  if (!mMouseIn) WriteDemoLongHeader(kMouseEnter);
  int32_t button = 0;
  bool down = true;
  switch (msg.message) {
    case win::wm_lbuttondown: button = 1; break;
    case win::wm_lbuttondblclk: button = 2; break;
    case win::wm_rbuttondown: button = -1; break;
    case win::wm_rbuttondblclk: button = -2; break;
    case win::wm_mbuttondown: button = 3; break;
    case win::wm_lbuttonup: button = 1, down = false; break;
    case win::wm_rbuttonup: button = -1, down = false; break;
    case win::wm_mbuttonup: button = 3, down = false; break;
    // A plain move ends here, after its position record.
    default: return;
  }
  WriteDemoTimeStamp();
  // Short button record: a short flag 1, number 1, the down bit and the 3-bit button code.
  mDemoBuffer.WriteBits(1, 1);
  mDemoBuffer.WriteBits(1, 1);
  mDemoBuffer.WriteBits(down ? 1 : 0, 1);
  mDemoBuffer.WriteBits(static_cast<uint32_t>(button), 3);
  handOn(msg.message);
}

void AppBase::RecordDemoRefusedClose() {
  if (!mRecordingDemo || mShutdown) return;
  WriteDemoLongHeader(kCloseRefused);
}

void AppBase::RecordScreenMode() {
  // The refresh rate is taken from the display interface whether or not a recording is running. It
  // is written as one byte, so only the low 8 bits survive.
  if (mDDInterface != nullptr) mSyncRefreshRate = mDDInterface->mRefreshRate;
  if (!mRecordingDemo) return;
  WriteDemoLongHeader(kScreenMode);
  mDemoBuffer.WriteBool(mIsWindowed);
  mDemoBuffer.WriteByte(static_cast<uint8_t>(mSyncRefreshRate));
}

// ---- outside sources

void AppBase::SyncDemoBuffer(Buffer& buffer) {
  // Recording writes the length and bytes. Playback replaces the buffer with the recorded bytes.
  // Otherwise, or while closing, the buffer is left as it is.
  if (mRecordingDemo) {
    WriteDemoLongHeader(kSync);
    mDemoBuffer.WriteLong(static_cast<uint32_t>(buffer.GetDataLen()));
    if (buffer.GetDataLen() > 0) mDemoBuffer.WriteBytes(buffer.GetData(), buffer.GetDataLen());
  } else if (mPlayingDemo && !mClosing) {
    if (!ReadDemoRecordOf(kSync)) return;
    const uint32_t length = mDemoBuffer.ReadLong();
    // The length is checked against the bits left before anything is allocated, so a corrupt
    // length neither allocates past the stream nor over-reads it.
    if (static_cast<int64_t>(length) * 8 > mDemoBuffer.BitsLeft()) {
      EndDemoReplay("a synchronised value is longer than the stream");
      return;
    }
    std::vector<uint8_t> bytes(length);
    mDemoBuffer.ReadBytes(bytes.data(), static_cast<int>(length));
    buffer.Clear();
    buffer.SetData(bytes.data(), static_cast<int>(length));
  }
}

void AppBase::SyncDemoString(std::string& value) {
  // Round-trips through a Buffer so one path serves all modes. While recording or running live,
  // the value reads back unchanged.
  Buffer buffer;
  buffer.WriteString(value);
  SyncDemoBuffer(buffer);
  buffer.SeekFront();
  value = buffer.ReadString();
}

void AppBase::SyncDemoBool(bool& value) {
  Buffer buffer;
  buffer.WriteBool(value);
  SyncDemoBuffer(buffer);
  buffer.SeekFront();
  value = buffer.ReadBool();
}

void AppBase::SyncDemoLong(long& value) {
  Buffer buffer;
  // Sent as two 32-bit longs, low half first, and rebuilt the same way.
  const uint64_t bits = static_cast<uint64_t>(value);
  buffer.WriteLong(static_cast<uint32_t>(bits));
  buffer.WriteLong(static_cast<uint32_t>(bits >> 32));
  SyncDemoBuffer(buffer);
  buffer.SeekFront();
  const uint64_t low = buffer.ReadLong();
  const uint64_t high = buffer.ReadLong();
  value = static_cast<long>(low | high << 32);
}

bool AppBase::ReadBufferFromFile(const std::string& fileName, Buffer& buffer, bool bypassDemo) {
  // Live reads happen when no demo is playing, or on bypass. A bypassed read is never recorded,
  // even during a recording.
  if (!mPlayingDemo || bypassDemo) {
    std::string bytes;
    const bool found = platform::crt::read_binary_file(fileName, bytes);
    const bool record = mRecordingDemo && !bypassDemo;
    // A found bit is recorded first. The length and bytes follow only when the file was found,
    // matching the playback reads below.
    if (record) {
      WriteDemoLongHeader(kFileRead);
      mDemoBuffer.WriteBits(found ? 1 : 0, 1);
    }
    if (!found) return false;
    buffer.Clear();
    buffer.SetData(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
    if (record) {
      mDemoBuffer.WriteLong(static_cast<uint32_t>(bytes.size()));
      mDemoBuffer.WriteBytes(reinterpret_cast<const uint8_t*>(bytes.data()),
                             static_cast<int>(bytes.size()));
    }
    return true;
  }
  if (mClosing || !ReadDemoRecordOf(kFileRead)) return false;
  // A recorded "not found" replays as a failed read, as it was live.
  if (mDemoBuffer.ReadBits(1, false) != 1) return false;
  const uint32_t length = mDemoBuffer.ReadLong();
  if (static_cast<int64_t>(length) * 8 > mDemoBuffer.BitsLeft()) {
    EndDemoReplay("a recorded file is longer than the stream");
    return false;
  }
  std::vector<uint8_t> bytes(length);
  mDemoBuffer.ReadBytes(bytes.data(), static_cast<int>(length));
  buffer.Clear();
  buffer.SetData(bytes.data(), static_cast<int>(length));
  return true;
}

// ---- playback controls

bool AppBase::DemoFastForward(double updateFraction) {
  // Static, so the last redraw time carries across calls and across fast-forwards.
  static uint32_t lastRedrawTick = 0;
  static bool tickTaken = false;
  // Runs while the update count is behind the target, or while a marker is being sought.
  while (!mShutdown && (mUpdateCount < mFastForwardToUpdateNum || mFastForwardToMarker)) {
    // Sound is muted once at the start, except for a single 'N' step.
    if (!mDemoMute && !mFastForwardStep) {
      mDemoMute = true;
      Mute(true);
    }
    if (!tickTaken) {
      lastRedrawTick = platform::time::tick_count();
      tickTaken = true;
    }
    // The normal frame accumulator and time check are reset so live timing gathers no debt during
    // the burst.
    mUpdateFTimeAcc = 0;
    mLastTimeCheck = platform::time::tick_count();
    const int32_t before = mUpdateCount;
    if (RunUpdate()) {
      // updateFraction is updates per pass. At 3.0 the accumulator gains 2, the inner loop runs
      // two more updates, and three run per pass.
      mPendingUpdatesAcc += updateFraction - 1;
      ProcessSafeDeleteList();
      while (mPendingUpdatesAcc >= 1) {
        ProcessDemoCommands();
        if (!RunUpdate()) break;
        ProcessSafeDeleteList();
        mPendingUpdatesAcc -= 1;
      }
      UpdateFractional(static_cast<float>(updateFraction));
      ProcessSafeDeleteList();
    }
    // Waiting for the demo's records: the next step runs them.
    if (mUpdateCount == before) {
      mUpdateAppState = 3;
      return true;
    }
    const uint32_t now = platform::time::tick_count();
    // Redraws and yields once per real second, or right after a single step.
    if (now - lastRedrawTick >= 1000 || mFastForwardStep) {
      mFastForwardStep = false;
      lastRedrawTick = now;
      Redraw();
      mUpdateAppState = 3;
      return true;
    }
  }
  // Sounds started during the burst are stopped before unmuting.
  if (mDemoMute) {
    mDemoMute = false;
    if (mSoundManager != nullptr) mSoundManager->StopAllSounds();
    Unmute(true);
  }
  return false;
}

int32_t AppBase::DemoUpdatesBeforeEnd(int32_t ms) const {
  // For example, with mDemoLength 30000, mFrameTime 10 and 60000 ms, the result is 30000 - 6000 =
  // 24000. A frame time of zero or less divides by 1.
  return mDemoLength - ms / (mFrameTime > 0 ? mFrameTime : 1);
}

bool AppBase::DemoPlaybackKey(char c) {
  switch (c) {
    // '+' and '-' scale by 1.5 and by its inverse, so they cancel; '=' resets the speed.
    case '+': mUpdateMultiplier *= 1.5; return true;
    case '-': mUpdateMultiplier *= 2.0 / 3.0; return true;
    case '=': mUpdateMultiplier = 1.0; return true;
    // '0' runs to the recorded end; '4' to '9' run to a fixed time before it.
    case '0': mFastForwardToUpdateNum = mDemoLength; return true;
    case '4': mFastForwardToUpdateNum = DemoUpdatesBeforeEnd(120000); return true;
    case '5': mFastForwardToUpdateNum = DemoUpdatesBeforeEnd(90000); return true;
    case '6': mFastForwardToUpdateNum = DemoUpdatesBeforeEnd(60000); return true;
    case '7': mFastForwardToUpdateNum = DemoUpdatesBeforeEnd(30000); return true;
    case '8': mFastForwardToUpdateNum = DemoUpdatesBeforeEnd(10000); return true;
    case '9': mFastForwardToUpdateNum = DemoUpdatesBeforeEnd(5000); return true;
    default: break;
  }
  switch (c) {
    case 'n': case 'N':
      // 'N' runs exactly one update and redraws after it.
      mFastForwardToUpdateNum = mUpdateCount + 1;
      mFastForwardStep = true;
      return true;
    case 'm': case 'M':
      mFastForwardToMarker = true;
      return true;
    case 'p': case 'P':
      mPaused = !mPaused;
      RestartFrameTiming();
      return true;
    case 's': case 'S':
      ToggleMuteVolumes();
      return true;
    case 'j': case 'J':
      ShowDemoJumpDialog();
      return true;
    case 'l': case 'L':
      ShowDemoMarkerList();
      return true;
    default:
      return false;
  }
}

void AppBase::ToggleMuteVolumes() {
  // A nonzero volume is saved and set to zero; a zero volume gets the saved one back. Music and
  // effects are handled separately, so if only one is zero they swap states.
  if (GetMusicVolume() != 0) {
    mDemoMusicVolume = GetMusicVolume();
    SetMusicVolume(0);
  } else {
    SetMusicVolume(mDemoMusicVolume);
  }
  if (GetSfxVolume() != 0) {
    mDemoSfxVolume = GetSfxVolume();
    SetSfxVolume(0);
  } else {
    SetSfxVolume(mDemoSfxVolume);
  }
}

void AppBase::ShowDemoMarkerList() {
  std::vector<std::string> items;
  std::vector<int32_t> updates;
  for (const auto& [name, update] : mDemoMarkerList) {
    // Only markers still ahead are listed, each with the time then left to the demo's end.
    if (update <= mUpdateCount) continue;
    const int64_t ms = int64_t(mDemoLength - update) * mFrameTime;
    const int seconds = static_cast<int>(ms / 1000);
    items.push_back(StrFormat("%s (%02d:%02d:%02d)", name.c_str(), seconds / 3600,
                              seconds / 60 % 60, seconds % 60));
    updates.push_back(update);
  }
  BeginSystemPopup();
  const int chosen = platform::prompt::choose_item(mHWnd, "Marker List", items);
  EndSystemPopup();
  // The choice must still lie ahead of the current update before it becomes the target.
  if (chosen >= 0 && chosen < static_cast<int>(updates.size()) && updates[chosen] > mUpdateCount)
    mFastForwardToUpdateNum = updates[chosen];
}

void AppBase::ShowDemoJumpDialog() {
  namespace reg = platform::registry;
  // Read and written directly: a jump is no part of what a demo replays.
  std::string keyPath = "SOFTWARE\\" + mRegKey;
  // A trailing separator from mRegKey is dropped so the path does not end in one.
  if (!keyPath.empty() && keyPath.back() == '\\') keyPath.pop_back();
  std::string text;
  reg::Key key = 0;
  if (!mRegKey.empty() &&
      reg::open_key(reg::hkey_local_machine, keyPath.c_str(), reg::key_read, &key) ==
          reg::error_success) {
    char value[1000] = {};
    // One byte is held back so the buffer stays terminated; strnlen then drops any stored
    // terminator.
    uint32_t type = 0, length = sizeof value - 1;
    if (reg::query_value(key, "DemoJumpTime", &type, value, &length) == reg::error_success &&
        type == reg::reg_sz)
      text.assign(value, strnlen(value, length));
    reg::close_key(key);
  }
  BeginSystemPopup();
  const bool ok = platform::prompt::edit_text(mHWnd, "Jump To Time", text, 500);
  EndSystemPopup();
  if (!ok) return;
  if (!mRegKey.empty() &&
      (reg::open_key(reg::hkey_local_machine, keyPath.c_str(), reg::key_write, &key) ==
           reg::error_success ||
       reg::create_key(reg::hkey_local_machine, keyPath.c_str(), "Key", 0, reg::key_all_access,
                       &key, nullptr) == reg::error_success)) {
    reg::set_value(key, "DemoJumpTime", reg::reg_sz, text.c_str(),
                   static_cast<uint32_t>(text.size() + 1));
    reg::close_key(key);
  }
  int32_t seconds = 0;
  std::string copy = text;
  // Read as base 60 from the left: "1:30" gives 90 seconds, and "1:0:0" gives 3600.
  for (char* part = std::strtok(copy.data(), ":"); part != nullptr;
       part = std::strtok(nullptr, ":"))
    seconds = seconds * 60 + std::atoi(part);
  // The target lies that many seconds plus one before the end. With 90 s and a 10 ms frame, that
  // is 91 * 1000 / 10 = 9100 updates before mDemoLength.
  mFastForwardToUpdateNum =
      mDemoLength - (seconds + 1) * 1000 / (mFrameTime > 0 ? mFrameTime : 1);
}

} // namespace Kit
