/* A header with one fault of each kind; the check names each of them. */
class Widget {
 public:
  virtual ~Widget() = default;                      /* slot 0 */
  /* slot 1 */
  virtual VqbString getName() = 0;
  /* setName */
  virtual bool setName(const VqbString& name) = 0;  /* slot 2 */
  virtual int getSize() = 0;                        /* slot 3: the size in bytes, 0 when empty */

  /* A comment that a blank line parts from the operation. */

  virtual void clear() = 0;                         /* slot 4 */
  /* Resizes the widget; false when the size is refused. */
  virtual bool resize(int width,
                      int height) = 0;              /* slot 5 */
  virtual bool reshape(int width,
                       int height) = 0;             /* slot 6 */
};

enum {
  WIDGET_CREATE = 0, /* () -> handle: a new widget the caller releases */
  /* Gives the handle back; null does nothing. */
  WIDGET_RELEASE = 1
};

extern "C" {
/* A new widget with no name, which the caller releases. */
Widget* createWidget();
Widget* cloneWidget(Widget* other);
/* destroyWidget */
void destroyWidget(Widget* w);
}
