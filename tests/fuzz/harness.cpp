#include "harness.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <variant>

#include "base/cmdfile.hpp"
#include "base/messages.hpp"
#include "base/runctl.hpp"
#include "app/startstate.hpp"
#include "datain/cifimport.hpp"
#include "datain/datadir.hpp"
#include "records/datasettings.hpp"
#include "datain/extint.hpp"
#include "datain/params.hpp"
#include "datain/patread.hpp"
#include "records/pattern.hpp"
#include "datain/phasefiles.hpp"
#include "records/phasenames.hpp"
#include "datain/rdphase.hpp"
#include "datain/sfac.hpp"
#include "records/projopts.hpp"
#include "platform/recio.hpp"
#include "store/bsfile.hpp"
#include "store/cell.hpp"
#include "store/content.hpp"
#include "store/coords.hpp"
#include "store/lists.hpp"
#include "store/patlists.hpp"
#include "store/symlist.hpp"

namespace fuzz {

namespace fs = std::filesystem;

namespace {

constexpr int kListing = 6;

// The scratch directory of this process: every file a harness writes or a
// reader opens lies in it.
const fs::path& workdir()
{
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("vardel-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(d);
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(workdir(), ec);
        });
        return fs::canonical(d);
    }();
    return dir;
}

// Emptied before each input, except for the form-factor file the phase
// reader opens (a copy: nothing outside the directory can be opened).
void emptyworkdir()
{
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(workdir(), ec))
        if (e.path().filename() != "Belvoro.xen") fs::remove_all(e.path(), ec);
    if (!fs::exists(workdir() / "Belvoro.xen"))
        fs::copy_file(VARDEL_SOURCE_DIR "/data/Belvoro.xen", workdir() / "Belvoro.xen", ec);
}

fs::path putfile(const std::string& name, std::string_view bytes)
{
    const fs::path p = workdir() / name;
    std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return p;
}

