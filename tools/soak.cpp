// Soak of the unattended road: runs the built vardel on copies of small
// projects, each run with one input file mutated by one to three seeded
// edits, and checks how every run ends.
//
//   vardel_soak --vardel PATH --source DIR [--runs N] [--seed S] [--out DIR]
//               [--limit SECONDS]
//   vardel_soak --selftest
//
// Projects: the bundled example (data step, preliminary fit, Rietveld), the
// quartz + corundum data step with the user's scattering-factor file, the
// same data step with external intensities, and a continuation ("%prelim",
// "%rietveld" without "%init" and "%data") on the structure file of an
// unmutated data step. Run k of seed S is always the same run, so
// "--runs N --seed S" reproduces any run of an earlier soak.
//
// A run passes when it exits with 0 or 1 within the limit, its standard
// output ends "OK", "ERROR" or " Error", its listing ends "  Vardel ends ok",
// "  Vardel ends in error", "  VARDEL  ends in error" or, where the
// least-squares solution or the pattern calculation stops the run itself,
// " Vardel ends in error", no input file
// changed and nothing was written outside its directory. A failing run's
// directory is kept (its path is printed); passing ones are removed.

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "platform/spawn_wait.hpp"

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writefile(const fs::path& p, const std::string& bytes)
{
    std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// ---------------------------------------------------------------------------
// The projects

enum class Kind { project, phase, parameter, pattern, extint, sfac, structure };
const char* kindname(Kind k)
{
    switch (k) {
    case Kind::project: return "project";
    case Kind::phase: return "phase";
    case Kind::parameter: return "parameter";
    case Kind::pattern: return "pattern";
    case Kind::extint: return "external-intensity";
    case Kind::sfac: return "scattering-factor";
    case Kind::structure: return "structure";
    }
    return "";
}

struct Input {
    std::string name;
    Kind kind;
    std::string bytes;
};

struct Base {
    std::string name;
    std::string stem; // the project's name without ".vdl": the run's argument
    std::vector<Input> inputs;
    bool writesbsf = false; // the structure file is the run's own (written by it)
};

const char* const kScafact = "scattering factors of quartz and corundum\n"
                             "sfac si 6.2915 2.4386 3.0353 32.3337 1.9891 0.6785 1.5410 81.6937 1.1407\n"
                             "sfac o 3.0485 13.2771 2.2868 5.7011 1.5463 0.3239 0.8670 32.9089 0.2508\n"
                             "sfac al 6.4202 3.0387 1.9002 0.7426 1.5936 31.5472 1.9646 85.0886 1.1151\n"
                             "anom si 0.2541 0.3302 60.6\n";

const char* const kQuartzHkl = "1 0 0 20.1\n1 0 1 61.3\n1 1 0 15.2\n1 0 2 12.4\n1 1 1 24.0\n2 0 0 9.8\n"
                               "2 0 1 18.3\n1 1 2 30.1\n0 0 3 7.2\n2 0 2 11.5\n1 0 3 6.1\n2 1 0 5.4\n";
const char* const kCorundumHkl = "0 1 2 40.2\n1 0 4 55.1\n1 1 0 35.3\n0 0 6 12.0\n1 1 3 60.4\n2 0 2 10.1\n"
                                 "0 2 4 30.2\n1 1 6 50.3\n2 1 1 8.0\n1 2 2 9.1\n0 1 8 20.2\n";

std::string qcproject(const std::vector<std::string>& extra)
{
    std::string t = "%nowindow\n%job Quartz and corundum, synthetic Cu K-alpha1 pattern\n%mixture qc\n%init\n%data\n"
                    "patt qc.dat\nrang 10 80 0.02\nwave 1.5406\nfiletype 2\nreco 10\nphas quartz.pha\n"
                    "phas corundum.pha\n";
    for (const auto& l : extra) t += l + "\n";
    return t + "%end\n";
}

std::vector<Base> bases(const fs::path& source)
{
    std::vector<Base> out;
    Base ex{"example", "cfz", {}, true};
    for (const auto& e : fs::directory_iterator(source / "examples" / "cfz")) {
        const std::string n = e.path().filename().string(), x = e.path().extension().string();
        const Kind k = x == ".vdl" ? Kind::project : x == ".pha" ? Kind::phase : x == ".par" ? Kind::parameter
                                                                                             : Kind::pattern;
        if (x == ".txt") continue; // the truth of the synthetic pattern: not read by the run
        ex.inputs.push_back({n, k, slurp(e.path())});
    }
    std::sort(ex.inputs.begin(), ex.inputs.end(), [](const Input& a, const Input& b) { return a.name < b.name; });
    out.push_back(ex);

    const fs::path ds = source / "tests" / "data" / "datastep";
    const std::vector<Input> qc = {{"quartz.pha", Kind::phase, slurp(ds / "quartz.pha")},
                                   {"corundum.pha", Kind::phase, slurp(ds / "corundum.pha")},
                                   {"qc.dat", Kind::pattern, slurp(ds / "qc.dat")}};
    Base data{"datastep", "qc", qc, true};
    data.inputs.push_back({"qc.vdl", Kind::project, qcproject({"outf"})});
    data.inputs.push_back({"scafact.dat", Kind::sfac, kScafact});
    out.push_back(data);

    Base ext{"extint", "qc", qc, true};
    ext.inputs.push_back({"qc.vdl", Kind::project, qcproject({"refl quartz.hkl 1 0 1", "refl corundum.hkl 1 0 1"})});
    ext.inputs.push_back({"quartz.hkl", Kind::extint, kQuartzHkl});
    ext.inputs.push_back({"corundum.hkl", Kind::extint, kCorundumHkl});
    out.push_back(ext);

    // The continuation: its structure file comes from an unmutated data step.
    Base cont{"continuation", "qc", qc, false};
    cont.inputs.push_back({"qc.vdl", Kind::project,
                           "%nowindow\n%job Quartz and corundum, continued\n%mixture qc\n%prelim\n%rietveld\n%end\n"});
    out.push_back(cont);
    return out;
}

// ---------------------------------------------------------------------------
// Mutations

using Rng = std::mt19937_64;

std::size_t pick(Rng& rng, std::size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); }

