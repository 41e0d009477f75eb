/*
** Chop results and analysed word lists: the pieces of a chopped value and
** the operations that rebuild text from them, remove, extract and sort
** words; the word lists of the morphological analyzer with their category
** item lists; and the vocabulary hits the analyzer keeps in its arena.
**
** A chop result's three lists tile the chopped value: every byte position
** (suppressed pieces counted) is covered by exactly one piece. The text
** field holds the words and separators only; operations that rebuild text
** work from the pieces. Pieces come from a block pool and go back to it;
** the lists' release function gives a piece back to its pool.
**
** Tested by chop_result_test.cc.
*/
#include <assert.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "vqi_chop.h"
#include "vqi_rc.h"
#include "vqi_util.h"
#include "vqi_vocab.h"

/* ---- pieces ----------------------------------------------------------------- */

int vqi_chop_piece_create(vq_session* h, vq_pool* pool, vq_chop_piece** out, uint32_t start) {
  (void)h;
  *out = NULL;
  if (!pool) return VQ_E_ARG;
  vq_chop_piece* piece = (vq_chop_piece*)vqi_pool_alloc(pool);
  if (!piece) return VQ_E_MEMORY;
  piece->text[0] = 0;
  piece->start = start;
  piece->length = 0;
  piece->char_count = 0;
  piece->pool = pool;
  piece->block = piece;
  *out = piece;
  return 0;
}

int vqi_chop_piece_copy(vq_session* h, const vq_chop_piece* piece, vq_chop_piece** out) {
  int rc = vqi_chop_piece_create(h, piece->pool, out, piece->start);
  if (rc < 0) return rc;
  /* The bytes up to the terminator or the length, whichever reaches
  ** further (a text may hold zero bytes); the rest of the field is unused. */
  size_t used = strnlen(piece->text, sizeof piece->text - 1);
  if (piece->length > used)
    used = piece->length < sizeof piece->text ? piece->length : sizeof piece->text - 1;
  memcpy((*out)->text, piece->text, used + 1);
  (*out)->length = piece->length;
  (*out)->char_count = piece->char_count;
  return 0;
}

void vqi_chop_piece_release(vq_chop_piece* piece) {
  if (piece) vqi_pool_free(piece->pool, piece->block);
}

/* The release function of the piece lists. */
static void piece_release_fn(void* element) { vqi_chop_piece_release((vq_chop_piece*)element); }

/* ---- results ------------------------------------------------------------------ */

/* Empties the text and makes the three lists on the handle's 8192-byte
** list pool. Whatever the result held before is forgotten, not freed. */
int vqi_chop_result_init(vq_session* h, vq_chop_result* result) {
  result->text[0] = 0;
  vq_ptrarray* lists[3] = {&result->words, &result->separators, &result->suppressed};
  for (int i = 0; i < 3; i++) memset(lists[i], 0, sizeof *lists[i]);
  for (int i = 0; i < 3; i++) {
    int rc = vqi_ptrarray_init_pooled(h ? h->pool_8192 : NULL, lists[i]);
    if (rc < 0) {
      for (int k = 0; k < i; k++) vqi_ptrarray_destroy(lists[k]);
      return rc;
    }
    vqi_ptrarray_free_fn_set(lists[i], piece_release_fn);
  }
  return 0;
}

/* Gives every piece back to its pool and releases the lists' storage; the
** result may be freed again or initialised again. */
void vqi_chop_result_free(vq_chop_result* result) {
  if (!result) return;
  vqi_ptrarray_destroy(&result->words);
  vqi_ptrarray_destroy(&result->separators);
  vqi_ptrarray_destroy(&result->suppressed);
}

int vqi_chop_result_copy(vq_session* h, const vq_chop_result* source, vq_chop_result* destination) {
  int rc = vqi_chop_result_init(h, destination);
  if (rc < 0) return rc;
  memcpy(destination->text, source->text, sizeof source->text);
  const vq_ptrarray* from[3] = {&source->words, &source->separators, &source->suppressed};
  vq_ptrarray* to[3] = {&destination->words, &destination->separators, &destination->suppressed};
  for (int l = 0; l < 3 && rc >= 0; l++) {
    for (int32_t i = 0; i < vqi_ptrarray_count(from[l]) && rc >= 0; i++) {
      vq_chop_piece* copy = NULL;
      rc = vqi_chop_piece_copy(h, vqi_chop_pieces_get(from[l], i), &copy);
      if (rc >= 0 && (rc = vqi_ptrarray_append(to[l], copy)) < 0) vqi_chop_piece_release(copy);
    }
  }
  if (rc < 0) vqi_chop_result_free(destination);
  return rc;
}

