#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "framework/app/Buffer.h"
#include "framework/graphics/Rect.h"
#include "framework/graphics/SharedImage.h"
#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/DialogListener.h"
#include "platform/cursor.h"
#include "platform/input.h"
#include "platform/modules.h"
#include "platform/process.h"
#include "platform/window.h"

namespace Kit {

class DDImage;
class DebugOverlay;
class Dialog;
class Widget;
class DDInterface;
class Image;
class MemoryImage;
class MusicInterface;
class ResourceManager;
class SoundManager;
class WidgetManager;

// The application object; exactly one exists per process. Derived classes
// set the product name, title, registry key, size and the other settings
// between construction and Init.
class AppBase : public ButtonListener, public DialogListener {
public:
  AppBase();
  virtual ~AppBase();
  AppBase(const AppBase&) = delete;
  AppBase& operator=(const AppBase&) = delete;

  // Ends the process with the C library's exit.
  [[noreturn]] void DoExit(int code);

  // ---- initialisation, window and screen modes

  // Command line, single instance, folder, seeds, registry, windows, display.
  virtual void Init();
  // Init's steps up to the run folder's lock (command line, single instance,
  // folder), taken once: an application that reads its own files before
  // Init takes them first, so that a copy refused there has touched nothing.
  // False when the application is shut down.
  bool InitInstance();
  // Makes the main window for the wanted mode and (re)initialises the
  // display, falling back between windowed and full screen.
  virtual void MakeWindow();
  virtual void SwitchScreenMode(bool wantWindowed, bool is3D, bool force);
  virtual void SwitchScreenMode(bool wantWindowed);
  virtual void ReapplyScreenMode();
  void Set3DAcceleration(bool is3D, bool reinit = true);
  // Shows the drawn frame; a lost display is initialised again.
  virtual void PresentScreen(const Rect* rect);
  virtual void PreInitHook() {}
  virtual void PreDisplayHook() {}
  virtual void InitHook() {}
  virtual void DisplayResetHook() {}
  // True keeps the current folder instead of the executable's.
  virtual bool ChangeDirHook(const std::string& folder) {
    (void)folder;
    return false;
  }

  // The display's 3D flag; false while there is no display.
  bool Is3DAccelerated() const;
  // The display's 3D test ran and found nothing against 3D; false without one.
  bool Is3DAccelerationRecommended() const;

  // The symbolic name of a DirectX result, or the code in lower-case hex.
  std::string DXErrorName(int32_t result) const;

  // Key/value texts of the framework's dialogs; the default when missing.
  std::string GetStringProperty(const std::string& key, const std::string& defaultValue) const;
  void SetStringProperty(const std::string& key, const std::string& value);

  // The product version of a file from its version block; "" without one.
  virtual std::string GetProductVersion(const std::string& path);

  // ---- images

  // The image set, walked when the display is lost or re-created. Images
  // register from construction to destruction, on any thread.
  void RegisterImage(MemoryImage* image);
  // Also drops the image's 3D textures.
  void UnregisterImage(MemoryImage* image);
  void RemoveImageTextures(MemoryImage* image);
  // After the display was re-created: pending palette conversions and bit
  // releases are applied again.
  virtual void RestoreAllImages();
  // Before the display goes: caches in its pixel format are dropped.
  virtual void FreeAllImagesDisplayPixels();
  virtual void FreeAllImagesCaches();

