/*
** The interactive speller line protocol over one SPELLER.
*/
#include "sp_protocol.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "p_error.h"
#include "p_track.h"
#include "sp_bundle.h"
#include "sp_tokenizer.h"

namespace {

// Size of the offsets array that speller_pipe_loop allocates once and each suggestion request
// reuses. context_step writes entry 1 even when it keeps a single suggestion, so two entries are
// the least the code needs.
constexpr uint32_t kSuggestionOffsets = 100001;

// Maps a text in place through a 256-entry byte table; a null table changes nothing. An entry of 0
// keeps the byte, so the mapping never puts a terminator into the text, and the length and all
// word offsets stay valid.
void through(dstr* line, const uint8_t* map) {
  if (map == nullptr) return;
  for (uint64_t i = 0; i < line->length; i++) {
    // The cast matters where char is signed: a byte such as 0xE9 would otherwise index before the
    // table.
    uint8_t m = map[(uint8_t)line->text[i]];
    if (m != 0) line->text[i] = (char)m;
  }
}

// A slot below count can still be null, so both tests are needed, and the count test comes first
// to keep the read inside the array.
bool valid_dic(SPELLER* s, uint32_t id) {
  user_dic_list* l = s->user_dics;
  return id < l->count && l->dics[id] != nullptr;
}

// The blank-separated arguments of a "*w" command.
std::vector<std::string> arguments(const char* p) {
  std::vector<std::string> args;
  while (*p) {
    while (*p == ' ' || *p == '\t') p++;
    const char* start = p;
    while (*p && *p != ' ' && *p != '\t') p++;
    // Trailing blanks end in an empty run, which is dropped: "1  foo " gives "1" and "foo".
    if (p > start) args.emplace_back(start, p - start);
  }
  return args;
}

// Text that does not start with a number yields 0, and anything after the digits is ignored: "12x"
// gives 12.
uint32_t number(const std::string& text) { return (uint32_t)strtoul(text.c_str(), nullptr, 10); }

// What lives from one input line to the next in a session. The SPELLER pointer can change on the
// way, because "*d" replaces it, so methods must read s afresh and not keep a copy across
// commands.
struct loop_state {
  vstream* out;
  SPELLER* s;
  // 1 lists unknown words, 2 answers suggestion requests, 3 lists unknown words with their
  // suggestions.
  uint32_t mode = 1;
  // Nonzero makes check_line_words use tex_tokenizer instead of line_tokenizer; suggestion
  // requests do not look at it.
  uint32_t tex = 0;
  uint32_t logging = 0;
  dstr* texts;
  uint32_t* offsets;  // kSuggestionOffsets entries
  unknown_word_list unknown{};
  // Scratch record for check_line_words. Its text is borrowed from the token only while a record
  // is appended, so it is not released at the end of the loop.
  unknown_word word{};
  token_state* token;

  // The suggestions of the word at first..last of line, each written as
  // "%d %d |%s|" with a blank between; their number.
  uint32_t write_suggestions(dstr* line, uint32_t first, uint32_t last) {
    uint32_t n = suggest_in_line(texts, offsets, line, first, last, s);
    bool dot_after = last + 1 < line->length && line->text[last + 1] == '.';
    for (uint32_t i = 0; i < n; i++) {
      const char* t = texts->text + offsets[i];
      size_t len = strlen(t);
      // A suggestion that brings its own dot also replaces the dot in the line. For "ect." with
      // the word at 0..2, "etc." is written as "0 3 |etc.|", while "act" is written as "0 2 |act|"
      // and leaves the dot standing.
      uint32_t end = last + (len > 0 && t[len - 1] == '.' && dot_after ? 1 : 0);
      p_fprintf(out, "%s%d %d |%s|", i > 0 ? " " : "", (int)first, (int)end, t);
    }
    return n;
  }

