// The SPELLER's files: the init file, the text core-init file, cost files,
// and the binary forms with their versions and damaged streams.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "report_capture.h"
#include "speller_fixture.h"
#include "stream_bytes.h"

namespace {

// Checks the speller's readers and writers by feeding them small files and altered byte strings.
// The helpers write a text to a file, open it and run one reader on it; the binary tests write an
// object with bytes_of, cut or patch the string and hand it to read_back. Expected messages are
// compared word for word through ReportCapture, which also lets a test go on after a reported
// error. The last tests cover the counting of holders and the case helpers rather than files.
class SpellerFiles : public SpellerBuild {
 protected:
  // init_speller_from_ini on text under a callback that returns.
  static SPELLER* ini(const std::string& text) {
    // The name is reused by each call, so the text of the last call is the one on disk.
    put("t.ini", text);
    vstream* vs = p_fopen("t.ini", "r");
    SPELLER* s = init_speller_from_ini(vs);
    p_fclose(vs);
    return s;
  }
  // read_core_init on text.
  static core_init* text(const std::string& t) {
    // Messages from the reader can outnumber the lines given: without a usable "zip" line it adds
    // a closing one, which the tests on this helper have to count in.
    put("core.txt", t);
    vstream* vs = p_fopen("core.txt", "r");
    core_init* c = read_core_init(vs);
    p_fclose(vs);
    return c;
  }
  // The caller frees the phase. The reader hands one back even when lines were wrong, so the tests
  // use the result without a null check.
  static sp_phase* costs(const std::string& text) {
    put("pass", text);
    vstream* vs = p_fopen("pass", "r");
    sp_phase* p = read_phase_costs(vs);
    p_fclose(vs);
    return p;
  }
};

TEST_F(SpellerFiles, InitFileMessages) {
  ReportCapture reports;
  // One line per row, each failing at a different point. "passe\t2" lacks the file name, so sscanf
  // yields one field of two; "passe\t-1\tpass_0" yields both and fails on the sign, before the
  // file is looked for.
  struct row {
    const char *line, *message;
  } rows[] = {
      {"no tab here\n", "init_file: incorrect syntax on line \"no tab here\"."},
      {"max_suggestions\tten\n", "init_file: incorrect syntax for line: max_suggestions\tten"},
      {"global_threshold\tmuch\n", "init_file: incorrect syntax for line: global_threshold\tmuch"},
      {"passe\t2\n", "init_file: incorrect syntax for line: passe\t2"},
      {"passe\t-1\tpass_0\n", "init_file: incorrect syntax for line: passe\t-1\tpass_0"},
      {"core\tmissing\n", "cannot open core dictionary file missing."},
      {"core_init\tmissing\n", "Cannot open cor_init dictionary file missing."},
      {"passe\t0\tmissing\n", "I can't open missing for line: passe\t0\tmissing"},
      {"user\tmissing\n", "I can't open the user dictionary missing."},
      {"bin_user\tmissing\n", "I can't open the user dictionary missing."},
      {"alphabet\tmissing\n", "I can't open the alphabet missing."},
  };
  for (const row& r : rows) {
    reports.clear();
    SPELLER* s = ini(r.line);
    // A bad line costs that line alone: the SPELLER is still returned.
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(reports.last(), r.message) << r.line;
    EXPECT_EQ(reports.last_kind(), (uint32_t)P_ERROR);
    rm_speller(s);
  }
}

TEST_F(SpellerFiles, InitFileValues) {
  put("pass_3", "0.2\t0\tinsert_cost\n");
  ReportCapture reports;
  // The blank line and the unknown key are there to show that neither gives a message, hence the
  // count of 0 below.
  SPELLER* s = ini("max_suggestions\t7\nglobal_threshold\t0.5\n\npasse\t3\tpass_3\nunknown\tkey\n");
  EXPECT_EQ(reports.count(), 0u);
  EXPECT_EQ(s->context->max_suggestions, 7u);
  EXPECT_FLOAT_EQ(s->context->global_threshold, 0.5f);
  // Index 3 is the only one set, so the count is 3 + 1 although a single phase exists.
  EXPECT_EQ(s->context->nb_phases, 4u);
  EXPECT_EQ(s->context->size_phases, 4u);  // grown to exactly the index + 1
  EXPECT_EQ(s->context->phases[0], nullptr);
  EXPECT_EQ(s->context->phases[2], nullptr);
  ASSERT_NE(s->context->phases[3], nullptr);
  EXPECT_FLOAT_EQ(s->context->phases[3]->insert_cost, 0.2f);
  // No line touches these two, so they show what init_speller sets.
  EXPECT_EQ(s->mem, 100000000u);
  EXPECT_EQ(s->encoding, 3u);
  rm_speller(s);
}

TEST_F(SpellerFiles, CostFiles) {
  ReportCapture reports;
  // The values are chosen at the edges: 2.9 and 123.7 must be cut to 2 and 123, a negative cost
  // must survive, and "1.00" must compare equal to 1 to switch the rescoring on.
  sp_phase* p = costs("0.2\t0\tinsert_cost\n-0.05\t0\tidentity_cost\n1.00\t0\tphase_scale\n2.9\t0\tdo_deletion\n"
                      "1\t0\tdo_whitespaceinsertion\n123.7\t0\tmaxstates\n");
  EXPECT_EQ(reports.count(), 0u);
  EXPECT_EQ(p->mandatory, 1u);
  EXPECT_FLOAT_EQ(p->variant_weight, 0.03f);
  EXPECT_FLOAT_EQ(p->identity_cost, -0.05f);
  EXPECT_EQ(p->do_deletion, 2u);
  EXPECT_EQ(p->maxstates, 123u);
  EXPECT_EQ(p->rescore, 1u);
  EXPECT_EQ(p->rescore_fn, &rescore_phase);
  EXPECT_EQ(p->filter_fn, &whitespace_filter);
  // binary round trip without phonetics: the rescoring is gone
  sp_phase* back = read_back(bytes_of([p](vstream* vs) { write_phase_bin(vs, p); }), read_phase_bin);
  EXPECT_EQ(back->rescore_fn, nullptr);
  EXPECT_EQ(back->filter_fn, &whitespace_filter);
  EXPECT_FLOAT_EQ(back->identity_cost, -0.05f);
  EXPECT_EQ(back->maxstates, 123u);
  free_phase(back);
  // With phonetics on, the same stored flag now brings the rescoring function back, which shows
  // that the reader needs both.
  p->do_phonetics = 1;
  back = read_back(bytes_of([p](vstream* vs) { write_phase_bin(vs, p); }), read_phase_bin);
  EXPECT_EQ(back->rescore_fn, &rescore_phase);
  free_phase(back);
  free_phase(p);
  p = costs("0.50\t0\tphase_scale\n");
  // 0.50 is a valid number for phase_scale but not 1, so no function is installed and no message
  // is due.
  EXPECT_EQ(p->rescore_fn, nullptr);
  free_phase(p);
  // Two different failures: the first line has too few columns, the second parses but names a key
  // that neither table nor the special cases know.
  p = costs("0.2\tinsert_cost\n0.1\t0\tfoo_cost\n");
  ASSERT_EQ(reports.count(), 2u);
  EXPECT_EQ(reports.reports()[0].second, "The line \"0.2\tinsert_cost\" has not the correct syntax.");
  EXPECT_EQ(reports.reports()[1].second, "unknown parameter: \"foo_cost\"");
  free_phase(p);
  reports.clear();
  // The length is given because the literal holds zero bytes; without it the string would end
  // after the first byte.
  EXPECT_EQ(read_back(std::string("\x02\0\0\0", 4), read_phase_bin), nullptr);
  EXPECT_EQ(reports.last(), "Unknown version (2)\n");
}

TEST_F(SpellerFiles, WhitespaceFilter) {
  struct row {
    const char* text;
    // In these rows the result is 0 when a part beside the space has a single letter, when the
    // second part starts with a capital, when there are two spaces, or for a one-letter text.
    // Without a space, "newYork" and "ab" are kept.
    uint32_t keep;
  } rows[] = {{"new york", 1}, {"newYork", 1}, {"a york", 0}, {"new y", 0}, {"new York", 0},
              {"NEW york", 0}, {"a", 0},       {"new york city", 0}, {"ab", 1}};
  for (const row& r : rows) EXPECT_EQ(whitespace_filter(nullptr, "", r.text), r.keep) << r.text;
}

TEST_F(SpellerFiles, ContextAndItsCutStream) {
  SPELLER_CONTEXT* c = init_speller_context();
  sp_phase* p = init_phase();
  p->insert_cost = 0.25f;
  // Slot 0 stays null on purpose, so the stream has to carry a record for the gap as well.
  set_speller_phase(c, 1, p);
  c->max_suggestions = 9;
  c->global_threshold = 0.75f;
  c->uses_user_dic = 1;
  std::string bytes = bytes_of([c](vstream* vs) { write_speller_context(vs, c); });
  // Four header words (version, maxstates, nb_phases, size_phases) make 16 bytes, two phases of 96
  // follow, then max_suggestions, the threshold and two flag bytes: 218 in all.
  EXPECT_EQ(bytes.size(), 16u + 2 * 96 + 4 + 4 + 2);
  SPELLER_CONTEXT* back = read_back(bytes, read_speller_context);
  EXPECT_EQ(back->nb_phases, 2u);
  EXPECT_EQ(back->maxstates, 50000u);
  EXPECT_FLOAT_EQ(back->phases[1]->insert_cost, 0.25f);
  EXPECT_EQ(back->max_suggestions, 9u);
  EXPECT_FLOAT_EQ(back->global_threshold, 0.75f);
  EXPECT_EQ(back->uses_user_dic, 1u);
  EXPECT_EQ(back->uses_ignore, 0u);
  rm_speller_context(back);
  // Drops exactly the two flag bytes, so everything before them must still be read in full.
  back = read_back(bytes.substr(0, bytes.size() - 2), read_speller_context);
  EXPECT_EQ(back->uses_user_dic, 255u);
  EXPECT_EQ(back->uses_ignore, 255u);
  EXPECT_FLOAT_EQ(back->global_threshold, 0.75f);
  rm_speller_context(back);
  // the version word is read and passed over, whatever it holds
  back = read_back(std::string("\x07\0\0\0", 4) + bytes.substr(4), read_speller_context);
  EXPECT_EQ(back->nb_phases, 2u);
  EXPECT_EQ(back->max_suggestions, 9u);
  rm_speller_context(back);
  // a phase count beyond the stream: only what is there
  std::string damaged = bytes;
  // Byte 8 is the low byte of nb_phases, which turns 2 into 127; bytes 12 and 13 turn size_phases
  // into 0x7f7f, or 32639. After the header 202 bytes remain, room for two phases, so both numbers
  // must be cut.
  damaged[8] = '\x7f';
  damaged[12] = '\x7f';
  damaged[13] = '\x7f';
  back = read_back(damaged, read_speller_context);
  EXPECT_LE(back->nb_phases, 2u);
  EXPECT_LE(back->size_phases, 3u);
  rm_speller_context(back);
  rm_speller_context(c);
}

TEST_F(SpellerFiles, SpellerVersions) {
  write_speller_files("cat\ndog\n", {phase_costs::defaults()});
  put("alpha", "Aa\nBb\nCc\n\n");
  // The alphabet line gives the SPELLER a case table, the part whose stored form differs between
  // the versions.
  put("speller.ini", get("speller.ini") + "alphabet\talpha\n");
  SPELLER* s = load_speller();
  ASSERT_NE(s, nullptr);
  ASSERT_NE(s->cases, nullptr);
  std::string v6 = bytes_of([s](vstream* vs) { write_speller(vs, s); });
  EXPECT_EQ(word(v6, 0), 32098u);
  EXPECT_EQ(word(v6, 1), 6u);
  // Lies between 20030729 and 20080427 and so selects version 5; the date used for v4 lies before
  // both.
  compatibility_date = 20050101;
  std::string v5 = bytes_of([s](vstream* vs) { write_speller(vs, s); });
  compatibility_date = 20010101;
  std::string v4 = bytes_of([s](vstream* vs) { write_speller(vs, s); });
  // The date is a global that other tests would see too, so it goes back to 0, which selects the
  // newest version.
  compatibility_date = 0;
  EXPECT_EQ(word(v5, 1), 5u);
  EXPECT_EQ(word(v4, 1), 4u);
  // Finding the alphabet's lines unchanged in version 5, and not in version 6 below, shows which
  // form each one stores.
  EXPECT_NE(v5.find("Aa\nBb\nCc\n\n"), std::string::npos);  // the case table as text lines
  EXPECT_EQ(v6.find("Aa\nBb\nCc\n\n"), std::string::npos);
  for (const std::string& bytes : {v6, v5, v4}) {
    SPELLER* back = read_back(bytes, read_speller);
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->cases, nullptr);
    EXPECT_EQ(back->cases->upper_flags['B'], 1u);
    // The suggestion shows that core and phases work after reading, not just that the bytes were
    // accepted.
    EXPECT_EQ(suggest(back, "cot")[0], "cat");
    rm_speller(back);
  }
  // the older versions: fewer rows, same reading of what they hold
  for (uint32_t v = 1; v <= 3; v++) {
    // Only the version word, bytes 4 to 7, is replaced. The bytes behind it stay those of version
    // 6, so each older version simply stops reading earlier.
    std::string older = v6.substr(0, 4) + std::string((const char*)&v, 4) + v6.substr(8);
    SPELLER* back = read_back(older, read_speller);
    ASSERT_NE(back, nullptr) << v;
    // For version 1 the reader stops after the context, so core and context alone must be enough
    // for a suggestion.
    EXPECT_EQ(suggest(back, "dgo")[0], "dog") << v;
    rm_speller(back);
  }
  ReportCapture reports;
  // The two numbers just outside the accepted range of 1 to 6.
  for (uint32_t v : {0u, 7u}) {
    std::string bad = v6.substr(0, 4) + std::string((const char*)&v, 4) + v6.substr(8);
    EXPECT_EQ(read_back(bad, read_speller), nullptr);
    EXPECT_EQ(reports.last(), "Unknown speller version: " + std::to_string(v) + ".");
  }
  EXPECT_EQ(read_back("\x01\0\0\0" + v6.substr(4), read_speller), nullptr);
  EXPECT_EQ(reports.last(), "File of incorrect type.");
  std::string core = bytes_of([s](vstream* vs) { write_core_init_bin(vs, s->core); });
  EXPECT_EQ(word(core, 0), 24343u);
  EXPECT_EQ(word(core, 1), 3u);
  EXPECT_EQ(read_back("\x02\0\0\0" + core.substr(4), read_core_init_bin), nullptr);
  EXPECT_EQ(reports.last(), "incorrect file type");
  // The length is spelled out since the version word contains zero bytes. 4 is the first version
  // the reader does not know.
  EXPECT_EQ(read_back(core.substr(0, 4) + std::string("\x04\0\0\0", 4) + core.substr(8), read_core_init_bin), nullptr);
  EXPECT_EQ(reports.last(), "unknown version.");
  rm_speller(s);
}

