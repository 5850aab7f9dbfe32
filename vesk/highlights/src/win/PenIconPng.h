#pragma once

namespace Highlights {

// The annotation's pen icon: a 32 x 32 RGBA PNG of a pen whose tip lies near
// the lower-left corner. Made by tools/make_pen_icon.py.
extern const unsigned char kPenIconPng[];
extern const unsigned int kPenIconPngSize;

}  // namespace Highlights
