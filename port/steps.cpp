// Reading a port's per-step values (the vectors' CSV, read once; or the
// memory files) and checking each row against the member's rotation as it
// comes: only the values compared are converted, and only the lines read
// before the numbers' base is known are held.
#include "port/steps.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "port/trace.h"
#include "port/vectors.h"

namespace {

constexpr size_t most_slots = steps_slot_count(CORDIC_FORMAT_MAX_STEPS);
using Slots = std::array<uint32_t, most_slots>;
using Fault = DumpFault;

// A member's registers as its per-step values hold them, and its own
// values for an angle.
class Layout {
public:
    explicit Layout(const CordicFormat& f)
        : format_(f), engine_(member_is_default(f)), slots_(steps_slot_count(f.steps))
    {
    }
    const CordicFormat& format() const { return format_; }
    bool engine() const { return engine_; }
    size_t slots() const { return slots_; }
    size_t sine() const { return slots_ - 2; }
    size_t cosine() const { return slots_ - 1; }
    bool direction(size_t slot) const { return slot >= 5 && slot < sine() && (slot - 5) % 4 == 0; }

    // What a slot holds: the quadrant 0 to 3, the reduced angle 0 to a
    // quarter turn, a direction bit; x, y, sine and cosine W-bit, z P-bit
    // (the angle's width).
    DumpWidth width(size_t slot) const
    {
        if (slot == 0) return {false, 0, 3};
        if (slot == 1) return {false, 0, static_cast<uint32_t>(format_.quarter_turn)};
        if (direction(slot)) return {false, 0, 1};
        const bool z = slot == 4 || (slot >= 5 && slot < sine() && (slot - 5) % 4 == 3);
        return {true, z ? format_.angle_bits : format_.value_bits, 0};
    }
    DumpWidth angle_width() const { return {false, 0, format_.angle_mask}; }

    // A slot's pattern as the signed (or small unsigned) value it stands for.
    int64_t shown(size_t slot, uint32_t pattern) const
    {
        const DumpWidth w = width(slot);
        if (!w.is_signed) return pattern;
        const uint64_t patterns = uint64_t{1} << w.bits;
        return pattern >= patterns / 2 ? static_cast<int64_t>(pattern) - static_cast<int64_t>(patterns) : pattern;
    }
    uint32_t pattern(size_t slot, int64_t value) const
    {
        const DumpWidth w = width(slot);
        if (!w.is_signed) return static_cast<uint32_t>(value);
        return static_cast<uint32_t>(static_cast<uint64_t>(value) & ((uint64_t{1} << w.bits) - 1));
    }

    // The member's values of every slot for `angle`: the engine's own
    // rotation for the default member, the member's plain form otherwise.
    void values(uint32_t angle, std::array<int64_t, most_slots>& v) const
    {
        if (engine_)
            slots_of(trace_rotation(static_cast<uint16_t>(angle)), v);
        else
            slots_of(member_trace(format_, angle), v);
    }

private:
    // A trace's values in the dump's slot order: the fold, the start, each
    // step's direction, x, y and z, then the sine and the cosine.
    template <class Steps>
    void slots_of(const Steps& t, std::array<int64_t, most_slots>& v) const
    {
        v[0] = t.quadrant;
        v[1] = t.reduced;
        v[2] = t.x0;
        v[3] = t.y0;
        v[4] = t.z0;
        for (size_t i = 0; i < t.steps.size(); ++i) {
            v[5 + 4 * i] = t.steps[i].counter_clockwise ? 1 : 0;
            v[6 + 4 * i] = t.steps[i].x;
            v[7 + 4 * i] = t.steps[i].y;
            v[8 + 4 * i] = t.steps[i].z;
        }
        v[sine()] = t.sine;
        v[cosine()] = t.cosine;
    }

    CordicFormat format_;
    bool engine_;
    size_t slots_;
};

// Each angle's values, checked as they come against the member's, keeping
// the first difference, the results and the angle asked for.
class Checker {
public:
    Checker(const Layout& layout, std::vector<size_t> given, std::optional<uint32_t> keep, PortSteps& steps)
        : layout_(layout), given_(std::move(given)), keep_(keep), steps_(steps)
    {
        std::sort(given_.begin(), given_.end());
        steps_ = {};
        steps_.format = layout.format();
        const auto has = [&](size_t slot) { return std::find(given_.begin(), given_.end(), slot) != given_.end(); };
        if (has(layout.sine()) && has(layout.cosine())) steps_.results = member_empty_results(layout.format());
    }