std::string slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The text of the last ERROR box of a listing (box edges dropped, blanks
// squeezed), or else its last line that is not blank.
std::string lasterror(const std::string& listing)
{
    const std::string banner = ">>>>>>> ERROR <<<<<<<";
    std::string text, line;
    const std::size_t at = listing.rfind(banner);
    if (at == std::string::npos) {
        std::istringstream in(listing);
        while (std::getline(in, line)) {
            std::istringstream words(line);
            std::string squeezed;
            for (std::string w; words >> w;) squeezed += (squeezed.empty() ? "" : " ") + w;
            if (!squeezed.empty()) text = squeezed;
        }
        return text.substr(0, 300);
    }
    std::istringstream in(listing.substr(at + banner.size()));
    std::getline(in, line);
    while (std::getline(in, line)) {
        const std::size_t b = line.find_first_not_of(' ');
        if (b == std::string::npos) continue;
        if (line.find_first_not_of("* ", b) == std::string::npos) break;
        // a box line: its text between the edge stars
        const std::size_t from = line.find_first_not_of("* "), to = line.find_last_not_of("* ");
        std::istringstream words(line.substr(from, to - from + 1));
        for (std::string w; words >> w;) text += (text.empty() ? "" : " ") + w;
    }
    return text;
}

std::string_view text(Bytes in) { return {reinterpret_cast<const char*>(in.data()), in.size()}; }

// The input split at its first newline.
std::pair<std::string_view, std::string_view> firstline(Bytes in)
{
    const std::string_view t = text(in);
    const std::size_t nl = t.find('\n');
    if (nl == std::string_view::npos) return {t, {}};
    return {t.substr(0, nl), t.substr(nl + 1)};
}

// Runs body from clean state inside the confined directory with the listing
// on a file, and turns what it ends with into an outcome. Every unit must be
// closed after the input: a reader that leaves one open is a finding.
std::string note; // what an accepted input gave, when a harness says it

template <class F>
Outcome guarded(F body)
{
    note.clear();
    startstate();
    emptyworkdir();
    const fs::path here = fs::current_path();
    fs::current_path(workdir());
    recio::confine(workdir().string());
    instpaths.jobdir = workdir().string();
    instpaths.homedir = workdir().string() + "/";
    instpaths.formfile = (workdir() / "Belvoro.xen").string();
    instpaths.scafile = (workdir() / "scafact.dat").string();
    fillsintable();
    const fs::path listing = workdir() / "listing.out";
    recio::openunit(kListing, listing.string(), recio::Status::unknown, recio::Form::formatted);
    Outcome o;
    try {
        o.status = body();
        if (o.status < 0) o.kind = Outcome::message;
    } catch (const recio::Stop& s) {
        o.kind = Outcome::stop;
        o.text = s.text;
    }
    recio::closeunit(kListing);
    recio::closeunit(unitnos.bsf);
    const int left = recio::openunits();
    recio::closeall();
    recio::confine("");
    fs::current_path(here);
    if (o.kind == Outcome::message) o.text = lasterror(slurp(listing));
    if (o.kind == Outcome::stop) o.text += " | " + lasterror(slurp(listing));
    if (o.kind == Outcome::accepted) o.text = note;
    // the scratch directory's name holds the process number
    for (std::size_t at; (at = o.text.find(workdir().string())) != std::string::npos;)
        o.text.replace(at, workdir().string().size(), "<dir>");
    if (left != 0) {
        if (std::getenv("VARDEL_FUZZING")) std::abort(); // a finding for libFuzzer
        o.text += " [units left open: " + std::to_string(left) + "]";
    }
    return o;
}

void attachbsf(const fs::path& p)
{
    recio::openunit(unitnos.bsf, p.string(), recio::Status::unknown, recio::Form::unformatted,
                    recio::Access::direct, recio::kRecordBytes);
}

// cmdlist holding one "%data" command with these lines.
void datacommand(std::string_view lines)
{
    cmdlist.count = 1;
    cmdlist.code(1) = cmd_data;
    int n = 0;
    std::size_t start = 0;
    while (start < lines.size() && n < Cmdlist::kMaxDirectives) {
        std::size_t nl = lines.find('\n', start);
        if (nl == std::string_view::npos) nl = lines.size();
        std::string l(lines.substr(start, nl - start));
        l.resize(Cmdlist::kDirLen, ' ');
        cmdlist.dirline(++n) = l;
        start = nl + 1;
    }
    cmdlist.dircount.at(1) = n;
    cmdlist.dispos = 1;
    cmdlist.dircursor = 0;
}

// The loaders of lists 1, 2, 3 and 15 of phase p; they must read back what
// the phase reader stored.
void loadphase(int p)
{
    ldcell(p);
    int n = p;
    ldsym(n);
    n = p;
    ldcontent(n);
    int natoms = 0;
    n = p;
    ldcoord(natoms, n);
}

// The fixed phases the parameter, scattering-factor and external-intensity
// harnesses read their files for: quartz with atoms, and quartz known only by
// its content.
constexpr std::string_view kQuartz = "Title  alpha-quartz\n"
                                     "cell 4.9134 4.9134 5.4052 90 90 120\n"
                                     "space P 32 2 1\n"
                                     "z 3\n"
                                     "Coord Si 0.4697 0.0 0.666667 0.60\n"
                                     "Coord O 0.4135 0.2669 0.785767 0.90\n";
constexpr std::string_view kQuartzCont = "Title  quartz by its content\n"
                                         "cell 4.9134 4.9134 5.4052 90 90 120\n"
                                         "space P 32 2 1\n"
                                         "cont Si 3 O 6\n";

// Phase 1 read from that text into a new structure file (lists 1, 2, 3, 15);
// its status.
int fixedphase(std::string_view phase)
{
    const fs::path p = putfile("fixed.pha", phase);
    attachbsf(workdir() / "mix.bin");
    bsfstart(true);
    wavecount.lambda1 = 1.540598;
    phasefiles.count = 1;
    phasefiles.name[1] = p.string();
    int status = 0;
    rdphase(status);
    return status;
}

// A reader's refusal of the fixed phase is the harness's own fault.
void fixedphaseread(int status)
{
    if (status == 0) return;
    if (std::getenv("VARDEL_FUZZING")) std::abort();
    throw recio::Stop{"the fixed phase was refused", 1};
}

} // namespace

