#include "app/runtime.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace furrow {

struct Runtime::Impl {
  Options options;
};

Runtime::Runtime(const Options& options) : m(std::make_unique<Impl>()) { m->options = options; }
Runtime::~Runtime() { Stop(); }

bool Runtime::Start(std::string& error) { return true; }
void Runtime::Stop() {}
void Runtime::BeginFrame() {}
void Runtime::EndFrame() {}

bool Runtime::Screenshot(const std::string& path, std::string& error) {
  error = "no picture to save: " + path;
  return false;
}

}  // namespace furrow
