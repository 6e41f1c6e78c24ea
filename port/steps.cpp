// Reading a port's per-step values (the vectors' CSV in two passes, the
// first to tell the numbers' base; or the memory files) and finding where
// they first leave the engine's rotation.
#include "port/steps.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include "port/results.h"
#include "port/trace.h"
#include "port/vectors.h"

namespace {

constexpr size_t sine_slot = step_slots - 2;
constexpr size_t cosine_slot = step_slots - 1;

// The engine's slots for one angle, as 16-bit patterns.
std::array<uint16_t, step_slots> engine_slots(uint16_t angle)
{
    const Trace t = trace_rotation(angle);
    std::array<uint16_t, step_slots> s{};
    auto bits = [](int v) { return static_cast<uint16_t>(v); };
    s[0] = bits(t.quadrant);
    s[1] = t.reduced;
    s[2] = bits(t.x0);
    s[3] = bits(t.y0);
    s[4] = bits(t.z0);
    for (size_t i = 0; i < t.steps.size(); ++i) {
        s[5 + 4 * i] = t.steps[i].counter_clockwise ? 1 : 0;
        s[6 + 4 * i] = bits(t.steps[i].x);
        s[7 + 4 * i] = bits(t.steps[i].y);
        s[8 + 4 * i] = bits(t.steps[i].z);
    }
    s[sine_slot] = bits(t.sine);
    s[cosine_slot] = bits(t.cosine);
    return s;
}

// Registers held as signed 16-bit values (the others are small counts).
bool signed_slot(size_t slot)
{
    return slot >= 2 && !(slot >= 5 && slot < sine_slot && (slot - 5) % 4 == 0);
}

int shown(size_t slot, uint16_t bits)
{
    return signed_slot(slot) ? static_cast<int16_t>(bits) : bits;
}

// The values a slot takes, for the range check of what is read.
DumpRange slot_range(size_t slot)
{
    if (slot == 0) return {false, 3};
    if (slot == 1) return {false, 16384};
    if (!signed_slot(slot)) return {false, 1};
    return {true, 65535};
}

using Fault = DumpFault;

// Values by angle while a file is read.
struct ByAngle {
    std::vector<std::array<std::optional<uint16_t>, step_slots>> values =
        std::vector<std::array<std::optional<uint16_t>, step_slots>>(angle_count);
    std::vector<uint64_t> line_of = std::vector<uint64_t>(angle_count, 0);  // 0: not given
};

// `lines`: whether line_of holds the lines (a CSV), not only a mark.
void collect(const ByAngle& by, bool lines, PortSteps& steps)
{
    steps = {};
    for (uint32_t a = 0; a < angle_count; ++a) {
        if (!by.line_of[a]) continue;
        steps.angles.push_back(static_cast<uint16_t>(a));
        steps.values.push_back(by.values[a]);
        steps.lines.push_back(lines ? by.line_of[a] : 0);
    }
}

// The slot a header name stands for; angle_column for the angle.
constexpr size_t angle_column = step_slots;
std::optional<size_t> slot_of(std::string_view name)
{
    if (dump_name_matches(name, "angle")) return angle_column;
    if (dump_name_matches(name, "sin")) return sine_slot;
    if (dump_name_matches(name, "cos")) return cosine_slot;
    for (size_t slot = 0; slot < step_slots; ++slot)
        if (dump_name_matches(name, steps_slot_name(slot))) return slot;
    return std::nullopt;
}

// One pass over the CSV: pass 0 checks the layout and every number's shape
// and finds the base, keeping the lines with fields in `kept` (each other
// line as an empty one, so the numbers stay); pass 1 reads the values in
// the base from what pass 0 kept.  The input is read once, so a pipe or
// standard input serves as well as a file.  Where `decimal_read` is given,
// pass 0 also reads the values as decimal, as pass 1 would, for as long as
// every one reads without a fault, and leaves it true only if all did: a
// file that the vote then finds decimal needs no pass 1.
std::optional<Fault> csv_pass(LineSource& source, int pass, NumberBase& base, ByAngle& by, std::string* kept,
                              bool* decimal_read = nullptr)
{
    const auto read_as = [&](NumberBase b) { return pass == 1 ? b : NumberBase::decimal; };
    FieldSplitter splitter;
    DumpLine line;
    std::vector<Field> fields;
    std::optional<Fault> fault;
    std::vector<std::pair<size_t, size_t>> columns;  // field, slot
    size_t needed = 0;
    bool header = false;
    DumpBaseVote vote;
    uint64_t kept_lines = 0;
    uint32_t rows = 0;
    while (dump_next_fields(source, splitter, line, fields, fault)) {
        if (kept) {
            kept->append(line.number - 1 - kept_lines, '\n');
            kept->append(line.text);
            if (line.ended) kept->push_back('\n');
            kept_lines = line.number;
        }
        if (!header) {
            header = true;
            bool angle = false;
            for (size_t f = 0; f < fields.size(); ++f) {
                const std::optional<size_t> slot = slot_of(fields[f].text);
                if (!slot) continue;
                for (const auto& [g, s] : columns)
                    if (s == *slot)
                        return Fault{
                            line.number, fields[f].column,
                            dump_joined({"the header names the column '", dump_visible(fields[f].text), "' twice"})};
                angle = angle || *slot == angle_column;
                columns.emplace_back(f, *slot);
                needed = std::max(needed, f + 1);
            }
            if (!angle || columns.size() < 2)
                return Fault{line.number, 0,
                             "expected a header naming angle and the registers, as the vectors' CSV does "
                             "(quadrant, reduced, x_start, ..., d0, x0, y0, z0, ..., sine, cosine)"};
            continue;
        }
        if (++rows > angle_count)
            return Fault{line.number, 0, "more than 65536 rows; expected each angle at most once"};
        if (fields.size() < needed)
            return Fault{line.number, 0,
                         dump_joined({line.ended ? "the row has " : "the input ends part-way through this line: ",
                                      std::to_string(fields.size()), " fields, the header ", std::to_string(needed),
                                      " or more"})};
        uint16_t angle = 0;
        std::array<std::optional<uint16_t>, step_slots> row;
        for (const auto& [f, slot] : columns) {
            const Field& field = fields[f];
            // The field named and quoted, for a fault only: built on every
            // field, it cost more than reading the numbers.
            const auto quoted = [&field, slot = slot] {
                return dump_joined(
                    {slot == angle_column ? "angle" : steps_slot_name(slot), " '", dump_visible(field.text), "'"});
            };
            std::string why;
            const std::optional<NumberText> n = dump_number_text(field.text, why);
            if (!n) return Fault{line.number, field.column, dump_joined({quoted(), " ", why})};
            if (pass == 0) {
                vote.see(*n, field, line.number);
                if (decimal_read == nullptr || !*decimal_read) continue;
            }
            const std::optional<uint64_t> value = dump_number_value(*n, read_as(base), why);
            std::optional<uint16_t> word;
            if (value)
                word = dump_word(*n, *value, slot == angle_column ? DumpRange{false, 65535} : slot_range(slot), why);
            if (!word && pass == 0) {
                *decimal_read = false;  // pass 1 reads it, and finds the fault if it is one
                continue;
            }
            if (!word) return Fault{line.number, field.column, dump_joined({quoted(), " ", why})};
            if (slot == angle_column)
                angle = *word;
            else
                row[slot] = *word;
        }
        if (pass == 0 && (decimal_read == nullptr || !*decimal_read)) continue;
        if (pass == 0 && by.line_of[angle]) {
            *decimal_read = false;
            continue;
        }
        if (by.line_of[angle])
            return Fault{line.number, 0,
                         dump_joined({"angle ", std::to_string(angle), " is given twice (first on line ",
                                      std::to_string(by.line_of[angle]), ")"})};
        by.line_of[angle] = line.number;
        by.values[angle] = row;
    }
    if (fault) return fault;
    if (!header) return Fault{source.next_number(), 0, "no header; expected a line naming angle and the registers"};
    if (pass == 0) {
        base = vote.base(base, fault);
        if (fault) return fault;
    }
    return std::nullopt;
}

bool read_csv(std::FILE* in, const std::string& path, NumberBase base, PortSteps& steps, std::string& problem)
{
    const std::string name = path == "-" ? "standard input" : path;
    auto by = std::make_unique<ByAngle>();
    std::string kept;
    LineSource file(in);
    bool decimal_read = true;
    std::optional<Fault> fault = csv_pass(file, 0, base, *by, &kept, &decimal_read);
    if (!fault && !(decimal_read && base == NumberBase::decimal)) {
        by = std::make_unique<ByAngle>();
        LineSource again(kept);
        fault = csv_pass(again, 1, base, *by, nullptr);
    }
    if (fault) {
        problem = dump_fault_message(name, *fault);
        return false;
    }
    collect(*by, true, steps);
    if (steps.angles.empty()) {
        problem = dump_joined({name, ": no rows after the header"});
        return false;
    }
    return true;
}

// At most `most` words: the first word past them is a fault, so that an
// endless file is refused where it passes what the angles can hold.
std::optional<Fault> read_words(std::FILE* in, size_t most, std::vector<uint32_t>& words)
{
    LineSource source(in);
    FieldSplitter splitter;
    DumpLine line;
    std::vector<Field> fields;
    std::optional<Fault> fault;
    while (dump_next_fields(source, splitter, line, fields, fault)) {
        if (fields.size() != 1) return Fault{line.number, fields[1].column, "expected one hexadecimal word a line"};
        if (words.size() == most)
            return Fault{line.number, 0,
                         dump_joined({"a word past the ", std::to_string(most),
                                      " that the 65536 angles hold; expected the file to end"})};
        std::string why;
        const std::optional<NumberText> n = dump_number_text(fields[0].text, why);
        std::optional<uint64_t> value;
        if (n) value = dump_number_value(*n, NumberBase::hexadecimal, why);
        if (!value)
            return Fault{
                line.number, fields[0].column,
                dump_joined({"'", dump_visible(fields[0].text), "' ", why, "; expected one hexadecimal word a line"})};
        words.push_back(static_cast<uint32_t>(*value));
    }
    return fault;
}

bool read_memory_files(const std::string& prefix, PortSteps& steps, std::string& problem)
{
    auto by = std::make_unique<ByAngle>();
    std::optional<uint32_t> angles;
    std::string first_file;
    for (const MemoryFileLayout& layout : vectors_memory_layouts) {
        const std::string path = prefix + layout.suffix;
        std::FILE* in = std::fopen(path.c_str(), "r");
        if (!in) {
            if (errno == ENOENT) continue;
            problem = dump_joined({"cannot read ", path, ": ", std::strerror(errno)});
            return false;
        }
        std::vector<uint32_t> words;
        const std::optional<Fault> fault = read_words(in, size_t{layout.words_per_angle} * angle_count, words);
        std::fclose(in);
        if (fault) {
            problem = dump_fault_message(path, *fault);
            return false;
        }
        const auto count = static_cast<uint32_t>(words.size() / layout.words_per_angle);
        if (words.size() % layout.words_per_angle != 0 || count > angle_count) {
            problem =
                dump_joined({path, ": ", std::to_string(words.size()), " words, which stop part-way through angle ",
                             std::to_string(count), " (", std::to_string(layout.words_per_angle), " words an angle)"});
            return false;
        }
        if (angles && *angles != count) {
            problem = dump_joined(
                {path, ": ", std::to_string(count), " angles, but ", first_file, " holds ", std::to_string(*angles)});
            return false;
        }
        angles = count;
        if (first_file.empty()) first_file = path;
        for (uint32_t a = 0; a < count; ++a) {
            auto& v = by->values[a];
            by->line_of[a] = 1;
            const uint32_t* w = &words[static_cast<size_t>(a) * layout.words_per_angle];
            auto bits = [](uint32_t word) { return static_cast<uint16_t>(word & 0xffff); };
            auto registers = [&](size_t r) {  // x, y or z: the start, then after each step
                v[2 + r] = bits(w[0]);
                for (size_t i = 0; i < cordic_steps; ++i) v[6 + r + 4 * i] = bits(w[1 + i]);
            };
            switch (layout.content) {
                case MemoryContent::quadrant:
                    v[0] = bits(w[0]);
                    break;
                case MemoryContent::reduced:
                    v[1] = bits(w[0]);
                    break;
                case MemoryContent::x:
                    registers(0);
                    break;
                case MemoryContent::y:
                    registers(1);
                    break;
                case MemoryContent::z:
                    registers(2);
                    break;
                case MemoryContent::directions:
                    for (size_t i = 0; i < cordic_steps; ++i) v[5 + 4 * i] = static_cast<uint16_t>(w[0] >> i & 1);
                    break;
                case MemoryContent::sine:
                    v[sine_slot] = bits(w[0]);
                    break;
                case MemoryContent::cosine:
                    v[cosine_slot] = bits(w[0]);
                    break;
                case MemoryContent::result:  // the separate files win where both are there
                    if (!v[sine_slot]) v[sine_slot] = static_cast<uint16_t>(w[0] >> 16);
                    if (!v[cosine_slot]) v[cosine_slot] = bits(w[0]);
                    break;
            }
        }
    }
    if (!angles) {
        problem = dump_joined(
            {"cannot read ", prefix, ": no such file, nor memory files ", prefix, ".x.hex, ", prefix, ".y.hex, ..."});
        return false;
    }
    collect(*by, false, steps);
    if (steps.angles.empty()) {
        problem = dump_joined({first_file, ": no words"});
        return false;
    }
    return true;
}

}  // namespace