  // Reads an image file (and its alpha file) into a new surface image of the
  // display; null when no file could be read. The caller owns it.
  virtual DDImage* GetImage(const std::string& fileName, bool commitBits = true);
  // One counted handle on the record of (file name, variant), both compared
  // without case. A new record gets its image here: a blank surface image for
  // a name beginning with '!', else the file read by GetImage (none when it
  // cannot be read, which later requests get as well). isNew (may be null)
  // tells whether this call made the record. Needs the display.
  virtual SharedImageRef GetSharedImage(const std::string& fileName, const std::string& variant,
                                        bool* isNew);
  // When some record may have lost its last handle: deletes the image of every
  // record without handles and drops those records, under the display's lock.
  void CleanSharedImages();
  // New surface images holding a copy of a part, or of the whole, of an
  // image, with its attributes; the caller owns them.
  DDImage* CopyImageRect(Image* image, const Rect& rect);
  DDImage* CopyImage(Image* image);
  // The display draws in video memory only, or not; the widgets get its new
  // screen image.
  virtual void SetVideoOnlyDraw(bool videoOnly);
  // The drawing surface as the next "_screenshots/imageN.png".
  void TakeScreenshot();
  // "_dump/imagelist.html": every registered image with what it holds, the
  // largest first, with its pixels and a thumbnail beside it.
  void DumpImages();
  // "Video Stats" box: the 3D mode, video memory and the images' textures.
  virtual void ShowVideoStats();

  // ---- system message boxes

  // Around a system box: over a full-screen display the desktop's surface is
  // shown; afterwards the frame timing restarts and held keys are forgotten.
  virtual void BeginSystemPopup();
  virtual void EndSystemPopup();
  // A system box owned by the main window; in screen-saver mode the text is
  // logged and the answer is 1 (OK).
  virtual int MessageBox(const std::string& text, const std::string& caption, unsigned flags);
  // "FATAL ERROR" box, shown only until shutdown. The caller exits.
  virtual void ShowFatalError(const std::string& text);
  // Appends "text hh:mm:ss tick" to "ScrError.txt" (recreated by the first
  // call of the process).
  virtual void LogScreenSaverError(const std::string& text);

  // ---- registry (values under "SOFTWARE\" + the registry key of the local
  // machine; a name's part before its last '\' is a sub-key)

  bool RegistryWrite(const std::string& valueName, uint32_t type, const void* data,
                     uint32_t length);
  bool RegistryWriteString(const std::string& valueName, const std::string& text);
  // Recording stores the value; a replay gets the recorded one.
  void SyncDemoString(std::string& value);
  void SyncDemoBool(bool& value);
  void SyncDemoLong(long& value);
  // length: in, the buffer's size; out, the value's.
  bool RegistryRead(const std::string& valueName, uint32_t* type, void* data, uint32_t* length);
  void RegistryErase(const std::string& valueName);
  // A REG_DWORD value; false for a missing value or one of another type or size.
  bool RegistryReadInteger(const std::string& valueName, int32_t* value);
  bool RegistryWriteInteger(const std::string& valueName, int32_t value);
  virtual void ReadFromRegistry();
  virtual void WriteToRegistry();

  // ---- command line

  virtual void ParseCommandLine();
  virtual void ParseCommandLineString(const std::string& text);
  virtual void HandleCommandLineParam(const std::string& name, const std::string& value);
  // The parameters of a whole command line, after the program name; empty
  // when nothing follows it.
  static std::string CommandLineParameters(const std::string& commandLine);
  // Numbered demo files prefix + N + ".dmo" in the current folder: the
  // highest N (0 for none); with deleteOldest, once keepCount or more exist,
  // the lowest is deleted.
  int CleanDemoFiles(int keepCount, bool deleteOldest);
  // What -recnum asked of the folder, once it is held: the oldest numbered
  // demo goes when the count asked or more exist. Nothing without -recnum.
  void RemoveOldestNumberedDemo();

  // ---- services

  // Cursor numbers 0..12; 11 and 12 show no system cursor.
  virtual void SetCursorType(int cursorNumber);
  int GetCursorType() const { return mCursorNum; }
  void SetCursorImage(int cursorNumber, MemoryImage* image);
  void EnableCustomCursors(bool enabled);
  virtual void UpdateCursor();
  // Playing: the viewer's own pointer, refused over the window.
  void SetReplayViewerCursor();

