/*
** The user's guide of the steps (docs/steps.md) against the code: every
** step type's parameter table begins, row by row, with what
** `vqsteprun --parameters` prints from the parameters the step declares
** (name, type, default), so the page cannot part from the code; and every
** worked example runs exactly as written, its files written from the
** page's blocks and its commands' output compared with the page's.
*/
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "step_testing.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> page_lines() {
  std::ifstream in(std::string(VQ_SOURCE_DIR) + "/docs/steps.md");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

/* The rows under each "<!-- parameters STEP -->" of a text. */
std::map<std::string, std::vector<std::string>> parameter_blocks(const std::vector<std::string>& lines,
                                                                 bool page) {
  std::map<std::string, std::vector<std::string>> blocks;
  std::string step;
  for (const std::string& line : lines) {
    if (line.rfind("<!-- parameters ", 0) == 0) {
      step = line.substr(16, line.find(' ', 16) - 16);
      blocks[step];
      continue;
    }
    if (step.empty()) continue;
    if (page && line == "<!-- end parameters -->") {
      step.clear();
      continue;
    }
    /* The page's header and separator rows are the page's own. */
    if (page && (line.rfind("| Parameter |", 0) == 0 || line.rfind("|---", 0) == 0)) continue;
    blocks[step].push_back(line);
  }
  return blocks;
}

TEST(StepsGuide, ParameterTablesBeginWithWhatTheStepsDeclare) {
  steptest::TempDir dir("stepsdoc");
  std::map<std::string, std::vector<std::string>> code;
  for (const char* plugin : {VQ_JSPLUG_LIBRARY, VQ_CLUSPLUG_LIBRARY}) {
    steptest::ProgramRun run = steptest::run_program({VQ_VQSTEPRUN, "--parameters", plugin}, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> lines;
    std::istringstream in(run.out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    for (auto& b : parameter_blocks(lines, false)) code[b.first] = b.second;
  }
  ASSERT_EQ(code.size(), 7u);
  auto page = parameter_blocks(page_lines(), true);
  for (const auto& step : code) {
    SCOPED_TRACE(step.first);
    ASSERT_TRUE(page.count(step.first)) << "the page has no table of " << step.first;
    const std::vector<std::string>& rows = page[step.first];
    ASSERT_EQ(rows.size(), step.second.size()) << "the rows the code declares:\n"
                                               << [&] {
                                                    std::string all;
                                                    for (const std::string& r : step.second) all += r + "\n";
                                                    return all;
                                                  }();
    for (size_t i = 0; i < rows.size(); i++)
      EXPECT_EQ(rows[i].rfind(step.second[i] + " ", 0), 0u) << "page: " << rows[i] << "\ncode: " << step.second[i];
  }
  EXPECT_EQ(page.size(), code.size()) << "a table of a step type that does not exist";
}

/* One worked example: its files and its commands with their output. */
struct Example {
  std::vector<std::pair<std::string, std::string>> files;
  std::vector<std::pair<std::string, std::string>> commands;
};

std::vector<Example> examples() {
  std::vector<Example> all;
  std::vector<std::string> lines = page_lines();
  bool inside = false;
  for (size_t i = 0; i < lines.size(); i++) {
    const std::string& line = lines[i];
    if (line == "<!-- example -->") {
      all.emplace_back();
      inside = true;
      continue;
    }
    if (line == "<!-- end example -->") inside = false;
    if (!inside || line.rfind("```", 0) != 0 || line.size() == 3) continue;
    std::string info = line.substr(3);
    std::vector<std::string> body;
    for (i++; i < lines.size() && lines[i] != "```"; i++) body.push_back(lines[i]);
    if (info == "console") {
      for (const std::string& b : body) {
        if (b.rfind("$ ", 0) == 0) all.back().commands.push_back({b.substr(2), ""});
        else if (!all.back().commands.empty()) all.back().commands.back().second += b + "\n";
      }
    } else if (info.find(' ') != std::string::npos) {
      std::string text;
      for (const std::string& b : body) text += b + "\n";
      all.back().files.push_back({info.substr(info.find(' ') + 1), text});
    }
  }
  return all;
}

TEST(StepsGuide, WorkedExamplesRunAsWritten) {
  steptest::TempDir dir("stepsdoc");
  std::string d = dir.path();
  /* The names the page uses: the plug-ins, the knowledge base and the two
  ** programs. */
  fs::create_directory(d + "/bin");
  fs::create_symlink(VQ_VQSTEPRUN, d + "/bin/vqsteprun");
  fs::create_symlink(VQ_VQMATCHCODES, d + "/bin/vqmatchcodes");
  fs::create_symlink(VQ_JSPLUG_LIBRARY, d + "/libjsplug99.so");
  fs::create_symlink(VQ_CLUSPLUG_LIBRARY, d + "/libclusplug99.so");
  fs::create_symlink(std::string(VQ_STEPPLUGIN_DIR) + "/libgroupcore.so", d + "/libgroupcore.so");
  fs::create_symlink(VQ_SAMPLE_KB, d + "/kb");
  std::vector<Example> all = examples();
  ASSERT_GE(all.size(), 5u);
  size_t commands = 0;
  for (const Example& e : all) {
    for (const auto& f : e.files) std::ofstream(d + "/" + f.first, std::ios::binary) << f.second;
    for (const auto& c : e.commands) {
      SCOPED_TRACE(c.first);
      std::string script = "cd '" + d + "' && PATH='" + d + "/bin:" + VQ_ENGINE_DIR + ":'\"$PATH\" TMPDIR='" + d +
                           "' " + c.first + " 2>&1";
      steptest::ProgramRun run = steptest::run_program({"/bin/sh", "-c", script}, dir.path());
      EXPECT_EQ(run.out, c.second);
      commands++;
    }
  }
  EXPECT_GE(commands, 7u);
}

}  // namespace
