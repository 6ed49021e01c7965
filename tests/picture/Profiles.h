#pragma once

#include "picture/Graphic.h"

namespace pixaro::test {

// ICC profiles made by Little CMS: RGB matrix profiles of Adobe RGB (1998), of the Display
// P3 of screens (sRGB's tone curve) and of sRGB itself, and a grey profile of linear light.
Bytes AdobeRgbProfile();
Bytes LinearGreyProfile();
Bytes DisplayP3Profile();
Bytes SrgbProfile();

}  // namespace pixaro::test
