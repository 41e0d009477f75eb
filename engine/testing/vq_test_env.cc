// Test helpers (see vq_test_env.h).
#include "vq_test_env.h"

#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "vqi_encoding.h"
#include "vqi_xml.h"

namespace fs = std::filesystem;

namespace vqtest {

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "vqtest-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary directory");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::string TempDir::write(const std::string& name, const std::string& content) const {
  fs::path file = fs::path(path_) / name;
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out << content;
  return file.string();
}

std::string TempDir::mkdir(const std::string& name) const {
  fs::path dir = fs::path(path_) / name;
  fs::create_directories(dir);
  return dir.string();
}

std::string make_home(const TempDir& dir, const std::string& sub) {
  return dir.write(sub + "/libtamsl98.so", "");
}

const char kValidMeta[] =
    "# Test knowledge base\n"
    "name=Test Knowledge Base\n"
    "description=Contact Information - CI - 2013A\n"
    "version=2\n"
    "revision=1\n"
    "build=369\n"
    "date=2013\n"
    "expires=2099\n";

std::string testdata(const std::string& name) {
  const char* env = getenv("VQ_TESTDATA_DIR");
  if (env && *env) return std::string(env) + "/" + name;
  // This file is engine/testing/vq_test_env.cc of the source tree.
  fs::path here = fs::path(__FILE__).parent_path();
  return (here.parent_path().parent_path() / "testdata" / name).string();
}

std::string make_root(const TempDir& dir, const std::string& sub, const char* meta) {
  static const char* const subdirs[] = {"casetab", "chopinfo", "grammar", "locale",
                                        "rezizuz", "regexlib", "scheme",  "vocab"};
  for (const char* s : subdirs) dir.mkdir(sub + "/" + s);
  if (meta) dir.write(sub + "/vqx.meta", meta);
  return dir.sub(sub);
}

EnvGuard::EnvGuard(const char* name, const char* value) : name_(name) {
  const char* old = getenv(name);
  had_ = old != nullptr;
  if (had_) old_ = old;
  if (value)
    setenv(name, value, 1);
  else
    unsetenv(name);
}

EnvGuard::~EnvGuard() {
  if (had_)
    setenv(name_.c_str(), old_.c_str(), 1);
  else
    unsetenv(name_.c_str());
}

LastError last_error(vq_session* h) {
  int32_t code = 0;
  char text[VQ_NAME_TEXT_SIZE] = {0};
  vq_error_info_get(h, &code, text);
  return {code, text};
}

uint32_t error_count(vq_session* h) {
  uint32_t count = 0;
  vq_error_count_get(h, &count);
  return count;
}

std::string error_texts(vq_session* h) {
  std::string out;
  for (uint32_t i = 0, n = error_count(h); i < n; i++) {
    int32_t code = 0;
    char text[VQ_NAME_TEXT_SIZE] = "";
    vq_error_info_get_by_index(h, i, &code, text);
    if (!out.empty()) out += " | ";
    out += text;
  }
  return out;
}

size_t session_unit(vq_session* h) {
  uint32_t encoding = 0, unit = 1;
  EXPECT_EQ(0, vq_session_encoding_get(h, &encoding));
  EXPECT_EQ(0, vqi_encoding_min_char_size(h, encoding, &unit));
  return unit;
}

std::string session_text(vq_session* h, const std::string& utf8) {
  std::vector<char> out(utf8.size() * 4 + 8, 'X');
  EXPECT_EQ(0, vq_xcode_session_len(h, utf8.c_str(), out.data(), (uint32_t)out.size()))
      << utf8;
  const size_t unit = session_unit(h);
  for (size_t at = 0; at + unit <= out.size(); at += unit)
    if (std::string(out.data() + at, unit) == std::string(unit, '\0'))
      return std::string(out.data(), at + unit);
  ADD_FAILURE() << "no terminator after " << utf8;
  return std::string(unit, '\0');
}

std::string utf8_text(vq_session* h, const char* text) {
  std::vector<char> out(VQ_NAME_TEXT_SIZE * 4, 0);
  EXPECT_EQ(0, vq_xcode_utf8_len(h, text, out.data(), (uint32_t)out.size()));
  return out.data();
}

void each_session_encoding(vq_session* h, const std::function<void(uint32_t)>& body) {
  for (uint32_t encoding = 0; encoding < kSessionEncodings; encoding++) {
    SCOPED_TRACE("session encoding " + std::to_string(encoding));
    ASSERT_EQ(0, vq_session_encoding_set(h, encoding));
    body(encoding);
  }
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

int install_scrambled(vq_session* h, const std::string& source, const std::string& target) {
  vq_xml* doc = nullptr;
  int rc = vqi_xml_read(h, source.c_str(), VQ_XML_NAME_COMPLETE, &doc);
  EXPECT_EQ(0, rc) << "reading " << source << ": " << error_texts(h);
  if (rc == 0) {
    rc = vqi_xml_write(h, 0, target.c_str(), VQ_XML_SCRAMBLED | VQ_XML_NAME_COMPLETE, doc);
    EXPECT_EQ(0, rc) << "writing " << target << ": " << error_texts(h);
  }
  if (doc) vqx_xml_free(h, doc);
  return rc;
}

void install_locales(vq_session* h, const std::string& root,
                     const std::vector<std::pair<std::string, std::string>>& files) {
  namespace fs = std::filesystem;
  for (const auto& f : files)
    fs::copy_file(f.first, root + "/locale/" + f.second, fs::copy_options::overwrite_existing);
  for (const auto& f : files) install_scrambled(h, f.first, root + "/locale/" + f.second + ".mrl");
  for (const auto& f : files) fs::remove(root + "/locale/" + f.second);
}

std::vector<std::pair<std::string, std::string>> locale_sources(const std::string& folder) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& item : std::filesystem::directory_iterator(testdata(folder))) {
    std::string file = item.path().filename().string();
    if (file.rfind("l1.", 0) == 0 && item.path().extension() == ".xml")
      files.emplace_back(item.path().string(), file.substr(0, file.size() - 4));
  }
  return files;
}

void run_together(int threads, const std::function<void(int)>& body) {
  std::atomic<bool> go{false};
  std::vector<std::thread> running;
  for (int t = 0; t < threads; t++) {
    running.emplace_back([&, t] {
      while (!go.load()) std::this_thread::yield();
      body(t);
    });
  }
  go = true;
  for (auto& th : running) th.join();
}

void KbFixture::SetUp() {
  root_ = make_root(dir_);
  home_ = dir_.write("bin/libtamsl98.so", "");
  ASSERT_EQ(0, vq_init2(h_.out(), home_.c_str(), root_.c_str()));
  ASSERT_EQ(0, vq_session_encoding_set(h_, VQ_ENCODING_UTF8));
}

vq_session* KbFixture::edit(Session& s, const std::string& root) {
  EnvGuard exec("VQEXEC_HOME", dir_.path().c_str());
  EXPECT_EQ(0, vq_init_edit_mode(s.out(), (root.empty() ? root_ : root).c_str()));
  EXPECT_EQ(0, vq_session_encoding_set(s.get(), VQ_ENCODING_UTF8));
  return s.get();
}

}  // namespace vqtest