TEST_F(SpellerFiles, CoreInitText) {
  write_speller_files("cat\n", {phase_costs::defaults()});
  ReportCapture reports;
  // An empty text has no wrong line, so the single message comes from the missing "zip" entry.
  EXPECT_EQ(text(""), nullptr);
  EXPECT_EQ(reports.last(), "No zip dictionary specified.");
  EXPECT_EQ(text("zip\n"), nullptr);
  // The missing dictionary is reported last, so the message about the line itself is the one
  // before it. The next two checks count back for the same reason.
  EXPECT_EQ(reports.reports()[reports.count() - 2].second, "init_file: incorrect syntax.");
  text("zip\tnothing\n");
  EXPECT_EQ(reports.reports()[reports.count() - 2].second, "cannot open cor_init dictionary file nothing.");
  text("zip\tmap.zip\n");
  EXPECT_EQ(reports.reports()[reports.count() - 2].second, "The file map.zip should be of type FSOBJECT.");
  // This time the correction dictionary is there, so the reader adds no closing message: the last
  // two belong to the map and fcheck lines, whose files have the wrong type. Both parts are left
  // out and the record is still built.
  core_init* c = text("zip\tcorr.fso\nmap\tcorr.fso\nfcheck\tmap.zip\nchecking_complete\tyes\n");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(reports.reports()[reports.count() - 2].second, "The file corr.fso should be of type GENE_MAP_FSO.");
  EXPECT_EQ(reports.last(), "The file map.zip should be of type AT_DIR_13.");
  // "yes" is not the text "1", so the flag stays 0.
  EXPECT_EQ(c->checking_complete, 0u);
  EXPECT_NE(c->first_index, nullptr);  // no checking dictionary: the grouped index
  uint32_t at = c->first_index['c'];
  ASSERT_GT(at, 0u);
  // The dictionary holds one word, so the group of 'c' is a single target followed directly by
  // 100000000, the number that ends a group.
  EXPECT_NE(c->target_list[at], 100000000u);
  EXPECT_EQ(c->target_list[at + 1], 100000000u);
  rm_core_init(c);
}