  // Handles lines of exactly two bytes, so a file command without its argument, such as "*u" or
  // "*w", ends in the default case. Answers go to the thread's standard output, not to out.
  void mode_command(char c) {
    vstream* o = p_stdout();
    switch (c) {
      case 'c': mode = 1; p_fprintf(o, "=>* checking mode\n\n"); break;
      case 's': mode = 2; p_fprintf(o, "=>* suggestion mode\n\n"); break;
      case 'v': mode = 3; p_fprintf(o, "=>* verbose mode (checking and suggest)\n\n"); break;
      case 't': tex = 1; p_fprintf(o, "=>* tex mode\n\n"); break;
      case 'r': tex = 0; p_fprintf(o, "=>* out of tex mode\n\n"); break;
      case 'l': logging = 1; p_fprintf(o, "=>* logs the inputs\n\n"); break;
      case 'h':
        p_fprintf(o, "=>* *c: goes into checking mode (to underline problematic words in which it\n");
        p_fprintf(o, "\t=>* tokenizes)\n");
        p_fprintf(o, "=>* *s: goes into suggestion mode\n");
        p_fprintf(o, "=>* *v: goes into verbose mode (check and suggests)\n");
        p_fprintf(o, "=>* *u FILENAME: loads the list of words in FILENAME as current user dictionary\n");
        p_fprintf(o, "=>* *z FILENAME: saves the words in the current user dictionary in FILENAME\n");
        p_fprintf(o, "=>* *t: goes into tex mode (doesn't check words such as \\sdf for instance)\n");
        p_fprintf(o, "=>* *r: returns from tex mode to normal mode\n");
        p_fprintf(o, "=>* *d FILENAME: replace the current dictionary\n");
        p_fprintf(o, "=>* *h: help\n");
        p_fprintf(o, "=>* @word adds word to the user dictionary");
        p_fprintf(o, "=>* !word adds word to the ignore list\n");
        break;
      default: p_fprintf(o, "=>* unknown command %c\n\n", c); break;
    }
  }

