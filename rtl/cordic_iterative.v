// cordic_iterative: the engine's 14-step sine and cosine, one step a clock
// on one set of adders.  Gives exactly what cordic_sin_cos gives, for every
// angle.
//
// Ports (all synchronous to the rising edge of clk):
//   rst            synchronous; clears the state (busy, valid), not the data
//   in_valid       in_angle is an angle to turn
//   in_ready       the module takes in_angle at this edge if in_valid is high
//   in_angle       the angle, 65,536 to a full turn
//   out_valid      high for one clock: out_sin and out_cos hold new results
//   out_sin        sine in units of 1/16384, two's complement (-16388..16388);
//                  held until the next result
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
// The gain and the arctangents come from rtl/cordic_constants.vh, which
// cordic-rtl-constants writes from the engine's own tables (see that file);
// the fold and step 0 from rtl/cordic_fold.vh, shared with cordic_pipelined.
//
// FAULT is for the test benches only: it builds a module that is wrong on
// purpose, so that each check shows it can fail.  0 (the default) is the
// engine; 1 starts x one unit above the gain; 2 turns counter-clockwise when
// the remaining angle is exactly zero (the engine turns clockwise there);
// 3 keeps the remaining angle in one bit too few.
module cordic_iterative #(
    parameter FAULT = 0
) (
    input  wire        clk,
    input  wire        rst,
    input  wire        in_valid,
    output wire        in_ready,
    input  wire [15:0] in_angle,
    output reg         out_valid,
    output reg  [15:0] out_sin,
    output reg  [15:0] out_cos
);
`include "cordic_constants.vh"
`include "cordic_fold.vh"

    localparam [15:0] X1 = CORDIC_GAIN + (FAULT == 1 ? 16'd1 : 16'd0);
    // The remaining angle after step 0 is within -8192..8191: 14 bits, which
    // hold it after every later step too.
    localparam ZW = FAULT == 3 ? 13 : 14;

    reg  [15:0]   x;
    reg  [15:0]   y;
    reg  [ZW-1:0] z;
    reg  [3:0]    step;     // the step to take next, 1 to 13, while busy
    reg           busy;     // steps 1 to 13 under way
    reg           done;     // x and y hold all fourteen steps
    reg           neg_cos;  // quadrants 1 and 2
    reg           neg_sin;  // quadrants 2 and 3

    assign in_ready = ~busy;
    wire take = in_valid & ~busy;

    // The fold and step 0 (cordic_fold.vh).
    wire [1:0]  quadrant = in_angle[15:14];
    wire [13:0] z1;
    wire        ccw0;
    assign {ccw0, z1} = cordic_fold(in_angle[14:0]);

    // One step.  z < 0 is angle left to turn, counter-clockwise; z = 0 turns
    // clockwise, as the engine's sign mask does.
    wire          ccw   = z[ZW-1] | (FAULT == 2 && z == {ZW{1'b0}});
    wire          cw    = ~ccw;
    wire [15:0]   ys    = $signed(y) >>> step;
    wire [15:0]   xs    = $signed(x) >>> step;
    wire [ZW-1:0] a     = CORDIC_ARC_TAN[16*step +: ZW];
    wire [ZW-1:0] minus = {ZW{1'b0}} - a;

    always @(posedge clk) begin
        if (take) begin
            x <= X1;
            y <= ccw0 ? X1 : 16'd0 - X1;
            z <= z1[ZW-1:0];
            neg_cos <= quadrant[1] ^ quadrant[0];
            neg_sin <= quadrant[1];
        end else begin
            x <= x + (ys ^ {16{ccw}}) + {15'd0, ccw};  // x - (y >> step) counter-clockwise
            y <= y + (xs ^ {16{cw}}) + {15'd0, cw};    // y + (x >> step) counter-clockwise
            z <= z + (ccw ? a : minus);                 // z + a counter-clockwise
        end
        step <= take ? 4'd1 : step + 4'd1;
        if (done) begin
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
