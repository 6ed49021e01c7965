/*
 * Builds ICC profiles in memory and returns them as serialized bytes. Adobe RGB and Display P3 go
 * through MatrixProfile() with their own primaries and tone curve; the grey and sRGB profiles are
 * created directly. Each path ends in Save(), and the handle closes the profile once its bytes are
 * out.
 */
#include "Profiles.h"

#include <lcms2.h>

#include <memory>

namespace pixaro::test {

namespace {

using ProfileHandle = std::unique_ptr<void, decltype(&cmsCloseProfile)>;

// The first call has no buffer and only reports the size; the second fills a buffer of that size.
Bytes Save(cmsHPROFILE profile) {
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    Bytes bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    return bytes;
}

// Takes over `curve` and frees it, so pass a fresh one. The profile keeps its own copy.
Bytes MatrixProfile(const cmsCIExyYTRIPLE& primaries, cmsToneCurve* curve) {
    cmsCIExyY d65{};
    cmsWhitePointFromTemp(&d65, 6504);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    const ProfileHandle profile(cmsCreateRGBProfile(&d65, &primaries, curves), cmsCloseProfile);
    cmsFreeToneCurve(curve);
    return Save(profile.get());
}

}  // namespace

Bytes AdobeRgbProfile() {
    return MatrixProfile({{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}},
                         cmsBuildGamma(nullptr, 563.0 / 256));
}

Bytes DisplayP3Profile() {
    // The sRGB tone curve, as the P3 of displays uses it.
    const double srgbCurve[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    return MatrixProfile({{0.680, 0.320, 1}, {0.265, 0.690, 1}, {0.150, 0.060, 1}},
                         cmsBuildParametricToneCurve(nullptr, 4, srgbCurve));
}

Bytes LinearGreyProfile() {
    cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
    const ProfileHandle profile(cmsCreateGrayProfile(cmsD50_xyY(), linear), cmsCloseProfile);
    cmsFreeToneCurve(linear);
    return Save(profile.get());
}

Bytes SrgbProfile() {
    const ProfileHandle profile(cmsCreate_sRGBProfile(), cmsCloseProfile);
    return Save(profile.get());
}

}  // namespace pixaro::test
