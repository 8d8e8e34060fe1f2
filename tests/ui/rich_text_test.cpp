// Rich-text tags split a text into coloured (and sized, bold) runs.
#include <gtest/gtest.h>

#include "engine/ui/rich_text.h"

using namespace furrow;

namespace {

// Feeds tagged strings to the rich-text parser and compares the runs that come back. A table
// drives the colour cases: each row holds an input and the runs it must split into, checked for
// count, text and colour. Separate tests cover bold and size, and a base style other than the
// default. Tags that cannot be understood must survive as ordinary text in all of them.
const Color kWhite{1, 1, 1, 1};
const Color kRed{1, 0, 0, 1};
const Color kLime{0, 1, 0, 1};
// The named green is the half-bright one, 128 of 255, as in HTML; the full-strength green is
// called lime.
const Color kGreen{0, 128 / 255.0f, 0, 1};
const Color kBlue{0, 0, 1, 1};

struct Run {
  std::string text;
  Color color;
};

struct Case {
  // Becomes the test's suffix, so it must be unique in the table and hold only letters, digits or
  // underscores.
  const char* name;
  std::string input;
  std::vector<Run> expect;
};

class RichTextColours : public testing::TestWithParam<Case> {};

TEST_P(RichTextColours, Parse) {
  const Case& c = GetParam();
  // The default style supplies the colour outside tags, which the table expects to be opaque
  // white.
  TextStyle base;
  auto spans = ParseRichText(c.input, base);
  // Must be an ASSERT: the loop indexes both lists by the same number, so a different count has to
  // end the test here.
  ASSERT_EQ(spans.size(), c.expect.size()) << c.input;
  for (size_t i = 0; i < spans.size(); ++i) {
    EXPECT_EQ(spans[i].text, c.expect[i].text) << c.input << " run " << i;
    EXPECT_NEAR(spans[i].style.color.r, c.expect[i].color.r, 1e-4f) << c.input << " run " << i;
    EXPECT_NEAR(spans[i].style.color.g, c.expect[i].color.g, 1e-4f) << c.input << " run " << i;
    EXPECT_NEAR(spans[i].style.color.b, c.expect[i].color.b, 1e-4f) << c.input << " run " << i;
    EXPECT_NEAR(spans[i].style.color.a, c.expect[i].color.a, 1e-4f) << c.input << " run " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, RichTextColours,
    testing::Values(
        Case{"Plain", "Field is ready", {{"Field is ready", kWhite}}},
        Case{"Empty", "", {}},
        Case{"Hex", "Cash <color=#ff0000>-50</color> now", {{"Cash ", kWhite}, {"-50", kRed}, {" now", kWhite}}},
        Case{"HexWithAlpha", "<color=#0000ff80>x</color>", {{"x", Color{0, 0, 1, 128 / 255.0f}}}},
        Case{"Named", "<color=red>a</color><color=lime>b</color><color=green>c</color>",
             {{"a", kRed}, {"b", kLime}, {"c", kGreen}}},
        Case{"NamedIgnoresCaseAndQuotes", "<color=\"Blue\">a</color>", {{"a", kBlue}}},
        Case{"Nested", "<color=red>a<color=#00ff00>b</color>c</color>d",
             {{"a", kRed}, {"b", kLime}, {"c", kRed}, {"d", kWhite}}},
        Case{"UnknownTagStaysAsText", "<foo>x</foo>", {{"<foo>x</foo>", kWhite}}},
        Case{"BadColourStaysAsText", "<color=nocolour>x</color>", {{"<color=nocolour>x</color>", kWhite}}},
        Case{"UnclosedRunsToTheEnd", "Sold <color=red>all", {{"Sold ", kWhite}, {"all", kRed}}},
        Case{"StrayCloseStaysAsText", "a</color>b", {{"a</color>b", kWhite}}},
        Case{"LoneBracket", "1 < 2 and 3 > 2", {{"1 < 2 and 3 > 2", kWhite}}},
        Case{"UnterminatedTag", "a <color=red", {{"a <color=red", kWhite}}}),
    [](const testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

TEST(RichText, BoldAndSizeNestWithColour) {
  TextStyle base;
  base.size = 20;
  // The runs are "a", bold "b" at the base size 20, bold "c" at 40, and the rest. The refused size
  // tag opens no run of its own but joins the "d" after it.
  auto spans = ParseRichText("a<b>b<size=40>c</size></b><size=x>d", base);
  ASSERT_EQ(spans.size(), 4u);
  EXPECT_FALSE(spans[0].style.bold);
  EXPECT_TRUE(spans[1].style.bold);
  EXPECT_EQ(spans[1].style.size, 20);
  EXPECT_TRUE(spans[2].style.bold);
  EXPECT_EQ(spans[2].style.size, 40);
  EXPECT_EQ(spans[3].text, "<size=x>d") << "a size that is not a positive number stays as text";
  EXPECT_FALSE(spans[3].style.bold);
}

TEST(RichText, BaseColourIsKeptOutsideTags) {
  TextStyle base;
  base.color = {0.2f, 0.3f, 0.4f, 0.5f};
  auto spans = ParseRichText("x<color=red>y</color>", base);
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_EQ(spans[0].style.color, base.color);
  EXPECT_EQ(spans[1].style.color, kRed);
  // Stripping drops only the tags the parser understands, so the unknown one stays.
  EXPECT_EQ(StripRichText("x<color=red>y</color><foo>"), "xy<foo>");
}

}  // namespace