  void user_dic_command(const char* line) {
    vstream* o = out;
    user_dic_list* l = s->user_dics;
    // Skips the one separator after "*w". When the line ends there, name becomes the empty string
    // instead of pointing past the terminator.
    const char* name = line[2] != 0 ? line + 3 : line + 2;
    struct command {
      const char* name;
      int code;
    };
    // Names are compared as prefixes and the first hit wins, so "add_words" must stand before
    // "add". The other way round, "add_words 0 f" would run as "add" with the arguments "words",
    // "0" and "f". A new name that extends an existing one has to go in front of it.
    static const command commands[] = {{"load", 0},     {"add_words", 1},  {"add", 2},   {"set_current", 3},
                                       {"current", 4},  {"activate", 5},   {"deactivate", 6}, {"save", 7},
                                       {"is_active", 8}, {"nb", 9},        {"rm", 10},   {"new", 11}};
    const command* found = nullptr;
    for (const command& c : commands)
      if (strncmp(name, c.name, strlen(c.name)) == 0) {
        found = &c;
        break;
      }
    if (found == nullptr) return;  // only the closing line end
    const char* rest = name + strlen(found->name);
    // The byte right after the command name is skipped as the separator, whatever it is; with no
    // such byte the argument list is empty.
    std::vector<std::string> args = arguments(*rest ? rest + 1 : rest);
    // A missing id becomes FSO_NONE and not 0, so that it does not silently mean dictionary 0. For
    // "load" and "save" the first argument is a file name and id is not used.
    uint32_t id = args.empty() ? FSO_NONE : number(args[0]);
    switch (found->code) {
      case 0: {
        std::string file = args.empty() ? "" : args[0];
        vstream* vs = p_fopen(file.c_str(), "r");
        if (vs == nullptr) {
          p_fprintf(o, "=> I can't open %s.\n", file.c_str());
          break;
        }
        user_dic* d = read_user_dic_words(vs, s);
        p_fclose(vs);
        uint32_t k = add_user_dic(l, d);
        // The local hold on d is given up as soon as the list has taken the dictionary; afterwards
        // it is named only by its index k.
        rm_user_dic(d);
        p_fprintf(o, "=> user dic %d loaded.\n", (int)k);
        break;
      }
      case 1: {
        if (args.size() < 2) {
          p_fprintf(o, "=> Insufficient number of arguments\n");
          break;
        }
        vstream* vs = p_fopen(args[1].c_str(), "r");
        if (vs == nullptr) {
          p_fprintf(o, "=> I can't open %s.\n", args[1].c_str());
          break;
        }
        // The number reported is the growth of word_count: 5 before and 8 after gives 3. An id
        // that has no dictionary yet starts from 0.
        uint32_t before = valid_dic(s, id) ? l->dics[id]->word_count : 0;
        add_user_words_to_sp(id, s, vs);
        p_fclose(vs);
        uint32_t added = valid_dic(s, id) ? l->dics[id]->word_count - before : 0;
        p_fprintf(o, "=> %d words added to the user dictionary %d\n", (int)added, (int)id);
        break;
      }
      case 2:
        if (args.size() < 2) {
          p_fprintf(o, "=> Insufficient number of arguments\n");
        } else if (!valid_dic(s, id)) {
          p_fprintf(o, "=> incorrect user dic id.\n");
        } else {
          add_user_dic_word(l->dics[id], args[1].c_str(), s);
          // Runs after the word is in, so that the combined automaton prepares itself with the new
          // word included. Both the automaton and its hook may be null.
          if (s->combined != nullptr && s->combined->prepareLookup != nullptr)
            s->combined->prepareLookup(s->combined, nullptr);
          p_fprintf(o, "=> word %s added to the user dic %d.\n", args[1].c_str(), (int)id);
        }
        break;
      case 3:
        if (!valid_dic(s, id)) {
          p_fprintf(o, "=> incorrect user dic id.\n");
        } else {
          // Activation comes first, so a dictionary that becomes current this way has also been
          // activated. The "activate" command does the same without touching l->current.
          activate_user_dic_sp(s, id);
          l->current = id;
          p_fprintf(o, "=> %d is the new current user dic.\n", (int)id);
        }
        break;
      case 4: p_fprintf(o, "=> current user dic id: %d.\n", (int)l->current); break;
      case 5:
        if (!valid_dic(s, id)) {
          p_fprintf(o, "=> incorrect user dic id\n");
        } else {
          activate_user_dic_sp(s, id);
          p_fprintf(o, "=> the user dic %d has been activated.\n", (int)id);
        }
        break;
      case 6:
        if (!deactivate_user_dic_sp(s, id)) p_fprintf(o, "=> incorrect user dic id\n");
        else p_fprintf(o, "=> the user dic %d has been deactivated.\n", (int)id);
        break;
      // The arguments are in the opposite order to the other commands: file first, then id, as in
      // "save out.dic 1".
      case 7: {
        if (args.size() < 2) {
          p_fprintf(o, "=> Insufficient number of arguments\n");
          break;
        }
        uint32_t k = number(args[1]);
        if (!valid_dic(s, k)) {  // the file is not emptied for nothing
          p_fprintf(o, "=> coudn't save user dic %d in %s.\n", (int)k, args[0].c_str());
          break;
        }
        vstream* vs = p_fopen(args[0].c_str(), "w");
        if (vs == nullptr) {
          p_fprintf(o, "=> I can't open %s\n", args[0].c_str());
          break;
        }
        dump_user_dic(vs, l->dics[k]);
        p_fclose(vs);
        p_fprintf(o, "=> user dic %d saved in %s.\n", (int)k, args[0].c_str());
        break;
      }
      case 8:
        if (!valid_dic(s, id)) p_fprintf(o, "=> incorrect user dic id.\n");
        else if (!l->dics[id]->active) p_fprintf(o, "=> user dic %d not active.\n", (int)id);
        else p_fprintf(o, "=> user dic %d active.\n", (int)id);
        break;
      case 9: p_fprintf(o, "=> %d user dictionaries.\n", (int)l->count); break;
      case 10:
        // The dictionary is taken out of use in the SPELLER before the list drops it. The result
        // of the deactivation doubles as the check of the id.
        if (!deactivate_user_dic_sp(s, id)) {
          p_fprintf(o, "=> incorrect user dic id.\n");
        } else {
          remove_user_dic(l, id);
          p_fprintf(o, "=> user dic %d removed.\n", (int)id);
        }
        break;
      case 11: {
        user_dic* d = init_user_dic();
        uint32_t k = add_user_dic(l, d);
        rm_user_dic(d);
        p_fprintf(o, "=> new user dic: %d\n", (int)k);
        break;
      }
    }
  }