/* Copies word index into text (VQ_CHOP_PIECE_TEXT_SIZE bytes); -800. */
int vqi_chop_result_word_get(vq_session* h, const vq_chop_result* result, int32_t index,
                             char* text) {
  (void)h;
  if (index < 0 || index >= vqi_ptrarray_count(&result->words)) return VQ_E_RANGE;
  vqi_strlcpy(text, vqi_chop_pieces_get(&result->words, index)->text, VQ_CHOP_PIECE_TEXT_SIZE);
  return 0;
}

/* Appends piece text to out (VQ_CHOP_TEXT_BUFFER bytes) at *p, bounded. */
static void out_append(char* out, uint32_t* p, const vq_chop_piece* piece) {
  uint32_t n = piece->length;
  if (*p + n > VQ_CHOP_TEXT_MAX) n = VQ_CHOP_TEXT_MAX - *p;
  memcpy(out + *p, piece->text, n);
  *p += n;
  out[*p] = 0;
}

/* The first piece of list whose start is at least start (the count when
** none is): a list's pieces lie in position order, so those at or after
** a position follow one another from there. */
static int32_t pieces_from(const vq_ptrarray* list, uint32_t start) {
  int32_t low = 0, high = vqi_ptrarray_count(list);
  while (low < high) {
    int32_t mid = low + (high - low) / 2;
    if (vqi_chop_pieces_get(list, mid)->start < start) low = mid + 1;
    else high = mid;
  }
  return low;
}

/* Appends the words first..end-1 with the separators between them. */
static void substring_append(char* text, uint32_t* p, const vq_chop_result* result, int32_t first,
                             int32_t end) {
  if (first < 0) first = 0;
  if (first >= end) return;
  int32_t words = vqi_ptrarray_count(&result->words);
  int32_t seps = vqi_ptrarray_count(&result->separators);
  int32_t sups = vqi_ptrarray_count(&result->suppressed);
  uint32_t position = 0;
  for (int32_t i = first; i < end && i < words; i++) {
    const vq_chop_piece* w = vqi_chop_pieces_get(&result->words, i);
    uint32_t sep_sum = 0, sup_sum = 0;
    if (i == first) {
      position = w->start;
    } else if (position < w->start) {
      for (int32_t k = pieces_from(&result->separators, position); k < seps; k++) {
        const vq_chop_piece* s = vqi_chop_pieces_get(&result->separators, k);
        if (s->start > w->start) break;
        out_append(text, p, s);
        sep_sum += s->length;
      }
      for (int32_t k = pieces_from(&result->suppressed, position); k < sups; k++) {
        const vq_chop_piece* s = vqi_chop_pieces_get(&result->suppressed, k);
        if (s->start > w->start) break;
        sup_sum += s->length;
      }
    }
    out_append(text, p, w);
    position += w->length + sep_sum + sup_sum;
  }
}

/* The words first..end-1 with the separators between them (suppressed
** pieces left out) into text (VQ_CHOP_TEXT_BUFFER bytes). 0. */
int vqi_chop_result_substring_get(char* text, const vq_chop_result* result, int32_t first,
                                  int32_t end) {
  text[0] = 0;
  uint32_t p = 0;
  substring_append(text, &p, result, first, end);
  return 0;
}

/* All words with the separators between them; mode 1 adds a separator at
** position 0 first; any mode but 0 a separator after the last word. */
int vqi_chop_result_string_get(char* text, const vq_chop_result* result, int32_t mode) {
  text[0] = 0;
  uint32_t p = 0;
  int32_t seps = vqi_ptrarray_count(&result->separators);
  int32_t words = vqi_ptrarray_count(&result->words);
  if (mode == 1 && seps > 0) {
    const vq_chop_piece* s = vqi_chop_pieces_get(&result->separators, 0);
    if (s->start == 0) out_append(text, &p, s);
  }
  substring_append(text, &p, result, 0, words);
  if (mode != 0 && seps > 0 && words > 0) {
    const vq_chop_piece* s = vqi_chop_pieces_get(&result->separators, seps - 1);
    const vq_chop_piece* w = vqi_chop_pieces_get(&result->words, words - 1);
    if (s->start > w->start) out_append(text, &p, s);
  }
  return 0;
}