std::string describe(const Outcome& o)
{
    switch (o.kind) {
    case Outcome::accepted: return "accepted" + (o.text.empty() ? std::string() : ": " + o.text);
    case Outcome::message: return "status " + std::to_string(o.status) + ": " + o.text;
    case Outcome::stop: return "stop: " + o.text;
    }
    return "";
}

// Format text on the first line, records after it: the format reads the
// records into 20 mixed items until a read fails, then the records are read
// list-directed into the same items.
Outcome fuzz_format(Bytes in)
{
    const auto split = firstline(in);
    const std::string format(split.first);
    const std::string_view records = split.second;
    return guarded([&] {
        const fs::path p = putfile("records.txt", records);
        std::array<int, 5> iv{};
        std::array<float, 5> fv{};
        std::array<double, 5> dv{};
        std::array<std::string, 5> sv;
        std::vector<recio::InItem> items;
        for (int k = 0; k < 5; ++k) {
            sv[std::size_t(k)] = std::string(8, ' ');
            items.push_back(&dv[std::size_t(k)]);
            items.push_back(&fv[std::size_t(k)]);
            items.push_back(&iv[std::size_t(k)]);
            items.push_back(&sv[std::size_t(k)]);
        }
        std::string codes;
        int formatcode = 0;
        for (const std::string& f : {format, std::string("*")}) {
            recio::openunit(34, p.string(), recio::Status::old, recio::Form::formatted);
            int reads = 0, code = 0;
            for (; reads < 100000; ++reads) {
                const recio::IoResult r = recio::readf(34, f, items);
                if (!r.ok()) {
                    code = r.code;
                    break;
                }
            }
            recio::closeunit(34);
            if (codes.empty()) formatcode = code;
            codes += (codes.empty() ? "" : ", ") + std::to_string(reads) + " reads then code " + std::to_string(code);
        }
        note = codes;
        if (formatcode != recio::kFormatCode) return 0;
        recio::writeline(kListing, " >>>>>>> ERROR <<<<<<<");
        recio::writeline(kListing, "bad format, code 6102: " + codes);
        recio::writeline(kListing, " *****");
        return -1;
    });
}

// A project file: the command reader, its queue of following commands and
// the opening of the structure file it names.
Outcome fuzz_project(Bytes in)
{
    return guarded([&] {
        const fs::path p = putfile("project.vdl", text(in));
        jobfiles[14] = p.string();
        recio::openunit(unitnos.project, p.string(), recio::Status::old, recio::Form::formatted);
        int initflag = 0, status = 0;
        rdcommands(runvars.linebuf, initflag, status);
        recio::closeunit(unitnos.project);
        return status;
    });
}

// The directive lines of one "%data" command.
Outcome fuzz_directives(Bytes in)
{
    return guarded([&] {
        datacommand(text(in));
        projopts[kOptFileType] = 2;
        std::string patfile, patformat;
        int percount = 0, readmode = 0, caption = 0, status = 0;
        double lowcut = 0;
        rddatadir(patfile, patformat, percount, readmode, caption, lowcut, status);
        return status;
    });
}

