// The old transition protocol's handles of the list-based storage classes
// (AT_L13, AT_L44): handle h names the h-th transition record in state
// order, through a per-object table rebuilt whenever the automaton changed
// since the last handle. A record gives its states' lists (states[s]->first,
// next) and the table fields handles, handle_count and handles_valid.
#ifndef PM_FSO_HANDLES_H
#define PM_FSO_HANDLES_H

#include <stdint.h>
#include <string.h>

#include <type_traits>

#include "p_track.h"

template <typename Rec>
void build_fso_handles(Rec* a) {
  using Node = typename std::remove_pointer<decltype(a->states[0]->first)>::type;
  if (a->handles_valid) return;
  p_free(a->handles);
  a->handle_count = 0;
  uint32_t room = a->nb_transitions + 1;
  a->handles = (Node**)p_alloc((uint32_t)(room * sizeof(Node*)));
  for (uint32_t s = 0; s < a->nb_states; s++)
    for (Node* t = a->states[s]->first; t != nullptr; t = t->next) {
      if (a->handle_count == room) {  // counts out of step: the table grows
        room *= 2;
        Node** grown = (Node**)p_alloc((uint32_t)(room * sizeof(Node*)));
        memcpy(grown, a->handles, a->handle_count * sizeof(Node*));
        p_free(a->handles);
        a->handles = grown;
      }
      a->handles[a->handle_count++] = t;
    }
  a->handles_valid = 1;
}

// The handle of a record (0 for none).
template <typename Rec, typename Node>
uint32_t fso_handle_of(Rec* a, Node* t) {
  if (t == nullptr) return 0;
  build_fso_handles(a);
  for (uint32_t h = 0; h < a->handle_count; h++)
    if (a->handles[h] == t) return h + 1;
  return 0;
}

// The record of a handle (NULL for 0 or one past the table).
template <typename Rec>
auto fso_node_of(Rec* a, uint32_t h) -> std::remove_reference_t<decltype(a->handles[0])> {
  build_fso_handles(a);
  return h == 0 || h > a->handle_count ? nullptr : a->handles[h - 1];
}

#endif  // PM_FSO_HANDLES_H
