// Where the game keeps its files (the settings store, the analytics log): the data folder.
#pragma once

#include <string>

namespace furrow {

// The environment variable that overrides the data folder (after the command line).
inline constexpr const char* DataDirEnvVar = "FURROW_DATA_DIR";

// Picks the data folder: `cliValue` when not empty, else $FURROW_DATA_DIR, else
// $XDG_DATA_HOME/furrow, else $HOME/.local/share/furrow (empty variables count as unset, and
// a relative XDG_DATA_HOME is ignored, as the XDG convention asks). Creates it with its
// parents and returns it as an absolute path. When no folder can be found or created, logs
// the reason, stores it in `*error` (when given) and returns "".
std::string ResolveDataDir(const std::string& cliValue, std::string* error = nullptr);

}  // namespace furrow