std::vector<std::string> splitlines(const std::string& t)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < t.size()) {
        std::size_t nl = t.find('\n', start);
        if (nl == std::string::npos) nl = t.size() - 1;
        lines.push_back(t.substr(start, nl - start + 1));
        start = nl + 1;
    }
    return lines;
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string t;
    for (const auto& l : lines) t += l;
    return t;
}

// The byte ranges of the numbers of a text.
std::vector<std::pair<std::size_t, std::size_t>> numbersof(const std::string& t)
{
    std::vector<std::pair<std::size_t, std::size_t>> out;
    auto digit = [&](std::size_t i) { return i < t.size() && t[i] >= '0' && t[i] <= '9'; };
    for (std::size_t i = 0; i < t.size();) {
        const bool start = (digit(i) || ((t[i] == '-' || t[i] == '.') && (digit(i + 1) || (t[i + 1] == '.' && digit(i + 2))))) &&
                           (i == 0 || t[i - 1] == ' ' || t[i - 1] == '\n' || t[i - 1] == '\t');
        if (!start) {
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        while (j < t.size() && (digit(j) || t[j] == '.' || t[j] == 'e' || t[j] == 'E' || t[j] == '-' || t[j] == '+')) ++j;
        out.emplace_back(i, j - i);
        i = j;
    }
    return out;
}

// One edit of a text file; returns what it did.
std::string edittext(std::string& t, Rng& rng)
{
    static const char* const kNumbers[] = {"0", "-1", "1e30", "1e-30", "99999999999", "abc", "1e", "*", ""};
    const int what = static_cast<int>(pick(rng, 7));
    std::vector<std::string> lines = splitlines(t);
    switch (what) {
    case 0:
        if (lines.empty()) break;
        {
            const std::size_t i = pick(rng, lines.size());
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
            t = joined(lines);
            return "delete line " + std::to_string(i + 1);
        }
    case 1:
        if (lines.empty()) break;
        {
            const std::size_t i = pick(rng, lines.size());
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i), lines[i]);
            t = joined(lines);
            return "duplicate line " + std::to_string(i + 1);
        }
    case 2:
        if (lines.size() < 2) break;
        {
            const std::size_t i = pick(rng, lines.size()), j = pick(rng, lines.size());
            std::swap(lines[i], lines[j]);
            t = joined(lines);
            return "swap lines " + std::to_string(i + 1) + " and " + std::to_string(j + 1);
        }
    case 3: {
        const auto nums = numbersof(t);
        if (nums.empty()) break;
        const auto [at, len] = nums[pick(rng, nums.size())];
        const std::string by = kNumbers[pick(rng, std::size(kNumbers))];
        const std::string old = t.substr(at, len);
        t.replace(at, len, by);
        return "number " + old + " at byte " + std::to_string(at) + " by \"" + by + "\"";
    }
    case 4: {
        const std::size_t at = pick(rng, t.size() + 1);
        t.resize(at);
        return "cut at byte " + std::to_string(at);
    }
    case 5: {
        const std::size_t at = pick(rng, t.size() + 1);
        const int sort = static_cast<int>(pick(rng, 3));
        const char c = sort == 0 ? '\0' : sort == 1 ? '\r' : static_cast<char>(128 + pick(rng, 128));
        t.insert(at, 1, c);
        return "byte " + std::to_string(static_cast<unsigned char>(c)) + " inserted at " + std::to_string(at);
    }
    default: break;
    }
    t.clear();
    return "emptied";
}

