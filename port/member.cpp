// A member's name, results, trace and golden vectors.
#include "port/member.h"

#include <charconv>
#include <cstdio>

#include "port/append.h"
#include "support/parallel.h"

namespace {

// Angles turned a block at a time: 2^16, so a 24-bit turn is 256 blocks.
constexpr uint64_t block_angles = 65536;

}  // namespace

// Writes the fields in the order member_parse reads them, value bits, angle bits, then steps, so a
// name given here can be passed back to it.
std::string member_name(const CordicFormat& f)
{
    return std::to_string(f.value_bits) + "/" + std::to_string(f.angle_bits) + "/" + std::to_string(f.steps);
}

// Returns nothing on success and the message on failure. The text must be exactly three numbers
// with a slash between them; `format` is handed to cordic_format_derive only once all of it has
// parsed.
std::optional<std::string> member_parse(std::string_view text, CordicFormat& format)
{
    const std::string wrong = "--format needs W/P/N (value bits and angle bits 8 to " +
                              std::to_string(member_max_angle_bits) + ", steps 1 to " +
                              std::to_string(CORDIC_FORMAT_MAX_STEPS) + "), not '" + std::string(text) + "'";
    int numbers[3] = {0, 0, 0};
    const char* at = text.data();
    const char* end = text.data() + text.size();
    for (int k = 0; k < 3; ++k) {
        if (k > 0) {
            if (at == end || *at != '/') return wrong;
            ++at;
        }
        // from_chars stops at `end`, so the view needs no terminating zero. It takes no leading
        // space or plus sign, and a number too large for an int comes back as an error.
        const auto [stop, error] = std::from_chars(at, end, numbers[k]);
        if (error != std::errc() || stop == at) return wrong;
        at = stop;
    }
    // Text left after the third number, as in "16/16/14x", is refused. Only the upper limit of the
    // two widths is tested here; low widths and the step count rest on what cordic_format_derive
    // returns.
    if (at != end || numbers[0] > member_max_angle_bits || numbers[1] > member_max_angle_bits) return wrong;
    if (cordic_format_derive(numbers[0], numbers[1], numbers[2], &format) != CORDIC_FORMAT_OK) return wrong;
    return std::nullopt;
}

// Equal widths and steps are not enough: a format with another gain or arctangent table gives
// other results, so those are compared too.
bool member_is_default(const CordicFormat& f)
{
    const CordicFormat& d = cordic_format_default;
    if (f.value_bits != d.value_bits || f.angle_bits != d.angle_bits || f.steps != d.steps || f.gain != d.gain)
        return false;
    // Runs over the whole table, not just the first `steps` entries, so the unused tail must match
    // as well.
    for (int i = 0; i < CORDIC_FORMAT_MAX_STEPS; ++i)
        if (f.arc_tan[i] != d.arc_tan[i]) return false;
    return true;
}

// Sizes the vectors to the full turn, so that any angle from 0 to turn - 1 can index them directly
// while a reader fills them in any order. An angle never filled stays 0 with `given` false.
MemberResults member_empty_results(const CordicFormat& format)
{
    MemberResults r;
    r.format = format;
    r.sine.assign(format.turn, 0);
    r.cosine.assign(format.turn, 0);
    r.given.assign(format.turn, false);
    return r;
}

MemberResults member_results(const CordicFormat& format)
{
    MemberResults r;
    member_compute_results(format, r);
    return r;
}

void member_compute_results(const CordicFormat& format, MemberResults& r)
{
    r.format = format;
    r.sine.resize(format.turn);
    r.cosine.resize(format.turn);
    // Rounded up, so a turn smaller than a block still gets one: 256 angles give (256 + 65535) /
    // 65536 = 1.
    const uint64_t blocks = (format.turn + block_angles - 1) / block_angles;
    // Each block writes only its own range of the two vectors, which were sized beforehand, so the
    // blocks need no lock between them.
    for_each_block(blocks, [&](uint64_t b) {
        const uint64_t first = b * block_angles;
        const uint64_t count = std::min(block_angles, format.turn - first);
        // Each thread's angles, kept from one block to the next.
        thread_local std::vector<uint32_t> angles;
        angles.resize(count);
        for (uint64_t k = 0; k < count; ++k) angles[k] = static_cast<uint32_t>(first + k);
        cordic_format_sin_cos_many(&format, angles.data(), r.sine.data() + first, r.cosine.data() + first, count);
    });
    r.given.assign(format.turn, true);
    r.count = format.turn;
}

MemberTrace member_trace(const CordicFormat& f, uint32_t angle)
{
    MemberTrace t;
    t.angle = angle & f.angle_mask;
    const auto quarter = static_cast<uint32_t>(f.quarter_turn);
    t.quadrant = static_cast<int>(t.angle / quarter);
    const uint32_t low = t.angle % quarter;
    // In the odd quadrants the angle is measured back from the quadrant's end. With a quarter of
    // 16384, angle 20000 is quadrant 1 with low 3616, reduced to 12768; angle 16384 reduces to a
    // whole 16384, so the range includes the quarter itself.
    t.reduced = t.quadrant == 1 || t.quadrant == 3 ? quarter - low : low;
    t.x0 = f.gain;
    t.y0 = 0;
    t.z0 = -static_cast<int32_t>(t.reduced);
    int32_t x = t.x0, y = t.y0, z = t.z0;
    for (int i = 0; i < f.steps; ++i) {
        // A z of exactly 0 counts as not negative, so angle 0 takes the subtracting branch in its
        // first step.
        const bool ccw = z < 0;
        // Both shifts are taken before x or y changes; using the updated x for y would give
        // different bits. The shift rounds towards minus infinity, so a y of -1 stays -1 at every
        // step.
        const int32_t dx = y >> i;
        const int32_t dy = x >> i;
        if (ccw) {
            x -= dx;
            y += dy;
            z += f.arc_tan[i];
        } else {
            x += dx;
            y -= dy;
            z -= f.arc_tan[i];
        }
        t.steps.push_back({ccw, x, y, z});
    }
    t.cosine = t.quadrant == 1 || t.quadrant == 2 ? -x : x;
    t.sine = t.quadrant >= 2 ? -y : y;
    return t;
}

