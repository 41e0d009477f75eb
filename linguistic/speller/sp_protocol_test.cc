// The line protocol: a scripted session against its transcript, the
// effects of its commands on the SPELLER, and lines that are odd or long.
#include <gtest/gtest.h>

#include "p_track.h"
#include "report_capture.h"
#include "sp_bundle.h"
#include "sp_protocol.h"
#include "speller_fixture.h"

namespace {

class Protocol : public SpellerBuild {
 protected:
  SPELLER* s = nullptr;
  void SetUp() override {
    SpellerBuild::SetUp();
    s = build_speller(read_fixture("words30.txt") + "etc.\n", {phase_costs::defaults()});
    ASSERT_NE(s, nullptr);
    track_orphan_thread();
  }
  void TearDown() override {
    rm_speller(s);
    SpellerBuild::TearDown();
  }
  // What the loop writes for the input (answers and line ends go to the
  // thread's standard output, which is also the output stream here).
  std::string session(const std::string& input) {
    put("script", input);
    vstream* in = p_fopen("script", "r");
    vstream* out = p_stdout();
    uint32_t start = out->file->size;
    speller_pipe_loop(out, in, &s);
    p_fclose(in);
    return std::string(out->file->data + start, out->file->size - start);
  }
  static bool accepted(SPELLER* sp, const char* word) {
    std::string w = word;
    return accept_word_sp(w.data(), sp) != 0;
  }
};

TEST_F(Protocol, ScriptedSessionMatchesItsTranscript) {
  put("user.txt", "alpha beta\ngamma\n");
  put("other.s", std::string("\x01\0\0\0\x62\x7d\0\0", 8) + bytes_of([this](vstream* vs) { write_speller(vs, s); }));
  SPELLER* before = s;
  std::string got = session(read_fixture("protocol.script"));
  EXPECT_EQ(got, read_fixture("protocol.transcript"));
  // the dictionary was replaced; the user words, the ignore list and the saved file stay as made
  EXPECT_NE(s, before);
  EXPECT_EQ(get("saved.dic"), "alpha\nbeta\ngamma\nzork\n");
  EXPECT_EQ(get("out.dic"), "zork\n");
}

TEST_F(Protocol, CommandsActOnTheSpeller) {
  EXPECT_EQ(session("@blorp\n!zzyzx\n"), SP_PROTOCOL_HEADER "\n\n");
  EXPECT_TRUE(accepted(s, "blorp"));
  EXPECT_TRUE(accepted(s, "zzyzx"));
  EXPECT_FALSE(accepted(s, "qwer"));
  EXPECT_EQ(s->user_dics->count, 1u);
  EXPECT_EQ(s->user_dics->current, 0u);
  put("words.txt", "flub, snark\n");
  session("*u words.txt\n*z mine.txt\n");
  EXPECT_TRUE(accepted(s, "snark"));
  EXPECT_EQ(get("mine.txt"), "blorp\nflub\nsnark\n");
  // a file of another type leaves the SPELLER in place
  put("text.s", "not a speller at all");
  SPELLER* before = s;
  EXPECT_EQ(session("*d text.s\n"), SP_PROTOCOL_HEADER "=>* unable to load the new dictionary\n\n");
  EXPECT_EQ(s, before);
  EXPECT_EQ(suggest(s, "watr")[0], "water");
}

TEST_F(Protocol, OddAndLongLines) {
  const std::string header = SP_PROTOCOL_HEADER;
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"*s \n", "\n"},
      {"*s\nabc\n", "=>* suggestion mode\n\n"},             // no leading digit: no answer
      {"*s\n3\n", "=>* suggestion mode\n\n\n"},              // no LAST, no text
      {"*s\n5 90 wter\n", "=>* suggestion mode\n\n\n"},      // beyond the text
      {"*s\n0 3 wter\n", "=>* suggestion mode\n\n0 3 |water| 0 3 |after| 0 3 |where|\n\n"},
      {"*w\n", "=>* unknown command w\n\n"},
      {"*w \n*w add\n*w add 1\n*w add_words\n*w save x\n",
       "\n=> Insufficient number of arguments\n\n=> Insufficient number of arguments\n\n"
       "=> Insufficient number of arguments\n\n=> Insufficient number of arguments\n\n"},
      {"*w is_active 0\n*w add 0 w\n", "=> incorrect user dic id.\n\n=> incorrect user dic id.\n\n"},
      {"water water.\n", "\n"},
  };
  for (auto& [input, want] : cases) EXPECT_EQ(session(input), header + want) << input;
  // a line of 100 KB
  std::string long_line;
  while (long_line.size() < 100000) long_line += "water wrold ";
  std::string got = session(long_line + "\n");
  EXPECT_EQ(got.substr(0, header.size() + 14), header + "|wrold| 6 10\n|");
  EXPECT_EQ(got.substr(got.size() - 2), "\n\n");
  EXPECT_EQ(session("*s\n0 4 " + long_line + "\n").substr(header.size()), "=>* suggestion mode\n\n0 4 |water|\n\n");
}

}  // namespace
