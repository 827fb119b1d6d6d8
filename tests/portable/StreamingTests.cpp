// Reading window descriptions.
#include <gtest/gtest.h>

#include "ColorBtn.h"
#include "ExtCtrls.h"
#include "FakePlatform.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "Streaming.h"

namespace {

// The tree is read back by index, so the order of the properties in the text and the indices below
// have to stay in step.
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
    // An assertion that stops the test, because the indexed reads below would run past the end of
    // a shorter list. The five are Form1's own; Left belongs to B1 and is counted there.
    ASSERT_EQ(root.properties.size(), 5u);
    // Two quotes inside a quoted string stand for one, so 'It''s' arrives as It's, without the
    // outer quotes.
    EXPECT_EQ(root.properties[0].value.text, "It's");
    // A dotted name stays one property with its whole name; the parser builds no object for Font.
    EXPECT_EQ(root.properties[1].name, "Font.Height");
    EXPECT_EQ(root.properties[1].value.integer, -11);
    EXPECT_EQ(root.properties[2].value.items, (std::vector<std::string>{"fsBold", "fsItalic"}));
    // An empty pair of brackets still has to be known as a set, hence both checks: the kind of the
    // value and its lack of items.
    EXPECT_TRUE(root.properties[3].value.IsSet());
    EXPECT_TRUE(root.properties[3].value.items.empty());
    // A bare word is kept as an identifier. Parsing alone does not look for a handler called
    // FormShow; that happens when a form reads the description.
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
        // Both are made anew for each text, so nothing left by one failed parse can reach the
        // next.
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
        // What the program ignores is still checked, and only where it belongs.
        {"object F: TForm\n  PixelsPerInch = 'many'\nend", "line 2: F.PixelsPerInch: a number was expected"},
        {"object F: TForm\n  BorderIcons = biSystemMenu\nend", "line 2: F.BorderIcons: a set was expected"},
        {"object F: TForm\n  ShowHint = 1\nend", "line 2: F.ShowHint: True or False was expected"},
        {"object F: TForm\n  Font.Charset = 0\nend", "line 2: F.Font.Charset: a name was expected"},
        {"object F: TForm\n  ModalResult = 1\nend", "line 2: F.ModalResult: unknown property ModalResult"},
        {"object F: TForm\n  object I: TImage\n    ModalResult = 1\n  end\nend",
         "line 3: I.ModalResult: unknown property ModalResult"},
        {"object F: TForm\n  object I: TImage\n    TextHeight = 13\n  end\nend",
         "line 3: I.TextHeight: unknown property TextHeight"},
    };
    ASSERT_TRUE(vcl::Application->Initialize(std::make_unique<fake::FakePlatform>()));
    // With these two registered, the cases that use them get as far as the faulty property.
    // TNoSuchButton is not registered, so there the class itself is what fails.
    vcl::RegisterClass<vcl::TButton>("TButton");
    vcl::RegisterClass<vcl::TImage>("TImage");
    for (const Case& c : cases) {
        // A new form for each case, so that whatever a failed read has already set or created
        // cannot affect the next one.
        vcl::TForm form(nullptr);
        std::string error;
        EXPECT_FALSE(form.ReadDescription(c.text, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

// A form whose methods are the handlers a description may name.
class HandlerForm : public vcl::TForm {
public:
    using TForm::TForm;
    // The names of the handlers that ran, in the order they ran.
    std::vector<std::string> calls;
    // Finds a handler for whatever name is asked, where a plain TForm fails with "no event
    // handler". The name is captured by value because the reference need not last until the event
    // fires. The form is captured as a bare pointer, so it must outlive every event it handed out.
    vcl::TNotifyEvent FindMethod(const std::string& name) override {
        return [this, name](vcl::TObject*) { calls.push_back(name); };
    }
};

// Everything the colour button publishes, as a designer saves it: a
// description that uses any of it must load, and each value the program
// uses must arrive.
TEST(Description, AColourButtonTakesEveryPropertyItPublishes) {
    // Font.Charset, ModalResult, ShowHint and ParentShowHint have no check of their own below; for
    // them the test is that the description loads. In "OnExit = Left" the word Left is a handler's
    // name and has nothing to do with the property Left.
    const char* text =
        "object F: TForm\n"
        "  ShowHint = True\n"
        "  object B: TColorBtn\n"
        "    Left = 12\n"
        "    Top = 34\n"
        "    Width = 110\n"
        "    Height = 25\n"
        "    Cancel = True\n"
        "    Caption = '&Go'\n"
        "    Default = True\n"
        "    Enabled = False\n"
        "    Font.Charset = ANSI_CHARSET\n"
        "    Font.Color = clBtnText\n"
        "    Font.Height = -12\n"
        "    Font.Name = 'Arial'\n"
        "    Font.Style = [fsBold]\n"
        "    Hint = 'Go there'\n"
        "    ModalResult = 1\n"
        "    ParentFont = False\n"
        "    ParentShowHint = False\n"
        "    ShowHint = False\n"
        "    TabOrder = 0\n"
        "    TabStop = False\n"
        "    Visible = True\n"
        "    OnClick = Clicked\n"
        "    OnEnter = Entered\n"
        "    OnExit = Left\n"
        "    Color = clBtnHighlight\n"
        "    Margin = 2\n"
        "    Spacing = 6\n"
        "    Style = bsWin31\n"
        "  end\n"
        "  object Follower: TColorBtn\n"
        "    ParentShowHint = True\n"
        "  end\n"
        "end\n";
    ASSERT_TRUE(vcl::Application->Initialize(std::make_unique<fake::FakePlatform>()));
    vcl::RegisterClass<TColorBtn>("TColorBtn");
    HandlerForm form(nullptr);
    std::string error;
    ASSERT_TRUE(form.ReadDescription(text, error)) << error;
    // The cast gives null both for a name that was not found and for an object of another class,
    // so the one assertion below covers both.
    auto* b = dynamic_cast<TColorBtn*>(form.FindComponent("B"));
    auto* follower = dynamic_cast<TColorBtn*>(form.FindComponent("Follower"));
    ASSERT_TRUE(b && follower);

    // The rectangle holds edges, not sizes: right is 12 + 110 = 122 and bottom is 34 + 25 = 59.
    EXPECT_EQ(b->BoundsRect(), (plat::Rect{12, 34, 122, 59}));
    EXPECT_TRUE(b->Cancel());
    EXPECT_EQ(b->Caption(), "&Go");
    EXPECT_TRUE(b->Default());
    EXPECT_FALSE(b->Enabled());
    EXPECT_EQ(b->Font().Color(), vcl::clBtnText);
    EXPECT_EQ(b->Font().Height(), -12);
    EXPECT_EQ(b->Font().Name(), "Arial");
    EXPECT_TRUE(b->Font().Bold());
    EXPECT_EQ(b->Hint(), "Go there");
    EXPECT_FALSE(b->ParentFont());
    EXPECT_EQ(b->TabOrder(), 0);
    EXPECT_FALSE(b->TabStop());
    EXPECT_TRUE(b->Visible());
    EXPECT_EQ(b->Color(), vcl::clBtnHighlight);
    EXPECT_EQ(b->Margin(), 2);
    EXPECT_EQ(b->Spacing(), 6);
    EXPECT_EQ(b->Style(), bsWin31);
    // Click runs the handler although the description disabled the button. The enter and exit
    // events are called directly, so no focus has to move, and the recorded names show that each
    // event got its own handler.
    b->Click();
    b->OnEnter(b);
    b->OnExit(b);
    EXPECT_EQ(form.calls, (std::vector<std::string>{"Clicked", "Entered", "Left"}));
}

// What a description may set that the program has no use for is accepted
// where the class it names would take it, if its value is of the right kind
// (the misfits above), and goes no further.
TEST(Description, WhatTheProgramIgnoresIsCheckedAndDropped) {
    ASSERT_TRUE(vcl::Application->Initialize(std::make_unique<fake::FakePlatform>()));
    // B has to be created for its ModalResult and ParentShowHint to be checked against a button.
    vcl::RegisterClass<vcl::TButton>("TButton");
    vcl::TForm form(nullptr);
    std::string error;
    ASSERT_TRUE(form.ReadDescription("object F: TForm\n"
                                     "  Left = 363\n"
                                     "  Top = 201\n"
                                     "  BorderIcons = [biSystemMenu]\n"
                                     "  PixelsPerInch = 96\n"
                                     "  TextHeight = 13\n"
                                     "  ShowHint = True\n"
                                     "  Font.Charset = EASTEUROPE_CHARSET\n"
                                     "  object B: TButton\n"
                                     "    ModalResult = 1\n"
                                     "    ParentShowHint = False\n"
                                     "  end\n"
                                     "end\n",
                                     error))
        << error;
    // Left = 363 and Top = 201 are read without an error but not applied to a form, which stays at
    // 0, 0. A button does take its position, as the test above shows.
    EXPECT_EQ(form.BoundsRect().left, 0) << "the design position was kept";
    EXPECT_EQ(form.BoundsRect().top, 0) << "the design position was kept";
}

}  // namespace
