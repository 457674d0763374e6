// Compiler speed: compiles one large generated WMLScript source with this compiler (in
// process) and with kannel's wmlsc (one process a compile, on the same file) and prints the
// best time of each; the last line is the ratio of this compiler's time to wmlsc's.
#include "platform/QVBalService.h"
#include "sim/Platform.h"
#include "wap/wmlsec/WmlsCompileEntry.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

namespace {

// A unit of `functions` functions with loops, branches, calls, library calls and strings.
std::string generateSource(int functions, int blocks)
{
    // The "ext" name declared here is the one the ext#g calls below refer to.
    std::string s = "use url ext \"http://localhost/ext.wmlsc\";\nuse meta name \"generator\" \"bench\";\n";
    for (int f = 0; f < functions; ++f) {
        // Every fourth function, from f0 on, is extern; the rest are local to the unit.
        s += (f % 4 == 0 ? "extern function f" : "function f") + std::to_string(f) + "(a, b) {\n";
        s += "    var total = 0; var text = \"\"; var x = a; var y = b;\n";
        for (int k = 0; k < blocks; ++k) {
            // The number varies between 2 and 101, so the generated remainder never divides by
            // zero. Function 3, block 5 gives (21 + 65) % 100 + 2 = 88.
            std::string n = std::to_string((f * 7 + k * 13) % 100 + 2);
            // Each block has its own counter, i0, i1 and so on, because WMLScript variables belong
            // to the whole function and may not be declared twice.
            s += "    for (var i" + std::to_string(k) + " = 0; i" + std::to_string(k) + " < " + n + "; i" + std::to_string(k) + "++) {\n";
            s += "        if (x % " + n + " == 0 && y != -1) { total += x * " + n + " - y div 3; continue; }\n";
            // Appending ".5" turns the number into a float literal, such as 88.5, so the unit
            // holds floats as well as integers.
            s += "        else if (x > " + n + ".5) text += \"item \" + String.length(text) + ';'; else x = (x + 1) * 2 - (y << 1);\n";
            s += "        while (y > 0) { y -= " + n + "; if (y == 7) break; }\n";
            s += "        total = Lang.max(total, x) + (isvalid y ? 1 : 0) + typeof text;\n";
            s += "    }\n";
            // Each function calls the one before it, so f0 has nothing to call. With 40 blocks
            // that makes 14 calls a function, at k = 0, 3 and on to 39.
            if (f > 0 && k % 3 == 0)
                s += "    total += f" + std::to_string(f - 1) + "(total, x);\n";
            if (k % 5 == 0)
                s += "    text = String.subString(text, 0, 10) + ext#g(total);\n";
        }
        s += "    return total + text;\n}\n";
    }
    return s;
}

// Runs work rounds times and returns the shortest time in seconds. The first failure sets *ok to
// false and returns 0. Success never writes *ok, so the caller must set it to true beforehand;
// rounds should be at least 1.
double bestOf(int rounds, const std::function<bool()>& work, bool* ok)
{
    // Larger than any real time, so the first round always replaces it.
    double best = 1e30;
    for (int r = 0; r < rounds; ++r) {
        auto start = std::chrono::steady_clock::now();
        if (!work()) {
            *ok = false;
            return 0;
        }
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    int rounds = argc > 1 ? std::atoi(argv[1]) : 10;
    // 120 functions of 40 blocks give 4800 generated loop blocks.
    std::string source = generateSource(120, 40);
    // The process id in the name keeps benchmarks that run at the same time apart.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("wmls-compiler-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::path file = dir / "big.wmls";
    // The unnamed stream closes at the end of this statement, so the file is complete before wmlsc
    // reads it. Binary mode keeps its bytes equal to the source compiled in process.
    std::ofstream(file, std::ios::binary) << source;

    krtsim::PlatformSettings settings;
    settings.traceEnabled = false;
    krtsim::Platform platform(settings);
    QVBalSetServiceTable(platform.table(), 7);

    int32_t bytecodeLength = 0;
    bool ok = true;
    int rc = 0;
    double ours = bestOf(
        rounds, [&] {
            // The result starts empty, so a failed compile reports no leftover length from an
            // earlier round.
            WMLSE_COMPILE_RESULT out { nullptr, -1 };
            rc = WMLSE_Compile(nullptr, reinterpret_cast<const unsigned char*>(source.data()), int32_t(source.size()), &out);
            bytecodeLength = out.nLength;
            // Each round frees its own bytecode, and the freeing is part of the measured time.
            WmlsMemFree(out.pBytecode);
            return rc == 0;
        },
        &ok);
    if (!ok) {
        std::fprintf(stderr, "the generated source did not compile: %d\n", rc);
        return 1;
    }
    std::printf("source %zu bytes, %d bytes of bytecode\n", source.size(), bytecodeLength);
    std::printf("wmls_compile %.3f ms\n", ours * 1000);

    // The shell returns non-zero when it finds no such command. That only leaves out the
    // comparison, so the program still ends with 0.
    if (std::system("command -v wmlsc >/dev/null 2>&1")) {
        std::fprintf(stderr, "kannel's wmlsc is not installed (apt-get install kannel): no ratio\n");
        std::filesystem::remove_all(dir);
        return 0;
    }
    // The file name is quoted in case the temporary path holds spaces. Discarding the output keeps
    // terminal writes out of the timing, but starting the shell and the process remains in it.
    std::string command = "wmlsc '" + file.string() + "' >/dev/null 2>&1";
    // ok is still true here, since a failed first measurement has already ended the program.
    double theirs = bestOf(
        rounds, [&] { return std::system(command.c_str()) == 0; }, &ok);
    if (!ok) {
        std::fprintf(stderr, "wmlsc refused the generated source\n");
        return 1;
    }
    // The size has to be read before the directory is removed.
    std::printf("wmlsc %.3f ms (%ju bytes of bytecode)\n", theirs * 1000, uintmax_t(std::filesystem::file_size(dir / "big.wmlsc")));
    std::filesystem::remove_all(dir);
    // Below 1 this compiler was faster than a wmlsc process.
    std::printf("ratio wmls_compile_vs_wmlsc %.3f\n", ours / theirs);
    return 0;
}
