// The host's stand-ins for the phone's share sheet and video player, asked for
// by the desktop Java layer.
#pragma once

#include <string>

namespace desktop {

inline constexpr char kShareOverlayName[] = "share_overlay";
inline constexpr char kVideoOverlayName[] = "video_overlay";

// The text to share over the running scene, with a close button (and the back key).
void showShareOverlay(const std::string& text);
// "Video playing" and the seconds left, counting down once a second; it goes
// at 0. Touches and the back key do not reach the game meanwhile.
void showVideoOverlay(int seconds);
// Binds org.lumvex.cpp.NativeOverlay's natives to the two above; a jar
// without that class leaves share and video without overlay.
void registerOverlayNatives();

}  // namespace desktop
