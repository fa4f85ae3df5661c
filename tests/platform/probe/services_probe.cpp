// A second process for the services tests: it writes or reads the registry,
// looks up built-in modules, or holds and signals a single-instance mutex,
// printing what it saw, one fact per line.
//   services_probe set <key path> <value name> <type> <hex bytes>
//   services_probe get <key path> <value name>
//   services_probe delete <key path> <value name>
//   services_probe module <name> [<entry point>]
//   services_probe instance <mutex name> <message> [<folder> [<guarded folder>]]
//     (with a folder, the folder's mutex of the name is taken as well,
//     guarding the other folder when one is named)
//   services_probe notify <mutex name> <registered message name>
#include "platform/backend.h"
#include "platform/files.h"
#include "platform/headless/registry_control.h"
#include "platform/modules.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/window.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace registry = platform::registry;

namespace {

std::string from_hex(const std::string& hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out += char(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

std::string to_hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Leaves by returning from main: the registry is written at exit.
int set(const std::string& path, const std::string& name, unsigned type, const std::string& hex) {
  // A test holding the writers back decides when the exit's write comes, not
  // the game's two seconds.
  platform::headless::set_registry_turn_wait(std::chrono::minutes(10));
  registry::Key key = 0;
  const registry::Status created = registry::create_key(
      registry::hkey_local_machine, path.c_str(), "Key", 0, registry::key_all_access, &key, nullptr);
  if (created != registry::error_success) {
    std::printf("create %d\n", int(created));
    return 1;
  }
  const std::string data = from_hex(hex);
  std::printf("set %d\n", int(registry::set_value(key, name.c_str(), type, data.data(),
                                                   std::uint32_t(data.size()))));
  // Told before the exit writes it: a test may hold the writers back meanwhile.
  std::fflush(stdout);
  registry::close_key(key);
  return 0;
}

int erase(const std::string& path, const std::string& name) {
  registry::Key key = 0;
  const registry::Status opened =
      registry::open_key(registry::hkey_local_machine, path.c_str(), registry::key_write, &key);
  if (opened != registry::error_success) {
    std::printf("open %d\n", int(opened));
    return 1;
  }
  std::printf("delete %d\n", int(registry::delete_value(key, name.c_str())));
  registry::close_key(key);
  return 0;
}

int get(const std::string& path, const std::string& name) {
  registry::Key key = 0;
  const registry::Status opened =
      registry::open_key(registry::hkey_local_machine, path.c_str(), registry::key_read, &key);
  if (opened != registry::error_success) {
    std::printf("open %d\n", int(opened));
    return 0;
  }
  std::uint32_t type = 0, size = 0;
  registry::Status status = registry::query_value(key, name.c_str(), &type, nullptr, &size);
  std::string data(size, '\0');
  if (status == registry::error_success)
    status = registry::query_value(key, name.c_str(), &type, &data[0], &size);
  if (status != registry::error_success)
    std::printf("query %d\n", int(status));
  else
    std::printf("value %u %u %s\n", type, size, to_hex(data).c_str());
  registry::close_key(key);
  return 0;
}

int module(const std::string& name, const char* entry) {
  const platform::modules::Handle h = platform::modules::load_library(name.c_str());
  if (!h) {
    std::printf("absent %u\n", platform::files::last_error());
    return 0;
  }
  if (entry && !platform::modules::get_proc_address(h, entry))
    std::printf("entry absent %u\n", platform::files::last_error());
  else
    std::printf("present\n");
  platform::modules::free_library(h);
  return 0;
}

std::atomic<unsigned> g_heard{0};

int instance(const std::string& name, unsigned message, const char* folder, const char* guarded) {
  const platform::process::MutexHandle m = platform::process::create_mutex(name.c_str());
  std::uint32_t error = platform::files::last_error();
  platform::process::MutexHandle held = nullptr;
  if (m && error == platform::files::error_success && folder != nullptr) {
    std::vector<std::string> also;
    if (guarded != nullptr) also.push_back(guarded);
    held = platform::process::create_folder_mutex(name.c_str(), folder, also);
    error = platform::files::last_error();
    if (!held) {
      std::printf("failed %u\n", error);
      return 1;
    }
  }
  if (!m) {
    std::printf("failed %u\n", error);
    return 1;
  }
  if (error == platform::files::error_already_exists) {
    std::printf("second %u reached %d\n", error,
                platform::process::post_to_instances(message));
    return 0;
  }
  platform::process::set_instance_message_handler([](unsigned heard) { g_heard = heard; });
  std::printf("first\n");
  std::fflush(stdout);
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!g_heard && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::printf("heard %u\n", g_heard.load());
  if (held) platform::process::close_mutex(held);
  platform::process::close_mutex(m);
  return 0;
}

// A second instance as the program is one: it finds the mutex held and
// broadcasts the notify message to every window.
int notify(const std::string& name, const std::string& message_name) {
  const platform::process::MutexHandle m = platform::process::create_mutex(name.c_str());
  const std::uint32_t error = platform::files::last_error();
  if (!m || error != platform::files::error_already_exists) {
    std::printf("not second %u\n", error);
    return 1;
  }
  namespace pw = platform::window;
  const std::uint32_t message = pw::register_window_message(message_name.c_str());
  pw::post_message(pw::hwnd_broadcast, message, 0, 0);
  std::printf("second %u\n", error);
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  platform::set_backend(platform::Backend::headless);
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "set" && argc == 6)
    return set(argv[2], argv[3], unsigned(std::stoul(argv[4])), argv[5]);
  if (command == "get" && argc == 4) return get(argv[2], argv[3]);
  if (command == "delete" && argc == 4) return erase(argv[2], argv[3]);
  if (command == "module" && (argc == 3 || argc == 4))
    return module(argv[2], argc == 4 ? argv[3] : nullptr);
  if (command == "instance" && argc >= 4 && argc <= 6)
    return instance(argv[2], unsigned(std::stoul(argv[3])), argc >= 5 ? argv[4] : nullptr,
                    argc == 6 ? argv[5] : nullptr);
  if (command == "notify" && argc == 4) return notify(argv[2], argv[3]);
  std::fprintf(stderr, "usage: services_probe set|get|delete|module|instance|notify ...\n");
  return 2;
}
