// The lexer builder, the LR engine, the rule languages and their shared
// record, and the packed string list: longest matches and rule order,
// ignored tokens, the lexer's stored form, conflicts decided by the table,
// the parse statuses and messages, actions and their values, lexer-rule and
// grammar-rule texts with their edge cases, and texts of a megabyte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "regex_fixture.h"

namespace {

// Drives the rule tools end to end: a test builds a small lexer or grammar in memory, runs it over
// a short text, and compares tokens, statuses or messages with exact strings. RuleTest supplies a
// one-state lexer and a printable form of its tokens, and LrTest adds a three-token lexer, a
// grammar builder and a parse state to it. Type numbers are looked up by name, since the builder
// hands them out. Tests that use the global record pair init_rule_compilers with
// release_rule_compilers, because SharedRecordIsFreedOnce expects to start with no record.
class RuleTest : public RegexTest {
 protected:
  // A lexer of one state: each text rule is (text, type name); blanks ignored.
  tlex_o* text_lexer(const std::vector<std::pair<std::string, std::string>>& rules) {
    TLEX_BUILDER* b = init_tlex_builder();
    set_tlex_type(b, "__ignore", 0);
    add_tlex_builder_state(b, 0);
    // The number after the builder is the state entered once the rule has matched; 0 keeps the
    // lexer in its only state.
    add_tlex_text_rule(b, 0, " ", get_tlex_rule(b, 0, tlex_type_num(b, "__ignore"), nullptr));
    for (auto& r : rules) add_tlex_text_rule(b, 0, r.first.c_str(), get_tlex_rule(b, 0, tlex_type_num(b, r.second.c_str()), nullptr));
    tlex_o* l = tlex_builder_to_tlex_o(b);
    // The finished lexer does not depend on its builder, so the builder can go before the lexer is
    // used.
    free_tlex_builder(b);
    return l;
  }
  // The tokens of text as "type:text" separated by blanks, and "|rest" when
  // the lexer stopped before the end.
  static std::string tokens(const tlex_o* l, const char* text, TLEX_BUILDER* names = nullptr) {
    tlex_token* t = init_tlex_token();
    start_tlex_token(t, text);
    std::string out;
    // The loop ends both at the end of the text and where no rule matches; the position checked
    // below tells the two apart.
    while (next_tlex_token(t, l)) {
      if (!out.empty()) out += " ";
      out += std::to_string(t->type) + ":" + std::string(t->text->text, t->text->length);
      // A rule may carry an output besides the matched text. It is shown after "=", as in "n=\n"
      // for the escape of a line feed.
      if (t->output->length) out += "=" + std::string(t->output->text);
    }
    if (*t->position != 0) out += "|" + std::string(t->position);
    free_tlex_token(t);
    (void)names;
    return out;
  }
  // The right side of a rule of a builder, by name.
  static std::string rhs_symbols(ty_builder* b, uint32_t r) {
    stab* row = (stab*)get_parr(b->names->rows, r);
    std::string out;
    // Right-side symbols are numbered from 1, so the loop includes rhs_length itself.
    for (uint32_t k = 1; k <= b->rhs_length->data[r]; k++) {
      if (k > 1) out += " ";
      out += get_stab(nullptr, row, k);
    }
    return out;
  }
  // Asks the lexer's own type table, so it still works after text_lexer has freed the builder.
  static uint32_t type_of(tlex_o* l, const char* name) { return l->types->ops.findNum(l->types, name, nullptr); }
};

/* ---- the lexer builder ------------------------------------------------------- */

TEST_F(RuleTest, LongestTextWins) {
  tlex_o* l = text_lexer({{"(", "OP"}, {"(?:", "OPI"}});
  uint32_t op = type_of(l, "OP"), opi = type_of(l, "OPI");
  EXPECT_EQ(tokens(l, "(?:"), std::to_string(opi) + ":(?:");
  // "(?" begins "(?:" but ends no rule, so the lexer falls back to the shorter "(" and goes on at
  // "?", which no rule accepts.
  EXPECT_EQ(tokens(l, "(?x"), std::to_string(op) + ":(|?x");
  // The blank is matched by the ignore rule and yields no token, so the two operators come out
  // side by side.
  EXPECT_EQ(tokens(l, "( ("), std::to_string(op) + ":( " + std::to_string(op) + ":(");
  free_tlex_o(l);
}

TEST_F(RuleTest, RegexRulesNeverGiveEmptyTokensAndTheFirstWins) {
  TLEX_BUILDER* b = init_tlex_builder();
  add_tlex_builder_state(b, 0);
  add_tlex_regex_rule(b, 0, "a*", 0, "A", compiler);
  add_tlex_regex_rule(b, 0, "[a-z]+", 0, "W", compiler);
  add_tlex_regex_rule(b, 0, "ab", 0, "AB", compiler);
  tlex_o* l = tlex_builder_to_tlex_o(b);
  std::string a = std::to_string(tlex_type_num(b, "A")), w = std::to_string(tlex_type_num(b, "W"));
  // Both "a*" and "[a-z]+" match two bytes here; on equal length the rule added first gives the
  // type.
  EXPECT_EQ(tokens(l, "aa"), a + ":aa");
  EXPECT_EQ(tokens(l, "ab"), w + ":ab");  // "ab" came after "[a-z]+"
  EXPECT_EQ(tokens(l, "1"), "|1");         // "a*" accepts the empty text, yet no token
  free_tlex_o(l);
  free_tlex_builder(b);
}

TEST_F(RuleTest, TextRulesKeepTheirSlashAndConflictsAreRefused) {
  TLEX_BUILDER* b = init_tlex_builder();
  add_tlex_builder_state(b, 0);
  add_tlex_text_rule(b, 0, "/,\"", get_tlex_rule(b, 0, tlex_type_num(b, "END"), nullptr));
  // The same next state, type and output as before give back the same rule number, which is why
  // the second add is no conflict.
  uint32_t again = get_tlex_rule(b, 0, tlex_type_num(b, "END"), nullptr);
  add_tlex_text_rule(b, 0, "/,\"", again);  // the same rule: nothing changes
  {
    ReportCapture reports;
    add_tlex_text_rule(b, 0, "/,\"", get_tlex_rule(b, 0, tlex_type_num(b, "OTHER"), nullptr));
    // The numbers in the message are rule numbers, the value a final state keeps as its type: END
    // made rule 1 and OTHER rule 2.
    EXPECT_EQ(reports.last(),
              "The automaton contains a path labeled \"/,\"\", associated with a terminal state of type 1, which is "
              "incompatible with the new one (2).\n");
    add_tlex_builder_state(b, 0);
    EXPECT_EQ(reports.last(), "TLEX_BUILDER_STATE already exists (id = 0)\n");
    // The refused second state 0 leaves the builder as it was.
    EXPECT_EQ(b->state_count, 1u);
  }
  tlex_o* l = tlex_builder_to_tlex_o(b);
  EXPECT_EQ(tokens(l, "/,\""), std::to_string(tlex_type_num(b, "END")) + ":/,\"");
  // This lexer has no rule for blanks, so it stops on the first byte and the whole text is left
  // over.
  EXPECT_EQ(tokens(l, " ,\""), "| ,\"");
  free_tlex_o(l);
  free_tlex_builder(b);
}

TEST_F(RuleTest, IgnoredTokenChangesTheState) {
  ASSERT_EQ(init_rule_compilers(), 1u);
  tlex_o* l = the_rule_compilers->regex_lexer;
  // The backslash is ignored and moves to the escape state.
  std::string sc = std::to_string(type_of(l, "SPECIAL_CHAR"));
  std::string text = std::to_string(type_of(l, "__text"));
  // "n" is matched in the escape state, whose rule outputs a backslash and the letter, then
  // returns to state 0, where "q" is plain text.
  EXPECT_EQ(tokens(l, "\\nq"), sc + ":n=\\n " + text + ":q");
  // The backslash and the "x" are both ignored tokens that only change the state; the HEX token
  // holds just the digits.
  EXPECT_EQ(tokens(l, "\\x41"), std::to_string(type_of(l, "HEX")) + ":41");
  EXPECT_EQ(tokens(l, "\\x"), "");  // an escape with no digit stops the lexer at the end
  release_rule_compilers();
}

TEST_F(RuleTest, StoredLexerAndCookies) {
  tlex_o* l = text_lexer({{"ab", "AB"}, {"c", "C"}});
  vstream* vs = p_fopen("lexer.bin", "w");
  write_tlex_o(vs, l);
  // The second write of the same lexer to one stream stores a short reference in place of a second
  // copy; the last 16 bytes checked below are that record.
  write_tlex_o(vs, l);
  end_cookie_fs(vs);
  p_fclose(vs);
  std::string bytes = file_text("lexer.bin");
  ASSERT_GE(bytes.size(), 16u);
  uint32_t tail[4];
  memcpy(tail, bytes.data() + bytes.size() - 16, 16);
  EXPECT_EQ(tail[0], TLEX_TAG);
  // The word after the tag is the format version; further down a 2 in this place is refused.
  EXPECT_EQ(tail[1], 1u);
  EXPECT_EQ(tail[2], 0u);
  vs = p_fopen("lexer.bin", "r");
  tlex_o* r1 = read_tlex_o(vs);
  tlex_o* r2 = read_tlex_o(vs);
  end_cookie_fs(vs);
  p_fclose(vs);
  ASSERT_NE(r1, nullptr);
  // The reference resolves to the lexer already read from this stream, so both reads give one
  // pointer, not two equal objects.
  EXPECT_EQ(r1, r2);
  EXPECT_EQ(tokens(r1, "abc ab"), tokens(l, "abc ab"));
  free_tlex_o(r1);
  free_tlex_o(l);
  ReportCapture reports;
  put_file("bad.bin", std::string("\x01\x02\x03\x04", 4));
  vs = p_fopen("bad.bin", "r");
  EXPECT_EQ(read_tlex_o(vs), nullptr);
  EXPECT_EQ(reports.last(), "Incorrect file type\n");
  p_fclose(vs);
  // A correct tag followed by version 2 gets past the first check and must fail at the second.
  uint32_t head[2] = {TLEX_TAG, 2};
  put_file("bad.bin", std::string((const char*)head, 8));
  vs = p_fopen("bad.bin", "r");
  EXPECT_EQ(read_tlex_o(vs), nullptr);
  EXPECT_EQ(reports.last(), "Unknown version\n");
  p_fclose(vs);
  // A form cut short is refused.
  put_file("cut.bin", bytes.substr(0, bytes.size() / 2));
  vs = p_fopen("cut.bin", "r");
  EXPECT_EQ(read_tlex_o(vs), nullptr);
  end_cookie_fs(vs);
  p_fclose(vs);
}

/* ---- the LR engine --------------------------------------------------------------- */

// Values are indexes into a list of strings, offset by one (0 is none).
struct Texts {
  std::vector<std::string> v;
  std::vector<int> reduced;  // rules whose callback ran, in order
  void* add(const std::string& s) {
    // The string is stored before the size is taken, so the first value is 1 and no stored string
    // is ever mistaken for a null value.
    v.push_back(s);
    return (void*)(uintptr_t)v.size();
  }
  // Undoes the offset: value 1 reads v[0], and a null value prints as "-".
  std::string at(void* p) const { return p == nullptr ? "-" : v[(uintptr_t)p - 1]; }
};

// For a rule whose right side is a single token, the child is the token itself, not a value made
// by another action.
void* leaf(void* c, void** ch) {
  tlex_token* t = (tlex_token*)ch[0];
  return ((Texts*)c)->add(std::string(t->text->text));
}
// The middle child is the operator token and is skipped; the brackets make the nesting of the
// reductions visible in the result.
void* join3(void* c, void** ch) {
  Texts* x = (Texts*)c;
  return x->add("(" + x->at(ch[0]) + x->at(ch[2]) + ")");
}
void* rule5(void* c, void**) {
  ((Texts*)c)->reduced.push_back(5);
  return nullptr;
}
void* rule7(void* c, void**) {
  ((Texts*)c)->reduced.push_back(7);
  return nullptr;
}
// Gives its rule a null value, so a test can see whether null travels up through the rules above
// it.
void* none(void*, void**) { return nullptr; }
void* check_none(void* c, void** ch) {
  ((Texts*)c)->add(ch[0] == nullptr ? "none" : "value");
  return nullptr;
}
std::vector<size_t> final_children;
// Counts up to the first null, so a null value in the first place looks the same as having no
// children.
void* final_count(void*, void** ch) {
  size_t n = 0;
  while (ch[n] != nullptr) n++;
  final_children.push_back(n);
  return nullptr;
}
void* abort_here(void*, void**) {
  // An action stops the parse by raising this flag; the text set beside it becomes the message of
  // the parse state.
  lr_abort_flag = 1;
  set_dstr(lr_abort_message, "stopped by the action");
  return nullptr;
}

class LrTest : public RuleTest {
 protected:
  tlex_o* lexer = nullptr;
  ty_builder* b = nullptr;
  parse_state_o* ps = nullptr;
  void SetUp() override {
    RuleTest::SetUp();
    lexer = text_lexer({{"x", "X"}, {"y", "Y"}, {"+", "P"}});
    b = init_ty_builder();
    // A new builder is reset before the lexer, root or rules go in; build_grammar keeps the same
    // order.
    reset_ty_builder(b);
    attach_tlex_to_builder(b, lexer);
    // The builder holds the lexer's one reference.
    ps = init_parse_state_o();
  }
  void TearDown() override {
    free_parse_state_o(ps);
    RuleTest::TearDown();
  }
  void rule(const char* lhs, std::vector<const char*> rhs, lr_action_fn fn = nullptr) {
    // The next free number is the rule count. The root takes rule 0, so the first call here makes
    // rule 1, and numbers follow the order of the calls.
    uint32_t r = b->rule_count;
    set_rule_lhs(b, r, lhs);
    for (size_t i = 0; i < rhs.size(); i++) set_rule_rhs(b, r, (uint32_t)i + 1, rhs[i]);
    if (fn != nullptr) set_rule_callback(b, r, "action", fn);
  }
  lr_parser* build() {
    // The parser is made from the states, so they have to be built first.
    build_lr_states(b);
    return build_lr_parser(b);
  }
};

TEST_F(LrTest, RootOfOneTokenAcceptsExactlyOne) {
  // The root may be a token type directly; no rule of the grammar's own is needed.
  set_grammar_root(b, "X");
  lr_parser* p = build();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(lr_parse(nullptr, "x", p, ps), 1u);
  EXPECT_EQ(ps->status, 0u);
  // After one "x" the grammar can only end, so the second is refused by the table: status 2. The
  // reported text still starts at the blank before it.
  EXPECT_EQ(lr_parse(nullptr, "x x", p, ps), 0u);
  EXPECT_EQ(ps->status, 2u);
  EXPECT_STREQ(ps->message->text, "Cannot find a grammar rule to apply.  Current string:\n x");
  EXPECT_EQ(lr_parse(nullptr, "y", p, ps), 0u);
  EXPECT_STREQ(ps->message->text, "Cannot find a grammar rule to apply.  Current string:\ny");
  // An empty text gives no token at all, which counts as status 1, the lexer's side, and not as a
  // grammar error.
  EXPECT_EQ(lr_parse(nullptr, "", p, ps), 0u);
  EXPECT_EQ(ps->status, 1u);
  EXPECT_STREQ(ps->message->text, "");
  EXPECT_EQ(lr_parse(nullptr, "zz", p, ps), 0u);
  EXPECT_EQ(ps->status, 1u);
  EXPECT_STREQ(ps->message->text, "zz");
  // "x" is taken and the lexer then stops at "z". The blank before it is part of the reported
  // rest, although it was matched and ignored.
  EXPECT_EQ(lr_parse(nullptr, "x z", p, ps), 0u);
  EXPECT_EQ(ps->status, 1u);
  EXPECT_STREQ(ps->message->text, " z");
  free_lr_parser(p);
}

TEST_F(LrTest, ShiftBeatsReduce) {
  set_grammar_root(b, "E");
  // Ambiguous on purpose: after "x+x" with "+" next, the parser could reduce the sum or shift the
  // operator.
  rule("E", {"E", "P", "E"}, join3);
  rule("E", {"X"}, leaf);
  lr_parser* p = build();
  ASSERT_NE(p, nullptr);
  Texts t;
  p->final_callback = nullptr;
  EXPECT_EQ(lr_parse(&t, "x+x+x", p, ps), 1u);
  // Only leaf and join3 add strings, so the last one is the outermost sum. The right pair is
  // reduced first to "(xx)", then joined with the first "x".
  EXPECT_EQ(t.v.back(), "(x(xx))");  // the shift made it right-nested
  free_lr_parser(p);
}

TEST_F(LrTest, LowerRuleWinsAReduceConflict) {
  set_grammar_root(b, "S");
  rule("S", {"A"});            // 1
  rule("S", {"B"});            // 2
  rule("S", {"C"});            // 3
  rule("C", {"Y", "Y"});       // 4
  // Rules 5 and 7 both end after the single token X, so the table must pick one; rule 5 wins
  // although S names A and B alike.
  rule("A", {"X"}, rule5);     // 5
  rule("C", {"Y", "Y", "Y"});  // 6
  rule("B", {"X"}, rule7);     // 7
  lr_parser* p = build();
  ASSERT_NE(p, nullptr);
  Texts t;
  EXPECT_EQ(lr_parse(&t, "x", p, ps), 1u);
  EXPECT_EQ(t.reduced, std::vector<int>{5});
  free_lr_parser(p);
}

TEST_F(LrTest, ValuesPassThroughAndTheFinalCallback) {
  set_grammar_root(b, "S");
  rule("S", {"A"}, check_none);
  // With no callback the rule hands on its child's value, here the null made by none, and
  // check_none sees it two levels up.
  rule("A", {"B"});
  rule("B", {"X"}, none);
  // Set on the builder before build(), so that the parser made from it carries the callback.
  b->final_callback = final_count;
  lr_parser* p = build();
  ASSERT_NE(p, nullptr);
  Texts t;
  // The list is a global that outlives a test, so counts from an earlier run are dropped first.
  final_children.clear();
  EXPECT_EQ(lr_parse(&t, "x", p, ps), 1u);
  EXPECT_EQ(t.v, std::vector<std::string>{"none"});
  EXPECT_EQ(final_children, std::vector<size_t>{0});  // one child, and it is none
  // Names are indexed by rule number: 1 is the rule for S, as rule 0 is the root's.
  EXPECT_STREQ(get_pstr_list(p->action_names, 1), "action");
  free_lr_parser(p);
}

TEST_F(LrTest, AnActionCanAbort) {
  set_grammar_root(b, "S");
  rule("S", {"X", "Y"}, abort_here);
  lr_parser* p = build();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(lr_parse(nullptr, "xy", p, ps), 0u);
  EXPECT_EQ(ps->status, 2u);
  EXPECT_STREQ(ps->message->text, "stopped by the action");
  // The next parse starts clean.
  EXPECT_EQ(lr_parse(nullptr, "x", p, ps), 0u);
  EXPECT_STREQ(ps->message->text, "Cannot find a terminal grammar rule to apply.  Current string:\n");
  free_lr_parser(p);
}

TEST_F(LrTest, EmptyRightSidesAreRefused) {
  set_grammar_root(b, "S");
  // Rule 1 gets a left side and no symbols, so its right side has length zero.
  set_rule_lhs(b, 1, "S");
  ReportCapture reports;
  EXPECT_EQ(build(), nullptr);
  EXPECT_EQ(reports.last(), "Rules with an empty right side are not supported");
}

TEST_F(LrTest, TraceOfTheStates) {
  set_grammar_root(b, "X");
  lr_trace = 1;
  // The trace is appended to what standard output already holds; remembering the size lets the
  // test cut out just this build.
  uint32_t at = p_stdout()->file->size;
  lr_parser* p = build();
  lr_trace = 0;
  std::string out(p_stdout()->file->data + at, p_stdout()->file->size - at);
  // Rule 0 as the parser sees it: the dot stands before X, and "$$$" marks the end of the text.
  EXPECT_NE(out.find("[[STATE 0]] (1 rules)\n__ROOT ->  .  X  ;$$$\n"), std::string::npos) << out;
  EXPECT_NE(out.find("1 shifts:X -> 1;"), std::string::npos) << out;
  free_lr_parser(p);
}

/* ---- the rule languages ---------------------------------------------------------- */

TEST_F(RuleTest, SharedRecordIsFreedOnce) {
  // Holds only if every test run before this one has released the record as often as it asked for
  // it.
  EXPECT_EQ(the_rule_compilers, nullptr);
  init_rule_compilers();
  rule_compilers* first = the_rule_compilers;
  ASSERT_NE(first, nullptr);
  ASSERT_NE(first->rule_file_parser, nullptr);
  // The second call just raises the user count to 2, so the first release below must leave the
  // record in place.
  init_rule_compilers();
  EXPECT_EQ(the_rule_compilers, first);
  release_rule_compilers();
  EXPECT_EQ(the_rule_compilers, first);
  release_rule_compilers();
  EXPECT_EQ(the_rule_compilers, nullptr);
  release_rule_compilers();  // one release too many does nothing
  EXPECT_EQ(rule_compilers_users, 0u);
}

TEST_F(RuleTest, LexerRuleTexts) {
  const char* text =
      "# a comment, skipped as all text between items\n"
      "[0,\"if\",\"IF\",0]\n\n"
      "   and some words\n"
      "[0,/[a-z]+/ ,\"WORD\",0]\n"
      "[0, \"\\\"q\\\\x\", \"QUOTE\" ,0]\n"
      "[0,/ +/,\"__ignore\",0]\n";
  tlex_o* l = compile_tlex_text(text, compiler);
  ASSERT_NE(l, nullptr) << message();
  // The quoted text stands for "q\x after its quote and backslash escapes are resolved, and the
  // same bytes are matched here.
  std::string got = tokens(l, "if ab \"q\\x");
  EXPECT_EQ(got, std::to_string(type_of(l, "IF")) + ":if " + std::to_string(type_of(l, "WORD")) + ":ab " +
                     std::to_string(type_of(l, "QUOTE")) + ":\"q\\x");
  EXPECT_EQ(l->type_values[type_of(l, "WORD")], 1u);
  free_tlex_o(l);
  // Two blanks in a row inside an item.
  EXPECT_EQ(compile_tlex_text("[0,  \"a\",\"A\",0]", compiler), nullptr);
  // Status 1 shows that the lexer itself stopped: a comma may have at most one blank on each side.
  EXPECT_EQ(compiler->state->status, 1u);
  EXPECT_EQ(compile_tlex_text("[0,\"a\",\"A\"  ,0]", compiler), nullptr);
  // The state after the end number accepts "]" and nothing else, not even a blank.
  EXPECT_EQ(compile_tlex_text("[0,\"a\",\"A\",0 ]", compiler), nullptr);
  // An expression that does not compile.
  EXPECT_EQ(compile_tlex_text("[0,/a|/,\"A\",0]", compiler), nullptr);
  EXPECT_EQ(compiler->state->status, 2u);
  // The message comes from the expression parser, which reached the end of "a|" still waiting for
  // the right operand.
  EXPECT_EQ(message(), "Cannot find a terminal grammar rule to apply.  Current string:\n");
}

TEST_F(RuleTest, GrammarRuleTexts) {
  init_rule_compilers();
  lr_parser* p = the_rule_compilers->rule_file_parser->parser;
  ty_builder* b = init_ty_builder();
  reset_ty_builder(b);
  parse_state_o* ps = init_parse_state_o();
  const char* text = "#ROOT ::= sentence\nsentence ::= subject verb { make_sentence }\nsubject ::= noun\n";
  // The builder travels as the parse context; the actions add the root and the rules to it while
  // the text is read.
  ASSERT_EQ(lr_parse(b, text, p, ps), 1u) << ps->message->text;
  // The root line counts as rule 0, followed by the two rules for sentence and subject.
  EXPECT_EQ(b->rule_count, 3u);
  EXPECT_STREQ(get_stab(nullptr, b->action_names, 1), "make_sentence");
  EXPECT_EQ(rhs_symbols(b, 1), "subject verb");
  EXPECT_EQ(rhs_symbols(b, 2), "noun");
  // "head" must be followed by blanks and "::=", so the lexer rules offer no way on at "words".
  EXPECT_EQ(lr_parse(b, "#ROOT ::= s\nhead words\n", p, ps), 0u);
  EXPECT_NE(ps->status, 0u);
  // The closing brace is an ignored token: a rule whose brace never closes
  // still names its callback.
  EXPECT_EQ(lr_parse(b, "#ROOT ::= s\nhead ::= a { cb\n", p, ps), 1u);
  // The builder was not reset and still holds earlier rules, so the newest one is found from the
  // count.
  EXPECT_STREQ(get_stab(nullptr, b->action_names, b->rule_count - 1), "cb");
  // A callback needs at least one term before it: no grammar row has HEAD followed directly by
  // CALLBACK.
  EXPECT_EQ(lr_parse(b, "#ROOT ::= s\nhead ::= { cb }\n", p, ps), 0u);
  EXPECT_NE(ps->status, 0u);
  free_parse_state_o(ps);
  free_ty_builder(b);
  release_rule_compilers();
}

TEST_F(RuleTest, MegabyteLexerRuleText) {
  std::string big(1 << 20, 'z');
  // All of the "z" bytes and the newline form one ignored token before the first item begins.
  big += "\n[0,\"a\",\"A\",0]";
  tlex_o* l = compile_tlex_text(big.c_str(), compiler);
  ASSERT_NE(l, nullptr);
  free_tlex_o(l);
}

TEST_F(RuleTest, MegabyteGrammarRuleText) {
  std::string rules = "#ROOT ::= s\n";
  while (rules.size() < (1 << 20)) rules += "s ::= a b c d { cb }\n";
  init_rule_compilers();
  ty_builder* b = init_ty_builder();
  reset_ty_builder(b);
  parse_state_o* ps = init_parse_state_o();
  EXPECT_EQ(lr_parse(b, rules.c_str(), the_rule_compilers->rule_file_parser->parser, ps), 1u);
  // A line has 21 bytes, so a megabyte makes nearly 50000 rules. The rule list recurses on the
  // right, so they pile up on the parse stack until the text ends.
  EXPECT_GT(b->rule_count, 40000u);
  free_parse_state_o(ps);
  free_ty_builder(b);
  release_rule_compilers();
}

TEST_F(RuleTest, MegabyteExpression) {
  std::string re(1 << 20, 'q');
  // A plain "(" is a token that no grammar row uses, so the parse is refused at the first byte,
  // with status 2.
  EXPECT_EQ(compile(("(" + re).c_str()), nullptr);
  EXPECT_EQ(compiler->state->status, 2u);
}

/* ---- the packed string list ------------------------------------------------------- */

TEST_F(RuleTest, PackedStringList) {
  stab* s = init_stab(10, 10);
  // A list of no strings is not created at all; the result is null.
  EXPECT_EQ(init_pstr_list_from_stab(0, s), nullptr);
  set_stab(s, 0, "alpha");
  // An empty string in the middle must keep its place, or "gamma" would move to index 1.
  set_stab(s, 1, "");
  set_stab(s, 2, "gamma");
  pstr_list* l = init_pstr_list_from_stab(3, s);
  // The list has its own copies of the strings and outlives the table it was made from.
  rm_stab(s);
  ASSERT_NE(l, nullptr);
  // Each string is stored with its closing zero byte: 6 for "alpha", 1 for the empty one and 6 for
  // "gamma".
  EXPECT_EQ(l->pool_size, 13u);
  vstream* vs = p_fopen("names.bin", "w");
  write_pstr_list(vs, l);
  p_fclose(vs);
  vs = p_fopen("names.bin", "r");
  pstr_list* r = read_pstr_list(vs);
  p_fclose(vs);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->count, 3u);
  for (uint32_t i = 0; i < 3; i++) EXPECT_STREQ(get_pstr_list(r, i), get_pstr_list(l, i));
  std::vector<uint8_t> flat(256);
  uint64_t used = pstr_list_to_buff(flat.data(), l);
  // The flat form is padded to whole 32-bit words.
  EXPECT_EQ(used % 4, 0u);
  // The flat bytes can be used in place as a list, without a reading step.
  EXPECT_STREQ(get_pstr_list((pstr_list*)flat.data(), 2), "gamma");
  rm_pstr_list(r);
  rm_pstr_list(l);
  ReportCapture reports;
  // A wrong tag with version 1 shows that the tag is checked by itself; the second file has the
  // right tag and a wrong version.
  uint32_t words[2] = {77, 1};
  put_file("bad.bin", std::string((const char*)words, 8));
  vs = p_fopen("bad.bin", "r");
  EXPECT_EQ(read_pstr_list(vs), nullptr);
  EXPECT_EQ(reports.last(), "Incorrect file type (77)\n");
  p_fclose(vs);
  words[0] = PSTR_LIST_TAG;
  words[1] = 3;
  put_file("bad.bin", std::string((const char*)words, 8));
  vs = p_fopen("bad.bin", "r");
  EXPECT_EQ(read_pstr_list(vs), nullptr);
  EXPECT_EQ(reports.last(), "Unknown version (3)\n");
  p_fclose(vs);
}

}  // namespace
