#pragma once
// What other platform services hang on the message pump. Internal to the
// platform.
#include <cstdint>

#include "platform/messages.h"

namespace platform::pump {

// Runs on the main thread at the end of every pass of the pump: when a peek
// finds nothing waiting, and before get_message waits.
using Hook = void (*)();
void add_hook(Hook hook);
void remove_hook(Hook hook);

// Takes the broadcast posts of registered messages (0xC000 and up) to the
// other processes of the program; null for none.
using BroadcastForwarder = void (*)(std::uint32_t message, window::WParam wparam,
                                    window::LParam lparam);
void set_broadcast_forwarder(BroadcastForwarder forwarder);

// Posts to every top-level window of this process only (a message that came
// from another process); safe from any thread.
void post_broadcast_locally(std::uint32_t message, window::WParam wparam, window::LParam lparam);

} // namespace platform::pump
