/*
** The two step plug-in catalogues against the numbers their steps raise:
** every number has a text whose conversions match its arguments, no file
** holds a number beside them, and each text formats with its arguments.
*/
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "baseclass.h"

namespace {

struct Component {
  const char* name;
  const char* file;
  std::map<int, std::string> numbers; /* number -> argument kinds, 's' a text */
};

const Component k_components[] = {
    {"Join Sort Plugin",
     "join_sort_plugin.en.msg",
     {{29, "s"},  {310, ""},  {315, ""},  {319, ""},  {404, ""},  {421, ""},  {444, ""},   {531, ""},
      {548, ""},  {597, ""},  {619, ""},  {620, ""},  {621, ""},  {622, ""},  {623, ""},   {624, ""},
      {626, ""},  {627, ""},  {628, ""},  {630, ""},  {635, ""},  {636, ""},  {637, ""},   {638, ""},
      {650, ""},  {652, ""},  {653, ""},  {656, "ss"}, {1809, "ss"}}},
    {"Cluster Plugin",
     "cluster_plugin.en.msg",
     {{423, ""}, {521, ""}, {522, ""}, {524, ""}, {525, ""}, {526, ""}, {527, ""}, {528, ""},
      {541, ""}, {542, ""}, {543, ""}, {544, ""}, {545, ""}, {546, ""}, {548, ""}, {549, ""},
      {550, ""}, {551, ""}, {552, ""}, {553, ""}, {554, ""}, {555, ""}, {556, ""}, {557, ""},
      {559, ""}, {560, ""}, {561, ""}, {562, ""}, {563, ""}, {565, ""}, {566, ""}}},
};

/* The conversions of a text: 's' a plain %s, '?' any other. */
std::string conversions(const std::string& text) {
  std::string kinds;
  for (size_t i = 0; i < text.size(); i++) {
    if (text[i] != '%') continue;
    if (++i < text.size() && text[i] == '%') continue;
    kinds.push_back(i < text.size() && text[i] == 's' ? 's' : '?');
  }
  return kinds;
}

/* The numbered lines of a catalogue file: number to text. */
std::map<int, std::string> lines_of(const char* file) {
  const char* dir = getenv("VQ_MSGCAT_DIR");
  std::ifstream in(std::string(dir ? dir : "platform/msgcat") + "/" + file);
  EXPECT_TRUE(in.good()) << file;
  std::stringstream all;
  all << in.rdbuf();
  std::string text = all.str();
  static const std::regex k_line("^([0-9]+)\t(.*)$", std::regex::multiline);
  std::map<int, std::string> lines;
  for (std::sregex_iterator m(text.begin(), text.end(), k_line), end; m != end; ++m) {
    int number = std::stoi((*m)[1].str());
    EXPECT_TRUE(lines.emplace(number, (*m)[2].str()).second) << number << " comes twice in " << file;
  }
  return lines;
}

TEST(StepCatalogues, EveryNumberHasATextWithItsArgumentsAndNoOther) {
  for (const Component& c : k_components) {
    std::map<int, std::string> lines = lines_of(c.file);
    for (const auto& [number, kinds] : c.numbers) {
      auto it = lines.find(number);
      ASSERT_NE(it, lines.end()) << c.name << ": no text for " << number;
      EXPECT_EQ(conversions(it->second), kinds) << c.name << " " << number;
    }
    for (const auto& line : lines) {
      EXPECT_EQ(c.numbers.count(line.first), 1u) << c.name << " " << line.first;
    }
  }
}

TEST(StepCatalogues, EveryTextFormatsWithItsArguments) {
  for (const Component& c : k_components) {
    for (const auto& [number, kinds] : c.numbers) {
      VqbString text = kinds.empty()    ? vqb_get_message(c.name, number, "test", 1)
                       : kinds == "s"   ? vqb_get_message(c.name, number, "test", 1, "ARG1")
                                        : vqb_get_message(c.name, number, "test", 1, "ARG1", "ARG2");
      /* a message the catalogue holds, not the bare "<component> <number>" */
      std::string prefix = std::string(c.name) + " " + std::to_string(number) + ": ";
      if (!vqbIsMessageFragment(c.name, number)) {
        EXPECT_EQ(text.str().rfind(prefix, 0), 0u) << text.str();
        EXPECT_GT(text.str().size(), prefix.size() + (kinds.empty() ? 0 : 9)) << text.str();
      }
      EXPECT_EQ(text.str().find('%'), std::string::npos) << text.str();
      if (!kinds.empty()) {
        EXPECT_NE(text.str().find("ARG1"), std::string::npos) << text.str();
      }
    }
  }
  EXPECT_EQ(vqb_get_message("Join Sort Plugin", 656, "test", 1, "L", "R").str(),
            "Join Sort Plugin 656: The join fields L and R have types that cannot be compared.");
  /* the fragment that message 29 embeds comes without the prefix */
  EXPECT_EQ(vqb_get_message("Join Sort Plugin", 636, "test", 1).str(),
            "The arrays of the join conditions could not be allocated.");
}

}  // namespace
