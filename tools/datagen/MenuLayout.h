#pragma once
// Where the menus' controls sit on the 800×600 screen: the skin places them
// and the art draws around them, from these same numbers.
#include <array>

namespace datagen {

struct Box {
  int x, y, w, h;
};

constexpr int kScreenW = 800, kScreenH = 600;

// Main menu: seven image buttons in one column, captions baked in.
struct MainButton {
  const char* name;
  const char* caption;
  Box box;
};
constexpr int kMainButtonW = 240, kMainButtonH = 46;
constexpr std::array<MainButton, 7> kMainButtons = {{
    {"play", "Play", {280, 176, kMainButtonW, kMainButtonH}},
    {"results", "Best results", {280, 230, kMainButtonW, kMainButtonH}},
    {"trophy_room", "Trophy room", {280, 284, kMainButtonW, kMainButtonH}},
    {"options", "Options", {280, 338, kMainButtonW, kMainButtonH}},
    {"help", "Help", {280, 392, kMainButtonW, kMainButtonH}},
    {"logoff", "Change player", {280, 446, kMainButtonW, kMainButtonH}},
    {"exit", "Exit", {280, 500, kMainButtonW, kMainButtonH}},
}};
constexpr int kWelcomeY = 128;
constexpr Box kPublisherLogo{16, 530, 120, 56};
constexpr Box kDeveloperLogo{664, 530, 120, 56};

// Loading.
constexpr Box kLoadingBar{204, 404, 392, 20};
constexpr Box kLoadingFrame{198, 398, 404, 32};
constexpr Box kLoadingContinue{300, 460, 200, 46};

// Text button styles.
constexpr int kLargeW = 128, kLargeH = 40;
constexpr int kSmallW = 96, kSmallH = 30;

// The standard dialog (placed centred by the screen system).
constexpr int kDialogW = 440, kDialogH = 280;
constexpr int kDialogTitleY = 22;
constexpr int kDialogTextY = 78;
constexpr int kDialogButtonY = 214;

// Select player.
constexpr Box kPlayerList{240, 150, 300, 288};
constexpr int kScrollBarW = 20;
constexpr int kScrollThumbH = 40;
constexpr int kScrollButtonH = 20;
// New player: a dialog of the standard size over the screen that asked, the
// name's edit box inside it (dialog coordinates).
constexpr int kNameLabelY = 78;
constexpr Box kNameEdit{50, 134, 340, 40};

// Options: slide bars and check boxes at the right, labels baked on the left.
constexpr Box kMusicBar{400, 170, 260, 28};
constexpr Box kSoundBar{400, 226, 260, 28};
constexpr int kCheckSize = 30;
constexpr Box kFullScreenCheck{400, 290, kCheckSize, kCheckSize};
constexpr Box kAccelerationCheck{400, 340, kCheckSize, kCheckSize};
constexpr Box kCustomCursorsCheck{400, 390, kCheckSize, kCheckSize};
constexpr int kSlideThumbW = 20, kSlideThumbH = 28;
constexpr int kOptionsLabelX = 180;

// Help: the "show again" check box with its baked label.
constexpr Box kHelpShowAgain{250, 478, kCheckSize, kCheckSize};

// Buttons along the bottom of the full screens.
constexpr int kBottomButtonY = 532;

// Trophy room: 24 medal rows of three grades.
constexpr int kMedalSize = 40;
constexpr int kTrophyLeft = 40, kTrophyTop = 104;
constexpr int kTrophyColumnW = 184, kTrophyRowH = 66;

// Best results: the screen shows up to ten names and scores, each row
// ranked, all inside one panel above the buttons.
constexpr int kResultsRows = 10;
constexpr Box kResultsPanel{170, 100, 460, 414};
constexpr int kResultsTop = 118, kResultsStep = 38;
constexpr int kResultsNameX = 260, kResultsScoreX = 480;
constexpr int kResultsRankRight = 244;

// Statistics table: a title row and twelve rows inside one panel.
constexpr int kStatsTitleY = 138, kStatsTableY = 176, kStatsRowH = 26, kStatsRows = 12;
constexpr int kStatsNameX = 180, kStatsColumn1 = 470, kStatsColumn2 = 590;
constexpr Box kStatsPanel{120, 60, 560, kStatsTableY + kStatsRows * kStatsRowH + 18 - 60};

} // namespace datagen
