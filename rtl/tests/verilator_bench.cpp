// The Verilator test bench of the RTL modules: every angle of a member (all
// 65,536 for the default) through one Verilated module (the class Vdut,
// built from cordic_pipelined or cordic_iterative for that member, a fault
// build or the real one, or a Yosys netlist of either), compared bit for bit
// with the engine itself: cordic_format_sin_cos for the member, which is
// cordic_sin_cos for the default.
// Three runs: every angle on consecutive clocks (as fast as the module
// takes them), every angle with random gaps in in_valid and random angles on
// the idle clocks, and a reset with angles in flight, after which nothing may
// come out.  It checks the fixed latency of every angle and, with no gaps,
// that the module takes a new angle as often as it says it can.
//
// Usage: BENCH LATENCY PERIOD [--member=W/P/N] [--dump=FILE]
//   LATENCY  rising edges from the one that takes an angle to the one at
//            which its results are read (15 for the default member)
//   PERIOD   clocks between angles taken back to back (1 pipelined, 14
//            iterative for the default member)
//   --member the member the module was built for (16/16/14 by default)
//   --stalls the receiver holds results back (the AXI4-Stream wrapper's
//            adapter with STALLS): latency and spacing are not checked
//   --dump   writes the module's results of the first run as the CSV that
//            cordic-report --import reads (angle,sine,cosine)
// Prints one line a run; the exit status is 0 when every check passed.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Vdut.h"
#include "cordic/cordic_format.h"
#include "verilated.h"

namespace {

constexpr int differences_shown = 10;

// The member the module was built for, and its number of angles.
CordicFormat format = cordic_format_default;
uint32_t angle_count = cordic_default_turn;

struct Result {
    int32_t sine;
    int32_t cosine;
};

// A value port's bits as the signed W-bit value they hold.
int32_t value_of(uint32_t bits)
{
    const int unused = 32 - format.value_bits;
    return static_cast<int32_t>(bits << unused) >> unused;
}

template <class Port>
void set(Port& port, uint32_t value)
{
    port = static_cast<Port>(value);
}

Result outputs(const Vdut& dut)
{
    return {value_of(dut.out_sin), value_of(dut.out_cos)};
}

// Whether the module has in_ready; the pipelined one takes an angle every
// clock.
template <class Module>
constexpr bool has_ready = requires(const Module& dut)
{
    dut.in_ready;
};

template <class Module>
bool ready(const Module& dut)
{
    if constexpr (has_ready<Module>)
        return dut.in_ready != 0;
    else
        return true;
}

// The module on its clock: inputs set between edges, outputs read after
// the rising edge.
class Clocked {
public:
    Clocked() : context_(std::make_unique<VerilatedContext>()), dut_(std::make_unique<Vdut>(context_.get()))
    {
        dut_->clk = 0;
        dut_->rst = 0;
        dut_->ce = 1;
        dut_->in_valid = 0;
        dut_->in_angle = 0;
        dut_->eval();
    }
    ~Clocked() { dut_->final(); }
    Clocked(const Clocked&) = delete;
    Clocked& operator=(const Clocked&) = delete;

    Vdut& dut() { return *dut_; }

    // Whether the module takes an angle at the next edge, given the inputs
    // set now.
    bool takes()
    {
        dut_->eval();
        return dut_->in_valid != 0 && ready(*dut_);
    }

    void edge()
    {
        dut_->clk = 1;
        dut_->eval();
        dut_->clk = 0;
        dut_->eval();
        ++clock_;
    }

    uint64_t clock() const { return clock_; }

