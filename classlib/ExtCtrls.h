// The picture control.
#pragma once

#include "Controls.h"

namespace vcl {

// Shows its picture at natural size from its top-left corner, cut off at
// its bounds.
class TImage : public TGraphicControl {
public:
    explicit TImage(TComponent* owner);

    TPicture& Picture() { return picture_; }
    bool SetProperty(const std::string& name, const TValue& value, std::string& error) override;

protected:
    void Paint() override;

private:
    // Picture.Embedded: the picture of that name the program carries.
    bool LoadEmbedded(const TValue& value, std::string& error);

    TPicture picture_;
};

// Pictures embedded in the program, which window descriptions name.
struct TEmbeddedPicture {
    const char* name;
    const unsigned char* data;
    std::size_t size;
};
void RegisterPicture(const TEmbeddedPicture& picture);

}  // namespace vcl
