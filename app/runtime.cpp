#include "app/runtime.h"

#include <chrono>

#include "engine/audio/audio_device.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/clip_library.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/reflect/registry.h"
#include "engine/platform/settings_store.h"
#include "engine/platform/window.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "game/register.h"

namespace furrow {

namespace {
// The input stage of the frame: the window's events, then keys, touches and gamepads.
class PlatformInput : public Subsystem {
 public:
  PlatformInput() : Subsystem(Stage::Input) {}
  Window* window = nullptr;
  std::function<void()>* afterInput = nullptr;
  std::function<void()> onFrame;  // first thing each frame (frame times, drawing quality)
  void RunStage(float dt) override {
    if (onFrame) onFrame();
    Input::BeginFrame();
    if (window) {
      window->PollEvents([](const void* e) { Input::HandleSdlEvent(e); });
      if (Input::GetKeyDown(KeyCode::F11)) window->ToggleFullscreen();
    }
    Input::Update(dt);
    if (afterInput && *afterInput) (*afterInput)();
  }
};

// The audio stage: what the frame started is mixed and heard.
class AudioStage : public Subsystem {
 public:
  explicit AudioStage(AudioDevice& device) : Subsystem(Stage::Audio), m_device(device) {}
  void RunStage(float dt) override { m_device.Update(dt); }

 private:
  AudioDevice& m_device;
};
}  // namespace

struct Runtime::Impl {
  Options options;
  std::unique_ptr<Window> window;
  std::unique_ptr<Renderer> renderer;
  std::unique_ptr<PhysicsWorld> physics;
  std::unique_ptr<EventSystem> events;
  std::unique_ptr<AudioDevice> audio;
  PlatformInput input;
  std::unique_ptr<AudioStage> audioStage;
  bool started = false;
  std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
  // Drawing quality: the stored choice (or --quality), the tier in use, and for "auto" the
  // picker fed with frame times.
  std::string choiceText;
  QualityChoice choice;
  QualityTier tier = QualityTier::High;
  AutoQuality picker;
  std::vector<float> frameMs;
  int frames = 0;

  // Follows the stored choice (the settings screen may change it at any time).
  void FollowQualityChoice() {
    std::string text = options.quality.empty() ? Settings().GetString("Quality", "auto") : options.quality;
    if (text == choiceText && frames > 0) return;
    choiceText = text;
    choice = QualityChoice::Parse(text);
    if (choice.automatic) {
      picker.Reset(AutoQuality::StartTier(renderer && renderer->IsSoftware()));
      UseTier(picker.tier());
    } else {
      UseTier(choice.tier);
    }
  }

  // Once a frame: notes the real time since the last one and follows the quality choice.
  void NoteFrame();

  void UseTier(QualityTier t) {
    tier = t;
    if (renderer) renderer->SetQuality(QualityOf(t));
  }