// One edit of a structure file: a word of the header (1600 on) or of the
// directory (1650 on) flipped, else a cut or the file emptied.
std::string editbinary(std::string& b, Rng& rng)
{
    const int what = static_cast<int>(pick(rng, 5));
    if (what <= 2) {
        const int first = what == 0 ? 1600 : 1650, count = what == 0 ? 50 : 240;
        const int word = first + static_cast<int>(pick(rng, static_cast<std::size_t>(count)));
        const std::size_t at = static_cast<std::size_t>(word) * 4; // word addresses count from 0
        if (at + 4 <= b.size()) {
            static const std::uint32_t kValues[] = {0, 0xffffffffu, 2147483000u, 1, 1889};
            std::uint32_t v = 0;
            const int how = static_cast<int>(pick(rng, 3));
            std::memcpy(&v, b.data() + at, 4);
            if (how == 0) v ^= 1u << pick(rng, 32);
            else if (how == 1) v = kValues[pick(rng, std::size(kValues))];
            else v = static_cast<std::uint32_t>(rng());
            std::memcpy(b.data() + at, &v, 4);
            return "word " + std::to_string(word) + " set to " + std::to_string(static_cast<std::int32_t>(v));
        }
    }
    if (what == 3 || what <= 2) {
        const std::size_t at = pick(rng, b.size() + 1);
        b.resize(at);
        return "cut at byte " + std::to_string(at);
    }
    b.clear();
    return "emptied";
}

// ---------------------------------------------------------------------------
// One run

struct Verdict {
    bool pass = true;
    std::string failure; // its kind: crash, timeout, sanitizer, exit status, ...
    std::string detail;
    std::string ending; // OK, ERROR or Error for a passing run
};

std::string lastline(const std::string& t)
{
    std::string s = t;
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    const std::size_t nl = s.rfind('\n');
    return nl == std::string::npos ? s : s.substr(nl + 1);
}

std::map<std::string, std::string> snapshot(const fs::path& dir)
{
    std::map<std::string, std::string> out;
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(dir, ec))
        if (e.is_regular_file()) out[fs::relative(e.path(), dir).string()] = slurp(e.path());
        else out[fs::relative(e.path(), dir).string() + "/"] = "";
    return out;
}

