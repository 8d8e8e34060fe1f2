// The engine's log: info, warning and error lines to stderr, plus optional sinks (tests
// capture them; the game's report counts them).
#pragma once

#include <functional>
#include <string>

namespace furrow {

enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

namespace Log {
void Info(const std::string& text);
void Warning(const std::string& text);
void Error(const std::string& text);
void Write(LogLevel level, const std::string& text);

using Sink = std::function<void(LogLevel, const std::string&)>;
// Returns an id for RemoveSink. Sinks run in the order they were added.
int AddSink(Sink sink);
void RemoveSink(int id);
// Lines below this level are not printed to stderr (sinks still see them). Default: Info.
void SetStderrLevel(LogLevel level);
}  // namespace Log

}  // namespace furrow
