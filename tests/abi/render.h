/* `abi_loader render ...`: modules driven through their records only, as modhost render
 * drives the same patch. */
#ifndef ABI_RENDER_H
#define ABI_RENDER_H

/* argv after "render". -> the exit status: 0, 1 after a fault, 2 for bad arguments. */
int render_command(int argc, char** argv);

#endif
