#pragma once

#include <QRect>
#include <cmath>

namespace tessaline::app {

// The window is designed in twips: 1/1440 inch, 15 to a logical pixel at the
// usual 96 dots per inch. Qt scales logical pixels on high-density screens.
inline constexpr double kTwipsPerPixel = 15.0;

inline int Twips(int twips) { return static_cast<int>(std::lround(twips / kTwipsPerPixel)); }

inline QRect TwipsRect(int left, int top, int width, int height) {
  return {Twips(left), Twips(top), Twips(width), Twips(height)};
}

// Places and sizes (left, top, width, height) within each control's parent.
inline constexpr int kClientWidth = 8040;
inline constexpr int kClientHeight = 5700;
inline const QRect kListView1Rect = TwipsRect(120, 120, 7800, 2535);
inline const QRect kProgressBar1Rect = TwipsRect(120, 5175, 7800, 405);
inline const QRect kFrame1Rect = TwipsRect(120, 3720, 7800, 810);
inline const QRect kText1Rect = TwipsRect(240, 300, 7320, 345);
inline const QRect kPushButton1Rect = TwipsRect(120, 2750, 3840, 405);
inline const QRect kPushButton4Rect = TwipsRect(4080, 2750, 3840, 405);
inline const QRect kPushButton2Rect = TwipsRect(120, 4650, 7800, 405);
inline const QRect kPushButton3Rect = TwipsRect(120, 3260, 3840, 405);
inline const QRect kPushButton5Rect = TwipsRect(4080, 3260, 3840, 405);
inline constexpr int kFileColumnWidth = 7000;

}  // namespace tessaline::app