    // One angle's values (`words`, by slot), from `line` of a CSV (0 for
    // the memory files, which give each angle once).  The fault of an angle
    // given twice.
    std::optional<Fault> take(uint32_t angle, const Slots& words, uint64_t line)
    {
        if (line) {
            if (line_of_.empty()) line_of_.assign(layout_.format().turn, 0);
            if (line_of_[angle])
                return Fault{line, 0,
                             dump_joined({"angle ", std::to_string(angle), " is given twice (first on line ",
                                          std::to_string(line_of_[angle]), ")"})};
            line_of_[angle] = line;
        }
        StepCheck& c = steps_.check;
        ++c.angles;
        c.values += given_.size();
        // Angle order: an angle above the first difference found cannot
        // change it.
        if (!c.first || angle < c.first->angle) {
            std::array<int64_t, most_slots> v;
            layout_.values(angle, v);
            for (const size_t slot : given_) {
                if (words[slot] == layout_.pattern(slot, v[slot])) continue;
                c.first = difference(angle, slot, v, layout_.shown(slot, words[slot]), line);
                break;
            }
        }
        if (!steps_.results.sine.empty()) {
            MemberResults& r = steps_.results;
            r.sine[angle] = static_cast<int32_t>(layout_.shown(layout_.sine(), words[layout_.sine()]));
            r.cosine[angle] = static_cast<int32_t>(layout_.shown(layout_.cosine(), words[layout_.cosine()]));
            r.given[angle] = true;
            ++r.count;
        }
        if (keep_ && angle == *keep_) {
            steps_.kept.assign(layout_.slots(), std::nullopt);
            for (const size_t slot : given_) steps_.kept[slot] = words[slot];
        }
        return std::nullopt;
    }

private:
    StepDifference difference(uint32_t angle, size_t slot, const std::array<int64_t, most_slots>& v, int64_t found,
                              uint64_t line) const
    {
        StepDifference d;
        d.angle = angle;
        d.slot = slot;
        d.expected = v[slot];
        d.found = found;
        d.line = line;
        d.steps = layout_.format().steps;
        d.turn = layout_.format().turn;
        d.member = !layout_.engine();
        if (slot >= 5 && slot < layout_.sine()) {
            // A step's inputs are the registers before it, the same in the
            // port as in the member since nothing earlier differs.
            const size_t before = slot - 5 < 4 ? 2 : 5 + 4 * ((slot - 5) / 4 - 1) + 1;
            d.input_x = v[before];
            d.input_y = v[before + 1];
            d.input_z = v[before + 2];
        }
        return d;
    }

    const Layout& layout_;
    std::vector<size_t> given_;  // in slot order
    std::optional<uint32_t> keep_;
    PortSteps& steps_;
    std::vector<uint64_t> line_of_;  // [angle]: the CSV's line that gave it; 0: not given
};

// The slot a header name stands for; angle_column for the angle.
constexpr size_t angle_column = most_slots;
std::optional<size_t> slot_of(std::string_view name, const Layout& layout)
{
    if (dump_name_matches(name, "angle")) return angle_column;
    if (dump_name_matches(name, "sin")) return layout.sine();
    if (dump_name_matches(name, "cos")) return layout.cosine();
    for (size_t slot = 0; slot < layout.slots(); ++slot)
        if (dump_name_matches(name, steps_slot_name(slot, layout.format().steps))) return slot;
    return std::nullopt;
}

// The CSV's rows after its header, read once.  A row's layout and the shape
// of each number are checked as it is read; its values are converted and
// checked once the base is known: at once where it is given or decided by a
// value already seen, else when a value decides it (the lines before are
// held until then) or at the end.  A fault of a value (out of range, in the
// wrong base, an angle given twice) is kept while the rest of the file is
// read, since a fault of a line's layout or of a number's shape anywhere
// comes first.
class CsvReader {
public:
    CsvReader(const Layout& layout, NumberBase asked, std::optional<uint32_t> keep, PortSteps& steps)
        : layout_(layout), asked_(asked), keep_(keep), steps_(steps)
    {
    }

