// The golden vectors' writers: CSV, $readmemh memory files and the C header,
// all from trace_rotation, with the conventions written once here.
#include "port/vectors.h"

#include <algorithm>
#include <cstdio>

#include "cordic/cordic.h"
#include "port/append.h"
#include "port/member.h"
#include "port/results.h"
#include "port/trace.h"

namespace {

// The conventions with `marker` before each line.
std::string commented(const char* marker)
{
    std::string text;
    for (const std::string& line : vectors_conventions()) {
        text += marker;
        if (!line.empty()) {
            text += ' ';
            text += line;
        }
        text += "\n";
    }
    return text;
}

unsigned word(int16_t value)
{
    return static_cast<uint16_t>(value);  // two's complement, 16 bits
}

unsigned directions(const Trace& t)
{
    unsigned bits = 0;
    for (size_t i = 0; i < t.steps.size(); ++i)
        if (t.steps[i].counter_clockwise) bits |= 1u << i;
    return bits;
}

}  // namespace

std::vector<std::string> vectors_conventions()
{
    constexpr uint32_t quarter = cordic_default_quarter_turn;
    std::string title, numbers, quadrant, reduced, steps, arc_tan;
    port_append(title, "Golden vectors of the %d-step fixed-point CORDIC sine and cosine (cordic-bench %s).",
                cordic_steps, CORDIC_VERSION);
    port_append(numbers, "Angles 0 to %u, %u to the turn; values signed %d-bit two's complement, %d = 1.0.",
                cordic_default_angle_max, cordic_default_turn, cordic_default_value_bits, cordic_default_one);
    port_append(quadrant, "quadrant = angle >> %d, counted 0 to 3 as the engine does (quadrant 0 is angles 0 to %u).",
                cordic_default_angle_bits - 2, quarter - 1);
    port_append(reduced, "reduced r = angle mod %u in quadrants 0 and 2, %u - (angle mod %u) in 1 and 3 (0 to %u).",
                quarter, quarter, quarter, quarter);
    port_append(steps, "step i = 0 to %d, from x, y, z before it (>> is an arithmetic shift):", cordic_steps - 1);
    port_append(arc_tan, "atan(i), arctan(2^-i) in angle units rounded, for i = 0 to %d:", cordic_steps - 1);
    for (const int16_t a : cordic_tables.arc_tan) {
        arc_tan += ' ';
        arc_tan += std::to_string(a);
    }
    return {
        title,
        numbers,
        quadrant,
        reduced,
        "start row: x = " + std::to_string(cordic_tables.gain) +
            " (the gain), y = 0, z = -r; z holds the NEGATED angle still to turn.",
        steps,
        "  d = 1 when z < 0: counter-clockwise, x -= y >> i, y += x >> i, z += atan(i)",
        "  d = 0 otherwise:  clockwise,         x += y >> i, y -= x >> i, z -= atan(i)",
        arc_tan,
        "unfold: cosine = -x in quadrants 1 and 2, else x; sine = -y in quadrants 2 and 3, else y.",
    };
}

std::string vectors_csv()
{
    std::string out = commented("#");
    out += "angle,quadrant,reduced,x_start,y_start,z_start";
    for (int i = 0; i < cordic_steps; ++i) port_append(out, ",d%d,x%d,y%d,z%d", i, i, i, i);
    out += ",sine,cosine\n";
    out.reserve(static_cast<size_t>(vectors_csv_megabytes) * 1000000);
    for (uint32_t a = 0; a < angle_count; ++a) {
        const Trace t = trace_rotation(static_cast<uint16_t>(a));
        port_append(out, "%u,%d,%u,%d,%d,%d", a, t.quadrant, t.reduced, t.x0, t.y0, t.z0);
        for (const TraceStep& s : t.steps) port_append(out, ",%d,%d,%d,%d", s.counter_clockwise ? 1 : 0, s.x, s.y, s.z);
        port_append(out, ",%d,%d\n", t.sine, t.cosine);
    }
    return out;
}

std::vector<std::string> vectors_memory_files()
{
    std::vector<std::string> files;
    const std::string conventions = commented("//");
    for (const MemoryFileLayout& l : vectors_memory_layouts)
        files.push_back(conventions + "// This file: " + l.what + "\n");
    for (uint32_t a = 0; a < angle_count; ++a) {
        const Trace t = trace_rotation(static_cast<uint16_t>(a));
        for (size_t f = 0; f < std::size(vectors_memory_layouts); ++f) {
            std::string& out = files[f];
            switch (vectors_memory_layouts[f].content) {
                case MemoryContent::sine:
                    port_append(out, "%04x\n", word(t.sine));
                    break;
                case MemoryContent::cosine:
                    port_append(out, "%04x\n", word(t.cosine));
                    break;
                case MemoryContent::result:
                    port_append(out, "%04x%04x\n", word(t.sine), word(t.cosine));
                    break;
                case MemoryContent::quadrant:
                    port_append(out, "%x\n", static_cast<unsigned>(t.quadrant));
                    break;
                case MemoryContent::reduced:
                    port_append(out, "%04x\n", static_cast<unsigned>(t.reduced));
                    break;
                case MemoryContent::x:
                    port_append(out, "%04x\n", word(t.x0));
                    for (const TraceStep& s : t.steps) port_append(out, "%04x\n", word(s.x));
                    break;
                case MemoryContent::y:
                    port_append(out, "%04x\n", word(t.y0));
                    for (const TraceStep& s : t.steps) port_append(out, "%04x\n", word(s.y));
                    break;
                case MemoryContent::z:
                    port_append(out, "%04x\n", word(t.z0));
                    for (const TraceStep& s : t.steps) port_append(out, "%04x\n", word(s.z));
                    break;
                case MemoryContent::directions:
                    port_append(out, "%04x\n", directions(t));
                    break;
            }
        }
    }
    return files;
}

