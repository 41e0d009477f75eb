// Fuzzes the memory pool with a sequence of allocations, resizes, writes and
// releases read from the input, beside a model of plain byte vectors (what
// the heap would give): every piece must hold exactly its model's bytes
// (zeroed when made or grown, kept up to the smaller size when resized),
// and pieces alive at the same time never share bytes (the sanitizer sees
// one piece's writes that run into another's or into a released one).
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "basecore.h"

namespace {

constexpr int kSlots = 24;

struct Slot {
  unsigned char* piece = nullptr;
  std::vector<unsigned char> model;
  bool live = false;
};

// The next input byte, 0 past the end.
struct Input {
  const uint8_t* data;
  size_t size, at = 0;
  unsigned next() { return at < size ? data[at++] : 0u; }
  bool more() const { return at < size; }
  // A size: mostly small (the pool's own pieces), sometimes large.
  size_t piece_size() {
    unsigned kind = next(), a = next(), b = next();
    if (kind % 8 == 0) return 8192 + ((a << 8) | b);     // large, or just past the bound
    if (kind % 8 == 1) return 7000 + ((a << 8) | b) % 2000; // around the bound
    return ((a << 8) | b) % 1100;
  }
};

void check(const Slot& s) {
  if (!s.live) return;
  if (!s.model.empty() && memcmp(s.piece, s.model.data(), s.model.size()) != 0) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vqMemPoolParams params{0x20000, 4096};
  vqMemPool* pool = vqMemPoolCreate(&params);
  if (!pool) abort();
  Slot slots[kSlots];
  Input in{data, size};
  while (in.more()) {
    unsigned op = in.next();
    Slot& s = slots[in.next() % kSlots];
    switch (op % 5) {
      case 0:  // allocate (zeroed or not) into a free slot
      case 1: {
        if (s.live) break;
        size_t n = in.piece_size();
        bool zeroed = op % 5 == 0;
        s.piece = static_cast<unsigned char*>(vqmpAlloc(pool, n, zeroed ? 0 : VQMP_UNZEROED));
        if (!s.piece) abort();
        if (zeroed) {
          s.model.assign(n, 0);
        } else {
          s.model.assign(n, 0x3C);
          if (n) memset(s.piece, 0x3C, n);
        }
        s.live = true;
        break;
      }
      case 2: {  // resize
        if (!s.live) break;
        size_t n = in.piece_size();
        unsigned char* moved = static_cast<unsigned char*>(vqmpRealloc(pool, s.piece, n, 0));
        if (!moved) abort();
        s.piece = moved;
        s.model.resize(n, 0);
        break;
      }
      case 3: {  // write a pattern over the whole piece
        if (!s.live) break;
        unsigned char v = (unsigned char)in.next();
        for (size_t i = 0; i < s.model.size(); i++) s.piece[i] = s.model[i] = (unsigned char)(v + i);
        break;
      }
      default:  // release
        if (!s.live) break;
        check(s);
        vqmpRelease(pool, s.piece);
        s.live = false;
        s.model.clear();
        break;
    }
    check(s);
  }
  for (const Slot& s : slots) check(s);
  /* Half of what is left goes back one by one, the rest with the pool. */
  for (int i = 0; i < kSlots; i += 2)
    if (slots[i].live) vqmpRelease(pool, slots[i].piece);
  vqMemPoolDestroy(pool);
  return 0;
}
