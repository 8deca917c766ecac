// The fisheye renderer: an equidistant lens model dewarped per pixel by a
// GLSL fragment shader over one screen-filling rectangle. The views of a
// shape are rectangles of the target, each with its own projection.
#include "Orbisk.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Has to equal the array sizes and the loop bound written into the lookup shader. The fullest
// layout, shape 8, makes one raw and five perspective views and so uses all six.
constexpr int kMaxViews = 6;
// Upper bound of the journal, so a long run with many touch events cannot grow it without end; the
// oldest line goes first.
constexpr size_t kJournalLines = 4000;
constexpr double kPi = 3.14159265358979323846;

// Separate from the renderers' own locks. The entry points write their journal line before they
// take a renderer's lock, so the two are not held together.
std::mutex g_journalMutex;
std::deque<std::string> g_journal;

void journal(const std::string& line)
{
    std::lock_guard<std::mutex> lock(g_journalMutex);
    g_journal.push_back(line);
    // Each call adds one line, so dropping one is enough to return to the bound.
    if (g_journal.size() > kJournalLines)
        g_journal.pop_front();
}

// Joins a name and its numbers with single spaces by a fold over the arguments:
// line("Orbisk_Init", 1280, 720) gives "Orbisk_Init 1280 720".
template <class... T>
std::string line(const char* name, const T&... v)
{
    std::string s = name;
    ((s += ' ', s += std::to_string(v)), ...);
    return s;
}

// The shader compares against the plain numbers 1 and 2 and treats anything else as raw, so a
// changed value here must be changed there too.
enum Kind { kRaw = 0, kPerspective = 1, kCylinder = 2 };

// One rectangle of the target and its projection. Position and size are fractions of the target,
// so a new target size needs no new layout; the draw turns them into pixels.
struct View {
    int kind = kPerspective;
    float x = 0, y = 0, w = 1, h = 1;   // part of the target, top-left origin
    float pan = 0, tilt = 0, fov = 80;  // degrees (raw: turn, -, visible angle)
    float az0 = 0, az1 = 360;           // cylinder span
};

// Where each target pixel looks in the picture: (x, y) as texture
// coordinates and whether the pixel shows the picture at all.
const char* kLookup = R"(
uniform vec2 uTexSize;
uniform vec3 uLens;          // centre x, centre y, radius (picture pixels)
uniform float uRimAngle;     // radians from the axis at the rim
uniform int uCount;
uniform int uKind[6];
uniform vec4 uRect[6];       // x0, y0 (from the bottom), width, height in target pixels
uniform vec3 uF[6];
uniform vec3 uR[6];
uniform vec3 uUp[6];
uniform vec4 uP[6];          // perspective: tan x, tan y; raw: turn, zoom; cylinder: az0, az1

vec3 at(vec2 px, bool inside) {
    vec2 t = px / uTexSize;
    bool ok = inside && t.x >= 0.0 && t.y >= 0.0 && t.x <= 1.0 && t.y <= 1.0;
    return vec3(t, ok ? 1.0 : 0.0);
}

vec3 alongRay(vec3 d) {
    float theta = acos(clamp(d.z, -1.0, 1.0));
    float r = uLens.z * theta / uRimAngle;
    float phi = atan(d.y, d.x);
    return at(uLens.xy + r * vec2(cos(phi), sin(phi)), theta <= uRimAngle);
}

vec3 lookup() {
    for (int i = 0; i < 6; ++i) {
        if (i >= uCount)
            break;
        vec4 rc = uRect[i];
        vec2 q = (gl_FragCoord.xy - rc.xy) / rc.zw;
        if (q.x < 0.0 || q.y < 0.0 || q.x >= 1.0 || q.y >= 1.0)
            continue;
        vec2 uv = q * 2.0 - 1.0;    // v up
        if (uKind[i] == 1)
            return alongRay(normalize(uF[i] + uv.x * uP[i].x * uR[i] + uv.y * uP[i].y * uUp[i]));
        if (uKind[i] == 2) {
            float az = radians(uP[i].x + q.x * (uP[i].y - uP[i].x));
            float theta = uRimAngle * (0.25 + 0.75 * q.y);
            return alongRay(vec3(sin(theta) * cos(az), sin(theta) * sin(az), cos(theta)));
        }
        float side = min(rc.z, rc.w);
        vec2 p = (gl_FragCoord.xy - rc.xy - 0.5 * rc.zw) / (0.5 * side);
        p.y = -p.y;                 // picture rows go down
        float c = cos(uP[i].x), s = sin(uP[i].x);
        p = vec2(c * p.x - s * p.y, s * p.x + c * p.y) * uP[i].y;
        return at(uLens.xy + uLens.z * p, length(p) <= 1.0);
    }
    return vec3(0.0);
}
)";

const char* kColour = R"(
uniform sampler2D uY;
uniform sampler2D uUV;       // U and V side by side in one texel: one lookup for both
uniform vec2 uSecond;        // where V stands: green (1, 0) or alpha (0, 1)
vec4 colourAt(vec3 m) {
    if (m.z < 0.5)
        return vec4(0.0, 0.0, 0.0, 1.0);
    float y = texture2D(uY, m.xy).r;
    vec4 chroma = texture2D(uUV, m.xy);
    float u = chroma.r - 0.5;
    float v = dot(chroma.ga, uSecond) - 0.5;
    float c = 1.164 * (y - 0.0625);
    return vec4(clamp(vec3(c + 1.596 * v, c - 0.392 * u - 0.813 * v, c + 2.017 * u), 0.0, 1.0), 1.0);
}
)";

