`default_nettype none
// cordic_iterative: the engine's sine and cosine, one rotation step a clock
// on one set of adders, for any member of the family whose tables are
// written in this file (the default 16/16/14 and those of rtl_members in
// rtl/CMakeLists.txt).  Gives exactly what the engine's member gives
// (cordic_sin_cos for the default), for every angle.  One file, nothing to
// include.
//
// Parameters (the member; checked when the module is built, which fails on
// a member whose tables are not written here):
//   VALUE_BITS     W: results signed W-bit, in units of 1/2^(W-2)
//   ANGLE_BITS     P: angles unsigned P-bit, 2^P to a full turn
//   STEPS          N: rotation steps, 2 or more
// Ports (all synchronous to the rising edge of clk):
//   rst            synchronous, whatever ce is; clears the state (busy,
//                  valid), not the data; an angle in flight is dropped and
//                  its results never reach the outputs
//   ce             clock enable: while low, every register holds (as if the
//                  clock had stopped) and no angle is taken; tie it high
//                  when the design has no use for it
//   in_valid       in_angle is an angle to turn
//   in_ready       the module takes in_angle at this edge if in_valid is
//                  high; low during rst and while ce is low
//   in_angle       the angle (P bits)
//   out_valid      high for one enabled clock: out_sin and out_cos hold new
//                  results
//   out_sin        sine, two's complement (W bits; -16388..16388 for the
//                  default member); changes only with out_valid, held
//                  until the next result
//   out_cos        cosine, the same
// Latency: N + 1 enabled clocks (15 for the default member).  An angle taken
// (in_valid and in_ready) at rising edge n has its results, with out_valid,
// on the outputs from edge n + N, to be read at edge n + N + 1.
// Throughput: one angle every N clocks (14): in_ready is high when the
// module is idle and in the last clock of an angle (the clock that writes
// the outputs), so a waiting angle is taken with no clock lost.
//
// The edge that takes the angle folds it into the first quadrant and takes
// step 0 (whose direction and result depend only on whether the folded angle
// is zero); steps 1 to N - 1 follow, one a clock: x and y shifted by the
// step number (a barrel shifter each) and added in the form
// a + (b ^ {W{d}}) + d, d choosing subtraction, which maps onto one carry
// chain; z turned by the step's arctangent, the two constants chosen by the
// direction.  The clock after the last step unfolds into the output
// registers.  No multiplication.
//
// The gains, the arctangents and the fold are the block between the
// cordic-rtl-constants lines, which that program writes from the engine's
// own tables (the same block in cordic_pipelined).
module cordic_iterative #(
    parameter VALUE_BITS = 16,
    parameter ANGLE_BITS = 16,
    parameter STEPS      = 14
) (
    input  wire                  clk,
    input  wire                  rst,
    input  wire                  ce,
    input  wire                  in_valid,
    output wire                  in_ready,
    input  wire [ANGLE_BITS-1:0] in_angle,
    output reg                   out_valid,
    output reg  [VALUE_BITS-1:0] out_sin,
    output reg  [VALUE_BITS-1:0] out_cos
);
    // cordic-rtl-constants: begin
    // The engine's tables and the fold, shared by the modules.  Written by
    // cordic-rtl-constants (rtl/constants.cpp) from the engine's formats:
    // do not edit; regenerate with
    //   cmake --build --preset release --target rtl_constants
    // (the members are rtl_members in rtl/CMakeLists.txt).  ctest's
    // rtl_constants_current fails when these lines and the engine differ.

    // Which of the members written here the parameters name (1, 2, ...),
    // 0 for none.
    localparam CORDIC_MEMBER =
        VALUE_BITS == 16 && ANGLE_BITS == 16 && STEPS == 14 ? 1 :
        VALUE_BITS == 12 && ANGLE_BITS == 12 && STEPS == 10 ? 2 :
        VALUE_BITS == 18 && ANGLE_BITS == 18 && STEPS == 16 ? 3 :
        VALUE_BITS == 20 && ANGLE_BITS == 20 && STEPS == 18 ? 4 :
        0;
    // `one` (2^(VALUE_BITS-2)) over the magnification of the steps: the
    // start of x.
    localparam [31:0] CORDIC_GAIN =
        CORDIC_MEMBER == 1 ? 32'd9949 :  // 16/16/14
        CORDIC_MEMBER == 2 ? 32'd622 :  // 12/12/10
        CORDIC_MEMBER == 3 ? 32'd39797 :  // 18/18/16
        CORDIC_MEMBER == 4 ? 32'd159188 :  // 20/20/18
        32'd0;
    // arctan(2^-i) in angle units (2^ANGLE_BITS to the turn), step i in
    // bits [32*i+31:32*i]; zero beyond the member's steps.
    localparam [32*18-1:0] CORDIC_ARC_TAN =
        CORDIC_MEMBER == 1 ? {  // 16/16/14, step 13 first
            {4{32'd0}}, 32'd1, 32'd3, 32'd5, 32'd10, 32'd20, 32'd41, 32'd81, 32'd163, 32'd326,
            32'd651, 32'd1297, 32'd2555, 32'd4836, 32'd8192
        } :
        CORDIC_MEMBER == 2 ? {  // 12/12/10, step 9 first
            {8{32'd0}}, 32'd1, 32'd3, 32'd5, 32'd10, 32'd20, 32'd41, 32'd81, 32'd160, 32'd302,
            32'd512
        } :
        CORDIC_MEMBER == 3 ? {  // 18/18/16, step 15 first
            {2{32'd0}}, 32'd1, 32'd3, 32'd5, 32'd10, 32'd20, 32'd41, 32'd81, 32'd163, 32'd326,
            32'd652, 32'd1303, 32'd2604, 32'd5188, 32'd10221, 32'd19344, 32'd32768
        } :
        CORDIC_MEMBER == 4 ? {  // 20/20/18, step 17 first
            32'd1, 32'd3, 32'd5, 32'd10, 32'd20, 32'd41, 32'd81, 32'd163, 32'd326, 32'd652,
            32'd1304, 32'd2607, 32'd5213, 32'd10417, 32'd20753, 32'd40884, 32'd77376, 32'd131072
        } :
        {18{32'd0}};

    // The fold into the first quadrant and step 0.  The top two bits of
    // the angle are the quadrant; quadrants 1 and 3 are mirrored,
    // r = quarter - low, the others keep r = low (low: the angle's
    // ANGLE_BITS - 2 low bits, quarter = 2^(ANGLE_BITS-2)).  Step 0 turns
    // by a0 = quarter / 2 (an eighth of a turn) towards r from z = -r, so z
    // after it is a0 - r, within -a0..a0-1; in ANGLE_BITS - 2 bits that is
    // low - a0 (low with its top bit flipped) for a mirrored quadrant and
    // its negation otherwise, and the negation of -a0 wraps to -a0, which
    // is exactly the engine's clockwise turn at r = 0.  Step 0 turns
    // counter-clockwise (y becomes +gain) unless r = 0.
    //
    // cordic_fold(angle[ANGLE_BITS-2:0]) is {counter-clockwise, z after
    // step 0}: the angle's bit ANGLE_BITS - 2 says whether the quadrant is
    // mirrored.
    function [ANGLE_BITS-2:0] cordic_fold(input [ANGLE_BITS-2:0] angle);
        reg                  mirror;
        reg [ANGLE_BITS-3:0] flipped;
        reg                  r_zero;
        begin
            mirror  = angle[ANGLE_BITS-2];
            flipped = angle[ANGLE_BITS-3:0] ^ {1'b1, {ANGLE_BITS-3{1'b0}}};
            r_zero  = ~mirror & (angle[ANGLE_BITS-3:0] == {ANGLE_BITS-2{1'b0}});
            cordic_fold = {~r_zero, (flipped ^ {ANGLE_BITS-2{~mirror}}) + {{ANGLE_BITS-3{1'b0}}, ~mirror}};
        end
    endfunction
    // cordic-rtl-constants: end

    // The member must be one of those above, with a step after step 0.
    generate
        if (CORDIC_MEMBER == 0 || STEPS < 2) begin : member_check
            cordic_member_not_written_run_cordic_rtl_constants_with_it not_a_member ();
        end
    endgenerate

    localparam V = VALUE_BITS;
    localparam [V-1:0] X1 = CORDIC_GAIN[V-1:0];
    // The remaining angle after step 0 is within -a0..a0-1 (a0 the eighth
    // of a turn, 2^(P-3)): P - 2 bits, which hold it after every later step
    // too.
    localparam W = ANGLE_BITS - 2;
    localparam S = $clog2(STEPS);
    localparam [31:0]  LAST_STEP = STEPS - 1;
    localparam [S-1:0] LAST = LAST_STEP[S-1:0];

    reg  [V-1:0] x;
    reg  [V-1:0] y;
    reg  [W-1:0] zi;
    reg  [S-1:0] step;     // the step to take next, 1 to N - 1, while busy
    reg          busy;     // steps 1 to N - 1 under way
    reg          done;     // x and y hold all N steps
    reg          neg_cos;  // quadrants 1 and 2
    reg          neg_sin;  // quadrants 2 and 3

    assign in_ready = ce & ~busy & ~rst;
    wire take = in_valid & in_ready;

    // The fold and step 0.
    wire [1:0]            quadrant = in_angle[ANGLE_BITS-1:ANGLE_BITS-2];
    wire [ANGLE_BITS-3:0] z1;
    wire                  ccw0;
    assign {ccw0, z1} = cordic_fold(in_angle[ANGLE_BITS-2:0]);

    // One step.  z < 0 is angle left to turn, counter-clockwise; z = 0 turns
    // clockwise, as the engine's sign mask does.
    wire         ccw   = zi[W-1];
    wire         cw    = ~ccw;
    wire [V-1:0] ys    = $signed(y) >>> step;
    wire [V-1:0] xs    = $signed(x) >>> step;
    wire [W-1:0] a     = CORDIC_ARC_TAN[32*step +: W];
    wire [W-1:0] minus = {W{1'b0}} - a;

    always @(posedge clk) begin
        if (ce) begin
            if (take) begin
                x <= X1;
                y <= ccw0 ? X1 : {V{1'b0}} - X1;
                zi <= z1[W-1:0];
                neg_cos <= quadrant[1] ^ quadrant[0];
                neg_sin <= quadrant[1];
            end else begin
                x <= x + (ys ^ {V{ccw}}) + {{V-1{1'b0}}, ccw};  // x - (y >> step) counter-clockwise
                y <= y + (xs ^ {V{cw}}) + {{V-1{1'b0}}, cw};    // y + (x >> step) counter-clockwise
                zi <= zi + (ccw ? a : minus);                    // z + a counter-clockwise
            end
            step <= take ? {{S-1{1'b0}}, 1'b1} : step + 1'b1;
            // A reset in the angle's last clock drops it: its results are
            // not written, so the outputs keep the last ones announced.
            if (done & ~rst) begin
                out_cos <= (x ^ {V{neg_cos}}) + {{V-1{1'b0}}, neg_cos};
                out_sin <= (y ^ {V{neg_sin}}) + {{V-1{1'b0}}, neg_sin};
            end
        end
        if (rst) begin
            busy      <= 1'b0;
            done      <= 1'b0;
            out_valid <= 1'b0;
        end else if (ce) begin
            busy      <= take | (busy & step != LAST);
            done      <= busy & step == LAST;
            out_valid <= done;
        end
    end
endmodule
`default_nettype wire
