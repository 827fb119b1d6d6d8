// Reading window descriptions.
#include <gtest/gtest.h>

#include "FakePlatform.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "Streaming.h"

namespace {

TEST(Description, ReadsObjectsPropertiesAndValues) {
    const char* text =
        "object Form1: TForm1\n"
        "  Caption = 'It''s'\n"
        "  Font.Height = -11\n"
        "  Font.Style = [fsBold, fsItalic]\n"
        "  BorderIcons = []\n"
        "  OnShow = FormShow\n"
        "  object B1: TB\n"
        "    Left = 150\n"
        "  end\n"
        "end\n";
    vcl::TDescribedObject root;
    std::string error;
    ASSERT_TRUE(vcl::ParseDescription(text, root, error)) << error;
    EXPECT_EQ(root.name, "Form1");
    EXPECT_EQ(root.className, "TForm1");
    ASSERT_EQ(root.properties.size(), 5u);
    EXPECT_EQ(root.properties[0].value.text, "It's");
    EXPECT_EQ(root.properties[1].name, "Font.Height");
    EXPECT_EQ(root.properties[1].value.integer, -11);
    EXPECT_EQ(root.properties[2].value.items, (std::vector<std::string>{"fsBold", "fsItalic"}));
    EXPECT_TRUE(root.properties[3].value.IsSet());
    EXPECT_TRUE(root.properties[3].value.items.empty());
    EXPECT_TRUE(root.properties[4].value.IsIdent());
    ASSERT_EQ(root.children.size(), 1u);
    EXPECT_EQ(root.children[0].properties[0].value.integer, 150);
    EXPECT_EQ(root.children[0].line, 7);
}

TEST(Description, SyntaxErrorsNameTheLine) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"", "line 1: a name was expected"},
        {"thing X: Y\nend", "line 1: 'object' was expected"},
        {"object X Y\nend", "line 1: ':' was expected"},
        {"object X: Y\n  Caption = 'open\nend", "line 2: unterminated string"},
        {"object X: Y\n  Left = =\nend", "line 2: a name was expected"},
        {"object X: Y\n  Left = 99999999999\nend", "line 2: number out of range"},
        {"object X: Y\n  Font.Style = [fsBold\nend", "line 3: ']' was expected"},
        {"object X: Y\n  Left = 1\n", "line 3: a name was expected"},
        {"object X: Y\nend\nend", "line 3: text after the last 'end'"},
    };
    for (const Case& c : cases) {
        vcl::TDescribedObject root;
        std::string error;
        EXPECT_FALSE(vcl::ParseDescription(c.text, root, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

// A description that parses but does not fit the classes it names.
TEST(Description, MisfitsAreReportedWithLineObjectAndProperty) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"object F: TForm\n  Shape = 3\nend", "line 2: F.Shape: unknown property Shape"},
        {"object F: TForm\n  BorderStyle = bsSizeable\nend",
         "line 2: F.BorderStyle: one of bsNone bsSingle was expected"},
        {"object F: TForm\n  Color = 'red'\nend", "line 2: F.Color: a colour was expected"},
        {"object F: TForm\n  object B: TNoSuchButton\n  end\nend", "line 2: unknown class TNoSuchButton"},
        {"object F: TForm\n  object B: TButton\n    Caption = 7\n  end\nend", "line 3: B.Caption: a string was expected"},
        {"object F: TForm\n  object B: TButton\n    OnClick = Nowhere\n  end\nend",
         "line 3: B.OnClick: no event handler Nowhere"},
        {"object F: TForm\n  object B: TButton\n    Font.Style = [fsItalic]\n  end\nend",
         "line 3: B.Font.Style: unsupported font style fsItalic"},
    };
    ASSERT_TRUE(vcl::Application->Initialize(std::make_unique<fake::FakePlatform>()));
    vcl::RegisterClass<vcl::TButton>("TButton");
    for (const Case& c : cases) {
        vcl::TForm form(nullptr);
        std::string error;
        EXPECT_FALSE(form.ReadDescription(c.text, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

}  // namespace
