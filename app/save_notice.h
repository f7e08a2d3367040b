// The notice shown over every screen while progress cannot be saved
// ("Progress is not being saved: ..."), gone once a save succeeds again.
#pragma once

namespace save_notice {

// Follows the settings store every frame from then on.
void install();
void uninstall();

}  // namespace save_notice