/* The whole chopped value, suppressed pieces included. 0. */
int vqi_chop_result_full_string_get(char* text, const vq_chop_result* result) {
  text[0] = 0;
  uint32_t p = 0, position = 0;
  int32_t cursor[3] = {0, 0, 0};
  const vq_ptrarray* lists[3] = {&result->words, &result->separators, &result->suppressed};
  for (;;) {
    const vq_chop_piece* next = NULL;
    for (int l = 0; l < 3 && !next; l++) {
      const vq_chop_piece* c = vqi_chop_pieces_get(lists[l], cursor[l]);
      if (c && c->start == position) {
        next = c;
        cursor[l]++;
      }
    }
    if (!next || next->length == 0) break;
    out_append(text, &p, next);
    position += next->length;
  }
  return 0;
}

/* Removes word index and closes the gap in the positions; the text field
** stays. -800 out of range. */
int vqi_chop_result_word_remove(vq_session* h, vq_chop_result* result, int32_t index) {
  (void)h;
  int32_t words = vqi_ptrarray_count(&result->words);
  if (index < 0 || index >= words) return VQ_E_RANGE;
  vq_chop_piece* gone = vqi_chop_pieces_get(&result->words, index);
  uint32_t s = gone->start, length = gone->length;
  for (int32_t i = index + 1; i < words; i++) vqi_chop_pieces_get(&result->words, i)->start -= length;
  vq_ptrarray* others[2] = {&result->separators, &result->suppressed};
  for (int l = 0; l < 2; l++)
    for (int32_t i = 0; i < vqi_ptrarray_count(others[l]); i++) {
      vq_chop_piece* piece = vqi_chop_pieces_get(others[l], i);
      if (piece->start > s) piece->start -= length;
    }
  vqi_ptrarray_remove(&result->words, gone);
  vqi_chop_piece_release(gone);
  return 0;
}

/* One piece of a merged walk: the piece and its list (0 words, 1
** separators, 2 suppressed). */
typedef struct tagged_piece {
  vq_chop_piece* piece;
  int list;
} tagged_piece;

/* The pieces of the three lists in position order (words before
** separators before suppressed pieces at one position) into a heap array. */
static int pieces_merge(const vq_chop_result* result, tagged_piece** out, int32_t* count) {
  *out = NULL;
  *count = 0;
  const vq_ptrarray* lists[3] = {&result->words, &result->separators, &result->suppressed};
  int32_t total = 0;
  for (int l = 0; l < 3; l++) total += vqi_ptrarray_count(lists[l]);
  if (total == 0) return 0;
  tagged_piece* seq = (tagged_piece*)malloc((size_t)total * sizeof *seq);
  if (!seq) return VQ_E_MEMORY;
  int32_t cursor[3] = {0, 0, 0};
  for (int32_t k = 0; k < total; k++) {
    int best = -1;
    for (int l = 0; l < 3; l++) {
      const vq_chop_piece* c = vqi_chop_pieces_get(lists[l], cursor[l]);
      if (!c) continue;
      if (best < 0 || c->start < vqi_chop_pieces_get(lists[best], cursor[best])->start) best = l;
    }
    seq[k].piece = vqi_chop_pieces_get(lists[best], cursor[best]++);
    seq[k].list = best;
  }
  *out = seq;
  *count = total;
  return 0;
}

