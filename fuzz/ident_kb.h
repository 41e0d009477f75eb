// The small knowledge base of the identification, gender and extraction
// fuzz targets: the locale L1 (800000) with the data types Name and
// Contact, the libraries of those tests (from testdata beside the source
// tree) and their vocabularies compiled.
#ifndef IDENT_KB_H
#define IDENT_KB_H

#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_util.h"
#include "tamsel.h"

namespace vqfuzz {

inline const char kIdentLocale[] =
    "<tmxml><file type=\"Locale Settings\" version=\"7.0\">"
    "<property name=\"Locale ISO Code\">L1</property>"
    "<property name=\"Locale Description\">ISO-8859-1 (Latin-1)</property>"
    "<property name=\"Locale Code\">800000</property>"
    "<property name=\"Encoding\">ISO-8859-1 (Latin 1)</property>"
    "<include name=\"Datatype\"><file type=\"Datatype\" version=\"7.0\">"
    "<property name=\"Name\">Name</property><data length=\"1\">"
    "<record><value>NAME</value></record></data></file></include>"
    "<include name=\"Datatype\"><file type=\"Datatype\" version=\"7.0\">"
    "<property name=\"Name\">Contact</property><data length=\"5\">"
    "<record><value>Title</value></record><record><value>Given Name</value></record>"
    "<record><value>Family Name</value></record><record><value>City</value></record>"
    "<record><value>Other</value></record></data></file></include>"
    "<data length=\"0\"></data></file></tmxml>";

// The test documents (folder under testdata, document, place in the
// knowledge base).
inline const char* const kIdentLibraries[][3] = {
    {"ident", "id_words.xml", "vocab/id_words.mrl"},
    {"ident", "id_names.xml", "grammar/id_names.mrl"},
    {"ident", "id_known.sch.xml", "scheme/id_known.sch.mrl"},
    {"ident", "id_tidy.xml", "regexlib/id_tidy.mrl"},
    {"gender", "gdr_given.xml", "vocab/gdr_given.mrl"},
    {"gender", "gdr_a.xml", "regexlib/gdr_a.mrl"},
    {"gender", "gdr_tidy.xml", "regexlib/gdr_tidy.mrl"},
    {"extract", "ex_words.xml", "vocab/ex_words.mrl"},
    {"extract", "ex_names.xml", "grammar/ex_names.mrl"},
    {"extract", "ex_titles.sch.xml", "scheme/ex_titles.sch.mrl"},
    {"extract", "ex_cities.sch.xml", "scheme/ex_cities.sch.mrl"},
    {"extract", "ex_chop.xml", "chopinfo/ex_chop.mrl"},
};
// The vocabularies compiled for the morphological analysis.
inline const char* const kIdentVocabularies[] = {"id_words", "gdr_given", "ex_words"};

// Builds the knowledge base in the fresh root kb_name; an edit handle
// (engine stand-in under the temporary folder exec_name, which VQEXEC_HOME
// names from then on) compiles the vocabularies. Its root; any failure
// aborts.
inline std::string ident_kb_install(const char* kb_name, const char* exec_name) {
  namespace fs = std::filesystem;
  fs::path source = fs::path(__FILE__).parent_path().parent_path() / "testdata";
  std::string kb = make_kb_root(kb_name);
  fs::path root(kb);
  vq_session* plain = open_handle();
  install_scrambled(plain, kIdentLocale, (root / "locale" / "l1.loc.mrl").string());
  for (const auto& lib : kIdentLibraries) {
    std::ifstream in(source / lib[0] / lib[1], std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    install_scrambled(plain, text.data(), text.size(), (root / lib[2]).string());
  }
  vq_close(plain);
  // An edit handle finds the engine in VQEXEC_HOME's "bin" folder.
  fs::path exec = fs::temp_directory_path() / exec_name;
  fs::create_directories(exec / "bin");
  std::ofstream(exec / "bin" / "libtamsl98.so").put('\n');
  setenv("VQEXEC_HOME", exec.string().c_str(), 1);
  vq_session* edit = nullptr;
  int rc = vq_init_edit_mode(&edit, kb.c_str());
  for (const char* vocab : kIdentVocabularies) {
    std::string compiled = (root / "vocab" / (std::string(vocab) + ".mrv")).string();
    if (rc == 0) rc = vq_vocab_file_convert(edit, 0, vocab, compiled.c_str());
  }
  if (rc != 0) {
    fprintf(stderr, "the fuzz knowledge base could not be built (%d)\n", rc);
    abort();
  }
  vq_close(edit);
  return kb;
}

}  // namespace vqfuzz

#endif  // IDENT_KB_H
