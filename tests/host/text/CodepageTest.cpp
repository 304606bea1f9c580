// Strict UTF-8 and decoding from code pages.

#include <gtest/gtest.h>

#include <string>

#include "host/core/App.h"
#include "host/core/Exceptions.h"
#include "host/text/Codepage.h"
#include "tests/support/Throws.h"

namespace host {
namespace {

TEST(CodepageTest, StrictUtf8) {
  struct Case {
    std::string Bytes;
    bool Valid;
  };
  const Case cases[] = {
      {"", true},
      {"plain", true},
      {"M\xC3\xBCller", true},
      {"\xE5\x88\x87\xE5\x89\xB2", true},       // 切割
      {"\xF0\x9F\x98\x80", true},               // U+1F600
      {"\xF4\x8F\xBF\xBF", true},               // U+10FFFF
      {std::string("a\0b", 3), true},
      {"M\xFCller", false},                      // Windows-1252
      {"\xC7\xD0\xB8\xEE", false},               // GBK
      {"\xC0\xAF", false},                       // overlong "/"
      {"\xE0\x80\xAF", false},                   // overlong, three bytes
      {"\xED\xA0\x80", false},                   // a surrogate
      {"\xF4\x90\x80\x80", false},               // above U+10FFFF
      {"\xF5\x80\x80\x80", false},
      {"\xE5\x88", false},                       // cut short
      {"\x80", false},                           // a lone continuation byte
      {"\xEF\xBB\xBF{}", true},                  // a byte-order mark is a character
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Bytes));
    EXPECT_EQ(IsStrictUtf8(c.Bytes), c.Valid);
  }
}

TEST(CodepageTest, DecodesCodePagesIntoUtf8) {
  EXPECT_EQ(DecodeCodePage("M\xFCller \x80 \x93x\x94", "CP1252"), "Müller € “x”");
  EXPECT_EQ(DecodeCodePage("\xC7\xD0\xB8\xEE\xC8\xCE\xCE\xF1", "GBK"), "切割任务");
  EXPECT_EQ(DecodeCodePage("", "GBK"), "");
  // bytes that are no character of the code page become U+FFFD, one each
  EXPECT_EQ(DecodeCodePage("a\xAAz", "CP1253"), "a\xEF\xBF\xBDz");
  // except the five that Windows-1252 leaves undefined: the C1 controls of
  // the same numbers, as the system's ANSI conversion gives them
  for (const char* page : {"CP1252", "windows-1252"}) {
    EXPECT_EQ(DecodeCodePage("a\x81\x8D\x8F\x90\x9Dz", page), "a\u0081\u008D\u008F\u0090\u009Dz") << page;
    std::string exact;
    EXPECT_EQ(DecodeCodePageExactly("\x81\x9D", page, exact), 2u) << page;
    EXPECT_EQ(exact, "\u0081\u009D") << page;
  }
  EXPECT_EQ(DecodeCodePage("ab\xC7", "GBK"), "ab\xEF\xBF\xBD");  // cut short at the end
  const std::string big(100000, '\xE4');
  EXPECT_EQ(DecodeCodePage(big, "CP1252").size(), 200000u);
}

TEST(CodepageTest, UnknownCodePagesAreNamed) {
  EXPECT_THROW_MSG(DecodeCodePage("x", "CP-NOSUCH"), EZrApp, "Unknown code page \"CP-NOSUCH\"");
}

TEST(CodepageTest, JobCodePageSetting) {
  const std::string saved = AppSys().GetSetting(settings::JobCodePage);
  EXPECT_EQ(TAppSystem().GetSetting(settings::JobCodePage), "CP1252");
  AppSys().SetSetting(settings::JobCodePage, "GBK");
  EXPECT_EQ(JobCodePage(), "GBK");
  AppSys().SetSetting(settings::JobCodePage, "");
  EXPECT_EQ(JobCodePage(), "CP1252");
  AppSys().SetSetting(settings::JobCodePage, saved);
}

}  // namespace
}  // namespace host