/*
** A new result in destination holding words first..last with every
** separator and suppressed piece whose start lies in their range (the
** piece right after the last word included), positions re-based to the
** first word. The text is rebuilt from the copied words and separators.
** -800 unless 0 <= first <= last < word count.
*/
int vqi_chop_result_extract(vq_session* h, const vq_chop_result* source, int32_t first,
                            int32_t last, vq_chop_result* destination) {
  int32_t words = vqi_ptrarray_count(&source->words);
  if (first < 0 || first > last || last >= words) return VQ_E_RANGE;
  int rc = vqi_chop_result_init(h, destination);
  if (rc < 0) return rc;
  uint32_t s = vqi_chop_pieces_get(&source->words, first)->start;
  const vq_chop_piece* lw = vqi_chop_pieces_get(&source->words, last);
  uint32_t e = lw->start + lw->length;
  for (int32_t i = first; i <= last && rc >= 0; i++) {
    vq_chop_piece* copy = NULL;
    rc = vqi_chop_piece_copy(h, vqi_chop_pieces_get(&source->words, i), &copy);
    if (rc >= 0) {
      copy->start -= s;
      if ((rc = vqi_ptrarray_append(&destination->words, copy)) < 0) vqi_chop_piece_release(copy);
    }
  }
  const vq_ptrarray* from[2] = {&source->separators, &source->suppressed};
  vq_ptrarray* to[2] = {&destination->separators, &destination->suppressed};
  for (int l = 0; l < 2 && rc >= 0; l++) {
    for (int32_t i = pieces_from(from[l], s); i < vqi_ptrarray_count(from[l]) && rc >= 0; i++) {
      const vq_chop_piece* piece = vqi_chop_pieces_get(from[l], i);
      if (piece->start > e) break;
      vq_chop_piece* copy = NULL;
      rc = vqi_chop_piece_copy(h, piece, &copy);
      if (rc >= 0) {
        copy->start -= s;
        if ((rc = vqi_ptrarray_append(to[l], copy)) < 0) vqi_chop_piece_release(copy);
      }
    }
  }
  if (rc >= 0) {
    /* The words and separators in position order, a word first at a tie
    ** (the order of pieces_merge without the suppressed pieces). */
    uint32_t p = 0;
    destination->text[0] = 0;
    int32_t nw = vqi_ptrarray_count(&destination->words);
    int32_t ns = vqi_ptrarray_count(&destination->separators);
    for (int32_t a = 0, b = 0; a < nw || b < ns;) {
      const vq_chop_piece* w = a < nw ? vqi_chop_pieces_get(&destination->words, a) : NULL;
      const vq_chop_piece* sep = b < ns ? vqi_chop_pieces_get(&destination->separators, b) : NULL;
      if (w && (!sep || w->start <= sep->start)) {
        out_append(destination->text, &p, w);
        a++;
      } else {
        out_append(destination->text, &p, sep);
        b++;
      }
    }
  }
  if (rc < 0) vqi_chop_result_free(destination);
  return rc;
}

/*
** Puts the word texts into ascending byte order in place: the word places
** keep their positions among the separators and suppressed pieces; every
** piece then gets the running position as its start and the text field is
** rebuilt. -603 (nothing changed) for a piece at 1025 or later; -600.
*/
int vqi_chop_result_words_sort(vq_session* h, vq_chop_result* result) {
  (void)h;
  const vq_ptrarray* lists[3] = {&result->words, &result->separators, &result->suppressed};
  for (int l = 0; l < 3; l++)
    for (int32_t i = 0; i < vqi_ptrarray_count(lists[l]); i++)
      if (vqi_chop_pieces_get(lists[l], i)->start >= VQ_CHOP_TEXT_BUFFER) return VQ_E_STATE;
  tagged_piece* seq = NULL;
  int32_t count = 0;
  int rc = pieces_merge(result, &seq, &count);
  if (rc < 0) return rc;
  if (count == 0) return 0;
  std::vector<vq_chop_piece*> words;
  words.reserve((size_t)vqi_ptrarray_count(&result->words));
  for (int32_t k = 0; k < count; k++)
    if (seq[k].list == 0) words.push_back(seq[k].piece);
  std::stable_sort(words.begin(), words.end(), [](const vq_chop_piece* a, const vq_chop_piece* b) {
    return strcmp(a->text, b->text) < 0;
  });
  size_t next_word = 0;
  for (int32_t k = 0; k < count; k++)
    if (seq[k].list == 0) seq[k].piece = words[next_word++];
  for (int l = 0; l < 3; l++) ((vq_ptrarray*)lists[l])->count = 0;
  uint32_t position = 0, p = 0;
  result->text[0] = 0;
  for (int32_t k = 0; k < count; k++) {
    vq_chop_piece* piece = seq[k].piece;
    piece->start = position;
    position += piece->length;
    vq_ptrarray* list = (vq_ptrarray*)lists[seq[k].list];
    list->items[list->count++] = piece; /* room: the list held it before */
    if (seq[k].list != 2) out_append(result->text, &p, piece);
  }
  free(seq);
  return 0;
}

/* ---- category items ------------------------------------------------------------- */