  // The music player: silent with the no-sound flag, else the one the
  // use-FMOD flag picks. The caller owns it.
  virtual MusicInterface* CreateMusicInterface(platform::window::Handle hiddenWindow);
  // Plays a sound once and lets it go; a missing sound is ignored.
  virtual void PlaySample(int soundId, int pan);
  virtual void PlaySample(int soundId);
  // The system mixer's volume. Setting it also stores the value as the
  // sound-effect volume (which the sound manager takes at its next apply).
  virtual double GetMasterVolume();
  virtual void SetMasterVolume(double volume);
  virtual double GetMusicVolume();
  virtual double GetSfxVolume();
  // Values outside 0..1 are clamped; while muted the players get 0.
  virtual void SetMusicVolume(double volume);
  virtual void SetSfxVolume(double volume);
  // Counted: every mute needs its unmute; auto mutes are counted apart so
  // that "Muted" remembers only the user's.
  virtual void Mute(bool autoMute = false);
  virtual void Unmute(bool autoMute = false);
  virtual bool IsMuted();
  // Music silent, window hidden.
  virtual void HideAndMute();

  // Opens a web address with the desktop's opener; a second request for the
  // address pending answers true without opening it again.
  virtual bool OpenURL(const std::string& url, bool shutdownWhenOpened = false);
  virtual void URLOpenFailed(const std::string& url);
  virtual void URLOpenSucceeded(const std::string& url);

  // windows-1251 text.
  void CopyToClipboard(const std::string& text);
  std::string GetClipboard();

  virtual std::string GetCrashInfoText();
  // A file to send with the crash report instead of the demo; "" for none.
  virtual std::string GetCrashExtraText() { return std::string(); }
  virtual void AddCrashReportFields(std::map<std::string, std::string>& fields) { (void)fields; }

  // ---- demos (AppBaseDemo.cpp)

  // Reads the demo file to play; false with the text to show.
  bool OpenDemoFile(std::string* error);
  // Recording: the file, through a temporary file and a rename.
  void WriteDemoFile();
  // The update delta of a new record, with fillers before a long gap.
  void WriteDemoTimeStamp();
  // Reads the next record's header unless one waits; whether it is due now.
  bool ReadDemoCommandHeader();
  // Replays the input records due now.
  void ProcessDemoCommands();
  void RecordScreenMode();
  void SyncDemoBuffer(Buffer& buffer);
  // A whole file, or while playing the recorded one (unless bypassing).
  bool ReadBufferFromFile(const std::string& fileName, Buffer& buffer, bool bypassDemo = false);
  void ToggleMuteVolumes();
  void ShowDemoMarkerList();
  void ShowDemoJumpDialog();
  // A character typed during playback; true when it steers the replay.
  bool DemoPlaybackKey(char c);
  // Recording: the record of a deferred input message.
  void RecordDemoMessage(const platform::window::Message& msg);
  // Recording: a user's close that a layer above refused in the window
  // procedure, before the framework saw it; the replay asks that layer again.
  void RecordDemoRefusedClose();
  // Recording: the form bit and the code of a long record due now.
  void WriteDemoLongHeader(uint32_t code);
  // Playing: the next record, due now, has this code; otherwise the replay
  // ends here (false). Consumes the header.
  bool ReadDemoRecordOf(uint32_t code);
  // A damaged or out-of-step stream: the replay stands still from here on.
  void EndDemoReplay(const std::string& why);
  // Playing: runs updates without waiting until the demo target update (or
  // the end); true when the step is over.
  bool DemoFastForward(double updateFraction);
  // Updates before the demo's end worth this many milliseconds.
  int32_t DemoUpdatesBeforeEnd(int32_t ms) const;

  // ---- screen saver (AppBaseScreenSaver.cpp)

  // Enters or leaves the idle state that lets the system's saver run.
  virtual void UpdateScreenSaverIdle(uint32_t now);
  // Tells the system whether its saver may start and the monitor may power
  // off, when that changed.
  void UpdateSystemSaverPermission();
  // Sees messages first in screen-saver mode; true when it handled one.
  static bool ScreenSaverFilter(platform::window::Handle window, uint32_t message,
                                platform::window::WParam wparam, platform::window::LParam lparam,
                                platform::window::LResult* result);
  // A screen-saver run starts with a filter that has seen nothing yet.
  static void ResetScreenSaverFilter();