struct Runspec {
    fs::path program;
    std::vector<std::string> args;
    std::vector<Input> inputs;     // written into work/
    std::set<std::string> owned;   // inputs the run may rewrite (its own structure file)
    std::string listing;           // the listing's name in work/
    fs::path source;               // for the data files of home/
    double limit = 60;
};

// Runs spec in dir (created): work/ holds the inputs, home/ the data files.
Verdict runone(const Runspec& spec, const fs::path& dir)
{
    fs::create_directories(dir / "work");
    fs::create_directories(dir / "home");
    for (const char* name : {"Belvoro.xen", "Belvoro.anm", "BelvoroV.pal", "Vardel.htm"})
        if (fs::exists(spec.source / "data" / name)) fs::copy_file(spec.source / "data" / name, dir / "home" / name);
    for (const Input& in : spec.inputs) writefile(dir / "work" / in.name, in.bytes);

    const auto homebefore = snapshot(dir / "home");
    const auto parentbefore = snapshot(dir.parent_path());

    platform::SpawnRequest rq;
    rq.program = spec.program.string();
    rq.args = spec.args;
    rq.workdir = (dir / "work").string();
    rq.outfile = (dir / "stdout.txt").string();
    rq.errfile = (dir / "stderr.txt").string();
    rq.seconds = spec.limit;
    rq.env = {"VARDEL_DISPLAY=none",
              "VARDEL_HOME=" + (dir / "home").string(),
              "HOME=" + (dir / "home").string(),
              "TMPDIR=" + (dir / "work").string(),
              "PATH=/usr/bin:/bin",
              "ASAN_OPTIONS=exitcode=86:detect_leaks=1",
              "UBSAN_OPTIONS=halt_on_error=1:exitcode=87:print_stacktrace=1",
              "LSAN_OPTIONS=suppressions=" + (spec.source / "tools" / "lsan.supp").string()};
    const platform::SpawnResult r = platform::spawnwait(rq);

    Verdict v;
    auto fail = [&](const std::string& kind, const std::string& detail) {
        if (!v.pass) return;
        v.pass = false;
        v.failure = kind;
        v.detail = detail;
    };
    switch (r.kind) {
    case platform::SpawnResult::notstarted: fail("not started", "error " + std::to_string(r.status)); break;
    case platform::SpawnResult::timedout: fail("timeout", "killed after " + std::to_string(spec.limit) + " s"); break;
    case platform::SpawnResult::signalled: fail("crash", "signal " + std::to_string(r.status)); break;
    case platform::SpawnResult::exited:
        if (r.status == 86 || r.status == 87)
            fail("sanitizer", std::string(r.status == 86 ? "AddressSanitizer" : "UndefinedBehaviorSanitizer") +
                                  " report (exit " + std::to_string(r.status) + ")");
        else if (r.status != 0 && r.status != 1)
            fail("exit status", "exit " + std::to_string(r.status));
        break;
    }
    const std::string out = lastline(slurp(dir / "stdout.txt"));
    if (out != "OK" && out != "ERROR" && out != " Error") fail("standard output", "ends \"" + out + "\"");
    v.ending = out;
    const std::string lst = lastline(slurp(dir / "work" / spec.listing));
    if (lst != "  Vardel ends ok" && lst != "  Vardel ends in error" && lst != "  VARDEL  ends in error" &&
        lst != " Vardel ends in error")
        fail("listing", spec.listing + " ends \"" + lst + "\"");
    for (const Input& in : spec.inputs) {
        if (spec.owned.count(in.name)) continue;
        const fs::path p = dir / "work" / in.name;
        if (!fs::exists(p) || slurp(p) != in.bytes) fail("input changed", in.name);
    }
    // The shipped tables are inputs too; the palette file (a window start
    // adds its set line) and the configuration file are the program's own.
    const auto homeafter = snapshot(dir / "home");
    for (const auto& [name, bytes] : homebefore) {
        if (name == "BelvoroV.pal") continue;
        const auto it = homeafter.find(name);
        if (it == homeafter.end() || it->second != bytes) fail("input changed", "home/" + name);
    }
    auto parentafter = snapshot(dir.parent_path());
    // Only this run's directory may differ.
    const std::string mine = dir.filename().string();
    auto outside = [&](const std::map<std::string, std::string>& m) {
        std::map<std::string, std::string> o;
        for (const auto& [k, val] : m)
            if (k != mine + "/" && k.rfind(mine + "/", 0) != 0) o[k] = val;
        return o;
    };
    if (outside(parentafter) != outside(parentbefore)) fail("wrote outside", "beside the run directory");
    std::set<std::string> top;
    for (const auto& e : fs::directory_iterator(dir)) top.insert(e.path().filename().string());
    if (top != std::set<std::string>{"work", "home", "stdout.txt", "stderr.txt"})
        fail("wrote outside", "in the run directory beside work/");
    return v;
}

