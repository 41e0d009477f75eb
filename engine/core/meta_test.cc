// Tests of the knowledge-base metadata file: the fixture variants and their
// results, the fields they leave, roots that cannot be read, the product
// table and its lookups, and the version information with and without
// metadata.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "vq_test_env.h"
#include "vqi_session.h"

using vqtest::HandleFixture;
using vqtest::Session;
using vqtest::TempDir;

namespace {

class Meta : public HandleFixture {
 protected:
  // Reads content as the "vqx.meta" of a fresh root; the read's result.
  int read_content(const std::string& content) {
    std::string root = dir_.sub("root" + std::to_string(++roots_));
    dir_.write("root" + std::to_string(roots_) + "/vqx.meta", content);
    return vqi_mrl_meta_read(h_, root.c_str());
  }
  int read_fixture(const std::string& name) {
    std::string content = vqtest::read_file(vqtest::testdata("meta/" + name));
    EXPECT_FALSE(content.empty() && name != "empty.meta") << "fixture " << name << " not found";
    return read_content(content);
  }
  const vq_mrl_meta& meta() const { return h_.get()->meta; }
  uint32_t product() const { return meta().product ? meta().product->code : 0; }
  int roots_ = 0;
};

vq_mrl_version_info version_of(vq_session* h, int* rc = nullptr) {
  vq_mrl_version_info info;
  memset(&info, 0x55, sizeof info);
  int r = vq_mrl_version_info_get(h, &info);
  if (rc) *rc = r;
  return info;
}

}  // namespace

TEST_F(Meta, FixtureResults) {
  struct Case {
    const char* file;
    int rc;
  };
  const Case cases[] = {
      {"valid.meta", 0},
      {"comments-only.meta", 0},
      {"empty.meta", 0},
      {"crlf.meta", 0},
      {"long-line-1023.meta", 0},        // a continued entry of exactly 1023 bytes
      {"long-line-1024.meta", -601},     // one byte more
      {"single-line-1023.meta", 0},
      {"single-line-1024.meta", -601},
      {"truncated.meta", -302},          // ends inside a continued entry
      {"binary.meta", -302},
      {"no-equals.meta", -302},
      {"indented-comment.meta", -302},   // only a first-byte '#' makes a comment
      {"unknown-key.meta", -300},
      {"capital-key.meta", -300},
      {"one-dash.meta", -300},
      {"unknown-product.meta", -300},
      {"lowercase-product.meta", -300},  // abbreviations compare exactly
      {"long-release.meta", 0},
      {"bad-date.meta", 0},              // dates and numbers are not checked
      {"version-spacing.meta", 0},
      {"comment-in-continuation.meta", 0},
      {"empty-line-ends-continuation.meta", 0},
      {"repeated-key.meta", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.rc, read_fixture(c.file)) << c.file;
    EXPECT_EQ(1u, meta().present) << c.file;  // every one of them was opened
  }
}

