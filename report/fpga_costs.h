// The FPGA cost of members of the family, as scripts/fpga.sh --costs
// measures them (rtl/costs.csv): for each member, module and device the
// logic cells and the median clock rate.  --explore shows them beside the
// figures of the members the file holds.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <cordic/cordic_format.h>

struct FpgaCost {
    int value_bits = 0;
    int angle_bits = 0;
    int steps = 0;
    std::string module;  // "pipelined", "iterative", ...
    std::string device;  // "hx8k", "up5k", ...
    long logic_cells = 0;
    double mhz = 0;  // the median over the seeds
    long seeds = 0;  // 0: the file does not say
};

struct FpgaCosts {
    std::string path;  // where the figures came from
    std::vector<FpgaCost> rows;
    // The (module, device) pairs of the rows, in the order they first come.
    std::vector<std::pair<std::string, std::string>> columns;
};

// The installed copy of the measured costs, the default of --fpga-costs.
const char* fpga_costs_default_path();

// Reads the CSV at `path`: '#' comment lines, a header naming at least
// value_bits, angle_bits, steps, module, device, logic_cells and
// mhz_median (in any order; seeds if it has it), then one row a member,
// module and device.  Returns "PATH:LINE: why" for a malformed file, or why
// it cannot be read.
std::optional<std::string> fpga_costs_read(const std::string& path, FpgaCosts& costs);

// The row of `format` on `module` and `device`; none if not measured.
const FpgaCost* fpga_cost_of(const FpgaCosts& costs, const CordicFormat& format, const std::string& module,
                             const std::string& device);