  // ---- main loop

  // The whole run: cursor and loading threads, the loop, statistics, settings.
  virtual void Start();
  virtual void MainLoop();
  // Steps until one ran an update; false once the run is to end.
  virtual bool RunUntilUpdate();
  // One step: messages, or the timing decision. False only to leave the loop.
  virtual bool ProcessStep(bool* updated);
  // Update, redraw or sleep; false where it would sleep and may not.
  virtual bool ProcessFrame(bool allowSleep);
  virtual bool RunUpdate();
  virtual void UpdateFrame();
  virtual void UpdateFractional(float fraction);
  virtual bool Redraw();
  virtual void MainLoopEnded() {}
  // Deleted by the loop once no step at its depth or deeper runs.
  void SafeDeleteWidget(Widget* widget);
  void ProcessSafeDeleteList();

  // Framework dialogs, kept by id.
  virtual Dialog* NewDialog(int32_t id, bool isModal, const std::string& header,
                            const std::string& lines, const std::string& footer,
                            int32_t buttonMode);
  virtual Dialog* DoDialog(int32_t id, bool isModal, const std::string& header,
                           const std::string& lines, const std::string& footer,
                           int32_t buttonMode);
  virtual void AddDialog(int32_t id, Dialog* dialog);
  virtual void AddDialog(Dialog* dialog);
  virtual bool KillDialog(int32_t id);
  virtual bool KillDialog(Dialog* dialog);
  Dialog* GetDialog(int32_t id);
  int32_t GetDialogCount() const { return static_cast<int32_t>(mDialogMap.size()); }
  virtual void ModalOpen() {}
  virtual void ModalClose() {}
  // Yes/OK reach the application as button dialog id + 2000, No/Cancel as + 3000.
  void DialogButtonPressed(int32_t dialogId, int32_t buttonId) override;
  void DialogButtonReleased(int32_t dialogId, int32_t buttonId) override;
  std::map<int32_t, Dialog*> mDialogMap;
  std::list<Dialog*> mDialogList; // in the order added
  std::list<std::pair<int32_t, Widget*>> mSafeDeleteList; // (step depth at queueing, widget)
  void StartLoadingThread();
  void WaitForLoadingThread();
  virtual double GetLoadingThreadProgress();
  // Runs on the loading thread.
  virtual void LoadingThreadBody() {}
  // Runs on the main thread once the loading thread finished.
  virtual void LoadingThreadCompleted() {}

  // ---- window messages

  // The procedure of both windows: answers painting, cursor, system commands
  // and the single-instance notice at once, and queues input and window
  // changes for ProcessDeferredMessages.
  static platform::window::LResult WindowProc(platform::window::Handle window, uint32_t message,
                                              platform::window::WParam wparam,
                                              platform::window::LParam lparam);
  // Each input record a playing demo replays, as its window message; layers
  // above feed their input from it while live input is dropped.
  virtual void DemoMessageReplayed(uint32_t /*message*/, platform::window::WParam /*wparam*/,
                                   platform::window::LParam /*lparam*/) {}
  // Each message a recording demo writes a record of, as the replay will give
  // it back: layers above feed their input from it while recording, so that
  // they see nothing the replay would not give them.
  virtual void DemoMessageRecorded(uint32_t /*message*/, platform::window::WParam /*wparam*/,
                                   platform::window::LParam /*lparam*/) {}
  // A user's close that a layer above refused while recording, replayed:
  // that layer is asked again.
  virtual void DemoRefusedCloseReplayed() {}
  // Handles the first queued message; answers whether more are queued.
  virtual bool ProcessDeferredMessages(bool singleMessage);
  // Focus is being active and not minimised; a change mutes or unmutes and
  // calls GotFocus or LostFocus.
  void UpdateActiveState();
  // Hooks. A true KeyDownHook swallows the key.
  virtual bool KeyDownHook(int key, bool ctrlDown, bool altDown) {
    (void)key, (void)ctrlDown, (void)altDown;
    return false;
  }
  // Alt+R would beep.
  virtual bool SwallowsSysChar(char c);
  // The debug keys, while they are on (Ctrl+Alt+D); true consumes the key.
  virtual bool DebugKeyDown(int key);
  virtual void CloseRequested() {}
  virtual void GotFocus() {}
  virtual void LostFocus() {}