TEST_F(Meta, FieldsOfTheVariants) {
  ASSERT_EQ(0, read_fixture("valid.meta"));
  EXPECT_STREQ("Sample Contact Knowledge Base", meta().name);
  EXPECT_STREQ("Contact Information - CI - 2013A", meta().description);
  EXPECT_EQ(1u, product());
  EXPECT_STREQ("2013A", meta().release_text);
  EXPECT_EQ(2, meta().version);
  EXPECT_EQ(7, meta().revision);
  EXPECT_STREQ("369-rc2", meta().build);
  EXPECT_STREQ("2013", meta().date);
  EXPECT_EQ(20991231, meta().expires);

  // A new read starts from a zeroed record.
  ASSERT_EQ(0, read_fixture("comments-only.meta"));
  EXPECT_STREQ("", meta().name);
  EXPECT_STREQ("", meta().description);
  EXPECT_EQ(nullptr, meta().product);
  EXPECT_STREQ("", meta().release_text);
  EXPECT_EQ(0, meta().version);

  ASSERT_EQ(0, read_fixture("crlf.meta"));
  EXPECT_STREQ("Windows Lines", meta().name);
  EXPECT_EQ(2u, product());
  EXPECT_STREQ("2012A", meta().release_text);

  ASSERT_EQ(0, read_fixture("long-line-1023.meta"));
  EXPECT_EQ(std::string(600, 'a') + std::string(417, 'b'), meta().name);

  ASSERT_EQ(0, read_fixture("long-release.meta"));
  EXPECT_EQ(2u, product());
  EXPECT_STREQ("2013A", meta().release_text);  // first five bytes

  ASSERT_EQ(0, read_fixture("bad-date.meta"));
  EXPECT_STREQ("31 D", meta().date);
  EXPECT_EQ(0, meta().expires);
  EXPECT_EQ(0, meta().version);

  ASSERT_EQ(0, read_fixture("version-spacing.meta"));
  EXPECT_EQ(9, meta().version);
  EXPECT_EQ(12, meta().revision);

  ASSERT_EQ(0, read_fixture("comment-in-continuation.meta"));
  EXPECT_STREQ("Contact Information - CI - 2011A", meta().description);  // the blank before the "\\" stays
  EXPECT_STREQ("2011A", meta().release_text);

  ASSERT_EQ(0, read_fixture("empty-line-ends-continuation.meta"));
  EXPECT_STREQ("Continued", meta().name);
  EXPECT_EQ(3, meta().version);

  ASSERT_EQ(0, read_fixture("repeated-key.meta"));
  EXPECT_STREQ("Second", meta().name);
  EXPECT_EQ(5, meta().version);

  // Fields stored before the failing entry stay.
  ASSERT_EQ(-300, read_fixture("unknown-key.meta"));
  EXPECT_STREQ("Fine", meta().name);
  ASSERT_EQ(-302, read_fixture("truncated.meta"));
  EXPECT_STREQ("Cut Short", meta().name);
  // The description is stored before it is examined.
  ASSERT_EQ(-300, read_fixture("one-dash.meta"));
  EXPECT_STREQ("Contact Information - CI", meta().description);
  EXPECT_EQ(nullptr, meta().product);

  // The version is the same with or without blanks around '='.
  ASSERT_EQ(0, read_content("version=9\n"));
  EXPECT_EQ(9, meta().version);
  // Values longer than their fields are cut.
  ASSERT_EQ(0, read_content("build=" + std::string(40, '7') + "\nversion=99999999999\n"));
  EXPECT_EQ(std::string(32, '7'), meta().build);
  EXPECT_EQ(INT32_MAX, meta().version);
  // A last line without '\n' counts.
  ASSERT_EQ(0, read_content("name=x\nrevision=4"));
  EXPECT_EQ(4, meta().revision);
}

TEST_F(Meta, EnormousAndHostileFiles) {
  std::string many;
  for (int i = 0; i < 100000; i++) many += "# comment line " + std::to_string(i) + "\n";
  EXPECT_EQ(0, read_content(many + "name=after the comments\n"));
  EXPECT_STREQ("after the comments", meta().name);
  EXPECT_EQ(-601, read_content("name=" + std::string(1 << 20, 'z')));
  EXPECT_EQ(-601, read_content("name=" + std::string(1 << 20, 'z') + "\n"));
  // Comments may be of any length; other lines may not.
  EXPECT_EQ(0, read_content("#" + std::string(5000, '#') + "\nname=after a long comment\n#" +
                            std::string(3000, 'c')));
  EXPECT_STREQ("after a long comment", meta().name);
  // A long line of blanks is too long even though trimming would empty it.
  EXPECT_EQ(-601, read_content(std::string(2000, ' ') + "\n"));
  // Long runs of continued lines stop at the entry limit.
  std::string continued;
  for (int i = 0; i < 1000; i++) continued += "abc\\\n";
  EXPECT_EQ(-601, read_content("name=" + continued));
  // Zero bytes inside lines end their text there.
  EXPECT_EQ(0, read_content(std::string("name=ab\0cd\nversion=1\0x\n", 23)));
  EXPECT_STREQ("ab", meta().name);
  EXPECT_EQ(1, meta().version);
  std::string bytes;
  for (int i = 0; i < 4096; i++) bytes += (char)((i * 131 + 7) & 0xFF);
  EXPECT_EQ(-300, read_content(bytes));  // not a metadata file
}