TEST_F(SpellerFiles, NoCoreToWrite) {
  ReportCapture reports;
  SPELLER* s = init_speller();
  // Not a single byte may be written: the check for the core comes before the type word.
  EXPECT_EQ(bytes_of([s](vstream* vs) { write_speller(vs, s); }), "");
  EXPECT_EQ(reports.last(), "The speller has no correction dictionary and cannot be saved.");
  // Searching without a core has to give an empty list rather than fail.
  EXPECT_TRUE(suggest(s, "word").empty());
  rm_speller(s);
}

TEST_F(SpellerFiles, LentRecords) {
  ReportCapture reports;
  SPELLER* s = init_speller();
  speller_answer* a = lend_speller_records(s);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->work, s->work);
  // The records are out with the first borrower, so a second request gets nothing until
  // return_speller_records is called.
  EXPECT_EQ(lend_speller_records(s), nullptr);
  EXPECT_EQ(reports.last(), "The speller cannot recognize several word simultenously.");
  return_speller_records(s);
  // Marks the work area as taken while the records themselves are free. The request then succeeds,
  // but with no work area in the answer and with a message.
  s->work_free = 0;
  a = lend_speller_records(s);
  EXPECT_EQ(a->work, nullptr);
  EXPECT_EQ(reports.last(), "The speller cannot recognize several words simultaneously.");
  return_speller_records(s);
  rm_speller(s);
}

