// The ranked speller: the configuration line item by item, the directory of
// a configuration file, the three layouts of "speller.rs", the refusal of an
// object without its parts, and damaged files.
#include <gtest/gtest.h>

#include "p_track.h"
#include "report_capture.h"
#include "rspeller.h"
#include "sp_tokenizer.h"
#include "speller_fixture.h"

namespace {

class RankedSpeller : public SpellerBuild {
 protected:
  // The eight bytes that stand before an object in a file: the word 1, then the type.
  // load_rspeller skips the first and checks the second.
  static std::string head(uint32_t type) {
    uint32_t h[2] = {1, type};
    return std::string((const char*)h, 8);
  }
  // "context.s", the three classifiers of the build line, and the words
  // files the items name.
  void SetUp() override {
    // The base fixture is set up first, since the files below are made with its helpers.
    SpellerBuild::SetUp();
    SPELLER* s = build_speller(read_fixture("words30.txt"), {phase_costs::defaults()});
    ASSERT_NE(s, nullptr);
    // The SPELLER is written to a file and released, so each test loads its own copy through the
    // configuration.
    put("context.s", head(32098) + bytes_of([s](vstream* vs) { write_speller(vs, s); }));
    rm_speller(s);
    for (auto [entries, name] : {std::pair{"variations.txt", "variations.cl"}, {"frequencies.txt", "simple_freq.cl"},
                                 {"compounds.txt", "compound_freq.cl"}}) {
      put(entries, read_fixture(entries));
      // The tool turns each entry file into a classifier file. Both stay available, which lets the
      // tests name either kind for the items that accept both.
      result r = run(_classifier, {"_classifier", "-with_strings", "-f", entries}, nullptr, name);
      ASSERT_EQ(r.rc, 0) << r.err;
    }
    // The first word ends in CR LF and the second in LF alone, so both line endings are covered.
    put("excluded", "qwerty\r\nzxcv\n");
    put("mine", "blorp\n");
  }
  // Stands in for a direct call in these tests. The result may be null, and the caller releases
  // it.
  static rspeller* config(const std::string& line, const char* dir = nullptr) {
    rspeller* r = read_rspeller_config(line.c_str(), dir);
    track_orphan_thread();  // later tool runs keep it
    return r;
  }
  static uint32_t accepts(rspeller* r, const char* word) {
    speller_session* session = init_speller_session();
    // The checking function takes a writable buffer, so the word is copied first.
    std::string w = word;
    uint32_t ok = accept_word_with_bundle(w.data(), r->speller, session);
    free_speller_session(session);
    return ok;
  }
};

// Goes from the shortest valid line to full ones, then through the lines that give null, checking
// which of them report something and which stay silent.
TEST_F(RankedSpeller, ConfigurationItems) {
  rspeller* r = config("xx:context.s");
  ASSERT_NE(r, nullptr);
  ASSERT_NE(r->speller, nullptr);
  EXPECT_NE(r->speller->speller, nullptr);
  // No file supplied this value; it is the setting given by init_rspeller.
  EXPECT_EQ(r->retained, 3u);
  EXPECT_EQ(r->variations, nullptr);
  EXPECT_EQ(r->simple_freq, nullptr);
  EXPECT_EQ(r->restrict_whitespace, 0u);
  rm_rspeller(r);

  std::string line = read_fixture("rspeller.config");
  line = line.substr(0, line.find('\n'));
  // The added blanks check that the line may be indented before its prefix.
  r = config("  " + line);
  ASSERT_NE(r, nullptr);
  EXPECT_NE(r->variations, nullptr);
  EXPECT_NE(r->simple_freq, nullptr);
  EXPECT_NE(r->compound_freq, nullptr);
  EXPECT_EQ(r->has_blacklist, 0u);
  rm_rspeller(r);

  // Blanks and a tab around the colon and a blank after a comma are skipped. The two items with
  // the value "nothing" name no existing file, yet cause no failure because they are parsed and
  // not loaded.
  r = config("xx : \t EXCLUDED_WORDS=excluded, RESTRICT_WHITESPACE_TO_COMPOUND=1,USER_DIC=mine,"
             "BLACKLISTED_SUGG=variations.cl,USER_VARIATIONS=nothing,USER_PHRASES=nothing,context.s");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->restrict_whitespace, 1u);
  // The flag and the classifier are set together, so both are checked.
  EXPECT_EQ(r->has_blacklist, 1u);
  EXPECT_NE(r->blacklist, nullptr);
  EXPECT_EQ(r->user_variations, nullptr);
  EXPECT_EQ(accepts(r, "qwerty"), 1u);  // cut at its CR
  EXPECT_EQ(accepts(r, "zxcv"), 1u);
  EXPECT_EQ(accepts(r, "blorp"), 1u);   // the user words are excluded words too
  // One letter away from "blorp" and in none of the lists, which shows that the words above are
  // accepted because of their files.
  EXPECT_EQ(accepts(r, "blarp"), 0u);
  EXPECT_EQ(r->speller->speller->user_dics->count, 1u);
  EXPECT_EQ(r->speller->speller->user_dics->active_count, 1u);
  rm_rspeller(r);

