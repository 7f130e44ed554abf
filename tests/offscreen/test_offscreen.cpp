// The off-screen program, run as a user runs it, with no DISPLAY: its
// pictures against the X11 shell's frames on the same GL, its benchmark
// lines, and one clear line for each thing that can stop it.
#include <png.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/frame_advance.h"
#include "render/frame.h"
#include "state/demo_state.h"
#include "support/gl_fixture.h"

namespace {

const char kProgram[] = QUARBLE_OFFSCREEN_PROGRAM;

struct ProgramRun {
    int status = -1;      // exit code, or -1 when it did not exit
    std::string out;      // standard output
    std::string err;      // standard error
};

std::string ReadFile(const std::string& path)
{
    std::string text;
    FILE* file = fopen(path.c_str(), "rb");
    if (!file)
        return text;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, n);
    fclose(file);
    return text;
}

// A file holding text, as a user's earlier file would; false when it could not be made.
bool WriteText(const std::string& path, const char* text)
{
    FILE* file = fopen(path.c_str(), "wb");
    if (!file)
        return false;
    bool written = fputs(text, file) >= 0;
    return fclose(file) == 0 && written;
}

class Scratch {
public:
    Scratch()
    {
        char pattern[] = "/tmp/quarble-offscreen-test.XXXXXX";
        dir_ = mkdtemp(pattern) ? pattern : "/tmp";
    }
    ~Scratch()
    {
        std::string command = "rm -rf '" + dir_ + "'";
        if (dir_ != "/tmp" && system(command.c_str()) != 0)
            fprintf(stderr, "could not remove %s\n", dir_.c_str());
    }
    std::string Path(const char* name) const { return dir_ + "/" + name; }

private:
    std::string dir_;
};

// The program with no X display at all; environment is put before it.
ProgramRun RunProgram(const Scratch& scratch, const std::string& arguments, const std::string& environment = "")
{
    std::string out = scratch.Path("out.txt");
    std::string err = scratch.Path("err.txt");
    std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY " + environment + " '" + kProgram + "' " +
                          arguments + " >'" + out + "' 2>'" + err + "' </dev/null";
    ProgramRun run;
    int raw = system(command.c_str());
    if (raw != -1 && WIFEXITED(raw))
        run.status = WEXITSTATUS(raw);
    run.out = ReadFile(out);
    run.err = ReadFile(err);
    return run;
}

int CountLines(const std::string& text)
{
    int lines = 0;
    for (char c : text)
        lines += c == '\n';
    return lines;
}

// The lines of a run's output that readers of result lines take: all but
// the comment lines ("# ..."), in order.
std::vector<std::string> ResultLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (text.compare(start, 1, "#") != 0)
            lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

int CountPrefixed(const std::string& text, const std::string& prefix)
{
    int count = 0;
    for (size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 1))
        count += at == 0 || text[at - 1] == '\n';
    return count;
}

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;  // top row first
};

bool ReadPng(const std::string& path, Picture* picture)
{
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    image.format = PNG_FORMAT_RGB;
    picture->width = (int)image.width;
    picture->height = (int)image.height;
    picture->rgb.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, picture->rgb.data(), 0, nullptr) != 0;
}

// The X11 shell's frame, turned to a picture's order, top row first.
Picture ReadFrontBuffer()
{
    Picture picture;
    picture.width = demo.clientWidth;
    picture.height = demo.clientHeight;
    std::vector<unsigned char> rows((size_t)picture.width * picture.height * 3);
    glReadBuffer(GL_FRONT);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, picture.width, picture.height, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
    picture.rgb.resize(rows.size());
    size_t stride = (size_t)picture.width * 3;
    for (int y = 0; y < picture.height; ++y)
        memcpy(&picture.rgb[(size_t)y * stride], &rows[(size_t)(picture.height - 1 - y) * stride], stride);
    return picture;
}

// Where the result lines can be: the bottom-left block of up to four lines.
bool InOverlay(const Picture& picture, int x, int y)
{
    return x < picture.width / 2 && y >= picture.height - 90;
}

int WhitePixelsInOverlay(const Picture& picture)
{
    int count = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const unsigned char* p = &picture.rgb[((size_t)y * picture.width + x) * 3];
            count += InOverlay(picture, x, y) && p[0] == 255 && p[1] == 255 && p[2] == 255;
        }
    return count;
}

