// The display's resources (RESOURCE_MANAGER) read without Xlib's resource
// database: every lookup as Xlib's own database answers it, numbers as
// strtod reads them, the density they give, and Xft rendering with the
// desktop's settings exactly as it does when it reads them itself.
#include "TestSupport.h"  // first: GoogleTest before Xlib's macros
#include "DesktopResources.h"
#include "X11Fonts.h"

#include <X11/Xatom.h>
#include <X11/Xresource.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

namespace x11test {
namespace {

using plat::x11::LeadingNumber;
using plat::x11::ResourceDensity;
using plat::x11::ResourceString;

// What XGetDefault(display, program, name) finds in a database made of `text`.
std::optional<std::string> XlibValue(const std::string& text, const char* program, const char* name) {
    XrmInitialize();
    XrmDatabase database = XrmGetStringDatabase(text.c_str());
    if (!database) return std::nullopt;
    XrmName names[] = {XrmStringToName(program), XrmStringToName(name), NULLQUARK};
    XrmClass classes[] = {XrmStringToClass("Program"), XrmStringToClass("Name"), NULLQUARK};
    XrmRepresentation type;
    XrmValue value{};
    std::optional<std::string> found;
    if (XrmQGetResource(database, names, classes, &type, &value) && value.addr) found = std::string(value.addr);
    XrmDestroyDatabase(database);
    return found;
}

TEST(ResourceString, FindsWhatXlibsOwnDatabaseFinds) {
    const char* const texts[] = {
        "Xft.dpi:\t192\n",
        "Xft.dpi: 120.5\nXft.dpi: 144\n",
        "*dpi: 100\nXft.dpi: 110\n",
        "Xft.dpi: 110\n*dpi: 100\n",
        "Xft*dpi: 100\n*dpi: 120\n",
        "Program.dpi: 1\n?.dpi: 2\n",
        "?.dpi: 2\nProgram.dpi: 1\n",
        "Xft.Name: 5\nXft.?: 6\n",
        "Xft.?: 6\nXft.Name: 5\n",
        "*Name: 7\n*?: 8\n",
        "*?: 8\n",
        "*Xft.dpi: 3\nXft.dpi: 4\n",
        "Xft.dpi: 4\n*Xft.dpi: 3\n",
        "Xft*dpi: 9\n*Xft*dpi: 10\n",
        "*Xft*dpi: 10\nXft*dpi: 9\n",
        "Program*Name: 11\nXft*?: 12\n",
        "?*dpi: 4\n*dpi: 5\n",
        "Program.Name: 6\n?.dpi: 7\n",
        "*?.dpi: 8\nProgram*dpi: 9\n",
        "! Xft.dpi: 1\n# include \"nothing\"\n   Xft.dpi  :   96  \n",
        "Xft.dpi: 1\\\n2\n",
        "Xft.dpi:\\\n   132\n",
        "Xft.rgba: \\ rgb\\n\\101\\\\x\\q\\12z\n",
        "Xft.dpi 96\nXft.rgba: rgb\n",
        "Xft.dpi: 192\r\n",
        "XTerm*faceName: Mono\nXft.antialias: true\nXcursor.size: 24\nXcursor.theme: Adwaita\n",
        "Xft.dpi:\n",
        "Xft..dpi: 5\n",
        "Xft.*dpi: 5\n",
        "Xft*.dpi: 5\n",
        "dpi: 5\nXft: 6\n",
        "Xft.dpi.more: 5\nmore.Xft.dpi: 6\n",
        "Xft.hinting: 1\nXft.dpi",
        "Xft.dpi: 5",
        "",
        "\n\n  \t\n",
    };
    const std::pair<const char*, const char*> lookups[] = {
        {"Xft", "dpi"}, {"Xft", "rgba"}, {"Xft", "antialias"}, {"Xft", "hinting"}, {"Xcursor", "size"}};
    for (const char* text : texts) {
        const ResourceString resources(text);
        for (const auto& [program, name] : lookups)
            EXPECT_EQ(resources.Value(program, name), XlibValue(text, program, name))
                << program << "." << name << " in \"" << text << "\"";
    }
}

TEST(ResourceString, NumbersReadAsStrtodReadsThem) {
    for (const char* text : {"192", " 120.5", "96abc", "+1e2", "-3", ".5", "5.", "1.5e-1x", "1e", "1e+", "\t007",
                             "abc", "", "-", ".", "+.e1"}) {
        char* end = nullptr;
        const double expected = std::strtod(text, &end);
        const std::optional<double> read = LeadingNumber(text);
        if (end == text) {
            EXPECT_FALSE(read) << "\"" << text << "\"";
        } else {
            ASSERT_TRUE(read) << "\"" << text << "\"";
            EXPECT_DOUBLE_EQ(*read, expected) << "\"" << text << "\"";
        }
    }
}

TEST(ResourceDensity, IsXftDpiRoundedWithinWhatScreensHave) {
    const std::pair<const char*, int> cases[] = {
        {"Xft.dpi: 144\n", 144},
        {"Xft.dpi:\t192\n", 192},
        {"Xft.dpi: 143.5\n", 144},  // to the nearest, a half up
        {"Xft.dpi: 143.49\n", 143},
        {"Xft.dpi: 1e2\n", 100},
        {"Xft.dpi: 120dpi\n", 120},  // as strtod reads it
        {"*dpi: 110\n", 110},
        {"Xft.dpi: 120\nXft.dpi: 150\n", 150},  // the last written
        {"Xft.dpi: 48\n", 48},  // the least a screen has
        {"Xft.dpi: 47.5\n", 48},
        {"Xft.dpi: 47.4\n", 96},
        {"Xft.dpi: 960\n", 960},  // the most
        {"Xft.dpi: 960.5\n", 96},
        {"Xft.dpi: 0\n", 96},
        {"Xft.dpi: -144\n", 96},
        {"Xft.dpi: 1e400\n", 96},
        {"Xft.dpi: high\n", 96},
        {"Xft.dpi:\n", 96},
        {"Xft.antialias: 1\n", 96},  // not set
        {"", 96},
    };
    for (const auto& [text, density] : cases) EXPECT_EQ(ResourceDensity(ResourceString(text)), density) << text;
}

// Captions with a desktop's settings: drawn by the layer, which gives Xft
// the settings itself, and by Xft on a display where it reads them through
// Xlib, pixel for pixel alike; and unlike the same text without them.
class DesktopSettingsTest : public X11Test {
protected:
    void TearDown() override {
        SetResources(nullptr);
        X11Test::TearDown();
    }
    void SetResources(const char* text) {
        Display* d = desktop_.display();
        if (text)
            XChangeProperty(d, DefaultRootWindow(d), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(text), int(std::strlen(text)));
        else
            XDeleteProperty(d, DefaultRootWindow(d), XA_RESOURCE_MANAGER);
        XSync(d, False);
    }
    // "Instalare Velmora" in the caption font, black on white, read back.
    std::vector<std::string> Caption(Display* d, const plat::x11::X11Font* font) {
        const ::Window root = DefaultRootWindow(d);
        const Pixmap pixmap = XCreatePixmap(d, root, 140, 24, unsigned(DefaultDepth(d, DefaultScreen(d))));
        GC gc = XCreateGC(d, pixmap, 0, nullptr);
        XSetForeground(d, gc, WhitePixel(d, DefaultScreen(d)));
        XFillRectangle(d, pixmap, gc, 0, 0, 140, 24);
        XftDraw* draw = XftDrawCreate(d, pixmap, DefaultVisual(d, DefaultScreen(d)), DefaultColormap(d, DefaultScreen(d)));
        XftColor black{};
        black.color.alpha = 0xFFFF;
        XftDrawStringUtf8(draw, &black, font->xft, 4, 16, reinterpret_cast<const FcChar8*>("Instalare Velmora"), 17);
        XftDrawDestroy(draw);
        XImage* image = XGetImage(d, pixmap, 0, 0, 140, 24, AllPlanes, ZPixmap);
        std::vector<std::string> rows;
        for (int y = 0; y < 24; ++y) {
            std::string row;
            for (int x = 0; x < 140; ++x) row += std::to_string(XGetPixel(image, x, y)) + " ";
            rows.push_back(row);
        }
        XDestroyImage(image);
        XFreeGC(d, gc);
        XFreePixmap(d, pixmap);
        return rows;
    }
    std::vector<std::string> LayersCaption() {
        plat::x11::X11Platform layer;
        std::string error;
        EXPECT_TRUE(OpenPatiently(layer, error)) << error;
        Display* d = layer.connection().display();
        const std::vector<std::string> rows = Caption(d, layer.GetFont({"MS Sans Serif", -11, true}));
        // Xlib never built its database of the resources: nothing loaded its locale database for it.
        EXPECT_EQ(XrmGetDatabase(d), nullptr);
        return rows;
    }
};

TEST_F(DesktopSettingsTest, CaptionsLookAsXftReadingTheResourcesItselfDrawsThem) {
    const std::vector<std::string> plain = LayersCaption();
    SetResources("Xft.dpi:\t96\nXft.antialias:\t1\nXft.hinting:\t1\nXft.hintstyle:\thintfull\n*rgba:\tbgr\n"
                 "Xft.lcdfilter:\tlcdlight\nXcursor.size:\t24\n");
    const std::vector<std::string> ours = LayersCaption();
    Display* d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    std::vector<std::string> xfts;
    {
        plat::x11::FontCache fonts(d, DefaultScreen(d));
        xfts = Caption(d, fonts.Get({"MS Sans Serif", -11, true}));
        EXPECT_NE(XrmGetDatabase(d), nullptr) << "Xft read the resources through Xlib's database";
    }
    XCloseDisplay(d);
    EXPECT_EQ(ours, xfts);
    EXPECT_NE(ours, plain) << "the settings change how the caption is drawn";
}

}  // namespace
}  // namespace x11test