  // user frequencies and predefined corrections from entry files or classifiers
  r = config("xx:USER_SIMPLE_FREQ=frequencies.txt,USER_COMPOUND_FREQ=compound_freq.cl,PREDEFINED=variations.txt,"
             "COMP_PREDEFINED=compounds.txt,context.s");
  ASSERT_NE(r, nullptr);
  // The value "frequencies.txt" has no ".cl" in it, so the classifier is built in memory;
  // "compound_freq.cl" is loaded as it is.
  EXPECT_NE(r->user_simple_freq, nullptr);
  EXPECT_NE(r->user_compound_freq, nullptr);
  EXPECT_NE(r->speller->predefined, nullptr);
  EXPECT_NE(r->compound_predefined, nullptr);
  EXPECT_EQ(classifier_build_progress, 0u);
  rm_rspeller(r);

  ReportCapture reports;
  // the last unknown item is the speller file
  r = config("xx:nothing.s,context.s");
  ASSERT_NE(r, nullptr);
  rm_rspeller(r);
  // Silence shows that "nothing.s" was not opened: only the last name is tried.
  EXPECT_EQ(reports.count(), 0u);
  // no speller file, a ".srs" file and a ".ss" bundle name: null without a message
  for (const char* quiet : {"xx:SIMPLE_FREQ=simple_freq.cl", "xx:", "xx:a.srs", "xx:context.ss", "xx:b.ss.x"})
    EXPECT_EQ(config(quiet), nullptr) << quiet;
  EXPECT_EQ(reports.count(), 0u);
  // After the prefix and the blank the parser meets "c" instead of a colon and gives the line up.
  EXPECT_EQ(config("xx context.s"), nullptr);
  EXPECT_EQ(reports.last(), "Ignoring invalid line in config file. xx context.s");
  EXPECT_EQ(reports.last_kind(), (uint32_t)P_WARNING);
  // "=10": the switch stays off and "0" is the speller file
  EXPECT_EQ(config("xx:RESTRICT_WHITESPACE_TO_COMPOUND=10"), nullptr);
  EXPECT_EQ(reports.last(), "Unable to open 0.");
  // With a file called "0" in place the same line now succeeds, which proves that the leftover
  // digit is the speller name.
  put("0", get("context.s"));
  r = config("xx:RESTRICT_WHITESPACE_TO_COMPOUND=10");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->restrict_whitespace, 0u);
  rm_rspeller(r);
  // a blank before a comma belongs to the name
  EXPECT_EQ(config("xx: context.s ,SIMPLE_FREQ=simple_freq.cl"), nullptr);
  EXPECT_EQ(reports.last(), "Unable to open context.s .");
  // a VARIATIONS file that does not load gives null; a missing EXCLUDED_WORDS file is reported
  EXPECT_EQ(config("xx:context.s,VARIATIONS=missing.cl"), nullptr);
  EXPECT_EQ(reports.last(), "Cannot open missing.cl.\n");
  // A missing list of excluded words is not fatal, unlike the missing VARIATIONS file above.
  r = config("xx:context.s,EXCLUDED_WORDS=missing");
  EXPECT_EQ(reports.last(), "Unable to open missing.");
  rm_rspeller(r);
  // The name holds ".cl", so it goes to load_classifier; the null from there refuses the whole
  // object.
  EXPECT_EQ(config("xx:context.s,PREDEFINED=missing.cl"), nullptr);
  r = config("xx:context.s,USER_DIC=nowhere");
  EXPECT_EQ(reports.last(), "nowhere: cannot open file\n");
  ASSERT_NE(r, nullptr);
  // The dictionary could not be opened, so none was added, but the speller itself is usable.
  EXPECT_EQ(r->speller->speller->user_dics->count, 0u);
  rm_rspeller(r);
  EXPECT_EQ(read_rspeller_config_file("missing.config"), nullptr);
  EXPECT_EQ(reports.last(), "missing.config: cannot open file\n");
}