TEST_F(Meta, RootsWithoutReadableMetadata) {
  EXPECT_EQ(-603, vqi_mrl_meta_read(h_, nullptr));
  EXPECT_EQ(-603, vqi_mrl_meta_read(h_, ""));
  EXPECT_EQ(0u, meta().present);
  std::string empty_root = vqtest::make_root(dir_, "bare", nullptr);
  EXPECT_EQ(-302, vqi_mrl_meta_read(h_, empty_root.c_str()));
  EXPECT_EQ(0u, meta().present);
  EXPECT_EQ(-302, vqi_mrl_meta_read(h_, dir_.sub("no/such/root").c_str()));
  std::string file_root = dir_.write("a-file", "name=x\n");
  EXPECT_EQ(-302, vqi_mrl_meta_read(h_, file_root.c_str()));
  // "vqx.meta" that is a directory.
  dir_.mkdir("dirmeta/vqx.meta");
  EXPECT_EQ(-302, vqi_mrl_meta_read(h_, dir_.sub("dirmeta").c_str()));
  std::string long_root(20000, 'r');
  EXPECT_EQ(-302, vqi_mrl_meta_read(h_, long_root.c_str()));
  EXPECT_EQ(0u, meta().present);
}

// The names under a directory, recursively.
static std::set<std::string> tree(const std::string& root) {
  std::set<std::string> names;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    names.insert(it->path().string());
  return names;
}

TEST(MetaInit, ARootThatCannotBeSetLeavesItsMessage) {
  // Each failure of vq_mrl_path_set is recorded on the handle with its
  // code and a message that names the root, and so is the remembered
  // failure given again for the same root.
  TempDir dir;
  std::string home = vqtest::make_home(dir);
  std::string bare = vqtest::make_root(dir, "bare", nullptr);
  std::string bad = vqtest::make_root(dir, "bad", "name\n");  // a line without '='
  std::string unknown = vqtest::make_root(dir, "unknown", "colour=blue\n");
  Session s;
  ASSERT_EQ(0, vq_init2(s.out(), home.c_str(), nullptr));
  struct {
    std::string root;
    int rc;
    std::string text;
  } cases[] = {
      {bare, -302, "The folder \"" + bare + "\" is not a knowledge base: it has no file \"vqx.meta\" that can be read."},
      {bare, -302, "The folder \"" + bare + "\" is not a knowledge base: it has no file \"vqx.meta\" that can be read."},
      {dir.sub("missing"), -302, "The folder \"" + dir.sub("missing") + "\" is not a knowledge base: it has no file \"vqx.meta\" that can be read."},
      {bad, -302, "The file \"vqx.meta\" of the knowledge base \"" + bad + "\" does not hold valid metadata."},
      {unknown, -300, "The file \"vqx.meta\" of the knowledge base \"" + unknown + "\" does not hold valid metadata."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.root);
    uint32_t before = vqtest::error_count(s);
    EXPECT_EQ(c.rc, vq_mrl_path_set(s, c.root.c_str()));
    EXPECT_EQ(before + 1, vqtest::error_count(s));
    vqtest::LastError last = vqtest::last_error(s);
    EXPECT_EQ(c.rc, last.code);
    EXPECT_EQ(c.text, last.text);
  }
}

