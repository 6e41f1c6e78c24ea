`default_nettype none
// cordic_iterative: the engine's 14-step sine and cosine, one step a clock
// on one set of adders.  Gives exactly what cordic_sin_cos gives, for every
// angle.  One file, nothing to include.
//
// Ports (all synchronous to the rising edge of clk):
//   rst            synchronous; clears the state (busy, valid), not the data;
//                  an angle in flight is dropped and its results never
//                  reach the outputs
//   in_valid       in_angle is an angle to turn
//   in_ready       the module takes in_angle at this edge if in_valid is
//                  high; low during rst
//   in_angle       the angle, 65,536 to a full turn
//   out_valid      high for one clock: out_sin and out_cos hold new results
//   out_sin        sine in units of 1/16384, two's complement (-16388..16388);
//                  changes only with out_valid, held until the next result
//   out_cos        cosine, the same
// Latency: 15 clocks.  An angle taken (in_valid and in_ready) at rising edge
// n has its results, with out_valid, on the outputs from edge n + 14, to be
// read at edge n + 15.
// Throughput: one angle every 14 clocks: in_ready is high when the module is
// idle and in the last clock of an angle (the clock that writes the outputs),
// so a waiting angle is taken with no clock lost.
//
// The edge that takes the angle folds it into the first quadrant and takes
// step 0 (whose direction and result depend only on whether the folded angle
// is zero); steps 1 to 13 follow, one a clock: x and y shifted by the step
// number (a barrel shifter each) and added in the form a + (b ^ {16{d}}) + d,
// d choosing subtraction, which maps onto one carry chain; z turned by the
// step's arctangent, the two constants chosen by the direction.  The clock
// after step 13 unfolds into the output registers.  No multiplication.
//
// The gain, the arctangents and the fold are the block between the
// cordic-rtl-constants lines, which that program writes from the engine's
// own tables (the same block in cordic_pipelined).
module cordic_iterative (
    input  wire        clk,
    input  wire        rst,
    input  wire        in_valid,
    output wire        in_ready,
    input  wire [15:0] in_angle,
    output reg         out_valid,
    output reg  [15:0] out_sin,
    output reg  [15:0] out_cos
);
    // cordic-rtl-constants: begin
    // The engine's tables and the fold, shared by cordic_pipelined and
    // cordic_iterative.  Written by cordic-rtl-constants (rtl/constants.cpp)
    // from cordic_init's tables: do not edit; regenerate with
    //   cmake --build --preset release --target rtl_constants
    // ctest's rtl_constants_current fails when these lines and the engine
    // differ.

    // Rotation steps.
    localparam CORDIC_STEPS = 14;
    // `one` (16384) over the magnification of the 14 steps: the start of x.
    localparam [15:0] CORDIC_GAIN = 16'd9949;
    // arctan(2^-i) in angle units (65,536 to the turn), step i in bits
    // [16*i+15:16*i].
    localparam [16*CORDIC_STEPS-1:0] CORDIC_ARC_TAN = {
        16'd1,  // step 13
        16'd3,  // step 12
        16'd5,  // step 11
        16'd10,  // step 10
        16'd20,  // step 9
        16'd41,  // step 8
        16'd81,  // step 7
        16'd163,  // step 6
        16'd326,  // step 5
        16'd651,  // step 4
        16'd1297,  // step 3
        16'd2555,  // step 2
        16'd4836,  // step 1
        16'd8192   // step 0
    };

    // The fold into the first quadrant and step 0.  The top two bits of
    // the angle are the quadrant; quadrants 1 and 3 are mirrored,
    // r = 16384 - low, the others keep r = low (low: the angle's 14 low
    // bits).  Step 0 turns by a0 = 8192 (an eighth of a turn) towards r
    // from z = -r, so z after it is 8192 - r, within -8192..8191; in 14
    // bits that is low - 8192 (low with bit 13 flipped) for a mirrored
    // quadrant and its negation otherwise, and the negation of -8192 wraps
    // to -8192, which is exactly the engine's clockwise turn at r = 0.
    // Step 0 turns counter-clockwise (y becomes +gain) unless r = 0.
    //
    // cordic_fold(angle[14:0]) is {counter-clockwise, z after step 0 in 14
    // bits}: bit 14 of the angle says whether the quadrant is mirrored.
    function [14:0] cordic_fold(input [14:0] angle);
        reg        mirror;
        reg [13:0] flipped;
        reg        r_zero;
        begin
            mirror  = angle[14];
            flipped = angle[13:0] ^ 14'h2000;
            r_zero  = ~mirror & (angle[13:0] == 14'd0);
            cordic_fold = {~r_zero, (flipped ^ {14{~mirror}}) + {13'd0, ~mirror}};
        end
    endfunction
    // cordic-rtl-constants: end

    localparam [15:0] X1 = CORDIC_GAIN;
    // The remaining angle after step 0 is within -8192..8191: 14 bits, which
    // hold it after every later step too.
    localparam W = 14;

    reg  [15:0]  x;
    reg  [15:0]  y;
    reg  [W-1:0] zi;
    reg  [3:0]   step;     // the step to take next, 1 to 13, while busy
    reg          busy;     // steps 1 to 13 under way
    reg          done;     // x and y hold all fourteen steps
    reg          neg_cos;  // quadrants 1 and 2
    reg          neg_sin;  // quadrants 2 and 3

    assign in_ready = ~busy & ~rst;
    wire take = in_valid & in_ready;

    // The fold and step 0.
    wire [1:0]  quadrant = in_angle[15:14];
    wire [13:0] z1;
    wire        ccw0;
    assign {ccw0, z1} = cordic_fold(in_angle[14:0]);

    // One step.  z < 0 is angle left to turn, counter-clockwise; z = 0 turns
    // clockwise, as the engine's sign mask does.
    wire         ccw   = zi[W-1];
    wire         cw    = ~ccw;
    wire [15:0]  ys    = $signed(y) >>> step;
    wire [15:0]  xs    = $signed(x) >>> step;
    wire [W-1:0] a     = CORDIC_ARC_TAN[16*step +: W];
    wire [W-1:0] minus = {W{1'b0}} - a;

    always @(posedge clk) begin
        if (take) begin
            x <= X1;
            y <= ccw0 ? X1 : 16'd0 - X1;
            zi <= z1[W-1:0];
            neg_cos <= quadrant[1] ^ quadrant[0];
            neg_sin <= quadrant[1];
        end else begin
            x <= x + (ys ^ {16{ccw}}) + {15'd0, ccw};  // x - (y >> step) counter-clockwise
            y <= y + (xs ^ {16{cw}}) + {15'd0, cw};    // y + (x >> step) counter-clockwise
            zi <= zi + (ccw ? a : minus);               // z + a counter-clockwise
        end
        step <= take ? 4'd1 : step + 4'd1;
        // A reset in the angle's last clock drops it: its results are not
        // written, so the outputs keep the last ones announced.
        if (done & ~rst) begin
            out_cos <= (x ^ {16{neg_cos}}) + {15'd0, neg_cos};
            out_sin <= (y ^ {16{neg_sin}}) + {15'd0, neg_sin};
        end
        if (rst) begin
            busy      <= 1'b0;
            done      <= 1'b0;
            out_valid <= 1'b0;
        end else begin
            busy      <= take | (busy & step != CORDIC_STEPS - 1);
            done      <= busy & step == CORDIC_STEPS - 1;
            out_valid <= done;
        end
    end
endmodule
`default_nettype wire