    void reset()
    {
        dut_->rst = 1;
        edge();
        edge();
        dut_->rst = 0;
    }

private:
    std::unique_ptr<VerilatedContext> context_;
    std::unique_ptr<Vdut> dut_;
    uint64_t clock_ = 0;
};

struct Options {
    bool stalls = false;  // the receiver holds results back: no fixed latency or spacing
    uint64_t latency = 0;
    uint64_t period = 0;
    std::string dump;
};

// Every angle in order through the module, with or without gaps.  Returns
// the number of failed checks (differing angles and protocol faults).
uint32_t sweep(const Options& options, bool gaps, const char* name)
{
    Clocked bench;
    Vdut& dut = bench.dut();
    bench.reset();
    std::mt19937 random(0x5EED + (gaps ? 1u : 0u));
    std::vector<uint64_t> taken_at(angle_count);
    std::vector<Result> results;
    results.reserve(angle_count);
    uint32_t protocol_faults = 0;
    uint32_t next = 0;
    const uint64_t limit = (options.period + 4) * angle_count * (gaps ? 2 : 1) * (options.stalls ? 4 : 1) + 1000;
    const auto started = std::chrono::steady_clock::now();
    while (results.size() < angle_count && bench.clock() < limit) {
        const bool offer = next < angle_count && (!gaps || random() % 3 != 0);
        dut.in_valid = offer ? 1 : 0;
        set(dut.in_angle, (offer ? next : static_cast<uint32_t>(random())) & format.angle_mask);
        const bool taken = bench.takes();
        bench.edge();
        if (taken) {
            taken_at[next] = bench.clock();
            if (!gaps && !options.stalls && next > 0 && taken_at[next] - taken_at[next - 1] != options.period &&
                protocol_faults++ < 3)
                std::printf("angle %u taken %llu clocks after the one before, not %llu\n", next,
                            static_cast<unsigned long long>(taken_at[next] - taken_at[next - 1]),
                            static_cast<unsigned long long>(options.period));
            ++next;
        }
        if (dut.out_valid) {
            const auto angle = static_cast<uint32_t>(results.size());
            if (angle >= next) {
                if (protocol_faults++ < 3) std::printf("out_valid with no angle in flight\n");
                continue;
            }
            // Read at the edge after the one that showed them.
            const uint64_t latency = bench.clock() + 1 - taken_at[angle];
            if (!options.stalls && latency != options.latency && protocol_faults++ < 3)
                std::printf("angle %u came out after %llu clocks, not %llu\n", angle,
                            static_cast<unsigned long long>(latency), static_cast<unsigned long long>(options.latency));
            results.push_back(outputs(dut));
        }
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    if (results.size() < angle_count) {
        std::printf("%s: only %zu of %u angles came out in %llu clocks\n", name, results.size(), angle_count,
                    static_cast<unsigned long long>(bench.clock()));
        return protocol_faults + angle_count - static_cast<uint32_t>(results.size());
    }

    uint32_t differing = 0;
    for (uint32_t a = 0; a < angle_count; ++a) {
        int32_t sine, cosine;
        cordic_format_sin_cos(&format, a, &sine, &cosine);
        if (results[a].sine == sine && results[a].cosine == cosine) continue;
        if (differing++ < differences_shown)
            std::printf("angle %u: sine %d cosine %d, the engine gives %d %d\n", a, results[a].sine, results[a].cosine,
                        sine, cosine);
    }
    if (differing == 0)
        std::printf("%s: %u of %u angles equal to the engine, in %llu clocks, %.0f ms\n", name, angle_count,
                    angle_count, static_cast<unsigned long long>(bench.clock()), ms);
    else
        std::printf("%s: %u of %u angles differ from the engine\n", name, differing, angle_count);

    if (!options.dump.empty()) {
        std::FILE* out = std::fopen(options.dump.c_str(), "w");
        bool written = out != nullptr && std::fprintf(out, "angle,sine,cosine\n") > 0;
        for (uint32_t a = 0; written && a < angle_count; ++a)
            written = std::fprintf(out, "%u,%d,%d\n", a, results[a].sine, results[a].cosine) > 0;
        if (out == nullptr || std::fclose(out) != 0 || !written) {
            std::printf("cannot write %s\n", options.dump.c_str());
            ++protocol_faults;
        }
    }
    return differing + protocol_faults;
}

// A reset at each edge after the one that takes an angle up to the one
// that writes its results: nothing may come out for it, the outputs
// must keep the results announced before (those of angle 1000), and a
// module with in_ready must not take an angle offered during the reset.
uint32_t reset_in_flight(const Options& options)
{
    uint32_t failures = 0;
    for (uint64_t at = 1; at < options.latency; ++at) {
        Clocked bench;
        Vdut& dut = bench.dut();
        bench.reset();
        // Angle 1000, then angle 2000 taken and reset `at` clocks later.
        Result announced{};
        for (const uint32_t angle : {1000u, 2000u}) {
            dut.in_valid = 1;
            set(dut.in_angle, angle);
            while (!bench.takes()) bench.edge();
            bench.edge();
            dut.in_valid = 0;
            if (angle == 2000) break;
            while (!dut.out_valid) bench.edge();
            announced = outputs(dut);
        }
        for (uint64_t c = 1; c < at; ++c) bench.edge();
        dut.rst = 1;
        dut.in_valid = 1;
        set(dut.in_angle, 3000);
        if (has_ready<Vdut> && bench.takes() && failures++ < 3)
            std::printf("reset %llu clocks after an angle was taken: in_ready high during the reset\n",
                        static_cast<unsigned long long>(at));
        bench.edge();
        dut.rst = 0;
        dut.in_valid = 0;
        for (uint64_t c = 0; c < 2 * options.latency; ++c) {
            const Result now = outputs(dut);
            const bool changed = now.sine != announced.sine || now.cosine != announced.cosine;
            if ((dut.out_valid || changed) && failures++ < 3)
                std::printf("reset %llu clocks after an angle was taken: %s %llu clocks after the reset\n",
                            static_cast<unsigned long long>(at), dut.out_valid ? "out_valid" : "the outputs changed",
                            static_cast<unsigned long long>(c));
            if (dut.out_valid || changed) break;
            bench.takes();
            bench.edge();
        }
    }
    if (failures == 0) std::printf("reset in each clock of an angle: nothing came out, the outputs held\n");
    return failures;
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (argc >= 3) {
        options.latency = std::strtoull(argv[1], nullptr, 10);
        options.period = std::strtoull(argv[2], nullptr, 10);
    }
    for (int i = 3; i < argc; ++i) {
        int w = 0, p = 0, n = 0;
        if (std::strncmp(argv[i], "--dump=", 7) == 0)
            options.dump = argv[i] + 7;
        else if (std::strcmp(argv[i], "--stalls") == 0)
            options.stalls = true;
        else if (std::sscanf(argv[i], "--member=%d/%d/%d", &w, &p, &n) == 3 &&
                 cordic_format_derive(w, p, n, &format) == CORDIC_FORMAT_OK)
            angle_count = static_cast<uint32_t>(format.turn);
        else
            options.latency = 0;
    }
    if (options.latency == 0 || options.period == 0) {
        std::fprintf(stderr, "usage: %s LATENCY PERIOD [--member=W/P/N] [--stalls] [--dump=FILE]\n", argv[0]);
        return 2;
    }
    uint32_t failures = sweep(options, false, "no gaps");
    options.dump.clear();
    failures += sweep(options, true, "random gaps");
    failures += reset_in_flight(options);
    return failures == 0 ? 0 : 1;
}
