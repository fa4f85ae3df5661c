// The program: the game application made, run and let go.
#include <memory>

#include "gorvath/GameMain.h"

int main() {
  return vorsk::zv::run_game([] { return std::make_unique<vorsk::zv::GameApp>(); });
}
