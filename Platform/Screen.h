#pragma once

// The screen's pixel size in twips (1440 twips to the inch), read from the
// primary screen's logical dots per inch on every call: 15 at 96 dpi. Without
// a screen both answer 15.
namespace Screen {
float TwipsPerPixelX();
float TwipsPerPixelY();
} // namespace Screen
