/*
** The speller's output record and its double comparison: the caller owns
** the record, and only these functions allocate, grow and free its array,
** so that the array always comes from the library's own heap.
*/
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "vqpm_speller.h"

/* See vqpm_speller.h. */
extern "C" int vqpm_speller_output_init(vqpm_speller_output* output) {
  if (!output) return -202;
  output->results = nullptr;
  output->count = 0;
  output->capacity = 0;
  return 0;
}

/* See vqpm_speller.h. */
extern "C" int vqpm_speller_output_prepare(vqpm_speller_output* output, uint32_t n) {
  if (!output) return -202;
  if (n > VQPM_SPELLER_OUTPUT_MAX) n = VQPM_SPELLER_OUTPUT_MAX;
  if (n == 0) return -202;
  output->count = 0;
  if (n > output->capacity) {
    void* grown = realloc(output->results, (size_t)n * sizeof(vqpm_speller_result));
    if (!grown) return -100;
    output->results = (vqpm_speller_result*)grown;
    output->capacity = n;
  }
  memset(output->results, 0, (size_t)output->capacity * sizeof(vqpm_speller_result));
  return 0;
}

/* See vqpm_speller.h. */
extern "C" int vqpm_speller_output_free(vqpm_speller_output* output) {
  if (!output) return 0;
  output->count = 0;
  free(output->results);
  output->results = nullptr;
  output->capacity = 0;
  return 0;
}

/* See vqpm_speller.h. Each rounded value becomes an int before the
** subtraction. */
extern "C" int vqpm_dblcmp_todp(double a, double b, int n) {
  if (n > 0) {
    double p = pow(10.0, n);
    return (int)floor(p * b + 0.5) - (int)floor(p * a + 0.5);
  }
  return (int)(floor(b + 0.5) - floor(a + 0.5));
}
