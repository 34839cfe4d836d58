#pragma once

#include <QColor>
#include <QWidget>
#include <string_view>

namespace tessaline::app {

class Form1;

// The skin file beside the program.
inline constexpr std::string_view kSkinFile = "/x/o.cjs";

// When the skin file is there (a regular file, links followed), the window
// takes the desktop's button-face colour and wears the skin. Has no trap of
// its own: a failure passes to start-up, which reports it; colours already
// switched stay switched.
void ApplyVisualTheme(Form1& form);

// The least contrast a caption keeps against its background (the contrast
// ratio of the Web Content Accessibility Guidelines, 1 to 21).
inline constexpr double kLeastCaptionContrast = 4.5;

double ContrastRatio(const QColor& first, const QColor& second);

// `preferred` when it reads on `background`, otherwise black or white,
// whichever reads better.
QColor CaptionColourOn(const QColor& background, const QColor& preferred);

// The window and its frame are plain surfaces: the window fixes their
// background, so it fixes their captions' colour with it. The desktop's
// colours are kept only where they read.
void SetWhiteSurface(QWidget& surface);
void SetButtonFaceSurface(QWidget& surface);

// A control that draws its own surfaces (the list, a button, the box, the
// bar) keeps the desktop's colours wherever it sits; without this it would
// take the colours of the surface beneath it for its edges and margins.
void KeepDesktopColours(QWidget& control);

}  // namespace tessaline::app