// Straight: every pixel works out its ray each frame.
const char* kDirectMain = R"(
void main() { gl_FragColor = colourAt(lookup()); }
)";
// Into the map (a float texture of the target's size), when the view changes.
const char* kMapMain = R"(
void main() { gl_FragColor = vec4(lookup(), 1.0); }
)";
// Each frame: the map, then the picture.
const char* kMappedMain = R"(
uniform sampler2D uMap;
uniform vec2 uTarget;
void main() { gl_FragColor = colourAt(texture2D(uMap, gl_FragCoord.xy / uTarget).xyz); }
)";

} // namespace

// Holds two kinds of state. Settings, views and the waiting picture may be changed from other
// threads under the lock; the GL names and the sizes that belong to them are touched without it,
// by the calls that need the GL context. Drawself joins the two by copying what it needs.
struct OrbiskRenderer {
    std::mutex mu;   // everything but the GL objects
    // Until a shape is chosen the view is the lens picture as it comes (the
    // "Ball"): a first dewarped view would show one arbitrary direction.
    int type = 0, mount = 0, shape = 0;
    // Lens centre x and y, radius, then the width and height of the picture those were measured
    // in. A zero in any of the last three makes the draw fall back to the inscribed circle.
    uint16_t fec[5] = {0, 0, 0, 0, 0};
    int width = 0, height = 0;          // target
    std::vector<View> views;
    // Index of the view that drags, flings and pinches act on. Touch-down chooses it and layout()
    // keeps it within the list.
    int focus = 0;
    float lastX = 0, lastY = 0;
    bool touching = false;
    std::vector<int32_t> rects;

    // Latest picture slot: the Y plane, then U and V interleaved (the
    // layout of the chroma texture, so the upload is a plain copy).
    std::vector<uint8_t> slot;
    int slotW = 0, slotH = 0;
    // True from the arrival of a picture until a draw takes it. A picture arriving while it is
    // still true replaces one that was not shown, which counts as dropped.
    bool slotFresh = false;
    int64_t uploaded = 0, drawn = 0, dropped = 0;

    // Read-back of the last draw.
    bool readBack = false;
    // RGBA, four bytes a pixel, bottom row first as glReadPixels delivers it.
    std::vector<uint8_t> lastDraw;
    int lastW = 0, lastH = 0;

    // GL objects (GL thread only).
    GLuint program = 0, mapProgram = 0, mappedProgram = 0, tex[2] = {0, 0};   // Y; U and V
    // A non-zero mapFbo is also the sign that the map path is in use; Drawself tests nothing else
    // to choose between the two paths.
    GLuint mapTex = 0, mapFbo = 0;
    GLint mapFormat = GL_RGBA32F;
    // Size of the picture now in the textures. It is zero until the first upload, and the draw
    // then clears the target instead of running a shader.
    int texW = 0, texH = 0;
    bool prepared = false;
    bool redTextures = false;
    // The map is drawn again when the view (version) or a size changed.
    uint64_t version = 1, mapVersion = 0;
    int mapW = 0, mapH = 0, mapTexW = 0, mapTexH = 0;

    void layout();
};

// Rebuilds the views from shape and mount, which discards any pan, tilt or zoom reached by touch.
// The caller holds the lock, except in Orbisk_Create, where nobody else has the handle yet.
void OrbiskRenderer::layout()
{
    // Marks the stored map as out of date, so the next draw works out the rays again. Every change
    // that moves a ray needs this, or the mapped path goes on showing the old view.
    ++version;
    views.clear();
    // In these mounts tilt is measured from the lens axis, so views start 50 degrees away from it;
    // in the others a tilt of 0 looks along the axis.
    const bool axisVertical = mount == 0 || mount == 2 || mount > 3;
    const float tilt = axisVertical ? 50.0f : 0.0f;
    auto persp = [&](float x, float y, float w, float h, float pan) {
        View v;
        v.kind = kPerspective;
        v.x = x, v.y = y, v.w = w, v.h = h;
        v.pan = pan;
        v.tilt = tilt;
        v.fov = 80;
        views.push_back(v);
    };
    // Here fov sets the visible part of the lens radius: 90 shows the full circle across the
    // shorter side of the rectangle, 45 the inner half of it at twice the size.
    auto raw = [&](float x, float y, float w, float h, float fov) {
        View v;
        v.kind = kRaw;
        v.x = x, v.y = y, v.w = w, v.h = h;
        v.fov = fov;
        views.push_back(v);
    };
    auto cyl = [&](float x, float y, float w, float h, float a0, float a1) {
        View v;
        v.kind = kCylinder;
        v.x = x, v.y = y, v.w = w, v.h = h;
        v.az0 = a0, v.az1 = a1;
        views.push_back(v);
    };
    const float t = 1.0f / 3.0f;
    switch (shape) {
    case 0: raw(0, 0, 1, 1, 90); break;
    case 1: raw(0, 0, 1, 1, 90); break;
    case 2: raw(0, 0, 1, 1, 45); break;
    case 3: cyl(0, 0, 1, 1, 0, 360); break;
    case 4: cyl(0, 0, 1, 0.5f, 0, 180); cyl(0, 0.5f, 1, 0.5f, 180, 360); break;
    case 6: persp(0, 0, 0.5f, 1, 0); persp(0.5f, 0, 0.5f, 1, 180); break;
    case 7:
        persp(0, 0, 0.5f, 0.5f, 0);
        persp(0.5f, 0, 0.5f, 0.5f, 90);
        persp(0, 0.5f, 0.5f, 0.5f, 180);
        persp(0.5f, 0.5f, 0.5f, 0.5f, 270);
        break;
    // The raw picture takes the upper left two thirds each way, and five perspective views, 72
    // degrees apart in pan, fill the remaining right column and bottom row.
    case 8:
        raw(0, 0, 2 * t, 2 * t, 90);
        persp(2 * t, 0, t, t, 0);
        persp(2 * t, t, t, t, 72);
        persp(0, 2 * t, t, t, 144);
        persp(t, 2 * t, t, t, 216);
        persp(2 * t, 2 * t, t, t, 288);
        break;
    case 9: persp(0, 0, 2 * t, 1, 0); persp(2 * t, 0, t, 0.5f, 120); persp(2 * t, 0.5f, t, 0.5f, 240); break;
    case 10: persp(0, 0, t, 1, 0); persp(t, 0, t, 1, 120); persp(2 * t, 0, t, 1, 240); break;
    default: persp(0, 0, 1, 1, 0); break;   // 5 and unknown shapes
    }
    // A shape with fewer views could leave the focus past the end: focus 4 with a new single view
    // becomes 0. Each case above adds at least one view, so the result is not negative.
    focus = std::min(focus, int(views.size()) - 1);
}

