// The application's settings in the registry.
#include "framework/app/AppBase.h"

#include "platform/registry.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Kit {

namespace {

using platform::registry::Key;

// "SOFTWARE\" + the registry key without a trailing separator, and the value
// name's part before its last '\' as a sub-key.
void SplitValuePath(const std::string& regKey, const std::string& valueName, std::string* keyPath,
                    std::string* name) {
  std::string path = "SOFTWARE\\" + regKey;
  if (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.pop_back();
  const std::size_t slash = valueName.rfind('\\');
  if (slash == std::string::npos) {
    *name = valueName;
  } else {
    path += "\\" + valueName.substr(0, slash);
    *name = valueName.substr(slash + 1);
  }
  *keyPath = path;
}

// Example: 1.5 becomes 1.0, and -0.2 becomes 0.0.
double ClampVolume(double volume) { return std::min(1.0, std::max(0.0, volume)); }

} // namespace

bool AppBase::RegistryWrite(const std::string& valueName, uint32_t type, const void* data,
                            uint32_t length) {
  namespace reg = platform::registry;
  if (mRegKey.empty()) return false;
  // In replay, writes while closing, or writes with no matching record, count as successes;
  // otherwise the recorded outcome is returned.
  if (mPlayingDemo) {
    if (mClosing) return true;
    if (!ReadDemoRecordOf(12)) return true;
    return mDemoBuffer.ReadBits(1, false) == 1;
  }
  std::string keyPath, name;
  SplitValuePath(mRegKey, valueName, &keyPath, &name);
  Key key = 0;
  bool written = false;
  // An existing key is opened for writing; failing that, the key is created.
  if (reg::open_key(reg::hkey_local_machine, keyPath.c_str(), reg::key_write, &key) ==
          reg::error_success ||
      reg::create_key(reg::hkey_local_machine, keyPath.c_str(), "Key", 0, reg::key_all_access, &key,
                      nullptr) == reg::error_success) {
    written = reg::set_value(key, name.c_str(), type, data, length) == reg::error_success;
    reg::close_key(key);
  }
  if (mRecordingDemo) {
    WriteDemoLongHeader(12);
    mDemoBuffer.WriteBits(written ? 1 : 0, 1);
  }
  return written;
}

bool AppBase::RegistryWriteString(const std::string& valueName, const std::string& text) {
  return RegistryWrite(valueName, platform::registry::reg_sz, text.data(),
                       static_cast<uint32_t>(text.size()));
}

bool AppBase::RegistryRead(const std::string& valueName, uint32_t* type, void* data,
                           uint32_t* length) {
  namespace reg = platform::registry;
  if (mRegKey.empty()) return false;
  if (mPlayingDemo) {
    // With no matching record or a recorded failure, the read fails.
    if (mClosing || !ReadDemoRecordOf(11)) return false;
    if (mDemoBuffer.ReadBits(1, false) != 1) return false;
    const uint32_t recordedType = mDemoBuffer.ReadLong();
    const uint32_t recordedLength = mDemoBuffer.ReadLong();
    // Compared in 64 bits so that length * 8 cannot overflow. Example: 0x20000000 * 8 is 2^32.
    if (static_cast<int64_t>(recordedLength) * 8 > mDemoBuffer.BitsLeft()) {
      EndDemoReplay("a recorded registry value is longer than the stream");
      return false;
    }
    std::vector<uint8_t> bytes(recordedLength);
    mDemoBuffer.ReadBytes(bytes.data(), static_cast<int>(recordedLength));
    // The record is consumed either way; a value larger than the caller's
    // buffer is not copied, as the registry itself would refuse it.
    const uint32_t room = *length;
    if (type != nullptr) *type = recordedType;
    *length = recordedLength;
    if (recordedLength > room) return false;
    if (data != nullptr && recordedLength > 0) std::memcpy(data, bytes.data(), recordedLength);
    return true;
  }
  std::string keyPath, name;
  SplitValuePath(mRegKey, valueName, &keyPath, &name);
  Key key = 0;
  bool read = false;
  if (reg::open_key(reg::hkey_local_machine, keyPath.c_str(), reg::key_read, &key) ==
      reg::error_success) {
    read = reg::query_value(key, name.c_str(), type, data, length) == reg::error_success;
    reg::close_key(key);
  }
  if (mRecordingDemo) {
    WriteDemoLongHeader(11);
    mDemoBuffer.WriteBits(read ? 1 : 0, 1);
    if (read) {
      mDemoBuffer.WriteLong(type != nullptr ? *type : 0);
      mDemoBuffer.WriteLong(*length);
      // With no data buffer, zeros of the reported length are written, so the record keeps the
      // size replay reads.
      if (data != nullptr)
        mDemoBuffer.WriteBytes(static_cast<const uint8_t*>(data), static_cast<int>(*length));
      else
        for (uint32_t i = 0; i < *length; ++i) mDemoBuffer.WriteByte(0);
    }
  }
  return read;
}

void AppBase::RegistryErase(const std::string& valueName) {
  namespace reg = platform::registry;
  if (mRegKey.empty()) return;
  std::string keyPath, name;
  SplitValuePath(mRegKey, valueName, &keyPath, &name);
  Key key = 0;
  if (reg::open_key(reg::hkey_local_machine, keyPath.c_str(), reg::key_write, &key) !=
      reg::error_success)
    return;
  reg::delete_value(key, name.c_str());
  reg::close_key(key);
}

bool AppBase::RegistryReadInteger(const std::string& valueName, int32_t* value) {
  uint8_t bytes[4];
  uint32_t type = 0;
  uint32_t length = sizeof bytes;
  if (!RegistryRead(valueName, &type, bytes, &length)) return false;
  // Rejects anything but a 4-byte DWORD. Example: bytes 0x2C, 0x01, 0, 0 give 300.
  if (type != platform::registry::reg_dword || length != sizeof bytes) return false;
  *value = static_cast<int32_t>(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 |
                                uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24);
  return true;
}

bool AppBase::RegistryWriteInteger(const std::string& valueName, int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  const uint8_t bytes[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  return RegistryWrite(valueName, platform::registry::reg_dword, bytes, sizeof bytes);
}

void AppBase::ReadFromRegistry() {
  mReadFromRegistry = true;
  auto property = mStringProperties.find("RegistryKey");
  // The RegistryKey property, when present, replaces mRegKey.
  if (property != mStringProperties.end()) mRegKey = property->second;
  if (mRegKey.empty()) return;
  int32_t value = 0;
  // Volumes are stored as percentages: 75 gives 0.75, and 150 is clamped to 1.0.
  if (RegistryReadInteger("MusicVolume", &value)) mMusicVolume = ClampVolume(value * 0.01);
  if (RegistryReadInteger("SfxVolume", &value)) mSfxVolume = ClampVolume(value * 0.01);
  if (RegistryReadInteger("Muted", &value)) mMuteCount = std::max(0, value);
  // A stored 0 means windowed.
  if (RegistryReadInteger("ScreenMode", &value)) mIsWindowed = value == 0;
  if (RegistryReadInteger("PreferredX", &value)) mPreferredX = value;
  if (RegistryReadInteger("PreferredY", &value)) mPreferredY = value;
  if (RegistryReadInteger("CustomCursors", &value)) {
    mCustomCursorsEnabled = value != 0;
    UpdateCursor();
  }
  if (RegistryReadInteger("WaitForVSync", &value)) mWaitForVSync = value != 0;
  // InProgress stays 1 until WriteToRegistry clears it at the end of Start; a screen saver does
  // not set it.
  if (!mIsScreenSaver) RegistryWriteInteger("InProgress", 1);
}

void AppBase::WriteToRegistry() {
  // Stored truncated, so 0.755 becomes 75.
  RegistryWriteInteger("MusicVolume", static_cast<int32_t>(mMusicVolume * 100));
  RegistryWriteInteger("SfxVolume", static_cast<int32_t>(mSfxVolume * 100));
  // Only mutes beyond the automatic ones are saved as muted.
  RegistryWriteInteger("Muted", mMuteCount > mAutoMuteCount ? 1 : 0);
  RegistryWriteInteger("ScreenMode", mIsWindowed ? 0 : 1);
  RegistryWriteInteger("PreferredX", mPreferredX);
  RegistryWriteInteger("PreferredY", mPreferredY);
  RegistryWriteInteger("CustomCursors", mCustomCursorsEnabled ? 1 : 0);
  RegistryWriteInteger("InProgress", 0);
  RegistryWriteInteger("WaitForVSync", mWaitForVSync ? 1 : 0);
}

} // namespace Kit