std::string steps_slot_name(size_t slot)
{
    if (slot == 0) return "quadrant";
    if (slot == 1) return "reduced";
    if (slot < 5) return dump_joined({std::string(1, "xyz"[slot - 2]), "_start"});
    if (slot == sine_slot) return "sine";
    if (slot == cosine_slot) return "cosine";
    return dump_joined({std::string(1, "dxyz"[(slot - 5) % 4]), std::to_string((slot - 5) / 4)});
}

std::string steps_slot_stage(size_t slot)
{
    if (slot < 2) return "the fold";
    if (slot < 5) return "the start";
    if (slot >= sine_slot) return "the unfold";
    return dump_joined({"step ", std::to_string((slot - 5) / 4)});
}

std::string steps_slot_register(size_t slot)
{
    if (slot < 2 || slot >= sine_slot) return steps_slot_name(slot);
    if (slot < 5) return std::string(1, "xyz"[slot - 2]);
    return std::string(1, "dxyz"[(slot - 5) % 4]);
}

bool steps_read(const std::string& path, NumberBase base, PortSteps& steps, std::string& problem)
{
    if (path == "-") return read_csv(stdin, path, base, steps, problem);
    // Opened once and read once: a FIFO or a <(...) substitution is read
    // like a file.
    std::FILE* in = std::fopen(path.c_str(), "r");
    if (in) {
        const bool ok = read_csv(in, path, base, steps, problem);
        std::fclose(in);
        return ok;
    }
    if (errno != ENOENT) {
        problem = dump_joined({"cannot read ", path, ": ", std::strerror(errno)});
        return false;
    }
    return read_memory_files(path, steps, problem);
}

