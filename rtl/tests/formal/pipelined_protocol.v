`default_nettype none
// The formal check of cordic_pipelined's stream protocol, for every run
// from any state after a reset, with rst, ce, in_valid and the angle free
// on every clock: out_valid is high exactly N + 1 enabled clocks after each
// angle taken (at an edge with in_valid and ce high and rst low) and at no
// other time, so no result is lost, none is made twice or out of nothing,
// and none comes out of an angle dropped by a reset; the outputs change
// only at an enabled edge that leaves out_valid high.
module cordic_pipelined_protocol #(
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
    wire        out_valid;
    wire [VALUE_BITS-1:0] out_sin, out_cos;
    cordic_pipelined #(.VALUE_BITS(VALUE_BITS), .ANGLE_BITS(ANGLE_BITS), .STEPS(STEPS)) dut (
        .clk(clk), .rst(rst), .ce(ce), .in_valid(in_valid), .in_angle(in_angle),
        .out_valid(out_valid), .out_sin(out_sin), .out_cos(out_cos));

    // The angles taken in the last N + 1 enabled clocks, as documented.
    reg [N+1:1] taken = {N+1{1'b0}};
    reg         reset_seen = 1'b0;
    reg         clocked = 1'b0;
    reg         last_ce;
    reg [VALUE_BITS-1:0] last_sin, last_cos;
    always @(posedge clk) begin
        if (rst)     taken <= {N+1{1'b0}};
        else if (ce) taken <= {taken[N:1], in_valid};
        reset_seen <= reset_seen | rst;
        clocked    <= 1'b1;
        last_ce    <= ce;
        last_sin   <= out_sin;
        last_cos   <= out_cos;
    end

    always @* begin
        if (reset_seen) assert (out_valid == taken[N+1]);
        if (clocked && !(last_ce && out_valid)) assert (out_sin == last_sin && out_cos == last_cos);
    end
endmodule
`default_nettype wire
