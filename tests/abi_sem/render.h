/* `abi_sem_loader render ...`: modules driven through the version-3 interface only, as
 * modhost --sem render drives the same patch. */
#ifndef SEM_RENDER_H
#define SEM_RENDER_H

/* argv after "render". -> the exit status: 0, 1 after a fault, 2 for bad arguments. */
int render_command(int argc, char** argv);

#endif