  void SetScreen(int w, int h, int ww, int wh) {
    Input::SetScreenSize(w, h, ww, wh);
    Canvas::SetScreenSize(w, h);
  }
};

Runtime::Runtime(const Options& options) : m_level(options.level), m(std::make_unique<Impl>()) { m->options = options; }
Runtime::~Runtime() { Stop(); }

bool Runtime::Start(std::string& error) {
  // The registration order is checked by the tests that register everything.
  Registry::Get().SetOrderCheck(false);
  RegisterAll();
  // The game's rays never hit trigger volumes (field tiles, markers).
  Physics::queriesHitTriggers = false;

  Engine& engine = Engine::Get();
  m->physics = std::make_unique<PhysicsWorld>();  // joins the engine itself

  const Options& o = m->options;
  if (o.headless) {
    m->renderer = Renderer::CreateNull();
    m->SetScreen(o.width, o.height, o.width, o.height);
  } else {
    m->window = std::make_unique<Window>();
    unsigned flags = kWindowResizable | (o.fullscreen ? kWindowFullscreen : 0u);
    if (!m->window->Open("Furrow", o.width, o.height, flags)) {
      error = "cannot open a window: " + m->window->Error() + " (use --headless to run without one)";
      return false;
    }
    std::string why;
    m->renderer = Renderer::CreateGL(*m->window, RendererOptions{}, &why);
    if (!m->renderer) {
      error = "cannot draw in the window: " + why;
      return false;
    }
    Window* w = m->window.get();
    m->SetScreen(w->DrawableWidth(), w->DrawableHeight(), w->Width(), w->Height());
    Impl* impl = m.get();
    w->onResized = [impl, w](int dw, int dh) { impl->SetScreen(dw, dh, w->Width(), w->Height()); };
    // A fixed-step run plays a script the same way each time, so the window's focus (which
    // comes and goes with the desktop) does not pause it.
    if (!o.fixedStep) w->onFocusChanged = [](bool focused) { Engine::Get().SetPaused(!focused); };
    w->onCloseRequested = [] { Engine::Get().Quit(); };
    Input::InitGamepads();
  }
  m->renderer->Attach();

  m->input.window = m->window.get();
  m->input.afterInput = &afterInput;
  engine.AddSubsystem(&m->input);
  m->events = std::make_unique<EventSystem>();  // joins the engine itself
  EventSystem* ev = m->events.get();
  m->renderer->SetUiCallback([ev]() -> const DrawList2D* { return &ev->BuildDrawList(); });

  m->FollowQualityChoice();
  Impl* self = m.get();
  m->input.onFrame = [self] { self->NoteFrame(); };

  m->audio = std::make_unique<AudioDevice>(AudioSystem::Main());
  AudioBackend backend = m->audio->Open(o.headless ? AudioMode::Headless : AudioMode::Auto);
  if (!o.headless) Log::Info(std::string("sound: ") + AudioBackendName(backend));
  m->audioStage = std::make_unique<AudioStage>(*m->audio);
  engine.AddSubsystem(m->audioStage.get());
  // Music nobody hears is not worth making.
  ClipLibrary::SetAudible(backend == AudioBackend::Device);
  m->started = true;
  return true;
}

void Runtime::Stop() {
  if (!m->started) return;
  m->started = false;
  Engine* engine = Engine::Current();
  if (engine && m->audioStage) engine->RemoveSubsystem(m->audioStage.get());
  m->audioStage.reset();
  if (m->audio) m->audio->Close();
  m->audio.reset();
  ClipLibrary::SetAudible(true);
  m->events.reset();
  if (engine) engine->RemoveSubsystem(&m->input);
  m->input.window = nullptr;
  if (m->renderer) m->renderer->Detach();
  m->renderer.reset();
  m->physics.reset();
  if (m->window) {
    Input::ShutdownGamepads();
    m->window->Close();
  }
  m->window.reset();
}

void Runtime::Impl::NoteFrame() {
  auto now = std::chrono::steady_clock::now();
  const float ms = std::chrono::duration<float, std::milli>(now - last).count();
  last = now;
  // The first interval runs from start-up, not from a frame.
  if (frames++ > 0) {
    // A day's worth of frames at most; the run report summarises them.
    if (frameMs.size() < (1u << 22)) frameMs.push_back(ms);
    if (choice.automatic && picker.AddFrame(ms)) {
      UseTier(picker.tier());
      Log::Info(std::string("drawing quality: ") + QualityTierName(tier));
    }
  }
  FollowQualityChoice();
}

std::string Runtime::TierName() const { return QualityTierName(m->tier); }
std::string Runtime::QualityChoiceName() const { return m->choice.Name(); }
const std::vector<float>& Runtime::FrameTimes() const { return m->frameMs; }

void Runtime::KeepFrames(bool keep) {
  if (m->renderer) m->renderer->keepFrame = keep;
}

bool Runtime::Screenshot(const std::string& path, std::string& error) {
  if (!m->renderer || m->renderer->IsNull()) {
    error = "--screenshot needs drawing; it does nothing with --headless";
    return false;
  }
  if (!m->renderer->Screenshot(path)) {
    error = "could not write the screenshot " + path;
    return false;
  }
  return true;
}

}  // namespace furrow