// The lines carry no comment mark; each writer adds its own. They restate the arithmetic of
// member_trace in words, so a change there has to be made here too.
std::vector<std::string> member_conventions(const CordicFormat& f)
{
    std::string arc_tan;
    port_append(arc_tan, "atan(i), arctan(2^-i) in angle units rounded, for i = 0 to %d:", f.steps - 1);
    for (int i = 0; i < f.steps; ++i) port_append(arc_tan, " %ld", static_cast<long>(f.arc_tan[i]));
    std::string numbers;
    port_append(numbers,
                "Format %s: angles 0 to %llu, %llu to the turn; values signed %d-bit two's complement, %ld = 1.0.",
                member_name(f).c_str(), static_cast<unsigned long long>(f.turn - 1),
                static_cast<unsigned long long>(f.turn), f.value_bits, static_cast<long>(f.one));
    std::string fold;
    port_append(
        fold,
        "quadrant: angle >> %d, 0 to 3; reduced r: angle mod %ld in quadrants 0 and 2, %ld - (angle mod %ld) in 1 "
        "and 3.",
        f.angle_bits - 2, static_cast<long>(f.quarter_turn), static_cast<long>(f.quarter_turn),
        static_cast<long>(f.quarter_turn));
    std::string title;
    port_append(title, "Golden vectors of the %d-step fixed-point CORDIC sine and cosine, format %s", f.steps,
                member_name(f).c_str());
    title += " (value bits/angle bits/steps) (cordic-bench " CORDIC_VERSION ").";
    std::string start;
    port_append(start, "start: x = gain = %ld, y = 0, z = -r: z holds the negated angle still to turn.",
                static_cast<long>(f.gain));
    return {
        title,
        numbers,
        fold,
        start,
        "step i: d = 1 when z < 0 before it: x -= y >> i, y += x >> i, z += atan(i); else d = 0: x += y >> i, "
        "y -= x >> i, z -= atan(i); x, y, z taken before the step, >> arithmetic.",
        arc_tan,
        "unfold: the cosine is -x in quadrants 1 and 2, else x; the sine is -y in quadrants 2 and 3, else y.",
    };
}

// Text is handed to `write` in pieces that end at a row's end, and a false return stops the
// output. The final call's result is not looked at, and its text may be empty.
void member_vectors_csv(const CordicFormat& f, const std::function<bool(std::string_view)>& write)
{
    std::string text;
    for (const std::string& line : member_conventions(f)) {
        text += "# ";
        text += line;
        text += "\n";
    }
    text += "angle,quadrant,reduced,x_start,y_start,z_start";
    // Four columns a step, in the order the row loop below prints them; member_trace records
    // exactly `steps` steps, so rows and header have the same width.
    for (int i = 0; i < f.steps; ++i) port_append(text, ",d%d,x%d,y%d,z%d", i, i, i, i);
    text += ",sine,cosine\n";
    for (uint64_t a = 0; a < f.turn; ++a) {
        const MemberTrace t = member_trace(f, static_cast<uint32_t>(a));
        port_append(text, "%u,%d,%u,%d,%d,%d", t.angle, t.quadrant, t.reduced, t.x0, t.y0, t.z0);
        for (const MemberStep& s : t.steps)
            port_append(text, ",%d,%d,%d,%d", s.counter_clockwise ? 1 : 0, s.x, s.y, s.z);
        port_append(text, ",%d,%d\n", t.sine, t.cosine);
        if (text.size() > (1u << 20)) {
            if (!write(text)) return;
            text.clear();
        }
    }
    write(text);
}

// Any `which` other than 's' selects the cosine. `given` is not consulted, so an angle without a
// result is written with whatever value its slot holds.
void member_memory_file(const CordicFormat& f, const MemberResults& results, char which,
                        const std::function<bool(std::string_view)>& write)
{
    std::string text;
    for (const std::string& line : member_conventions(f)) {
        text += "// ";
        text += line;
        text += "\n";
    }
    text += which == 's' ? "// the sine, line n is angle n\n" : "// the cosine, line n is angle n\n";
    const std::vector<int32_t>& values = which == 's' ? results.sine : results.cosine;
    // Rounded up to whole hexadecimal digits: 16 bits take 4, 18 bits take 5.
    const int digits = (f.value_bits + 3) / 4;
    // Clears the sign extension above the value's width: -1 in 18 bits prints as 3ffff. Width 32
    // is set apart because shifting a 32-bit value by 32 is undefined.
    const uint32_t mask = f.value_bits == 32 ? 0xFFFFFFFFu : (uint32_t{1} << f.value_bits) - 1;
    for (uint64_t a = 0; a < f.turn; ++a) {
        port_append(text, "%0*x\n", digits, static_cast<unsigned>(static_cast<uint32_t>(values[a]) & mask));
        if (text.size() > (1u << 20)) {
            if (!write(text)) return;
            text.clear();
        }
    }
    write(text);
}
