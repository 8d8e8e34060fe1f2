/*
 * Steps the stored "Quality" text through four choices and shows the current one in capitals on
 * the label.
 */
#include "game/flow/quality_setting.h"

#include <cctype>

#include "engine/platform/settings_store.h"
#include "engine/reflect/registry.h"
#include "engine/render/quality.h"
#include "engine/ui/text.h"

namespace furrow {

namespace {
const char* const kChoices[] = {"auto", "low", "medium", "high"};
}

std::string QualitySetting::Stored() { return QualityChoice::Parse(Settings().GetString("Quality", "auto")).Name(); }

void QualitySetting::OnEnable() { Show(); }

void QualitySetting::Next() {
  const std::string now = Stored();
  size_t i = 0;
  while (i < 4 && now != kChoices[i]) ++i;
  // "high" is at 3, so (3 + 1) % 4 wraps to "auto"; a name not in the table would leave i at 4 and
  // step to "low".
  Settings().SetString("Quality", kChoices[(i + 1) % 4]);
  Show();
}

void QualitySetting::Show() {
  Text* t = label.Get();
  if (!t) return;
  std::string s = Stored();
  // toupper is undefined for negative values, hence the unsigned char cast.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  t->text = s;
}

void RegisterQualitySettingTypes() {
  Reflect::Component<QualitySetting>("QualitySetting", [](auto& f) {
    f.Field("label", &QualitySetting::label);
    f.Method("Next", &QualitySetting::Next);
  });
}

}  // namespace furrow
