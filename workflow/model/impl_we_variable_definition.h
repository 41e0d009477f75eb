/*
** Variable definitions of a job: name, type (0 a text, 1 a table with named
** columns), description and scope; their text forms (toXml, and the bean
** text of all definitions of a job that hosts read as Spring bean
** definitions), and writeBeanProperty, the property element writer that
** node discovery shares. Changes take the job's change guard. Tested by
** impl_we_variable_definition_test.cc.
*/
#ifndef WORKFLOW_MODEL_IMPL_WE_VARIABLE_DEFINITION_H
#define WORKFLOW_MODEL_IMPL_WE_VARIABLE_DEFINITION_H

#include <vector>

#include "baseclass.h"
#include "flowrun.h"

class WEJobImpl;

class WEJobVariableDefinitionImpl final : public WEJobVariableDefinition {
 public:
  WEJobVariableDefinitionImpl(WEJobImpl* owner, const char* name);

  void getName(VqbString& text) override { text = name_; }
  int getType() override { return type_; }
  bool setType(WECallCtx* ctx, int type) override;
  void getDescription(VqbString& text) override { text = description_; }
  bool setDescription(WECallCtx* ctx, const char* text) override;
  int getScope() override { return scope_; }
  bool setScope(WECallCtx* ctx, int scope) override;
  int getColumnCount() override { return (int)columns_.size(); }
  void getColumnName(int index, VqbString& text) override;
  int addColumn(WECallCtx* ctx, const char* name) override;
  bool deleteColumn(WECallCtx* ctx, int index) override;
  bool clearColumns(WECallCtx* ctx) override;
  bool toXml(WECallCtx* ctx, VqbString& text) override;

  /* Takes the other definition's name, type, scope, column names and
  ** description (a loaded job keeps its descriptions). */
  void copyFrom(const WEJobVariableDefinitionImpl& other);
  /* Appends the bean element of this definition to text. */
  bool appendBean(WECallCtx* ctx, std::string& text) const;

 private:
  WEJobImpl* owner_;
  VqbString name_;
  VqbString description_ = "";
  std::vector<VqbString> columns_;
  int type_ = 0;
  int scope_ = 0;
};

/* Appends <property name='name' value='value'/> to text, the name and the
** value escaped alike (& first, then ', then <). false with message 29
** "(property discovery)" when the text cannot grow. */
bool writeBeanProperty(WECallCtx* ctx, const char* name, const char* value, VqbString& text);

/* The bean text of a list of definitions, in their order (null entries
** skipped). false with message 29 "(variable definitions)" when the text
** cannot grow. */
bool writeVariableDefinitionBeanList(WECallCtx* ctx, const std::vector<const WEJobVariableDefinitionImpl*>& defs,
                                     VqbString& text);

#endif /* WORKFLOW_MODEL_IMPL_WE_VARIABLE_DEFINITION_H */
