// The diagnosis of a port's differences by pattern.  Each value pattern is a
// prediction of the port's results from the engine's (swapped, a sign
// convention, a shift, an angle bit, the other tie direction, another
// member); it explains the differing angles where the port gives exactly
// the prediction.  A prediction is named only where it holds on a good
// share of the angles it tells apart from the engine, so that a lone fault
// one unit off is not taken for a dump one sample late.  Where the
// differences are (a quadrant, the fold's edges, the ties) is judged after.
#include "report/diagnosis.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <functional>
#include <optional>

#include "cordic/cordic.h"
#include "port/trace.h"
#include "report/report.h"

namespace {

// An angle's quadrant is its top two bits; each holds a quarter turn.
constexpr int quadrant_shift = cordic_default_angle_bits - 2;
constexpr int quarter_turn = static_cast<int>(cordic_default_quarter_turn);

struct Pair {
    int16_t sine, cosine;
    bool operator==(const Pair&) const = default;
};

using Prediction = std::function<Pair(uint16_t angle)>;

// A prediction scored against the port: the angles given where it differs
// from the engine, and of them those where the port gives it exactly.
struct Score {
    uint32_t told_apart = 0;
    std::vector<uint16_t> matched;
    double share() const { return told_apart ? static_cast<double>(matched.size()) / told_apart : 0; }
};

struct Sets {
    const Results& engine;
    const Results& port;
    std::vector<uint16_t> given;
    std::vector<uint16_t> differing;
    std::vector<bool> is_differing;
    Pair engine_at(uint32_t a) const
    {
        return {engine.sine[a & cordic_default_angle_max], engine.cosine[a & cordic_default_angle_max]};
    }
    Pair port_at(uint32_t a) const { return {port.sine[a], port.cosine[a]}; }
};

Score score(const Sets& s, const Prediction& predict)
{
    Score sc;
    for (const uint16_t a : s.given) {
        const Pair p = predict(a);
        if (p == s.engine_at(a)) continue;
        ++sc.told_apart;
        if (p == s.port_at(a)) sc.matched.push_back(a);
    }
    return sc;
}

// A value as its 16-bit pattern and as a number: "0x8005 (-32763)".
std::string pattern_of(int16_t v)
{
    return report_text("0x%04x (%d)", static_cast<unsigned>(static_cast<uint16_t>(v)), v);
}

int16_t sign_magnitude(int16_t v)
{
    return v < 0 ? static_cast<int16_t>(static_cast<uint16_t>(0x8000u | static_cast<uint16_t>(-v))) : v;
}

int16_t ones_complement(int16_t v)
{
    return v < 0 ? static_cast<int16_t>(v - 1) : v;
}

// The first value of `a` that the convention changes, told as the engine's
// value and the port's: "the engine's cosine -5 (0xfffb) is written 0x8005
// (-32763)".
std::string convention_evidence(const Sets& s, uint16_t a, int16_t (*convert)(int16_t))
{
    const Pair e = s.engine_at(a);
    const bool sine = convert(e.sine) != e.sine;
    const int16_t v = sine ? e.sine : e.cosine;
    return report_text("at angle %u the engine's %s %d is written %s", a, sine ? "sine" : "cosine", v,
                       pattern_of(convert(v)).c_str());
}

struct Candidate {
    Pattern pattern;
    std::vector<uint16_t> matched;
    uint32_t told_apart = 0;
    double share = 0;
};

// The best of a family of predictions (the largest share), if it reaches
// `least_share`.
std::optional<Candidate> best_of(const Sets& s, const std::vector<std::pair<Pattern, Prediction>>& family,
                                 double least_share)
{
    std::optional<Candidate> best;
    for (const auto& [pattern, predict] : family) {
        Score sc = score(s, predict);
        const double share = sc.share();
        if (sc.matched.empty() || share < least_share) continue;
        if (best && !(share > best->share || (share == best->share && sc.matched.size() > best->matched.size())))
            continue;
        best = Candidate{pattern, std::move(sc.matched), sc.told_apart, share};
    }
    return best;
}

Pattern make(PatternKind kind, std::string name, int first = 0, int second = 0)
{
    Pattern p{kind, std::move(name), "", 0, first, second};
    return p;
}

std::vector<Candidate> value_patterns(const Sets& s)
{
    std::vector<Candidate> found;
    auto keep = [&](std::optional<Candidate> c) {
        if (c) found.push_back(std::move(*c));
    };

    // Coincidences are all but impossible for these two, so a swap in one
    // quadrant alone (a quarter of the angles) is named too.
    keep(best_of(s,
                 {{make(PatternKind::swapped, "sine and cosine swapped"),
                   [&](uint16_t a) {
                       const Pair e = s.engine_at(a);
                       return Pair{e.cosine, e.sine};
                   }}},
                 0.2));
    // A sign convention changes every negative value: it holds nearly
    // everywhere or it is not the port's convention.
    keep(best_of(s,
                 {{make(PatternKind::sign_magnitude, "negative values in sign-magnitude"),
                   [&](uint16_t a) {
                       const Pair e = s.engine_at(a);
                       return Pair{sign_magnitude(e.sine), sign_magnitude(e.cosine)};
                   }},
                  {make(PatternKind::ones_complement, "negative values in one's complement"),
                   [&](uint16_t a) {
                       const Pair e = s.engine_at(a);
                       return Pair{ones_complement(e.sine), ones_complement(e.cosine)};
                   }}},
                 0.9));
    std::vector<std::pair<Pattern, Prediction>> shifts;
    for (int k = -8; k <= 8; ++k) {
        if (k == 0) continue;
        const std::string name = k > 0 ? report_text("the dump %d sample%s late", k, k == 1 ? "" : "s")
                                       : report_text("the dump %d sample%s early", -k, k == -1 ? "" : "s");
        shifts.push_back({make(PatternKind::shifted, name, k),
                          [&s, k](uint16_t a) { return s.engine_at(uint32_t{a} + cordic_default_turn - k); }});
    }
    keep(best_of(s, shifts, 0.5));
    std::vector<std::pair<Pattern, Prediction>> bits;
    for (int b = 0; b < 16; ++b) {
        const uint16_t bit = static_cast<uint16_t>(1u << b);
        bits.push_back({make(PatternKind::angle_bit, report_text("angle bit %d lost (always 0)", b), b, 0),
                        [&s, bit](uint16_t a) { return s.engine_at(a & ~bit); }});
        bits.push_back({make(PatternKind::angle_bit, report_text("angle bit %d stuck at 1", b), b, 1),
                        [&s, bit](uint16_t a) { return s.engine_at(a | bit); }});
    }
    keep(best_of(s, bits, 0.5));
    keep(best_of(s,
                 {{make(PatternKind::tie_turn, "the other turning direction where z = 0"),
                   [](uint16_t a) {
                       const Trace t = trace_rotation(a, TieTurn::counter_clockwise);
                       return Pair{t.sine, t.cosine};
                   }}},
                 0.5));
    // Another member of the rotation: fewer steps with their own gain or
    // the engine's, or the engine's steps from another gain.  Named only
    // when the port is that member on every angle given.
    std::vector<std::pair<Pattern, Prediction>> members;
    auto member = [&](int steps, int16_t gain) {
        const std::string name = gain == cordic_gain(steps)
                                     ? report_text("equal to the %d-step member (gain %d)", steps, gain)
                                     : report_text("equal to %d steps from gain %d", steps, gain);
        members.push_back({make(PatternKind::member, name, steps, gain), [steps, gain](uint16_t a) {
                               Pair p{};
                               cordic_sin_cos_steps(a, steps, gain, p.sine, p.cosine);
                               return p;
                           }});
    };
    const int16_t engine_gain = cordic_gain(cordic_steps);
    for (int steps = 1; steps < cordic_steps; ++steps) {
        member(steps, cordic_gain(steps));
        member(steps, engine_gain);
    }
    for (int delta : {-2, -1, 1, 2}) member(cordic_steps, static_cast<int16_t>(engine_gain + delta));
    if (auto c = best_of(s, members, 1.0); c && c->matched.size() == s.differing.size()) {
        c->pattern.evidence = report_text("the port gives exactly its results on all %zu angles given", s.given.size());
        found.push_back(std::move(*c));
    }
    return found;
}

void add_evidence(const Sets& s, Candidate& c)
{
    Pattern& p = c.pattern;
    const uint16_t a = c.matched.front();
    const Pair e = s.engine_at(a), q = s.port_at(a);
    switch (p.kind) {
        case PatternKind::swapped:
            p.evidence = report_text("at angle %u the port gives sine %d, cosine %d; the engine sine %d, cosine %d", a,
                                     q.sine, q.cosine, e.sine, e.cosine);
            break;
        case PatternKind::sign_magnitude:
            p.evidence = convention_evidence(s, a, sign_magnitude);
            break;
        case PatternKind::ones_complement:
            p.evidence = convention_evidence(s, a, ones_complement);
            break;
        case PatternKind::shifted:
        case PatternKind::angle_bit: {
            const uint32_t source = p.kind == PatternKind::shifted
                                        ? (uint32_t{a} + cordic_default_turn - p.first) & cordic_default_angle_max
                                    : p.second ? a | (1u << p.first)
                                               : a & ~(1u << p.first);
            p.evidence = report_text("at angle %u the port gives sine %d, cosine %d: the engine's values for angle %u",
                                     a, q.sine, q.cosine, source);
            break;
        }
        case PatternKind::tie_turn: {
            uint32_t ties = 0;
            for (const uint16_t g : s.given) ties += trace_ties(trace_rotation(g)) > 0;
            p.evidence = report_text(
                "%" PRIu32
                " of the angles given meet z = 0 before a step, where the engine turns "
                "clockwise; %zu of them turn out different the other way, and the port gives that result "
                "on %zu (first at angle %u: sine %d, cosine %d; the engine %d, %d)",
                ties, static_cast<size_t>(c.told_apart), c.matched.size(), a, q.sine, q.cosine, e.sine, e.cosine);
            break;
        }
        default:
            break;
    }
}

std::string angle_list(const std::vector<uint16_t>& angles)
{
    std::string list;
    for (size_t i = 0; i < angles.size(); ++i) {
        if (i) list += i + 1 == angles.size() ? " and " : ", ";
        list += std::to_string(angles[i]);
    }
    return list;
}

}  // namespace

