#pragma once

namespace tessaline::app {

class Form1;

// The optional skin beside the program. Has no trap of its own: a failure
// passes to start-up, which reports it.
void ApplyVisualTheme(Form1& form);

}  // namespace tessaline::app