  // Ends the run; from another thread only a request the main thread carries out.
  virtual void Shutdown();
  virtual void PreTerminate() {}

  // Called by the display after a 3D test that found no complete cached result.
  virtual void Test3DNotCachedHook() {}

  // ---- members, in the order of the member table; those other threads
  // read or write are atomic

  uint32_t mRandSeed = 0;
  std::string mDialogTitlePrefix; // before " Hardware Acceleration Confirmation"
  std::string mProdName = "Product";
  std::string mTitle = "KitApp";
  std::string mRegKey;      // under "SOFTWARE\"
  int32_t mPreferredX = -1; // -1: centred
  int32_t mPreferredY = -1;
  int32_t mWidth = 640;
  int32_t mHeight = 480;
  int32_t mFullScreenBits = 16; // colour depth asked of a full-screen display
  double mMusicVolume = 0.85;
  double mSfxVolume = 0.85;
  double mDemoMusicVolume = 0; // kept while demo playback mutes
  double mDemoSfxVolume = 0;
  bool mNoSoundNeeded = false;
  bool mWantFMod = false;
  bool mCmdLineParsed = false;
  platform::process::MutexHandle mMutex = nullptr;
  // The run folder's own lock, held by an application that runs in its
  // executable's folder.
  platform::process::MutexHandle mFolderMutex = nullptr;
  // The folders below the run folder that the application saves into: the
  // run folder's lock holds them too, for a player who may enter the run
  // folder but neither list it nor make a file there.
  std::vector<std::string> mSaveFolders;
  bool mOnlyAllowOneCopyToRun = true;
  uint32_t mNotifyMessage = 0;
  WidgetManager* mWidgetManager = nullptr;
  uint32_t mPrimaryThreadId = 0;
  bool mIsHidden = false;
  std::atomic<bool> mShutdown{false};
  bool mExitToTop = false;
  bool mIsWindowed = true;     // the wanted mode
  bool mIsPhysWindowed = true; // the mode of the window that exists
  bool mWindowedImpossible = false;
  bool mFullScreenFailed = false;
  bool mInitialized = false;
  bool mInstanceInitialized = false; // InitInstance's steps are taken
  uint32_t mTimeLoaded; // construction tick
  platform::window::Handle mHWnd = nullptr;
  platform::window::Handle mInvisHWnd = nullptr;
  bool mIsScreenSaver = false;
  bool mAllowMonitorPowersave = true;
  // What the system was last told: told at all, saver, monitor power-off.
  bool mSystemSaverToldOnce = false;
  bool mSystemSaverAllowed = false;
  bool mMonitorPowerOffAllowed = false;
  bool mInSystemPopup = false;
  DDInterface* mDDInterface = nullptr; // owned
  bool mVideoOnlyDraw = false;
  bool mReadFromRegistry = false;
  std::map<std::string, std::string> mStringProperties;
  std::string mProductVersion;
  MemoryImage* mCursorImages[13] = {};
  platform::cursor::Cursor mOverrideCursor = nullptr;
  bool mIsOpeningURL = false;
  bool mShutdownOnURLOpen = false;
  std::string mOpeningURL;
  uint32_t mOpeningURLTime = 0;
  uint32_t mLastTimerTime = 0;
  uint32_t mLastBigDelayTime = 0; // the last timer message after a gap of 500 ms
  int32_t mMuteCount = 0;
  int32_t mAutoMuteCount = 0;
  bool mDemoMute = false; // muted by fast-forward
  bool mMuteOnLostFocus = true;
  std::set<MemoryImage*> mMemoryImageSet; // under the display's lock
  // Keyed by (file name, variant), upper-cased; records stay at stable
  // addresses, which the handles rely on. Under the display's lock.
  std::map<std::pair<std::string, std::string>, SharedImage> mSharedImageMap;
  bool mCleanupSharedImages = false; // some record may have no handles left
  int32_t mUpdatesSinceRedraw = 0;
  int32_t mUpdateAppDepth = 0; // step depth
  int32_t mFrameTime = 10;     // update interval, ms
  bool mIsDrawing = false;     // redraw in progress
  bool mLastDrawWasEmpty = false;
  bool mHasPendingDraw = true;
  double mPendingUpdatesAcc = 0; // fractional updates
  double mUpdateFTimeAcc = 0;    // frame-time accumulator, ms
  uint32_t mLastTimeCheck = 0;   // last timing tick
  uint32_t mLastUserInputTick = 0;
  int32_t mSleepCount = 0;
  std::atomic<int32_t> mDrawCount{0}; // read by the cursor thread
  int32_t mUpdateCount = 0;
  int32_t mUpdateAppState = 0; // step state
  double mUpdateMultiplier = 1.0;
  bool mPaused = false;
  int32_t mFastForwardToUpdateNum = 0;
  bool mFastForwardToMarker = false;
  bool mFastForwardStep = false;
  uint32_t mLastDrawTick; // last present tick
  uint32_t mNextDrawTick; // next redraw tick
  int32_t mStepMode = 0;  // single-step state
  int32_t mCursorNum = 0;
  SoundManager* mSoundManager = nullptr;     // made by Init unless set before; owned
  MusicInterface* mMusicInterface = nullptr; // made by Init; owned
  platform::cursor::Cursor mHandCursor = nullptr;
  platform::cursor::Cursor mDraggingCursor = nullptr;
  bool mMouseIn = false;
  bool mRunning = false; // in the main loop
  bool mActive = true;
  bool mMinimized = false;
  bool mHasFocus = true;
  bool mCustomCursorsEnabled = false;
  bool mSysCursor = true;
  bool mCustomCursorDirty = false; // cursor changed
  int32_t mDrawTime = 0;
  int32_t mScreenBltTime = 0;
  bool mShowFPS = false;   // the debug overlay is on
  int32_t mShowFPSMode = 0; // its kind: 0 frames per second, 1 mouse position
  DebugOverlay* mStatsOverlay = nullptr; // made when first shown; owned
  DebugOverlay* mDemoTimeOverlay = nullptr; // time left of a played demo; owned
  uint32_t mDemoTimeRefreshTick = 0;
  bool mAutoStartLoadingThread = true;
  bool mLoadingThreadStarted = false;
  std::atomic<bool> mLoadingThreadCompleted{false}; // the thread is done
  bool mLoaded = false;                             // the main thread saw it
  bool mLoadingFailed = false;                      // loading throttle
  std::atomic<bool> mShutdownRequested{false};
  std::atomic<bool> mCursorThreadRunning{false};
  int32_t mNumLoadingThreadTasks = 0;
  int32_t mCompletedLoadingThreadTasks = 0;
  bool mRecordingDemo = false;
  bool mPlayingDemo = false;
  bool mClosing = false;
  std::string mDemoPrefix = "kitapp";
  std::string mDemoFileName;
  int mDemoKeepCount = 0; // -recnum's count, until the oldest demo is removed
  Buffer mDemoBuffer; // the command bit stream
  int32_t mDemoNextCmdUpdate = 0; // of the next record; recording: of the last one
  bool mDemoNeedsCommand = true;  // need-header
  bool mDemoIsShortCmd = false;
  uint32_t mDemoCmdNum = 0;
  std::atomic<int32_t> mDemoMouseX{0}; // read by the cursor thread
  std::atomic<int32_t> mDemoMouseY{0};
  bool mDemoLoadingComplete = false;
  int32_t mDemoLength = 0; // in updates
  std::list<std::pair<std::string, int32_t>> mDemoMarkerList; // (name, update)
  bool mDemoStreamEnded = false; // damaged or out of step: no more records
  // Builds replayed keys as the platform would deliver them; held keys and buttons.
  platform::window::InputTranslator mDemoTranslator;
  bool mDemoKeyHeld[256] = {};
  uint32_t mDemoButtonsHeld = 0; // MK_ bits
  platform::window::LParam mDemoLastKeyLParam = 1; // of the last key pressed
  bool mDebugKeysEnabled = false;
  bool mCtrlDown = false;
  bool mAltDown = false;
  int32_t mSyncRefreshRate = 100;
  bool mVSyncUpdates = false;
  bool mVSyncBroken = false;
  int32_t mVSyncBrokenCount = 0;
  uint32_t mVSyncBrokenTestStartTick = 0;
  int32_t mVSyncBrokenTestUpdates = 0;
  bool mWaitForVSync = false;
  bool mSoftVSyncWait = true;
  bool mUserChanged3DSetting = false; // 3D changed this run
  bool mAutoEnable3D = false;         // the display's 3D test may switch 3D on by itself
  bool mTest3D = false;               // 3D was chosen: from the registry or during this run
  int32_t mMinVidMemory3D = 6;        // megabytes
  int32_t mRecommendedVidMemory3D = 14;
  ResourceManager* mResourceManager; // owned