TEST_F(RankedSpeller, DirectoryOfTheConfigurationFile) {
  // The name has a backslash because that is what join_dir_name puts between directory and value,
  // whichever separator the path of the configuration used.
  put("d\\context.s", get("context.s"));
  // The second line would name another speller file; the test passes only if it is not read.
  put("d/rspeller.config", "xx:context.s,EXCLUDED_WORDS=./excluded\nxx:ignored\n");
  put("./excluded", "far\n");
  rspeller* r = read_rspeller_config_file("d/rspeller.config");
  track_orphan_thread();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(accepts(r, "far"), 1u);  // a value with '/' is used as written
  rm_rspeller(r);
  ReportCapture reports;
  // The directory ends at the last separator of either kind. Here that is the slash, so "e\f"
  // remains and the report shows "e\f\other.s".
  put("e\\f/rspeller.config", "xx:other.s");
  EXPECT_EQ(read_rspeller_config_file("e\\f/rspeller.config"), nullptr);
  EXPECT_EQ(reports.last(), "Unable to open e\\f\\other.s.");
  put("g\\rspeller.config", "xx:other.s");
  EXPECT_EQ(read_rspeller_config_file("g\\rspeller.config"), nullptr);
  EXPECT_EQ(reports.last(), "Unable to open g\\other.s.");
}

TEST_F(RankedSpeller, HyphenatedWords) {
  // Checks the starting state first, since the table belongs to the process and not to the speller
  // object.
  ASSERT_EQ(is_speller_separator('-'), 1u);
  rspeller* r = config("xx:HYPHENATED_WORDS,context.s");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(is_speller_separator('-'), 0u);
  EXPECT_EQ(is_speller_separator(' '), 1u);
  rm_rspeller(r);
  speller_separators[(uint8_t)'-'] = 1;  // the other tests of this process expect the hyphen back
}