// The targets leaving a dictionary's start state, by the low byte of their
// labels, in the order the transitions come.
std::map<uint32_t, std::vector<uint32_t>> start_targets(FSOBJECT* f) {
  std::map<uint32_t, std::vector<uint32_t>> by_byte;
  void* it = f->getTransX(f);
  for (void* t = f->firstTransX(f, it, 0); t != nullptr; t = f->nextTransX(f, t))
    by_byte[f->labelX(f, t, 0) & 0xFF].push_back(f->targetX(f, t));
  // The iterator belongs to this function and is released once the last transition has been
  // visited.
  f->freeTransX(f, it);
  return by_byte;
}

TEST_F(SpellerFiles, FirstByteTablesOfTheCoreInit) {
  write_speller_files("cat\ncar\ndog\nant\nbee\n", {phase_costs::defaults()});
  // no checking dictionary: the grouped index of the correction dictionary
  core_init* c = text("zip\tcorr.fso\nmap\tmap.zip\nchecking_complete\t1\n");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->checking_complete, 1u);
  EXPECT_EQ(c->check_first, nullptr);
  ASSERT_NE(c->first_index, nullptr);
  auto groups = start_targets(c->correction);
  // The words start with a, b, c and d, so at least four bytes must have a group; fewer would make
  // the loop below prove little.
  ASSERT_GE(groups.size(), 4u);
  uint32_t separators = 0, listed = 0;
  for (uint32_t b = 0; b < 256; b++) {
    if (groups.count(b) == 0) {
      // 0 means that no transition starts with this byte. That works because no group can start at
      // position 0.
      EXPECT_EQ(c->first_index[b], 0u) << b;
      continue;
    }
    uint32_t at = c->first_index[b];
    ASSERT_GE(at, 1u) << b;  // positions count from 1
    std::vector<uint32_t> got;
    while (at < c->target_count && c->target_list[at] != 100000000u) got.push_back(c->target_list[at++]);
    // The order is compared too: the index must list the targets as the transitions come.
    EXPECT_EQ(got, groups[b]) << b;
    listed += (uint32_t)got.size();
  }
  // one separator between groups, one at the end
  for (uint32_t i = 1; i < c->target_count; i++) separators += c->target_list[i] == 100000000u;
  EXPECT_EQ(separators, (uint32_t)groups.size());
  // The 1 is the unused slot 0; the rest of the array is targets and separators, with nothing left
  // over.
  EXPECT_EQ(c->target_count, 1 + listed + separators);
  EXPECT_EQ(c->target_list[c->target_count - 1], 100000000u);
  rm_core_init(c);

  // a checking dictionary: its first-byte target table, and no index
  c = text("zip\tcorr.fso\nchecking\tcorr.fso\nchecking_complete\tyes\n");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->checking_complete, 0u);
  EXPECT_EQ(c->first_index, nullptr);
  ASSERT_NE(c->check_first, nullptr);
  // Taken again, now from the checking dictionary, because the table under test is built from that
  // one.
  groups = start_targets(c->checking);
  for (uint32_t b = 0; b < 256; b++)
    EXPECT_EQ(c->check_first[b], groups.count(b) ? groups[b].back() : 100000000u) << b;
  rm_core_init(c);
}

