// Where the desktop and the browser differ, behind one set of calls: the main loop (a plain
// loop on the desktop, a callback the browser makes once per display frame), the settings
// store's journal, keeping saved files (IndexedDB in a browser) and the live report a page
// reads. The header-only parts are coroutine.h, float_text.h and gl.h beside this file.
#pragma once

#include <functional>
#include <string>

namespace furrow::port {

// True in a browser build.
#ifdef __EMSCRIPTEN__
inline constexpr bool kBrowser = true;
#else
inline constexpr bool kBrowser = false;
#endif

// Runs `frame` once per frame until it returns false, then returns `finish()`. On the desktop
// this is a plain loop. In a browser the browser calls `frame` (one frame per call) and this
// returns 0 at once; whatever the two functions use must therefore not live on the caller's
// stack.
int RunMainLoop(std::function<bool()> frame, std::function<int()> finish);

// SQLite's journal mode for the settings store: write-ahead logging on the desktop; in a
// browser the files live in memory and are copied whole to IndexedDB, where a single file
// that is complete after every commit is what survives best.
inline constexpr const char* kSettingsJournalMode = kBrowser ? "delete" : "wal";

// The folder whose files outlive the page in a browser ("" on the desktop, where every folder
// does). The page mounts it and loads it from IndexedDB before the game starts.
inline constexpr const char* kPersistentFolder = kBrowser ? "/save" : "";

// Copies the persistent folder to IndexedDB (in a browser; nothing on the desktop). Called
// after every write that must survive; a copy asked for while one runs follows it.
void PersistFiles();

// Keeps large freed blocks for the next frame instead of handing them back to the system at
// once: a software renderer allocates and frees its vertex buffers every draw, and memory
// handed back is faulted in afresh (zeroed page by page) the next frame. Nothing to do in a
// browser, whose heap only grows.
void KeepFreedMemory();

// The page's view of the running game: `source` builds a JSON text on request (the browser
// calls it through furrow_report(); the desktop never does).
void SetReportSource(std::function<std::string()> source);
std::string CurrentReport();

}  // namespace furrow::port
