// Match definitions between two knowledge bases: the prerequisites of a
// definition, its copy into another knowledge base under new names, the
// replacement of a definition by another knowledge base's, the comparison
// and the file and object names. The two roots are testdata/matchzmei/src
// (every library kind a match definition names, and the locale L2) and
// testdata/matchzmei/dst (some of those libraries under other names,
// others missing), written scrambled into fresh roots.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "vq_test_env.h"
#include "vqi_defn.h"
#include "vqi_encoding.h"
#include "vqi_match.h"
#include "vqi_vocab.h"
#include "vqi_xml.h"
#include "vqi_zmei.h"

namespace {

namespace fs = std::filesystem;

// Moves match definitions between separate edit handles and checks what arrives. The fixture fills
// two roots from plain test documents and opens a handle on each; the tests then list what a
// definition needs, copy or replace it under a set of renames, and compare the results. Rename
// items and written documents are kept by the fixture until the test ends. The target handle comes
// first in the copy and replace calls, and errors are reported on it even when the source argument
// is at fault.
constexpr int32_t kL1 = 800000, kL2 = 800001;

// Both roots have to be filled before their handles are opened, because opening loads a locale
// from the files there. The handles src_ and dst_ can be edited, while h_ of the base fixture
// serves to install files and free documents.
class Zmei : public vqtest::KbFixture {
 protected:
  void SetUp() override {
    KbFixture::SetUp();
    // A fatal failure in the base SetUp returns from that function alone, so it has to be checked
    // here before its directory and handle are used.
    if (HasFatalFailure()) return;
    src_root_ = vqtest::make_root(dir_, "src");
    dst_root_ = vqtest::make_root(dir_, "dst");
    install("matchzmei/src", src_root_);
    install("matchzmei/dst", dst_root_);
    src_ = open(src_s_, src_root_, kL1);
    dst_ = open(dst_s_, dst_root_, kL1);
  }
  // Every plain document of testdata/<from> written scrambled into root:
  // libraries and locales under their bare names, vocabularies compiled.
  void install(const std::string& from, const std::string& root) {
    // The name of each subdirectory is the kind of its files, and it is used again as the
    // directory to write to.
    for (const auto& sub : fs::directory_iterator(vqtest::testdata(from))) {
      std::string kind = sub.path().filename().string();
      for (const auto& f : fs::directory_iterator(sub.path())) {
        std::string file = f.path().filename().string();
        // Takes off the last four characters, the file extension.
        std::string bare = file.substr(0, file.size() - 4);
        if (kind == "vocab") {
          vq_xml* doc = nullptr;
          ASSERT_EQ(0, vqi_xml_read(h_, f.path().c_str(), VQ_XML_NAME_COMPLETE, &doc));
          // Vocabulary files have a second four-character suffix, so a file name of 15 characters
          // gives a bare name of 11 and a vocabulary name of 7.
          std::string name = bare.substr(0, bare.size() - 4);
          // Vocabularies are compiled from the parsed document instead of being copied in
          // scrambled form like the other kinds.
          ASSERT_EQ(0, vqi_vocab_bake(h_, doc, VQ_VOCAB_BAKED_ENCODE,
                                      (root + "/vocab/" + name + ".tmv").c_str()));
          vqx_xml_free(h_, doc);
        } else {
          ASSERT_EQ(0, vqtest::install_scrambled(h_, f.path().string(),
                                                 root + "/" + kind + "/" + bare + ".mrl"));
        }
      }
    }
  }
  vq_session* open(vqtest::Session& s, const std::string& root, int32_t code) {
    vq_session* e = edit(s, root);
    int rc = vq_mrl_locale_load(e, code, VQ_LOCALE_LOAD_ALL);
    // A partly loaded locale is accepted, since the target root lacks some of the libraries.
    EXPECT_TRUE(rc == 0 || rc == VQ_W_PARTLY_LOADED) << rc << " " << vqtest::error_texts(e);
    return e;
  }
  static uint32_t index_of(vq_session* h, const char* name) {
    // Starts as no definition, so that a failed lookup is not taken for definition 0.
    uint32_t index = VQ_DEFN_NONE;
    EXPECT_EQ(0, vq_nonsurfaced_match_defn_index_get_by_name(h, name, &index)) << name;
    return index;
  }
  // The record stays with the handle; callers read or change it in place and do not free it.
  static vq_defn* defn_of(vq_session* h, uint32_t index) {
    vq_defn* d = nullptr;
    EXPECT_EQ(0, vqi_defn_get(h, VQ_DEFN_MATCH, index, &d));
    return d;
  }
  // A metadata item renaming name (kind, in L1) to new_name; a definition's
  // item names the locale it goes to.
  vq_zmei_item* item(const char* name, uint32_t kind, const char* new_name, uint32_t flags = 0,
                     uint32_t new_locale = VQ_ZMEI_SAME_LOCALE) {
    // The vector owns the items through pointers, so the addresses given out stay good when it
    // grows. The parentheses zero every field that is not set below.
    items_.emplace_back(new vq_zmei_item());
    vq_zmei_item* it = items_.back().get();
    snprintf(it->name, sizeof it->name, "%s", name);
    snprintf(it->new_name, sizeof it->new_name, "%s", new_name);
    it->kind = kind;
    it->flags = flags;
    it->locale_code = kL1;
    it->new_locale_code = new_locale;
    return it;
  }
  // The written form of definition index of h.
  vq_xml* written(vq_session* h, uint32_t index) {
    vq_xml* doc = nullptr;
    EXPECT_EQ(0, vq_xml_create(h, "Locale Settings", "7.0", &doc));
    // Handed over before the write, so the document is freed even when the write fails.
    docs_.push_back(doc);
    EXPECT_EQ(0, vq_match_defn_write(h, doc, index)) << vqtest::error_texts(h);
    // The definition was added as the last include. The result points into the document and must
    // not be freed by the caller; it is null when nothing was written.
    return doc->include_count ? doc->includes[doc->include_count - 1].doc : nullptr;
  }
  // Frees the written documents on h_, whichever handle they were created on.
  void TearDown() override {
    for (vq_xml* d : docs_) vqx_xml_free(h_, d);
  }
  std::string src_root_, dst_root_;
  vqtest::Session src_s_, dst_s_;
  vq_session* src_ = nullptr;
  vq_session* dst_ = nullptr;
  std::vector<std::unique_ptr<vq_zmei_item>> items_;
  std::vector<vq_xml*> docs_;
};

// One expected item; library is 1 for a library and 0 for a definition or data type, and is
// compared with the masked flag.
struct Want {
  const char* name;
  uint32_t kind;
  uint32_t library;
};

TEST_F(Zmei, PrerequisitesInOrderWithOwningLocales) {
  vq_zmei_item** arr = nullptr;
  uint32_t sz = 0;
  ASSERT_EQ(0, vq_match_defn_zmei_prereqs_get(src_, index_of(src_, "Name"), &arr, &sz))
      << vqtest::error_texts(src_);
  // Order matters and repeats are kept: "Name Parse" stands at index 1 and again at 14, and 16
  // items are expected in all.
  const Want want[] = {{"Name", 6, 0},      {"Name Parse", 14, 0}, {"pre_a", 3, 1},
                       {"pp_s", 4, 1},      {"cnorm_a", 3, 1},     {"voc_a", 5, 1},
                       {"catx_a", 3, 1},    {"norm_a", 3, 1},      {"noise_a", 5, 1},
                       {"stdz_a", 4, 1},    {"trans_a", 3, 1},     {"rz_a", 2, 1},
                       {"known_a", 4, 1},   {"phon_a", 4, 1},      {"Name Parse", 14, 0},
                       {"Sub Parse", 14, 0}};
  std::string got;
  for (uint32_t i = 0; i < sz; i++) got += std::string(arr[i]->name) + "/" + std::to_string(arr[i]->kind) + " ";
  // Fatal, because the loop below indexes both arrays with the one count. The text in got shows
  // the whole list when the counts differ.
  ASSERT_EQ(sizeof want / sizeof want[0], sz) << got;
  for (uint32_t i = 0; i < sz; i++) {
    SCOPED_TRACE(i);
    ASSERT_NE(nullptr, arr[i]);
    EXPECT_STREQ(want[i].name, arr[i]->name);
    EXPECT_EQ(want[i].kind, arr[i]->kind);
    EXPECT_EQ(want[i].library, arr[i]->flags & VQ_ZMEI_FLAG_LIBRARY);
    EXPECT_EQ((uint32_t)kL1, arr[i]->locale_code);
    // The list comes with no new name and with the locale unchanged, leaving any renaming to the
    // caller.
    EXPECT_STREQ("", arr[i]->new_name);
    EXPECT_EQ(VQ_ZMEI_SAME_LOCALE, arr[i]->new_locale_code);
  }
  // Every library item carries the locale its library reports, the
  // phonetics rule set's included.
  uint32_t kinds = 0;
  EXPECT_EQ("", vqtest::library_item_locales_check(src_, arr, sz, &kinds));
  // One bit per library kind seen: kinds 2, 3, 4 and 5 give 4 + 8 + 16 + 32 = 60, which is 0x3C.
  EXPECT_EQ(0x3Cu, kinds) << "phonetics, regex, scheme and vocabulary items";
  EXPECT_EQ(0, vq_match_defn_zmei_prereqs_free(src_, arr, sz));

  // A speller with only a phonetic-model scheme gives one scheme item.
  vq_defn* name = defn_of(src_, index_of(src_, "Name"));
  vq_match_speller_settings* speller = vqi_match_token_part_of(&name->tokens.items[1])->speller_settings;
  ASSERT_NE(nullptr, speller);
  // The library is let go while its index is still in the record; clearing the field first would
  // lose the index.
  vqi_defn_library_unload(src_, VQ_LIB_SCHEME, speller->known_words_scheme);
  speller->known_words_scheme = VQ_DEFN_NONE;
  ASSERT_EQ(0, vq_match_defn_zmei_prereqs_get(src_, index_of(src_, "Name"), &arr, &sz));
  // One item fewer than the 16 above. Without "known_a" at index 12, "phon_a" moves there from 13
  // and "Name Parse" from 14 to 13.
  ASSERT_EQ(15u, sz);
  EXPECT_STREQ("phon_a", arr[12]->name);
  EXPECT_STREQ("Name Parse", arr[13]->name);
  EXPECT_EQ(0, vq_match_defn_zmei_prereqs_free(src_, arr, sz));

  // Three pre-processing regex libraries: only the first is listed.
  ASSERT_EQ(0, vq_match_defn_zmei_prereqs_get(src_, index_of(src_, "Three"), &arr, &sz));
  ASSERT_EQ(2u, sz);
  EXPECT_STREQ("pre_a", arr[1]->name);
  EXPECT_EQ(0, vq_match_defn_zmei_prereqs_free(src_, arr, sz));

  // A bare definition: no items in an array of one slot.
  uint32_t bare = 0;
  ASSERT_EQ(0, vq_match_defn_add(src_, "Bare", &bare));
  // Takes the data type away explicitly, so that an empty list does not depend on what a new
  // definition starts with.
  ASSERT_EQ(0, vq_match_defn_datatype_index_set(src_, bare, VQ_DEFN_NONE));
  ASSERT_EQ(0, vq_match_defn_zmei_prereqs_get(src_, bare, &arr, &sz)) << vqtest::error_texts(src_);
  EXPECT_EQ(0u, sz);
  ASSERT_NE(nullptr, arr);
  // Even an empty list comes as an allocated array with a null in its slot, so it still has to be
  // freed.
  EXPECT_EQ(nullptr, arr[0]);
  EXPECT_EQ(0, vq_match_defn_zmei_prereqs_free(src_, arr, 0)) << "count 0 frees the array alone";
  // A null array is accepted whatever the count says.
  EXPECT_EQ(0, vq_match_defn_zmei_prereqs_free(src_, nullptr, 5));

  // A definition tokenized by an extraction definition names it as kind 8.
  uint32_t extract = 0, tokenized = 0;
  ASSERT_EQ(0, vq_extraction_defn_add(src_, "Extract", 0, &extract)) << vqtest::error_texts(src_);
  ASSERT_EQ(0, vq_match_defn_add(src_, "Tokenized", &tokenized));
  ASSERT_EQ(0, vq_match_defn_tokenize_defn_index_set(src_, tokenized, 1, extract));
  ASSERT_EQ(0, vq_match_defn_zmei_prereqs_get(src_, tokenized, &arr, &sz)) << vqtest::error_texts(src_);
  ASSERT_EQ(1u, sz) << "a new definition has no data type";
  EXPECT_STREQ("Extract", arr[0]->name);
  EXPECT_EQ((uint32_t)VQ_ZMEI_KIND_EXTRACTION, arr[0]->kind);
  EXPECT_EQ((uint32_t)kL1, arr[0]->locale_code);
  EXPECT_EQ(0, vq_match_defn_zmei_prereqs_free(src_, arr, sz));

  // Out of range, and the outputs untouched on failure.
  arr = reinterpret_cast<vq_zmei_item**>(this);
  EXPECT_EQ(VQ_E_RANGE, vq_match_defn_zmei_prereqs_get(src_, 99, &arr, &sz));
  EXPECT_EQ(reinterpret_cast<vq_zmei_item**>(this), arr);
}

TEST_F(Zmei, CopyRenamesThroughTheItems) {
  uint32_t name = index_of(src_, "Name");
  uint32_t dst_index = 7;
  // A null file is refused before anything is added, and the message is found on the target
  // handle.
  EXPECT_EQ(VQ_E_ARG, vq_match_defn_zmei_copy(dst_, src_, name, nullptr, "X", nullptr, 0, &dst_index));
  EXPECT_EQ("'file' is null.", vqtest::error_texts(dst_));
  EXPECT_EQ(VQ_E_ARG, vq_match_defn_zmei_copy(dst_, nullptr, name, "l1.loc", "X", nullptr, 0, &dst_index));
  EXPECT_EQ("'source' is null.", vqtest::error_texts(dst_));
  // The target has to be a handle that can be edited.
  EXPECT_EQ(VQ_E_RUNTIME_HANDLE,
            vq_match_defn_zmei_copy(h_, src_, name, "l1.loc", "X", nullptr, 0, &dst_index));

  // Several old names may go to one new name: "pre_a", "trans_a" and "catx_a" all become "pre_x".
  // Names without an item, such as "known_a", are not renamed. The parse item also names its
  // target locale.
  vq_zmei_item* items[] = {item("Name Parse", VQ_ZMEI_KIND_PARSE, "Person Parse", 0, kL1),
                           item("pre_a", VQ_LIB_REGEX, "pre_x"),
                           item("noise_a", VQ_LIB_VOCAB, "noise_x"),
                           item("rz_a", VQ_LIB_REZIZUZ, "rz_x"),
                           item("stdz_a", VQ_LIB_SCHEME, "pp_s"),
                           item("trans_a", VQ_LIB_REGEX, "pre_x"),
                           item("cnorm_a", VQ_LIB_REGEX, "norm_a"),
                           item("voc_a", VQ_LIB_VOCAB, "noise_x"),
                           item("catx_a", VQ_LIB_REGEX, "pre_x")};
  uint32_t before = 0, after = 0;
  ASSERT_EQ(0, vqi_defn_count_get_by_locale(dst_, VQ_DEFN_MATCH, kL1, &before));
  ASSERT_EQ(0, vq_match_defn_zmei_copy(dst_, src_, name, "l1.loc", "Name Copy", items, 9, &dst_index))
      << vqtest::error_texts(dst_);
  ASSERT_EQ(0, vqi_defn_count_get_by_locale(dst_, VQ_DEFN_MATCH, kL1, &after));
  EXPECT_EQ(before + 1, after);
  // The new definition goes to the end of the locale, so its index is the new count less one. This
  // is fatal because the index is used from here on.
  ASSERT_EQ(after - 1, dst_index);
  vq_defn* copy = defn_of(dst_, dst_index);
  EXPECT_STREQ("Name Copy", copy->name);
  EXPECT_EQ((uint32_t)kL1, copy->locale_code);

  vq_xml* el = written(dst_, dst_index);
  ASSERT_NE(nullptr, el);
  // Read from the written form, where the parse definition is referred to by name, so the rename
  // can be seen directly.
  EXPECT_STREQ("Person Parse", vqi_xml_getprop(dst_, el, "Zoridevoda"));
  char text[VQ_EXPORT_NAME_BUFFER];
  ASSERT_EQ(0, vq_match_defn_preprocessing_regexlib_name_get_by_index(dst_, dst_index, 0, text));
  EXPECT_STREQ("pre_x", text);
  uint32_t hi = 0, lo = 0;
  // The rename replaces the vocabulary's name and leaves its thresholds alone: the high one is
  // still 95.
  ASSERT_EQ(0, vq_match_defn_token_noise_vocab_info_get(dst_, dst_index, 0, 0, text, &hi, &lo));
  EXPECT_STREQ("noise_x", text);
  EXPECT_EQ(95u, hi);
  ASSERT_EQ(0, vq_match_defn_token_rezizuz_lib_info_get(dst_, dst_index, 0, 0, text, &hi, &lo));
  EXPECT_STREQ("rz_x", text);
  uint32_t count = 0;
  ASSERT_EQ(0, vq_match_defn_parse_remapping_item_count_get(dst_, dst_index, &count));
  EXPECT_EQ(2u, count);
  // The libraries the target does not have leave the copy not valid.
  uint32_t valid = 1;
  ASSERT_EQ(0, vq_match_defn_valid_get(dst_, dst_index, &valid));
  EXPECT_EQ(0u, valid);

  // The source is unchanged.
  ASSERT_EQ(0, vq_match_defn_token_noise_vocab_info_get(src_, name, 0, 0, text, &hi, &lo));
  EXPECT_STREQ("noise_a", text);
}

TEST_F(Zmei, CopyUnderATakenNameAddsADefinitionNotValid) {
  uint32_t before = 0, after = 0, dst_index = 7;
  ASSERT_EQ(0, vqi_defn_count_get_by_locale(dst_, VQ_DEFN_MATCH, kL1, &before));
  // The call returns 0 even though the name is taken. The definition is added and the problem
  // shows in the error list and in valid, so a caller has to check more than the return code.
  ASSERT_EQ(0, vq_match_defn_zmei_copy(dst_, src_, index_of(src_, "Three"), "l1.loc", "Name",
                                       nullptr, 0, &dst_index));
  EXPECT_NE(std::string::npos, vqtest::error_texts(dst_).find("its name is not valid"))
      << vqtest::error_texts(dst_);
  ASSERT_EQ(0, vqi_defn_count_get_by_locale(dst_, VQ_DEFN_MATCH, kL1, &after));
  EXPECT_EQ(before + 1, after);
  EXPECT_EQ(after - 1, dst_index);
  uint32_t valid = 1;
  ASSERT_EQ(0, vq_match_defn_valid_get(dst_, dst_index, &valid));
  EXPECT_EQ(0u, valid);
}

TEST_F(Zmei, CopyBetweenClonesOfOneKnowledgeBase) {
  vqtest::Session other_s;
  // A second handle on the same root, so every library has the same name on both sides and no
  // items are needed.
  vq_session* other = open(other_s, src_root_, kL1);
  uint32_t dst_index = 7;
  ASSERT_EQ(0, vq_match_defn_zmei_copy(src_, other, index_of(other, "Name"), "l1.loc", "Twin",
                                       nullptr, 0, &dst_index))
      << vqtest::error_texts(src_);
  uint32_t result = 9;
  // The first index belongs to the first handle and the second index to the other one.
  ASSERT_EQ(0, vq_match_defn_zmei_compare(src_, other, dst_index, index_of(other, "Name"), nullptr,
                                          0, &result));
  EXPECT_LE(result, 1u) << "only the name differs";
}

TEST_F(Zmei, ReplaceKeepsThisHandlesLocale) {
  vqtest::Session remote_s;
  // Opened in the other locale of the source root, so that the source and the target differ in
  // locale.
  vq_session* remote = open(remote_s, src_root_, kL2);
  uint32_t target = index_of(dst_, "Name");
  // Replaces in place: the index stays the same while the name and content come from the source.
  ASSERT_EQ(0, vq_match_defn_zmei_replace(dst_, remote, target, index_of(remote, "Remote"), nullptr, 0))
      << vqtest::error_texts(dst_);
  vq_defn* d = defn_of(dst_, target);
  EXPECT_STREQ("Remote", d->name);
  EXPECT_EQ((uint32_t)kL1, d->locale_code) << "the definition stays in this handle's locale";
  char buf[VQ_EXPORT_SHORT_BUFFER];
  // The file name follows the locale that the definition stayed in, while the object name below
  // follows the new name.
  ASSERT_EQ(0, vq_match_defn_zmei_filename_get(dst_, target, buf));
  EXPECT_STREQ("l1.loc", buf);
  ASSERT_EQ(0, vq_match_defn_zmei_objname_get(dst_, target, buf));
  EXPECT_STREQ("Remote", buf);

  EXPECT_EQ(VQ_E_ARG, vq_match_defn_zmei_replace(dst_, nullptr, target, 0, nullptr, 0));
  EXPECT_EQ("'source' is null.", vqtest::error_texts(dst_));
  // Here the target index is the one out of range; the source index is 0.
  EXPECT_EQ(VQ_E_RANGE, vq_match_defn_zmei_replace(dst_, remote, 99, 0, nullptr, 0));
}

TEST_F(Zmei, CompareLevels) {
  vqtest::Session other_s;
  vq_session* other = open(other_s, src_root_, kL1);
  uint32_t a = index_of(src_, "Name"), b = index_of(other, "Name");
  uint32_t result = 9;
  ASSERT_EQ(0, vq_match_defn_zmei_compare(src_, other, a, b, nullptr, 0, &result));
  EXPECT_EQ(0u, result);
  // Keeps the vocabulary and gives it other thresholds in one of the two handles, which raises the
  // result from 0 to 1.
  ASSERT_EQ(0, vq_match_defn_token_noise_vocab_info_set(other, b, 0, 0, "noise_a", 90, 60));
  ASSERT_EQ(0, vq_match_defn_zmei_compare(src_, other, a, b, nullptr, 0, &result));
  EXPECT_EQ(1u, result);
  // A reference marked as renamed gives 2. The changed thresholds are still there, so the higher
  // level wins over the 1 they give alone.
  vq_zmei_item* items[] = {item("pp_s", VQ_LIB_SCHEME, "pp_t", VQ_ZMEI_FLAG_RENAMED_REF)};
  ASSERT_EQ(0, vq_match_defn_zmei_compare(src_, other, a, b, items, 1, &result));
  EXPECT_EQ(2u, result);
  EXPECT_EQ(VQ_E_ARG, vq_match_defn_zmei_compare(src_, nullptr, a, b, nullptr, 0, &result));
  EXPECT_EQ("'other' is null.", vqtest::error_texts(src_));
  EXPECT_EQ(VQ_E_ARG, vq_match_defn_zmei_compare(src_, other, a, b, nullptr, 0, nullptr));
  result = 9;
  EXPECT_EQ(VQ_E_RANGE, vq_match_defn_zmei_compare(src_, other, a, 99, nullptr, 0, &result));
  // A failed compare resets the result from 9 to 0. Since 0 also means equal, the return code has
  // to be checked first.
  EXPECT_EQ(0u, result);
}

TEST_F(Zmei, NamesOfFileAndObject) {
  char buf[VQ_EXPORT_SHORT_BUFFER] = "x";
  ASSERT_EQ(0, vq_match_defn_zmei_filename_get(src_, index_of(src_, "Name"), buf));
  EXPECT_STREQ("l1.loc", buf);
  ASSERT_EQ(0, vq_match_defn_zmei_objname_get(src_, index_of(src_, "Three"), buf));
  EXPECT_STREQ("Three", buf);
  EXPECT_EQ(VQ_E_RANGE, vq_match_defn_zmei_objname_get(src_, 99, buf));
  // The buffer held "Three" from the call before; a failed call empties it, so no old name is left
  // behind.
  EXPECT_STREQ("", buf);
  EXPECT_EQ(VQ_E_ARG, vq_match_defn_zmei_filename_get(src_, 0, nullptr));
}

}  // namespace
