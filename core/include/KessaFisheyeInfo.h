/* The fisheye information a fisheye camera sends and the player reports
   (information frame kind 4): six 32-bit words. Byte 1 of word 0 is the
   fisheye mode (0 none, 1-2 the 180 degree lens, 3 the wide lens); the
   high half of word 0 and the halves of words 1 and 2 are the circle's
   centre x, centre y, radius, and the picture width and height they refer
   to (all 0: the circle inscribed in the picture). */
#ifndef KESSA_FISHEYE_INFO_H
#define KESSA_FISHEYE_INFO_H

#include <stdint.h>

typedef struct Kessa_FisheyeInfo {
    int32_t words[6];
} Kessa_FisheyeInfo;

#ifdef __cplusplus
static_assert(sizeof(Kessa_FisheyeInfo) == 24, "Kessa_FisheyeInfo size");
#endif

#endif