    std::optional<Fault> read(LineSource& source)
    {
        std::string problem;
        std::string_view text;
        bool ended = true;
        for (;;) {
            const uint64_t number = source.next_number();
            if (!source.next_view(text, ended, problem)) break;
            if (plain_row(text, number)) continue;
            uint32_t column = 0;
            if (!splitter_.split(text, fields_, problem, column)) return Fault{number, column, problem};
            if (fields_.empty()) continue;
            if (!checker_) {
                if (std::optional<Fault> fault = header(number)) return fault;
                continue;
            }
            if (std::optional<Fault> fault = row(number, ended, text)) return fault;
        }
        if (!problem.empty()) return Fault{source.fault_line(), 0, problem};
        if (!checker_)
            return Fault{source.next_number(), 0, "no header; expected a line naming angle and the registers"};
        if (!known_) {
            std::optional<Fault> fault;
            base_ = vote_.base(asked_, fault);
            if (fault) return fault;
            if (std::optional<Fault> held_fault = convert_held()) return held_fault;
        }
        return value_fault_;
    }

private:
    struct Column {
        size_t field, slot;
        DumpWidth width;  // the values it takes
    };
    struct HeldLine {
        size_t at, size;  // in held_
        uint64_t number;
    };

    std::optional<Fault> header(uint64_t number)
    {
        bool angle = false;
        std::vector<size_t> given;
        for (size_t f = 0; f < fields_.size(); ++f) {
            const std::optional<size_t> slot = slot_of(fields_[f].text, layout_);
            if (!slot) continue;
            for (const Column& c : columns_)
                if (c.slot == *slot)
                    return Fault{
                        number, fields_[f].column,
                        dump_joined({"the header names the column '", dump_visible(fields_[f].text), "' twice"})};
            angle = angle || *slot == angle_column;
            columns_.push_back({f, *slot, *slot == angle_column ? layout_.angle_width() : layout_.width(*slot)});
            if (*slot != angle_column) given.push_back(*slot);
            needed_ = std::max(needed_, f + 1);
        }
        if (!angle || columns_.size() < 2)
            return Fault{number, 0,
                         "expected a header naming angle and the registers, as the vectors' CSV does "
                         "(quadrant, reduced, x_start, ..., d0, x0, y0, z0, ..., sine, cosine)"};
        checker_.emplace(layout_, std::move(given), keep_, steps_);
        known_ = asked_ != NumberBase::automatic;
        base_ = asked_;
        return std::nullopt;
    }

    std::string quoted(const FieldView& field, size_t slot) const
    {
        return dump_joined({slot == angle_column ? "angle" : steps_slot_name(slot, layout_.format().steps), " '",
                            dump_visible(field.text), "'"});
    }

    std::optional<Fault> row(uint64_t number, bool ended, std::string_view text)
    {
        if (++rows_ > layout_.format().turn)
            return Fault{number, 0,
                         dump_joined({"more than ", std::to_string(layout_.format().turn),
                                      " rows; expected each angle at most once"})};
        if (fields_.size() < needed_)
            return Fault{number, 0,
                         dump_joined({ended ? "the row has " : "the input ends part-way through this line: ",
                                      std::to_string(fields_.size()), " fields, the header ", std::to_string(needed_),
                                      " or more"})};
        if (known_) return convert(number);
        // The base not known yet: the numbers' shapes checked and voted on,
        // the line held.
        for (const Column& c : columns_) {
            const FieldView& field = fields_[c.field];
            std::string why;
            const std::optional<NumberText> n = dump_number_text(field.text, why);
            if (!n) return Fault{number, field.column, dump_joined({quoted(field, c.slot), " ", why})};
            vote_.see(*n, field.text, field.column, number);
        }
        held_lines_.push_back({held_.size(), text.size(), number});
        held_.append(text);
        if (!vote_.decided()) return std::nullopt;
        std::optional<Fault> fault;
        base_ = vote_.base(asked_, fault);
        known_ = true;
        return convert_held();
    }

