// The placeholder full-screen ad of the simulated phone: a screen over everything while an ad
// "plays".
#pragma once

namespace furrow {
namespace AdOverlay {
// Makes the overlay (kept across scenes) and hands it to the ad service.
void Install();
}  // namespace AdOverlay
}  // namespace furrow
