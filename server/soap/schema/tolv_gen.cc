/*
** Compiles the records, readers and writers that soapcpp2 generates from
** tolv.h (soapC.cpp in the build tree), unedited, with one wrap: the value
** lookup of the enumeration readers. The generated reader gives "empty
** value" for a self-closed enumeration element; the server reads it as the
** first value, number 0 (for an optional member, a present 0). The
** element skipper is the server's zsoap_skip_element (soap_schema.cc), which
** traces every skipped or refused child. A null required text or record is
** left out of a response instead of being written as an empty element, and
** a hexBinary text with an odd digit count or a non-hex digit is a type
** mismatch instead of bytes decoded from whatever the digits were. A record
** whose xsi:type names another type than its own is a type mismatch: the
** generated record readers open their element without the expected type,
** so the wrap hands it the reader's own `type` argument (for a request
** element, which comes with none, its element name's type). A reference
** whose element carries an href to "#..." is null, as a nil one is; a
** record element with any other href keeps its defaults.
*/
#include <ctype.h>
#include <string.h>

#include "stdsoap2.h"

int zsoap_skip_element(struct soap* soap);

namespace {

/* The engine's lookup, with an empty or all-blank text mapped to the map's
** first entry (every enumeration of the schema starts at number 0). */
const struct soap_code_map* tolv_enum_lookup(const struct soap_code_map* map, const char* text) {
  const struct soap_code_map* found = soap_code(map, text);
  if (found || !text) return found;
  while (*text && isspace(static_cast<unsigned char>(*text))) text++;
  return *text ? nullptr : map;
}

/* Hex digit value, or -1. */
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

/* The hexBinary content of the open element: its bytes in request memory
** and their count in *n; null with the engine's error on failure, null with
** no error for no bytes. */
unsigned char* tolv_gethex(struct soap* soap, int* n) {
  *n = 0;
  const char* text = soap_string_in(soap, 1, -1, -1, nullptr);
  if (!text) return nullptr;
  while (*text && isspace(static_cast<unsigned char>(*text))) text++;
  size_t len = strlen(text);
  while (len && isspace(static_cast<unsigned char>(text[len - 1]))) len--;
  if (len % 2) {
    soap->error = SOAP_TYPE;
    return nullptr;
  }
  if (len == 0) return nullptr;
  unsigned char* bytes = static_cast<unsigned char*>(soap_malloc(soap, len / 2));
  if (!bytes) return nullptr;
  for (size_t i = 0; i < len; i += 2) {
    int hi = hex_value(text[i]), lo = hex_value(text[i + 1]);
    if (hi < 0 || lo < 0) {
      soap->error = SOAP_TYPE;
      return nullptr;
    }
    bytes[i / 2] = static_cast<unsigned char>(hi << 4 | lo);
  }
  *n = static_cast<int>(len / 2);
  return bytes;
}

/* Opens an element. A record reader (not nillable, no type given) checks
** the xsi:type against its own type name; the request element of an
** operation comes with an empty type name, so its type is the element
** name with "Type" after it, as every record element of the schema has.
** A record element with an href keeps its defaults: its content is
** skipped and the element closed here, and the generated reader sees an
** empty element. A reference reader (nillable) takes an href to "#..."
** for null. */
int tolv_begin_in(struct soap* soap, const char* tag, int nillable, const char* type,
                  const char* reader_type) {
  if (!type && !nillable) {
    char expected[128];
    const char* check = reader_type && *reader_type ? reader_type : nullptr;
    if (!check && reader_type && tag && !strncmp(tag, "tolvxsd:", 8) &&
        strlen(tag) + 5 <= sizeof expected) {
      strcpy(expected, tag);
      strcat(expected, "Type");
      check = expected;
    }
    if (soap_element_begin_in(soap, tag, 0, check)) return soap->error;
    if (soap_attr_value(soap, "href", 0, 0)) {
      if (soap->body && soap_element_end_in(soap, tag)) return soap->error;
      soap->body = 0;
    }
    return SOAP_OK;
  }
  if (soap_element_begin_in(soap, tag, nillable, type)) return soap->error;
  /* a reference reader: an href to "#..." gives a null reference, as nil
  ** does (tree mode keeps the engine from seeing the href itself) */
  if (nillable) {
    const char* href = soap_attr_value(soap, "href", 0, 0);
    if (href && href[0] == '#') soap->null = 1;
  }
  return SOAP_OK;
}

}  // namespace

/* The skipper's wrap tells the generated definition (parameter `struct soap
** *soap`) from the generated calls (argument `soap`) by the first token: the
** definition is kept under another name, unused, and every call goes to
** zsoap_skip_element. */
#define soap_ignore_element(first) TOLV_SKIP_##first)
#define TOLV_SKIP_struct tolv_generated_ignore_element(struct
#define TOLV_SKIP_soap zsoap_skip_element(soap
#define soap_code(map, text) tolv_enum_lookup(map, text)
#define soap_element_empty(soap, tag, id, type) SOAP_OK
#define soap_gethex(soap, n) tolv_gethex(soap, n)
#define soap_element_begin_in(soap, tag, nillable, t) tolv_begin_in(soap, tag, nillable, t, type)
#include "soapC.cpp"
#undef soap_element_begin_in
#undef soap_gethex
#undef soap_element_empty
#undef soap_code
#undef TOLV_SKIP_soap
#undef TOLV_SKIP_struct
#undef soap_ignore_element