TEST_F(RankedSpeller, FileLayouts) {
  std::string line = read_fixture("rspeller.config");
  rspeller* r = config(line.substr(0, line.find('\n')));
  ASSERT_NE(r, nullptr);
  std::string v3 = bytes_of([r](vstream* vs) { write_rspeller(vs, r); });
  // The words of the current layout in order: type, version, retained setting, then the type word
  // of the SPELLER object.
  EXPECT_EQ(word(v3, 0), 9872383u);
  EXPECT_EQ(word(v3, 1), 3u);
  EXPECT_EQ(word(v3, 2), 3u);
  EXPECT_EQ(word(v3, 3), 32098u);
  EXPECT_EQ(v3.substr(v3.size() - 4), std::string("\x00\xe1\xf5\x05", 4));  // no blacklist
  // The object repeats the type, so the file holds it twice: once in the eight-byte head and once
  // at the start of the object.
  put("speller.rs", head(9872383) + v3);
  rspeller* back = load_rspeller("speller.rs");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->has_blacklist, 0u);
  EXPECT_EQ(back->retained, 3u);
  ASSERT_NE(back->speller->speller, nullptr);
  EXPECT_EQ(suggest(back->speller->speller, "watr")[0], "water");
  // Writing the loaded object again must give the same bytes, which covers the stored fields
  // without comparing them singly.
  EXPECT_EQ(bytes_of([back](vstream* vs) { write_rspeller(vs, back); }), v3);
  rm_rspeller(back);
  // a ".rs" speller file is the base object
  r->restrict_whitespace = 1;
  put("base.rs", head(9872383) + bytes_of([r](vstream* vs) { write_rspeller(vs, r); }));
  back = config("xx:base.rs");
  ASSERT_NE(back, nullptr);
  EXPECT_NE(back->variations, nullptr);
  // The base file stores 1, but the line does not name the switch, so the result is 0.
  EXPECT_EQ(back->restrict_whitespace, 0u);  // set from the configuration
  rm_rspeller(back);

  // older dates: version 2 with a blacklist, 1 without
  r->blacklist = load_classifier("variations.cl");
  r->has_blacklist = 1;
  std::string with = bytes_of([r](vstream* vs) { write_rspeller(vs, r); });
  // Any date other than 0 and below 20030729 selects the older layouts. The variable is global, so
  // it is put back to 0 once both have been written.
  compatibility_date = 20020101;
  std::string v2 = bytes_of([r](vstream* vs) { write_rspeller(vs, r); });
  free_classifier(r->blacklist, 0);
  // The pointer must be cleared after the release, or the next write would use it and the final
  // rm_rspeller would free it again.
  r->blacklist = nullptr;
  r->has_blacklist = 0;
  std::string v1 = bytes_of([r](vstream* vs) { write_rspeller(vs, r); });
  compatibility_date = 0;
  EXPECT_EQ(word(with, 1), 3u);
  EXPECT_EQ(word(v2, 1), 2u);
  EXPECT_EQ(word(v1, 1), 1u);
  // Without the retained word the SPELLER starts one word earlier, at index 2 instead of 3.
  EXPECT_EQ(word(v1, 2), 32098u);
  for (auto& [bytes, blacklist] : {std::pair{with, 1u}, {v2, 1u}, {v1, 0u}}) {
    rspeller* got = read_back(bytes, read_rspeller);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->has_blacklist, blacklist);
    EXPECT_EQ(got->blacklist != nullptr, blacklist == 1u);
    // Only the version 3 bytes carry this value; for the other two it comes from init_rspeller.
    EXPECT_EQ(got->retained, 3u);
    rm_rspeller(got);
  }

  ReportCapture reports;
  // The object behind the head is valid, so the refusal comes from the type in the head alone.
  put("other.rs", head(4711) + v3);
  EXPECT_EQ(load_rspeller("other.rs"), nullptr);
  EXPECT_EQ(reports.last(), "other.rs: unknown file type (4711)\n");
  EXPECT_EQ(load_rspeller("missing.rs"), nullptr);
  EXPECT_EQ(reports.last(), "missing.rs: cannot open file\n");
  EXPECT_EQ(read_back(std::string("\x07\0\0\0", 4) + v3.substr(4), read_rspeller), nullptr);
  EXPECT_EQ(reports.last(), "Incorrect file type (7)\n");
  // The nearest values on either side of the accepted range 1 to 3, patched into bytes 4 to 7.
  for (uint32_t v : {0u, 4u}) {
    EXPECT_EQ(read_back(v3.substr(0, 4) + std::string((const char*)&v, 4) + v3.substr(8), read_rspeller), nullptr);
    EXPECT_EQ(reports.last(), "Unknown format version (" + std::to_string(v) + ")\n");
  }
  // a cut object and a damaged blacklist marker are refused whole
  for (const std::string& bad : {v3.substr(0, v3.size() - 2), v3.substr(0, v3.size() - 40), v3.substr(0, 30),
                                 v3.substr(0, v3.size() - 4) + std::string("\x05\0\0\0", 4)}) {
    // The first cut ends inside the final marker word, the next two fall earlier in the object.
    // The last case is complete but has marker 5, which is neither the blacklist mark nor
    // FSO_NONE.
    rspeller* got = nullptr;
    protect([&] { got = read_back(bad, read_rspeller); });
    EXPECT_EQ(got, nullptr) << bad.size();
  }

  // an object without its parts is refused and nothing is written
  reports.clear();
  // Has a SPELLER but no classifiers, so the first gap the writer finds is the variations.
  rspeller* bare = config("xx:context.s");
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bytes_of([bare](vstream* vs) { write_rspeller(vs, bare); }), "");
  EXPECT_EQ(reports.last(), "The ranked speller is missing its variations classifier.");
  bare->variations = load_classifier("variations.cl");
  // With variations and simple frequencies filled in, the check moves on to the compound
  // frequencies.
  bare->simple_freq = load_classifier("simple_freq.cl");
  EXPECT_EQ(bytes_of([bare](vstream* vs) { write_rspeller(vs, bare); }), "");
  EXPECT_EQ(reports.last(), "The ranked speller is missing its compound-frequency classifier.");
  rm_rspeller(bare);
  // Not even a bundle exists here, so the writer has to test that pointer before it looks inside.
  rspeller* empty = init_rspeller();
  EXPECT_EQ(bytes_of([empty](vstream* vs) { write_rspeller(vs, empty); }), "");
  EXPECT_EQ(reports.last(), "The ranked speller is missing its SPELLER.");
  rm_rspeller(empty);
  rm_rspeller(r);
}

}  // namespace
