// Registers the field-work types: hitching, tiles and fields, painting, implements.
#pragma once

namespace furrow {
void RegisterFieldworkTypes();
}  // namespace furrow
