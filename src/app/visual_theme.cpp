#include "app/visual_theme.h"

#include "app/form1.h"

namespace tessaline::app {

// The skin arrives with the visual theme work; without it the window keeps
// its white design colours.
void ApplyVisualTheme(Form1&) {}

}  // namespace tessaline::app
