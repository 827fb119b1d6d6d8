#include "Resources.h"

// Written by the build from Splash.jpg and MainIcon.ico (see cmake/Embed.cmake).
extern const unsigned char EmbeddedSplashJpeg[];
extern const std::size_t EmbeddedSplashJpegSize;
extern const unsigned char EmbeddedMainIcon[];
extern const std::size_t EmbeddedMainIconSize;

namespace res {

Blob SplashPicture() { return {EmbeddedSplashJpeg, EmbeddedSplashJpegSize}; }

Blob MainIcon() { return {EmbeddedMainIcon, EmbeddedMainIconSize}; }

}  // namespace res
