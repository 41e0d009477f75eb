// The steps of the speller build that the tests, the fuzz target and the
// benchmark share until the build pipeline carries them: in-memory files
// written and read whole, a tool run through p_run_main, and the correction
// dictionary "corr.fso" made from a word list and the compiled mapping
// "map.zip" (each word with its mapped key, through the transducer list
// builder and the compact transducer, stored as a generic object). Call
// them on the thread whose in-memory files they use; the correction step
// inside a protected call.
#ifndef PM_SPELLER_KIT_H
#define PM_SPELLER_KIT_H

#include <string>
#include <vector>

#include "fs_frame.h"
#include "p_error.h"
#include "p_file.h"
#include "tool_args.h"
#include "tr_l143.h"
#include "tr_lt113.h"

namespace speller_kit {

inline void put(const char* name, const std::string& bytes) {
  vstream* vs = p_fopen(name, "w");
  p_fwrite(bytes.data(), 1, bytes.size(), vs);
  p_fclose(vs);
}

inline std::string text(const char* name) {
  vstream* vs = p_fopen(name, "r");
  if (vs == nullptr) return "";
  std::string s(vs->file->data, vs->file->size);
  p_fclose(vs);
  return s;
}

inline int run(p_main_fn main, std::vector<std::string> args, const char* in, const char* out) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return p_run_main(main, (int)args.size(), argv.data(), in, out);
}

// "corr.fso" from the words (one a line) and "map.zip"; 0 or the failing
// tool's result.
inline int make_correction(const std::string& words) {
  put("words", words);
  int rc = run(_generalize, {"_generalize", "-apply_mapping", "map.zip", "-align"}, "words", "keys");
  if (rc != 0) return rc;
  std::string keys = text("keys"), list;
  size_t w = 0, k = 0;
  while (w < words.size()) {
    size_t we = words.find('\n', w), ke = keys.find('\n', k);
    if (we == std::string::npos) we = words.size();
    if (we > w) {
      list += words.substr(w, we - w) + "," + keys.substr(k, ke == std::string::npos ? std::string::npos : ke - k) + "\n";
      k = ke == std::string::npos ? keys.size() : ke + 1;
    }
    w = we + 1;
  }
  put("corr.list", list);
  vstream* in = p_fopen("corr.list", "r");
  TR_L143* t = lst_tr_l143(in, 0, ',', '0');
  p_fclose(in);
  FSOBJECT* f = tr_lt114_to_fso(tr_l143_to_tr_lt114(t));
  free_tr_l143(t, 0);
  vstream* out = p_fopen("corr.fso", "w");
  write_u32_fs(out, FS_FAMILY);
  write_u32_fs(out, FSO_GENERIC);
  f->write(f, out);
  p_fclose(out);
  f->release(f, 0);
  return 0;
}

// The compiled mapping "map.zip" (and "map.bin") from mapping lines, then
// "corr.fso" from the words; 0 or the failing tool's result.
template <typename Words>
inline int make_speller_core(const std::string& pairs, const Words& words) {
  put("pairs", pairs);
  int rc = run(_generalize, {"_generalize", "-gmap"}, "pairs", "map.bin");
  if (rc == 0) rc = run(_generalize, {"_generalize", "-fszip"}, "map.bin", "map.zip");
  if (rc != 0) return rc;
  std::string list;
  for (const auto& w : words) list += std::string(w) + "\n";
  return make_correction(list);
}

}  // namespace speller_kit

#endif  // PM_SPELLER_KIT_H