  // Handles '*' lines that are not two bytes long. An unknown letter gets only the closing line
  // end, so "*s " with a trailing blank does not change the mode.
  void file_command(const char* line) {
    vstream* o = p_stdout();
    char c = line[1];
    // The whole rest of the line after leading blanks is the file name, so names may contain
    // blanks, and trailing blanks count as part of the name.
    const char* file = line + 2;
    while (*file == ' ' || *file == '\t') file++;
    if (c == 'u') {
      vstream* vs = p_fopen(file, "r");
      if (vs == nullptr) {
        p_fprintf(o, "=>* unable to open user dictionary\n");
      } else {
        add_user_words_sp(s, vs);
        p_fclose(vs);
        p_fprintf(o, "=>* OK user dictionary loaded\n");
      }
    } else if (c == 'z') {
      vstream* vs = p_fopen(file, "w");
      if (vs == nullptr) {
        p_fprintf(o, "=>* unable to open user dictionary\n");
      } else {
        user_dic_list* l = s->user_dics;
        if (l->current != FSO_NONE && valid_dic(s, l->current)) dump_user_dic(vs, l->dics[l->current]);
        p_fclose(vs);
        p_fprintf(o, "=>* OK user dictionary saved\n");
      }
    } else if (c == 'd') {
      vstream* vs = p_fopen(file, "r");
      SPELLER* next = nullptr;
      if (vs != nullptr) {
        // The file opens with two 32-bit values: the first is read and dropped, the second has to
        // be T_SPELLER before the body is read.
        read_u32_fs(vs);
        if (read_u32_fs(vs) == T_SPELLER && !vs->eof) next = read_speller(vs);
        if (next != nullptr && vs->eof) {  // a cut file replaces nothing
          rm_speller(next);
          next = nullptr;
        }
        p_fclose(vs);
      }
      if (next == nullptr) {
        p_fprintf(o, "=>* unable to load the new dictionary\n");
      } else {
        // The old SPELLER is released only once the new one is complete, so a failed load leaves
        // the session as it was. The caller's own pointer is updated when the loop ends and must
        // not be used before that.
        rm_speller(s);
        s = next;
        p_fprintf(o, "=>* OK dictionary replaced\n");
      }
    } else if (c == 'w') {
      user_dic_command(line);
    }
    p_fprintf(o, "\n");
  }