// ---------------------------------------------------------------- Same scene

struct SceneCase {
    const char* name;
    const char* keys;     // typed before the first frame, in both programs
    int frames;
    const char* options;  // more of the off-screen program's options
};

// The default scene with the frame-rate overlay (whose figure differs),
// and other drawing paths, lights, texture, fog, culling, shading, wireframe.
const SceneCase kSceneCases[] = {
    {"default_with_rate_overlay", "  ", 40, ""},
    {"vertex_arrays_texture_lights_fog", "vtLLfc", 25, ""},
    {"immediate_flat_wireframe_fewer", "imw---", 7, ""},
    {"sphere_map_clip_plane_frames_copied", "ttuK", 12, "--frame-end copy"},
};

class OffscreenSceneTest : public MainWindowTest, public ::testing::WithParamInterface<SceneCase> {};

TEST_P(OffscreenSceneTest, PictureMatchesTheX11FrameOutsideTheOverlay)
{
    const SceneCase& c = GetParam();
    Scratch scratch;
    std::string png = scratch.Path("frame.png");
    char arguments[256];
    snprintf(arguments, sizeof arguments, "--frames %d --keys '%s' --png '%s' %s", c.frames, c.keys,
             png.c_str(), c.options);
    ProgramRun run = RunProgram(scratch, arguments);
    ASSERT_EQ(0, run.status) << run.err;
    Picture offscreen;
    ASSERT_TRUE(ReadPng(png, &offscreen));

    UseFakeClock(1000);
    CreateWindowOfClientSize(offscreen.width, offscreen.height);
    for (const char* key = c.keys; *key != '\0'; ++key)
        Press((unsigned char)*key);
    demo.statusUntil = 0;
    for (int frame = 0; frame < c.frames; ++frame) {
        FakeClock::now += 10;
        AdvanceFrame();
        // The last frame into the front buffer, which reads back here.
        demo.settings.doubleBuffer = frame + 1 < c.frames;
        PaintFrame();
    }
    Picture x11 = ReadFrontBuffer();
    ASSERT_EQ(952, offscreen.width);
    ASSERT_EQ(722, offscreen.height);

    int different = 0, lit = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < x11.height; ++y)
        for (int x = 0; x < x11.width; ++x) {
            if (InOverlay(x11, x, y))
                continue;
            size_t at = ((size_t)y * x11.width + x) * 3;
            bool same = memcmp(&x11.rgb[at], &offscreen.rgb[at], 3) == 0;
            if (!same && different++ == 0) {
                firstX = x;
                firstY = y;
            }
            lit += x11.rgb[at] + x11.rgb[at + 1] + x11.rgb[at + 2] > 0;
        }
    EXPECT_EQ(0, different) << c.name << ": first at " << firstX << "," << firstY;
    // A blank frame in both would match too.
    EXPECT_GT(lit, x11.width * x11.height / 10) << c.name;
    // The rate shows once a sample has lasted 250 ms on the tick: here, on
    // a tick that moves 10 ms a frame, from frame 25. (The off-screen run's
    // real tick may not have got that far in 40 frames of a fast machine.)
    if (c.keys[0] == ' ') {
        EXPECT_GT(WhitePixelsInOverlay(x11), 30) << "the X11 frame's rate overlay";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, OffscreenSceneTest, ::testing::ValuesIn(kSceneCases),
                         [](const ::testing::TestParamInfo<SceneCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- Benchmarks

struct BenchmarkCase {
    const char* name;
    const char* switchText;
    int resultLines;        // lines after the header, comment lines aside
    const char* lastLine;   // how the last result line ends
    bool overlayText;       // whether the picture shows the results
    const char* checked;    // the frame record's line on the picture check
};

const BenchmarkCase kBenchmarkCases[] = {
    {"short", "-b", 1, "Quarble Marks (M Tri/Sec)", false,
     "# picture checked: not checked | start with --validate to check the picture first\n"},
    {"long", "-B", 4, "SphereMap DL (TriStrips) 4 Lights", true,
     "# picture checked: not checked | start with --validate to check the picture first\n"},
    {"short_checked_first", "-b --validate", 1, "Quarble Marks (M Tri/Sec)", false,
     "# picture checked: ok | scenes: "},
};

class OffscreenBenchmarkTest : public ::testing::TestWithParam<BenchmarkCase> {};

// Twelve spheres a ring (nine '-'), so that the long one takes seconds.
TEST_P(OffscreenBenchmarkTest, EndsByItselfWithHeaderResultsAndPicture)
{
    const BenchmarkCase& c = GetParam();
    Scratch scratch;
    std::string png = scratch.Path("result.png");
    ProgramRun run = RunProgram(scratch, std::string(c.switchText) + " --keys '---------' --png '" + png + "'");
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_EQ("", run.err);
    // A check first writes its own lines, and its verdict last, before the header.
    size_t header = run.out.find("# renderer: ");
    std::string check = run.out.substr(0, header);
    std::string record = run.out.substr(header);
    if (strstr(c.switchText, "--validate"))
        EXPECT_NE(std::string::npos, check.find("\npicture check: ok | ")) << check;
    else
        EXPECT_EQ(0u, header) << run.out;
    EXPECT_EQ(1, CountPrefixed(record, c.checked)) << record;
    std::vector<std::string> results = ResultLines(record);
    ASSERT_EQ((size_t)c.resultLines, results.size()) << run.out;
    EXPECT_NE(std::string::npos, run.out.find("| client: 952x722 | spheres: 12 | build: linux-offscreen |"))
        << run.out;
    // Each timed phase's frame record follows the result lines.
    EXPECT_EQ(c.resultLines == 1 ? 1 : 3, CountPrefixed(run.out, "# frames | phase: ")) << run.out;
    EXPECT_LT(run.out.find(results.back()), run.out.find("# frames | phase: ")) << run.out;
    const std::string& last = results.back();
    EXPECT_NE(std::string::npos, last.find(c.lastLine)) << last;
    EXPECT_GT(atof(last.c_str()), 0.0) << last;
    Picture picture;
    ASSERT_TRUE(ReadPng(png, &picture));
    if (c.overlayText) {
        EXPECT_GT(WhitePixelsInOverlay(picture), 200) << "four result lines";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, OffscreenBenchmarkTest, ::testing::ValuesIn(kBenchmarkCases),
                         [](const ::testing::TestParamInfo<BenchmarkCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- Picture check

// The scenes' lines between the check's first line and its verdict: name to
// the first word ("ok" or "differs").
std::vector<std::pair<std::string, std::string>> SceneVerdicts(const std::string& out)
{
    std::vector<std::pair<std::string, std::string>> scenes;
    size_t start = 0;
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        if (end == std::string::npos)
            end = out.size();
        std::string line = out.substr(start, end - start);
        char word[16] = "", name[64] = "";
        if (sscanf(line.c_str(), "%15s %63s", word, name) == 2 &&
            (strcmp(word, "ok") == 0 || strcmp(word, "differs") == 0))
            scenes.push_back({name, word});
        start = end + 1;
    }
    return scenes;
}

// Asked only to check, the program draws no frame of its own: the verdict is
// its status, and with --record-checks each scene's picture is kept, at half
// the scene's size, under the scene's name.
TEST(OffscreenPictureCheck, AloneItsVerdictIsTheStatusAndRecordingKeepsEachScene)
{
    Scratch scratch;
    std::string folder = scratch.Path("expected");
    ASSERT_EQ(0, system(("mkdir '" + folder + "'").c_str()));
    ProgramRun run = RunProgram(scratch, "--validate --record-checks '" + folder + "'");
    ASSERT_EQ(0, run.status) << run.err << run.out;
    EXPECT_EQ("", run.err);
    EXPECT_EQ(0u, run.out.find("picture check: ")) << run.out;
    EXPECT_EQ(std::string::npos, run.out.find("# renderer: ")) << "no benchmark, no frames";
    auto scenes = SceneVerdicts(run.out);
    ASSERT_GT(scenes.size(), 30u) << run.out;
    std::string count = std::to_string(scenes.size());
    EXPECT_NE(std::string::npos,
              run.out.find("\npicture check: ok | " + count + " of " + count + " scenes match\n"))
        << run.out;
    for (const auto& scene : scenes) {
        EXPECT_EQ("ok", scene.second) << scene.first;
        Picture picture;
        ASSERT_TRUE(ReadPng(folder + "/" + scene.first + ".png", &picture)) << scene.first;
        if (scene.first == "small-window") {
            EXPECT_EQ(96, picture.width);
            EXPECT_EQ(96, picture.height);
        } else {
            EXPECT_EQ(112, picture.width) << scene.first;
            EXPECT_EQ(85, picture.height) << scene.first;
        }
    }
}

// Mesa's null driver draws nothing: the record names it, never as a
// software renderer, the header says frames are not swapped here, and the
// picture check fails on its empty pictures.
TEST(OffscreenNullGl, NamedAsDrawingNothingAndFailsThePictureCheck)
{
    Scratch scratch;
    auto started = std::chrono::steady_clock::now();
    ProgramRun run = RunProgram(scratch, "-q -b", "GALLIUM_NOOP=1");
    double outsideMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    ASSERT_EQ(0, run.status) << run.err;
    ASSERT_EQ(0u, run.out.find("# renderer: NOOP | ")) << run.out;
    // Its frames take microseconds: the phase is timed in rounds until it has
    // lasted 2 s on the tick, and the figure is all of them over that time,
    // within 1 % of the record's own count and fine-clock time (the figure's
    // three digits included), which lie inside the run as timed from here,
    // its second of settling included.
    size_t at = run.out.find("| timed in ");
    ASSERT_NE(std::string::npos, at) << run.out;
    int rounds = 0, frames = 0;
    double fineMs = 0;
    ASSERT_EQ(3, sscanf(run.out.c_str() + at, "| timed in %d rounds of 500 frames, to last 2000 ms"
                        " on the tick: %d frames in %lf ms", &rounds, &frames, &fineMs)) << run.out;
    EXPECT_EQ(500 * rounds, frames);
    EXPECT_GE(fineMs, 1600.0);
    EXPECT_LE(fineMs + 1000.0, outsideMs);
    double figure = atof(ResultLines(run.out).at(0).c_str());
    double rate = frames / (fineMs / 1000.0) * 121024 / 1e6;
    EXPECT_NEAR(rate, figure, rate * 0.01) << run.out;
    std::string header = run.out.substr(0, run.out.find('\n'));
    EXPECT_NE(std::string::npos, header.find(" | swap interval: none, frames are not swapped"))
        << header;
    EXPECT_EQ(1, CountPrefixed(run.out, "# null renderer: NOOP | the GL draws nothing: "))
        << run.out;
    EXPECT_EQ(0, CountPrefixed(run.out, "# software renderer: ")) << run.out;

    ProgramRun check = RunProgram(scratch, "--validate", "GALLIUM_NOOP=1");
    EXPECT_EQ(1, check.status) << check.out << check.err;
    EXPECT_NE(std::string::npos, check.out.find("\npicture check: differs | ")) << check.out;
}

// ---------------------------------------------------------------- Faults

struct FaultCase {
    const char* name;
    const char* arguments;
    const char* environment;
    int status;
    const char* says;
};

const FaultCase kFaultCases[] = {
    {"no_egl_vendor", "--frames 1", "__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent.json", 1,
     "no EGL with platforms"},
    {"no_such_device", "--frames 1 --device 99", "", 1, "there is no EGL device 99"},
    {"size_beyond_the_gl", "--frames 1 --size 100000x8", "", 1, "is too large for this GL (at most"},
    {"time_limit", "--frames 100000000 --time-limit 1", "", 3, "did not end within its time limit of 1 s"},
    {"unwritable_picture", "--frames 1 --png /nonexistent/dir/p.png", "", 1,
     "cannot write the picture /nonexistent/dir/p.png: No such file or directory"},
    // Refused before anything is drawn, rather than found out once per scene.
    {"record_into_a_device", "--validate --record-checks /dev/null", "", 2,
     "--record-checks /dev/null: not a folder"},
    {"record_into_nowhere", "--validate --record-checks /nonexistent/dir", "", 2,
     "--record-checks /nonexistent/dir: No such file or directory"},
    // A word echoed back keeps to one line and reaches a terminal as text.
    {"unknown_word_escaped", "-b \"$(printf -- '--bo\\ngus\\033[2J')\"", "", 2,
     "unknown option '--bo\\x0Agus\\x1B[2J'"},
    {"nothing_to_run", "-q", "", 2, "nothing to run: give -b, -B, --frames N or --validate"},
    {"record_without_validate", "--frames 1 --record-checks /tmp", "", 2,
     "--record-checks goes with --validate"},
    // The keys come before the first frame: a run they end says so, at once.
    {"space_leaves_the_benchmark", "-q -b --keys ' ' --time-limit 20", "", 4,
     "the space key among the keys (--keys) left the benchmark before its first frame"},
    {"escape_before_the_benchmark", "-q -b --keys \"$(printf '\\033')\" --time-limit 20", "", 4,
     "Esc among the keys (--keys) ended the run before its first frame"},
    {"escape_before_the_frames", "--frames 3 --keys \"v$(printf '\\033')\" --time-limit 20", "", 4,
     "Esc among the keys (--keys) ended the run before its first frame"},
    {"zero_size", "-b --size 0x8", "", 2, "--size takes WIDTHxHEIGHT in pixels, not '0x8'"},
    {"size_without_value", "-b --size", "", 2, "a value must follow '--size'"},
    {"unknown_word", "-b --bogus", "", 2, "unknown option '--bogus'"},
    {"unknown_frame_end", "-b --frame-end swap", "", 2, "--frame-end takes finish or copy, not 'swap'"},
    // The frame logs' folder is asked before anything is drawn, and their
    // name must stay one line where the output names the files.
    {"frame_log_into_nowhere", "-b --frame-log /nonexistent/dir/log", "", 2,
     "cannot write the frame log /nonexistent/dir/log-1-quarble-marks-m-tri-sec.csv:"
     " No such file or directory"},
    {"frame_log_name_with_a_newline", "-b --frame-log \"$(printf 'a\\nb')\"", "", 2,
     "--frame-log takes a file name, not 'a\\x0Ab'"},
    {"frame_log_without_a_benchmark", "--frames 1 --frame-log log", "", 2,
     "--frame-log goes with -b or -B"},
    // A path said back is one line, whatever it holds.
    {"unwritable_picture_escaped", "--frames 1 --png \"$(printf '/nonexistent/a\\nb.png')\"", "", 1,
     "cannot write the picture /nonexistent/a\\x0Ab.png: No such file or directory"},
};

class OffscreenFaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(OffscreenFaultTest, OneClearLineAndItsExitCode)
{
    const FaultCase& c = GetParam();
    Scratch scratch;
    ProgramRun run = RunProgram(scratch, c.arguments, c.environment);
    EXPECT_EQ(c.status, run.status) << run.err;
    EXPECT_EQ(1, CountLines(run.err)) << run.err;
    EXPECT_EQ(0u, run.err.find("quarble-offscreen: ")) << run.err;
    EXPECT_NE(std::string::npos, run.err.find(c.says)) << run.err;
    EXPECT_EQ("", run.out);
}

INSTANTIATE_TEST_SUITE_P(Cases, OffscreenFaultTest, ::testing::ValuesIn(kFaultCases),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- Writes

// A picture that cannot be written whole leaves what was at its path as it
// was: here the write fails at a file size limit of 4 KiB, past the first
// bytes of a picture of some tens of KiB (the limit holds for the message
// too, which is far shorter).
TEST(OffscreenWrites, AFailedPictureLeavesTheFileThereAsItWas)
{
    Scratch scratch;
    std::string picture = scratch.Path("p.png");
    ASSERT_TRUE(WriteText(picture, "the picture that was there"));
    ProgramRun run = RunProgram(scratch, "--frames 1 --size 256x256 --png '" + picture + "'",
                                "prlimit --fsize=4096");
    EXPECT_EQ(1, run.status) << run.err;
    EXPECT_EQ("quarble-offscreen: cannot write the picture " + picture + ": File too large\n",
              run.err);
    EXPECT_EQ("the picture that was there", ReadFile(picture));
    // Nothing else is left beside it: the partial picture is gone.
    std::string command = "ls -A '" + scratch.Path("") + "'";
    FILE* listing = popen(command.c_str(), "r");
    ASSERT_TRUE(listing != nullptr);
    std::string names;
    char name[256];
    while (fgets(name, sizeof name, listing))
        names += name;
    pclose(listing);
    EXPECT_EQ("err.txt\nout.txt\np.png\n", names);

    // Written whole, it replaces the file.
    run = RunProgram(scratch, "--frames 1 --size 256x256 --png '" + picture + "'");
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_EQ(0u, ReadFile(picture).find("\x89PNG"));
}

// Only a regular file is written over: a pipe (or a device) at the path is
// refused, and stays.
TEST(OffscreenWrites, APictureIsNeverWrittenOverWhatIsNotAFile)
{
    Scratch scratch;
    std::string pipe = scratch.Path("fifo");
    ASSERT_EQ(0, mkfifo(pipe.c_str(), 0600));
    ProgramRun run = RunProgram(scratch, "--frames 1 --size 64x64 --png '" + pipe + "'");
    EXPECT_EQ(1, run.status) << run.err;
    EXPECT_EQ("quarble-offscreen: cannot write the picture " + pipe + ": it is not a regular file\n",
              run.err);
    struct stat there;
    ASSERT_EQ(0, stat(pipe.c_str(), &there));
    EXPECT_TRUE(S_ISFIFO(there.st_mode));
}

// The names in a folder, one to a line, in order.
static std::string FolderNames(const std::string& folder)
{
    std::string command = "ls -A '" + folder + "'";
    FILE* listing = popen(command.c_str(), "r");
    if (!listing)
        return "(ls failed)";
    std::string names;
    char name[512];
    while (fgets(name, sizeof name, listing))
        names += name;
    pclose(listing);
    return names;
}

// The frame logs go the pictures' way: a log that cannot be written whole
// leaves the file that was there as it was and nothing beside it, the status
// says so, and what is not a regular file is refused before the run.
TEST(OffscreenWrites, AFrameLogIsWrittenWholeOrNotAtAll)
{
    Scratch scratch;
    std::string log = scratch.Path("log");
    std::string first = log + "-1-quarble-marks-m-tri-sec.csv";
    ASSERT_TRUE(WriteText(first, "the log that was there"));
    // 16 KiB: the output fits, a log of 500 frames (some 27 KiB) does not.
    ProgramRun run = RunProgram(scratch, "-b -q --frame-log '" + log + "'",
                                "prlimit --fsize=16384");
    EXPECT_EQ(1, run.status) << run.err;
    EXPECT_EQ("quarble-offscreen: cannot write the frame log " + first + ": File too large\n",
              run.err);
    EXPECT_EQ("the log that was there", ReadFile(first));
    EXPECT_EQ("err.txt\nlog-1-quarble-marks-m-tri-sec.csv\nout.txt\n",
              FolderNames(scratch.Path("")));

    ASSERT_EQ(0, unlink(first.c_str()));
    ASSERT_EQ(0, mkfifo(first.c_str(), 0600));
    run = RunProgram(scratch, "-b -q --frame-log '" + log + "'");
    EXPECT_EQ(2, run.status) << run.err;
    EXPECT_EQ("quarble-offscreen: cannot write the frame log " + first +
                  ": it is not a regular file (see --help)\n",
              run.err);
    EXPECT_EQ("", run.out);
    struct stat there;
    ASSERT_EQ(0, stat(first.c_str(), &there));
    EXPECT_TRUE(S_ISFIFO(there.st_mode));
}

// A symbolic link at the picture's path stays a link: the file it leads to
// is the one replaced, and a link to nothing, or to what is not a regular
// file, is refused. A name as long as the system allows is written too.
TEST(OffscreenWrites, ALinkStaysALinkAndOnlyARegularFileIsReplaced)
{
    Scratch scratch;
    std::string real = scratch.Path("real.png");
    ASSERT_TRUE(WriteText(real, "the picture that was there"));
    struct LinkCase {
        const char* link;
        const char* to;
        int status;
        const char* says;  // after "cannot write the picture PATH: "
    };
    const LinkCase cases[] = {
        {"to-file.png", "real.png", 0, ""},
        {"dangling.png", "nothing.png", 1,
         "it is a symbolic link that leads to no file (No such file or directory)"},
        {"to-device.png", "/dev/null", 1, "it is a symbolic link to what is not a regular file"},
        {"loop.png", "loop.png", 1,
         "it is a symbolic link that leads to no file (Too many levels of symbolic links)"},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.link);
        std::string link = scratch.Path(c.link);
        ASSERT_EQ(0, symlink(c.to, link.c_str()));
        ProgramRun run = RunProgram(scratch, "--frames 1 -q --png '" + link + "'");
        EXPECT_EQ(c.status, run.status) << run.err;
        if (c.status != 0) {
            EXPECT_EQ("quarble-offscreen: cannot write the picture " + link + ": " + c.says + "\n",
                      run.err);
        }
        struct stat there;
        ASSERT_EQ(0, lstat(link.c_str(), &there));
        EXPECT_TRUE(S_ISLNK(there.st_mode)) << "the link was replaced";
    }
    EXPECT_EQ(0u, ReadFile(real).find("\x89PNG")) << "the file the link leads to is the picture";
    struct stat device;
    ASSERT_EQ(0, stat("/dev/null", &device));
    EXPECT_TRUE(S_ISCHR(device.st_mode));

    std::string longest = scratch.Path((std::string(251, 'n') + ".png").c_str());
    ProgramRun run = RunProgram(scratch, "--frames 1 -q --png '" + longest + "'");
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_EQ(0u, ReadFile(longest).find("\x89PNG"));
}

// A run stopped while its picture is written (here by its own time limit, a
// large picture taking longer than a second) leaves no part of it behind.
TEST(OffscreenWrites, AStoppedRunLeavesNoPartOfAPicture)
{
    Scratch scratch;
    ProgramRun run = RunProgram(scratch, "--frames 1 --size 8192x8192 --time-limit 1 --png '" +
                                             scratch.Path("big.png") + "'");
    EXPECT_EQ(3, run.status) << run.err;
    EXPECT_EQ("err.txt\nout.txt\n", FolderNames(scratch.Path(""))) << run.err;
}

// The heap settings come from the environment: said in the run header on
// its one line, so that no value can make a line of its own among the results.
TEST(OffscreenHeader, TheEnvironmentStaysInsideTheHeader)
{
    Scratch scratch;
    ProgramRun run = RunProgram(scratch, "-b -q",
                                "MALLOC_ARENA_MAX=\"$(printf '1\\n99.9 Fake Marks (M Tri/Sec)')\"");
    EXPECT_EQ(0, run.status) << run.err;
    std::vector<std::string> results = ResultLines(run.out);
    ASSERT_EQ(1u, results.size()) << run.out;
    std::string header = run.out.substr(0, run.out.find('\n'));
    EXPECT_NE(std::string::npos,
              header.find(" | heap: custom: MALLOC_ARENA_MAX=1\\x0A99.9 Fake Marks (M Tri/Sec) |"))
        << header;
}

// Results that nobody received are a failure: standard output at a full
// device, or closed; --help and --version likewise.
TEST(OffscreenWrites, OutputThatCannotBeWrittenFailsWithOneLine)
{
    Scratch scratch;
    struct OutputCase {
        const char* arguments;
        const char* redirection;
        int status;
        const char* line;
    };
    const OutputCase kCases[] = {
        {"-q -b", ">/dev/full", 1, "lines for standard output could not be written: No space left on device"},
        {"-q -b", ">&-", 1, "lines for standard output could not be written: Bad file descriptor"},
        {"--help", ">/dev/full", 1, "cannot write to standard output: No space left on device"},
        {"--version", ">/dev/full", 1, "cannot write to standard output: No space left on device"},
    };
    for (const OutputCase& c : kCases) {
        std::string err = scratch.Path("err.txt");
        std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY '" + std::string(kProgram) + "' " +
                              c.arguments + " " + c.redirection + " 2>'" + err + "' </dev/null";
        int raw = system(command.c_str());
        ASSERT_TRUE(raw != -1 && WIFEXITED(raw)) << command;
        EXPECT_EQ(c.status, WEXITSTATUS(raw)) << command;
        EXPECT_EQ("quarble-offscreen: " + std::string(c.line) + "\n", ReadFile(err)) << command;
    }
}

// A device asked for by number draws the scene too (which GL it is depends
// on the machine: here Mesa's software device).
TEST(OffscreenDevice, DeviceZeroDrawsTheScene)
{
    Scratch scratch;
    std::string png = scratch.Path("device.png");
    ProgramRun run = RunProgram(scratch, "--frames 5 --device 0 --png '" + png + "'");
    ASSERT_EQ(0, run.status) << run.err;
    Picture picture;
    ASSERT_TRUE(ReadPng(png, &picture));
    int lit = 0;
    for (size_t i = 0; i < picture.rgb.size(); i += 3)
        lit += picture.rgb[i] + picture.rgb[i + 1] + picture.rgb[i + 2] > 0;
    EXPECT_GT(lit, picture.width * picture.height / 10);
}

}  // namespace
