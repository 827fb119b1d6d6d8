#include "Resources.h"

// Written by the build from Splash.jpg and MainIcon.ico (see cmake/Embed.cmake).
extern const unsigned char EmbeddedSplashJpeg[];
extern const std::size_t EmbeddedSplashJpegSize;
#ifndef _WIN32
extern const unsigned char EmbeddedMainIcon[];
extern const std::size_t EmbeddedMainIconSize;
#endif

namespace res {

Blob SplashPicture() { return {EmbeddedSplashJpeg, EmbeddedSplashJpegSize}; }

#ifdef _WIN32
Blob MainIcon() { return {nullptr, 0}; }
#else
Blob MainIcon() { return {EmbeddedMainIcon, EmbeddedMainIconSize}; }
#endif

}  // namespace res
