// Test helpers of the compact classes: a sorted slice of the system word
// list, the numbering transducer of a list, and walks through the slots
// that read a word through a transducer or list every word of an acceptor.
#ifndef PM_FSA_COMPACT_FIXTURE_H
#define PM_FSA_COMPACT_FIXTURE_H

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "fsa_fixture.h"
#include "tr_l143.h"
#include "word_lists.h"

// The sorted distinct words among the first lines of the wamerican list.
inline std::vector<std::string> dictionary_slice(size_t lines) {
  std::ifstream dict("/usr/share/dict/american-english");
  std::vector<std::string> words;
  std::string line;
  for (size_t i = 0; i < lines && std::getline(dict, line); i++)
    if (!line.empty()) words.push_back(line);
  std::sort(words.begin(), words.end());
  words.erase(std::unique(words.begin(), words.end()), words.end());
  return words;
}

inline std::string list_of(const std::vector<std::string>& words) {
  std::string list;
  for (const auto& w : words) list += w + "\n";
  return list;
}

// The minimal automaton of a sorted list, numbered into a transducer.
inline TR_L143* numbering_transducer(const std::string& list) {
  vstream* in = stream_of("numbered.txt", list);
  AT_L13* a = mk_dicnum_atl13(in, ',', 2);
  p_fclose(in);
  FSO_FLAG(a->props, 7) = 1;
  TR_L143* t = init_tr_l143(0);
  atl13_to_tr_l143(t, a);
  free_atl13(a);
  return t;
}

// The low bytes of the outputs along the word's path on tape 0, then '#'
// and the terminal type; "-" when the word has no path.
inline std::string transduce(FSOBJECT* f, const std::string& word) {
  std::string out;
  void* it = f->getTransX(f);
  uint32_t s = 0;
  for (unsigned char c : word) {
    void* x = nullptr;
    for (void* y = f->firstTransX(f, it, s); y != nullptr; y = f->nextTransX(f, y))
      if ((f->labelX(f, y, 0) & 0xFF) == c) {
        x = y;
        break;
      }
    if (x == nullptr) {
      f->freeTransX(f, it);
      return "-";
    }
    out += std::to_string(f->labelX(f, x, 1) & 0xFF) + ".";
    s = f->targetX(f, x);
  }
  f->freeTransX(f, it);
  return out + "#" + std::to_string(f->stateType(f, s) != 0);
}

#endif  // PM_FSA_COMPACT_FIXTURE_H
