/* A header whose every operation has its contract: the check passes it. */
class Widget {
 public:
  virtual ~Widget() = default;                      /* slot 0 */
  /* The widget's name; an empty text before setName. The text is a copy. */
  virtual VqbString getName() = 0;                  /* slot 1 */
  /* Renames the widget; false for an empty name, with message 12 behind
  ** getLastError. */
  virtual bool setName(const VqbString& name,
                       bool overwrite) = 0;         /* slot 2 */
};

typedef int (*widget_fn)(Widget* w);

enum { WIDGET_ENTRIES = 2 };
enum {
  /* Makes a new widget handle, which the caller releases; null without
  ** memory. */
  WIDGET_CREATE = 0, /* () -> handle */
  /* Gives the handle back; null does nothing. */
  WIDGET_RELEASE = 1 /* () */
};

extern "C" {
/* A new widget with no name, which the caller releases. */
Widget* createWidget();
}
