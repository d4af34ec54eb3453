#ifndef VIAPATH_WINE_BEHAVIOUR_CHECKS_H
#define VIAPATH_WINE_BEHAVIOUR_CHECKS_H

/* Results of the exports on small networks, each group on a fresh load. */
void runBehaviourChecks(void);

#endif