TEST_F(SpellerFiles, CoreInitTakesItsOwnReferenceToTheMapping) {
  write_speller_files("cat\ndog\n", {phase_costs::defaults()});
  // Passes over the two leading words of a file and leaves the stream where the readers of its
  // content start. The caller closes it.
  auto opened = [](const char* name) {
    vstream* vs = p_fopen(name, "rb");
    read_u32_fs(vs);
    read_u32_fs(vs);
    return vs;
  };
  vstream* vs = opened("map.zip");
  GENE_MAP_FSO* mapping = read_gene_map_fso(vs);
  p_fclose(vs);
  ASSERT_NE(mapping, nullptr);
  // The reader hands over a single reference, the starting point for the counts below.
  EXPECT_EQ(mapping->ref_count, 1u);
  vs = opened("corr.fso");
  FSOBJECT* correction = read_fsobject(vs, read_u32_fs(vs));
  p_fclose(vs);
  ASSERT_NE(correction, nullptr);
  core_init* c = make_core_init(correction, mapping, nullptr, nullptr);
  // One reference is the caller's, the other the record's own. That is why both core-init readers
  // free their mapping after make_core_init.
  EXPECT_EQ(mapping->ref_count, 2u);
  free_gene_map_fso(mapping);  // the caller's reference
  EXPECT_EQ(c->mapping, mapping);
  // The caller's release only lowers the count, and the mapping lives on in the record.
  EXPECT_EQ(mapping->ref_count, 1u);
  // the record alone keeps the mapping the search walks through
  SPELLER* s = load_speller();
  ASSERT_NE(s, nullptr);
  set_speller_core(s, c);
  // The SPELLER is the last holder now. A suggestion that still works shows that neither record
  // nor mapping was freed with this release.
  rm_core_init(c);
  EXPECT_EQ(suggest(s, "dgo")[0], "dog");
  rm_speller(s);
  // a kept mapping's count stays as it is
  GENE_MAP_FSO* kept = init_gene_map_fso();
  // Set before the record is made, so that taking the reference meets a kept object.
  kept->keep = 1;
  vs = opened("corr.fso");
  correction = read_fsobject(vs, read_u32_fs(vs));
  p_fclose(vs);
  c = make_core_init(correction, kept, nullptr, nullptr);
  EXPECT_EQ(kept->ref_count, 1u);
  // Detaches the mapping so that releasing the record does not reach it; the test frees it itself,
  // after clearing keep.
  c->mapping = nullptr;
  rm_core_init(c);
  kept->keep = 0;
  free_gene_map_fso(kept);
}

