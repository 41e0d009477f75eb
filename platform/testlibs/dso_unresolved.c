/* A library with a symbol that nothing defines: the loader must refuse it
** at the load, not when the function is called. */
extern int vq_dso_nowhere(void);
int vq_dso_calls_nowhere(void) { return vq_dso_nowhere(); }