Diagnosis diagnose(const Results& engine, const Results& port)
{
    Sets s{engine, port, {}, {}, std::vector<bool>(angle_count, false)};
    for (uint32_t a = 0; a < angle_count; ++a) {
        if (!port.given[a]) continue;
        s.given.push_back(static_cast<uint16_t>(a));
        if (port.sine[a] != engine.sine[a] || port.cosine[a] != engine.cosine[a]) {
            s.differing.push_back(static_cast<uint16_t>(a));
            s.is_differing[a] = true;
        }
    }
    Diagnosis d;
    d.differing = static_cast<uint32_t>(s.differing.size());
    if (s.differing.empty()) return d;

    // Value patterns, the one explaining most first; one is named when at
    // least half of what it explains is not explained already, so a lag of
    // one sample is not also called a lost bit 0.
    std::vector<Candidate> candidates = value_patterns(s);
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& x, const Candidate& y) {
        return x.matched.size() != y.matched.size() ? x.matched.size() > y.matched.size() : x.share > y.share;
    });
    std::vector<bool> explained(angle_count, false);
    auto count_new = [&](const std::vector<uint16_t>& angles) {
        return std::count_if(angles.begin(), angles.end(), [&](uint16_t a) { return !explained[a]; });
    };
    auto take = [&](Pattern p, const std::vector<uint16_t>& angles) {
        p.explained = static_cast<uint32_t>(angles.size());
        for (const uint16_t a : angles) explained[a] = true;
        d.patterns.push_back(std::move(p));
    };
    for (Candidate& c : candidates) {
        if (2 * static_cast<size_t>(count_new(c.matched)) < c.matched.size()) continue;
        if (c.pattern.evidence.empty()) add_evidence(s, c);
        take(c.pattern, c.matched);
    }
    const bool tie_turn_named = std::any_of(d.patterns.begin(), d.patterns.end(),
                                            [](const Pattern& p) { return p.kind == PatternKind::tie_turn; });

    // Where the rest is.  The fold's edges first: a fault there is a
    // comparison of the fold (< or <=) and touches a few angles only.
    std::vector<uint16_t> edges, rest;
    for (const uint16_t a : s.differing) {
        if (explained[a]) continue;
        (a % cordic_default_quarter_turn == 0 ? edges : rest).push_back(a);
    }
    const bool edges_named = edges.size() >= 2 || (!edges.empty() && rest.empty());
    if (edges_named) {
        Pattern p = make(PatternKind::fold_edges, "at the fold's edges");
        p.evidence = "angle" + std::string(edges.size() > 1 ? "s " : " ") + angle_list(edges) +
                     ", where the fold changes quadrant: check its comparisons (< against <=)";
        take(p, edges);
    }
    // Confinement is judged on every differing angle but the edges named,
    // so a swap in one quadrant is named as both.
    std::vector<uint16_t> located;
    for (const uint16_t a : s.differing)
        if (!edges_named || std::find(edges.begin(), edges.end(), a) == edges.end()) located.push_back(a);
    constexpr size_t least_confined = 8;
    if (located.size() >= least_confined) {
        const int q = located.front() >> quadrant_shift;
        if (std::all_of(located.begin(), located.end(), [q](uint16_t a) { return a >> quadrant_shift == q; })) {
            Pattern p = make(PatternKind::quadrant, report_text("confined to quadrant %d", q), q);
            p.evidence = report_text("all %zu lie in angles %d to %d (the quadrant %d of 0 to 3, as the fold counts)",
                                     located.size(), q * quarter_turn, (q + 1) * quarter_turn - 1, q);
            take(p, located);
        }
    }
    if (!tie_turn_named) {
        std::vector<uint16_t> unexplained;
        for (const uint16_t a : s.differing)
            if (!explained[a]) unexplained.push_back(a);
        if (unexplained.size() >= least_confined && std::all_of(unexplained.begin(), unexplained.end(), [](uint16_t a) {
                return trace_ties(trace_rotation(a)) > 0;
            })) {
            Pattern p = make(PatternKind::ties_only, "confined to the ties at z = 0");
            p.evidence = report_text(
                "each of the %zu meets z = 0 before some step, where the turning direction is a "
                "choice",
                unexplained.size());
            take(p, unexplained);
        }
    }
    d.unexplained = static_cast<uint32_t>(
        std::count_if(s.differing.begin(), s.differing.end(), [&](uint16_t a) { return !explained[a]; }));
    return d;
}

std::vector<std::string> diagnosis_lines(const Diagnosis& d)
{
    std::vector<std::string> lines;
    if (!d.differing) return lines;
    auto share = [&](uint32_t count) {
        const uint64_t tenths = uint64_t{count} * 1000 / d.differing;
        return report_text("%" PRIu32 " of %" PRIu32 " differing angles (%" PRIu64 ".%" PRIu64 " %%)", count,
                           d.differing, tenths / 10, tenths % 10);
    };
    for (const Pattern& p : d.patterns) lines.push_back(p.name + ": " + share(p.explained) + "; " + p.evidence);
    if (d.patterns.empty())
        lines.push_back(report_text("no known pattern explains the %" PRIu32 " differing angle%s", d.differing,
                                    d.differing == 1 ? "" : "s"));
    else if (d.unexplained)
        lines.push_back("unexplained: " + share(d.unexplained));
    return lines;
}