TEST(MetaInit, RootSettingNeedsMetadata) {
  TempDir dir;
  std::string home = vqtest::make_home(dir);
  std::string bare = vqtest::make_root(dir, "bare", nullptr);
  std::string file_root = dir.write("plain-file", "name=x\n");
  std::set<std::string> before = tree(dir.path());
  // A root without a readable "vqx.meta" gives -302 and no handle.
  for (const std::string& root : {bare, dir.sub("missing"), file_root}) {
    vq_session* h = reinterpret_cast<vq_session*>(1);
    EXPECT_EQ(-302, vq_init2(&h, home.c_str(), root.c_str())) << root;
    EXPECT_EQ(nullptr, h) << root;
  }
  EXPECT_EQ(before, tree(dir.path()));  // nothing was written
  EXPECT_EQ("name=x\n", vqtest::read_file(file_root));

  // The minimal fixture root opens, with its eight directories in order.
  std::string kb = vqtest::testdata("kb-minimal");
  Session s;
  ASSERT_EQ(0, vq_init2(s.out(), home.c_str(), kb.c_str()));
  char path[VQ_PATH_TEXT_SIZE];
  ASSERT_EQ(0, vq_path_get(s, path, sizeof path));
  std::string expected;
  for (const char* sub : {"casetab", "chopinfo", "grammar", "locale", "rezizuz", "regexlib", "scheme", "vocab"})
    expected += (expected.empty() ? "" : ";") + kb + "/" + sub;
  EXPECT_EQ(expected, path);
  vq_mrl_version_info info = version_of(s);
  EXPECT_EQ(1u, info.product_code);
  EXPECT_STREQ("2013A", info.release_text);
  EXPECT_EQ(2, s.get()->meta.version);

  // vq_mrl_path_set to a bad root: the root stays set, the failure is
  // remembered and given again for the same root without a new read.
  EXPECT_EQ(-302, vq_mrl_path_set(s, bare.c_str()));
  char root[VQ_PATH_TEXT_SIZE];
  ASSERT_EQ(0, vq_root_path_get(s, root));
  EXPECT_EQ(bare, root);
  info = version_of(s);
  EXPECT_EQ(0u, info.product_code);
  EXPECT_STREQ("0000X", info.release_text);
  dir.write("bare/vqx.meta", vqtest::kValidMeta);
  EXPECT_EQ(-302, vq_mrl_path_set(s, bare.c_str()));
  EXPECT_EQ(0, vq_mrl_path_set(s, kb.c_str()));
  EXPECT_EQ(0, vq_mrl_path_set(s, bare.c_str()));  // another root: read again
  EXPECT_EQ(1u, version_of(s).product_code);

  // A clone carries the metadata.
  Session c;
  ASSERT_EQ(0, vq_clone(s, c.out()));
  info = version_of(c);
  EXPECT_EQ(1u, info.product_code);
  EXPECT_STREQ("2013A", info.release_text);
  EXPECT_STREQ("Test Knowledge Base", c.get()->meta.name);
}

TEST(MetaInit, SampleKnowledgeBase) {
  TempDir dir;
  std::string home = vqtest::make_home(dir);
  std::string kb = vqtest::testdata("../samples/kb");
  Session s;
  ASSERT_EQ(0, vq_init2(s.out(), home.c_str(), kb.c_str()));
  EXPECT_STREQ("Contact Information for English (United States) - CI - 2013A", s.get()->meta.description);
  EXPECT_EQ(1u, version_of(s).product_code);
}

using VersionInfo = HandleFixture;

TEST_F(VersionInfo, WithoutMetadata) {
  int rc = 1;
  vq_mrl_version_info info = version_of(h_, &rc);
  EXPECT_EQ(0, rc);
  EXPECT_EQ(0u, info.product_code);
  EXPECT_STREQ("0000X", info.release_text);
  EXPECT_EQ(-802, vq_mrl_version_info_get(h_, nullptr));
  EXPECT_EQ("'info' is null.", vqtest::last_error(h_).text);
  EXPECT_EQ(-100, vq_mrl_version_info_get(nullptr, &info));
  // Metadata without a description: present, but no product or release.
  std::string root = vqtest::make_root(dir_, "kb", "name=No Description\n");
  ASSERT_EQ(0, vq_mrl_path_set(h_, root.c_str()));
  info = version_of(h_);
  EXPECT_EQ(0u, info.product_code);
  EXPECT_STREQ("", info.release_text);
}

