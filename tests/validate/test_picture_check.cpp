// The picture check in the running program, on this build's real GL: every
// scene matches, what was set before is set again after, a GL that draws
// wrong is caught and its pictures saved, and a window it cannot draw the
// scenes into is said to be one.
#include <sys/stat.h>
#ifdef _WIN32
#include <direct.h>
#include <process.h>
#else
#include <unistd.h>
#endif

#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bench/frame_record.h"
#include "input/keyboard.h"
#include "render/frame.h"
#include "state/demo_state.h"
#include "support/gl_fixture.h"
#include "validate/check_scenes.h"
#include "validate/expected_pictures.h"
#include "validate/picture_check.h"

namespace {

using PictureCheckTest = MainWindowTest;

// Folders in the working folder, on either system.
int MakeFolder(const char* name)
{
#ifdef _WIN32
    return _mkdir(name);
#else
    return mkdir(name, 0755);
#endif
}

bool IsFolder(const char* name)
{
    struct stat there;
    return stat(name, &there) == 0 && (there.st_mode & S_IFMT) == S_IFDIR;
}

void RemoveFolder(const char* name)
{
#ifdef _WIN32
    _rmdir(name);
#else
    rmdir(name);
#endif
}

// A working folder of the test's own, so that the pictures of tests run at
// the same time in the same folder do not meet.
class OwnWorkingFolder {
public:
    OwnWorkingFolder()
    {
#ifdef _WIN32
        snprintf(name_, sizeof name_, "whole-pictures-%d", _getpid());
        ok_ = MakeFolder(name_) == 0 && _chdir(name_) == 0;
#else
        snprintf(name_, sizeof name_, "whole-pictures-%d", (int)getpid());
        ok_ = MakeFolder(name_) == 0 && chdir(name_) == 0;
#endif
    }
    ~OwnWorkingFolder()
    {
#ifdef _WIN32
        _chdir("..");
#else
        if (chdir("..") != 0)
            return;
#endif
        RemoveFolder(name_);
    }
    bool Ok() const { return ok_; }

private:
    char name_[64] = {};
    bool ok_ = false;
};

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The check's output: scene name to its line's first word.
struct CheckOutput {
    std::string header;
    std::string verdict;
    std::vector<std::pair<std::string, std::string>> scenes;
};

CheckOutput Parse(const std::string& text)
{
    CheckOutput out;
    for (const std::string& line : Lines(text)) {
        if (line.compare(0, 15, "picture check: ") == 0) {
            (out.header.empty() ? out.header : out.verdict) = line;
            continue;
        }
        std::istringstream words(line);
        std::string word, name;
        words >> word >> name;
        if (word == "ok" || word == "differs")
            out.scenes.push_back({name, word});
    }
    return out;
}

std::vector<unsigned char> ReadClient()
{
    std::vector<unsigned char> pixels((size_t)demo.clientWidth * demo.clientHeight * 3);
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, demo.clientWidth, demo.clientHeight, GL_RGB, GL_UNSIGNED_BYTE,
                 pixels.data());
    return pixels;
}

std::string RunCheck(int* matched, int where = kCheckInFramebufferObject)
{
    StandardOutputCapture output(1 << 16);
    EXPECT_TRUE(output.Ok());
    *matched = RunPictureCheck(where);
    return output.Drain();
}

