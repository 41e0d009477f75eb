/*
** The lists of the front ends' configuration (front_config.h): their
** release, which the port's configuration and the services' parsing of
** the lists share.
*/
#include "front_config.h"

#include <stdlib.h>

extern "C" void svc_count_list_free(svc_count_list* list) {
  if (list->names != nullptr)
    for (int i = 0; i < list->count; i++) free(list->names[i]);
  free(list->names);
  free(list->counts);
  list->names = nullptr;
  list->counts = nullptr;
  list->count = 0;
}