// ---------------------------------------------------------------------------
// The soak

struct Options {
    int runs = 30;
    std::uint64_t seed = 1;
    fs::path vardel, source, out;
    double limit = 60;
};

struct Planned {
    std::string base;
    std::string file;
    Kind kind = Kind::project;
    std::vector<std::string> edits;
    Runspec spec;
};

Planned plan(const std::vector<Base>& all, const std::string& bsf, const Options& o, int k)
{
    Rng rng(o.seed * 0x9E3779B97F4A7C15ull + static_cast<std::uint64_t>(k));
    const Base& b = all[pick(rng, all.size())];
    Planned p;
    p.base = b.name;
    p.spec.program = o.vardel;
    p.spec.args = {b.stem};
    p.spec.inputs = b.inputs;
    p.spec.listing = b.stem + ".out";
    p.spec.source = o.source;
    p.spec.limit = o.limit;
    if (!b.writesbsf) {
        p.spec.inputs.push_back({b.stem + ".bin", Kind::structure, bsf});
        p.spec.owned.insert(b.stem + ".bin"); // a continuation writes its own structure file
    }
    Input& in = p.spec.inputs[pick(rng, p.spec.inputs.size())];
    p.file = in.name;
    p.kind = in.kind;
    const int edits = 1 + static_cast<int>(pick(rng, 3));
    for (int e = 0; e < edits; ++e)
        p.edits.push_back(in.kind == Kind::structure ? editbinary(in.bytes, rng) : edittext(in.bytes, rng));
    return p;
}

int soak(const Options& o)
{
    const std::vector<Base> all = bases(o.source);
    fs::create_directories(o.out);

    // The structure file of an unmutated data step, for the continuation.
    Runspec first;
    first.program = o.vardel;
    first.args = {"qc"};
    first.inputs = all[1].inputs;
    first.listing = "qc.out";
    first.source = o.source;
    first.limit = o.limit;
    const fs::path firstdir = o.out / "unmutated";
    fs::remove_all(firstdir);
    const Verdict fv = runone(first, firstdir);
    if (!fv.pass || fv.ending != "OK") {
        std::printf("the unmutated data step fails (%s: %s); its directory: %s\n", fv.failure.c_str(),
                    fv.detail.c_str(), firstdir.c_str());
        return 2;
    }
    const std::string bsf = slurp(firstdir / "work" / "qc.bin");
    fs::remove_all(firstdir);

    std::map<std::string, std::map<std::string, int>> table; // file kind -> outcome -> runs
    int failures = 0;
    for (int k = 0; k < o.runs; ++k) {
        const Planned p = plan(all, bsf, o, k);
        const fs::path dir = o.out / ("run-" + std::to_string(k));
        fs::remove_all(dir);
        const Verdict v = runone(p.spec, dir);
        std::string what;
        for (const auto& e : p.edits) what += (what.empty() ? "" : "; ") + e;
        const std::string outcome = v.pass ? v.ending : "FAIL " + v.failure;
        ++table[kindname(p.kind)][outcome];
        if (v.pass) {
            fs::remove_all(dir);
        } else {
            ++failures;
            std::printf("run %d FAILED (%s: %s): %s, %s: %s\n  kept in %s\n", k, v.failure.c_str(), v.detail.c_str(),
                        p.base.c_str(), p.file.c_str(), what.c_str(), dir.c_str());
        }
        if (std::getenv("SOAK_VERBOSE"))
            std::printf("run %d %s %s: %s -> %s\n", k, p.base.c_str(), p.file.c_str(), what.c_str(), outcome.c_str());
    }
    std::printf("soak: %d runs, seed %llu, %d failing\n", o.runs, static_cast<unsigned long long>(o.seed), failures);
    for (const auto& [kind, outcomes] : table) {
        std::printf("  %-20s", kind.c_str());
        for (const auto& [outcome, n] : outcomes) std::printf("  %s %d", outcome.c_str(), n);
        std::printf("\n");
    }
    return failures == 0 ? 0 : 1;
}