namespace {
// The output must not be one of the inputs, since its first components are written while the
// inputs are still being read.
void cross(const float a[3], const float b[3], float out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}
void normalize(float v[3])
{
    const float n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A zero vector stays as it is instead of being divided by zero.
    if (n > 0)
        for (int i = 0; i < 3; ++i)
            v[i] /= n;
}
} // namespace

// Gives the forward, right and up directions of a view in lens space, where z is the lens axis, x
// runs right and y runs down the picture. The shader adds multiples of right and up to forward to
// get a pixel's ray.
void basisFor(int mount, const View& v, float f[3], float r[3], float u[3])
{
    const float p = float(v.pan * kPi / 180), tl = float(v.tilt * kPi / 180);
    float up[3];
    if (mount == 1 || mount == 3) {
        const float s = mount == 1 ? -1.0f : 1.0f;   // image rows go down
        f[0] = std::sin(p) * std::cos(tl);
        f[1] = s * std::sin(tl);
        f[2] = std::cos(p) * std::cos(tl);
        up[0] = 0, up[1] = s, up[2] = 0;
    } else {
        // Pan turns around the lens axis and tilt leans away from it. For mount 0, pan 0 and tilt
        // 50, forward is about (0.77, 0, 0.64), right is (0, 1, 0) and up is about (0.64, 0,
        // -0.77), pointing towards the rim.
        f[0] = std::sin(tl) * std::cos(p);
        f[1] = std::sin(tl) * std::sin(p);
        f[2] = std::cos(tl);
        up[0] = 0, up[1] = 0, up[2] = mount == 2 ? 1.0f : -1.0f;
    }
    cross(f, up, r);
    // With forward and up parallel the cross product vanishes and gives no right direction. For
    // mount 0 the replacement equals the right direction just off the axis, so the view does not
    // jump as the tilt passes through zero.
    if (r[0] * r[0] + r[1] * r[1] + r[2] * r[2] < 1e-8f) {   // looking along the axis
        r[0] = -std::sin(p), r[1] = std::cos(p), r[2] = 0;
    }
    normalize(r);
    cross(r, f, u);
    normalize(u);
}