TEST_F(VersionInfo, ProductLookups) {
  struct Case {
    const char* abbrev;
    const char* name;
    int rc;
    uint32_t code;
  };
  const Case cases[] = {
      {"CI", "CONTACT", 0, 1},  {"PD", "PRODUCT", 0, 2},  {"GP", "GENERAL", 0, 7},
      {"PS", "CITIZEN", 0, 12}, {"ci", "contact", -1, 0}, {"C", "CONTAC", -1, 0},
      {" CI", "CONTACT ", -1, 0}, {"", "", -1, 0},       {"CIX", "CONTACTS", -1, 0},
  };
  for (const Case& c : cases) {
    uint32_t code = 99;
    EXPECT_EQ(c.rc, vq_mrl_product_code_get_by_abbrev(h_, c.abbrev, &code)) << c.abbrev;
    EXPECT_EQ(c.rc == 0 ? c.code : 99u, code) << c.abbrev;
    code = 99;
    EXPECT_EQ(c.rc, vq_mrl_product_code_get_by_name(h_, c.name, &code)) << c.name;
    EXPECT_EQ(c.rc == 0 ? c.code : 99u, code) << c.name;
  }
  // An unknown abbreviation is the call's recorded error.
  uint32_t code = 0;
  EXPECT_EQ(-1, vq_mrl_product_code_get_by_abbrev(h_, "ZZ", &code));
  EXPECT_EQ(1u, vqtest::error_count(h_));
  EXPECT_EQ(-1, vqtest::last_error(h_).code);
  EXPECT_EQ(-802, vq_mrl_product_code_get_by_abbrev(h_, nullptr, &code));
  EXPECT_EQ("'abbr' is null.", vqtest::last_error(h_).text);
  EXPECT_EQ(-802, vq_mrl_product_code_get_by_name(h_, "CONTACT", nullptr));
  EXPECT_EQ("'code' is null.", vqtest::last_error(h_).text);
  // The texts come in the session encoding and are compared once imported.
  ASSERT_EQ(0, vq_session_encoding_set(h_, 19));  // UTF-16 Little Endian
  const char wide[] = {'F', 0, 'R', 0, 'E', 0, 'I', 0, 'G', 0, 'H', 0, 'T', 0, 0, 0};
  EXPECT_EQ(0, vq_mrl_product_code_get_by_name(h_, wide, &code));
  EXPECT_EQ(9u, code);
  const char wide_abbrev[] = {'T', 0, 'C', 0, 0, 0};
  EXPECT_EQ(0, vq_mrl_product_code_get_by_abbrev(h_, wide_abbrev, &code));
  EXPECT_EQ(11u, code);
}

TEST(ProductTable, RowsAreWellFormed) {
  std::set<std::string> names, abbrevs;
  for (uint32_t code = 1; code <= VQ_MRL_PRODUCT_COUNT; code++) {
    const vq_mrl_product* row = vqi_mrl_product_get(code);
    ASSERT_NE(nullptr, row);
    EXPECT_EQ(code, row->code);
    if (code > VQ_MRL_PRODUCT_COUNT - 5) {  // reserved places
      EXPECT_STREQ("", row->name);
      EXPECT_STREQ("", row->abbrev);
      continue;
    }
    EXPECT_EQ(7u, strlen(row->name)) << row->name;
    EXPECT_EQ(2u, strlen(row->abbrev)) << row->abbrev;
    EXPECT_TRUE(names.insert(row->name).second) << row->name;
    EXPECT_TRUE(abbrevs.insert(row->abbrev).second) << row->abbrev;
    EXPECT_EQ(row, vqi_mrl_product_by_abbrev(row->abbrev));
    EXPECT_EQ(row, vqi_mrl_product_by_name(row->name));
  }
  EXPECT_EQ(nullptr, vqi_mrl_product_get(0));
  EXPECT_EQ(nullptr, vqi_mrl_product_get(18));
  EXPECT_EQ(nullptr, vqi_mrl_product_by_abbrev(""));
  EXPECT_EQ(nullptr, vqi_mrl_product_by_name(""));
}