void vqi_cat_likelihood_set(vq_category* category, uint32_t likelihood, vq_cat_likelihood* item) {
  item->category = category;
  item->likelihood = likelihood;
}

uint32_t vqi_cat_likelihood_get(const vq_cat_likelihood* item, uint32_t* likelihood) {
  if (likelihood) *likelihood = item->likelihood;
  return item->likelihood;
}

/* The destination takes the likelihood and, with own_category, a copy of
** the category record (-600), else the same record. */
int vqi_cat_likelihood_copy(vq_session* h, const vq_cat_likelihood* source,
                            vq_cat_likelihood* destination, uint32_t own_category) {
  destination->likelihood = source->likelihood;
  destination->category = source->category;
  if (own_category && source->category) {
    vq_category* copy = (vq_category*)malloc(sizeof *copy);
    if (!copy) {
      destination->category = NULL;
      return VQ_E_MEMORY;
    }
    int rc = vqi_category_copy(h, source->category, copy);
    if (rc < 0) {
      free(copy);
      destination->category = NULL;
      return rc;
    }
    destination->category = copy;
  }
  return 0;
}

/* Frees an owned category record; the item is emptied. 0. */
int vqi_cat_likelihood_free(vq_session* h, vq_cat_likelihood* item) {
  (void)h;
  if (!item) return 0;
  free(item->category);
  item->category = NULL;
  item->likelihood = 0;
  return 0;
}

/* The release function of heap item lists: frees an element when given. */
static void item_free_fn(void* element) { free(element); }

int vqi_cat_item_list_init(vq_pool* pool, vq_cat_item_list* list) {
  memset(list, 0, sizeof *list);
  int rc = vqi_ptrarray_init_pooled(pool, list);
  if (rc < 0) return rc;
  vqi_ptrarray_free_fn_set(list, item_free_fn);
  return 0;
}

/* A list record from the arena (its items are the arena's too: the list
** frees nothing) or the heap (its release frees heap items). */
int vqi_cat_item_list_create(vq_session* h, vq_arena* arena, vq_cat_item_list** out) {
  *out = NULL;
  vq_cat_item_list* list = NULL;
  if (arena) {
    int rc = 0;
    list = (vq_cat_item_list*)vqi_arena_alloc(arena, sizeof *list, &rc);
    if (!list) return rc < 0 ? rc : VQ_E_MEMORY;
  } else {
    list = (vq_cat_item_list*)malloc(sizeof *list);
    if (!list) return VQ_E_MEMORY;
  }
  int rc = vqi_cat_item_list_init(h ? h->pool_160 : NULL, list);
  if (rc < 0) {
    if (!arena) free(list);
    return rc;
  }
  if (arena) vqi_ptrarray_free_fn_set(list, vqi_noop_free);
  *out = list;
  return 0;
}

/* ---- word lists --------------------------------------------------------------------- */

int vqi_word_list_create(vq_session* h, vq_arena* arena, vq_word_list** out) {
  *out = NULL;
  vq_word_list* list = NULL;
  vq_word_block* block = NULL;
  if (arena) {
    int rc = 0;
    list = (vq_word_list*)vqi_arena_alloc(arena, sizeof *list, &rc);
    if (list) block = (vq_word_block*)vqi_arena_alloc(arena, sizeof *block, &rc);
    if (!list || !block) return rc < 0 ? rc : VQ_E_MEMORY;
  } else {
    list = (vq_word_list*)malloc(sizeof *list);
    block = (vq_word_block*)malloc(sizeof *block);
    if (!list || !block) {
      free(list);
      free(block);
      return VQ_E_MEMORY;
    }
  }
  memset(block, 0, sizeof *block);
  block->arena = arena;
  memset(&list->list, 0, sizeof list->list);
  int rc = vqi_ptrarray_init_pooled(h ? h->pool_160 : NULL, &list->list);
  if (rc < 0) {
    if (!arena) {
      free(list);
      free(block);
    }
    return rc;
  }
  vqi_ptrarray_free_fn_set(&list->list, vqi_noop_free);
  list->block = block;
  *out = list;
  return 0;
}