// First byte: odd for neutrons. The rest is a phase file, read by the phase
// reader (then its lists loaded back) and by the editor's reader.
Outcome fuzz_phase(Bytes in)
{
    if (in.empty()) return {};
    const bool neutron = in[0] & 1;
    const std::string_view body = text(in.subspan(1));
    return guarded([&] {
        const fs::path p = putfile("phase.pha", body);
        attachbsf(workdir() / "mix.bin");
        bsfstart(true);
        datasettings.neutron = neutron ? 1 : 0;
        wavecount.lambda1 = 1.540598;
        phasefiles.count = 1;
        phasefiles.name[1] = p.string();
        int status = 0;
        rdphase(status);
        if (status == 0) loadphase(1);
        Phaserec rec;
        std::string errtext;
        const int ed = rdphaserec(workdir().string(), "phase.pha", rec, errtext);
        return status < 0 ? status : ed;
    });
}

// First line: the file type 0 to 3, "sigm" and "jump" words and, for type 0,
// a format text in parentheses. The rest is the pattern file, read on the
// grid 10 to 30 degrees in steps of 0.02.
Outcome fuzz_pattern(Bytes in)
{
    const auto split = firstline(in);
    const std::string h(split.first);
    const std::string_view body = split.second;
    return guarded([&] {
        const fs::path p = putfile("pattern.dat", body);
        int type = 2;
        if (!h.empty() && h[0] >= '0' && h[0] <= '3') type = h[0] - '0';
        const bool sigma = h.find("sigm") != std::string::npos;
        const int caption = h.find("jump") != std::string::npos ? 1 : 0;
        const std::size_t paren = h.find('(');
        const std::string format = paren == std::string::npos ? std::string() : h.substr(paren);
        projopts[kOptFileType] = type;
        tthrange = {10, 30, 0.02};
        datasettings.patunit = unitnos.datafile;
        int status = 0;
        const int readmode = type == 3 ? 1 : 2;
        if (sigma) rdpatsig(p.string(), format, 10, readmode, caption, 0, status);
        else rdpattern(p.string(), format, 10, readmode, caption, 0, status);
        if (status == 0 && obspattern.npts > 10000) std::abort(); // beyond the pattern's capacity
        return status;
    });
}

// First byte: odd for a CSD file. The rest is the CIF; every phase file the
// import writes must be accepted by the phase reader, or the import must
// have ended with status -1 and written nothing.
Outcome fuzz_cif(Bytes in)
{
    if (in.empty()) return {};
    const bool csd = in[0] & 1;
    const std::string_view body = text(in.subspan(1));
    return guarded([&] {
        const fs::path cif = putfile(csd ? "import.cmf" : "import.cif", body);
        fs::create_directories(workdir() / "out");
        int status = 0;
        std::string errtext;
        const auto yes = [](const std::vector<std::string>&) { return true; };
        const int n = csd ? rdcsdcif((workdir() / "out").string(), cif.string(), status, errtext, nullptr, yes)
                          : rdicsdcif((workdir() / "out").string(), cif.string(), status, errtext, nullptr, yes);
        if (status < 0) {
            if (!fs::is_empty(workdir() / "out") && std::getenv("VARDEL_FUZZING")) std::abort();
            recio::writeline(kListing, " >>>>>>> ERROR <<<<<<<");
            recio::writeline(kListing, errtext);
            recio::writeline(kListing, " *****");
            return -1;
        }
        attachbsf(workdir() / "mix.bin");
        bsfstart(true);
        wavecount.lambda1 = 1.540598;
        // Every structure written is complete: the phase reader must take it.
        int k = 0;
        for (const auto& e : fs::directory_iterator(workdir() / "out")) {
            if (k >= std::min(n, kMaxPhases)) break;
            phasefiles.count = ++k;
            phasefiles.name[k] = e.path().string();
        }
        if (k == 0) return 0;
        int ph = 0;
        rdphase(ph);
        // The importers copy element symbols as the CIF gives them
        // (deuterium "D" included): one the form-factor file does not list
        // is the phase reader's refusal.
        recio::flushall();
        const bool unknownelement =
            lasterror(slurp(workdir() / "listing.out")).find("Required form factor not found") != std::string::npos;
        if (ph != 0 && !unknownelement && std::getenv("VARDEL_FUZZING")) std::abort();
        return ph;
    });
}

