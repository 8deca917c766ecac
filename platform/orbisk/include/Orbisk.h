/* Orbisk: the fisheye dewarping renderer. A renderer draws, in the OpenGL
 * context current on the calling thread, the views of a round fisheye
 * picture chosen by its type, camera mount and shape.
 *
 * Lens model: equidistant (the distance from the circle's centre grows in
 * proportion to the angle from the optical axis); the circle's rim is 90
 * degrees from the axis for type 0 and 110 degrees for type 1.
 * Fisheye parameters (Orbisk_SetFecParams): centre x, centre y, radius, and
 * the picture width and height they refer to (they are scaled to the
 * picture drawn); a radius of 0 means the circle inscribed in the picture.
 * Mounts: 0 ceiling (axis down), 1 wall (axis level), 2 floor (axis up),
 * 3 wall seen upside down; any other value draws as 0.
 * Shapes: 0 Ball, 1 Ball_Hat, 2 Ball_Bowl (the round picture, turned and
 * zoomed by gestures; Hat and Bowl show the outer and inner half), 3
 * Cylinder (a 360 degree panorama), 4 Cylinders (two 180 degree halves), 5
 * Rectangle (one perspective view), 6 Rectangle_2R (two), 7 Grid_4R (four,
 * two by two), 8 Grid_1O_5R (the round picture and five views), 9
 * Grid_1L_2R (one large view and two small), 10 Grid_3R (three).
 * A perspective view at pan p and tilt t looks towards azimuth p (around
 * the axis) and t degrees from the axis for mounts 0 and 2, or p degrees to
 * the side and t degrees up for mounts 1 and 3; its field of view is
 * horizontal.
 * Gestures act on the view under the touch: a move pans and tilts it, a
 * pinch zooms, a fling turns it on.
 *
 * Orbisk_SetYUV420PTexture copies the picture into a slot (any thread);
 * Orbisk_Drawself uploads the latest one and draws (the GL thread); other
 * calls lock the renderer and may come from any thread. */
#ifndef ORBISK_H
#define ORBISK_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define ORBISK_API __attribute__((visibility("default")))

typedef struct OrbiskRenderer* ORBISK_HANDLE;

ORBISK_API ORBISK_HANDLE Orbisk_Create(void);
ORBISK_API void Orbisk_Release(ORBISK_HANDLE h);
ORBISK_API int32_t Orbisk_SetAttribute(ORBISK_HANDLE h, const char* name, const char* value);
/* Builds the shader in the current context; 0 when it cannot. */
ORBISK_API int32_t Orbisk_Prepare(ORBISK_HANDLE h);
ORBISK_API int32_t Orbisk_Init(ORBISK_HANDLE h, int32_t width, int32_t height);
/* yuv: the Y, U and V planes of a width x height picture one after
 * another (size bytes, at least width * height * 3 / 2). */
ORBISK_API int32_t Orbisk_SetYUV420PTexture(ORBISK_HANDLE h, const uint8_t* yuv, int32_t size, int32_t width,
                                            int32_t height);
ORBISK_API int32_t Orbisk_Drawself(ORBISK_HANDLE h);
ORBISK_API int32_t Orbisk_SetType(ORBISK_HANDLE h, int32_t type);
ORBISK_API int32_t Orbisk_GetType(ORBISK_HANDLE h);
ORBISK_API int32_t Orbisk_SetCameraMount(ORBISK_HANDLE h, int32_t mount);
ORBISK_API int32_t Orbisk_GetCameraMount(ORBISK_HANDLE h);
ORBISK_API int32_t Orbisk_SetShape(ORBISK_HANDLE h, int32_t shape);
ORBISK_API int32_t Orbisk_GetShape(ORBISK_HANDLE h);
ORBISK_API int32_t Orbisk_SetFecParams(ORBISK_HANDLE h, uint16_t centreX, uint16_t centreY, uint16_t radius,
                                       uint16_t width, uint16_t height);
ORBISK_API int32_t Orbisk_DisplayRect(ORBISK_HANDLE h, int32_t x, int32_t y, int32_t width, int32_t height,
                                      int32_t fullWidth, int32_t fullHeight);
ORBISK_API int32_t Orbisk_OnTouchDown(ORBISK_HANDLE h, float x, float y);
ORBISK_API int32_t Orbisk_OnTouchUp(ORBISK_HANDLE h, float x, float y);
ORBISK_API int32_t Orbisk_OnTouchMove(ORBISK_HANDLE h, float x, float y);
ORBISK_API int32_t Orbisk_OnTouchFling(ORBISK_HANDLE h, float vx, float vy);
ORBISK_API int32_t Orbisk_OnTouchPinchScale(ORBISK_HANDLE h, float scale);
ORBISK_API int32_t Orbisk_AutoAdjust(ORBISK_HANDLE h);

/* Test hooks. The journal holds one line per call of any renderer of the
 * process ("Name args"); Orbisk_TestJournal copies it, lines ended by
 * '\n', into out (cut to size, always terminated) and returns its full
 * length. */
ORBISK_API int32_t Orbisk_TestJournal(char* out, int32_t size);
ORBISK_API void Orbisk_TestClearJournal(void);
/* Pictures uploaded, draws made and pictures replaced before they were drawn. */
ORBISK_API void Orbisk_TestCounts(ORBISK_HANDLE h, int64_t* uploaded, int64_t* drawn, int64_t* dropped);
/* The RGBA pixels of the last draw (read back before the swap), width *
 * height * 4 bytes, bottom row first; 0 when none was drawn yet or out is
 * too small. Reading back is on from the first call. */
ORBISK_API int32_t Orbisk_TestLastDraw(ORBISK_HANDLE h, uint8_t* out, int32_t size, int32_t* width,
                                       int32_t* height);
/* A view's pan, tilt and field of view in degrees. */
ORBISK_API int32_t Orbisk_TestView(ORBISK_HANDLE h, int32_t view, float* pan, float* tilt, float* fov);

#ifdef __cplusplus
}
#endif

#endif
