// vqkbbuild: builds a knowledge base from its plain sources. Every plain
// document ("<name>.xml") of the source roots is written scrambled, as the
// engine keeps knowledge-base documents ("<name>.mrl"); every other file
// (the metadata file "vqx.meta", for one) is copied as it is. Later source
// roots add to and override earlier ones. Vocabulary documents are also
// compiled, with the engine's own convert call on an edit handle over the
// target root, into the form definitions load ("<name>.mrv").
//
//   vqkbbuild <engine home file> <target root> <source root>...
#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "tamsel.h"
#include "vqi_xml.h"

namespace fs = std::filesystem;

namespace {

const char* const kSubdirs[] = {"casetab", "chopinfo", "grammar", "locale",
                                "rezizuz", "regexlib", "scheme",  "vocab"};

// The vocabulary documents written, by name, for the compile step.
std::vector<std::string> vocabularies;

int build_file(vq_session* h, const fs::path& source, const fs::path& target) {
  std::error_code ec;
  fs::create_directories(target.parent_path(), ec);
  if (source.extension() != ".xml") {
    fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
    if (ec) fprintf(stderr, "vqkbbuild: cannot copy %s: %s\n", source.c_str(), ec.message().c_str());
    return ec ? 1 : 0;
  }
  vq_xml* doc = nullptr;
  int rc = vqi_xml_read(h, source.c_str(), 0, &doc);
  if (rc == 0) {
    // "enusa.loc.xml" becomes "enusa.loc", written as "enusa.loc.mrl".
    fs::path stem = target.parent_path() / target.stem();
    rc = vqi_xml_write(h, 0, stem.c_str(), VQ_XML_SCRAMBLED, doc);
    if (rc == 0 && std::string(doc->file_type) == "Vocabulary") vocabularies.push_back(stem.stem());
  }
  if (doc) vqx_xml_free(h, doc);
  if (rc != 0) {
    int32_t code = 0;
    char text[VQ_NAME_TEXT_SIZE] = "";
    vq_error_info_get(h, &code, text);
    fprintf(stderr, "vqkbbuild: %s: %d %s\n", source.c_str(), rc, text);
    return 1;
  }
  return 0;
}

// Compiles every vocabulary document written into the target root with an
// edit handle on that root; the engine's home is found through PATH.
int compile_vocabularies(const char* home, const fs::path& target) {
  std::string path = fs::absolute(fs::path(home)).parent_path().string();
  const char* old = getenv("PATH");
  if (old && old[0]) path += std::string(":") + old;
  setenv("PATH", path.c_str(), 1);
  vq_session* e = nullptr;
  if (vq_init_edit_mode(&e, target.c_str()) != 0) {
    fprintf(stderr, "vqkbbuild: no edit handle on %s to compile vocabularies\n", target.c_str());
    return 1;
  }
  int failures = 0;
  for (const std::string& name : vocabularies) {
    std::string compiled = (target / "vocab" / (name + ".mrv")).string();
    int rc = vq_vocab_file_convert(e, 0, name.c_str(), compiled.c_str());
    if (rc != 0) {
      int32_t code = 0;
      char text[VQ_NAME_TEXT_SIZE] = "";
      vq_error_info_get(e, &code, text);
      fprintf(stderr, "vqkbbuild: vocabulary %s: %d %s\n", name.c_str(), rc, text);
      failures++;
    }
  }
  vq_close(e);
  return failures;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: vqkbbuild <engine home file> <target root> <source root>...\n");
    return 2;
  }
  vq_session* h = nullptr;
  if (vq_init2(&h, argv[1], nullptr) != 0) {
    fprintf(stderr, "vqkbbuild: the engine does not start with the home %s\n", argv[1]);
    return 1;
  }
  fs::path target = argv[2];
  int failures = 0;
  for (int i = 3; i < argc; i++) {
    fs::path root = argv[i];
    // Named references of a plain document are its siblings' plain files,
    // found through the source root's subdirectories.
    std::string path;
    for (const char* sub : kSubdirs) {
      if (!path.empty()) path += ';';
      path += (root / sub).string();
    }
    vq_path_set(h, path.c_str());
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      if (!it->is_regular_file() || it->path().filename() == ".keep") continue;
      fs::path relative = fs::relative(it->path(), root);
      failures += build_file(h, it->path(), target / relative);
    }
    if (ec) {
      fprintf(stderr, "vqkbbuild: cannot read %s: %s\n", root.c_str(), ec.message().c_str());
      failures++;
    }
  }
  // Every root has its eight subdirectories, even those without files yet.
  for (const char* sub : kSubdirs) {
    std::error_code ec;
    fs::create_directories(target / sub, ec);
  }
  vq_close(h);
  if (!vocabularies.empty()) failures += compile_vocabularies(argv[1], target);
  return failures ? 1 : 0;
}