// A structure file, opened as a continuation run opens it; its summary, the
// directory entries of lists 1 to 39 and the loaders the road uses.
Outcome fuzz_bsf(Bytes in)
{
    return guarded([&] {
        const fs::path p = putfile("mix.bin", text(in));
        attachbsf(p);
        bsfstart(false);
        dasummary();
        for (int k = 1; k <= 39; ++k) {
            int count = 0, first = 0, last = 0, hdrlen = 0, length = 0;
            listinfo(k, count, first, last, hdrlen, length);
        }
        const int n = std::clamp(phasefiles.count, 1, kMaxPhases);
        for (int p = 1; p <= n; ++p) loadphase(p);
        // The data step's lists 12, 6 and 13, then the saved copies a
        // Rietveld step's Save writes (32, 36, 33, 34 and 35): those only
        // when the directory holds them, as the restore asks first.
        int count = 0;
        ldpattern(count);
        ldrefl(count);
        count = n;
        ldphpar(count);
        auto present = [](int k) {
            int c = 0, first = -1, last = 0, hdrlen = 0, length = 0;
            listinfo(k, c, first, last, hdrlen, length);
            return first != -1;
        };
        if (present(32)) ldpatsav(count);
        if (present(36)) ldreflsav(count);
        count = n;
        if (present(33)) ldphparsav(count);
        for (int p = 1; p <= n; ++p) {
            if (present(34)) ldcellsav(p);
            int natoms = 0, k = p;
            if (present(35)) ldcoordsav(natoms, k);
        }
        return 0;
    });
}

// A parameter file of quartz, read after the phase.
Outcome fuzz_params(Bytes in)
{
    return guarded([&] {
        fixedphaseread(fixedphase(kQuartz));
        phasefiles.param[1] = putfile("phase.par", text(in)).string();
        phasefiles.nparam = 1;
        int status = 0;
        rdparams(status);
        return status;
    });
}

// First byte: bit 0 chooses quartz by its content instead of quartz with
// atoms, bit 1 intensities instead of amplitudes, bit 2 a sigma column, the
// rest the reflections per record (1 to 12). The rest is the
// external-intensity file, read on the range 5 to 120 degrees.
Outcome fuzz_extint(Bytes in)
{
    if (in.empty()) return {};
    const std::uint8_t sel = in[0];
    const std::string_view body = text(in.subspan(1));
    return guarded([&] {
        fixedphaseread(fixedphase(sel & 1 ? kQuartzCont : kQuartz));
        tthrange = {5, 120, 0.02};
        phasefiles.ext[1] = putfile("phase.hkl", body).string();
        phasefiles.next = 1;
        phasesets.intmodel[1] = 2;
        phasesets.extwords[1] = {0, sel & 2 ? 2 : 1, sel & 4 ? 1 : 0, (sel >> 3) % kMaxExtPerRecord + 1};
        std::array<int, kMaxPhases + 1> counts{};
        int status = 0;
        readextphases(counts, status);
        if (status == 0) note = std::to_string(counts[1]) + " reflections";
        return status;
    });
}

// A scattering-factor file ("outf") replacing the data of quartz's elements.
Outcome fuzz_sfac(Bytes in)
{
    return guarded([&] {
        instpaths.scafile = putfile("scafact.dat", text(in)).string();
        datasettings.sfacfile = -1;
        return fixedphase(kQuartz);
    });
}

const std::vector<Harness>& harnesses()
{
    static const std::vector<Harness> all = {
        {"format", fuzz_format}, {"project", fuzz_project}, {"directives", fuzz_directives},
        {"phase", fuzz_phase},   {"pattern", fuzz_pattern}, {"cif", fuzz_cif},
        {"bsf", fuzz_bsf},       {"params", fuzz_params}, {"extint", fuzz_extint},
        {"sfac", fuzz_sfac},
    };
    return all;
}

} // namespace fuzz