// ---------------------------------------------------------------------------
// Self-test: stand-ins for vardel (this program with --standin KIND) that
// fail in one way each; every one must be reported with its kind.

int standin(const std::string& kind)
{
    writefile("qc.out", "listing\n  Vardel ends ok\n");
    if (kind == "crash") {
        std::fflush(stdout);
        std::raise(SIGABRT);
    }
    if (kind == "hang")
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    if (kind == "changeinput") writefile("qc.vdl", "%nowindow\n%end\n");
    if (kind == "outside") writefile("../outside.txt", "x\n");
    std::printf("OK\n");
    std::fflush(stdout);
    if (kind == "exit86") ::_exit(86);
    return 0;
}

int selftest(const fs::path& self, const fs::path& source)
{
    const fs::path root = fs::temp_directory_path() / ("vardel-soak-selftest-" + std::to_string(::getpid()));
    fs::create_directories(root);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"good", ""},        {"crash", "crash"},           {"hang", "timeout"},
        {"exit86", "sanitizer"}, {"changeinput", "input changed"}, {"outside", "wrote outside"},
    };
    int bad = 0;
    for (const auto& [standinkind, expected] : cases) {
        Runspec spec;
        spec.program = self;
        spec.args = {"--standin", standinkind};
        spec.inputs = {{"qc.vdl", Kind::project, "%nowindow\n%mixture qc\n%end\n"}};
        spec.listing = "qc.out";
        spec.source = source;
        spec.limit = 2;
        const fs::path parent = root / standinkind;
        const Verdict v = runone(spec, parent / "run");
        const std::string got = v.pass ? "" : v.failure;
        std::printf("stand-in %-12s reported %-16s %s\n", standinkind.c_str(), got.empty() ? "(pass)" : got.c_str(),
                    got == expected ? "as expected" : ("EXPECTED " + (expected.empty() ? "(pass)" : expected)).c_str());
        if (got != expected) ++bad;
    }
    fs::remove_all(root);
    return bad == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "--standin") return standin(args[1]);
    // A line per run as it ends, also when the output goes to a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    Options o;
    o.out = fs::temp_directory_path() / "vardel-soak";
    bool self = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool more = i + 1 < args.size();
        if (a == "--selftest") self = true;
        else if (a == "--runs" && more) o.runs = std::atoi(args[++i].c_str());
        else if (a == "--seed" && more) o.seed = std::strtoull(args[++i].c_str(), nullptr, 10);
        else if (a == "--vardel" && more) o.vardel = args[++i];
        else if (a == "--source" && more) o.source = args[++i];
        else if (a == "--out" && more) o.out = args[++i];
        else if (a == "--limit" && more) o.limit = std::atof(args[++i].c_str());
        else {
            std::fprintf(stderr, "usage: %s --vardel PATH --source DIR [--runs N] [--seed S] [--out DIR] "
                                 "[--limit SECONDS] | --selftest\n", argv[0]);
            return 2;
        }
    }
    if (o.source.empty()) o.source = VARDEL_SOURCE_DIR;
    if (self) return selftest(fs::canonical("/proc/self/exe"), o.source);
    if (o.vardel.empty()) {
        std::fprintf(stderr, "--vardel PATH is needed\n");
        return 2;
    }
    return soak(o);
}
