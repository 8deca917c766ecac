// The OpenGL probe of the first preview runs in its program beside the
// core: the answers are the driver's, and the software driver it loads
// stays out of this process (some 50 MB that it would keep for its life).
#include <gtest/gtest.h>

#include "media/COpenGLThread.h"
#include "media/GlProbe.h"

#include "MediaSupport.h"
#include "XTestWindow.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

using kessa::COpenGLThread;

namespace {

std::string mappedFiles()
{
    std::ifstream maps("/proc/self/maps");
    std::stringstream all;
    all << maps.rdbuf();
    return all.str();
}

} // namespace

TEST(GlProbe, AnswersFromItsProgramAndLeavesTheDriverOutOfThisProcess)
{
    media_test::Xvfb xvfb;
    ASSERT_TRUE(xvfb.running());
    media_test::XTestWindow mapped(320, 240);
    ASSERT_NE(mapped.display, nullptr);
    const std::string display_name = std::getenv("DISPLAY");

    struct Case {
        const char* what;
        uintptr_t window;
        const char* display;
        int answer;
    } cases[] = {
        {"the default screen", 0, nullptr, 1},
        {"a mapped window", uintptr_t(mapped.window), nullptr, 1},
        {"no X server named", 0, "", 0},
    };
    for (const Case& c : cases) {
        setenv("DISPLAY", c.display ? c.display : display_name.c_str(), 1);
        COpenGLThread probe(0, c.window, nullptr);
        EXPECT_EQ(probe.IsSupportOpenGL(), c.answer) << c.what;
    }
    setenv("DISPLAY", display_name.c_str(), 1);

    const std::string maps = mappedFiles();
    for (const char* driver : {"swrast_dri", "libgallium", "libLLVM", "libGLX_mesa"})
        EXPECT_EQ(maps.find(driver), std::string::npos) << driver << " is loaded in this process";
}

// The program itself, as the core starts it: its exit status is the answer.
TEST(GlProbe, ProgramsExitStatusIsTheAnswer)
{
    media_test::Xvfb xvfb;
    ASSERT_TRUE(xvfb.running());
    const std::string program = std::string(KESSA_BIN_DIR) + "/" + kessa::media::kGlProbeProgram;
    EXPECT_EQ(std::system((program + " 0").c_str()), 0);
    EXPECT_NE(std::system(("DISPLAY= " + program + " 0").c_str()), 0);
}
