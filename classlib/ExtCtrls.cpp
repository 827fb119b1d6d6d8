/*
 * Shows a picture carried in the program, found by name in a list that RegisterPicture fills.
 * LoadEmbedded loads it, ScaleForPPI then sizes it for the screen, and Paint draws it from the
 * top-left corner. Resize makes it again only when larger bounds would uncover a part that was cut
 * off.
 */
#include "ExtCtrls.h"

#include <vector>

#include "System.h"

namespace vcl {

namespace {
// Built on first use, so static initializers in other files may register pictures in whatever
// order they run.
std::vector<TEmbeddedPicture>& EmbeddedPictures() {
    static std::vector<TEmbeddedPicture> pictures;
    return pictures;
}
}  // namespace

void RegisterPicture(const TEmbeddedPicture& picture) { EmbeddedPictures().push_back(picture); }

TImage::TImage(TComponent* owner) : TGraphicControl(owner) { SetBounds(0, 0, 105, 105); }

void TImage::Paint() {
    if (const TGraphic* graphic = picture_.Graphic()) Canvas().Draw(0, 0, *graphic);
}

bool TImage::Opaque() const {
    const TGraphic* graphic = picture_.Graphic();
    return graphic && graphic->Width() >= Width() && graphic->Height() >= Height();
}

// While madePpi_ is 0, Resize returns at once, so the bounds set by the base class do not trigger
// an extra resampling.
void TImage::ScaleForPPI(int ppi) {
    // The bounds change first; the picture is made once, for the new density.
    madePpi_ = 0;
    TGraphicControl::ScaleForPPI(ppi);
    if (TGraphic* graphic = picture_.Graphic()) {
        graphic->ScaleForPPI(ppi, Width(), Height());
        madePpi_ = ppi;
        madeWidth_ = Width();
        madeHeight_ = Height();
    }
    Invalidate();
}

void TImage::Resize() {
    TGraphic* graphic = picture_.Graphic();
    if (!graphic || !madePpi_) return;
    // Only growth past a cut edge shows more. A picture 300 wide, made when the control was 200
    // wide, is made again at 250 but not at 150.
    const bool cutAcross = graphic->Width() > madeWidth_ && Width() > madeWidth_;
    const bool cutDown = graphic->Height() > madeHeight_ && Height() > madeHeight_;
    if (!cutAcross && !cutDown) return;
    graphic->ScaleForPPI(madePpi_, Width(), Height());
    madeWidth_ = Width();
    madeHeight_ = Height();
}

bool TImage::LoadEmbedded(const TValue& value, std::string& error) {
    std::string pictureName;
    if (!ExpectString(value, pictureName, error)) return false;
    for (const TEmbeddedPicture& embedded : EmbeddedPictures()) {
        if (pictureName != embedded.name) continue;
        auto jpeg = std::make_unique<TJPEGImage>();
        // Made for the screen's density once the form is read and scaled.
        if (!jpeg->LoadFromMemory(embedded.data, embedded.size, error)) {
            error = "picture " + pictureName + ": " + error;
            return false;
        }
        picture_.SetGraphic(std::move(jpeg));
        Invalidate();
        return true;
    }
    error = "no embedded picture " + pictureName;
    return false;
}

bool TImage::SetProperty(const std::string& name, const TValue& value, std::string& error) {
    static const TPublished<TImage> published[] = {
        {"Picture.Embedded", [](TImage& i, const TValue& v, std::string& e) { return i.LoadEmbedded(v, e); }},
    };
    if (const auto* property = FindPublished(published, name)) return property->set(*this, value, error);
    return TGraphicControl::SetProperty(name, value, error);
}

}  // namespace vcl
