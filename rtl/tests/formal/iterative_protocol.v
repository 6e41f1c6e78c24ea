`default_nettype none
// The formal check of cordic_iterative's handshake, for every run from any
// state after a reset, with rst, ce, in_valid and the angle free on every
// clock: in_ready is high exactly when ce is high, rst low and no angle is
// in its first N - 1 clocks (so one angle at a time, the next taken in the
// clock that writes the last one's results); out_valid is high exactly
// N + 1 enabled clocks after each angle taken and at no other time (none
// lost, none twice, none out of a reset); the outputs change only at an
// enabled edge that leaves out_valid high.
module cordic_iterative_protocol #(
    parameter VALUE_BITS = 16,
    parameter ANGLE_BITS = 16,
    parameter STEPS      = 14
) (
    input wire                  clk,
    input wire                  rst,
    input wire                  ce,
    input wire                  in_valid,
    input wire [ANGLE_BITS-1:0] in_angle
);
    localparam N = STEPS;
    wire        in_ready;
    wire        out_valid;
    wire [VALUE_BITS-1:0] out_sin, out_cos;
    cordic_iterative #(.VALUE_BITS(VALUE_BITS), .ANGLE_BITS(ANGLE_BITS), .STEPS(STEPS)) dut (
        .clk(clk), .rst(rst), .ce(ce), .in_valid(in_valid), .in_ready(in_ready), .in_angle(in_angle),
        .out_valid(out_valid), .out_sin(out_sin), .out_cos(out_cos));

    // The angles taken in the last N + 1 enabled clocks.
    wire        take = in_valid & in_ready;
    reg [N+1:1] taken = {N+1{1'b0}};
    reg         reset_seen = 1'b0;
    reg         clocked = 1'b0;
    reg         last_ce;
    reg [VALUE_BITS-1:0] last_sin, last_cos;
    always @(posedge clk) begin
        if (rst)     taken <= {N+1{1'b0}};
        else if (ce) taken <= {taken[N:1], take};
        reset_seen <= reset_seen | rst;
        clocked    <= 1'b1;
        last_ce    <= ce;
        last_sin   <= out_sin;
        last_cos   <= out_cos;
    end

    always @* begin
        if (reset_seen) begin
            assert (in_ready == (ce && !rst && taken[N-1:1] == {N-1{1'b0}}));
            assert (out_valid == taken[N+1]);
        end
        if (clocked && !(last_ce && out_valid)) assert (out_sin == last_sin && out_cos == last_cos);
    end
endmodule
`default_nettype wire
