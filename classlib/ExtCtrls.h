// The picture control.
#pragma once

#include "Controls.h"

namespace vcl {

// Shows its picture at its natural size for the screen's density (its
// 96-dpi size scaled) from its top-left corner, cut off at its bounds.
class TImage : public TGraphicControl {
public:
    explicit TImage(TComponent* owner);

    TPicture& Picture() { return picture_; }
    bool SetProperty(const std::string& name, const TValue& value, std::string& error) override;
    // The picture is resampled with the bounds, once per density.
    void ScaleForPPI(int ppi) override;
    // A picture at least as large as the bounds covers them.
    bool Opaque() const override;

protected:
    void Paint() override;
    // Grown (a window maximized), it shows more of a picture that was cut
    // at its former size.
    void Resize() override;

private:
    // Picture.Embedded: the picture of that name the program carries.
    bool LoadEmbedded(const TValue& value, std::string& error);

    TPicture picture_;
    // What the picture was last made for: the density (0 before it is) and
    // the part of it the bounds showed.
    int madePpi_ = 0;
    int madeWidth_ = 0, madeHeight_ = 0;
};

// Pictures embedded in the program, which window descriptions name.
struct TEmbeddedPicture {
    const char* name;
    const unsigned char* data;
    std::size_t size;
};
void RegisterPicture(const TEmbeddedPicture& picture);

}  // namespace vcl
