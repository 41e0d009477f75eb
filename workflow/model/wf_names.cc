/*
** The slots of a job's names (wf_names.h): a table of spellings read
** without a lock, and under the mutex the folded names that give a new
** spelling its slot.
*/
#include "wf_names.h"

#include <string.h>

namespace {

const char* const k_reserved[WE_SLOT_RESERVED] = {"__START_TIME",    "__START_TIX", "__END_TIME", "__ELAPSED",
                                                  "__PLUGIN_LOADED", "__ERRORMSG",  "__WARNING",  "__SUMMARY"};

constexpr size_t k_first_size = 64;

}  // namespace

WENames::WENames() {
  tables_.push_back(std::make_unique<Table>(k_first_size));
  table_.store(tables_.back().get(), std::memory_order_release);
  for (const char* name : k_reserved) slot(name);
}

WENames::~WENames() = default;

const char* WENames::reservedName(uint32_t slot) { return slot < WE_SLOT_RESERVED ? k_reserved[slot] : nullptr; }

size_t WENames::count() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return first_.size();
}

uint64_t WENames::hashOf(const char* text, size_t length) {
  /* eight bytes a step: a run looks up every input name its plug-in asks
  ** for, and a byte a step was the cost of the look-up */
  uint64_t h = 0x9e3779b97f4a7c15ull ^ length;
  size_t i = 0;
  for (; i + 8 <= length; i += 8) {
    uint64_t word;
    memcpy(&word, text + i, 8);
    h = (h ^ word) * 0xff51afd7ed558ccdull;
    h ^= h >> 32;
  }
  uint64_t tail = 0;
  if (i < length) memcpy(&tail, text + i, length - i);
  h = (h ^ tail) * 0xc4ceb9fe1a85ec53ull;
  return h ^ (h >> 29);
}

const WENames::Spelling* WENames::probe(const Table* table, uint64_t hash, const char* text, size_t length) {
  for (size_t at = (size_t)hash & table->mask;; at = (at + 1) & table->mask) {
    const Spelling* s = table->cells[at].load(std::memory_order_acquire);
    if (s == nullptr) return nullptr;
    if (s->hash == hash && s->text.size() == length && memcmp(s->text.data(), text, length) == 0) return s;
  }
}

uint32_t WENames::find(const char* text, size_t length) const {
  if (text == nullptr) text = "", length = 0;
  const Spelling* s = probe(table_.load(std::memory_order_acquire), hashOf(text, length), text, length);
  return s != nullptr ? s->slot : kNone;
}

void WENames::place(const Spelling* spelling) {
  Table* table = table_.load(std::memory_order_relaxed);
  if ((table->used + 1) * 2 > table->mask + 1) {
    /* a larger table, filled before it is published; readers of the old
    ** one still find every spelling it had */
    auto larger = std::make_unique<Table>((table->mask + 1) * 2);
    for (size_t i = 0; i <= table->mask; i++) {
      const Spelling* s = table->cells[i].load(std::memory_order_relaxed);
      if (s == nullptr) continue;
      size_t at = (size_t)s->hash & larger->mask;
      while (larger->cells[at].load(std::memory_order_relaxed) != nullptr) at = (at + 1) & larger->mask;
      larger->cells[at].store(s, std::memory_order_relaxed);
      larger->used++;
    }
    table = larger.get();
    tables_.push_back(std::move(larger));
    table_.store(table, std::memory_order_release);
  }
  size_t at = (size_t)spelling->hash & table->mask;
  while (table->cells[at].load(std::memory_order_relaxed) != nullptr) at = (at + 1) & table->mask;
  table->cells[at].store(spelling, std::memory_order_release);
  table->used++;
}

uint32_t WENames::slot(const char* text, size_t length) {
  if (text == nullptr) text = "", length = 0;
  uint64_t hash = hashOf(text, length);
  if (const Spelling* s = probe(table_.load(std::memory_order_acquire), hash, text, length)) return s->slot;
  std::lock_guard<std::mutex> hold(mutex_);
  if (const Spelling* s = probe(table_.load(std::memory_order_relaxed), hash, text, length)) return s->slot;
  /* a new spelling: folded once, to find a name it spells otherwise (the
  ** comparison of texts stops at a NUL, as VqbString's does) */
  std::string spelled(text, length);
  uint64_t folded = VqbString::foldHash(spelled.c_str());
  uint32_t found = kNone;
  auto range = byFold_.equal_range(folded);
  for (auto it = range.first; it != range.second && found == kNone; ++it)
    if (VqbString::foldCompare(first_[it->second].c_str(), spelled.c_str()) == 0) found = it->second;
  if (found == kNone) {
    found = (uint32_t)first_.size();
    first_.push_back(spelled);
    byFold_.emplace(folded, found);
  }
  spellings_.push_back(std::make_unique<Spelling>(Spelling{hash, found, std::move(spelled)}));
  place(spellings_.back().get());
  return found;
}