  // In suggestion mode a line reads FIRST LAST TEXT with inclusive byte offsets into TEXT: "0 3
  // wter" asks about "wter". In the other modes the whole line is text to check.
  void text_line(dstr* line) {
    if (mode == 2) {
      const char* t = line->text;
      // No leading digit means no answer at all, not even a blank line.
      if (!isdigit((uint8_t)t[0])) return;
      const char* p = t;
      uint32_t first = (uint32_t)strtoul(p, (char**)&p, 10);
      while (*p && !isdigit((uint8_t)*p)) p++;
      const char* digits = p;
      uint32_t last = (uint32_t)strtoul(p, (char**)&p, 10);
      // Without a second number last is 0. The line "3" thus asks for 3..0, which suggest_in_line
      // turns down, and the answer is a single line end.
      if (p == digits) last = 0;
      dstr* text = init_dstr(100);
      // Exactly one separator is skipped; further blanks belong to the text and count in the
      // offsets.
      set_dstr(text, *p ? p + 1 : p);
      uint32_t n = write_suggestions(text, first, last);
      rm_dstr(text);
      p_fprintf(out, n > 0 ? "\n\n" : "\n");
      return;
    }
    if (mode != 1 && mode != 3) {
      p_report(P_ERROR, "The speller is in an unknown mode.");
      return;
    }
    check_line_words(&unknown, line, s, token, &word, tex);
    // Printed after the check, when the line has been mapped back to the local encoding, but still
    // ahead of the unknown words.
    if (logging) p_fprintf(out, "INPUT: %s\n", line->text);
    for (uint32_t i = 0; i < unknown.count; i++) {
      unknown_word& w = unknown.words[i];
      if (mode == 1) {
        p_fprintf(out, "|%s| %d %d\n", w.text->text, (int)w.first, (int)w.last);
        continue;
      }
      p_fprintf(out, "|%s| %d %d : ", w.text->text, (int)w.first, (int)w.last);
      // The offsets found by the check still fit, because the mappings applied to line in between
      // keep its length.
      write_suggestions(line, w.first, w.last);
      p_fprintf(out, "\n");
    }
    // This blank line ends the answer; for a line whose words are all accepted it is the whole
    // answer.
    p_fprintf(out, "\n");
  }
};

// The words around first..last of line, by the compound matcher's
// tokenizer: up to the word (left) and the five after it (right). 0 when
// no token spans exactly first..last.
bool context_of(std::string& left, std::string& right, const char* line, uint32_t first, uint32_t last,
                tokenizer_o* t) {
  token_state* k = t->newTokenState(t);
  bool found = false;
  uint32_t after = 0;
  left.clear();
  right.clear();
  for (token_state* q = t->firstToken(t, k, line); q != nullptr && after < 5; q = t->nextToken(t, k, line)) {
    std::string text(q->text->text, q->text->length);
    if (found) {
      right += (right.empty() ? "" : "/") + text;
      // Only tokens after the word count towards the limit of five; the left side takes every
      // token before it. For "a red care now" and the word at 6..9, with tokens split at blanks,
      // left is "a/red" and right is "now".
      after++;
    } else if (q->char_start == first && q->char_end == last) {
      found = true;
    } else {
      left += (left.empty() ? "" : "/") + text;
    }
  }
  t->freeTokenState(t, k, 0);
  return found;
}

// The context step: the first suggestion that a phrase of the compound
// matcher covers in its context becomes the only one. The suggestions kept
// (all of them when none matches, none when the SPELLER restricts to its
// context).
uint32_t context_step(dstr* texts, uint32_t* offsets, uint32_t n, const char* line, uint32_t first, uint32_t last,
                      SPELLER* s) {
  // The result for every way out without a match: nothing when the context is binding, otherwise
  // the list unchanged.
  uint32_t none_found = s->restrict_context ? 0 : n;
  cl_matcher_o* m = s->matcher;
  std::string left, right;
  if (m->tokenizer == nullptr || !context_of(left, right, line, first, last, m->tokenizer)) return none_found;
  iarr* words = init_iarr(16);
  iarr* chars = init_iarr(16);
  dstr* info = init_dstr(16);
  int64_t chosen = -1;
  // Stops at the first suggestion that fits, so the order of the list decides between several
  // fitting ones.
  for (uint32_t i = 0; i < n && chosen < 0; i++) {
    std::string suggestion = texts->text + offsets[i];
    uint32_t start = left.empty() ? 0 : (uint32_t)left.size() + 1;
    // start and end are the inclusive byte range of the suggestion in the joined text. With left
    // "a/red" and suggestion "car" the text begins "a/red/car" and the range is 6..8.
    uint32_t end = start + (uint32_t)suggestion.size() - (suggestion.empty() ? 0 : 1);
    std::string text = left + (left.empty() ? "" : "/") + suggestion + (right.empty() ? "" : "/") + right;
    uint32_t matches = match_cl_matcher(words, chars, info, text.c_str(), 0, m);
    // Each match has a first and a last offset in chars. It counts only if it encloses the whole
    // suggestion: 2..8 covers 6..8, while 0..4 matches the context alone and does not.
    for (uint32_t k = 0; k < matches; k++)
      if (chars->data[2 * k] <= start && chars->data[2 * k + 1] >= end) chosen = i;
  }
  rm_iarr(words);
  rm_iarr(chars);
  rm_dstr(info);
  if (chosen < 0) return none_found;
  // Copied out first, because the string lies in the very buffer that set_dstr overwrites.
  std::string kept = texts->text + offsets[chosen];
  set_dstr(texts, kept.c_str());
  offsets[0] = 0;
  offsets[1] = (uint32_t)texts->length;
  return 1;
}

}  // namespace

