// keyaudit: checks a generated game folder against the audit list.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "Audit.h"
#include "AuditList.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  // The audit needs no window, screen or sound device.
  ::setenv("GORVATH_PLATFORM", "headless", 0);
  std::string list_file, folder;
  for (int i = 1; i < argc; ++i) {
    // --list takes the next argument; a --list with nothing after it falls through to the
    // unexpected-argument branch, since it starts with '-'.
    if (std::strcmp(argv[i], "--list") == 0 && i + 1 < argc) {
      list_file = argv[++i];
    } else if (std::strcmp(argv[i], "--help") == 0) {
      std::puts("usage: keyaudit [--list FILE] GAME_FOLDER\n"
                "Checks the data of GAME_FOLDER against the list (by default keys.txt beside\n"
                "this program); prints every item with its state, ends with 1 on a miss.");
      return 0;
    } else if (folder.empty() && argv[i][0] != '-') {
      folder = argv[i];
    } else {
      std::fprintf(stderr, "keyaudit: unexpected argument %s\n", argv[i]);
      return 2;
    }
  }
  if (folder.empty()) {
    std::fputs("usage: keyaudit [--list FILE] GAME_FOLDER\n", stderr);
    return 2;
  }
  if (list_file.empty())
    list_file = (std::filesystem::path(platform::process::executable_path()).parent_path() / "keys.txt").string();
  std::ifstream in(list_file);
  if (!in) {
    std::fprintf(stderr, "keyaudit: cannot read the list %s\n", list_file.c_str());
    return 2;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::vector<keyaudit::Item> items;
  try {
    items = keyaudit::parse_list(text.str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "keyaudit: %s\n", e.what());
    return 2;
  }
  // The folder is made absolute before run_audit changes the working directory into it, so a
  // relative argument still names the folder given on the command line.
  const int misses = keyaudit::run_audit(std::filesystem::absolute(folder).string(), items, std::cout);
  std::cout << (misses ? std::to_string(misses) + " missing" : std::string("nothing missing")) << " ("
            << items.size() << " items)\n";
  // Exit codes: 0 when nothing is missing, 1 on any miss, 2 for usage and list errors.
  return misses ? 1 : 0;
}