TEST_F(PictureCheckTest, EveryScenesPictureMatchesAndTheSettingsComeBack)
{
    CreateWindowOfClientSize(400, 300);
    // Settings of the user's own, and a benchmark asked for on the command
    // line: the check draws its scenes from the defaults and leaves these.
    for (const char* key = "vLt---"; *key; ++key)
        RunKeyCommand((unsigned char)*key);
    demo.statusUntil = 0;
    demo.benchState = kBenchStart;
    demo.benchKind = kBenchLong;
    MakeProgramContextCurrent();
    DrawFrame();
    std::vector<unsigned char> before = ReadClient();

    int matched = 0;
    CheckOutput out = Parse(RunCheck(&matched));

    EXPECT_EQ(1, matched);
    EXPECT_EQ(kPictureOk, demo.pictureCheck);
    // Drawn where no window can cover it, though this window is not even shown.
    EXPECT_NE(std::string::npos, out.header.find("drawn into: framebuffer object 224x192"))
        << out.header;
    ASSERT_EQ((size_t)kCheckSceneCount, out.scenes.size()) << out.header;
    std::set<std::string> names;
    for (const auto& scene : out.scenes) {
        EXPECT_EQ("ok", scene.second) << scene.first;
        names.insert(scene.first);
    }
    EXPECT_EQ((size_t)kCheckSceneCount, names.size()) << "each scene once";
    EXPECT_EQ((size_t)kExpectedPictureCount, names.size()) << "an expected picture for each";
    std::string count = std::to_string(kCheckSceneCount);
    EXPECT_EQ("picture check: ok | " + count + " of " + count + " scenes match", out.verdict);
    char line[600];
    FormatPictureCheckedLine(line, sizeof line);
    EXPECT_EQ("# picture checked: ok | scenes: " + count + " of " + count + " match",
              std::string(line));

    EXPECT_EQ(1, demo.settings.useVertexArrays);
    EXPECT_EQ(2, demo.settings.lightCount);
    EXPECT_EQ(1, demo.settings.textureMode);
    EXPECT_EQ(17, demo.settings.sphereCount);
    EXPECT_EQ(17, demo.ringSlots);
    EXPECT_EQ(kBenchStart, demo.benchState);
    EXPECT_EQ(kBenchLong, demo.benchKind);
    EXPECT_EQ(400, demo.clientWidth);
    EXPECT_EQ(300, demo.clientHeight);
    // The same frame again, drawn after the check: the same pixels.
    MakeProgramContextCurrent();
    DrawFrame();
    EXPECT_TRUE(before == ReadClient()) << "the frame after the check differs from the one before";
}

// Where the GL offers no framebuffer object the scenes go to the window's
// back buffer, and are read from there before any swap.
TEST_F(PictureCheckTest, InTheWindowEveryScenesPictureMatchesToo)
{
    CreateWindowOfClientSize(400, 300, true);
    int matched = 0;
    CheckOutput out = Parse(RunCheck(&matched, kCheckInWindow));
    EXPECT_EQ(1, matched) << out.verdict;
    EXPECT_NE(std::string::npos, out.header.find("drawn into: window 400x300")) << out.header;
    ASSERT_EQ((size_t)kCheckSceneCount, out.scenes.size()) << out.header;
    for (const auto& scene : out.scenes)
        EXPECT_EQ("ok", scene.second) << scene.first;
}

// A GL that draws polygons as outlines (the program never sets the polygon
// mode, so it stands in for a GL that fills nothing) draws every scene wrong
// that shows a polygon. Unchanged: the wireframes, which are lines already;
// the scene where every face is culled; and the overlay's, whose spheres
// the alpha test rejects.
TEST_F(PictureCheckTest, AGlThatDrawsWrongIsCaughtSceneByScene)
{
    CreateWindowOfClientSize(400, 300);
    const std::set<std::string> unchanged = {"wireframe",       "wireframe-immediate",
                                             "wireframe-smooth-lines", "prism-wireframe",
                                             "cull-both",       "alpha-test-never"};
    MakeProgramContextCurrent();
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    int matched = 1;
    CheckOutput out = Parse(RunCheck(&matched));
    MakeProgramContextCurrent();
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);

    EXPECT_EQ(0, matched);
    EXPECT_EQ(kPictureDiffers, demo.pictureCheck);
    ASSERT_EQ((size_t)kCheckSceneCount, out.scenes.size());
    for (const auto& scene : out.scenes)
        EXPECT_EQ(unchanged.count(scene.first) ? "ok" : "differs", scene.second) << scene.first;
    int differing = kCheckSceneCount - (int)unchanged.size();
    EXPECT_EQ(0u, out.verdict.find("picture check: differs | " + std::to_string(differing) + " of " +
                                   std::to_string(kCheckSceneCount) + " scenes differ: lists, "))
        << out.verdict;
    char line[600];
    FormatPictureCheckedLine(line, sizeof line);
    EXPECT_EQ(0u, std::string(line).find("# picture checked: differs | scenes: " +
                                         std::to_string(differing) + " of "))
        << line;

    // Each differing scene is saved beside the program's working folder:
    // drawn, expected and the map of where, side by side, at half size.
    FILE* file = fopen("quarble-check-lists.bmp", "rb");
    ASSERT_TRUE(file != nullptr) << "no picture of the differing scene 'lists'";
    unsigned char header[54] = {};
    size_t got = fread(header, 1, sizeof header, file);
    fseek(file, 0, SEEK_END);
    long size = ftell(file);
    fclose(file);
    ASSERT_EQ(sizeof header, got);
    EXPECT_EQ('B', header[0]);
    EXPECT_EQ('M', header[1]);
    int width = header[18] | header[19] << 8;
    int height = header[22] | header[23] << 8;
    EXPECT_EQ(3 * kCheckWidth / 2, width);
    EXPECT_EQ(kCheckHeight / 2, height);
    EXPECT_EQ(54 + ((width * 3 + 3) & ~3) * height, size);
    for (const auto& scene : out.scenes)
        remove(("quarble-check-" + scene.first + ".bmp").c_str());
}