TEST_F(SpellerFiles, BinaryCoreLineAndTheOlderCoreVersion) {
  write_speller_files("cat\ndog\n", {phase_costs::defaults()});
  SPELLER* s = load_speller();
  ASSERT_NE(s, nullptr);
  // Set to 1 because 0 would also be seen if the word were lost on the way.
  s->core->checking_complete = 1;
  std::string v3 = bytes_of([s](vstream* vs) { write_core_init_bin(vs, s->core); });
  rm_speller(s);
  put("core.bin", v3);
  // The key "core" names the binary form; "core_init" would have the same file read as text lines.
  put("bin.ini", "core\tcore.bin\npasse\t0\tpass_0\n");
  s = load_speller("bin.ini");
  ASSERT_NE(s, nullptr);
  ASSERT_NE(s->core, nullptr);
  // With the core in place and no user dictionary, the search runs on the correction dictionary
  // itself, from its state 0.
  EXPECT_EQ(s->combined, s->core->correction);
  EXPECT_EQ(s->start_state, 0u);
  EXPECT_EQ(s->core->checking_complete, 1u);
  EXPECT_EQ(suggest(s, "dgo")[0], "dog");
  rm_speller(s);
  // version 2 has no checking_complete word
  std::string v2 = v3.substr(0, 4) + std::string("\x02\0\0\0", 4) + v3.substr(8, v3.size() - 12);
  core_init* c = read_back(v2, read_core_init_bin);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->checking_complete, 0u);
  rm_core_init(c);
}

