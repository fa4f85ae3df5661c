#pragma once
// Small modal questions for debugging aids: pick an item of a list, or edit a
// line of text. Texts are windows-1251. A display without such dialogs
// answers them as cancelled, and so does a session that is ending.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/window.h"

namespace platform::prompt {

// The index of the chosen item; -1 when cancelled.
int choose_item(window::Handle owner, const std::string& caption,
                const std::vector<std::string>& items);

// Shows the text for editing; on confirmation it holds the edited text (cut
// to max_length bytes) and the answer is true. Cancelled: false, text kept.
bool edit_text(window::Handle owner, const std::string& caption, std::string& text,
               std::size_t max_length);

} // namespace platform::prompt