/* Adds a word: a copy of text (none: no text kept) and its item list. -601
** beyond 128 words, -600. */
int vqi_word_list_word_add(vq_session* h, vq_word_list* list, const char* text,
                           vq_cat_item_list* items) {
  (void)h;
  int32_t n = vqi_ptrarray_count(&list->list);
  if (n >= VQ_WORD_LIST_MAX) return VQ_E_DEPTH;
  char* copy = NULL;
  if (text) {
    size_t length = strlen(text) + 1;
    if (list->block->arena) {
      int rc = 0;
      copy = (char*)vqi_arena_alloc(list->block->arena, length, &rc);
      if (!copy) return rc < 0 ? rc : VQ_E_MEMORY;
      memcpy(copy, text, length);
    } else if (!(copy = vqi_strdup(text))) {
      return VQ_E_MEMORY;
    }
  }
  int rc = vqi_ptrarray_append(&list->list, items);
  if (rc < 0) {
    if (!list->block->arena) free(copy);
    return rc;
  }
  list->block->texts[n] = copy;
  return 0;
}

int32_t vqi_word_list_count(const vq_word_list* list) {
  return list ? vqi_ptrarray_count(&list->list) : 0;
}

vq_cat_item_list* vqi_word_list_items_get(const vq_word_list* list, int32_t word) {
  return list ? (vq_cat_item_list*)vqi_ptrarray_get(&list->list, word) : NULL;
}

const char* vqi_word_list_text_get(const vq_word_list* list, int32_t word) {
  if (!list || word < 0 || word >= vqi_ptrarray_count(&list->list)) return NULL;
  return list->block->texts[word];
}

int vqi_word_list_cat_count_get(vq_session* h, const vq_word_list* list, int32_t word,
                                int32_t* count) {
  (void)h;
  *count = 0;
  const vq_cat_item_list* items = vqi_word_list_items_get(list, word);
  if (word < 0 || word >= vqi_word_list_count(list)) return VQ_E_RANGE;
  *count = items ? vqi_cat_item_list_count(items) : 0;
  return 0;
}

int vqi_word_list_cat_get(vq_session* h, const vq_word_list* list, int32_t word, int32_t item,
                          vq_cat_likelihood** out) {
  (void)h;
  *out = NULL;
  if (word < 0 || word >= vqi_word_list_count(list)) return VQ_E_RANGE;
  const vq_cat_item_list* items = vqi_word_list_items_get(list, word);
  if (!items || item < 0 || item >= vqi_cat_item_list_count(items)) return VQ_E_RANGE;
  *out = vqi_cat_item_list_get(items, item);
  return 0;
}

vq_cat_likelihood* vqi_word_list_cat_find_by_id(const vq_word_list* list, int32_t word,
                                                uint32_t category_id) {
  const vq_cat_item_list* items = vqi_word_list_items_get(list, word);
  for (int32_t i = 0; items && i < vqi_cat_item_list_count(items); i++) {
    vq_cat_likelihood* item = vqi_cat_item_list_get(items, i);
    if (item && item->category && item->category->id == category_id) return item;
  }
  return NULL;
}

/* A deep copy in the arena or on the heap; with own_categories every item
** owns a copy of its category record. On failure nothing is handed out. */
int vqi_word_list_copy(vq_session* h, vq_arena* arena, const vq_word_list* source,
                       vq_word_list** out, uint32_t own_categories) {
  *out = NULL;
  vq_word_list* list = NULL;
  int rc = vqi_word_list_create(h, arena, &list);
  if (rc < 0) return rc;
  for (int32_t w = 0; rc >= 0 && w < vqi_word_list_count(source); w++) {
    vq_cat_item_list* items = NULL;
    rc = vqi_cat_item_list_create(h, arena, &items);
    if (rc < 0) break;
    const vq_cat_item_list* from = vqi_word_list_items_get(source, w);
    for (int32_t i = 0; rc >= 0 && from && i < vqi_cat_item_list_count(from); i++) {
      vq_cat_likelihood* item = NULL;
      if (arena) {
        item = (vq_cat_likelihood*)vqi_arena_alloc(arena, sizeof *item, &rc);
      } else {
        item = (vq_cat_likelihood*)malloc(sizeof *item);
        if (!item) rc = VQ_E_MEMORY;
      }
      if (!item) break;
      memset(item, 0, sizeof *item);
      const vq_cat_likelihood* src = vqi_cat_item_list_get(from, i);
      if (src) rc = vqi_cat_likelihood_copy(h, src, item, own_categories);
      if (rc >= 0) rc = vqi_cat_item_list_append(items, item);
      if (rc < 0 && !arena) {
        if (own_categories) free(item->category);
        free(item);
      }
    }
    if (rc >= 0) rc = vqi_word_list_word_add(h, list, vqi_word_list_text_get(source, w), items);
    if (rc < 0) {
      for (int32_t i = 0; !arena && i < vqi_cat_item_list_count(items); i++) {
        vq_cat_likelihood* item = vqi_cat_item_list_get(items, i);
        if (own_categories && item) free(item->category);
      }
      vqi_ptrarray_destroy(items);
      if (!arena) free(items);
    }
  }
  if (rc < 0) {
    vqi_word_list_free(h, list, own_categories);
    return rc;
  }
  *out = list;
  return 0;
}