// A differing scene's picture is written whole or not at all, and never over
// what is not a file: a folder of the picture's name stays, and the line
// says why the picture was not saved; a stale picture of that name is
// replaced.
TEST_F(PictureCheckTest, ADifferingScenesPictureIsNeverWrittenOverAFolder)
{
    CreateWindowOfClientSize(400, 300);
    OwnWorkingFolder folder;
    ASSERT_TRUE(folder.Ok());
    ASSERT_EQ(0, MakeFolder("quarble-check-lists.bmp"));
    FILE* stale = fopen("quarble-check-immediate.bmp", "wb");
    ASSERT_TRUE(stale != nullptr);
    fputs("stale", stale);
    fclose(stale);
    MakeProgramContextCurrent();
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    int matched = 1;
    std::string text = RunCheck(&matched);
    MakeProgramContextCurrent();
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    EXPECT_EQ(0, matched);
    EXPECT_NE(std::string::npos,
              text.find(" | not saved: cannot write quarble-check-lists.bmp: it is not a regular file"))
        << text;
    EXPECT_TRUE(IsFolder("quarble-check-lists.bmp"));
    FILE* replaced = fopen("quarble-check-immediate.bmp", "rb");
    ASSERT_TRUE(replaced != nullptr);
    char start[2] = {};
    EXPECT_EQ(2u, fread(start, 1, 2, replaced));
    fclose(replaced);
    EXPECT_EQ('B', start[0]);
    EXPECT_EQ('M', start[1]);
    RemoveFolder("quarble-check-lists.bmp");
    for (const auto& scene : Parse(text).scenes)
        remove(("quarble-check-" + scene.first + ".bmp").c_str());
}

// A window smaller than the scenes cannot hold them: nothing is drawn,
// every scene is counted as not matching, and the state is left alone.
TEST_F(PictureCheckTest, AWindowTooSmallForTheScenesIsNoCheck)
{
    CreateWindowOfClientSize(kCheckMaxWidth - 1, kCheckMaxHeight);
    int matched = 1;
    CheckOutput out = Parse(RunCheck(&matched, kCheckInWindow));
    EXPECT_EQ(0, matched);
    EXPECT_EQ(kPictureDiffers, demo.pictureCheck);
    EXPECT_NE(std::string::npos, out.header.find("too small for the check scenes")) << out.header;
    EXPECT_TRUE(out.scenes.empty());
    EXPECT_EQ(0u, out.verdict.find("picture check: differs | " + std::to_string(kCheckSceneCount) +
                                   " of " + std::to_string(kCheckSceneCount)))
        << out.verdict;
    EXPECT_EQ(kCheckMaxWidth - 1, demo.clientWidth);
}

// A window that is not on the screen may not hold what was drawn into it,
// on a GL that draws on a graphics card; the output says so.
TEST_F(PictureCheckTest, AWindowNotShownIsSaidToBeOne)
{
    CreateWindowOfClientSize(400, 300, false);
    int matched = 0;
    CheckOutput out = Parse(RunCheck(&matched, kCheckInWindow));
#ifdef _WIN32
    const char* note = "drawn into: window 400x300, NOT fully visible";
#else
    const char* note = "drawn into: window 400x300, not mapped";
#endif
    EXPECT_NE(std::string::npos, out.header.find(note)) << out.header;
}

// Every scene starts from the settings a program starts with: each byte of
// the settings record, whatever field it belongs to, goes back, and the
// window's part of the record stays.
TEST(PictureCheckDefaults, EveryByteOfTheSettingsGoesBackForEachScene)
{
    std::unique_ptr<DemoState> state(new DemoState);
    memset(static_cast<void*>(&state->settings), 0xA5, sizeof state->settings);
    state->clientWidth = 123;
    TakeDefaults(state.get());
    DemoSettings defaults;
    EXPECT_EQ(0, memcmp(&defaults, &state->settings, sizeof defaults));
    EXPECT_EQ(123, state->clientWidth);
}

}  // namespace