extern "C" {

uint32_t append_word_record(unknown_word_list* list, const unknown_word* record) {
  if (list->count == list->capacity) {
    // Capacity goes 16, 32, 64 and so on. The records move by plain copy, so their texts change
    // hands with them and only the old array is freed.
    uint32_t grown = list->capacity == 0 ? 16 : 2 * list->capacity;
    unknown_word* words = (unknown_word*)p_calloc(grown * sizeof(unknown_word));
    if (list->count > 0) memcpy(words, list->words, list->count * sizeof(unknown_word));
    p_free(list->words);
    list->words = words;
    list->capacity = grown;
  }
  unknown_word& w = list->words[list->count];
  w.flag = record->flag;
  w.first = record->first;
  w.last = record->last;
  // Each record gets its own text, an empty one for a null source, so the list does not depend on
  // the token it came from and clear_word_list can release every text without a test.
  w.text = init_dstr(record->text != nullptr ? (uint32_t)record->text->length + 1 : 1);
  set_dstr(w.text, record->text != nullptr ? record->text->text : "");
  return ++list->count;
}

void clear_word_list(unknown_word_list* list) {
  for (uint32_t i = 0; i < list->count; i++) rm_dstr(list->words[i].text);
  // The array and its capacity stay for the next line; whoever owns the list frees the array at
  // the end, as speller_pipe_loop does.
  list->count = 0;
}

uint32_t check_line_words(unknown_word_list* list, dstr* line, SPELLER* s, token_state* token, unknown_word* word,
                          uint32_t tex) {
  clear_word_list(list);
  // Tokenizing and lookup work on the dictionary's encoding. The caller's line is changed for that
  // time and mapped back before the return.
  through(line, s->to_dic);
  tokenizer_o* t = tex ? s->tex_tokenizer : s->line_tokenizer;
  dstr* dotted = init_dstr(100);
  for (token_state* k = first_token(t, token, line->text); k != nullptr; k = next_token(t, token, line->text)) {
    set_dstr(dotted, k->text->text);
    if (accept_word_sp(dotted->text, s)) continue;
    uint32_t after = k->char_end + 1;
    // A word refused alone gets a second try with the dot that follows it, so an entry like "etc."
    // is accepted. If that fails too, the record still excludes the dot.
    if (after < line->length && line->text[after] == '.') {
      sp_push_byte(dotted, '.');
      if (accept_word_sp(dotted->text, s)) continue;
    }
    word->flag = 0;
    word->first = k->char_start;
    word->last = k->char_end;
    word->text = k->text;
    append_word_record(list, word);
    // The text belongs to the token and was copied into the list, so the borrowed pointer is
    // dropped at once.
    word->text = nullptr;
    word->first = word->last = FSO_NONE;
  }
  rm_dstr(dotted);
  through(line, s->to_local);
  // The records were copied while the line was in the dictionary's encoding, so they need the same
  // mapping back as the line.
  for (uint32_t i = 0; i < list->count; i++) through(list->words[i].text, s->to_local);
  return list->count;
}

uint32_t suggest_in_line(dstr* texts, uint32_t* offsets, dstr* line, uint32_t first, uint32_t last, SPELLER* s) {
  set_dstr(texts, "");
  // Also catches an empty line, and guarantees that the word cut out below has at least one byte
  // and lies inside the line. It returns before any mapping, with texts already empty.
  if (first > last || last >= line->length) return 0;  // the offsets lie beyond the text
  through(line, s->to_dic);
  // A following dot goes along with the word, so "ect." is looked up as a whole for the offsets
  // 0..2.
  uint32_t end = last + (last + 1 < line->length && line->text[last + 1] == '.' ? 1 : 0);
  std::string word(line->text + first, end - first + 1);
  uint32_t n = suggest_word_sp(texts, offsets, '\0', word.c_str(), s);
  // With a single suggestion there is nothing to choose, so the context is consulted only if it
  // may also reject that one.
  if (s->matcher != nullptr && (n > 1 || s->restrict_context)) {
    n = context_step(texts, offsets, n, line->text, first, last, s);
  } else if (s->restrict_context) {
    // Without a matcher no context can confirm a suggestion, so a restricted SPELLER offers none.
    n = 0;
  }
  through(line, s->to_local);
  through(texts, s->to_local);
  return n;
}

void speller_pipe_loop(vstream* out, vstream* in, SPELLER** speller) {
  loop_state st;
  st.out = out;
  st.s = *speller;
  st.texts = init_dstr(100);
  st.offsets = (uint32_t*)p_calloc(kSuggestionOffsets * sizeof(uint32_t));
  st.token = new_token_state();
  st.word.first = st.word.last = FSO_NONE;
  p_fprintf(p_stdout(), SP_PROTOCOL_HEADER);
  dstr* line = init_dstr(100);
  while (read_line_dstr(line, in)) {
    const char* t = line->text;
    // The order of these tests is the protocol: two-byte '*' lines switch modes, longer ones go to
    // file_command. A line starting with '@', '!' or '*' is therefore never checked as text.
    if (line->length == 2 && t[0] == '*') {
      st.mode_command(t[1]);
    } else if (t[0] == '@') {
      // Everything after the '@' is handed over as one word, blanks included.
      add_user_word_sp(st.s, t + 1);
      p_fprintf(p_stdout(), "\n");
    } else if (t[0] == '!') {
      add_ignore_word_sp(st.s, t + 1);
      p_fprintf(p_stdout(), "\n");
    } else if (t[0] == '*') {
      st.file_command(t);
    } else {
      st.text_line(line);
    }
  }
  rm_dstr(line);
  // The texts have to go before the array that holds their pointers.
  clear_word_list(&st.unknown);
  p_free(st.unknown.words);
  rm_dstr(st.texts);
  p_free(st.offsets);
  free_token_state_base(st.token);
  *speller = st.s;
}

}  // extern "C"
