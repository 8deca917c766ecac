/*
 * Pins glibc's mmap threshold; setting it explicitly also stops its dynamic growth.
 */
#include "AllocatorSettings.h"

#include <malloc.h>

void fixAllocatorThresholds()
{
#ifdef M_MMAP_THRESHOLD
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}
