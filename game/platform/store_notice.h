// Tells the player what became of their saved progress when the settings store could not be
// used as it should: a damaged file set aside (and where it was kept), a file that can be read
// but not written, or no file at all this session. The notice lies over the next screen, kept
// across scenes, until the player presses OK.
#pragma once

#include <string>

namespace furrow {

struct StoreCondition;

namespace StoreNotice {
// The player's words for `condition`; empty when their progress is being saved as usual.
std::string MessageFor(const StoreCondition& condition);
// Shows `message` over whatever is on screen (nothing for an empty message).
void Show(const std::string& message);
// The message on show, or empty.
std::string Showing();
// Presses the notice's OK (as a player does).
void Dismiss();
}  // namespace StoreNotice

}  // namespace furrow
