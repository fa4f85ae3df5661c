/*
 * Implements one playing copy of a loaded sound. The constructor duplicates the manager's source
 * buffer. Volume and pan setters combine the instance's own value with its base value, and volume
 * also with the manager's master volume, before passing the result to that duplicate. Play and
 * Stop rewind it, and IsReleased lets the manager reclaim an auto-release instance once it has
 * finished. With no duplicate, every call leaves the device alone.
 */
#include "framework/sound/DSoundInstance.h"

#include <cmath>

#include "framework/sound/DSoundManager.h"

namespace Kit {

using namespace platform::dsound;

int32_t SoundAttenuation(double volume) {
  // log10 of zero or less has no value; both mean silence.
  if (!(volume > 0)) return DSBVOLUME_MIN;
  // Volume 1 gives log10(10) - 1 = 0, which is full level. Volume 0.1 gives (log10(1.9) - 1) *
  // 2333 ≈ -1682. Near 0.03 the value passes -2000, and the next line turns it into silence.
  const double a = std::trunc((std::log10(9.0 * volume + 1.0) - 1.0) * 2333.0);
  if (a < -2000) return DSBVOLUME_MIN;
  return a > DSBVOLUME_MAX ? DSBVOLUME_MAX : int32_t(a);
}

DSoundInstance::DSoundInstance(DSoundManager* manager, DirectSoundBuffer* sourceSound)
    : mSoundManagerP(manager), mSourceSoundBuffer(sourceSound) {
  if (mSourceSoundBuffer && manager->mDirectSound) {
    mDuplicateResult =
        manager->mDirectSound->DuplicateSoundBuffer(mSourceSoundBuffer, &mSoundBuffer);
    if (mDuplicateResult != platform::DS_OK) mSoundBuffer = nullptr;
  }
  if (mSoundBuffer) mSoundBuffer->GetFrequency(&mDefaultFrequency);
  RehupVolume();
}

DSoundInstance::~DSoundInstance() {
  if (mSoundBuffer) mSoundBuffer->Release();
}

void DSoundInstance::RehupVolume() {
  if (mSoundBuffer)
    mSoundBuffer->SetVolume(
        SoundAttenuation(mSoundManagerP->mMasterVolume * mVolume * mBaseVolume));
}

void DSoundInstance::Release() {
  Stop();
  mReleased = true;
}

void DSoundInstance::SetBaseVolume(double volume) {
  mBaseVolume = volume;
  RehupVolume();
}

void DSoundInstance::SetBasePan(int pan) {
  mBasePan = pan;
  if (mSoundBuffer) mSoundBuffer->SetPan(mBasePan + mPan);
}

void DSoundInstance::AdjustPitch(double semitones) {
  if (!mSoundBuffer) return;
  // The constant is the twelfth root of two, so +12 semitones turns 44100 Hz into 88200 Hz and -12
  // semitones gives 22050 Hz. The negated comparison below also sends NaN to the minimum.
  double hz = double(mDefaultFrequency) * std::pow(1.0594630943592953, semitones);
  if (!(hz >= DSBFREQUENCY_MIN)) hz = DSBFREQUENCY_MIN;
  if (hz > DSBFREQUENCY_MAX) hz = DSBFREQUENCY_MAX;
  mSoundBuffer->SetFrequency(std::uint32_t(hz));
}

void DSoundInstance::SetVolume(double volume) {
  mVolume = volume;
  RehupVolume();
}

void DSoundInstance::SetPan(int pan) {
  mPan = pan;
  if (mSoundBuffer) mSoundBuffer->SetPan(mPan + mBasePan);
}

bool DSoundInstance::Play(bool looping, bool autoRelease) {
  // Stop clears mAutoRelease, so it runs first and this call's choice is set after it.
  Stop();
  mHasPlayed = true;
  mAutoRelease = autoRelease;
  if (!mSoundBuffer) return false;
  return mSoundBuffer->Play(0, 0, looping ? DSBPLAY_LOOPING : 0) == platform::DS_OK;
}

void DSoundInstance::Stop() {
  if (!mSoundBuffer) return;
  mSoundBuffer->Stop();
  mSoundBuffer->SetCurrentPosition(0);
  mAutoRelease = false;
}

bool DSoundInstance::IsPlaying() {
  if (!mHasPlayed || !mSoundBuffer) return false;
  std::uint32_t status = 0;
  if (mSoundBuffer->GetStatus(&status) != platform::DS_OK) return false;
  return (status & DSBSTATUS_PLAYING) != 0;
}

bool DSoundInstance::IsReleased() {
  // An auto-release instance that has played and has since finished is released here, only when
  // the manager polls it.
  if (!mReleased && mAutoRelease && mHasPlayed && !IsPlaying()) Release();
  return mReleased;
}

double DSoundInstance::GetVolume() { return mVolume; }

} // namespace Kit
