// The peer of the tokenizer benchmarks: ICU's word BreakIterator counting
// the word segments of a UTF-8 text, one pass per iteration.
#ifndef BENCH_ICU_WORDS_H
#define BENCH_ICU_WORDS_H

#include <benchmark/benchmark.h>
#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <memory>
#include <string>

namespace vqbench {

inline void icu_word_break(benchmark::State& state, const std::string& seq) {
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(seq);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createWordInstance(icu::Locale::getUS(), status));
  if (U_FAILURE(status)) {
    state.SkipWithError("ICU word iterator unavailable");
    return;
  }
  uint64_t words = 0;
  for (auto _ : state) {
    it->setText(u);
    for (int32_t p = it->first(); p != icu::BreakIterator::DONE; p = it->next())
      if (it->getRuleStatus() != UBRK_WORD_NONE) words++;
  }
  benchmark::DoNotOptimize(words);
  state.SetBytesProcessed(state.iterations() * seq.size());
}

}  // namespace vqbench

#endif  // BENCH_ICU_WORDS_H
