// The fold into the first quadrant and step 0, shared by cordic_pipelined
// and cordic_iterative: included inside their bodies, after
// cordic_constants.vh (it reads the module's FAULT parameter).
//
// The top two bits of the angle are the quadrant; quadrants 1 and 3 are
// mirrored, r = 16384 - low, the others keep r = low (low: the angle's 14
// low bits).  Step 0 turns by a0 = 8192 (an eighth of a turn) towards r from
// z = -r, so z after it is 8192 - r, within -8192..8191; in 14 bits that is
// low - 8192 (low with bit 13 flipped) for a mirrored quadrant and its
// negation otherwise, and the negation of -8192 wraps to -8192, which is
// exactly the engine's clockwise turn at r = 0.  Step 0 turns
// counter-clockwise (y becomes +gain) unless r = 0; FAULT 2 turns it
// counter-clockwise at r = 0 too.
//
// cordic_fold(angle[14:0]) is {counter-clockwise, z after step 0 in 14 bits}:
// bit 14 of the angle says whether the quadrant is mirrored.
function [14:0] cordic_fold(input [14:0] angle);
    reg        mirror;
    reg [13:0] flipped;
    reg        r_zero;
    begin
        mirror  = angle[14];
        flipped = angle[13:0] ^ 14'h2000;
        r_zero  = ~mirror & (angle[13:0] == 14'd0);
        cordic_fold = {FAULT == 2 ? 1'b1 : ~r_zero, (flipped ^ {14{~mirror}}) + {13'd0, ~mirror}};
    end
endfunction
