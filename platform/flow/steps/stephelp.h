/*
** Stand-in for the outside step support library (stephelp): the standard
** field map of a step (a list parameter of output and input field names
** that passes input fields of parent 0 through to the output) and the
** look-up of an item by name. Tested by stephelp_test.cc.
**
** The field map is the list parameter "FIELD_MAP", declared at index 0,
** with the columns "OUTPUT" (column 0, the output field's name) and
** "INPUT" (column 1, the name of a field of parent 0); an empty OUTPUT
** takes the input's name.
*/
#ifndef PLATFORM_STEPHELP_H
#define PLATFORM_STEPHELP_H

#include "stepengine.h"

/* The parameter name and columns of the standard field map. */
#define STEP_FIELD_MAP_NAME "FIELD_MAP"
#define STEP_FIELD_MAP_OUTPUT 0
#define STEP_FIELD_MAP_INPUT 1

/* Declares the standard field map; false when the declarer refuses it. */
bool addStandardFieldMap(PlugParamSet* params);
/* Clears the step's input requests and requests every INPUT of the field
** map from parent 0; false when the host gives no values or a name is not
** a field of parent 0. */
bool buildInputNamesFromFieldMap(PlugStep* host);
/* Creates the output list: one item per field-map row, then extra items
** (null names, type string). With bit value 2 of flags each mapped item
** takes the name, type and sizes of its input field and map (when not
** null, one slot per row) receives that field's index among parent 0's
** items; without it only the names are set and map slots are -1. Null when
** extra is negative, the host gives no values or no output list, or, with
** bit value 2, parent 0 gives no items or lacks a field the map names. */
StepOutputItems* buildOutputInfoFromFieldMap(PlugStep* host, int extra, int flags, int* map);
/* The index of the item named name (letter case counts) in items, or -1
** (also for null items). */
int findOutputItemByName(const StepOutputItems* items, const VqbString& name);

#endif /* PLATFORM_STEPHELP_H */