TEST_F(SpellerFiles, OnlyStoredUserDictionariesAreWritten) {
  write_speller_files("cat\n", {phase_costs::defaults()});
  put("mine.txt", "alpha\nbeta\n");
  put("words.ini", get("speller.ini") + "user\tmine.txt\n");
  SPELLER* s = load_speller("words.ini");
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->user_dics->count, 1u);
  // A dictionary read from a word list is active but not marked as stored.
  EXPECT_EQ(s->user_dics->dics[0]->stored, 0u);
  // "bin_user": two words, then the automaton by its type
  FSOBJECT* a = s->user_dics->dics[0]->automaton;
  // The two words in front hold 1 and 7 to show that their content does not matter; the reader
  // passes over both.
  put("mine.bin", std::string("\x01\0\0\0\x07\0\0\0", 8) + bytes_of([a](vstream* vs) { a->write(a, vs); }));
  // Saved while the word list is the SPELLER's only user dictionary, to be read back further down.
  std::string plain = bytes_of([s](vstream* vs) { write_speller(vs, s); });
  rm_speller(s);
  put("stored.ini", get("speller.ini") + "bin_user\tmine.bin\nuser\tmine.txt\n");
  s = load_speller("stored.ini");
  ASSERT_NE(s, nullptr);
  // The order follows the lines of the init file, so position 0 is the binary dictionary.
  ASSERT_EQ(s->user_dics->count, 2u);
  EXPECT_EQ(s->user_dics->dics[0]->stored, 1u);
  EXPECT_EQ(check_user_dics_sp("beta", s, nullptr), 1u);
  std::string bytes = bytes_of([s](vstream* vs) { write_speller(vs, s); });
  rm_speller(s);
  // the text dictionary leaves no trace; the stored one comes back active
  SPELLER* back = read_back(plain, read_speller);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->user_dics->count, 0u);
  rm_speller(back);
  back = read_back(bytes, read_speller);
  ASSERT_NE(back, nullptr);
  // Two went in and one comes back: the count written covers the stored dictionaries only.
  ASSERT_EQ(back->user_dics->count, 1u);
  EXPECT_EQ(back->user_dics->dics[0]->stored, 1u);
  EXPECT_EQ(check_user_dics_sp("alpha", back, nullptr), 1u);
  EXPECT_EQ(suggest(back, "cot")[0], "cat");
  rm_speller(back);
}