    // The common row, of plain numbers and nothing else, read in one pass
    // without splitting it: the base known, no fault of a value yet, the
    // file's separator a ',' ';' or tab, each column's value plain (see
    // dump_plain_scan) and every other field free of quotes and comments,
    // with the fields the header asks for.  What this takes the careful
    // reading takes the same way; false leaves the line to it.
    bool plain_row(std::string_view text, uint64_t number)
    {
        const char separator = splitter_.separator();
        if (!checker_ || !known_ || value_fault_ || (separator != ',' && separator != ';' && separator != '\t'))
            return false;
        if (rows_ >= layout_.format().turn) return false;
        const bool hexadecimal = base_ == NumberBase::hexadecimal;
        const char* at = text.data();
        const char* const end = at + text.size();
        uint32_t angle = 0;
        auto column = columns_.begin();
        size_t field = 0;
        for (;; ++field) {
            if (column != columns_.end() && column->field == field) {
                uint32_t pattern = 0;
                at = dump_plain_scan(at, end, hexadecimal, column->width, pattern);
                if (!at || (at != end && *at != separator)) return false;
                if (column->slot == angle_column)
                    angle = pattern;
                else
                    words_[column->slot] = pattern;
                ++column;
            } else {
                for (; at != end && *at != separator; ++at)
                    if (*at == '"' || *at == '#' || *at == '/') return false;
            }
            if (at == end) break;
            ++at;  // the separator
        }
        if (field + 1 < needed_) return false;
        ++rows_;
        value_fault_ = checker_->take(angle, words_, number);
        return true;
    }

    // The lines held, split again and converted in the base now known.
    std::optional<Fault> convert_held()
    {
        known_ = true;
        for (const HeldLine& h : held_lines_) {
            std::string problem;
            uint32_t column = 0;
            splitter_.split(std::string_view(held_).substr(h.at, h.size), fields_, problem, column);
            if (std::optional<Fault> fault = convert(h.number)) return fault;
        }
        held_lines_ = {};
        held_ = {};
        return std::nullopt;
    }

    // The row in fields_ converted and checked; past a fault of a value,
    // only the numbers' shapes are checked.
    std::optional<Fault> convert(uint64_t number)
    {
        const bool hexadecimal = base_ == NumberBase::hexadecimal;
        uint32_t angle = 0;
        for (const Column& c : columns_) {
            const FieldView& field = fields_[c.field];
            const DumpWidth& width = c.width;
            std::optional<uint32_t> word;
            if (!value_fault_) word = dump_plain_pattern(field.text, hexadecimal, width);
            if (!word) {
                std::string why;
                const std::optional<NumberText> n = dump_number_text(field.text, why);
                if (!n) return Fault{number, field.column, dump_joined({quoted(field, c.slot), " ", why})};
                if (value_fault_) continue;
                const std::optional<uint64_t> value = dump_number_value(*n, base_, why);
                if (value) word = dump_pattern(*n, *value, width, why);
                if (!word) {
                    value_fault_ = Fault{number, field.column, dump_joined({quoted(field, c.slot), " ", why})};
                    continue;
                }
            }
            if (c.slot == angle_column)
                angle = *word;
            else
                words_[c.slot] = *word;
        }
        if (!value_fault_) value_fault_ = checker_->take(angle, words_, number);
        return std::nullopt;
    }

