// The files the launcher carries inside itself.
#pragma once

#include <cstddef>

namespace res {

struct Blob {
    const unsigned char* data;
    std::size_t size;
};

// The window's picture, a baseline JPEG of 495x500 pixels.
Blob SplashPicture();
// The program's icon, a .ico with one 32x32 entry; empty on Windows, where
// the program's resources hold it.
Blob MainIcon();

}  // namespace res
