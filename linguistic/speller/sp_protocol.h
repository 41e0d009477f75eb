/*
** The interactive speller line protocol: a client writes lines to the
** standard input of the calling thread and reads answers from an output
** stream. Checking lines lists the words the SPELLER does not accept,
** suggestion lines ask for corrections of a word at given offsets, and '@',
** '!' and '*' lines manage the user dictionaries, the ignore list and the
** dictionary itself.
*/
#ifndef PM_SP_PROTOCOL_H
#define PM_SP_PROTOCOL_H

#include <stdint.h>

#include "speller.h"

#ifdef __cplusplus
extern "C" {
#endif

#define SP_PROTOCOL_HEADER "# PELMSPELL 97 VERSION 1.0\n\n"

/* An unknown word of a line: its text and its first and last byte offset
** (both inclusive; 100000000 while unset). */
typedef struct unknown_word {
  uint32_t flag;
  uint32_t first;
  uint32_t last;
  dstr* text;
} unknown_word;

typedef struct unknown_word_list {
  uint32_t count;
  uint32_t capacity;
  unknown_word* words;
} unknown_word_list;

/* Appends a copy of the record; the new count. */
uint32_t append_word_record(unknown_word_list* list, const unknown_word* record);
/* Releases every record and empties the list. */
void clear_word_list(unknown_word_list* list);

/* Runs until the end of in; *speller then holds the current SPELLER. */
void speller_pipe_loop(vstream* out, vstream* in, SPELLER** speller);
uint32_t check_line_words(unknown_word_list* list, dstr* line, SPELLER* s, token_state* token, unknown_word* word,
                          uint32_t tex);
/* The suggestions one after another, each ended by a 0 byte, offsets[i]
** where suggestion i starts. */
uint32_t suggest_in_line(dstr* texts, uint32_t* offsets, dstr* line, uint32_t first, uint32_t last, SPELLER* s);

#ifdef __cplusplus
}
#endif
#endif /* PM_SP_PROTOCOL_H */