    const Layout& layout_;
    NumberBase asked_;
    std::optional<uint32_t> keep_;
    PortSteps& steps_;
    FieldSplitter splitter_;
    std::vector<FieldView> fields_;
    std::vector<Column> columns_;  // the header's, in field order
    size_t needed_ = 0;            // fields a row must have
    std::optional<Checker> checker_;
    uint64_t rows_ = 0;
    DumpBaseVote vote_;
    bool known_ = false;  // the base is known
    NumberBase base_ = NumberBase::decimal;
    std::string held_;  // the lines read while the base was not known
    std::vector<HeldLine> held_lines_;
    std::optional<Fault> value_fault_;
    Slots words_{};
};

bool read_csv(std::FILE* in, const std::string& path, NumberBase base, const Layout& layout,
              std::optional<uint32_t> keep, PortSteps& steps, std::string& problem)
{
    const std::string name = path == "-" ? "standard input" : path;
    LineSource source(in);
    CsvReader reader(layout, base, keep, steps);
    if (const std::optional<Fault> fault = reader.read(source)) {
        problem = dump_fault_message(name, *fault);
        return false;
    }
    if (!steps.check.angles) {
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
                         dump_joined({"a word past the ", std::to_string(most), " that the ",
                                      std::to_string(angle_count), " angles hold; expected the file to end"})};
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

// The default member's memory files: each read whole (bounded by the words
// of 65536 angles), then every angle's values checked.
bool read_memory_files(const std::string& prefix, const Layout& layout, std::optional<uint32_t> keep, PortSteps& steps,
                       std::string& problem)
{
    constexpr size_t files = std::size(vectors_memory_layouts);
    std::array<std::vector<uint32_t>, files> words;
    std::array<bool, files> present{};
    std::optional<uint32_t> angles;
    std::string first_file;
    for (size_t k = 0; k < files; ++k) {
        const MemoryFileLayout& file = vectors_memory_layouts[k];
        const std::string path = prefix + file.suffix;
        std::FILE* in = std::fopen(path.c_str(), "r");
        if (!in) {
            if (errno == ENOENT) continue;
            problem = dump_joined({"cannot read ", path, ": ", std::strerror(errno)});
            return false;
        }
        const std::optional<Fault> fault = read_words(in, size_t{file.words_per_angle} * angle_count, words[k]);
        std::fclose(in);
        if (fault) {
            problem = dump_fault_message(path, *fault);
            return false;
        }
        const auto count = static_cast<uint32_t>(words[k].size() / file.words_per_angle);
        if (words[k].size() % file.words_per_angle != 0 || count > angle_count) {
            problem =
                dump_joined({path, ": ", std::to_string(words[k].size()), " words, which stop part-way through angle ",
                             std::to_string(count), " (", std::to_string(file.words_per_angle), " words an angle)"});
            return false;
        }
        if (angles && *angles != count) {
            problem = dump_joined(
                {path, ": ", std::to_string(count), " angles, but ", first_file, " holds ", std::to_string(*angles)});
            return false;
        }
        angles = count;
        present[k] = true;
        if (first_file.empty()) first_file = path;
    }
    if (!angles) {
        problem = dump_joined(
            {"cannot read ", prefix, ": no such file, nor memory files ", prefix, ".x.hex, ", prefix, ".y.hex, ..."});
        return false;
    }
    if (!*angles) {
        problem = dump_joined({first_file, ": no words"});
        return false;
    }
    // The slots each file gives; the separate sine and cosine files win
    // over the packed results where both are there.
    std::vector<size_t> given;
    bool sine_file = false, cosine_file = false, packed = false;
    for (size_t k = 0; k < files; ++k) {
        if (!present[k]) continue;
        switch (vectors_memory_layouts[k].content) {
            case MemoryContent::quadrant:
                given.push_back(0);
                break;
            case MemoryContent::reduced:
                given.push_back(1);
                break;
            case MemoryContent::x:
            case MemoryContent::y:
            case MemoryContent::z: {
                const size_t r =
                    static_cast<size_t>(vectors_memory_layouts[k].content) - static_cast<size_t>(MemoryContent::x);
                given.push_back(2 + r);
                for (size_t i = 0; i < cordic_steps; ++i) given.push_back(6 + r + 4 * i);
                break;
            }
            case MemoryContent::directions:
                for (size_t i = 0; i < cordic_steps; ++i) given.push_back(5 + 4 * i);
                break;
            case MemoryContent::sine:
                sine_file = true;
                break;
            case MemoryContent::cosine:
                cosine_file = true;
                break;
            case MemoryContent::result:
                packed = true;
                break;
        }
    }
    if (sine_file || packed) given.push_back(layout.sine());
    if (cosine_file || packed) given.push_back(layout.cosine());
    Checker checker(layout, std::move(given), keep, steps);
    Slots v{};
    for (uint32_t a = 0; a < *angles; ++a) {
        auto bits = [](uint32_t word) { return word & cordic_default_word_max; };
        for (size_t k = 0; k < files; ++k) {
            if (!present[k]) continue;
            const MemoryFileLayout& file = vectors_memory_layouts[k];
            const uint32_t* w = &words[k][static_cast<size_t>(a) * file.words_per_angle];
            auto registers = [&](size_t r) {  // x, y or z: the start, then after each step
                v[2 + r] = bits(w[0]);
                for (size_t i = 0; i < cordic_steps; ++i) v[6 + r + 4 * i] = bits(w[1 + i]);
            };
            switch (file.content) {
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
                    for (size_t i = 0; i < cordic_steps; ++i) v[5 + 4 * i] = w[0] >> i & 1;
                    break;
                case MemoryContent::sine:
                    v[layout.sine()] = bits(w[0]);
                    break;
                case MemoryContent::cosine:
                    v[layout.cosine()] = bits(w[0]);
                    break;
                case MemoryContent::result:
                    if (!sine_file) v[layout.sine()] = w[0] >> cordic_default_value_bits;
                    if (!cosine_file) v[layout.cosine()] = bits(w[0]);
                    break;
            }
        }
        checker.take(a, v, 0);
    }
    return true;
}

}  // namespace

std::string steps_slot_name(size_t slot, int steps)
{
    const size_t sine = steps_slot_count(steps) - 2;
    if (slot == 0) return "quadrant";
    if (slot == 1) return "reduced";
    if (slot < 5) return dump_joined({std::string(1, "xyz"[slot - 2]), "_start"});
    if (slot == sine) return "sine";
    if (slot == sine + 1) return "cosine";
    return dump_joined({std::string(1, "dxyz"[(slot - 5) % 4]), std::to_string((slot - 5) / 4)});
}

std::string steps_slot_stage(size_t slot, int steps)
{
    if (slot < 2) return "the fold";
    if (slot < 5) return "the start";
    if (slot >= steps_slot_count(steps) - 2) return "the unfold";
    return dump_joined({"step ", std::to_string((slot - 5) / 4)});
}

std::string steps_slot_register(size_t slot, int steps)
{
    if (slot < 2 || slot >= steps_slot_count(steps) - 2) return steps_slot_name(slot, steps);
    if (slot < 5) return std::string(1, "xyz"[slot - 2]);
    return std::string(1, "dxyz"[(slot - 5) % 4]);
}

bool steps_read(const std::string& path, NumberBase base, PortSteps& steps, std::string& problem,
                std::optional<uint32_t> keep, const CordicFormat& format)
{
    const Layout layout(format);
    if (path == "-") return read_csv(stdin, path, base, layout, keep, steps, problem);
    // Opened once and read once: a FIFO or a <(...) substitution is read
    // like a file.
    std::FILE* in = std::fopen(path.c_str(), "r");
    if (in) {
        const bool ok = read_csv(in, path, base, layout, keep, steps, problem);
        std::fclose(in);
        return ok;
    }
    if (errno != ENOENT) {
        problem = dump_joined({"cannot read ", path, ": ", std::strerror(errno)});
        return false;
    }
    if (!layout.engine()) {
        problem = dump_joined({"cannot read ", path,
                               ": no such file (another member's per-step values are read from the vectors' CSV, "
                               "which --vectors writes for it)"});
        return false;
    }
    return read_memory_files(path, layout, keep, steps, problem);
}

std::optional<Results> steps_results(const PortSteps& steps)
{
    const MemberResults& m = steps.results;
    if (!m.count) return std::nullopt;
    Results r = empty_results();
    for (uint32_t a = 0; a < angle_count && a < m.given.size(); ++a) {
        if (!m.given[a]) continue;
        r.sine[a] = static_cast<int16_t>(m.sine[a]);
        r.cosine[a] = static_cast<int16_t>(m.cosine[a]);
        r.given[a] = true;
        ++r.count;
    }
    return r;
}

std::string steps_difference_text(const StepDifference& d)
{
    char degrees[32];
    std::snprintf(degrees, sizeof degrees, "%.2f", d.angle * 360.0 / static_cast<double>(d.turn));
    std::string out =
        dump_joined({"angle ", std::to_string(d.angle), " (", degrees, " deg), ", steps_slot_stage(d.slot, d.steps),
                     ", register ", steps_slot_register(d.slot, d.steps), ": expected ", std::to_string(d.expected),
                     ", found ", std::to_string(d.found)});
    if (d.slot < 5 || d.slot >= steps_slot_count(d.steps) - 2) return out;
    out += dump_joined({"; its inputs x = ", std::to_string(d.input_x), ", y = ", std::to_string(d.input_y),
                        ", z = ", std::to_string(d.input_z)});
    // z = 0 is the tie, where the direction is the rule's choice.
    if (d.input_z == 0)
        out += d.member ? " (a tie: z = 0, where the member turns clockwise)"
                        : " (a tie: z = 0, where the engine turns clockwise)";
    return out;
}
