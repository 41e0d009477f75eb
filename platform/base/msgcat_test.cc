/*
** Tests of the message catalogue stand-in: the engine's catalogue, lookups
** with arguments, missing messages, the file format and the language check.
*/
#include "msgcat.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "tempdir_testing.h"

namespace {

constexpr const char* kComponent = "VO Rurova";

/* The message as text, or "<none>" when the catalogue has none. */
std::string message(const char* language, const char* component, int number, size_t size, ...) {
  char buffer[4101]; /* one sentinel byte past the largest size used */
  // The fill makes both checks below meaningful: a changed buffer[size] shows a write past the
  // end, and an empty text after a miss must come from the call itself.
  memset(buffer, 'x', sizeof buffer);
  va_list args;
  va_start(args, size);
  int n = msgcat_get_loc_vmessage("tmtest", 1, language, component, number, buffer, size, args);
  va_end(args);
  EXPECT_EQ(buffer[size], 'x') << "written past the buffer";
  if (n < 0) {
    EXPECT_EQ(buffer[0], '\0');
    return "<none>";
  }
  // The result counts the bytes left after a cut: "Out of memory." with size 4 gives 3, where
  // vsnprintf would give 14.
  EXPECT_EQ((size_t)n, strlen(buffer));
  return buffer;
}

TEST(Msgcat, EveryEngineMessageHasAText) {
  const int numbers[] = {1495, 1496, 1500, 1501, 1502, 1503, 1504, 1505, 1506, 1507, 1508,
                         1509, 1510, 1511, 1512, 1513, 1514, 1515, 1516, 1517, 1518, 1519,
                         1520, 1521, 1522, 1523, 1524, 1525, 1526, 1527, 1528, 1529, 1530,
                         1531, 1532, 1800};
  for (int number : numbers) {
    std::string text = message("EN", kComponent, number, 4100);
    EXPECT_NE(text, "<none>") << number;
    EXPECT_GT(text.size(), 5u) << number;
    EXPECT_EQ(text.find('%'), std::string::npos) << number; /* takes no arguments */
  }
}

TEST(Msgcat, FormatsTheArguments) {
  EXPECT_EQ(message("EN", kComponent, 57, 4100, "'error_code' is null."), "'error_code' is null.");
  std::string bad_id = message("EN", kComponent, 1490, 4100, 27);
  EXPECT_NE(bad_id.find("27"), std::string::npos) << bad_id;
  std::string unsupported = message("en", kComponent, 1491, 4100, 13);
  EXPECT_NE(unsupported.find("13"), std::string::npos) << unsupported;
  EXPECT_EQ(message("EN", kComponent, 1512, 4100), "Out of memory.");
}

TEST(Msgcat, MissingMessagesGiveMinusOneAndAnEmptyBuffer) {
  EXPECT_EQ(message("EN", kComponent, 99999, 4100), "<none>");
  EXPECT_EQ(message("EN", kComponent, -1, 4100), "<none>");
  EXPECT_EQ(message("EN", "No Such Component", 1512, 4100), "<none>");
  EXPECT_EQ(message("XX", kComponent, 1512, 4100), "<none>");
  EXPECT_EQ(message("EN", "../msgcat/vo_rurova", 1512, 4100), "<none>"); /* no paths */
  EXPECT_EQ(message("EN", nullptr, 1512, 4100), "<none>");
  char buffer[8] = "x";
  va_list none{};
  // Called directly, since message() expects an emptied buffer on failure. With size 0 there is no
  // byte to write, so the 'x' has to stay.
  EXPECT_LT(msgcat_get_loc_vmessage("tmtest", 1, "EN", kComponent, 1512, buffer, 0, none), 0);
  EXPECT_EQ(buffer[0], 'x');
}

TEST(Msgcat, CutsLongTextsAtACharacterBoundary) {
  EXPECT_EQ(message("EN", kComponent, 1512, 4), "Out");
  // The last character takes two bytes, so the text needs 4 bytes and a terminator, exactly 5.
  // With size 4 only one of the two would fit, and the whole character is dropped.
  EXPECT_EQ(message("EN", kComponent, 57, 5, "ab\xC3\xA9"), "ab\xC3\xA9");
  EXPECT_EQ(message("EN", kComponent, 57, 4, "ab\xC3\xA9"), "ab");
}

TEST(Msgcat, AcceptsOnlyLanguagesItHas) {
  EXPECT_EQ(msgcat_set_locale("EN"), 0);
  EXPECT_EQ(msgcat_set_locale("en"), 0);
  EXPECT_LT(msgcat_set_locale("XX"), 0);
  EXPECT_LT(msgcat_set_locale(""), 0);
  EXPECT_LT(msgcat_set_locale(nullptr), 0);
  EXPECT_LT(msgcat_set_locale("../en"), 0);
}

/* A catalogue written in a scratch directory shows the file format. */
TEST(Msgcat, ReadsTheFileFormat) {
  vqtest::TempDir tmp("vq_msgcat");
  std::string dir = tmp.path();
  // Component "Format Probe" and language "DE" lead to this name: lower case, with the blank as an
  // underscore.
  std::string path = dir + "/format_probe.de.msg";
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  // The doubled backslashes put escapes into the file for the reader to decode; a single \t is the
  // real tab between number and text.
  fputs("# comment line\n"
        "\n"
        "1\tLine one\\nline two\\tend \\\\ done\n"
        "2\tWindows line\r\n"
        "3\tfirst\n"
        "3\tsecond wins\n"
        "4\tbad %n conversion\n"
        "5\tstar %*d width\n"
        "six\tnot a number\n"
        "7\t%-5s|%03d|%x|%c|%u|%%\n"
        "8\tno line end",
        f);
  fclose(f);

  const char* old = getenv("VQ_MSGCAT_DIR");
  // Copied before setenv, which may invalidate the text old points to; afterwards old only tells
  // whether the variable was set.
  std::string saved = old ? old : "";
  ASSERT_EQ(setenv("VQ_MSGCAT_DIR", dir.c_str(), 1), 0);
  const char* comp = "Format Probe";
  EXPECT_EQ(message("DE", comp, 1, 4100), "Line one\nline two\tend \\ done");
  EXPECT_EQ(message("DE", comp, 2, 4100), "Windows line");
  EXPECT_EQ(message("DE", comp, 3, 4100), "second wins");
  EXPECT_EQ(message("DE", comp, 4, 4100), "<none>");
  EXPECT_EQ(message("DE", comp, 5, 4100), "<none>");
  EXPECT_EQ(message("DE", comp, 7, 4100, "ab", 7, 255, 'z', 42u), "ab   |007|ff|z|42|%");
  EXPECT_EQ(message("DE", comp, 8, 4100), "no line end");
  EXPECT_LT(msgcat_set_locale("DE"), 0); /* only the engine's component counts */
  if (old)
    setenv("VQ_MSGCAT_DIR", saved.c_str(), 1);
  else
    unsetenv("VQ_MSGCAT_DIR");
  /* The engine's catalogue is found again once the variable is back. */
  EXPECT_EQ(message("EN", kComponent, 1512, 4100), "Out of memory.");
}

}  // namespace
