#include "game/fieldwork/register_fieldwork.h"

#include "game/fieldwork/fields_manager.h"
#include "game/fieldwork/hitching.h"
#include "game/fieldwork/implement_sounds.h"
#include "game/fieldwork/implements.h"
#include "game/fieldwork/surface_painting.h"
#include "game/vehicles/vx_trailler.h"

namespace furrow {

void RegisterFieldworkTypes() {
  // The wheeled body first: the jointed implements take over its fields.
  RegisterTraillerTypes();
  RegisterHitchingTypes();
  RegisterFieldTypes();
  RegisterPaintingTypes();
  RegisterImplementTypes();
  ImplementSounds::Register();
}

}  // namespace furrow
