/*
** Inside the linguistic library: whether the speller subsystem is running.
** The speller calls ask it before they do any work, so a call made before
** the first start (or after the last stop) fails the same way everywhere.
*/
#ifndef VQPM_SPELLER_SUBSYSTEM_H
#define VQPM_SPELLER_SUBSYSTEM_H

/* Nonzero while at least one start has not been stopped. */
int speller_subsystem_running(void);

#endif /* VQPM_SPELLER_SUBSYSTEM_H */