StepCheck steps_check(const PortSteps& steps)
{
    StepCheck check;
    for (size_t k = 0; k < steps.angles.size(); ++k) {
        const std::array<uint16_t, step_slots> expected = engine_slots(steps.angles[k]);
        ++check.angles;
        for (size_t slot = 0; slot < step_slots; ++slot) {
            const std::optional<uint16_t>& found = steps.values[k][slot];
            if (!found) continue;
            ++check.values;
            if (*found == expected[slot] || check.first) continue;
            check.first = StepDifference{steps.angles[k], slot, shown(slot, expected[slot]), shown(slot, *found),
                                         steps.lines.empty() ? 0 : steps.lines[k]};
        }
    }
    return check;
}

std::optional<Results> steps_results(const PortSteps& steps)
{
    Results r = empty_results();
    for (size_t k = 0; k < steps.angles.size(); ++k) {
        const auto& sine = steps.values[k][sine_slot];
        const auto& cosine = steps.values[k][cosine_slot];
        if (!sine || !cosine) continue;
        const uint16_t a = steps.angles[k];
        r.sine[a] = static_cast<int16_t>(*sine);
        r.cosine[a] = static_cast<int16_t>(*cosine);
        r.given[a] = true;
        ++r.count;
    }
    if (!r.count) return std::nullopt;
    return r;
}

std::string steps_difference_text(const StepDifference& d)
{
    char degrees[32];
    std::snprintf(degrees, sizeof degrees, "%.2f", d.angle * 360.0 / angle_count);
    std::string out = dump_joined({"angle ", std::to_string(d.angle), " (", degrees, " deg), ",
                                   steps_slot_stage(d.slot), ", register ", steps_slot_register(d.slot), ": expected ",
                                   std::to_string(d.expected), ", found ", std::to_string(d.found)});
    if (d.slot < 5 || d.slot >= sine_slot) return out;
    // A step's inputs are the registers before it, the same in the port as
    // in the engine since nothing earlier differs; z = 0 is the tie, where
    // the direction is the rule's choice.
    const Trace t = trace_rotation(d.angle);
    const size_t step = (d.slot - 5) / 4;
    const int x = step ? t.steps[step - 1].x : t.x0;
    const int y = step ? t.steps[step - 1].y : t.y0;
    const int z = step ? t.steps[step - 1].z : t.z0;
    out +=
        dump_joined({"; its inputs x = ", std::to_string(x), ", y = ", std::to_string(y), ", z = ", std::to_string(z)});
    if (z == 0) out += " (a tie: z = 0, where the engine turns clockwise)";
    return out;
}