TEST_F(SpellerFiles, ReleaseWithSeveralHolders) {
  SPELLER* s = init_speller();
  s->ref_count = 2;
  // Two holders and keep together: the release must not lower the count, let alone free anything.
  s->keep = 1;
  rm_speller(s);  // kept: nothing happens
  EXPECT_EQ(s->ref_count, 2u);
  s->keep = 0;
  rm_speller(s);
  // With keep cleared the same call takes one holder off, and the SPELLER must still be readable
  // here.
  EXPECT_EQ(s->ref_count, 1u);
  rm_speller(s);  // the last holder frees every part
}

TEST_F(SpellerFiles, CaseHelpers) {
  dstr* d = init_dstr(10);
  // An empty word has no character that breaks either rule, so it counts as all upper and as all
  // lower.
  EXPECT_EQ(is_all_upper_sp("", nullptr), 1u);
  EXPECT_EQ(is_all_lower_sp("", nullptr), 1u);
  EXPECT_EQ(is_all_upper_sp("ABC", nullptr), 1u);
  // Without a table a digit is not upper case, so one is enough to make the answer 0.
  EXPECT_EQ(is_all_upper_sp("AB1", nullptr), 0u);
  EXPECT_EQ(is_all_lower_sp("abc", nullptr), 1u);
  lower_word_sp(d, "ABc", nullptr);
  EXPECT_STREQ(d->text, "abc");
  first_kept_lower_sp(d, "ABC", nullptr);
  // Without a table the first letter keeps its case and the rest is lowered; with the table below
  // "ABC" becomes "abc".
  EXPECT_STREQ(d->text, "Abc");
  // with a case table its marks and lower-case forms decide; a byte the
  // table does not list stays as it is
  put("alpha", "Aa\nBb\nCc\n\n");
  vstream* vs = p_fopen("alpha", "r");
  case_tab* t = build_case_tab(vs);
  p_fclose(vs);
  struct row {
    const char* word;
    uint32_t upper, lower;
    const char *lowered, *first_kept;
  } rows[] = {
      {"", 1, 1, "", ""},
      {"ABC", 1, 0, "abc", "abc"},
      {"AX", 0, 0, "aX", "aX"},
      {"ab1", 0, 1, "ab1", "ab1"},
      {"aB", 0, 0, "ab", "ab"},
  };
  for (const row& r : rows) {
    EXPECT_EQ(is_all_upper_sp(r.word, t), r.upper) << r.word;
    EXPECT_EQ(is_all_lower_sp(r.word, t), r.lower) << r.word;
    lower_word_sp(d, r.word, t);
    EXPECT_STREQ(d->text, r.lowered) << r.word;
    first_kept_lower_sp(d, r.word, t);
    EXPECT_STREQ(d->text, r.first_kept) << r.word;
  }
  // the C library's classes without a table
  EXPECT_EQ(is_all_upper_sp("AX", nullptr), 1u);
  EXPECT_EQ(is_all_lower_sp("ab1", nullptr), 0u);
  rm_case_tab(t);
  rm_dstr(d);
}

}  // namespace