  // Entry i is min(i, 255): the additive kernels index it with a sum of two
  // channels.
  uint8_t mSaturationTable[512];
  // Input and window changes waiting for the main loop, in arrival order.
  std::list<platform::window::Message> mDeferredMessages;

protected:
  // Registers "MainWindow" and "InvisWindow" (once per process) and makes the
  // hidden window.
  void MakeHiddenWindow();
  void MakeBuiltInCursors();
  // At destruction: keep 3D switched on during the run?
  void AskAboutHardwareAcceleration();
  // One step of ending the run ("stop the music"): what it throws is logged
  // and goes no further, so the steps after it still run and nothing leaves
  // the destructor.
  template <class Step>
  static void ShutdownStep(const char* step, Step run) noexcept {
    try {
      run();
    } catch (...) {
      ShutdownStepFailed(step);
    }
  }
  // From inside the handler: tells what the step threw on standard error and
  // in the log (platform::process::warn).
  static void ShutdownStepFailed(const char* step) noexcept;
  // A display failure nothing falls back from.
  [[noreturn]] void DisplayFailed(int32_t result);
  uint32_t mLastReinitTick = 0; // of the lost display
  // The main window, for the cursor thread.
  std::atomic<platform::window::Handle> mCursorWindow{nullptr};

  // Last timing tick = now, frame-time accumulator = 0.
  void RestartFrameTiming();
  // Each window-timer message: the web address's verdict and whether the
  // pointer is over the window.
  void TimerCheck(platform::window::Handle window);
  // Forgets held keys.
  void ClearKeyStates();
  // The frame-time accumulator grows by the time since the last call, to
  // 200 ms at most.
  void AdvanceFrameTime();
  // A refresh rate faster than real: after three such seconds in a row the
  // smooth timing stops for good.
  void CheckVSync(uint32_t now);
  void CursorThreadProc();
  void LoadingThreadProc();
  // The debug overlay before a redraw, and onto the drawn frame.
  void RefreshDebugOverlay();
  void DrawDebugOverlay();
};

// The one application, set by its constructor before any image exists.
extern AppBase* gApplication;

// Set while presenting fails; the next presents retry the display.
extern bool gDisplayLost;

// The idle state that lets the system's screen saver run: no updates, no drawing.
extern bool gScreenSaverIdle;

// When the system last asked to switch the monitor off (tick count).
extern uint32_t gMonitorPowerTick;

// "ddraw.dll", loaded by the application's constructor for the whole run;
// null when the system has none.
extern platform::modules::Handle gDDrawModule;
// "dsound.dll", held from the application's construction to its destruction.
extern platform::modules::Handle gDSoundModule;

} // namespace Kit
