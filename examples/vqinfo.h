// vqinfo: the sections of the sample job. Each section shows what one family
// of the engine makes of the sample knowledge base; vqinfo.cc runs them in
// order on a handle with English (United States) loaded.
#ifndef VQINFO_H
#define VQINFO_H

#include "tamsel.h"

// Prints a failed call with the engine's error text.
void vqinfo_error(vq_session* h, const char* what, int rc);

void show_definitions(vq_session* h);      // definition names and flags
void show_installed(vq_session* h);        // installed libraries and locales
void show_vocabularies(vq_session* h);     // vocabulary lookups
void show_chopping(vq_session* h);         // values chopped into words
void show_morphology(vq_session* h);       // word categories of chopped values
void show_schemes(vq_session* h);          // values through schemes
void show_phonetics(vq_session* h);        // names rewritten to sound codes
void show_parsing(vq_session* h);          // values parsed into tokens
void show_standardization(vq_session* h);  // standardized and pattern-analysed values
void show_matching(vq_session* h);         // match definitions, tokens and code positions
void show_identification(vq_session* h);   // values identified as persons or organizations
void show_gender(vq_session* h);           // the gender of sample names
void show_extraction(vq_session* h);       // contact lines split into named tokens
void show_extraction_editing(const char* root);  // a pattern added in a copy, before and after

#endif  // VQINFO_H
