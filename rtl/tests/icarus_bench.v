// The Icarus Verilog test bench of the RTL modules: all 65,536 angles on
// consecutive clocks through cordic_pipelined (or cordic_iterative with
// CORDIC_ITERATIVE defined, each angle taken when in_ready allows), every
// result compared with the golden vectors, read by $readmemh from the file
// named by +vectors=FILE (one 8-digit hex word a line: sine in bits 31:16,
// cosine in bits 15:0, line n for angle n).  The same bench simulates the
// Yosys netlist of either module, compiled with Yosys' cell models in place
// of the RTL, and a fault build of either.  Prints the first
// differing angles and one closing line: how many of the 65,536 angles
// equal the vectors, or how many differ.
`default_nettype none
module cordic_icarus_bench;
    // The default member: its widths and its angles.
    localparam VALUE_BITS = 16;
    localparam ANGLE_BITS = 16;
    localparam ANGLES     = 1 << ANGLE_BITS;

    reg                   clk = 1'b0;
    reg                   rst = 1'b1;
    reg                   in_valid = 1'b0;
    reg  [ANGLE_BITS-1:0] in_angle = {ANGLE_BITS{1'b0}};
    wire                  in_ready;
    wire                  out_valid;
    wire [VALUE_BITS-1:0] out_sin;
    wire [VALUE_BITS-1:0] out_cos;

`ifdef CORDIC_ITERATIVE
    cordic_iterative dut (
        .clk(clk), .rst(rst), .ce(1'b1), .in_valid(in_valid), .in_ready(in_ready), .in_angle(in_angle),
        .out_valid(out_valid), .out_sin(out_sin), .out_cos(out_cos));
`else
    assign in_ready = 1'b1;
    cordic_pipelined dut (
        .clk(clk), .rst(rst), .ce(1'b1), .in_valid(in_valid), .in_angle(in_angle),
        .out_valid(out_valid), .out_sin(out_sin), .out_cos(out_cos));
`endif

    reg [2*VALUE_BITS-1:0] golden [0:ANGLES-1];
    reg [8*512:1] path;
    integer       next = 0;      // the next angle to offer
    integer       received = 0;  // results seen
    integer       differing = 0;
    integer       clocks = 0;

    reg           took = 1'b0;   // the module took in_angle at the last rising edge

    always #5 clk = ~clk;
    always @(posedge clk) took <= in_valid && in_ready;

    initial begin
        if (!$value$plusargs("vectors=%s", path)) begin
            $display("usage: vvp BENCH +vectors=FILE.result.hex");
            $finish;
        end
        $readmemh(path, golden);
        if (golden[ANGLES-1] === {2*VALUE_BITS{1'bx}}) begin
            $display("%0s: not 65,536 words", path);
            $finish;
        end
    end

    // Inputs change on the falling edge, away from the rising edge that
    // samples them; an angle is offered until the module takes it.
    always @(negedge clk) begin
        clocks = clocks + 1;
        if (clocks == 3) rst = 1'b0;
        if (!rst) begin
            if (took) next = next + 1;
            in_valid = next < ANGLES;
            in_angle = next[ANGLE_BITS-1:0];
        end
        if (out_valid) begin
            if ({out_sin, out_cos} !== golden[received]) begin
                if (differing < 10)
                    $display("angle %0d: sine %0d cosine %0d, the vectors give %0d %0d", received,
                             $signed(out_sin), $signed(out_cos), $signed(golden[received][2*VALUE_BITS-1:VALUE_BITS]),
                             $signed(golden[received][VALUE_BITS-1:0]));
                differing = differing + 1;
            end
            received = received + 1;
            if (received == ANGLES) begin
                if (differing == 0)
                    $display("%0d of %0d angles equal to the golden vectors, in %0d clocks", ANGLES, ANGLES, clocks);
                else
                    $display("%0d of %0d angles differ from the golden vectors", differing, ANGLES);
                $finish;
            end
        end
        if (clocks > 20 * ANGLES) begin
            $display("only %0d of %0d angles came out in %0d clocks", received, ANGLES, clocks);
            $finish;
        end
    end
endmodule
`default_nettype wire
