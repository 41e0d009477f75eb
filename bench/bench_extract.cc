// Extraction of free-form lines into named tokens, in values per second,
// beside chopping the same lines with vq_chop_string (the floor of every
// extraction: each one chops its input first). Cases: the parser off on
// 10-word lines (known words and the default token only); the parser on
// with 10 patterns on 10-word and 40-word lines; one run in which 12
// lexical patterns each take a different word, without and with
// multi-token extraction (a search that walked every order of the 12
// disjoint matches would visit 12! of them). The knowledge base is built
// in a temporary folder from testdata/extract (chopper, schemes) and
// documents written here (grammar, vocabulary, definitions).
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench_util.h"
#include "vqi_xml.h"

namespace {

namespace fs = std::filesystem;

// Must equal the Locale Code property that head writes, since handle loads the locale by this
// number.
constexpr int32_t kLocale = 800000;
// Lines per pass. Both line generators stop at exactly this count, so one benchmark iteration or
// one summary pass handles 2000 values.
constexpr size_t kValues = 2000;
const char kProlog[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE tmxml SYSTEM \"tmxml.dtd\">\n";
// Written twice: as the Token includes of each definition and as the values of the Contact
// datatype in the locale. Order matters, because extract_all reads result slot 4, the position of
// "Other" here.
const char* const kTokens[] = {"Title", "Given Name", "Family Name", "City", "Other"};

// Returns an unfinished document: tmxml and the outer file element stay open, and each caller
// appends its own content and the closing tags.
std::string head(const char* type) {
  return std::string(kProlog) + "<tmxml><file type=\"" + type + "\" version=\"7.0\">"
         "<property name=\"Locale ISO Code\">L1</property>"
         "<property name=\"Locale Description\">ISO-8859-1 (Latin-1)</property>"
         "<property name=\"Locale Code\">800000</property>";
}

// Grammar: PERSONNAME -> GIVEN FAMILY, the word categories GIVEN, FAMILY,
// WORD, NUM and K0 .. K11.
std::string grammar() {
  // PERSONNAME is the root of the one rule below; the others are word categories. With K0 to K11
  // the list has 17 entries, and the record count in the document is taken from its size.
  std::vector<std::string> cats = {"NUM", "GIVEN", "FAMILY", "WORD", "PERSONNAME"};
  for (int k = 0; k < 12; k++) cats.push_back("K" + std::to_string(k));
  std::string s = head("Grammar") + "<property name=\"Vault Object Name\">bx_names</property>"
                  "<include name=\"Category\"><file type=\"Category\" version=\"1.0\"><data length=\"" +
                  std::to_string(cats.size()) +
                  "\"><layout width=\"2\"><column type=\"int\">CategoryPreference</column>"
                  "<column type=\"string\">CategoryName</column></layout>";
  for (const auto& c : cats)
    s += "<record key=\"" + c + "\"><field column=\"CategoryPreference\">0</field>"
         "<field column=\"CategoryName\">" + c + "</field></record>";
  // CategoryQty must agree with the Rule text, in which a bar ends each category: "GIVEN|FAMILY|"
  // holds two.
  s += "</data></file></include><data length=\"1\"><layout width=\"3\">"
       "<column type=\"int\">Priority</column><column type=\"int\">CategoryQty</column>"
       "<column type=\"string\">Rule</column></layout>"
       "<record key=\"PERSONNAME\"><field column=\"Priority\">50</field>"
       "<field column=\"CategoryQty\">2</field><field column=\"Rule\">GIVEN|FAMILY|</field>"
       "</record></data></file></tmxml>";
  return s;
}

// Vocabulary: given and family names, and A0 .. A11 of K0 .. K11.
std::string vocabulary() {
  // Of the names that lines puts into its text, just these four are listed. Pat, Lee, Brown and
  // Miller are left out, so the lines mix known and unknown names.
  std::vector<std::pair<std::string, std::string>> words = {
      {"JOHN", "GIVEN"}, {"JONES", "FAMILY"}, {"MARY", "GIVEN"}, {"SMITH", "FAMILY"}};
  for (int k = 0; k < 12; k++) words.push_back({"A" + std::to_string(k), "K" + std::to_string(k)});
  // Orders the records by key as byte strings, not by number: A0, A1, A10, A11, A2 and so on to
  // A9, then JOHN, JONES, MARY, SMITH.
  std::sort(words.begin(), words.end());
  // The category count is a literal here: GIVEN and FAMILY plus the twelve K categories make 14.
  // Changing the number of K categories means changing it too.
  std::string s = head("Vocabulary") + "<property name=\"Vault Object Name\">bx_words</property>"
                  "<include name=\"Category\"><file type=\"Category\" version=\"7.0\"><data length=\"14\">"
                  "<layout width=\"1\"><column type=\"string\">CategoryName</column></layout>"
                  "<record key=\"GIVEN\"><field column=\"CategoryName\">Given</field></record>"
                  "<record key=\"FAMILY\"><field column=\"CategoryName\">Family</field></record>";
  for (int k = 0; k < 12; k++)
    s += "<record key=\"K" + std::to_string(k) + "\"><field column=\"CategoryName\">K</field></record>";
  s += "</data></file></include><data length=\"" + std::to_string(words.size()) +
       "\"><layout width=\"2\"><column type=\"int\">Likelihood</column>"
       "<column type=\"string\">CategoryAbbreviation</column></layout>";
  for (const auto& w : words)
    s += "<record key=\"" + w.first + "\"><field column=\"Likelihood\">90</field>"
         "<field column=\"CategoryAbbreviation\">" + w.second + "</field></record>";
  return s + "</data></file></tmxml>";
}

// One row of a definition's pattern table. The root names a category of the bx_names grammar, and
// each sought pair sends the text matched by a category to a token from kTokens.
struct Pattern {
  std::string root;
  int weight;
  std::vector<std::pair<std::string, std::string>> sought;  // category, token
};

// Builds a whole extraction definition. The patterns are written whether or not the parser is on,
// so two definitions can differ in the Use Parser setting alone. The chop table, vocabulary,
// schemes and grammar are referred to by name, and those names must match the files that handle
// installs.
std::string definition(const char* name, bool parser, bool multi,
                       const std::vector<Pattern>& patterns) {
  std::string s = std::string(kProlog) + "<tmxml><file type=\"Razaduvevevaz\" version=\"7.0\">"
                  "<property name=\"Name\">" + std::string(name) + "</property>"
                  "<property name=\"Surface\">Y</property><property name=\"Datatype\">Contact</property>"
                  "<property name=\"Chop Table\">ex_chop</property>"
                  "<property name=\"Vocabulary\">bx_words</property>"
                  "<property name=\"Use Parser\">" + (parser ? "Yes" : "No") + "</property>"
                  "<property name=\"Separator\"> </property>"
                  "<include name=\"Properties\"><file type=\"Properties\" version=\"9.0\">"
                  "<property name=\"Default Token\">Other</property></file></include>"
                  "<include name=\"Properties\"><file type=\"Properties\" version=\"9.2\">"
                  "<property name=\"Allow Multi-token Extraction\">" + (multi ? "Yes" : "No") +
                  "</property></file></include>"
                  "<include name=\"Deflt Cat List\"><file type=\"Deflt Cat List\" version=\"7.0\">"
                  "<data length=\"1\"><layout width=\"2\"><column type=\"string\">Category</column>"
                  "<column type=\"int\">Likelihood</column></layout><record><field column=\"Category\">"
                  "WORD</field><field column=\"Likelihood\">50</field></record></data></file></include>"
                  "<include name=\"Known Word Schemes\"><file type=\"Known Word Scheme\" version=\"7.0\">"
                  "<data length=\"2\"><layout width=\"3\"><column type=\"string\">Scheme</column>"
                  "<column type=\"string\">Case Insensitive</column><column type=\"string\">Token Name"
                  "</column></layout>"
                  "<record><field column=\"Scheme\">ex_titles</field><field column=\"Case Insensitive\">"
                  "Yes</field><field column=\"Token Name\">Title</field></record>"
                  "<record><field column=\"Scheme\">ex_cities</field><field column=\"Case Insensitive\">"
                  "Yes</field><field column=\"Token Name\">City</field></record></data></file></include>";
  // The position of a record in this table is its pattern's index, which the sought categories
  // below use to point back at it.
  s += "<include name=\"Patterns\"><file type=\"Extraction Pattern\" version=\"7.0\"><data length=\"" +
       std::to_string(patterns.size()) +
       "\"><layout width=\"9\"><column type=\"string\">Category</column><column type=\"string\">"
       "Grammar</column><column type=\"string\">Mode</column><column type=\"int\">Weight</column>"
       "<column type=\"int\">Maximum Matches</column><column type=\"string\">Opt Param Override"
       "</column><column type=\"int\">Levels To Score</column><column type=\"int\">Resource Limit"
       "</column><column type=\"string\">Input Length</column></layout>";
  // Gathered in the same loop as the patterns but kept apart, because its table comes later in the
  // document and states its row count before the first record. The ten patterns give 5 * 2 + 5 * 1
  // = 15 rows, the twelve give 12.
  std::string sought;
  size_t rows = 0;
  for (size_t i = 0; i < patterns.size(); i++) {
    s += "<record><field column=\"Category\">" + patterns[i].root + "</field><field column=\"Grammar\">"
         "bx_names</field><field column=\"Mode\">Element</field><field column=\"Weight\">" +
         std::to_string(patterns[i].weight) + "</field><field column=\"Maximum Matches\">100</field>"
         "<field column=\"Opt Param Override\">No</field><field column=\"Levels To Score\">0</field>"
         "<field column=\"Resource Limit\">0</field><field column=\"Input Length\"></field></record>";
    for (const auto& c : patterns[i].sought) {
      // The index counts from 0 and repeats for each category of one pattern: pattern 0 of the ten
      // has two rows, one for GIVEN and one for FAMILY.
      sought += "<record><field column=\"Pattern Index\">" + std::to_string(i) +
                "</field><field column=\"Name\">" + c.first + "</field><field column=\"Token\">" +
                c.second + "</field></record>";
      rows++;
    }
  }
  s += "</data></file></include><include name=\"Pattern Sought Categories\"><file type=\"Extraction "
       "Pattern Sought Cats\" version=\"7.0\"><data length=\"" + std::to_string(rows) +
       "\"><layout width=\"3\"><column type=\"int\">Pattern Index</column><column type=\"string\">Name"
       "</column><column type=\"string\">Token</column></layout>" + sought + "</data></file></include>";
  for (const char* t : kTokens)
    s += "<include name=\"Token\"><file type=\"Token\" version=\"7.0\"><property name=\"Name\">" +
         std::string(t) + "</property></file></include>";
  return s + "</file></tmxml>";
}

// The definitions of the cases.
std::vector<std::pair<std::string, std::string>> definitions() {
  // Five patterns share the root PERSONNAME with weights 5 to 9, so they compete for the same
  // words. The other five take K0 to K4, the categories of A0 to A4, which are the A words that
  // lines produces.
  std::vector<Pattern> ten;
  for (int i = 0; i < 5; i++)
    ten.push_back({"PERSONNAME", 5 + i, {{"GIVEN", "Given Name"}, {"FAMILY", "Family Name"}}});
  for (int i = 0; i < 5; i++) ten.push_back({"K" + std::to_string(i), 3, {{"K" + std::to_string(i), "Other"}}});
  // One pattern of equal weight for each of K0 to K11. Every line of twelve_words holds each of A0
  // to A11 once, so no two patterns want the same word.
  std::vector<Pattern> twelve;
  for (int i = 0; i < 12; i++)
    twelve.push_back({"K" + std::to_string(i), 4, {{"K" + std::to_string(i), "Other"}}});
  // Off carries the same ten patterns as Ten, and Twelve the same as TwelveMulti, so each pair
  // differs in one switch besides its name. The first strings become part of the file names in
  // handle and must match the defn fields of kCases.
  return {{"Off", definition("Off", false, false, ten)},
          {"Ten", definition("Ten", true, false, ten)},
          {"Twelve", definition("Twelve", true, false, twelve)},
          {"TwelveMulti", definition("TwelveMulti", true, true, twelve)}};
}

// Writes the document read (rc, doc) scrambled to path; ends the run with
// the engine's message when either step failed.
void install_doc(vq_session* h, int rc, vq_xml* doc, const fs::path& path) {
  // Skipped when the read failed, so rc still holds the read's result for the message below.
  if (rc == 0 && doc) rc = vqi_xml_write(h, 0, path.c_str(), VQ_XML_SCRAMBLED | VQ_XML_NAME_COMPLETE, doc);
  // A read that reports success but yields no document counts as a failure too.
  if (rc != 0 || !doc) {
    char message[1028] = "";
    int32_t code = 0;
    vq_error_info_get(h, &code, message);
    fprintf(stderr, "%s cannot be written (%d): %s\n", path.c_str(), rc, message);
    abort();
  }
  // The document is released here, so callers hand it over and must not use it afterwards.
  vqx_xml_free(h, doc);
}

// Parses a document built in memory. The result is not checked here, because install_doc judges
// the read and the write together.
void install_text(vq_session* h, const std::string& text, const fs::path& path) {
  vq_xml* doc = nullptr;
  int rc = vqi_xml_read_buffer(h, "bench", text.data(), text.size(), 0, &doc);
  install_doc(h, rc, doc, path);
}

void install_file(vq_session* h, const fs::path& source, const fs::path& path) {
  vq_xml* doc = nullptr;
  int rc = vqi_xml_read(h, source.c_str(), VQ_XML_NAME_COMPLETE, &doc);
  install_doc(h, rc, doc, path);
}

// One run-time handle per process on the benchmark's knowledge base.
vq_session* handle() {
  // Built on the first call and kept until the process ends. Callers fetch it before their timed
  // loops, so building the knowledge base is not measured.
  static vq_session* h = nullptr;
  if (h) return h;
  vq_session* edit = vqbench::edit_handle("vq_bench_extract");
  fs::path kb = vqbench::temp_dir("vq_bench_extract") / "kb";
  fs::path data = vqbench::source_dir() / "testdata" / "extract";
  install_file(edit, data / "ex_chop.xml", kb / "chopinfo" / "ex_chop.mrl");
  install_file(edit, data / "ex_titles.sch.xml", kb / "scheme" / "ex_titles.sch.mrl");
  install_file(edit, data / "ex_cities.sch.xml", kb / "scheme" / "ex_cities.sch.mrl");
  install_text(edit, grammar(), kb / "grammar" / "bx_names.mrl");
  install_text(edit, vocabulary(), kb / "vocab" / "bx_words.mrl");
  // Has to follow the installation of bx_words above, as the conversion finds the vocabulary by
  // that name. The converted form goes beside it as an mrv file.
  if (vq_vocab_file_convert(edit, 0, "bx_words", (kb / "vocab" / "bx_words.mrv").c_str()) != 0) abort();
  // The length of 5 is the number of entries in kTokens, which the loop below writes as records;
  // the two must change together.
  std::string locale = head("Locale Settings") +
                       "<property name=\"Encoding\">ISO-8859-1 (Latin 1)</property>"
                       "<include name=\"Datatype\"><file type=\"Datatype\" version=\"7.0\">"
                       "<property name=\"Name\">Contact</property><data length=\"5\">";
  for (const char* t : kTokens) locale += "<record><value>" + std::string(t) + "</value></record>";
  locale += "</data></file></include>";
  for (const auto& d : definitions()) {
    // Case Ten gives l1.ext.Ten.loc. The reference uses this bare name, while the installed file
    // adds .mrl to it.
    std::string file = "l1.ext." + d.first + ".loc";
    locale += "<include name=\"Razaduvevevaz\"><ref>" + file + "</ref></include>";
    install_text(edit, d.second, kb / "locale" / (file + ".mrl"));
  }
  locale += "<data length=\"0\"></data></file></tmxml>";
  // The locale's references are read while it is installed: plain copies
  // stand under the bare names in the knowledge base meanwhile.
  fs::path src = vqbench::temp_dir("vq_bench_extract") / "l1.loc.xml";
  // The temporary stream is closed at the end of the statement, so the text is complete on disk
  // before install_file reads it. The same holds for the copies written next.
  std::ofstream(src) << locale;
  for (const auto& d : definitions()) std::ofstream(kb / "locale" / ("l1.ext." + d.first + ".loc")) << d.second;
  install_file(edit, src, kb / "locale" / "l1.loc.mrl");
  // The plain copies served only the reading of the references; the installed .mrl files stay.
  for (const auto& d : definitions()) fs::remove(kb / "locale" / ("l1.ext." + d.first + ".loc"));
  vq_close(edit);
  std::string home = (vqbench::temp_dir("vq_bench_extract") / "bin" / "libtamsl98.so").string();
  // The locale is loaded only if the session opened. A negative result of the load is fatal, while
  // other results go on to the error list below.
  if (vq_init2(&h, home.c_str(), kb.c_str()) != 0 || vq_mrl_locale_load(h, kLocale, 0xFFFFFFFFu) < 0) {
    fprintf(stderr, "the extraction benchmark's knowledge base does not open\n");
    abort();
  }
  // What the load noted makes a definition unusable: say it.
  uint32_t errors = 0;
  vq_error_count_get(h, &errors);
  // Prints the noted errors without ending the run. If a definition cannot be used, extract_all
  // stops at the first extraction that fails.
  for (uint32_t i = 0; i < errors; i++) {
    char text[1028] = "";
    int32_t code = 0;
    if (vq_error_info_get_by_index(h, i, &code, text) == 0) fprintf(stderr, "load: %d %s\n", code, text);
  }
  vq_session_encoding_set(h, 13);
  return h;
}

// Lines of 10 words (or 40: four of them joined), varied.
std::vector<std::string> lines(int words) {
  const char* given[] = {"John", "Mary", "Pat", "Lee"};
  const char* family[] = {"Smith", "Jones", "Brown", "Miller"};
  std::vector<std::string> out;
  for (size_t i = 0; out.size() < kValues; i++) {
    std::string line;
    for (int part = 0; part < words / 10; part++) {
      if (part) line += " ";
      // The given name changes with every line and the family name with every fourth, so 16 lines
      // go through all the pairs. Within a 40-word line the parts differ in given name, A word and
      // desk number, while title, family name and extension repeat.
      line += std::string(i % 3 ? "Dr " : "Ms ") + given[(i + part) % 4] + " " + family[(i / 4) % 4] +
              " New York A" + std::to_string((i + part) % 5) + " ext " + std::to_string(i % 97) +
              " desk " + std::to_string(part);
    }
    out.push_back(line);
  }
  return out;
}

std::vector<std::string> twelve_words() {
  std::vector<std::string> out;
  for (size_t i = 0; out.size() < kValues; i++) {
    std::string line;
    for (int k = 0; k < 12; k++) line += (k ? " A" : "A") + std::to_string((k + i) % 12);
    out.push_back(line);
  }
  return out;
}

// Runs one definition over all values and returns how many of them got text in the "Other" token.
// The callers add this up so that the work has a visible result.
size_t extract_all(vq_session* h, const char* defn, const std::vector<std::string>& values) {
  vq_parse_result_token tokens[VQ_PARSE_RESULT_TOKENS];
  size_t filled = 0;
  for (const std::string& v : values) {
    uint32_t count = 0;
    int rc = vq_extract(h, defn, v.c_str(), tokens, &count);
    // Only negative results are failures. Stopping at once keeps a broken definition from being
    // reported as a rate.
    if (rc < 0) {
      fprintf(stderr, "extraction of '%s' with %s failed: %d\n", v.c_str(), defn, rc);
      abort();
    }
    // The comparison adds 1 or 0. Slot 4 is the fifth entry of kTokens, so reordering that list
    // changes what is counted.
    filled += tokens[4].text[0] != 0;
  }
  return filled;
}

size_t chop_all(vq_session* h, const std::vector<std::string>& values) {
  // Static, so that the 64 * 1028 = 65792 bytes are neither on the stack nor allocated during
  // timing. They are shared by all calls, which therefore must not run on several threads at once.
  static char buffers[64][1028];
  char* outs[64];
  for (int i = 0; i < 64; i++) outs[i] = buffers[i];
  // The chopper is loaded on the first call and its index is reused. The index came from that
  // call's session, so later calls must pass the same one, as they do through handle.
  static int32_t index = -1;
  if (index < 0 && vq_chopper_load(h, "ex_chop", &index) < 0) abort();
  size_t words = 0;
  for (const std::string& v : values) {
    // Set anew for every line, because the call overwrites it with the word count. Otherwise a
    // line of 10 words would leave room for only 10 in the next. The longest lines here have 40
    // words, which fits in 64.
    int32_t n = 64;  // room in, words out
    if (vq_chop_string(h, index, v.c_str(), outs, &n) < 0) abort();
    words += (size_t)n;
  }
  return words;
}

struct Case {
  const char* label;
  const char* defn;
  int words;  // 0: the twelve-word line
};
// BM_Extract picks a case by its position, so adding one also means widening the DenseRange at its
// registration.
const Case kCases[] = {
    {"parser off, 10 words", "Off", 10},
    {"parser on, 10 patterns, 10 words", "Ten", 10},
    {"parser on, 10 patterns, 40 words", "Ten", 40},
    {"12 disjoint lexical matches", "Twelve", 0},
    {"12 disjoint lexical matches, multi-token", "TwelveMulti", 0},
};

void BM_Extract(benchmark::State& state) {
  const Case& c = kCases[state.range(0)];
  vq_session* h = handle();
  // Prepared before the loop, so the timing covers extraction alone.
  std::vector<std::string> values = c.words ? lines(c.words) : twelve_words();
  size_t sink = 0;
  for (auto _ : state) sink += extract_all(h, c.defn, values);
  // Each iteration handles all 2000 lines, so counting lines instead of iterations makes the
  // reported rate values per second.
  state.SetItemsProcessed((int64_t)(state.iterations() * values.size()));
  state.SetLabel(c.label);
  benchmark::DoNotOptimize(sink);
}

// Takes the word count straight from the argument and has no twelve-word variant; summary chops
// those lines for the cases that use them.
void BM_ChopBaseline(benchmark::State& state) {
  vq_session* h = handle();
  std::vector<std::string> values = lines((int)state.range(0));
  size_t sink = 0;
  for (auto _ : state) sink += chop_all(h, values);
  state.SetItemsProcessed((int64_t)(state.iterations() * values.size()));
  benchmark::DoNotOptimize(sink);
}

// The arguments 0 to 4 are the positions of the five entries of kCases.
BENCHMARK(BM_Extract)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChopBaseline)->Arg(10)->Arg(40)->Unit(benchmark::kMillisecond);

// The rates of each case beside chopping the same lines, measured in turns.
void summary() {
  vq_session* h = handle();
  size_t sink = 0;
  for (const Case& c : kCases) {
    std::vector<std::string> values = c.words ? lines(c.words) : twelve_words();
    auto engine = [&] { sink += extract_all(h, c.defn, values); };
    // Chops the very lines the case extracts from, including the twelve-word ones, so both rates
    // refer to the same input.
    auto baseline = [&] { sink += chop_all(h, values); };
    std::string op = std::string("extract, ") + c.label;
    vqbench::report(op.c_str(), vqbench::compare_rates(engine, baseline, values.size(), 3),
                    "vq_chop_string of the lines", 0);
  }
  // Makes the output depend on sink, so the compiler cannot drop the measured work as unused.
  if (sink == 1) printf(" ");
}

}  // namespace

int main(int argc, char** argv) { return vqbench::run_with_summary(argc, argv, summary, "bench_extract"); }
