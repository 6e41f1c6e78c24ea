`default_nettype none
// The formal check of cordic_axis's AXI4-Stream rules, for every run from
// any state after a reset, with aresetn, both valid and ready inputs and the
// angle free on every clock: a result on offer (m_axis_tvalid high,
// m_axis_tready low) stays on offer, its data unchanged, until taken;
// m_axis_tvalid is high exactly N + 1 moving clocks after each angle
// transferred (a moving clock: no result waiting, or the result taken) and
// at no other time, so every angle gives one result and no result comes
// from nothing or from an angle dropped by a reset; s_axis_tready is high
// exactly when the core can take an angle: in a moving clock out of reset
// (and for ITERATIVE, no angle in its first N - 1 clocks).  That
// m_axis_tvalid does not depend on m_axis_tready within a clock is checked
// on the netlist (rtl/tests/formal.cmake).
module cordic_axis_protocol #(
    parameter VALUE_BITS = 16,
    parameter ANGLE_BITS = 16,
    parameter STEPS      = 14,
    parameter ITERATIVE  = 0
) (
    input wire                            aclk,
    input wire                            aresetn,
    input wire                            s_axis_tvalid,
    input wire [8*((ANGLE_BITS+7)/8)-1:0] s_axis_tdata,
    input wire                            m_axis_tready
);
    localparam N = STEPS;
    localparam RESULT_BITS = 2 * 8 * ((VALUE_BITS + 7) / 8);
    wire        s_axis_tready;
    wire        m_axis_tvalid;
    wire [RESULT_BITS-1:0] m_axis_tdata;
    cordic_axis #(.VALUE_BITS(VALUE_BITS), .ANGLE_BITS(ANGLE_BITS), .STEPS(STEPS), .ITERATIVE(ITERATIVE)) dut (
        .aclk(aclk), .aresetn(aresetn), .s_axis_tvalid(s_axis_tvalid), .s_axis_tready(s_axis_tready),
        .s_axis_tdata(s_axis_tdata), .m_axis_tvalid(m_axis_tvalid), .m_axis_tready(m_axis_tready),
        .m_axis_tdata(m_axis_tdata));

    wire        moving = ~m_axis_tvalid | m_axis_tready;
    reg [N+1:1] taken = {N+1{1'b0}};
    reg         reset_seen = 1'b0;
    reg         waiting = 1'b0;  // the last edge had a result on offer, not taken, out of reset
    reg [RESULT_BITS-1:0] last_tdata;
    always @(posedge aclk) begin
        if (!aresetn)    taken <= {N+1{1'b0}};
        else if (moving) taken <= {taken[N:1], s_axis_tvalid & s_axis_tready};
        reset_seen <= reset_seen | ~aresetn;
        waiting    <= aresetn & m_axis_tvalid & ~m_axis_tready;
        last_tdata <= m_axis_tdata;
    end

    always @* begin
        if (waiting) assert (m_axis_tvalid && m_axis_tdata == last_tdata);
        if (reset_seen) begin
            assert (m_axis_tvalid == taken[N+1]);
            if (ITERATIVE != 0)
                assert (s_axis_tready == (moving && aresetn && taken[N-1:1] == {N-1{1'b0}}));
            else
                assert (s_axis_tready == (moving && aresetn));
        end
    end
endmodule
`default_nettype wire