/* Releases the storage of every word's item list and of the list; nothing
** of the arena is freed. */
void vqi_word_list_clear(vq_word_list* list) {
  if (!list) return;
  for (int32_t w = 0; w < vqi_ptrarray_count(&list->list); w++) {
    vq_cat_item_list* items = vqi_word_list_items_get(list, w);
    if (items) {
      vqi_ptrarray_free_fn_set(items, vqi_noop_free);
      vqi_ptrarray_destroy(items);
    }
  }
  vqi_ptrarray_destroy(&list->list);
}

/* Frees a list: an arena list is cleared; a heap list frees its items
** (their category records too with drop_categories), texts, item lists,
** block and record. 0. */
int vqi_word_list_free(vq_session* h, vq_word_list* list, uint32_t drop_categories) {
  (void)h;
  if (!list) return 0;
  if (list->block && list->block->arena) {
    vqi_word_list_clear(list);
    return 0;
  }
  for (int32_t w = 0; w < vqi_ptrarray_count(&list->list); w++) {
    vq_cat_item_list* items = vqi_word_list_items_get(list, w);
    if (items) {
      for (int32_t i = 0; i < vqi_cat_item_list_count(items); i++) {
        vq_cat_likelihood* item = vqi_cat_item_list_get(items, i);
        if (!item) continue;
        if (drop_categories) free(item->category);
        free(item);
      }
      vqi_ptrarray_free_fn_set(items, vqi_noop_free);
      vqi_ptrarray_destroy(items);
      free(items);
    }
    if (list->block) free(list->block->texts[w]);
  }
  vqi_ptrarray_destroy(&list->list);
  free(list->block);
  free(list);
  return 0;
}

/* ---- vocabulary hits -------------------------------------------------------------------- */

/* A hit in the arena: the word (at most 256 bytes) and one item per pair,
** sharing the pairs' category records. */
int vqi_vocab_hit_create(vq_session* h, vq_arena* arena, const vq_vocab_entry_info* entry,
                         vq_vocab_hit** out) {
  *out = NULL;
  if (!arena || !entry) return VQ_E_ARG;
  int rc = 0;
  vq_vocab_hit* hit = (vq_vocab_hit*)vqi_arena_alloc(arena, sizeof *hit, &rc);
  if (!hit) return rc < 0 ? rc : VQ_E_MEMORY;
  vqi_utf8_copy(hit->word, entry->word ? entry->word : "", sizeof hit->word);
  rc = vqi_cat_item_list_init(h ? h->pool_160 : NULL, &hit->cats);
  if (rc < 0) return rc;
  vqi_ptrarray_free_fn_set(&hit->cats, vqi_noop_free);
  for (uint32_t i = 0; i < entry->pair_count && i < VQ_VOCAB_PAIRS_MAX; i++) {
    vq_cat_likelihood* item = (vq_cat_likelihood*)vqi_arena_alloc(arena, sizeof *item, &rc);
    if (!item) {
      vqi_ptrarray_destroy(&hit->cats);
      return rc < 0 ? rc : VQ_E_MEMORY;
    }
    *item = entry->pairs[i];
    rc = vqi_cat_item_list_append(&hit->cats, item);
    if (rc < 0) {
      vqi_ptrarray_destroy(&hit->cats);
      return rc;
    }
  }
  *out = hit;
  return 0;
}

void vqi_vocab_hit_release(vq_vocab_hit* hit) {
  if (hit) vqi_ptrarray_destroy(&hit->cats);
}

vq_cat_item_list* vqi_vocab_hit_cats_get(vq_vocab_hit* hit) { return hit ? &hit->cats : NULL; }