std::string vectors_c_header(uint32_t stride)
{
    return vectors_c_header_of(cordic_format_default, stride);
}

std::string vectors_c_header_of(const CordicFormat& format, uint64_t stride)
{
    // The default member's header is the engine's, in 16-bit fields; another
    // member's names itself and holds its results in fields of 16 bits when
    // its values and angles fit them, else 32.
    const bool engine = member_is_default(format);
    const int bits = format.value_bits <= 16 && format.angle_bits <= 16 ? 16 : 32;
    if (stride == 0) stride = 1;
    const uint64_t count = (format.turn + stride - 1) / stride;
    std::string out = "/*\n";
    if (engine) {
        out += commented(" *");
    } else {
        for (const std::string& line : member_conventions(format)) out += line.empty() ? " *\n" : " * " + line + "\n";
    }
    port_append(out, " *\n * This header: the angles 0, %llu, 2 x %llu, ... (a stride of %llu), %llu in all, with\n",
                static_cast<unsigned long long>(stride), static_cast<unsigned long long>(stride),
                static_cast<unsigned long long>(stride), static_cast<unsigned long long>(count));
    if (engine)
        out += " * the engine's sine and cosine.  Include it in the one C or C++ file of the\n";
    else
        port_append(out, " * the sine and cosine of the member %s.  Include it in the one C or C++ file of\n * the",
                    member_name(format).c_str());
    out += engine ? " * target's self-test and compare the port with each row:\n"
                  : " target's self-test and compare the port with each row:\n";
    port_append(out,
                " *\n"
                " *   for (unsigned k = 0; k < CORDIC_GOLDEN_COUNT; ++k) {\n"
                " *       int%d_t s, c;\n"
                " *       port_sin_cos(CORDIC_GOLDEN_READ(cordic_golden[k].angle), &s, &c);\n",
                bits);
    port_append(out,
                " *       if (s != (int%d_t)CORDIC_GOLDEN_READ(cordic_golden[k].sine) ||\n"
                " *           c != (int%d_t)CORDIC_GOLDEN_READ(cordic_golden[k].cosine)) return k + 1;\n",
                bits, bits);
    out +=
        " *   }\n"
        " *\n"
        " * The table goes where the target keeps constants when CORDIC_GOLDEN_PLACE\n"
        " * names the attribute or qualifier before this header is included, and\n";
    port_append(out, " * CORDIC_GOLDEN_READ how a %d-bit field is read from there; on an AVR:\n", bits);
    out +=
        " *\n"
        " *   #include <avr/pgmspace.h>\n"
        " *   #define CORDIC_GOLDEN_PLACE PROGMEM\n";
    port_append(out, " *   #define CORDIC_GOLDEN_READ(field) %s(&(field))\n",
                bits == 16 ? "pgm_read_word" : "pgm_read_dword");
    out +=
        " *\n"
        " * (SDCC on an 8051: __code, and the fields read as they are).  By default\n"
        " * the table is an ordinary constant and a field is read as it is.\n"
        " */\n"
        "#ifndef CORDIC_GOLDEN_H\n"
        "#define CORDIC_GOLDEN_H\n"
        "\n"
        "#include <stdint.h>\n"
        "\n"
        "#ifndef CORDIC_GOLDEN_PLACE\n"
        "#define CORDIC_GOLDEN_PLACE\n"
        "#endif\n"
        "#ifndef CORDIC_GOLDEN_READ\n"
        "#define CORDIC_GOLDEN_READ(field) (field)\n"
        "#endif\n"
        "\n";
    port_append(out, "#define CORDIC_GOLDEN_STRIDE %lluu\n", static_cast<unsigned long long>(stride));
    port_append(out, "#define CORDIC_GOLDEN_COUNT %lluu\n", static_cast<unsigned long long>(count));
    if (!engine) {
        // The member, for a self-test that derives it (cordic_format_derive).
        port_append(out, "#define CORDIC_GOLDEN_FORMAT \"%s\"\n", member_name(format).c_str());
        port_append(out, "#define CORDIC_GOLDEN_VALUE_BITS %d\n", format.value_bits);
        port_append(out, "#define CORDIC_GOLDEN_ANGLE_BITS %d\n", format.angle_bits);
        port_append(out, "#define CORDIC_GOLDEN_STEPS %d\n", format.steps);
    }
    out += "\nstruct cordic_golden_row {\n";
    port_append(out, "    uint%d_t angle;  /* 0 to %llu, %llu to the turn */\n", bits,
                static_cast<unsigned long long>(format.turn - 1), static_cast<unsigned long long>(format.turn));
    port_append(out, "    int%d_t sine;    /* units of 1/%ld */\n", bits, static_cast<long>(format.one));
    port_append(out, "    int%d_t cosine;\n", bits);
    out +=
        "};\n"
        "\n"
        "static const CORDIC_GOLDEN_PLACE struct cordic_golden_row cordic_golden[CORDIC_GOLDEN_COUNT] = {\n";
    for (uint64_t a = 0; a < format.turn; a += stride) {
        int32_t s, c;
        if (engine) {
            int16_t s16, c16;
            cordic_sin_cos(static_cast<uint16_t>(a), s16, c16);
            s = s16;
            c = c16;
        } else {
            cordic_format_sin_cos(&format, static_cast<uint32_t>(a), &s, &c);
        }
        port_append(out, "    {%llu, %ld, %ld},\n", static_cast<unsigned long long>(a), static_cast<long>(s),
                    static_cast<long>(c));
    }
    out += "};\n\n#endif\n";
    return out;
}
