/*
** The insertion-ordered lists of owned objects that jobs and job nodes keep
** by name (resources, variable definitions, default values, mappings): look
** up, by position with the container's assertion, replace, remove and
** destroy. One set of rules for every such list.
*/
#ifndef WORKFLOW_MODEL_OWNED_ENTRIES_H
#define WORKFLOW_MODEL_OWNED_ENTRIES_H

#include "baseclass.h"
#include "wecursor.h"
#include "wfcall.h"

/* The entry of key, or null. */
template <class V>
V* owned_find(multi_container<VqbString, V*>& items, const char* key) {
  V** found = items.find(VqbString(key));
  return found ? *found : nullptr;
}

/* The entry at index; for an index outside the list the container's
** assertion is reported and the answer is null. */
template <class V>
V* owned_at(multi_container<VqbString, V*>& items, int index) {
  if (index < 0 || (size_t)index >= items.count()) {
    vqbAssertFailure("multi_container index is out of range", __FILE__, __LINE__);
    return nullptr;
  }
  return items.valueAt((size_t)index);
}

/* Destroys and removes the entry of key, if there is one. */
template <class V>
void owned_erase(multi_container<VqbString, V*>& items, const VqbString& key) {
  if (V** old = items.find(key)) {
    delete *old;
    items.erase(key);
  }
}

/* Destroys and removes the entry at index; false (nothing removed) for an
** index outside the list. */
template <class V>
bool owned_erase_at(multi_container<VqbString, V*>& items, int index) {
  if (index < 0 || (size_t)index >= items.count()) return false;
  delete items.valueAt((size_t)index);
  items.eraseAt((size_t)index);
  return true;
}

/* Destroys every entry and empties the list. */
template <class V>
void owned_clear(multi_container<VqbString, V*>& items) {
  for (size_t i = 0; i < items.count(); i++) delete items.valueAt(i);
  items.clear();
}

/* Replaces the entry of key (the old one is destroyed first) by what make
** gives; when make gives null, message 1585 with kind goes to ctx. */
template <class V, class Make>
V* owned_replace(multi_container<VqbString, V*>& items, const VqbString& key, WECallCtx* ctx, const char* kind,
                 Make make) {
  owned_erase(items, key);
  V* made = make();
  if (made == nullptr) {
    wf_message(ctx, __FILE__, __LINE__, 1585, kind);
    return nullptr;
  }
  items.insert(key, made);
  return made;
}

#endif /* WORKFLOW_MODEL_OWNED_ENTRIES_H */