namespace {

// Returns 0 on failure, after writing the driver's message to the journal. On success the caller
// owns the shader object.
GLuint compile(GLenum kind, const char* text)
{
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log - 1, nullptr, log);
        journal(std::string("Orbisk_Prepare shader error ") + log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

} // namespace

extern "C" {

ORBISK_HANDLE Orbisk_Create(void)
{
    journal("Orbisk_Create");
    // Makes no GL call, so no context is needed yet. The layout call gives the handle a view from
    // the start, which touch and draw calls rely on.
    auto* h = new OrbiskRenderer;
    h->layout();
    return h;
}

void Orbisk_Release(ORBISK_HANDLE h)
{
    journal("Orbisk_Release");
    if (!h)
        return;
    // GL objects go with the context the caller still has current.
    if (h->prepared && glDeleteProgram) {
        // Deleting needs the context in which Prepare ran. The names checked for zero exist only
        // when the map path could be set up.
        glDeleteProgram(h->program);
        if (h->mapProgram)
            glDeleteProgram(h->mapProgram);
        if (h->mappedProgram)
            glDeleteProgram(h->mappedProgram);
        if (h->mapFbo)
            glDeleteFramebuffers(1, &h->mapFbo);
        if (h->mapTex)
            glDeleteTextures(1, &h->mapTex);
        glDeleteTextures(2, h->tex);
    }
    delete h;
}

int32_t Orbisk_SetAttribute(ORBISK_HANDLE h, const char* name, const char* value)
{
    // Null texts are written as empty ones, because building a std::string from a null pointer is
    // undefined.
    journal(std::string("Orbisk_SetAttribute ") + (name ? name : "") + " " + (value ? value : ""));
    return h && name ? 1 : 0;
}

namespace {

// Builds a program from source pieces placed behind one version line, which GLSL wants first.
// There is no vertex shader: version 1.20 lets the fixed pipeline place the rectangle. Returns 0
// when compiling or linking fails.
GLuint link(std::initializer_list<const char*> parts)
{
    std::string text = "#version 120\n";
    for (const char* p : parts)
        text += p;
    GLuint fs = compile(GL_FRAGMENT_SHADER, text.c_str());
    if (!fs)
        return 0;
    GLuint prog = glCreateProgram();
    glAttachShader(prog, fs);
    glLinkProgram(prog);
    // The program still holds the shader, so this only marks it; it is freed together with the
    // program.
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(prog, GL_LINK_STATUS, &ok);
    if (!ok) {
        glDeleteProgram(prog);
        return 0;
    }
    return prog;
}

} // namespace

// Needs a current context and loaded GL entry points. When it returns 0 the handle stays
// unprepared, and Drawself then refuses to draw.
int32_t Orbisk_Prepare(ORBISK_HANDLE h)
{
    journal("Orbisk_Prepare");
    if (!h || !glCreateShader)
        return 0;
    h->program = link({kLookup, kColour, kDirectMain});
    if (!h->program)
        return 0;
    // The map path needs float textures and frame buffers; without them
    // every frame works out its rays.
    if (GLEW_VERSION_3_0 || (GLEW_ARB_texture_float && GLEW_ARB_framebuffer_object)) {
        h->mapProgram = link({kLookup, kMapMain});
        h->mappedProgram = link({kColour, kMappedMain});
        // If either program failed to link, mapFbo stays 0 and the direct program, already built
        // above, serves every frame.
        if (h->mapProgram && h->mappedProgram) {
            glGenTextures(1, &h->mapTex);
            glGenFramebuffers(1, &h->mapFbo);
        }
        // Picture coordinates in 16-bit steps are finer than a texel of any
        // picture and half the bytes a pixel reads each frame; drawable
        // into from GL 3.0 on.
        h->mapFormat = GLEW_VERSION_3_0 ? GL_RGBA16 : GL_RGBA32F;
    }
    // Decided once here. The upload formats and the place the colour shader reads V from both
    // follow it, so they must not disagree.
    h->redTextures = GLEW_VERSION_3_0 || GLEW_ARB_texture_rg;
    glGenTextures(2, h->tex);
    for (GLuint t : h->tex) {
        glBindTexture(GL_TEXTURE_2D, t);
        // The default minifying filter expects mipmaps, which are not made; without this setting
        // the textures would be incomplete and not sample properly.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Stops linear filtering at one edge from blending in texels of the opposite edge.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    h->prepared = true;
    return 1;
}

// Stores the target size and makes no GL call. It may be called again after a resize; the next
// draw then notices the new size and makes a new map.
int32_t Orbisk_Init(ORBISK_HANDLE h, int32_t width, int32_t height)
{
    journal(line("Orbisk_Init", width, height));
    if (!h || width <= 0 || height <= 0)
        return 0;
    std::lock_guard<std::mutex> lock(h->mu);
    h->width = width;
    ++h->version;
    h->height = height;
    return 1;
}

// Copies the picture and returns without touching GL, so the caller keeps its buffer and may be on
// another thread than the drawing. Just the latest picture is kept.
int32_t Orbisk_SetYUV420PTexture(ORBISK_HANDLE h, const uint8_t* yuv, int32_t size, int32_t width, int32_t height)
{
    // Even sides make each chroma plane exactly a quarter of the luma. The size is computed in 64
    // bits so large sides cannot overflow: 1280 x 720 needs 1,382,400 bytes.
    if (!h || !yuv || width <= 0 || height <= 0 || width % 2 || height % 2
        || int64_t(size) < int64_t(width) * height * 3 / 2)
        return 0;
    std::lock_guard<std::mutex> lock(h->mu);
    if (h->slotFresh)
        ++h->dropped;
    const size_t luma = size_t(width) * size_t(height), quarter = luma / 4;
    h->slot.resize(luma + 2 * quarter);
    uint8_t* out = h->slot.data();
    std::memcpy(out, yuv, luma);
    const uint8_t* u = yuv + luma;
    const uint8_t* v = u + quarter;
    uint8_t* uv = out + luma;
    // The input has all of U and then all of V; the chroma texture wants them in pairs, so U0 U1
    // and V0 V1 become U0 V0 U1 V1.
    for (size_t i = 0; i < quarter; ++i) {
        uv[2 * i] = u[i];
        uv[2 * i + 1] = v[i];
    }
    h->slotW = width;
    h->slotH = height;
    h->slotFresh = true;
    return 1;
}

namespace {

// With both matrices at identity, the corners at -1 and 1 are the edges of the viewport, so each
// target pixel runs the current fragment shader once.
void fullRect()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRectf(-1, -1, 1, 1);
}

// The program p must already be current, since glUniform calls act on the current program.
void bindPicture(const OrbiskRenderer& h, GLuint p)
{
    for (int i = 0; i < 2; ++i) {
        glActiveTexture(GLenum(GL_TEXTURE0 + i));
        glBindTexture(GL_TEXTURE_2D, h.tex[i]);
    }
    // Unit 0 is left active because later uploads bind their textures without choosing a unit.
    glActiveTexture(GL_TEXTURE0);
    glUniform1i(glGetUniformLocation(p, "uY"), 0);
    glUniform1i(glGetUniformLocation(p, "uUV"), 1);
    // A two-channel texture reads (U, V, 0, 1); luminance-alpha (U, U, U, V).
    glUniform2f(glGetUniformLocation(p, "uSecond"), h.redTextures ? 1.0f : 0.0f, h.redTextures ? 0.0f : 1.0f);
}

// What a draw needs of the renderer's state, copied under its lock so that
// no GL call runs with the lock held.
struct DrawState {
    std::vector<View> views;
    uint16_t fec[5];
    int type = 0, mount = 0;
};

// Takes the picture size from the renderer, which is GL thread state, and all else from the locked
// copy. The program p must be current.
void setLookupUniforms(const OrbiskRenderer& gl, const DrawState& h, GLuint p, int W, int H)
{
    // Lens: the fisheye parameters scaled to the picture, or the inscribed circle.
    float cx = gl.texW / 2.0f, cy = gl.texH / 2.0f, radius = std::min(gl.texW, gl.texH) / 2.0f;
    // The parameters may be measured at another resolution. Centre 960, 960 and radius 900 in a
    // 1920 x 1920 picture become 480, 480 and 450 for one of 960 x 960. The smaller scale is used
    // for the radius, so it does not outgrow the shorter fit.
    if (h.fec[2] > 0 && h.fec[3] > 0 && h.fec[4] > 0) {
        const float sx = float(gl.texW) / h.fec[3], sy = float(gl.texH) / h.fec[4];
        cx = h.fec[0] * sx;
        cy = h.fec[1] * sy;
        radius = h.fec[2] * std::min(sx, sy);
    }
    // Type 1 places the rim 110 degrees from the axis, other types 90. The same picture radius
    // then covers a wider angle.
    const float rim = float((h.type == 1 ? 110.0 : 90.0) * kPi / 180);
    glUniform2f(glGetUniformLocation(p, "uTexSize"), float(gl.texW), float(gl.texH));
    glUniform3f(glGetUniformLocation(p, "uLens"), cx, cy, radius);
    glUniform1f(glGetUniformLocation(p, "uRimAngle"), rim);
    const int n = std::min(int(h.views.size()), kMaxViews);
    glUniform1i(glGetUniformLocation(p, "uCount"), n);
    for (int i = 0; i < n; ++i) {
        const View& v = h.views[size_t(i)];
        const std::string k = std::to_string(i);
        auto loc = [&](const char* name) { return glGetUniformLocation(p, (std::string(name) + "[" + k + "]").c_str()); };
        // Views count from the top, gl_FragCoord from the bottom, so y is flipped: in a target 600
        // high, a view covering the upper half gets height 300 and starts at y0 = 300.
        const float x0 = v.x * W, w = v.w * W, hv = v.h * H, y0 = H - (v.y * H + hv);
        glUniform1i(loc("uKind"), v.kind);
        glUniform4f(loc("uRect"), x0, y0, w, hv);
        float f[3], r[3], u[3];
        basisFor(h.mount, v, f, r, u);
        glUniform3f(loc("uF"), f[0], f[1], f[2]);
        glUniform3f(loc("uR"), r[0], r[1], r[2]);
        glUniform3f(loc("uUp"), u[0], u[1], u[2]);
        if (v.kind == kPerspective) {
            // Dividing by 360 gives half the angle in radians: 80 degrees gives tan 40, about
            // 0.84. The vertical value follows the view's aspect, about 0.63 for 400 x 300, so
            // shapes are not stretched. The lower bound of 1 avoids a division by zero.
            const float tx = std::tan(float(v.fov * kPi / 360));
            glUniform4f(loc("uP"), tx, tx * hv / std::max(1.0f, w), 0, 0);
        } else if (v.kind == kCylinder) {
            // Stays in degrees, as the shader converts these itself; the raw turn below is sent in
            // radians.
            glUniform4f(loc("uP"), v.pan + v.az0, v.pan + v.az1, 0, 0);
        } else {
            glUniform4f(loc("uP"), float(v.pan * kPi / 180), v.fov / 90.0f, 0, 0);
        }
    }
}

} // namespace

// Call it with the prepared context current. It takes picture and settings under the lock,
// uploads, redraws the map if it is stale, draws the target, then locks again for the counters.
// Without any picture yet it clears the target and still returns 1.
int32_t Orbisk_Drawself(ORBISK_HANDLE h)
{
    if (!h || !h->prepared)
        return 0;
    // Take the picture and the state; the GL work runs without the lock.
    thread_local std::vector<uint8_t> upload;
    DrawState st;
    bool fresh = false, readBack = false;
    int w = 0, hh = 0, W = 0, H = 0;
    uint64_t version = 0;
    {
        std::lock_guard<std::mutex> lock(h->mu);
        if (h->slotFresh) {
            h->slotFresh = false;
            ++h->uploaded;
            // Exchanges the buffers instead of copying, so the lock is held briefly even for large
            // pictures.
            upload.swap(h->slot);
            w = h->slotW;
            hh = h->slotH;
            fresh = true;
        }
        st.views = h->views;
        std::memcpy(st.fec, h->fec, sizeof st.fec);
        st.type = h->type;
        st.mount = h->mount;
        W = h->width;
        H = h->height;
        // Copied together with the views. If a touch changes them during this draw, the map is
        // stored under the older number and the next draw renews it.
        version = h->version;
        readBack = h->readBack;
    }
    if (fresh) {
        const uint8_t* planes[2] = {upload.data(), upload.data() + size_t(w) * hh};
        // Rows are packed without padding. With the default alignment of 4, a luma row of 1282
        // bytes would be read as 1284 and the picture would slant.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        for (int i = 0; i < 2; ++i) {
            const int pw = i ? w / 2 : w, ph = i ? hh / 2 : hh;
            glBindTexture(GL_TEXTURE_2D, h->tex[i]);
            // Red and red-green textures where the context has them (a plain
            // copy), else luminance and luminance-alpha.
            const GLenum format = h->redTextures ? (i ? GL_RG : GL_RED) : (i ? GL_LUMINANCE_ALPHA : GL_LUMINANCE);
            const GLint internal = h->redTextures ? (i ? GL_RG8 : GL_R8) : GLint(format);
            // New storage is needed when the size changes; otherwise the pixels are replaced in
            // place.
            if (w != h->texW || hh != h->texH)
                glTexImage2D(GL_TEXTURE_2D, 0, internal, pw, ph, 0, format, GL_UNSIGNED_BYTE, planes[i]);
            else
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, pw, ph, format, GL_UNSIGNED_BYTE, planes[i]);
        }
        // Set after both planes, because the loop compares against the old size. Set earlier, the
        // chroma texture would keep its old storage and be updated with the wrong size.
        h->texW = w;
        h->texH = hh;
        // The buffer goes back for the next picture unless a newer one came.
        std::lock_guard<std::mutex> lock(h->mu);
        if (!h->slotFresh)
            h->slot.swap(upload);
    }
    glViewport(0, 0, W, H);
    // Flat drawing: no depth. The passes below write every pixel of the
    // target, so only a target without a picture yet is cleared.
    glDisable(GL_DEPTH_TEST);
    if (h->texW <= 0)
        glClear(GL_COLOR_BUFFER_BIT);
    if (h->texW > 0) {
        const bool mapped = h->mapFbo != 0;
        // The map holds coordinates, not colours, so a new picture of the same size does not make
        // it stale. The direct path has nothing stored and works out its rays on each draw.
        if (!mapped || h->mapVersion != version || h->mapW != W || h->mapH != H || h->mapTexW != h->texW
            || h->mapTexH != h->texH) {
            GLuint p = mapped ? h->mapProgram : h->program;
            if (mapped) {
                glBindTexture(GL_TEXTURE_2D, h->mapTex);
                if (h->mapW != W || h->mapH != H) {
                    glTexImage2D(GL_TEXTURE_2D, 0, h->mapFormat, W, H, 0, GL_RGBA, GL_FLOAT, nullptr);
                    // Map texels are coordinates plus a visible flag. Blending neighbours across
                    // the border of two views would point to a place belonging to neither, so the
                    // nearest texel is taken.
                    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
                    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
                }
                glBindFramebuffer(GL_FRAMEBUFFER, h->mapFbo);
                glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, h->mapTex, 0);
            }
            glUseProgram(p);
            setLookupUniforms(*h, st, p, W, H);
            // The map program has no colour part and reads no picture texture; the direct program
            // does.
            if (!mapped)
                bindPicture(*h, p);
            fullRect();
            if (mapped) {
                // The map is finished; the next pass must land in the target, framebuffer 0, not
                // in the map it reads from.
                glBindFramebuffer(GL_FRAMEBUFFER, 0);
                h->mapVersion = version;
                h->mapW = W;
                h->mapH = H;
                h->mapTexW = h->texW;
                h->mapTexH = h->texH;
            }
        }
        if (mapped) {
            GLuint p = h->mappedProgram;
            glUseProgram(p);
            bindPicture(*h, p);
            // The picture uses units 0 and 1, so the map gets one of its own. Unit 0 is made
            // active again for later uploads.
            glActiveTexture(GL_TEXTURE3);
            glBindTexture(GL_TEXTURE_2D, h->mapTex);
            glActiveTexture(GL_TEXTURE0);
            glUniform1i(glGetUniformLocation(p, "uMap"), 3);
            glUniform2f(glGetUniformLocation(p, "uTarget"), float(W), float(H));
            fullRect();
        }
        glUseProgram(0);
    }
    std::vector<uint8_t> pixels;
    // Waits for the GPU and is costly, so it runs only after a test has asked for it. The pixels
    // are read without the lock and swapped in below.
    if (readBack) {
        pixels.resize(size_t(W) * size_t(H) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
    std::lock_guard<std::mutex> lock(h->mu);
    ++h->drawn;
    if (readBack) {
        h->lastDraw.swap(pixels);
        h->lastW = W;
        h->lastH = H;
    }
    return 1;
}

// Changes just the rim angle, so the views keep their pan, tilt and zoom; raising the version is
// enough.
int32_t Orbisk_SetType(ORBISK_HANDLE h, int32_t type)
{
    journal(line("Orbisk_SetType", type));
    if (!h || type < 0 || type > 1)
        return 0;
    std::lock_guard<std::mutex> lock(h->mu);
    h->type = type;
    ++h->version;
    return 1;
}

int32_t Orbisk_GetType(ORBISK_HANDLE h)
{
    // A missing handle gives -1, since 0 is a valid type.
    if (!h)
        return -1;
    std::lock_guard<std::mutex> lock(h->mu);
    return h->type;
}

int32_t Orbisk_SetCameraMount(ORBISK_HANDLE h, int32_t mount)
{
    journal(line("Orbisk_SetCameraMount", mount));
    if (!h || mount < 0)
        return 0;
    std::lock_guard<std::mutex> lock(h->mu);
    // Values above 3 are accepted but stored as 0, which is what the getter then returns. The
    // layout that follows puts the views back to their starting directions.
    h->mount = mount > 3 ? 0 : mount;
    h->layout();
    return 1;
}

int32_t Orbisk_GetCameraMount(ORBISK_HANDLE h)
{
    if (!h)
        return -1;
    std::lock_guard<std::mutex> lock(h->mu);
    return h->mount;
}

// Accepts 0 to 10. Choosing the current shape again also rebuilds the views and so undoes turning
// and zooming.
int32_t Orbisk_SetShape(ORBISK_HANDLE h, int32_t shape)
{
    journal(line("Orbisk_SetShape", shape));
    if (!h || shape < 0 || shape > 10)
        return 0;
    std::lock_guard<std::mutex> lock(h->mu);
    h->shape = shape;
    h->layout();
    return 1;
}

int32_t Orbisk_GetShape(ORBISK_HANDLE h)
{
    if (!h)
        return -1;
    std::lock_guard<std::mutex> lock(h->mu);
    return h->shape;
}

// The values are stored unchecked; the draw decides whether they describe a lens or the inscribed
// circle is used instead.
int32_t Orbisk_SetFecParams(ORBISK_HANDLE h, uint16_t a, uint16_t b, uint16_t c, uint16_t d, uint16_t e)
{
    journal(line("Orbisk_SetFecParams", a, b, c, d, e));
    if (!h)
        return 0;
    std::lock_guard<std::mutex> lock(h->mu);
    const uint16_t v[5] = {a, b, c, d, e};
    std::memcpy(h->fec, v, sizeof v);
    ++h->version;
    return 1;
}

int32_t Orbisk_DisplayRect(ORBISK_HANDLE h, int32_t x, int32_t y, int32_t w, int32_t hh, int32_t fw, int32_t fh)
{
    journal(line("Orbisk_DisplayRect", x, y, w, hh, fw, fh));
    if (!h)
        return 0;
    std::lock_guard<std::mutex> lock(h->mu);
    h->rects.insert(h->rects.end(), {x, y, w, hh});
    return 1;
}

namespace {

// The view under a target point (top-left origin).
int viewAt(const OrbiskRenderer& h, float x, float y)
{
    if (h.width <= 0 || h.height <= 0)
        return 0;
    const float qx = x / h.width, qy = y / h.height;
    for (size_t i = 0; i < h.views.size(); ++i) {
        const View& v = h.views[i];
        // The right and bottom edges are excluded, so a shared edge belongs to one view: with two
        // halves side by side, x = 0.5 goes to the right one. A point outside all views selects
        // view 0.
        if (qx >= v.x && qx < v.x + v.w && qy >= v.y && qy < v.y + v.h)
            return int(i);
    }
    return 0;
}

// Turns the focused view by a distance in pixels; the caller holds the lock. At 80 degrees over a
// view 640 pixels wide, a pixel is 0.125 degrees, so dragging 80 pixels right lowers the pan by
// 10.
void turn(OrbiskRenderer& h, float dx, float dy)
{
    if (h.views.empty())
        return;
    ++h.version;
    View& v = h.views[size_t(h.focus)];
    const float perPixel = v.fov / std::max(1.0f, v.w * float(std::max(1, h.width)));
    // Adding a full turn first keeps small steps below zero in range: pan 5 less 10 becomes 355.
    v.pan = std::fmod(v.pan - dx * perPixel + 360.0f, 360.0f);
    if (v.kind == kPerspective)
        v.tilt += dy * perPixel;
}

} // namespace

int32_t Orbisk_OnTouchDown(ORBISK_HANDLE h, float x, float y)
{
    journal(line("Orbisk_OnTouchDown", int(x), int(y)));
    if (!h)
        return 0;
    std::lock_guard<std::mutex> lock(h->mu);
    // The view chosen here stays in focus until the next touch-down, so a drag that crosses into a
    // neighbouring view goes on turning the first one.
    h->focus = viewAt(*h, x, y);
    h->lastX = x;
    h->lastY = y;
    h->touching = true;
    return 1;
}

int32_t Orbisk_OnTouchUp(ORBISK_HANDLE h, float x, float y)
{
    journal(line("Orbisk_OnTouchUp", int(x), int(y)));
    if (!h)
        return 0;
    std::lock_guard<std::mutex> lock(h->mu);
    h->touching = false;
    return 1;
}

int32_t Orbisk_OnTouchMove(ORBISK_HANDLE h, float x, float y)
{
    journal(line("Orbisk_OnTouchMove", int(x), int(y)));
    if (!h)
        return 0;
    std::lock_guard<std::mutex> lock(h->mu);
    turn(*h, x - h->lastX, y - h->lastY);
    // The next move then measures from here; otherwise each event would add the whole distance
    // since touch-down again.
    h->lastX = x;
    h->lastY = y;
    return 1;
}

int32_t Orbisk_OnTouchFling(ORBISK_HANDLE h, float vx, float vy)
{
    journal(line("Orbisk_OnTouchFling", int(vx), int(vy)));
    if (!h)
        return 0;
    std::lock_guard<std::mutex> lock(h->mu);
    // A fling carries the view on by a tenth of a second of its speed.
    turn(*h, vx * 0.1f, vy * 0.1f);
    return 1;
}

int32_t Orbisk_OnTouchPinchScale(ORBISK_HANDLE h, float scale)
{
    journal(line("Orbisk_OnTouchPinchScale", int(std::lround(scale * 100))));
    if (!h || scale <= 0)
        return 0;
    std::lock_guard<std::mutex> lock(h->mu);
    if (h->views.empty())
        return 1;
    View& v = h->views[size_t(h->focus)];
    ++h->version;
    // A scale above 1 narrows the angle and so enlarges: 80 at scale 2 becomes 40, and at scale
    // 0.5 the 160 is cut to 120. Raw views stop at 90, where the whole circle is visible.
    v.fov = std::clamp(v.fov / scale, 20.0f, v.kind == kRaw ? 90.0f : 120.0f);
    return 1;
}

// Brings the tilt of the views back into a band and leaves pan and zoom alone. Where tilt counts
// from the lens axis the band is 10 to 85 degrees, otherwise 60 either way: a view tilted to 95 in
// mount 0 returns to 85.
int32_t Orbisk_AutoAdjust(ORBISK_HANDLE h)
{
    journal("Orbisk_AutoAdjust");
    if (!h)
        return 0;
    std::lock_guard<std::mutex> lock(h->mu);
    const bool axisVertical = h->mount == 0 || h->mount == 2;
    ++h->version;
    for (View& v : h->views)
        v.tilt = axisVertical ? std::clamp(v.tilt, 10.0f, 85.0f) : std::clamp(v.tilt, -60.0f, 60.0f);
    return 1;
}

// Returns the full length without the closing NUL, even if the text was cut to fit. A call with a
// null buffer therefore tells how much room is needed, plus one byte.
int32_t Orbisk_TestJournal(char* out, int32_t size)
{
    std::string all;
    {
        std::lock_guard<std::mutex> lock(g_journalMutex);
        for (const std::string& l : g_journal)
            all += l + "\n";
    }
    if (out && size > 0) {
        const size_t n = std::min(all.size(), size_t(size - 1));
        std::memcpy(out, all.data(), n);
        out[n] = 0;
    }
    return int32_t(all.size());
}

void Orbisk_TestClearJournal(void)
{
    std::lock_guard<std::mutex> lock(g_journalMutex);
    g_journal.clear();
}

// The three counts are read under one lock and so belong together. A null pointer skips its count;
// a null handle leaves the outputs untouched.
void Orbisk_TestCounts(ORBISK_HANDLE h, int64_t* uploaded, int64_t* drawn, int64_t* dropped)
{
    if (!h)
        return;
    std::lock_guard<std::mutex> lock(h->mu);
    if (uploaded)
        *uploaded = h->uploaded;
    if (drawn)
        *drawn = h->drawn;
    if (dropped)
        *dropped = h->dropped;
}

int32_t Orbisk_TestLastDraw(ORBISK_HANDLE h, uint8_t* out, int32_t size, int32_t* width, int32_t* height)
{
    if (!h)
        return 0;
    std::lock_guard<std::mutex> lock(h->mu);
    // Asking switches the read-back on for all later draws. The first call thus usually returns 0:
    // call once, draw, then call again for the pixels.
    h->readBack = true;
    // The buffer must hold width * height * 4 bytes. If it is too small nothing is written, not
    // even the sizes.
    if (h->lastDraw.empty() || !out || size < int32_t(h->lastDraw.size()))
        return 0;
    std::memcpy(out, h->lastDraw.data(), h->lastDraw.size());
    if (width)
        *width = h->lastW;
    if (height)
        *height = h->lastH;
    return 1;
}

// Returns 0 and writes nothing for an index outside the current layout; the number of views
// depends on the shape.
int32_t Orbisk_TestView(ORBISK_HANDLE h, int32_t view, float* pan, float* tilt, float* fov)
{
    if (!h)
        return 0;
    std::lock_guard<std::mutex> lock(h->mu);
    if (view < 0 || size_t(view) >= h->views.size())
        return 0;
    const View& v = h->views[size_t(view)];
    if (pan)
        *pan = v.pan;
    if (tilt)
        *tilt = v.tilt;
    if (fov)
        *fov = v.fov;
    return 1;
}

} // extern "C"
