/*
 * Checks the conversions between UTF-16 and UTF-8 and the choice of the system language from the
 * locale variables. Table-driven tests cover valid and malformed text with ample room, and
 * separate tests probe the exact capacity at which a result stops fitting. A round trip then ties
 * both directions together. The language tests set up the three environment variables before
 * asking for the default.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/text/text.h"
#include "scoped_env.h"

namespace {

struct Utf16Case {
  const char* label;
  std::u16string utf16;
  std::optional<std::string> utf8;  // nullopt: the conversion must fail
};

class Utf16ToUtf8Test : public testing::TestWithParam<Utf16Case> {};

TEST_P(Utf16ToUtf8Test, ConvertsOrRejects) {
  const Utf16Case& c = GetParam();
  // Larger than any result in the table, so a failure can only come from malformed input and not
  // from lack of room.
  char out[64];
  const bool ok = tv::Utf16ToUtf8(c.utf16.c_str(), out, sizeof out);
  ASSERT_EQ(ok, c.utf8.has_value());
  if (ok) {
    EXPECT_EQ(std::string(out), *c.utf8);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf16ToUtf8Test,
    testing::Values(
        Utf16Case{"Empty", u"", ""}, Utf16Case{"Ascii", u"Camera_00", "Camera_00"},
        Utf16Case{"TwoByte", u"\u00E9", "\xC3\xA9"},
        Utf16Case{"ThreeByte", u"\u65E5\u672C", "\xE6\x97\xA5\xE6\x9C\xAC"},
        Utf16Case{"SurrogatePair", std::u16string{0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
        Utf16Case{"HighestCodePoint", std::u16string{0xDBFF, 0xDFFF}, "\xF4\x8F\xBF\xBF"},
        Utf16Case{"HighSurrogateAtEnd", std::u16string{u'a', 0xD83D}, std::nullopt},
        Utf16Case{"HighSurrogateBeforeLetter", std::u16string{0xD83D, u'a'}, std::nullopt},
        Utf16Case{"TwoHighSurrogates", std::u16string{0xD83D, 0xD83D, 0xDE00}, std::nullopt},
        Utf16Case{"LoneLowSurrogate", std::u16string{u'a', 0xDE00, u'b'}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.label); });

// The capacity counts the terminator: "abc" needs 4 bytes, a two-byte sequence 3, a surrogate pair
// 5 and the empty string 1. Capacity 0 fails even for empty text, as there is no room for the
// terminator.
TEST(Utf16ToUtf8FitTest, ResultMustFitWithItsTerminator) {
  char out[8];
  EXPECT_TRUE(tv::Utf16ToUtf8(u"abc", out, 4));
  EXPECT_STREQ(out, "abc");
  EXPECT_FALSE(tv::Utf16ToUtf8(u"abc", out, 3));
  EXPECT_TRUE(tv::Utf16ToUtf8(u"\u00E9", out, 3));
  EXPECT_FALSE(tv::Utf16ToUtf8(u"\u00E9", out, 2)) << "a sequence is never cut";
  const char16_t pair[] = {0xD83D, 0xDE00, 0};
  EXPECT_TRUE(tv::Utf16ToUtf8(pair, out, 5));
  EXPECT_FALSE(tv::Utf16ToUtf8(pair, out, 4));
  EXPECT_TRUE(tv::Utf16ToUtf8(u"", out, 1));
  EXPECT_STREQ(out, "");
  EXPECT_FALSE(tv::Utf16ToUtf8(u"", out, 0));
  EXPECT_FALSE(tv::Utf16ToUtf8(nullptr, out, sizeof out));
  EXPECT_FALSE(tv::Utf16ToUtf8(u"a", nullptr, 8));
}

struct Utf8Case {
  const char* label;
  std::string utf8;
  std::optional<std::u16string> utf16;
};

class Utf8ToUtf16Test : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8ToUtf16Test, ConvertsOrRejects) {
  const Utf8Case& c = GetParam();
  char16_t out[32];
  // The capacity is in char16_t units, not bytes, so sizeof out would claim twice the room there
  // is.
  const bool ok = tv::Utf8ToUtf16(c.utf8.c_str(), out, 32);
  ASSERT_EQ(ok, c.utf16.has_value());
  if (ok) {
    EXPECT_EQ(std::u16string(out), *c.utf16);
  }
}

// The rejected sequences have plausible lead bytes but forbidden values: C0 80 would decode to 0,
// E0 80 AF to 0x2F, ED A0 80 to the surrogate 0xD800 and F4 90 80 80 to 0x110000, one past the
// last code point. The truncated one runs into the string's terminator, which must not be taken
// for a continuation byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8ToUtf16Test,
    testing::Values(Utf8Case{"Empty", "", u""}, Utf8Case{"Ascii", "Gain", u"Gain"},
                    Utf8Case{"TwoByte", "\xC3\xA9", u"\u00E9"},
                    Utf8Case{"ThreeByte", "\xE6\x97\xA5", u"\u65E5"},
                    Utf8Case{"FourByteBecomesPair", "\xF0\x9F\x98\x80",
                             std::u16string{0xD83D, 0xDE00}},
                    Utf8Case{"OverlongTwoByte", "\xC0\x80", std::nullopt},
                    Utf8Case{"OverlongThreeByte", "\xE0\x80\xAF", std::nullopt},
                    Utf8Case{"EncodedSurrogate", "\xED\xA0\x80", std::nullopt},
                    Utf8Case{"BeyondUnicode", "\xF4\x90\x80\x80", std::nullopt},
                    Utf8Case{"TruncatedSequence", "\xE6\x97", std::nullopt},
                    Utf8Case{"LoneContinuation", "a\x80", std::nullopt},
                    Utf8Case{"InvalidLead", "\xFF", std::nullopt}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Utf8ToUtf16FitTest, ResultMustFitWithItsTerminator) {
  char16_t out[4];
  EXPECT_TRUE(tv::Utf8ToUtf16("abc", out, 4));
  EXPECT_EQ(std::u16string(out), u"abc");
  EXPECT_FALSE(tv::Utf8ToUtf16("abcd", out, 4));
  // One code point outside the basic plane takes two units plus the terminator, so 3 is the
  // smallest capacity that works.
  EXPECT_TRUE(tv::Utf8ToUtf16("\xF0\x9F\x98\x80", out, 3));
  EXPECT_FALSE(tv::Utf8ToUtf16("\xF0\x9F\x98\x80", out, 2)) << "a pair is never cut";
  EXPECT_FALSE(tv::Utf8ToUtf16(nullptr, out, 4));
}

TEST(TextRoundTripTest, Utf8AndBackIsIdentity) {
  // Mixes sequences of one, two, three and four bytes, so the round trip passes through the
  // different encoding lengths.
  const std::string original = "Tavro \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80 \xC3\xA9";
  std::vector<char16_t> wide(64);
  ASSERT_TRUE(tv::Utf8ToUtf16(original.c_str(), wide.data(), wide.size()));
  std::vector<char> back(64);
  ASSERT_TRUE(tv::Utf16ToUtf8(wide.data(), back.data(), back.size()));
  EXPECT_EQ(std::string(back.data()), original);
}

// For the three variables nullopt means unset and "" means set but empty; the cases below tell the
// two apart.
struct LanguageCase {
  const char* label;
  std::optional<std::string> lcAll;
  std::optional<std::string> lcMessages;
  std::optional<std::string> lang;
  int expected;
};

class SystemLanguageTest : public testing::TestWithParam<LanguageCase> {};

TEST_P(SystemLanguageTest, FirstSetVariableDecides) {
  const LanguageCase& c = GetParam();
  // All three are pinned, including those that must be absent, so the locale of the machine
  // running the tests cannot decide the result.
  tavro::test::ScopedEnv all("LC_ALL", c.lcAll);
  tavro::test::ScopedEnv messages("LC_MESSAGES", c.lcMessages);
  tavro::test::ScopedEnv lang("LANG", c.lang);
  EXPECT_EQ(tv::SystemDefaultLanguage(), c.expected);
}

constexpr int kEn = tv::kLanguageEnglish;
constexpr int kJa = tv::kLanguageJapanese;
// The values stand in order of precedence: LC_ALL, LC_MESSAGES, LANG. The first non-empty one
// decides alone: "C" in LC_MESSAGES gives English although LANG is Japanese, whereas an empty
// LC_ALL passes the choice on.
INSTANTIATE_TEST_SUITE_P(
    Cases, SystemLanguageTest,
    testing::Values(LanguageCase{"NothingSet", std::nullopt, std::nullopt, std::nullopt, kEn},
                    LanguageCase{"LangJapanese", std::nullopt, std::nullopt, "ja_JP.UTF-8", kJa},
                    LanguageCase{"LangEnglish", std::nullopt, std::nullopt, "en_US.UTF-8", kEn},
                    LanguageCase{"LcAllWinsOverLang", "en_US.UTF-8", std::nullopt, "ja_JP.UTF-8",
                                 kEn},
                    LanguageCase{"LcAllJapanese", "ja", "en_US", "en_US", kJa},
                    LanguageCase{"EmptyLcAllIsSkipped", "", "ja_JP", "en_US", kJa},
                    LanguageCase{"LcMessagesWinsOverLang", std::nullopt, "C", "ja_JP.UTF-8", kEn},
                    LanguageCase{"AllEmpty", "", "", "", kEn},
                    LanguageCase{"OnlyPrefixCounts", std::nullopt, std::nullopt, "j", kEn}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
