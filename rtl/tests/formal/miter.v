`default_nettype none
// The formal miter of the two modules (the default member): the same angle
// into cordic_pipelined and cordic_iterative gives the same results, with
// out_valid, at the same edge.  As in iterative_data.v, both start in any
// state, are reset in the first clock and given the free angle in the
// second; for the pipeline, which holds nothing older than N + 1 clocks,
// that is every angle of every run, and for the iterative module every
// angle taken (see iterative_data.v).
module cordic_miter #(
    parameter VALUE_BITS = 16,
    parameter ANGLE_BITS = 16,
    parameter STEPS      = 14
) (
    input wire                  clk,
    input wire [ANGLE_BITS-1:0] in_angle
);
    localparam N = STEPS;
    reg  [4:0] clocks = 5'd0;
    always @(posedge clk) if (clocks != N + 2) clocks <= clocks + 5'd1;
    wire       rst      = clocks == 5'd0;
    wire       in_valid = clocks == 5'd1;

    wire        pipelined_valid, iterative_valid, in_ready;
    wire [VALUE_BITS-1:0] pipelined_sin, pipelined_cos, iterative_sin, iterative_cos;
    cordic_pipelined #(.VALUE_BITS(VALUE_BITS), .ANGLE_BITS(ANGLE_BITS), .STEPS(STEPS)) pipelined (
        .clk(clk), .rst(rst), .ce(1'b1), .in_valid(in_valid), .in_angle(in_angle),
        .out_valid(pipelined_valid), .out_sin(pipelined_sin), .out_cos(pipelined_cos));
    cordic_iterative #(.VALUE_BITS(VALUE_BITS), .ANGLE_BITS(ANGLE_BITS), .STEPS(STEPS)) iterative (
        .clk(clk), .rst(rst), .ce(1'b1), .in_valid(in_valid), .in_ready(in_ready), .in_angle(in_angle),
        .out_valid(iterative_valid), .out_sin(iterative_sin), .out_cos(iterative_cos));

    always @* begin
        if (clocks == N + 2)
            assert (pipelined_valid && iterative_valid && pipelined_sin == iterative_sin &&
                    pipelined_cos == iterative_cos);
    end
endmodule
`default_nettype wire
