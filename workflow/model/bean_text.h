/*
** The bean-definition text that designer clients read: the discovery
** document of a node, the plug-in catalogue wfNodes.xml and the bean lists
** of variable definitions. All three open with the same declaration and
** beans root (the published Spring beans and AOP namespaces, schema
** version 3.0) and write attribute values in single quotes, on one line.
**
** Escaping. Texts written into attributes and <value> elements go through
** beanEscape (& first, so the entities it writes stay, then ', then <);
** the properties writer of discovery uses beanEscapeText (& and < only,
** the apostrophe unchanged). Tested by impl_we_variable_definition_test.cc
** and impl_we_jobnode_discovery_test.cc.
*/
#ifndef WORKFLOW_MODEL_BEAN_TEXT_H
#define WORKFLOW_MODEL_BEAN_TEXT_H

#include <string>

/* The XML declaration and the opening of the beans root. */
#define WF_BEANS_PROLOG                                                        \
  "<?xml version='1.0' encoding='UTF-8'?>"                                     \
  "<beans xmlns='http://www.springframework.org/schema/beans'"                 \
  " xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'"                     \
  " xmlns:aop='http://www.springframework.org/schema/aop'"                     \
  " xsi:schemaLocation='http://www.springframework.org/schema/beans"           \
  " http://www.springframework.org/schema/beans/spring-beans-3.0.xsd"          \
  " http://www.springframework.org/schema/aop"                                 \
  " http://www.springframework.org/schema/aop/spring-aop-3.0.xsd'>"

/* Appends text (null: nothing) with &, ' and < replaced by their entities. */
void beanEscape(std::string& out, const char* text);
/* Appends text (null: nothing) with & and < replaced; ' stays. */
void beanEscapeText(std::string& out, const char* text);
/* Appends <property name='name' value='value'/>, both escaped by beanEscape.
** May throw std::bad_alloc; callers turn it into their message 29. */
void appendBeanProperty(std::string& out, const char* name, const char* value);

#endif /* WORKFLOW_MODEL_BEAN_TEXT_H */
