/*
** The back ends of the solution-rule exports: the nine calls with which a
** caller walks the tree of a parse solution (categories of a rule, the
** likelihood of a word rule, priority, children, parent category) and
** frees the rule objects it was given. Each runs behind the common call
** frame without the knowledge-base lock (vq_exports_parse.def) and serves
** the three engine kinds through tmsoln.cc.
**
** Tested by soln_test.cc.
*/
#include <stdlib.h>

#include "vqi_encoding.h"
#include "vqi_parser.h"
#include "vqx.h"

static const char VQ_MODULE[] = "tmsolnapi";

/* Exports text into the caller's short buffer; only negative results are
** passed on. */
static int abbr_export(vq_session* handle, const char* text, char* out) {
  int rc = vqi_string_export_short(handle, text ? text : "", out, 1);
  return rc < 0 ? rc : 0;
}

int vqx_solution_rule_cat_count_get(vq_session* handle, vq_solution_rule* rule, uint32_t* count) {
  (void)handle;
  return vqi_solution_rule_cat_count(rule, count);
}

int vqx_solution_rule_cat_abbr_get(vq_session* handle, vq_solution_rule* rule, uint32_t index,
                                   char* abbr) {
  vqi_string_export_clear(handle, abbr);
  const char* text = nullptr;
  int rc = vqi_solution_rule_cat_abbr(rule, index, &text);
  if (rc < 0) return rc;
  return abbr_export(handle, text, abbr);
}

int vqx_solution_rule_cat_get_likelihood(vq_session* handle, vq_solution_rule* rule,
                                         uint32_t* likelihood) {
  (void)handle;
  return vqi_solution_rule_likelihood(rule, likelihood);
}

int vqx_solution_rule_priority_get(vq_session* handle, vq_solution_rule* rule,
                                   uint32_t* priority) {
  (void)handle;
  return vqi_solution_rule_priority(rule, priority);
}

int vqx_solution_rule_is_terminal(vq_session* handle, vq_solution_rule* rule,
                                  uint32_t* terminal) {
  (void)handle;
  return vqi_solution_rule_terminal(rule, terminal);
}

int vqx_solution_rule_child_rule_count_get(vq_session* handle, vq_solution_rule* rule,
                                           uint32_t* count) {
  (void)handle;
  return vqi_solution_rule_child_count(rule, count);
}

/* A new rule object for child index in the same solution; on any failure
** *child is none. */
int vqx_solution_rule_child_rule_get(vq_session* handle, vq_solution_rule* rule, uint32_t index,
                                     vq_solution_rule** child) {
  (void)handle;
  *child = nullptr;
  if (!rule->solution || rule->solution->kind > VQ_PARSER_WORD_CATEGORY) return VQ_E_GENERIC;
  vq_solution_rule* made = static_cast<vq_solution_rule*>(malloc(sizeof(vq_solution_rule)));
  if (!made) return VQ_E_MEMORY;
  void* node = nullptr;
  int rc = vqi_solution_rule_child(rule, index, &node);
  if (rc != 0) {
    free(made);
    return rc;
  }
  made->solution = rule->solution;
  made->node = node;
  *child = made;
  return 0;
}

int vqx_solution_rule_parent_abbr_get(vq_session* handle, vq_solution_rule* rule, char* abbr) {
  vqi_string_export_clear(handle, abbr);
  const char* text = nullptr;
  int rc = vqi_solution_rule_parent_abbr(rule, &text);
  if (rc < 0) return rc;
  return abbr_export(handle, text, abbr);
}

/* Frees the object (the solution stays); a rule of an unknown kind stays
** and gives -1. */
int vqx_solution_rule_free(vq_session* handle, vq_solution_rule* rule) {
  (void)handle;
  if (!rule) return 0;
  if (!rule->solution || rule->solution->kind > VQ_PARSER_WORD_CATEGORY) return VQ_E_GENERIC;
  free(rule);
  return 0;
}
