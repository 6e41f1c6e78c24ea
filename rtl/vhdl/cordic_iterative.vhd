-- cordic_iterative (VHDL-2008): the same module as rtl/cordic_iterative.v,
-- port for port and clock for clock: the engine's sine and cosine, one
-- rotation step a clock, for any member whose tables cordic_tables holds.
-- Gives exactly what the engine's member gives, for every angle.
--
-- Generics: VALUE_BITS (W), ANGLE_BITS (P), STEPS (N, 2 or more): the
-- member; the elaboration fails on one not in cordic_tables.
-- Ports (synchronous to the rising edge of clk), as the Verilog module's:
--   rst            synchronous, whatever ce is: clears busy and out_valid;
--                  an angle in flight is dropped and never reaches the
--                  outputs
--   ce             clock enable: while '0' every register holds
--   in_valid       in_angle is an angle to turn
--   in_ready       the module takes in_angle at this edge if in_valid is
--                  '1'; '0' during rst and while ce is '0'
--   in_angle       the angle, 2^P to a turn
--   out_valid      '1' for one enabled clock: out_sin and out_cos hold new
--                  results, which they keep until the next
--   out_sin        sine, two's complement, one = 2^(W-2)
--   out_cos        cosine, the same
-- Latency: N + 1 enabled clocks; one angle every N clocks.
--
-- The steps are written as the rule states them (x - (y >> i) or
-- x + (y >> i), the direction the sign of z, z = 0 turning clockwise).
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;
use work.cordic_tables.all;

entity cordic_iterative is
    generic (
        VALUE_BITS : positive := 16;
        ANGLE_BITS : positive := 16;
        STEPS      : positive := 14
    );
    port (
        clk       : in  std_logic;
        rst       : in  std_logic;
        ce        : in  std_logic;
        in_valid  : in  std_logic;
        in_ready  : out std_logic;
        in_angle  : in  std_logic_vector(ANGLE_BITS - 1 downto 0);
        out_valid : out std_logic;
        out_sin   : out std_logic_vector(VALUE_BITS - 1 downto 0);
        out_cos   : out std_logic_vector(VALUE_BITS - 1 downto 0)
    );
end entity;

architecture rtl of cordic_iterative is
    constant MEMBER : cordic_member := cordic_member_of(VALUE_BITS, ANGLE_BITS, STEPS);
    constant V      : natural := VALUE_BITS;
    -- z after step 0 is within -a0..a0-1 (a0 the eighth of a turn): P - 2 bits.
    constant W      : natural := ANGLE_BITS - 2;
    constant GAIN   : signed(V - 1 downto 0) := to_signed(MEMBER.gain, V);
    constant A0     : signed(W - 1 downto 0) := to_signed(MEMBER.arc_tan(0), W + 1)(W - 1 downto 0);
    constant QUARTER : unsigned(W downto 0) := shift_left(to_unsigned(1, W + 1), W);

    signal x, y      : signed(V - 1 downto 0);
    signal z         : signed(W - 1 downto 0);
    signal step      : natural range 0 to STEPS - 1;
    signal busy      : std_logic := '0';
    signal done      : std_logic := '0';
    signal valid     : std_logic := '0';
    signal neg_cos   : std_logic;
    signal neg_sin   : std_logic;
    signal ready     : std_logic;
    signal take      : std_logic;
begin
    assert STEPS >= 2 report "cordic_iterative: STEPS must be 2 or more" severity failure;

    ready     <= ce and not busy and not rst;
    take      <= in_valid and ready;
    in_ready  <= ready;
    out_valid <= valid;

    process (clk)
        variable quadrant : unsigned(1 downto 0);
        variable low, r   : unsigned(W downto 0);
        variable a        : signed(W - 1 downto 0);
    begin
        if rising_edge(clk) then
            if ce = '1' then
                if take = '1' then
                    -- The fold and step 0: r the angle into the first quadrant,
                    -- z = -r turned by a0 towards zero (clockwise at r = 0).
                    quadrant := unsigned(in_angle(ANGLE_BITS - 1 downto ANGLE_BITS - 2));
                    low      := '0' & unsigned(in_angle(ANGLE_BITS - 3 downto 0));
                    if quadrant(0) = '1' then
                        r := QUARTER - low;
                    else
                        r := low;
                    end if;
                    x <= GAIN;
                    if r = 0 then
                        y <= -GAIN;
                        z <= -A0;
                    else
                        y <= GAIN;
                        z <= A0 - signed(r(W - 1 downto 0));
                    end if;
                    neg_cos <= quadrant(1) xor quadrant(0);
                    neg_sin <= quadrant(1);
                    step    <= 1;
                else
                    a := to_signed(MEMBER.arc_tan(step), W);
                    if z < 0 then
                        x <= x - shift_right(y, step);
                        y <= y + shift_right(x, step);
                        z <= z + a;
                    else
                        x <= x + shift_right(y, step);
                        y <= y - shift_right(x, step);
                        z <= z - a;
                    end if;
                    if step < STEPS - 1 then
                        step <= step + 1;
                    end if;
                end if;
                if done = '1' and rst = '0' then
                    if neg_cos = '1' then
                        out_cos <= std_logic_vector(-x);
                    else
                        out_cos <= std_logic_vector(x);
                    end if;
                    if neg_sin = '1' then
                        out_sin <= std_logic_vector(-y);
                    else
                        out_sin <= std_logic_vector(y);
                    end if;
                end if;
            end if;
            if rst = '1' then
                busy  <= '0';
                done  <= '0';
                valid <= '0';
            elsif ce = '1' then
                if take = '1' then
                    busy <= '1';
                elsif busy = '1' and step = STEPS - 1 then
                    busy <= '0';
                end if;
                if busy = '1' and step = STEPS - 1 then
                    done <= '1';
                else
                    done <= '0';
                end if;
                valid <= done;
            end if;
        end if;
    end process;
end architecture;
