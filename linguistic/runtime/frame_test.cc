// The binary framing: words, the property record in both layouts, cookies,
// checked files, paths and locale-independent numbers.
#include <gtest/gtest.h>
#include <locale.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "containers.h"
#include "fs_frame.h"
#include "p_error.h"
#include "runtime_fixture.h"
#include "tempdir_testing.h"

namespace {

using Framing = Runtime;

// The length is passed explicitly because framed data contains zero bytes, where a C string would
// stop.
std::string bytes_of(vstream* vs) { return std::string(vs->file->data, vs->file->size); }

TEST_F(Framing, WordsAreLittleEndian) {
  vstream* vs = p_fopen("w", "w");
  write_u32_fs(vs, 0x01020304);
  write_head_fs(vs, 106, 89);
  // 106 is 0x6a and 89 is 0x59. The count 12 is needed since the literal holds zero bytes.
  EXPECT_EQ(bytes_of(vs), std::string("\x04\x03\x02\x01" "\x6a\0\0\0" "\x59\0\0\0", 12));
  vs->pos = 0;
  EXPECT_EQ(read_u32_fs(vs), 0x01020304u);
  EXPECT_EQ(read_u32_fs(vs), 106u);
  EXPECT_EQ(read_u32_fs(vs), 89u);
  // Reading exactly up to the end leaves the flag clear; only a word that does not fit sets it.
  EXPECT_EQ(vs->eof, 0u);
}

TEST_F(Framing, ShortWordsReadAsZeroAndEndTheStream) {
  for (int n = 0; n <= 3; n++) {
    put_file("short", std::string(n, '\x7f'));
    vstream* vs = p_fopen("short", "r");
    EXPECT_EQ(read_u32_fs(vs), 0u) << n;
    EXPECT_EQ(vs->eof, 1u) << n;
    // The incomplete bytes are skipped, so a later read cannot take them for the start of another
    // word.
    EXPECT_EQ(vs->pos, (uint32_t)n) << n;
    p_fclose(vs);
  }
}

void expect_props_equal(const props_fso* a, const props_fso* b) {
  // The loop below indexes both records by a->tapes, so a differing count has to end the
  // comparison here.
  ASSERT_EQ(a->tapes, b->tapes);
  EXPECT_EQ(memcmp(a->flags1, b->flags1, 7), 0);
  EXPECT_EQ(memcmp(a->flags2, b->flags2, 6), 0);
  EXPECT_EQ(a->value1, b->value1);
  EXPECT_EQ(a->value2, b->value2);
  EXPECT_EQ(a->value3, b->value3);
  EXPECT_EQ(a->ext1, b->ext1);
  EXPECT_EQ(a->ext2, b->ext2);
  EXPECT_EQ(a->ext3, b->ext3);
  for (uint32_t t = 0; t < a->tapes; t++) {
    EXPECT_EQ(a->tape_flags[t], b->tape_flags[t]);
    EXPECT_EQ(a->tape_value1[t], b->tape_value1[t]);
    EXPECT_EQ(a->tape_value2[t], b->tape_value2[t]);
    EXPECT_EQ(a->tape_value3[t], b->tape_value3[t]);
  }
}

TEST_F(Framing, PropertyRecordInBothLayouts) {
  props_fso* p = init_props_fso(1);
  const uint8_t flags2[6] = {3, 3, 1, 3, 3, 0};
  for (int i = 0; i < 7; i++) EXPECT_EQ(p->flags1[i], 3);
  EXPECT_EQ(memcmp(p->flags2, flags2, 6), 0);
  // 100000000 is the value of P_NONE, which the reset puts into the fields that have no value yet.
  EXPECT_EQ(p->value2, 100000000u);
  EXPECT_EQ(p->tape_value3[0], 100000000u);

  // A record of one tape takes 8 bytes of header, 16 words, 13 bytes of tape data and a last word:
  // 8 + 64 + 13 + 4 = 89. The extended layout adds the marker and three words, 16 bytes, which
  // makes 105. 20040908 is the last date that selects the short layout.
  struct {
    uint32_t date;
    uint32_t size;
    uint32_t first_word;  // after the header
  } cases[] = {{0, 105, 10001}, {20040908, 89, 1}, {20040909, 105, 10001}, {19990101, 89, 1}};
  for (const auto& c : cases) {
    // The writer reads this global, while the reader detects the layout from the stream alone.
    compatibility_date = c.date;
    vstream* vs = p_fopen("props", "w");
    write_props_fso(vs, p);
    EXPECT_EQ(vs->file->size, c.size) << c.date;
    vs->pos = 8;
    // After the two header words stands either the marker 10001 or, in the short layout, the tape
    // count 1.
    EXPECT_EQ(read_u32_fs(vs), c.first_word) << c.date;
    vs->pos = 0;
    props_fso* back = read_props_fso(vs);
    ASSERT_NE(back, nullptr);
    expect_props_equal(back, p);
    // The reader must stop exactly at the end of the record, because in a real stream the next
    // object follows directly.
    EXPECT_EQ(vs->pos, c.size);
    rm_props_fso(back);
    p_fclose(vs);
  }
  // The global outlives the test, so it must go back to 0 or later tests would write the short
  // layout.
  compatibility_date = 0;

  // Values set on two tapes survive; the old layout drops the extensions.
  props_fso* two = init_props_fso(2);
  // flags1[6] and flags2[5] are stored apart from the rest of their arrays. Setting them to
  // unusual values shows a reader that takes the words in another order.
  two->flags1[6] = 1;
  two->flags2[5] = 1;
  two->value1 = 7;
  two->tape_flags[1] = 0;
  two->tape_value1[1] = 42;
  two->ext2 = 9;
  vstream* vs = p_fopen("props", "w");
  write_props_fso(vs, two);
  vs->pos = 0;
  props_fso* back = read_props_fso(vs);
  expect_props_equal(back, two);
  rm_props_fso(back);
  rm_props_fso(two);
  rm_props_fso(p);
}

TEST_F(Framing, DamagedPropertyRecordIsReported) {
  // A tape count the stream cannot hold.
  vstream* vs = p_fopen("bad", "w");
  write_head_fs(vs, 106, 89);
  // Nothing follows this count, so room for 0 tapes is left and the record is refused before any
  // array is allocated.
  write_u32_fs(vs, 0xFFFFFFF0u);
  vs->pos = 0;
  // The callback is a plain function pointer, so the lambda cannot capture; a static variable is
  // how it hands the text back.
  static std::string got;
  got.clear();
  p_set_error_callback([](uint32_t, const char* text) { got = text; });
  EXPECT_EQ(read_props_fso(vs), nullptr);
  p_set_error_callback(nullptr);
  EXPECT_FALSE(got.empty());
}

TEST_F(Framing, CopyAndFlatCopyOfThePropertyRecord) {
  props_fso* three = init_props_fso(3);
  props_fso* one = init_props_fso(1);
  three->value1 = 5;
  three->tape_value1[0] = 11;
  three->tape_value1[2] = 13;
  // The target keeps its own tape count and arrays, so only the first of the three tapes is
  // copied.
  copy_props_fso(one, three);
  EXPECT_EQ(one->tapes, 1u);
  EXPECT_EQ(one->value1, 5u);
  EXPECT_EQ(one->tape_value1[0], 11u);

  // The start of the buffer is used as a props_fso, which holds pointers and therefore needs their
  // alignment.
  alignas(8) char buffer[512];
  uint32_t n = props_fso_to_buff(buffer, three);
  EXPECT_EQ(n % 4, 0u);
  props_fso* flat = (props_fso*)buffer;
  // The pointers in the flat copy lead into this very buffer, so moving the bytes elsewhere would
  // leave them pointing at the old place.
  EXPECT_EQ((char*)flat->tape_flags - buffer, (long)((sizeof(props_fso) + 3) & ~3u));
  EXPECT_EQ(((char*)flat->tape_value1 - buffer) % 4, 0);
  EXPECT_EQ((char*)flat->tape_value1 - (char*)flat->tape_flags, 4);  // 3 bytes rounded up
  EXPECT_EQ(buffer + n, (char*)(flat->tape_value3 + 3));
  EXPECT_EQ(flat->tape_value1[2], 13u);
  rm_props_fso(one);
  rm_props_fso(three);
}

// A shareable object written the way the alphabet and codec writers do it.
void write_shared(vstream* vs, int* object) {
  write_u32_fs(vs, 0xABCD);  // the record's own magic and version
  write_u32_fs(vs, 1);
  uint32_t number;
  // The lookup must come before the number is given out, since add_cookie_fs would return a number
  // in both cases and hide whether the object was already written. A reference takes 16 bytes, a
  // definition with its body 28.
  if (find_cookie_fs(vs, object, &number)) {
    write_cookie_ref_fs(vs, number);
    return;
  }
  number = add_cookie_fs(vs, object);
  write_cookie_def_fs(vs, number);
  write_head_fs(vs, 106, 77);
  write_u32_fs(vs, (uint32_t)*object);
}

// Reads it back; NULL when the cookie is not known.
int* read_shared(vstream* vs, int* storage) {
  read_u32_fs(vs);
  read_u32_fs(vs);
  uint32_t kind = read_u32_fs(vs);
  uint32_t number = read_u32_fs(vs);
  // Kind 0 carries no body, so the object must have been recorded by an earlier definition in the
  // same stream.
  if (kind == 0) return (int*)get_cookie_obj_fs(number, vs);
  read_u32_fs(vs);
  read_u32_fs(vs);
  *storage = (int)read_u32_fs(vs);
  // Without this step a later reference to the same number would find nothing.
  set_cookie_obj_fs(number, storage, vs);
  return storage;
}

TEST_F(Framing, ASharedObjectIsWrittenOnce) {
  int alphabet = 5, other = 6;
  vstream* vs = p_fopen("two automata", "w");
  write_shared(vs, &alphabet);
  write_shared(vs, &other);
  write_shared(vs, &alphabet);
  // The same handle is read back below. Ending the numbering here gives the reader a fresh entry
  // instead of the writer's object addresses.
  end_cookie_fs(vs);
  std::string b = bytes_of(vs);
  ASSERT_EQ(b.size(), 2 * 28 + 16u);  // two definitions, one reference
  // Definitions of cookies 0 and 1, then the reference pair 0, 0.
  EXPECT_EQ(b.substr(8, 8), std::string("\1\0\0\0\0\0\0\0", 8));
  EXPECT_EQ(b.substr(28 + 8, 8), std::string("\1\0\0\0\1\0\0\0", 8));
  EXPECT_EQ(b.substr(56 + 8), std::string("\0\0\0\0\0\0\0\0", 8));

  vs->pos = 0;
  int s1, s2, s3;
  int* first = read_shared(vs, &s1);
  int* second = read_shared(vs, &s2);
  int* third = read_shared(vs, &s3);
  EXPECT_EQ(*first, 5);
  EXPECT_EQ(*second, 6);
  EXPECT_EQ(third, first);  // the same object, not a copy
  end_cookie_fs(vs);
}

TEST_F(Framing, CookieNumbersBelongToOneStream) {
  int x = 1;
  vstream* a = p_fopen("a", "w");
  vstream* b = p_fopen("b", "w");
  // Cookies are matched by address only, so any pointer serves as an object here.
  EXPECT_EQ(add_cookie_fs(a, &b), 0u);
  EXPECT_EQ(add_cookie_fs(a, &x), 1u);
  EXPECT_EQ(add_cookie_fs(a, &x), 1u);
  EXPECT_EQ(add_cookie_fs(b, &x), 0u);
  // Stream b is still live, so the registry is not cleared and a's entry stays, marked as
  // finished. The lookup that follows has to skip it.
  end_cookie_fs(a);
  uint32_t n;
  EXPECT_EQ(find_cookie_fs(a, &x, &n), 0) << "a finished stream is not matched again";
  EXPECT_EQ(find_cookie_fs(b, &x, &n), 1);
  EXPECT_EQ(n, 0u);
  end_cookie_fs(b);
  free_cookies_fs();
}

TEST_F(Framing, ClosingAStreamEndsItsCookies) {
  // A stream closed without end_cookie_fs: a later stream that gets the
  // same handle must not take its numbers, or a writer would refer to an
  // object it never wrote there.
  int x = 1;
  vstream* a = p_fopen("closed", "w");
  EXPECT_EQ(add_cookie_fs(a, &x), 0u);
  const vstream* key = a;
  p_fclose(a);
  uint32_t n;
  // The old handle is used only as a key to compare; nothing is read through it.
  EXPECT_EQ(find_cookie_fs((vstream*)key, &x, &n), 0);
  vstream* b = p_fopen("next", "w");
  EXPECT_EQ(find_cookie_fs(b, &x, &n), 0);
  EXPECT_EQ(add_cookie_fs(b, &x), 0u);
  p_fclose(b);
}

// The zero is reached only if the report returns. With no callback set the report leaves the
// function, and the protected call yields -302 instead.
int read_undefined(void* vs) {
  get_cookie_obj_fs(3, (vstream*)vs);
  return 0;
}

TEST_F(Framing, AReferenceNeverDefinedIsReported) {
  vstream* vs = p_fopen("refs", "w");
  // Number 5 raises the count to 6, so number 3 is within range but empty. That is a different
  // case from a number beyond the count.
  set_cookie_obj_fs(5, vs, vs);  // numbers 0 to 4 are left empty
  EXPECT_EQ(p_protected_call(read_undefined, vs), -302);
  std::string err(p_stderr()->file->data, p_stderr()->file->size);
  EXPECT_EQ(err, "ERROR: Object not recovered from cookie.\n");
  // Leaving through the error must not disturb the entries already recorded.
  EXPECT_EQ(get_cookie_obj_fs(5, vs), vs);
  end_cookie_fs(vs);
}

// The checksum word of the good file is 0x0411 = 1041, and its body is the bytes 0 and 1: (0 + 1)
// * 347 = 347, then (1 + 1) * 347 + 347 = 1041. With 2 as the last byte the sum is 3 * 347 + 347 =
// 1388, a mismatch.
TEST_F(Framing, CheckedFiles) {
  const std::string good("\x7c\x80\x3f\x48\x11\x04\0\0\0\x01", 10);
  struct {
    std::string bytes;
    int result;
  } cases[] = {
      {good, 2},
      {good.substr(0, 9) + "\x02", 0},                  // last byte changed
      {std::string("\x7d") + good.substr(1), 1},        // another first word
      {good.substr(0, 8), 0},                           // header, nothing checked: checksum 0 expected
      {std::string("\x7c\x80\x3f\x48\0\0\0\0", 8), 2},  // empty body, checksum 0
      {"", 1},
      {good.substr(0, 3), 1},
      {good.substr(0, 4), 0},  // magic without its checksum word
      {good.substr(0, 7), 0},
  };
  for (const auto& c : cases) {
    put_file("checked", c.bytes);
    EXPECT_EQ(check_file_fs("checked"), c.result) << c.bytes.size();
  }
  static std::string got;
  p_set_error_callback([](uint32_t, const char* text) { got = text; });
  EXPECT_EQ(check_file_fs("missing"), 1);
  p_set_error_callback(nullptr);
  // The callback receives the bare message, without the prefix and newline that the text on the
  // error stream has.
  EXPECT_EQ(got, "Unable to open missing.");
}

// A forward slash wins over a backslash and is kept in the result, while a lone backslash is
// dropped.
TEST(Paths, DirectoryOfAPath) {
  struct {
    const char* path;
    const char* dir;
  } cases[] = {{"a/b/c.txt", "a/b/"}, {"a\\b\\c.txt", "a\\b"}, {"c.txt", ""},
               {"/c", "/"},           {"a\\b/c", "a\\b/"},     {"", ""}};
  for (const auto& c : cases) {
    char out[64];
    dir_of_path(out, c.path);
    EXPECT_STREQ(out, c.dir) << c.path;
  }
}

TEST(Paths, JoinOnlyBareNames) {
  struct {
    const char* name;
    const char* dir;
    const char* joined;
  } cases[] = {{"words.txt", "conf", "conf\\words.txt"},
               {"sub/words.txt", "conf", "sub/words.txt"},
               {"sub\\words.txt", "conf", "sub\\words.txt"},
               {"w", "", "\\w"}};
  for (const auto& c : cases) {
    char name[64];
    // The join edits the name in place and lengthens it, so it needs a writable buffer with room
    // to spare.
    strcpy(name, c.name);
    join_dir_name(name, c.dir);
    EXPECT_STREQ(name, c.joined) << c.name;
  }
}

TEST(Numbers, AtofIgnoresADecimalCommaLocale) {
  EXPECT_EQ(atof_c("2.5"), 2.5);
  EXPECT_EQ(atof_c("-1"), -1.0);
  vqtest::TempDir tmp("vqling-locale");
  std::string dir = tmp.path();
  std::string cmd = "localedef -i de_DE -f UTF-8 " + dir + "/de_DE.UTF-8 >/dev/null 2>&1";
  bool made = system(cmd.c_str()) == 0;
  const char* old_locpath = getenv("LOCPATH");
  // The text is copied because setenv may invalidate the pointer that getenv returned.
  std::string saved_locpath = old_locpath ? old_locpath : "";
  setenv("LOCPATH", dir.c_str(), 1);
  bool comma = made && setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  if (comma) {
    // With a comma locale strtod stops at the point. This proves that the locale is really in
    // force, without which the next check would show nothing.
    EXPECT_EQ(strtod("2.5", nullptr), 2.0) << "the process locale should use a comma";
    EXPECT_EQ(atof_c("2.5"), 2.5);
    EXPECT_STREQ(setlocale(LC_NUMERIC, nullptr), "de_DE.UTF-8");  // left as it was
    setlocale(LC_NUMERIC, "C");
  }
  if (old_locpath) setenv("LOCPATH", saved_locpath.c_str(), 1);
  else unsetenv("LOCPATH");
  // The skip leaves the test function, so it has to come after the environment has been restored.
  if (!comma) GTEST_SKIP() << "no locale with a decimal comma";
}

}  // namespace
